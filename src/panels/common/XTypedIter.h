#pragma once

#include <type_traits>

#include "core/XIterator.h"
#include "core/XPtr.h"

namespace ywx {

// Takes the iterator's next object as a T. False, with out null, at the end, without an
// iterator, or when the next object is no T. XObj itself takes every object as it is.
template <class T>
bool NextAs(XPtr<XIterator>& iterator, XPtr<T>& out)
{
    out.ResetObjectPtr();
    if (!iterator) {
        return false;
    }
    XPtr<XObj> next;
    if (!iterator->Next(next) || !next) {
        return false;
    }
    if constexpr (std::is_same_v<T, XObj>) {
        out = std::move(next);
        return true;
    } else {
        return CastAssign<T>(next.Get(), &out);
    }
}

// A strict typed walk over an iterator: the walk ends at the first element that is no T, where
// a caller that only wants the T elements would otherwise go on over foreign objects. (XIterT
// keeps its skip-and-go-on walk for the callers that rely on it.)
template <class T>
class XTypedIter {
public:
    // An object that is no iterator gives a walk that ends at once.
    explicit XTypedIter(XObj* source)
    {
        if (source) {
            m_iterator = XPtr<XIterator>(source->AsIterator());
        }
    }
    explicit XTypedIter(XPtr<XIterator> iterator) : m_iterator(std::move(iterator)) {}
    XTypedIter(const XTypedIter&) = delete;
    XTypedIter& operator=(const XTypedIter&) = delete;
    ~XTypedIter()
    {
        m_current.ResetObjectPtr();
        m_iterator.ResetObjectPtr();
    }

    // The next element as current; false, with current null, at the end or at a foreign object.
    bool Next() { return NextAs<T>(m_iterator, m_current); }

    const XPtr<T>& Current() const { return m_current; }
    T* operator->() const { return m_current.Get(); }
    XPtr<XIterator>& Iterator() { return m_iterator; }

private:
    XPtr<XIterator> m_iterator;
    XPtr<T> m_current;
};

}  // namespace ywx
