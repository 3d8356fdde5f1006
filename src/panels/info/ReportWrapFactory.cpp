/*
 * Chooses the wrapper object through which a report is shown, and turns a packed level limit into
 * a plain level number. The two functions share no state; both let the caller see when there is no
 * answer, by an empty pointer or by false.
 */
#include <limits>

#include "core/XChProject.h"
#include "core/XChartApp.h"
#include "panels/info/CPreReport.h"
#include "panels/info/CStdReport.h"
#include "panels/info/IReportWrap.h"
#include "util/ObjectForwarders.h"
#include "util/PredefinedReportCache.h"

namespace Report {

void CreateReportWrap(std::shared_ptr<IReportWrap>& out, ywx::XChReport* report)
{
    out.reset();
    if (!report) {
        return;
    }
    ywx::CReportStyle style(ywx::CReportStyle::kMaskReportText);
    report->GetReportStyle(style);
    // The mask bit still set after the query means the style carries report text, which serves as
    // the key into the predefined report cache.
    if (!(style.mask & ywx::CReportStyle::kMaskReportText)) {
        out = std::make_shared<CStdReport>(report);
        return;
    }
    ywx::XChProject* project = OwningProjectOf(report);
    ywx::XChartApp* app = project ? ywx::QueryNestedObject(project) : nullptr;
    IPredefinedReportCache* cache = app ? app->GetPredefinedReports() : nullptr;
    // Without a project, application or cache, out stays empty.
    if (!cache) {
        return;
    }
    out =
        std::make_shared<CPreReport>(report, project, cache->GetReportXml(style.reportText.Text()));
}

bool LevelOfLimit(int32_t kind, int32_t value, int32_t& level)
{
    const auto bits = static_cast<uint32_t>(value);
    switch (kind) {
        case kLevelLimitLowest:
            // One above the minimum, so negating it still fits in 32 bits.
            level = std::numeric_limits<int32_t>::min() + 1;
            return true;
        case kLevelLimitTop:
            level = 0;
            return true;
        case kLevelLimitNegatedHigh:
            // The unsigned shift brings in no sign bits: 0x00030000 gives 3, so level -3.
            level = -static_cast<int32_t>(bits >> 16);
            return true;
        case kLevelLimitLow:
            // The low word is signed: 0xFFFE gives -2.
            level = static_cast<int16_t>(bits & 0xFFFFu);
            return true;
        case kLevelLimitHighest:
            level = std::numeric_limits<int32_t>::max();
            return true;
        default:
            return false;
    }
}

}  // namespace Report
