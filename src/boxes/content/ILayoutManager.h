#pragma once

#include "util/CDPoint.h"
#include "util/CDSize.h"

namespace ywx {

class CQVBoxElement;
class XObj;

// The arrangement of a box's content as the box itself reads it: the content elements in
// layout order, where each element's cell begins, the heights of the label strips above and
// below the grid, and the layout object the arrangement was built from.
class ILayoutManager {
public:
    virtual ~ILayoutManager() = default;

    virtual int GetElementCount() const = 0;
    // Null out of range.
    virtual CQVBoxElement* GetElement(int index) const = 0;
    // The top-left corner of the element's cell for a box at boxOrigin whose content begins
    // contentOffset further in, with the box's size.
    virtual void GetElementOrigin(CDPoint& out, const CQVBoxElement* element,
                                  const CDPoint& boxOrigin, const CDPoint& contentOffset,
                                  const CDSize& boxSize) const = 0;
    // Height of strip 1 (above the grid) when strip1, else of strip 0 (below it).
    virtual double GetStripTotal(bool strip1) const = 0;
    // The box content layout being arranged; null before a build.
    virtual XObj* GetLayoutObject() const = 0;

protected:
    ILayoutManager() = default;
    ILayoutManager(const ILayoutManager&) = default;
    ILayoutManager& operator=(const ILayoutManager&) = default;
};

}  // namespace ywx
