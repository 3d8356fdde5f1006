#pragma once

namespace ywx {

class ISelectionChange;
class XChSubChart;
class XObj;

// What a chart view shows, as the panels that follow the view read it: its chart's data object,
// and the sub-chart on screen. Null when the source is no chart view or shows none.
XObj* GetShownObject(ISelectionChange* source);
XChSubChart* GetShownSubChart(ISelectionChange* source);

}  // namespace ywx
