#pragma once

namespace ywx {

// The start-up of every layer up to the chart, in order: the data model's registries, then the
// box layer's makers and services. The program and every test program call it once, before any
// project is made: a project attaches only when the makers of all its default records are
// there. Later calls do nothing.
void StartChartLayer();

}  // namespace ywx
