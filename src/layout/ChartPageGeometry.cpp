// The chart's page geometry, page settings and print scale: what drawing, printing, export and
// hit testing read of the page once the layout driver has set the content size and margins.

#include <algorithm>
#include <cmath>
#include <limits>

#include "boxes/CQVGroupBox.h"
#include "entities/XChSubChart.h"
#include "layout/IPublishingData.h"
#include "layout/LayoutOptions.h"
#include "model/XChart.h"
#include "scene/CQVChart.h"
#include "styles/CSubChartStyle.h"
#include "text/page/PageSettings.h"

namespace ywx {

namespace {

// Coordinates start at the top left corner of the content, in inches, so the page begins at minus
// the left and top extents; the rectangle and size getters derive their results from that frame.
// LayoutPageTexts measures the title, headers and footers, after which SetPageAreaRects turns the
// measured sizes into layout, hit and print rectangles. GetLayoutOptions takes the page settings,
// loaded on first need, and caches the page layout made from them. UpdatePrintScale reads such a
// cached layout, works out the scale and, when it differs from 1, measures the texts again and
// sets their print rectangles through SetPrintAreaRects.
constexpr double kEps = 1e-6;
constexpr double kHimetricPerInch = 2540.0;
// Page texts answer hits in a band at least this high, side areas at least this wide.
constexpr double kMinHitHeight = 0.1;
constexpr double kMinHitWidth = 0.2;
constexpr double kPercent = 100.0;
// The page fields of the sub-chart style.
constexpr uint32_t kPageSetupMask = 0x1ff00;

// Area numbers of the headers and footers.
enum EArea : int {
    // The numbers run from 1 without gaps, and an area's element is m_headers[number - 1]. The
    // loops over a row and the steps from left to centre (+1) and right (+2) depend on this order.
    kHeaderLeft = 1,
    kHeaderCentre = 2,
    kHeaderRight = 3,
    kFooterLeft = 4,
    kFooterCentre = 5,
    kFooterRight = 6,
};

// Cuts off the fraction and clamps to the range of int, since casting a double outside that range
// is undefined. 8.5 inches give 21590; 0.3333 inches give 846.58 and so 846.
int ToHimetric(double inches)
{
    const double value = std::trunc(inches * kHimetricPerInch);
    // Written as a negated comparison so that NaN, for which every comparison is false, also ends
    // here and never reaches the cast.
    if (!(value > std::numeric_limits<int>::min())) {
        return std::numeric_limits<int>::min();
    }
    return value < std::numeric_limits<int>::max() ? static_cast<int>(value)
                                                   : std::numeric_limits<int>::max();
}

// Callback for ForEachBox; the context must point to a CDSize. Width and height grow separately,
// so boxes of 3 x 1 and 2 x 4 leave 3 x 4, a size that neither box has.
void GrowToBoxSize(CQVGroupBox* box, void* context)
{
    auto* largest = static_cast<CDSize*>(context);
    double width = 0.0;
    double height = 0.0;
    box->GetSize(&width, &height);
    largest->cx = std::max(largest->cx, width);
    largest->cy = std::max(largest->cy, height);
}

// The print scale divides the content when it is a real scale other than 1.
bool IsScaling(double scale)
{
    return scale > kEps && std::fabs(scale - 1.0) > kEps;
}

}  // namespace

// ---- Page rectangles and sizes ----

CDSize CQVChart::GetPageExtent() const
{
    return {m_extent.left + m_contentSize.cx + m_extent.right,
            m_extent.top + m_contentSize.cy + m_extent.bottom};
}

// The shift moves all four sides inwards. With a left and right extent of 0.5, a content width of
// 8 and a shift of 0.1, the page runs from -0.4 to 8.4. A flag other than 0 converts the result to
// device coordinates.
void CQVChart::GetPageRect(CDRect& rect, int flag) const
{
    const CDSize extent = GetPageExtent();
    rect = CDRect(-m_extent.left + m_shift.x, -m_extent.top + m_shift.y,
                  -m_extent.left + extent.cx - m_shift.x, -m_extent.top + extent.cy - m_shift.y);
    if (flag != 0) {
        ToDeviceRect(rect);
    }
}

// The page less its margins. A sub-chart page, or a chart whose page settings are not loaded yet,
// keeps the whole page rectangle.
CDRect CQVChart::GetPageAreaRect(int flag) const
{
    CDRect area;
    // Asked for without conversion, because the margins are in the page's own units and have to
    // come off before the rectangle goes to the device.
    GetPageRect(area, 0);
    CDRect margins;
    if (!m_attr.subChartPage && GetPageMargins(margins)) {
        area.InflateRect(-margins.left, -margins.top, -margins.right, -margins.bottom);
    }
    if (flag != 0) {
        ToDeviceRect(area);
    }
    return area;
}

// Does not load the settings: without them it answers false and leaves the argument as it was.
bool CQVChart::GetPageMargins(CDRect& margins) const
{
    if (!m_pageSettings) {
        return false;
    }
    margins = m_pageSettings->margins;
    return true;
}

CDRect CQVChart::GetContentRect(bool toDevice) const
{
    CDRect rect(0.0, 0.0, m_contentSize.cx, m_contentSize.cy);
    if (toDevice) {
        ToDeviceRect(rect);
    }
    return rect;
}

// Has the same width and height as the unconverted rectangle of GetPageRect, where the shift also
// comes off on both sides.
CDSize CQVChart::GetInnerPageSize() const
{
    const CDSize extent = GetPageExtent();
    return {extent.cx - 2.0 * m_shift.x, extent.cy - 2.0 * m_shift.y};
}

// Margins come off only when settings are loaded and the view does not ask for minimum margins. An
// inner width of 8.5 with margins of 0.5 on either side gives 7.5.
CDSize CQVChart::GetPrintablePageSize() const
{
    CDSize size = GetInnerPageSize();
    if (!m_pageViewOptions.useMinimumMargins && m_pageSettings) {
        const CDRect& margins = m_pageSettings->margins;
        size.cx -= margins.left + margins.right;
        size.cy -= margins.top + margins.bottom;
    }
    return size;
}

QSize CQVChart::GetPageSizeHimetric() const
{
    CDRect page;
    GetPageRect(page, 0);
    return {ToHimetric(page.Width()), ToHimetric(page.Height())};
}

CDPoint CQVChart::GetGapOrigin(bool toDevice) const
{
    CDPoint origin(-m_extent.left + m_shift.x, -m_extent.top + m_shift.y);
    if (toDevice) {
        ToDevicePoint(origin);
    }
    return origin;
}

// Walks hidden boxes too, so hiding a box does not change the result. Without a root box it
// answers a default CDSize.
CDSize CQVChart::GetMaxBoxSize() const
{
    CDSize largest;
    if (m_rootGroupBox != nullptr) {
        m_rootGroupBox->ForEachBox(&GrowToBoxSize, kWalkHidden, &largest);
    }
    return largest;
}

// A box 2 wide on a page extent of 10 gives 0.2. A page without usable width answers 1, which
// avoids dividing by zero.
double CQVChart::GetBoxToPageRatio() const
{
    const double width = GetPageExtent().cx;
    if (!(width > kEps)) {
        return 1.0;
    }
    return GetMaxBoxSize().cx / width;
}

// ---- Title, headers and footers ----

double CQVChart::GetMaxHeaderHeight(bool print) const
{
    double largest = 0.0;
    for (int area = kHeaderLeft; area <= kHeaderRight; ++area) {
        const CQVHeader& header = m_headers[static_cast<size_t>(area - 1)];
        largest = std::max(largest, print ? header.GetNaturalHeight() : header.GetHeight());
    }
    return largest;
}

double CQVChart::GetMaxFooterHeight(bool print) const
{
    double largest = 0.0;
    for (int area = kFooterLeft; area <= kFooterRight; ++area) {
        const CQVHeader& footer = m_headers[static_cast<size_t>(area - 1)];
        largest = std::max(largest, print ? footer.GetNaturalHeight() : footer.GetHeight());
    }
    return largest;
}

void CQVChart::MeasurePageText(CQVTitle& element, double& leftExtent, double& rightExtent,
                               bool simple, int pass)
{
    element.Measure(this, leftExtent, rightExtent, simple, pass);
}

// Answers by how much measuring changed the content width. The two extents pass by reference from
// one text to the next, which is why the order of measuring matters.
double CQVChart::LayoutPageTexts(bool isDrawingChart, bool forPrint)
{
    const double before = m_contentSize.cx;
    // Each centre area comes after both sides of its row and gets the width between them.
    constexpr int kHeaderOrder[] = {kHeaderLeft, kHeaderRight, kHeaderCentre};
    constexpr int kFooterOrder[] = {kFooterLeft, kFooterRight, kFooterCentre};
    // The normal layout measures twice, so that the second sweep starts from the content width the
    // first one left. Drawing charts and print measuring take one sweep.
    const int sweeps = isDrawingChart || forPrint ? 1 : 2;
    for (int sweep = 0; sweep < sweeps; ++sweep) {
        double left = 0.0;
        double right = 0.0;
        MeasurePageText(m_title, left, right, isDrawingChart, sweep);
        for (const int* order : {kHeaderOrder, kFooterOrder}) {
            // The footers have a row of their own, so the extents gathered for the title and
            // headers must not narrow them.
            if (order == kFooterOrder) {
                left = 0.0;
                right = 0.0;
            }
            for (int i = 0; i < 3; ++i) {
                CQVHeader& area = m_headers[static_cast<size_t>(order[i] - 1)];
                area.SetIndex(order[i]);
                MeasurePageText(area, left, right, isDrawingChart, sweep);
            }
        }
    }
    return m_contentSize.cx - before;
}

// Needs the texts measured first, as it only reads their sizes. The headers take the top of the
// content, the title comes directly below them and the footers end at the bottom edge.
void CQVChart::SetPageAreaRects(bool isDrawingChart)
{
    double w = m_contentSize.cx;
    double h = m_contentSize.cy;
    // The scale counts only while m_printScaled is set, because UpdatePrintScale leaves an old
    // m_printScale in place when it turns scaling off.
    if (m_printScaled && !isDrawingChart && IsScaling(m_printScale)) {
        w /= m_printScale;
        h /= m_printScale;
    }
    const double e = GetMaxHeaderHeight(false);
    const double f = m_title.GetHeight();
    const double l = GetMaxFooterHeight(false);
    const double m = std::max(e, kMinHitHeight);
    const double o = std::max(f, kMinHitHeight);
    const double t = std::max(l, kMinHitHeight);

    auto area = [this](int number) -> CQVHeader& {
        return m_headers[static_cast<size_t>(number - 1)];
    };
    // A drawing chart lays its side areas out at their printed widths.
    auto sideWidth = [&](int number) {
        return isDrawingChart ? area(number).GetNaturalWidth() : area(number).GetWidth();
    };
    auto printWidth = [&](int number) { return area(number).GetNaturalWidth(); };
    // The right areas answer hits at least 0.2 wide, within the chart.
    auto rightHitLeft = [&](double left) {
        // With w = 10 and a right area 0.05 wide, the left edge moves from 9.95 to 9.8. On a chart
        // narrower than 0.2 it stops at 0.
        return w - left < kMinHitWidth ? std::max(w - kMinHitWidth, 0.0) : left;
    };

    // The hit band starts below the raised header band, not below the real one. Without header
    // text and with a title 0.5 high, the title lies at 0 to 0.5 but answers hits at 0.1 to 0.6.
    m_title.SetRect(CDRect(0.0, e, w, e + f));
    m_title.SetHitRect(CDRect(0.0, m, w, m + o));
    if (isDrawingChart) {
        m_title.SetPrintRect(m_title.GetLayoutRect());
    }

    struct SRow {
        int leftArea;
        double top;     // of the band
        double bottom;  // of the band
        double hitTop;
        double hitBottom;
    };
    // Footer bands are measured upwards from the bottom. With h = 10 and a footer height of 0.05,
    // the band is 9.95 to 10 and its hit band 9.9 to 10.
    const SRow rows[] = {
        {kHeaderLeft, 0.0, e, 0.0, m},
        {kFooterLeft, h - l, h, h - t, h},
    };
    for (const SRow& row : rows) {
        const int leftArea = row.leftArea;
        const int centreArea = leftArea + 1;
        const int rightArea = leftArea + 2;
        const double wl = sideWidth(leftArea);
        const double wr = sideWidth(rightArea);
        const double pl = printWidth(leftArea);
        const double pr = printWidth(rightArea);

        area(leftArea).SetRect(CDRect(0.0, row.top, wl, row.bottom));
        area(leftArea).SetHitRect(
            CDRect(0.0, row.hitTop, std::max(wl, kMinHitWidth), row.hitBottom));
        area(leftArea).SetPrintRect(CDRect(0.0, row.top, pl, row.bottom));

        area(centreArea).SetRect(CDRect(wl, row.top, w - wr, row.bottom));
        area(centreArea).SetHitRect(CDRect(wl, row.hitTop, w - wr, row.hitBottom));
        area(centreArea).SetPrintRect(CDRect(pl, row.top, w - pr, row.bottom));

        area(rightArea).SetRect(CDRect(w - wr, row.top, w, row.bottom));
        area(rightArea).SetHitRect(CDRect(rightHitLeft(w - wr), row.hitTop, w, row.hitBottom));
        area(rightArea).SetPrintRect(CDRect(w - pr, row.top, w, row.bottom));
    }
}

// Works like SetPageAreaRects but with natural sizes, and sets print rectangles alone, so layout
// and hit testing stay as they are. The content is divided by the scale without asking
// m_printScaled, which the caller has checked.
void CQVChart::SetPrintAreaRects()
{
    double w = m_contentSize.cx;
    double h = m_contentSize.cy;
    if (IsScaling(m_printScale)) {
        w /= m_printScale;
        h /= m_printScale;
    }
    const double e = GetMaxHeaderHeight(true);
    const double f = m_title.GetNaturalHeight();
    const double l = GetMaxFooterHeight(true);
    auto printWidth = [this](int number) {
        return m_headers[static_cast<size_t>(number - 1)].GetNaturalWidth();
    };
    auto setPrintRect = [this](int number, const CDRect& rect) {
        m_headers[static_cast<size_t>(number - 1)].SetPrintRect(rect);
    };
    m_title.SetPrintRect(CDRect(0.0, e, w, e + f));
    setPrintRect(kHeaderLeft, CDRect(0.0, 0.0, printWidth(kHeaderLeft), e));
    setPrintRect(kHeaderCentre,
                 CDRect(printWidth(kHeaderLeft), 0.0, w - printWidth(kHeaderRight), e));
    setPrintRect(kHeaderRight, CDRect(w - printWidth(kHeaderRight), 0.0, w, e));
    setPrintRect(kFooterLeft, CDRect(0.0, h - l, printWidth(kFooterLeft), h));
    setPrintRect(kFooterCentre,
                 CDRect(printWidth(kFooterLeft), h - l, w - printWidth(kFooterRight), h));
    setPrintRect(kFooterRight, CDRect(w - printWidth(kFooterRight), h - l, w, h));
}

// ---- Page settings, page layout and print scale ----

bool CQVChart::GetSubChartStyle(CSubChartStyle& style) const
{
    if (m_model == nullptr) {
        return false;
    }
    XPtr<XChSubChart> subChart;
    if (!m_model->GetFirstShownSubChart(subChart) || subChart.IsNull()) {
        if (!m_model->GetMainSubChart(subChart) || subChart.IsNull()) {
            return false;
        }
    }
    return subChart->GetSubChartStyle(style);
}

bool CQVChart::LoadPageSettings(PageSettings& settings)
{
    CSubChartStyle style(kPageSetupMask);
    if (!GetSubChartStyle(style)) {
        return false;
    }
    // A publishing component that knows the page's metrics stands in for the printer.
    PageSettings metrics;
    IPublishingData* publishing = GetPublishingData();
    const bool published = publishing != nullptr && publishing->GetPageMetrics(metrics);
    settings.LoadFromPageStyle(style, true, published ? &metrics : nullptr);
    return true;
}

// Never answers null: missing settings are created, copied from the given ones or else loaded from
// the style. The chart owns the result, and a reload or SetPageSettings ends the life of the
// earlier object.
PageSettings* CQVChart::GetPageSettings(bool reload, const PageSettings* given)
{
    if (reload) {
        m_pageSettings.reset();
    }
    if (!m_pageSettings) {
        TouchLayoutInputs();
        m_pageSettings = std::make_unique<PageSettings>();
        if (given != nullptr) {
            m_pageSettings->CopyFrom(*given);
        } else {
            LoadPageSettings(*m_pageSettings);
        }
    }
    return m_pageSettings.get();
}

bool CQVChart::GetPageSettings(PageSettings& out) const
{
    if (!m_pageSettings) {
        return false;
    }
    out = *m_pageSettings;
    return true;
}

// The copy is complete before the old settings are released, so the argument may be the chart's
// own settings.
void CQVChart::SetPageSettings(const PageSettings& settings)
{
    m_pageSettings = std::make_unique<PageSettings>(settings);
    TouchLayoutInputs();
}

void CQVChart::FillPrintLayout(LayoutOptions& layout, const PageSettings& settings) const
{
    IPublishingData* publishing = GetPublishingData();
    if (publishing != nullptr &&
        publishing->GetPageSourceKind() != IPublishingData::kSourceComponent) {
        layout.FillFromPublishingContext(*publishing);
        return;
    }
    ToLayoutOptions(settings, layout);
    layout.chartSize = m_contentSize;
    layout.ComputePages();
}

// The chart's cache owns the result. Without a recompute, a cached layout is answered as it
// stands, even if its inputs have changed since.
LayoutOptions* CQVChart::GetLayoutOptions(bool recompute)
{
    if (recompute) {
        ResetPageLayout();
    }
    if (LayoutOptions* cached = GetCachedPageLayout()) {
        return cached;
    }
    // A publishing component that gives the page alone, or allows no scaling, describes it.
    IPublishingData* publishing = GetPublishingData();
    if (publishing != nullptr &&
        (publishing->GetPageSourceKind() == IPublishingData::kSourceChart ||
         !publishing->IsScalingAllowed())) {
        return CachePageLayout(std::make_unique<LayoutOptions>(*publishing));
    }
    auto layout = std::make_unique<LayoutOptions>();
    FillPrintLayout(*layout, *GetPageSettings(false, nullptr));
    return CachePageLayout(std::move(layout));
}

// Does nothing until a page layout is cached, and leaves drawing charts and published charts
// alone. Both flags stay as they were in these cases.
void CQVChart::UpdatePrintScale()
{
    const LayoutOptions* layout = GetCachedLayoutOptions();
    if (m_isDrawingChart || GetPublishingData() != nullptr ||
        m_pageViewOptions.ignoreBackgroundObjects || layout == nullptr) {
        return;
    }
    CSubChartStyle style(kPageSetupMask);
    GetSubChartStyle(style);
    const bool uniformMaster = (style.options & CSubChartStyle::kPageUniformMasterElements) != 0;
    const bool fitToPages = (style.options & CSubChartStyle::kPageScaleByPercent) == 0;
    // Scaling applies only when the page elements are uniform and the style fits the chart to a
    // number of pages rather than to a percentage.
    m_printScaled = uniformMaster && fitToPages;
    if (!m_printScaled) {
        return;
    }
    // A percentage below 1 means the full size.
    m_printScale = (style.scale2 >= 1 ? style.scale2 : kPercent) / kPercent;
    const CDSize printable = layout->GetPrintableSize();
    const CDSize& content = layout->chartSize;
    // A side of the content without extent tells nothing of the fit.
    double fit = std::numeric_limits<double>::infinity();
    if (content.cx > kEps) {
        fit = std::min(fit, layout->columns * printable.cx / content.cx);
    }
    if (content.cy > kEps) {
        fit = std::min(fit, layout->rows * printable.cy / content.cy);
    }
    // Two columns of 7.5 for a content width of 30 give a fit of 0.5, so 100 percent becomes a
    // scale of 2. Dividing 30 by 2 then yields 15, the width of both columns.
    if (std::isfinite(fit) && fit >= kEps) {
        m_printScale /= fit;
    }
    // The texts have to be measured before the rectangles are set, because those are built from
    // the natural sizes. At a scale of 1 the existing print rectangles stay.
    if (std::fabs(m_printScale - 1.0) > kEps) {
        LayoutPageTexts(false, true);
        SetPrintAreaRects();
    }
}

}  // namespace ywx
