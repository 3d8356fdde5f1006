/*
 * Turns page settings, or a publishing component's answers, into a page record and counts the
 * pages a chart's content takes. The filling functions set paper, margins and mode; ComputePages
 * then reads those fields with the chart size and overwrites the counts and, when fitting, the
 * scale. The chart size must therefore be in place before the pages are counted.
 */
#include "layout/LayoutOptions.h"

#include <algorithm>
#include <cmath>

#include "layout/IPublishingData.h"

namespace ywx {

namespace {

// Ceilings of page counts are taken just below the exact quotient, so that a chart that fills
// its pages exactly does not start a further one.
constexpr double kEps = 1e-6;
constexpr double kPercent = 100.0;

// Pages for a length at the printable length, the overlap counted once less than the pages.
int32_t PagesFor(double length, double printable, double overlap)
{
    // Joined pages cover pages * step + overlap: with 10 printable, overlap 1 and length 28, the
    // quotient is 27 / 9 = 3.
    const double step = printable - overlap;
    // Written as a negated comparison so that a step that is not a number also gives one page.
    if (!(step > kEps) || !std::isfinite(length)) {
        return 1;
    }
    return PageCountOf((length - overlap) / step);
}

}  // namespace

LayoutOptions& ToLayoutOptions(const PageSettings& settings, LayoutOptions& out)
{
    out.landscape = settings.landscape;
    out.kind = settings.fitToPages ? LayoutOptions::kTiledToFit : LayoutOptions::kTiledAtScale;
    out.paperSize = settings.paperSize;
    out.minimumMargins = settings.minimumMargins;
    // A record whose printer was never asked keeps the usual resolution.
    if (settings.resolutionX > 0 && settings.resolutionY > 0) {
        out.resolutionX = settings.resolutionX;
        out.resolutionY = settings.resolutionY;
    }
    out.margins = settings.margins;
    out.columns = settings.pagesWide;
    out.rows = settings.pagesTall;
    // When fitting, 1.0 only holds until ComputePages finds the fitted scale; otherwise 80 percent
    // becomes 0.8.
    out.scale = settings.fitToPages ? 1.0 : settings.scalePercent / kPercent;
    out.acrossFirst = settings.overThenDown;
    out.centreHorizontally = settings.centreHorizontally;
    out.centreVertically = settings.centreVertically;
    out.overlap = settings.overlapPages ? kPageOverlap : 0.0;
    return out;
}

void LayoutOptions::FillFromPublishingContext(IPublishingData& context)
{
    constexpr CDSize kLetter{8.5, 11};
    kind = kOnePage;
    landscape = context.IsLandscape();
    switch (context.GetPageSourceKind()) {
        case IPublishingData::kSourcePagedA:
        case IPublishingData::kSourcePagedB:
            paperSize = landscape ? CDSize{kLetter.cy, kLetter.cx} : kLetter;
            margins = CDRect();
            break;
        case IPublishingData::kSourcePrinter:
            context.GetPaperSize(paperSize);
            context.GetMargins(margins);
            break;
        case IPublishingData::kSourceComponent:
            context.FillLayoutOptions(*this);
            break;
        default:
            break;
    }
    // Tested after the switch because the component may have set another kind, whose counts then
    // stay.
    if (kind == kOnePage) {
        columns = 1;
        rows = 1;
    }
}

CDSize LayoutOptions::GetPrintableSize() const
{
    return {paperSize.cx - margins.left - margins.right,
            paperSize.cy - margins.top - margins.bottom};
}

void LayoutOptions::ComputePages()
{
    const CDSize printable = GetPrintableSize();
    // Clamped first, since fitting multiplies the printable size by these counts.
    columns = ClampPages(columns);
    rows = ClampPages(rows);
    if (kind == kOnePage) {
        columns = 1;
        rows = 1;
        return;
    }
    if (kind != kTiledToFit) {
        kind = kTiledAtScale;
        columns = PagesFor(chartSize.cx * scale, printable.cx, overlap);
        rows = PagesFor(chartSize.cy * scale, printable.cy, overlap);
        return;
    }
    if (!(chartSize.cx > kEps) || !(chartSize.cy > kEps)) {
        return;
    }
    // Columns side by side share columns - 1 overlaps, so that much width is lost to the chart.
    const double fx = (columns * printable.cx - overlap * (columns - 1)) / chartSize.cx;
    const double fy = (rows * printable.cy - overlap * (rows - 1)) / chartSize.cy;
    if (!(fx > kEps) || !(fy > kEps)) {
        return;
    }
    scale = std::min(fx, fy);
    // The tighter direction keeps its count. With factors 0.5 across and 2 down, a chart 10 high
    // shrinks to 5 and needs one row of 10, not the two asked for.
    if (fy > fx) {
        rows = PagesFor(fx * chartSize.cy, printable.cy, overlap);
    } else if (fy < fx) {
        columns = PagesFor(fy * chartSize.cx, printable.cx, overlap);
    }
}

}  // namespace ywx
