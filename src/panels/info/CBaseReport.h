#pragma once

#include "core/XPtr.h"
#include "panels/info/IReportWrap.h"
#include "reports/XChReport.h"

namespace Report {

// What both views of a report share: the chart report they stand for.
class CBaseReport : public IReportWrap {
public:
    explicit CBaseReport(ywx::XChReport* report) : m_report(report) {}

    ywx::XChReport* GetReport() override { return m_report.Get(); }

protected:
    ywx::XPtr<ywx::XChReport> m_report;
};

}  // namespace Report
