#pragma once

#include <memory>

#include "scene/TextPremeasure.h"

namespace ywx {

class CQVGroupBox;

// Charts with fewer boxes lay out their texts on their own thread: starting workers costs
// more than they would save.
constexpr size_t kLeastPremeasuredBoxes = 1000;

// A chart's texts measured ahead.
struct SChartPremeasure {
    CTextPremeasure texts;
};

// Lists what the first layout of a built branch will measure with no width (the words of its
// boxes' wrapping field values and the whole of the values that do not wrap, as the fields
// read them from the model) and starts up to `workers` threads measuring them. Null for a
// branch of fewer boxes than `leastBoxes` or when there are no workers.
std::unique_ptr<SChartPremeasure> PremeasureBranchTexts(
    CQVGroupBox* root, int workers = CTextPremeasure::DefaultWorkers(),
    size_t leastBoxes = kLeastPremeasuredBoxes);

// Makes a chart's measuring ahead the one this thread's layout uses, for the scope's life.
class CChartPremeasureScope {
public:
    explicit CChartPremeasureScope(SChartPremeasure* premeasure);
    CChartPremeasureScope(const CChartPremeasureScope&) = delete;
    CChartPremeasureScope& operator=(const CChartPremeasureScope&) = delete;

private:
    CTextPremeasureScope m_texts;
};

}  // namespace ywx
