#pragma once

#include <cstdint>

namespace ywx {

class CQVChart;

// What a chart's read scopes (CQVGroupBox::CReadScope) are opened with, so that every scope of
// the chart, a layout's or a paint's, goes on with the values the last one kept while the model
// stands still: the owner (null for a chart without a project, whose scopes start afresh) and
// the conditions outside the model that the kept values follow from.
const void* ReadScopeOwner(const CQVChart& chart);
uint64_t ReadScopeConditions(const CQVChart& chart);

}  // namespace ywx
