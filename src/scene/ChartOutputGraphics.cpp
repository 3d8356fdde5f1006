// Putting a surface into chart units for the view, a printed or previewed sheet, or a picture.

#include <algorithm>

#include "layout/LayoutOptions.h"
#include "platform/graphics/CGraphics.h"
#include "platform/graphics/GraphicsUnits.h"
#include "scene/CPrintPage.h"
#include "scene/CQVChart.h"
#include "scene/ChartDrawContext.h"
#include "scene/ChartPaintSupport.h"
#include "scene/IChartDrawView.h"

namespace ywx {

using qvplatform::CGraphics;

namespace {

// Transforms are handed to the surface in single precision, as the output devices take them.
double Single(double v)
{
    return static_cast<double>(static_cast<float>(v));
}

double BandTotal(const CQVPrintElem::SPageBand& band)
{
    return band.height + band.gap;
}

}  // namespace

CDSize CQVChart::GetSheetContentSize() const
{
    return GetInnerPageSize();
}

CDSize CQVChart::GetTilingContentSize() const
{
    return GetPrintablePageSize();
}

void CQVChart::PrepareGraphics(CGraphics& g, const QPaintDevice* device, ChartDrawContext* context)
{
    // Every path starts from this set-up: inches, with the origin moved by the extent's corner.
    // Without a device, a context or a page it is also the final state.
    const double ox = m_extent.left;
    const double oy = m_extent.top;
    g.SetPageUnit(qvplatform::kUnitInch);
    g.SetTransform(QTransform::fromTranslate(Single(ox), Single(oy)));
    g.SetSmoothingMode(qvplatform::kChartSmoothingMode);
    if (device == nullptr || context == nullptr || context->page == nullptr) {
        return;
    }
    // A view's page index is used as it stands, while the page's own number counts from 1 and is
    // lowered to the zero-based index that SheetCellOf expects.
    const int index = context->view != nullptr ? context->view->GetCurrentPageIndex()
                                               : context->page->currentPage - 1;
    const LayoutOptions* options = GetLayoutOptions(false);
    if (options == nullptr) {
        return;
    }
    const CDSize content = GetSheetContentSize();
    const CDSize sheet = options->GetPrintableSize();
    const SSheetCell cell =
        SheetCellOf(index, options->columns, options->rows, options->acrossFirst);
    const CDPoint deviceMargins = DeviceMarginsOf(*options);
    // Only the part of a margin beyond the device's own is added: 0.5 with a device margin of 0.25
    // leaves 0.25, and 0.2 leaves 0.
    CDPoint d{std::max(0.0, options->margins.left - deviceMargins.x),
              std::max(0.0, options->margins.top - deviceMargins.y)};

    if (options->kind == LayoutOptions::kOnePage) {
        const double above = BandTotal(GetHeaderBand()) + BandTotal(GetTitleBand());
        const double all = above + BandTotal(GetFooterBand());
        // The height left between the bands, whose spare part is halved for centring: a sheet of
        // 10 with 1 above and 0.5 below leaves 8.5, so a chart 6 high gets 1.25 over it.
        const double sy = sheet.cy - all;
        const double l = (sy - content.cy) / 2;
        const double m = (sheet.cx - content.cx) / 2;
        if (m < 0 || l < 0) {
            // The chart is larger than the sheet: what does not fit is cut at the sheet.
            g.SetClip(QRectF(0, above, sheet.cx - 2 * ox, sy - 2 * oy), qvplatform::kClipIntersect);
            context->clipToGraphics = true;
        }
        if (l > 0) {
            d.y += l;
        }
        d.x += m;
        g.TranslateTransform(Single(d.x), Single(d.y + above));
        return;
    }

    const STileFit fit = TileFitOf(*options, content);
    double t = fit.scale;
    const double gap = options->overlap;
    // The advance from one sheet to the next in chart units, hence the division by the scale: a
    // sheet of 8 with an overlap of 0.5 at scale 0.5 advances 15. It is worked out before the
    // preview factor enters t, so preview and print cut the chart at the same places.
    const CDPoint step{(sheet.cx - gap) / t, (sheet.cy - gap) / t};
    const CDPoint centring = TileCentringOf(*options, fit, sheet, content);
    double cx = centring.x;
    double cy = centring.y;
    cx += d.x;
    cy += d.y;
    double f = 1.0;
    if (context->page->preview) {
        // The preview shows the printer's page on the screen's surface.
        const CDPoint resolution = DeviceResolutionOf(*options);
        // One factor for both axes keeps the proportions: 600 dpi shown on a 96 dpi surface gives
        // 6.25. As cx, cy and t all grow by it, the quotients cx / t and cy / t below stay the
        // same.
        f = std::min(resolution.x / g.GetDpiX(), resolution.y / g.GetDpiY());
        t *= f;
        cx *= f;
        cy *= f;
        d.x *= f;
        d.y *= f;
    }
    // The clip is set before the sheet's shift and scale, so it is measured in unscaled inches;
    // subtracting ox and oy cancels the translation made at the start.
    g.SetClip(QRectF(d.x - ox, d.y - oy, sheet.cx * f, sheet.cy * f), qvplatform::kClipIntersect);
    g.TranslateTransform(Single(-cell.column * step.x + cx / t),
                         Single(-cell.row * step.y + cy / t));
    g.SetPageScale(Single(t));
}

}  // namespace ywx
