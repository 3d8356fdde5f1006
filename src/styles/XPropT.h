#pragma once

#include <cassert>
#include <cstdint>
#include <utility>

#include "styles/XProperty.h"

namespace ywx {

template <class T>
class XPropT;

// The property as a property over the record class T, or null; the same answer as a
// dynamic_cast to XPropT<T>, which the paths that apply styles while a chart loads cannot afford
// per call. The class tag settles nearly every case: no tag is no property over any record class;
// a different tag is left to the dynamic_cast, so that the answer never hangs on the tag's
// address being one across shared libraries.
template <class T>
XPropT<T>* PropertyOver(XProperty* property)
{
    if (!property) {
        return nullptr;
    }
    const void* tag = property->RecordClassTag();
    if (tag == XPropT<T>::ClassTag()) {
        return static_cast<XPropT<T>*>(property);
    }
    return tag ? dynamic_cast<XPropT<T>*>(property) : nullptr;
}
template <class T>
XPropT<T>* PropertyOver(XObj* object)
{
    return object ? PropertyOver<T>(object->AsProperty()) : nullptr;
}

// A property over the record class T: at the same time an XProperty and a T. Every operation
// that takes another object first tests it for a property over the same T.
template <class T>
class XPropT : public XProperty, public T {
public:
    using Record = T;

    XPropT() : T(0), m_markedMask(T::kAllFieldsMask) {}
    XPropT(const XPropT&) = default;
    XPropT& operator=(const XPropT&) = default;
    ~XPropT() override = default;

    using T::IsEqual;

    T& GetRecord() { return *this; }
    const T& GetRecord() const { return *this; }

    uint32_t GetMask() const override { return T::mask; }
    uint32_t SetMask(uint32_t mask) override
    {
        const uint32_t old = T::mask;
        T::mask = mask;
        return old;
    }

    bool Intersect(XObj* other) override
    {
        XPropT* const src = PropertyOver<T>(other);
        if (!src) {
            return false;
        }
        m_markedMask |= src->m_markedMask;
        T::IntersectWith(src->GetRecord());
        return true;
    }

    bool Assign(XObj* other) override
    {
        XPropT* const src = PropertyOver<T>(other);
        if (!src) {
            return false;
        }
        m_markedMask = src->m_markedMask;
        T::CopyFrom(src->GetRecord());
        return true;
    }

    bool Merge(XObj* other, uint32_t fields) override
    {
        XPropT* const src = PropertyOver<T>(other);
        if (!src) {
            return false;
        }
        if (fields != 0) {
            // The other record lends its values under a mask of exactly the wanted fields.
            T& from = src->GetRecord();
            const uint32_t saved = from.mask;
            from.mask = fields;
            T::mask &= ~fields;
            T::FillFrom(from);
            from.mask = saved;
        } else if (T::mask != 0) {
            T::FillFrom(src->GetRecord());
        } else {
            T::CopyFrom(src->GetRecord());
        }
        return true;
    }

    bool IsEqual(XObj* other) const override
    {
        XPropT* const src = PropertyOver<T>(other);
        if (!src) {
            return false;
        }
        return T::IsEqual(src->GetRecord());
    }

    uint32_t GetMarkedMask() const override { return m_markedMask; }
    void OrFieldMask(uint32_t bits) override { m_markedMask |= bits; }
    void ClearFieldMask(uint32_t bits) override { m_markedMask &= ~bits; }

    // Final: a class derived from a property over T stays one.
    const void* RecordClassTag() const final { return ClassTag(); }
    static const void* ClassTag() { return &s_classTag; }

private:
    static constexpr char s_classTag = 0;
    uint32_t m_markedMask;
};

// The property of one kind over the record class T.
template <class T, int Kind>
class CPropT : public XPropT<T> {
    static_assert(IsPropertyKind(Kind), "not a property kind");

public:
    static constexpr int kKind = Kind;

    int GetPropId() const override { return Kind; }

    bool Clone(XPtr<XProperty>* out) override
    {
        XPtr<XProperty> copy;
        // The kind's creator may make a property over another record class (a record used
        // under a kind it was not registered for); that is no clone.
        if (!CreateProperty(&copy, Kind) || !copy->Assign(this)) {
            if (out) {
                *out = nullptr;
            }
            return false;
        }
        if (out) {
            *out = std::move(copy);
        }
        return true;
    }
};

// A property in automatic storage (a local or a member): it holds a reference on itself, so
// holders may take and release it freely and it is never deleted through Release; it ends with
// its scope. The initial mask names the fields wanted of a GetStyle that fills it.
template <class P>
class XPropAuto final : public P {
public:
    explicit XPropAuto(uint32_t initialMask)
    {
        this->AddRef();
        this->mask = initialMask & P::kAllFieldsMask;
    }
    XPropAuto(const XPropAuto& other) : P(other) { this->AddRef(); }
    XPropAuto& operator=(const XPropAuto&) = default;
    // A holder that outlives the scope would point at a dead object.
    ~XPropAuto() override { assert(this->RefCount() == 1); }
};

// The record a property holds when it is a property of that record's type; null otherwise.
template <class T>
T* RecordOf(XProperty& property)
{
    auto* typed = PropertyOver<T>(&property);
    return typed ? &typed->GetRecord() : nullptr;
}
template <class T>
T* RecordOf(XProperty* property)
{
    return property ? RecordOf<T>(*property) : nullptr;
}

}  // namespace ywx
