#pragma once

// The arithmetic and the small painters behind the chart's painting, its sheet set-up and its
// guides, apart from the chart so that each can be used and checked on its own.

#include <functional>
#include <optional>
#include <vector>

#include "scene/ChartGeometry.h"
#include "util/CDPoint.h"
#include "util/CDSize.h"

namespace qvplatform {
class CGraphics;
}

namespace ywx {

struct ChartDrawContext;
struct LayoutOptions;

// The row and column of a printed sheet, both from 0. With acrossFirst the sheets are numbered
// along a row first, else down a column. Counts below 1 count as 1.
struct SSheetCell {
    int row = 0;
    int column = 0;
};
SSheetCell SheetCellOf(int index, int columns, int rows, bool acrossFirst);

// The scale a tiled printout draws the chart at and the centring left on: tiled to fit takes the
// smaller of the two fit factors and gives up centring along that axis (the vertical one when
// they are equal); tiled at a scale takes the options' scale. A scale that is not a positive
// finite number (a chart of no size, no printable sheet) is 1.
struct STileFit {
    double scale = 1.0;
    bool centreHorizontally = true;
    bool centreVertically = true;
};
STileFit TileFitOf(const LayoutOptions& options, const CDSize& content);
// How far the tiled chart lies from the first sheet's corner to centre it on the sheets (never
// negative; 0 along an axis the fit gives up centring on).
CDPoint TileCentringOf(const LayoutOptions& options, const STileFit& fit, const CDSize& sheet,
                       const CDSize& content);

// The printer's unprintable margins at the sheet's left and top, and its resolution.
CDPoint DeviceMarginsOf(const LayoutOptions& options);
CDPoint DeviceResolutionOf(const LayoutOptions& options);

// The spacing of the background grid in inches and the interval of its solid lines.
struct SGridSpacing {
    double spacing = 0.125;
    int major = 8;
};
SGridSpacing GridSpacingOf(bool inches, double zoom);

// Paints the stretches where two lines lie on each other: a dashed line along the middle of each
// stretch in the first colour and again in the second at half alpha, each kept off the stretches
// drawn before it (where the line turns, the earlier stretch stays clear only of what follows).
// Off screen the lines go to the whole-pixel output in its alternate-colour mode. The stretches
// may be those near the painted area only: follows(i) then tells whether stretch i comes right
// after stretch i - 1 among all of them (asked only where that changes what is drawn); without
// it every one does.
void PaintOverlappedSegments(qvplatform::CGraphics& g, ChartDrawContext* context,
                             const std::vector<COverlappedRect>& segments,
                             const std::function<bool(size_t)>& follows = {});
// The area whose stretches a paint needs: the clip grown by what a stretch as wide as widest
// reaches beyond itself when drawn and kept clear of others. Null when the clip is not a plain
// rectangle (every stretch is needed).
std::optional<CDRect> OverlapPaintArea(const qvplatform::CGraphics& g, double widest);
// Keeps the lines drawn afterwards out of the stretches: across them on screen, all round off
// screen. With a context the rectangles go to its line rectangles, which every line consults near
// itself; without one they leave the clip.
void ExcludeOverlappedRects(qvplatform::CGraphics& g, ChartDrawContext* context,
                            const std::vector<COverlappedRect>& segments);

}  // namespace ywx
