#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>

#include "core/XObj.h"

namespace ywx {

class XVariant;

namespace detail {
template <class T>
XObj* RootOf(T* p)
{
    return p ? static_cast<XObj*>(p) : nullptr;
}

// Conversion of a root to T: a run-time type test, except for the root itself.
template <class T>
T* ConvertRoot(XObj* root)
{
    if (!root) {
        return nullptr;
    }
    if constexpr (std::is_same_v<T, XObj>) {
        return root;
    } else {
        return dynamic_cast<T*>(root);
    }
}
}  // namespace detail

// Intrusive smart pointer over interfaces that have XObj as virtual base. A non-null XPtr owns
// exactly one reference of its object.
template <class T>
class XPtr {
public:
    XPtr() = default;
    XPtr(std::nullptr_t) {}

    XPtr(const XPtr& other) : m_p(other.m_p) { AddRefRaw(m_p); }
    XPtr(XPtr&& other) noexcept : m_p(std::exchange(other.m_p, nullptr)) {}

    // Takes a new reference of a raw pointer that converts to T without a type test.
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    XPtr(U* p) : m_p(p)
    {
        AddRefRaw(m_p);
    }

    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    XPtr(const XPtr<U>& other) : m_p(other.Get())
    {
        AddRefRaw(m_p);
    }

    // Casting construction from any root: empty when the source is not a T.
    static XPtr Cast(XObj* root)
    {
        XPtr result;
        result.m_p = detail::ConvertRoot<T>(root);
        AddRefRaw(result.m_p);
        return result;
    }
    template <class U>
    static XPtr Cast(const XPtr<U>& other)
    {
        return Cast(other.Root());
    }

    ~XPtr() { ReleaseRaw(m_p); }

    XPtr& operator=(const XPtr& other)
    {
        T* old = m_p;
        m_p = other.m_p;
        AddRefRaw(m_p);  // the new reference is taken before the old one goes
        ReleaseRaw(old);
        return *this;
    }
    XPtr& operator=(XPtr&& other) noexcept
    {
        if (this != &other) {
            T* old = std::exchange(m_p, std::exchange(other.m_p, nullptr));
            ReleaseRaw(old);
        }
        return *this;
    }
    XPtr& operator=(std::nullptr_t)
    {
        ResetObjectPtr();
        return *this;
    }

    // Adopts a pointer whose reference the caller hands over; what was held is not released.
    void AssignNoAddRef(T* p) { m_p = p; }
    // Releases what was held and adopts a pointer whose reference the caller hands over.
    void Attach(T* p)
    {
        T* old = std::exchange(m_p, p);
        ReleaseRaw(old);
    }
    // Empties without releasing; the caller takes over the reference.
    T* Detach() { return std::exchange(m_p, nullptr); }
    T* Get() const { return m_p; }
    XObj* Root() const { return detail::RootOf(m_p); }

    // Empties first, then releases, so that a release that re-enters sees an empty pointer.
    void ResetObjectPtr()
    {
        if (m_p) {
            T* old = std::exchange(m_p, nullptr);
            ReleaseRaw(old);
        }
    }

    // Filled from a variant of kind 1 holding an object: its data object, or its field
    // definition. Empty for any other variant. Defined with XVariant.
    void FromVariantObject(const XVariant& value);
    void FromPropValue(const XVariant& value);

    bool IsNull() const { return Root() == nullptr; }
    bool EqualsObject(const XObj* root) const { return Root() == root; }
    bool DiffersFromObject(const XObj* root) const { return !EqualsObject(root); }

    T* operator->() const { return m_p; }
    T& operator*() const { return *m_p; }
    explicit operator bool() const { return m_p != nullptr; }

    template <class U>
    bool operator==(const XPtr<U>& other) const
    {
        return Root() == other.Root();
    }
    bool operator==(std::nullptr_t) const { return m_p == nullptr; }

private:
    static void AddRefRaw(T* p)
    {
        if (p) {
            static_cast<XObj*>(p)->AddRef();
        }
    }
    static void ReleaseRaw(T* p)
    {
        if (p) {
            static_cast<XObj*>(p)->Release();
        }
    }

    T* m_p = nullptr;
};

namespace detail {
// Stores p, converted to T, into out with one reference; answers whether there was one.
template <class T, class P>
bool StoreConverted(P* p, XPtr<T>* out)
{
    T* t = p;
    if (out) {
        out->AssignNoAddRef(t);
        if (t) {
            static_cast<XObj*>(t)->AddRef();
        }
    }
    return t != nullptr;
}
}  // namespace detail

// Free conversions over a root. Each returns whether the conversion succeeds; with an out
// pointer it also stores the result there with one reference. The out pointer is expected empty.
template <class T>
bool CastAssign(XObj* source, XPtr<T>* out = nullptr)
{
    return detail::StoreConverted(detail::ConvertRoot<T>(source), out);
}

template <class T>
bool XStoreAddRef(T* p, XPtr<T>* out)
{
    return detail::StoreConverted(p, out);
}

template <class T>
bool XQueryFail(XPtr<T>* out = nullptr)
{
    if (out) {
        out->ResetObjectPtr();
    }
    return false;
}

// The data object behind a root, through its AsDataObject; false for null and for objects that
// are no data objects.
template <class T = CDataUnknown>
bool XObjGetObject(XObj* source, XPtr<T>* out = nullptr)
{
    return detail::StoreConverted(source ? source->AsDataObject() : nullptr, out);
}

// The field definition behind a root, through its AsFieldDef.
template <class T = XChFieldDef>
bool XQueryFieldDef(XObj* source, XPtr<T>* out = nullptr)
{
    return detail::StoreConverted(source ? source->AsFieldDef() : nullptr, out);
}

}  // namespace ywx
