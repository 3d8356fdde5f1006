#pragma once

#include "text/page/PageSettings.h"
#include "util/CDSize.h"

namespace ywx {

// How a chart is spread over printed pages: the page settings it was made from and the page
// counts that follow from the chart's size. All lengths are inches.
struct LayoutOptions {
    // Kinds of page spreading.
    enum EKind : int {
        kOnePage = 0,
        kTiledAtScale = 1,
        kTiledToFit = 2,
    };

    int kind = kOnePage;
    int columns = 1;  // pages across
    int rows = 1;     // pages down
    double scale = 1.0;
    bool acrossFirst = true;
    bool centreHorizontally = true;
    bool centreVertically = true;
    double gap = 0.0;
    double overlap = 0.0;
    CDSize paperSize;
    CDRect margins;
    CDSize chartSize;
    bool fitToPages = false;

    // Takes over what the page settings say of paper, margins, scale and fitting.
    void TakePageSettings(const PageSettings& settings);
    // The paper less the left and right, top and bottom margins.
    CDSize GetPrintableSize() const;
    // Counts the pages for the chart size: fitted to the requested pages, or tiled at the
    // scale. A printable size at or below the overlap leaves the counts at 1.
    void ComputePages();
};

}  // namespace ywx
