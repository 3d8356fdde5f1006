#pragma once

#include "core/XPtr.h"

namespace ywx {

class XChart;
class XProject;

// The chart a window shows of a project: the chart of its main sub-chart. False, out
// untouched, when the project has none.
bool GetCurrentChart(XProject& project, XPtr<XChart>* out);

}  // namespace ywx
