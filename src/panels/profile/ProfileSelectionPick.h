#pragma once

#include <vector>

#include "core/XPtr.h"

namespace ywx {

class XChartApp;
class XChPosition;
class XObj;

// The selected box nearest the top of the chart among boxes of link kinds 2 to 4: the smallest
// level wins; on a tie the first one met stays, unless it is an assistant (kind 3) and the later
// one is not. Null when no such box is given. One pass over the boxes.
XPtr<XChPosition> PickTopmostSelected(const std::vector<XObj*>& positions);
// The same over the selection of the application's active chart view; null without a view or
// a selection. Throws std::invalid_argument("pApp is null") without an application.
XPtr<XChPosition> PickSelectedProfileElement(XChartApp* app);

}  // namespace ywx
