#pragma once

#include "util/CDSize.h"

namespace ywx {

// The view that shows a chart's pages; the layout tells it how many pages there are after each
// pass.
class IChartPageTarget {
public:
    virtual ~IChartPageTarget() = default;
    // The page count, the size of one page in inches and the ratio of the widest box to the
    // page.
    virtual void SetPages(int pageCount, const CDSize& pageSize, double boxToPageRatio) = 0;

protected:
    IChartPageTarget() = default;
    IChartPageTarget(const IChartPageTarget&) = default;
    IChartPageTarget& operator=(const IChartPageTarget&) = default;
};

}  // namespace ywx
