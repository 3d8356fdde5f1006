/*
 * Keeps a list of held objects with one read position, which Next advances, Reset rewinds and
 * Remove corrects.
 */
#include "panels/info/CXARObjList.h"

#include <algorithm>

namespace ywx {

void CXARObjList::Add(XObj* object)
{
    if (object) {
        m_list.emplace_back(object);
    }
}

bool CXARObjList::Remove(XObj* object)
{
    const auto found = std::find_if(m_list.begin(), m_list.end(), [object](const XPtr<XObj>& item) {
        return item.Root() == object;
    });
    if (found == m_list.end()) {
        return false;
    }
    const auto index = static_cast<size_t>(found - m_list.begin());
    m_list.erase(found);
    // Keeps the walk on the same object: with m_pos 2, removing index 0 moves it to 1, so Next
    // skips nothing.
    if (m_pos > index) {
        --m_pos;
    }
    return true;
}

bool CXARObjList::Next(XPtr<XObj>& out)
{
    if (m_pos >= m_list.size()) {
        out.ResetObjectPtr();
        return false;
    }
    out = m_list[m_pos++];
    return true;
}

bool CXARObjList::Reset()
{
    m_pos = 0;
    return true;
}

}  // namespace ywx
