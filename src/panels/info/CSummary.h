#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/XPtr.h"
#include "panels/info/CFieldDef.h"
#include "reports/XChRepSummary.h"
#include "styles/CTextStyle.h"

namespace Report {

// One summary row of a group (kind 0 totals, 1 average, 2 minimum, 3 maximum) and the fields it
// computes: over a chart report's summary, or from a predefined definition.
class CSummary {
public:
    enum EKind : int32_t {
        kTotals = 0,
        kAverage = 1,
        kMinimum = 2,
        kMaximum = 3,
    };

    explicit CSummary(ywx::XChRepSummary* item);
    CSummary(int32_t kind, const ywx::CTextStyle& style,
             std::vector<std::shared_ptr<CFieldDef>> fields);

    int32_t GetKind();
    bool GetTextStyle(ywx::CTextStyle& style);
    bool GetFields(std::vector<std::shared_ptr<CFieldDef>>& out);

private:
    ywx::XPtr<ywx::XChRepSummary> m_item;
    int32_t m_kind = kTotals;
    ywx::CTextStyle m_textStyle{0};
    std::vector<std::shared_ptr<CFieldDef>> m_fields;
};

}  // namespace Report
