#pragma once

#include <cstddef>
#include <memory>

#include "scene/TextPremeasure.h"

namespace ywx {

class XChart;
class XChPosition;

// Charts with fewer boxes lay out their texts on their own thread: starting workers costs
// more than they would save.
constexpr size_t kLeastPremeasuredBoxes = 1000;

// Starts measuring ahead the texts a chart's first layout is likely to measure: the persons'
// text values, each in the way the field formats of a sample of the chart's boxes show that
// field. Only cheap reads of the model are made, on the calling thread: a guess that misses
// costs only a text the layout measures itself. Null for a chart of fewer persons shown than
// `leastBoxes`, or when there are no workers.
std::unique_ptr<CTextPremeasure> PremeasureChartTexts(
    XChart* chart, XChPosition* start, int workers = CTextPremeasure::DefaultWorkers(),
    size_t leastBoxes = kLeastPremeasuredBoxes);

}  // namespace ywx
