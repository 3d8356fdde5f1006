#pragma once

#include "core/XPtr.h"

namespace ywx {

class ISelectionChange;
class XObj;

// The sub-chart a chart view shows, as the panels that follow the view read it; null when the
// source is no chart view or shows no sub-chart.
XPtr<XObj> GetShownSubChart(ISelectionChange* source);

}  // namespace ywx
