/*
 * Answers whether a selector holds a property kind by searching the list that GetPropIds hands
 * out, and builds the plain selector, which owns its own copy of the caller's list.
 */
#include <new>

#include "styles/IXPropSelector.h"
#include "styles/PropSelectorIntersect.h"

namespace ywx {

bool IXPropSelector::HasPropId(int kind) const
{
    const int32_t* kinds = nullptr;
    const int count = GetPropIds(&kinds);
    if (!kinds) {
        return false;
    }
    for (int i = count - 1; i >= 0; --i) {
        if (kinds[i] == kind) {
            return true;
        }
    }
    return false;
}

XPtr<IXPropSelector> CreateIntersectSelector(int count, const int32_t* kinds)
{
    // A null list or a count of zero or less gives an empty selector, while a failed allocation
    // gives null, so callers must test the result.
    std::vector<int32_t> copy;
    try {
        if (count > 0 && kinds) {
            copy.assign(kinds, kinds + count);
        }
        return XPtr<IXPropSelector>(new ywxPropSelector::CIntersect(std::move(copy)));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace ywx

namespace ywxPropSelector {

int CIntersect::GetPropIds(const int32_t** out) const
{
    // The list handed out belongs to the selector and dies with it.
    if (out) {
        *out = m_kinds.empty() ? nullptr : m_kinds.data();
    }
    return static_cast<int>(m_kinds.size());
}

}  // namespace ywxPropSelector
