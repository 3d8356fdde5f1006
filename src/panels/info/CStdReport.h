#pragma once

#include "panels/info/CBaseReport.h"

namespace Report {

// A report of the chart: every answer comes live from the chart report, so its changes show at
// the next question.
class CStdReport : public CBaseReport {
public:
    explicit CStdReport(ywx::XChReport* report) : CBaseReport(report) {}

    bool IsPredefined() override { return false; }
    bool GetGroups(std::vector<std::shared_ptr<CGroup>>& out) override;
    bool ShowsGridLines() override;
    bool GetReportStyle(ywx::CReportStyle& style) override;
    bool GetSelectedItems(std::vector<std::shared_ptr<CSelectedItem>>& out) override;
    bool GetCriteria(ywx::XPtr<ywx::CExpression>& out) override;
    bool GetSortItems(std::vector<std::shared_ptr<CSortItem>>& out) override;
    bool ShowsDetailRows() override;
    bool GetTotalCountTextStyle(ywx::CTextStyle& style) override;
    bool GetHeaderTextStyle(ywx::CTextStyle& style) override;
    bool GetColumnTextStyle(ywx::CTextStyle& style) override;
    bool GetCountTextStyle(ywx::CTextStyle& style) override;
};

}  // namespace Report
