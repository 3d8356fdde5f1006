#pragma once

#include "view/ViewInterfaces.h"

namespace ywx {

class XChPosition;
class XChart;

// What the Tree panel reads of and asks of the active chart view.
class ITreeViewSide {
public:
    virtual ~ITreeViewSide() = default;
    // The chart the view shows; null for none.
    virtual XChart* ShownChart() = 0;
    // The position of the view's only selected box; null for none or several.
    virtual XChPosition* SingleSelectedPosition() = 0;
    // The view's map of expanded rows (position id to flag); null without one.
    virtual ITreeDataHolder::TreeData* ExpansionMap() = 0;
    // Makes the position's box the view's only selected box and brings it into view.
    virtual void SelectPosition(XChPosition* position) = 0;
};

}  // namespace ywx
