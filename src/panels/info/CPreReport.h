#pragma once

#include <QString>

#include "panels/info/CBaseReport.h"

namespace ywx {
class XChProject;
}

namespace Report {

class CXMLReportCreator;

// A predefined report: the definition that a chart report names, read once from its XML text.
// A text that fails part-way keeps what was read before the failure; an empty or invalid text
// leaves the report empty.
class CPreReport : public CBaseReport {
public:
    // Reads the text with the fields of the project that owns the report.
    CPreReport(ywx::XChReport* report, const QString& xml);
    // Reads the text with the fields of the given project (none: every field is a placeholder).
    CPreReport(ywx::XChReport* report, ywx::XChProject* project, const QString& xml);

    bool IsPredefined() override { return true; }
    bool GetGroups(std::vector<std::shared_ptr<CGroup>>& out) override;
    bool ShowsGridLines() override { return m_reportStyle.showgrid != 0; }
    // The whole stored style, whatever the record's mask asks.
    bool GetReportStyle(ywx::CReportStyle& style) override;
    bool GetSelectedItems(std::vector<std::shared_ptr<CSelectedItem>>& out) override;
    bool GetCriteria(ywx::XPtr<ywx::CExpression>& out) override;
    bool GetSortItems(std::vector<std::shared_ptr<CSortItem>>& out) override;
    bool ShowsDetailRows() override { return m_reportStyle.expand != 0; }
    bool GetTotalCountTextStyle(ywx::CTextStyle& style) override;
    bool GetHeaderTextStyle(ywx::CTextStyle& style) override;
    bool GetColumnTextStyle(ywx::CTextStyle& style) override;
    bool GetCountTextStyle(ywx::CTextStyle& style) override;

private:
    friend class CXMLReportCreator;

    std::vector<std::shared_ptr<CSelectedItem>> m_selectedItems;
    std::vector<std::shared_ptr<CGroup>> m_groups;
    std::vector<std::shared_ptr<CSortItem>> m_sortItems;
    ywx::CTextStyle m_columnStyle{0};
    ywx::CTextStyle m_headerStyle{0};
    ywx::CTextStyle m_countStyle{0};
    ywx::CTextStyle m_totalCountStyle{0};
    ywx::CReportStyle m_reportStyle{0};
};

// The project that owns a report; null for none.
ywx::XChProject* OwningProjectOf(ywx::XChReport* report);

}  // namespace Report
