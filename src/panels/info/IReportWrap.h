#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/XPtr.h"
#include "expressions/CExpression.h"
#include "panels/info/CGroup.h"
#include "panels/info/CSelectedItem.h"
#include "panels/info/CSortItem.h"
#include "styles/CReportStyle.h"
#include "styles/CTextStyle.h"

namespace ywx {
class XChReport;
}

namespace Report {

// The one read-only view of a report definition that the report grid asks: a report of the
// chart, or a predefined definition that a chart report names. The vector operations answer
// true when the vector is not empty afterwards.
class IReportWrap {
public:
    virtual ~IReportWrap() = default;

    virtual ywx::XChReport* GetReport() = 0;
    virtual bool IsPredefined() = 0;
    virtual bool GetGroups(std::vector<std::shared_ptr<CGroup>>& out) = 0;
    virtual bool ShowsGridLines() = 0;
    virtual bool GetReportStyle(ywx::CReportStyle& style) = 0;
    virtual bool GetSelectedItems(std::vector<std::shared_ptr<CSelectedItem>>& out) = 0;
    // A copy of the criteria of its own; false and empty without criteria.
    virtual bool GetCriteria(ywx::XPtr<ywx::CExpression>& out) = 0;
    virtual bool GetSortItems(std::vector<std::shared_ptr<CSortItem>>& out) = 0;
    virtual bool ShowsDetailRows() = 0;
    virtual bool GetTotalCountTextStyle(ywx::CTextStyle& style) = 0;
    virtual bool GetHeaderTextStyle(ywx::CTextStyle& style) = 0;
    virtual bool GetColumnTextStyle(ywx::CTextStyle& style) = 0;
    virtual bool GetCountTextStyle(ywx::CTextStyle& style) = 0;
};

// The view of a report: a chart report whose style names no predefined definition, or the
// definition it names from the application's predefined-report cache (an empty one for an
// unknown name). Empty without a report, or when the report's project, its application or the
// cache is missing.
void CreateReportWrap(std::shared_ptr<IReportWrap>& out, ywx::XChReport* report);

// Kinds of a report's lowest and highest level limits.
enum ELevelLimitKind : int32_t {
    kLevelLimitLowest = 1,
    kLevelLimitTop = 2,
    kLevelLimitNegatedHigh = 3,
    kLevelLimitLow = 4,
    kLevelLimitHighest = 5,
};

// The hierarchy level a (kind, value) limit stands for; false for an unknown kind.
bool LevelOfLimit(int32_t kind, int32_t value, int32_t& level);

}  // namespace Report
