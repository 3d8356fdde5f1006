#pragma once

#include "util/CDSize.h"

namespace nsLayout {

class IContour;

// What the tree layout asks of a chart: its orientation and alignment, the size of drill marks,
// the root box's outline and the chart's automatic-layout mode with its per-level counts.
class IOutline {
public:
    // Orientations of a chart.
    enum EOrientation : int {
        kTopDown = 0,
        kLeftToRight = 1,
        kRightToLeft = 2,
        kBottomUp = 3,
    };

    virtual ~IOutline() = default;

    virtual int GetOrientation() = 0;
    // Bits 0-1: alignment along the vertical axis, bits 2-3 along the horizontal axis; 1, 2 or
    // 3 in each field.
    virtual int GetAlignmentFlags() = 0;
    // Width and height in inches of the mark under a drill-down box.
    virtual ywx::CDSize GetDrillMarkSize() = 0;
    // Null without a root box.
    virtual IContour* GetRootContour() = 0;
    // The automatic-layout mode, -1 for none; levelCount receives the number of box levels.
    virtual int GetAutoLayout(int& levelCount) = 0;
    virtual int GetLevelOffset() = 0;
    // The largest child count of a box of the level, and the childless boxes one level below
    // it (levels from 1).
    virtual int GetMaxChildren(int level) = 0;
    virtual int GetLeafChildren(int level) = 0;

protected:
    IOutline() = default;
    IOutline(const IOutline&) = default;
    IOutline& operator=(const IOutline&) = default;
};

}  // namespace nsLayout
