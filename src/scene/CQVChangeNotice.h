#pragma once

#include <vector>

#include "layout/CLayoutInfo.h"

namespace ywx {

class XChPosition;

// A model change as the view hands it to its chart scene. The chart reads the code and the
// positions and writes back what it has handled.
struct CQVChangeNotice {
    enum ECode : int {
        kHandled = 0,
        kPositionsChanged = 32,  // positions were added or removed
        kDrawingsChanged = 64,   // drawings or auxiliary lines changed
        kChartChanged = 256,     // the view's model chart changed
        // Any other code rebuilds the whole scene.
    };

    int code = kHandled;
    // Not held: the view keeps them alive while the chart handles the notice.
    std::vector<XChPosition*> added;
    std::vector<XChPosition*> removed;
    // What to lay out afterwards; a request when its flag word is not zero.
    CLayoutInfo layout;
};

}  // namespace ywx
