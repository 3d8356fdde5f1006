/*
 * Answers questions about a chart report by forwarding each one to the report object held in
 * m_report. The three list questions fetch an iterator and pass it to WrapItems, which builds this
 * namespace's own wrapper objects; the others hand over a flag, style or expression directly.
 * Nothing is cached here, and without a report every answer is false.
 */
#include "panels/info/CStdReport.h"

#include "core/XIterator.h"

namespace Report {

namespace {

// Wraps every item of a chart report's iterator, in its order.
template <class TWrap, class TItem>
bool WrapItems(ywx::XIterator* items, std::vector<std::shared_ptr<TWrap>>& out)
{
    // Cleared first, so that a call that finds nothing does not leave items of an earlier one in
    // out.
    out.clear();
    for (const ywx::XPtr<ywx::XObj>& object : ywx::ItemsOf(items)) {
        // Objects of another type are skipped: three objects of which one does not cast give two
        // wrappers and still true.
        const auto item = ywx::XPtr<TItem>::Cast(object.Get());
        if (item) {
            out.push_back(std::make_shared<TWrap>(item.Get()));
        }
    }
    return !out.empty();
}

}  // namespace

bool CStdReport::GetGroups(std::vector<std::shared_ptr<CGroup>>& out)
{
    ywx::XPtr<ywx::XIterator> items;
    if (m_report) {
        m_report->GetGroupItems(items);
    }
    return WrapItems<CGroup, ywx::XChRepGroupItem>(items.Get(), out);
}

bool CStdReport::GetSelectedItems(std::vector<std::shared_ptr<CSelectedItem>>& out)
{
    ywx::XPtr<ywx::XIterator> items;
    if (m_report) {
        m_report->GetSelItems(items);
    }
    return WrapItems<CSelectedItem, ywx::XChRepSelItem>(items.Get(), out);
}

bool CStdReport::GetSortItems(std::vector<std::shared_ptr<CSortItem>>& out)
{
    ywx::XPtr<ywx::XIterator> items;
    if (m_report) {
        m_report->GetSortItems(items);
    }
    return WrapItems<CSortItem, ywx::XChRepSortItem>(items.Get(), out);
}

bool CStdReport::ShowsGridLines()
{
    return m_report && m_report->IsGridShown();
}

bool CStdReport::ShowsDetailRows()
{
    return m_report && m_report->IsExpanded();
}

bool CStdReport::GetReportStyle(ywx::CReportStyle& style)
{
    if (!m_report) {
        // A caller that looks only at the mask then finds no field set.
        style.mask = 0;
        return false;
    }
    return m_report->GetReportStyle(style);
}

bool CStdReport::GetCriteria(ywx::XPtr<ywx::CExpression>& out)
{
    if (!m_report) {
        out.ResetObjectPtr();
        return false;
    }
    return m_report->GetCriteria(out);
}

bool CStdReport::GetTotalCountTextStyle(ywx::CTextStyle& style)
{
    // Without a report the style is left untouched here and in the three getters below, unlike in
    // GetReportStyle, so check the result first.
    return m_report && m_report->GetTotalCountTextStyle(style);
}

bool CStdReport::GetHeaderTextStyle(ywx::CTextStyle& style)
{
    return m_report && m_report->GetHeaderTextStyle(style);
}

bool CStdReport::GetColumnTextStyle(ywx::CTextStyle& style)
{
    return m_report && m_report->GetColumnTextStyle(style);
}

bool CStdReport::GetCountTextStyle(ywx::CTextStyle& style)
{
    return m_report && m_report->GetCountTextStyle(style);
}

}  // namespace Report
