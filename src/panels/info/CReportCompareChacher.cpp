/*
 * Answers a sort's comparisons from a map keyed by field object. Both getters pass through
 * EntryOf, so a value is read before the text is formatted from it, and the text is made only when
 * first asked for.
 */
#include "panels/info/CReportCompareChacher.h"

#include "panels/info/ReportRowAccess.h"

namespace Report {

CReportCompareChacher::SEntry& CReportCompareChacher::EntryOf(ywx::XChField* object)
{
    // An object whose read fails keeps its entry too, so it is not read again.
    auto [entry, added] = m_entries.try_emplace(object);
    if (added) {
        entry->second.hasValue = m_access.ReadValue(object, entry->second.value);
    }
    return entry->second;
}

bool CReportCompareChacher::GetValue(ywx::XChField* object, ywx::XVariant& out)
{
    SEntry& entry = EntryOf(object);
    out = entry.value;
    return true;
}

bool CReportCompareChacher::GetDisplayText(ywx::XChField* object, QString& out)
{
    SEntry& entry = EntryOf(object);
    if (!entry.hasText) {
        entry.text = m_access.DisplayText(object, entry.value);
        entry.hasText = true;
    }
    out = entry.text;
    return true;
}

bool CReportCompareChacher::GetNameText(ywx::XChField* /*object*/, QString& /*out*/)
{
    // Person names sort by the locale's name order, which the comparison asks for itself.
    return false;
}

}  // namespace Report
