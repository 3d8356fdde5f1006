#pragma once

#include "core/XIterator.h"
#include "core/XPtr.h"

namespace ywx {

// A walk over a model collection that hands out each element as T.
template <class T>
class XIterT {
public:
    XIterT() = default;
    explicit XIterT(XPtr<XIterator> iterator) : m_iter(std::move(iterator)) {}

    XPtr<XIterator>& Iterator() { return m_iter; }
    const XPtr<T>& Current() const { return m_current; }

    // Steps on; on an element, its T (null when it is none) becomes current and the answer is
    // true. At the end, or without an iterator, current is cleared and the answer is false.
    bool Next()
    {
        m_current.ResetObjectPtr();
        if (!m_iter) {
            return false;
        }
        XPtr<XObj> next;
        if (!m_iter->Next(next)) {
            return false;
        }
        CastAssign<T>(next.Get(), &m_current);
        return true;
    }

private:
    XPtr<XIterator> m_iter;
    XPtr<T> m_current;
};

}  // namespace ywx
