/*
 * Counts uses in a map keyed by object address, so the walk follows address order, not the order
 * of adding. The position starts at the end: Next yields nothing until Reset has been called.
 */
#include "expressions/CStdMapIterator.h"

namespace ywx {

void CStdMapIterator::Add(XObj* object)
{
    if (!object) {
        return;
    }
    CEntry& entry = m_uses[object];
    if (!entry.object) {
        entry.object = XPtr<XObj>(object);
    }
    ++entry.count;
}

int CStdMapIterator::GetUseCount(XObj* object) const
{
    const auto it = m_uses.find(object);
    return it == m_uses.end() ? 0 : it->second.count;
}

bool CStdMapIterator::Next(XPtr<XObj>& out)
{
    if (m_pos == m_uses.end()) {
        out = nullptr;
        return false;
    }
    out = m_pos->second.object;
    ++m_pos;
    return true;
}

bool CStdMapIterator::Reset()
{
    m_pos = m_uses.begin();
    return m_pos != m_uses.end();
}

}  // namespace ywx
