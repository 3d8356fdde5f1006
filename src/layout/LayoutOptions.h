#pragma once

#include <cstdint>

#include "text/page/PageSettings.h"
#include "util/CDRect.h"
#include "util/CDSize.h"

namespace ywx {

class IPublishingData;

// The printed-page description a chart hands printing, print preview and the layout: paper,
// margins, resolution, scale, pages across and down, page order and the content size it was
// counted for. All lengths are inches.
struct LayoutOptions {
    // Scaling modes.
    enum EKind : int32_t {
        kOnePage = 0,       // one page, as publishing gave it
        kTiledAtScale = 1,  // adjusted to a percentage
        kTiledToFit = 2,    // fitted to pages across and down
    };
    static constexpr int32_t kDefaultResolution = 600;

    int32_t kind = kTiledAtScale;
    bool landscape = false;
    CDSize paperSize;
    CDRect minimumMargins;
    int32_t resolutionX = kDefaultResolution;
    int32_t resolutionY = kDefaultResolution;
    CDRect margins;
    int32_t columns = 1;  // pages across
    int32_t rows = 1;     // pages down
    // Applied to the chart: the percentage over 100 at a scale, the fitted scale when fitting.
    double scale = 1.0;
    bool acrossFirst = true;  // page order: over, then down
    bool centreHorizontally = true;
    bool centreVertically = true;
    // The chart's content size at scale 1.
    CDSize chartSize;
    // Between consecutive pages: a sixth of an inch when pages overlap.
    double overlap = 0.0;
    double gap = 0.0;

    LayoutOptions() = default;
    // The defaults, then what the publishing component says of the page.
    explicit LayoutOptions(IPublishingData& context) { FillFromPublishingContext(context); }

    // One page as publishing gives it: its orientation, and by its page source the letter
    // page, the component's paper and margins, or the whole record from the component.
    void FillFromPublishingContext(IPublishingData& context);
    // The paper less the left and right, top and bottom margins.
    CDSize GetPrintableSize() const;
    // Counts the pages for the content size: fitted to the pages asked for (the scale becomes
    // the fitted one and the direction with room to spare is recounted), or tiled at the
    // scale. Counts stay between 1 and 32,767; a printable side at or below the overlap, or
    // an empty content size, leaves the counts as they are.
    void ComputePages();
};

// Takes over what the page settings say of orientation, paper, margins, resolution, scaling,
// pages, order, centring and overlap; the content size is left as it was.
LayoutOptions& ToLayoutOptions(const PageSettings& settings, LayoutOptions& out);

}  // namespace ywx
