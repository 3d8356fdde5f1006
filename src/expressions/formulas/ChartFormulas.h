#pragma once

#include "model/ChartFormulaEngine.h"

namespace ywx {

class XChart;

// Recomputes every formula field of the chart's project over the chart, in the order of the
// project's field definitions: a formula that reads a formula field defined later reads that
// field's value from before. A formula that refers back to its own field, or whose shape its
// validation rejects, empties its field on every box.
void RecalculateChartFormulas(XChart* chart);

// The formula engine that the chart's recalculation reaches; registered once at start-up.
XChartFormulaEngine& GetFormulaEngine();

}  // namespace ywx
