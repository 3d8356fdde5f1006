/*
 * Enlarges a chart's content so that its printed page ends at a sheet edge. TilePages measures the
 * page and one sheet without the paper's margins, then takes one of two paths: without fitting,
 * both directions are counted in sheets and replaced; with fitting, the tighter direction sets the
 * scale and at most one dimension is replaced.
 */
#include "layout/PageTiling.h"

#include <algorithm>
#include <cmath>

#include "text/page/PageSettings.h"

namespace ywx {

namespace {

constexpr double kEps = 1e-6;
// A page count as the tiling computes with it.
double PageCount(double value)
{
    return PageCountOf(value);
}

double ClampCount(int32_t count)
{
    return ClampPages(count);
}

}  // namespace

bool TilePages(const PageSettings& settings, const CDRect& pageMargins, CDSize& contentSize)
{
    const CDRect& paper = settings.margins;
    const double horizontalMargins = paper.left + paper.right;
    const double verticalMargins = paper.top + paper.bottom;
    const double extentWidth = pageMargins.left + contentSize.cx + pageMargins.right;
    const double extentHeight = pageMargins.top + contentSize.cy + pageMargins.bottom;
    const double pw = extentWidth - horizontalMargins;
    const double ph = extentHeight - verticalMargins;
    const double sw = settings.paperSize.cx - horizontalMargins;
    const double sh = settings.paperSize.cy - verticalMargins;
    const double o = settings.overlapPages ? kPageOverlap : 0.0;
    // The negated comparisons also catch NaN, and contentSize is still untouched here.
    if (!(sw - o > kEps) || !(sh - o > kEps) || !(pw > kEps) || !(ph > kEps)) {
        return false;
    }
    // What the chart's own margins add beyond the paper's.
    const double extraWidth = pageMargins.left + pageMargins.right - horizontalMargins;
    const double extraHeight = pageMargins.top + pageMargins.bottom - verticalMargins;

    if (!settings.fitToPages) {
        const double nx = PageCount((pw - o) / (sw - o));
        const double ny = PageCount((ph - o) / (sh - o));
        // Sheets that share strips of width o cover o + (sw - o) * nx: with sw 8, o 0.5 and nx 3
        // that is 23.
        contentSize.cx = o + (sw - o) * nx - extraWidth;
        contentSize.cy = o + (sh - o) * ny - extraHeight;
        return true;
    }

    double nx = ClampCount(settings.pagesWide);
    double ny = ClampCount(settings.pagesTall);
    const double ratio = pw / ph;
    double tw = nx * sw;
    double th = ny * sh;
    const double fx = tw / pw;
    const double fy = th / ph;
    double scale = 1.0;
    if (fy > fx) {
        scale = (tw - o * (nx - 1)) / pw;
        ny = PageCount(fx * ph / sh);
    } else if (fy < fx) {
        scale = (th - o * (ny - 1)) / ph;
        nx = PageCount(fy * pw / sw);
    }
    tw = nx * sw;
    th = ny * sh;
    const double r = tw / th;
    // Without overlap, pw 20, ph 10, sw 8, sh 10 and 2 by 2 sheets give scale 0.8; if ny becomes
    // 1, r is 1.6 against a ratio of 2, and the height grows to 10 / 0.8 = 12.5 less extraHeight.
    if (r - ratio < -kEps) {
        contentSize.cy = (th - o * (ny - 1)) / scale - extraHeight;
        return true;
    }
    if (r - ratio > kEps) {
        contentSize.cx = (tw - o * (nx - 1)) / scale - extraWidth;
        return true;
    }
    return false;
}

}  // namespace ywx
