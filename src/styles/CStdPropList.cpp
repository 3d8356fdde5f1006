#include "styles/CStdPropList.h"

namespace ywx {

bool CStdPropList::Add(XProperty* property)
{
    if (!property) {
        return false;
    }
    const auto [it, inserted] = m_properties.try_emplace(property->GetPropId());
    if (inserted) {
        it->second = XPtr<XProperty>(property);
    } else {
        it->second->Intersect(property);
    }
    return true;
}

void CStdPropList::Clear()
{
    // Released after the map is empty, so that a release that re-enters finds a settled list.
    std::map<int, XPtr<XProperty>> released;
    released.swap(m_properties);
    m_cursor = m_properties.cend();
}

bool CStdPropList::Next(XPtr<XObj>& out)
{
    if (m_cursor == m_properties.cend()) {
        out.ResetObjectPtr();
        return false;
    }
    out = XPtr<XObj>(static_cast<XObj*>(m_cursor->second.Get()));
    ++m_cursor;
    return true;
}

bool CStdPropList::Reset()
{
    m_cursor = m_properties.cbegin();
    return !m_properties.empty();
}

}  // namespace ywx
