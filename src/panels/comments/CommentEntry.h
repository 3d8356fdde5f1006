#pragma once

#include "core/XObj.h"
#include "core/XPtr.h"

namespace ywx {

class XChDrawing;
class XChPosition;

// One listed comment: the comment, the box it is attached to and the sub-chart that holds the
// box (null for none). The entry holds its objects, so a box or comment that the chart drops
// before the next refill is still a valid object while the row shows it.
struct CommentEntry {
    XPtr<XChDrawing> drawing;
    XPtr<XChPosition> position;
    XPtr<XObj> subChart;
};

}  // namespace ywx
