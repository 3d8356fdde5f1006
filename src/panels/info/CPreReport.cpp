/*
 * Fills a report from XML text once, while it is being constructed, and afterwards only hands out
 * what was read. The short constructor finds the owning project and delegates to the long one,
 * where a CXMLReportCreator gets the object and, as a friend, may reach its private members. The
 * list getters and GetCriteria answer false when there is nothing to give, while the style getters
 * always answer true.
 */
#include "panels/info/CPreReport.h"

#include "core/XDataUnknown.h"
#include "core/XProject.h"
#include "panels/info/CXMLReportCreator.h"

namespace Report {

ywx::XChProject* OwningProjectOf(ywx::XChReport* report)
{
    if (!report) {
        return nullptr;
    }
    const auto stored = ywx::XPtr<ywx::XObject>::Cast(static_cast<ywx::XObj*>(report));
    ywx::XObj* factory = stored ? stored->GetFactory() : nullptr;
    return factory ? factory->AsProject() : nullptr;
}

CPreReport::CPreReport(ywx::XChReport* report, const QString& xml)
    : CPreReport(report, OwningProjectOf(report), xml)
{
}

CPreReport::CPreReport(ywx::XChReport* report, ywx::XChProject* project, const QString& xml)
    : CBaseReport(report)
{
    // What a failed read leaves is what the report shows; the answer itself tells no one.
    CXMLReportCreator creator(project, this);
    (void)creator.Read(xml);
}

bool CPreReport::GetGroups(std::vector<std::shared_ptr<CGroup>>& out)
{
    // The vector is copied but its shared pointers are not cloned, so the groups stay shared with
    // the report.
    out = m_groups;
    return !out.empty();
}

bool CPreReport::GetSelectedItems(std::vector<std::shared_ptr<CSelectedItem>>& out)
{
    out = m_selectedItems;
    return !out.empty();
}

bool CPreReport::GetSortItems(std::vector<std::shared_ptr<CSortItem>>& out)
{
    out = m_sortItems;
    return !out.empty();
}

bool CPreReport::GetReportStyle(ywx::CReportStyle& style)
{
    style = m_reportStyle;
    return true;
}

bool CPreReport::GetCriteria(ywx::XPtr<ywx::CExpression>& out)
{
    // The caller gets a clone, not the stored expression; without criteria, out becomes null and
    // the answer is false.
    out = m_reportStyle.criteria ? m_reportStyle.criteria->Clone() : nullptr;
    return static_cast<bool>(out);
}

bool CPreReport::GetTotalCountTextStyle(ywx::CTextStyle& style)
{
    style = m_totalCountStyle;
    return true;
}

bool CPreReport::GetHeaderTextStyle(ywx::CTextStyle& style)
{
    style = m_headerStyle;
    return true;
}

bool CPreReport::GetColumnTextStyle(ywx::CTextStyle& style)
{
    style = m_columnStyle;
    return true;
}

bool CPreReport::GetCountTextStyle(ywx::CTextStyle& style)
{
    style = m_countStyle;
    return true;
}

}  // namespace Report
