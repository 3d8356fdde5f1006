#include "storage/xml/CInfoHolder.h"

namespace QVML {

bool CInfoHolder::Insert(const QString& id, QV4::CXml* info)
{
    if (id.isEmpty() || !info) {
        return false;
    }
    return m_entries.emplace(id, ywx::XPtr<QV4::CXml>(info)).second;
}

QV4::CXml* CInfoHolder::Lookup(const QString& id, bool useDefault) const
{
    const auto it = m_entries.find(id);
    if (it != m_entries.end()) {
        return it->second.Get();
    }
    return useDefault ? m_default.Get() : nullptr;
}

}  // namespace QVML
