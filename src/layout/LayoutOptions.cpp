#include "layout/LayoutOptions.h"

#include <cmath>

namespace ywx {

namespace {

// Ceilings of page counts are taken just below the exact quotient, so that a chart that fills
// its pages exactly does not start a further one.
constexpr double kCountSlack = 1e-6;
// More pages than anyone prints; keeps a degenerate chart size from overflowing a count.
constexpr double kMaxPages = 10000.0;

int PagesFor(double length, double printable, double overlap)
{
    const double step = printable - overlap;
    if (!(step > 0.0) || !std::isfinite(length)) {
        return 1;
    }
    const double pages = std::ceil((length - overlap) / step - kCountSlack);
    if (!(pages >= 1.0)) {
        return 1;
    }
    return static_cast<int>(std::min(pages, kMaxPages));
}

}  // namespace

void LayoutOptions::TakePageSettings(const PageSettings& settings)
{
    paperSize = settings.paperSize;
    margins = settings.margins;
    fitToPages = settings.fitToPages;
    columns = settings.pagesWide;
    rows = settings.pagesTall;
    scale = settings.scalePercent / 100.0;
    acrossFirst = settings.overThenDown;
    centreHorizontally = settings.centreHorizontally;
    centreVertically = settings.centreVertically;
}

CDSize LayoutOptions::GetPrintableSize() const
{
    return {paperSize.cx - margins.left - margins.right,
            paperSize.cy - margins.top - margins.bottom};
}

void LayoutOptions::ComputePages()
{
    const CDSize printable = GetPrintableSize();
    if (!fitToPages) {
        kind = kTiledAtScale;
        const double width = chartSize.cx * scale;
        const double height = chartSize.cy * scale;
        columns = PagesFor(width, printable.cx, overlap);
        rows = PagesFor(height, printable.cy, overlap);
        return;
    }
    kind = kTiledToFit;
    if (columns < 1) {
        columns = 1;
    }
    if (rows < 1) {
        rows = 1;
    }
    if (!(chartSize.cx > 0.0) || !(chartSize.cy > 0.0)) {
        return;
    }
    const double fx = (columns * printable.cx - overlap * (columns - 1)) / chartSize.cx;
    const double fy = (rows * printable.cy - overlap * (rows - 1)) / chartSize.cy;
    if (fy > fx) {
        rows = PagesFor(fx * chartSize.cy, printable.cy, overlap);
    } else if (fy < fx) {
        columns = PagesFor(fy * chartSize.cx, printable.cx, overlap);
    }
}

}  // namespace ywx
