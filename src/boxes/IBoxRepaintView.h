#pragma once

#include "util/CDRect.h"

namespace ywx {

// What a box re-measured around an edit asks of the view that shows it: repaint a chart
// rectangle. The chart view implements it.
class IBoxRepaintView {
public:
    virtual ~IBoxRepaintView() = default;
    // Converts the rectangle from chart units to the view and invalidates it there.
    virtual void InvalidateChartRect(const CDRect& chartRect) = 0;

protected:
    IBoxRepaintView() = default;
    IBoxRepaintView(const IBoxRepaintView&) = default;
    IBoxRepaintView& operator=(const IBoxRepaintView&) = default;
};

}  // namespace ywx
