/*
 * Lays out, draws and records a printable page from the texts, style and paper of its publishing
 * source. The page layout is built from that source on first need and cached, and the page
 * rectangle and background are derived from it. MeasureHeaderFooter has to run before
 * DrawHeaderFooter, which places its texts by the measured bands and the centre-alone flags.
 * RenderToMetafile prepares the surface, paints the background and calls Draw within one
 * recording, then hands back the link areas gathered on the way.
 */
#include "scene/CQVPrintElem.h"

#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "platform/graphics/CGraphics.h"
#include "scene/BackgroundFill.h"
#include "scene/CPrintPage.h"
#include "scene/ChartDrawContext.h"
#include "scene/ChartPicture.h"
#include "scene/ChartPrintJob.h"
#include "scene/TextDrawing.h"
#include "styles/CBackgroundValue.h"
#include "styles/CTextStyle.h"
#include "text/RichTextDrawing.h"
#include "text/ThreadAuxRichEdit.h"
#include "util/ScreenDpi.h"

namespace ywx {

using qvplatform::CGraphics;

namespace {

// An output zoom at or below this counts as unset, which keeps MapRectToOutput from dividing by
// zero.
constexpr double kZoomEpsilon = 1e-6;
// Texts are measured as if on page 100 of 100, wide enough for the numbers of any page.
constexpr int kMeasuredPageNumber = 100;
// The recorded picture spans the whole page through two white marks of this side at its corners.
constexpr double kCornerMark = 0.001;
// A page larger than this (inches) is not recorded.
constexpr double kMaxRecordedSide = 1000.0;
// The dot leader never grows beyond this many dots.
constexpr int kMaxDots = 10000;
const QString kDot = QStringLiteral(".");

// A width in whole pixels for measuring; a width that is not a usable number gives 0.
int ToPixels(double inches, double dpi)
{
    const double pixels = inches * dpi;
    if (!std::isfinite(pixels) || pixels <= 0) {
        return 0;
    }
    // The cap keeps the cast to int defined for huge widths; the fraction is cut off, so 2.005
    // inches at 100 dpi give 200 pixels.
    return static_cast<int>(std::min(pixels, static_cast<double>(INT32_MAX / 2)));
}

// The style of the header and footer texts: the source's, wrapping at its rectangle.
CTextStyle HeaderFooterStyle(IPublishingData& publishing)
{
    CTextStyle style(0);
    publishing.GetHeaderFooterTextStyle(style);
    // Set after the source has filled the style, so wrapping holds whatever the source chose.
    style.mask |= CTextStyle::kMaskWordWrap;
    style.wordWrap = 1;
    return style;
}

bool IsHeaderPosition(int position)
{
    // Relies on the three header positions being consecutive in ETextPosition. The title band is
    // not a header position, so callers must deal with it before taking the rest for footers.
    return position >= CQVPrintElem::kTextHeaderLeft && position <= CQVPrintElem::kTextHeaderRight;
}

}  // namespace

CQVPrintElem::CQVPrintElem(CQVChart* chart, const PublishingDataHolder& holder,
                           const CDRect* fixedPageRect)
    : CQVElement(chart), m_publishing(holder)
{
    if (fixedPageRect != nullptr) {
        m_fixedPageRect = *fixedPageRect;
    }
}

CQVPrintElem::~CQVPrintElem() = default;

void CQVPrintElem::GetPageRect(CDRect& rect, int /*flag*/) const
{
    if (m_fixedPageRect) {
        rect = *m_fixedPageRect;
        return;
    }
    // The layout is built on first use; that changes no observable state of the page.
    const LayoutOptions* layout = const_cast<CQVPrintElem*>(this)->GetLayoutOptions(false);
    if (layout == nullptr) {
        rect = CDRect();
        return;
    }
    const CDSize printable = layout->GetPrintableSize();
    // The rectangle starts where the margin exceeds the paper's minimum margin: a left margin of
    // 0.75 with a minimum of 0.25 gives left 0.5, and a printable width of 7 then gives right 7.5.
    // A margin below the minimum starts at 0 and the size stays unchanged.
    const double left = std::max(0.0, layout->margins.left - layout->minimumMargins.left);
    const double top = std::max(0.0, layout->margins.top - layout->minimumMargins.top);
    rect = CDRect(left, top, left + printable.cx, top + printable.cy);
}

void CQVPrintElem::PrepareGraphics(CGraphics& g, const QPaintDevice* /*device*/,
                                   ChartDrawContext* context)
{
    g.SetPageUnit(qvplatform::kUnitInch);
    g.SetSmoothingMode(qvplatform::kSmoothingHighQuality);
    const bool ownPage =
        context != nullptr && context->page != nullptr && context->page->layout != nullptr;
    if (!ownPage) {
        GetLayoutOptions(false);
    }
}

void CQVPrintElem::DrawBackground(CGraphics& g, ChartDrawContext* context)
{
    const LayoutOptions* layout = GetLayoutOptions(false);
    if (layout == nullptr) {
        return;
    }
    g.SetPageUnit(qvplatform::kUnitInch);
    CBackgroundValue fill;
    QString text;
    IPublishingData* publishing = GetPublishingData();
    // A layout handed over through CachePageLayout can exist without a source; the fill then stays
    // as constructed.
    if (publishing != nullptr) {
        publishing->GetPageBackground(fill, text);
    }
    CDRect rect;
    GetPageRect(rect, 0);
    if (publishing != nullptr &&
        publishing->GetPageSourceKind() == IPublishingData::kSourcePrinter) {
        rect = CDRect(0, 0, layout->paperSize.cx, layout->paperSize.cy);
    }
    FillBackground(g, fill, rect, rect, context);
}

// The cache owns the layout: a recompute, ResetPageLayout or CachePageLayout destroys the old one,
// so a pointer obtained earlier must not be used after them. SetPublishing leaves the cache alone,
// so a new source shows in the layout only after a recompute or reset. A null result is not
// remembered; the next call tries again.
LayoutOptions* CQVPrintElem::GetLayoutOptions(bool recompute)
{
    if (recompute) {
        m_pageLayout.reset();
    }
    if (!m_pageLayout) {
        // Without a publishing source there is nothing to build a page layout from.
        IPublishingData* publishing = GetPublishingData();
        if (publishing != nullptr) {
            m_pageLayout = std::make_unique<LayoutOptions>(*publishing);
        }
    }
    return m_pageLayout.get();
}

LayoutOptions* CQVPrintElem::CachePageLayout(std::unique_ptr<LayoutOptions> layout)
{
    // From here on GetLayoutOptions returns this layout instead of building one, until the cache
    // is dropped. Passing null just empties the cache.
    m_pageLayout = std::move(layout);
    return m_pageLayout.get();
}

const LayoutOptions* CQVPrintElem::GetDrawingLayout(const ChartDrawContext* context)
{
    if (context != nullptr && context->page != nullptr && context->page->layout != nullptr) {
        return context->page->layout;
    }
    return GetLayoutOptions(false);
}

void CQVPrintElem::MeasureHeaderFooter()
{
    // Measured afresh each time: bands of texts that have since shrunk do not stay.
    m_headerBand = SPageBand();
    m_footerBand = SPageBand();
    m_headerCentreAlone = false;
    m_footerCentreAlone = false;
    IPublishingData* publishing = GetPublishingData();
    if (publishing == nullptr) {
        return;
    }
    CDRect page;
    GetPageRect(page, 0);
    const double w = page.Width();
    const SScreenDpi dpi = GetScreenDpi();

    std::array<QString, kTextFooterRight + 1> texts;
    // All texts are fetched before any is measured, because the width of a centre text depends on
    // both neighbours, including the right one that comes after it.
    for (int p = kTextHeaderLeft; p <= kTextFooterRight; ++p) {
        texts[static_cast<size_t>(p)] = publishing->GetPositionText(
            p, IPublishingData::kNoChartKey, kMeasuredPageNumber, kMeasuredPageNumber);
    }
    const auto empty = [&texts](int p) { return texts[static_cast<size_t>(p)].isEmpty(); };
    const CTextStyle style = HeaderFooterStyle(*publishing);

    for (int p = kTextHeaderLeft; p <= kTextFooterRight; ++p) {
        if (empty(p)) {
            continue;
        }
        // These shares have to match the columns of DrawHeaderFooter, or texts would wrap
        // differently from how they were measured. On a page 8 inches wide the columns are 2, 4
        // and 2 inches, and a lone centre text gets all 8.
        double share = 0.25;
        if (p == kTextHeaderCentre || p == kTextFooterCentre) {
            const bool alone = empty(p - 1) && empty(p + 1);
            (p == kTextHeaderCentre ? m_headerCentreAlone : m_footerCentreAlone) = alone;
            share = alone ? 1.0 : 0.5;
        }
        int lines = 1;
        QSize size;
        // A text that cannot be measured is passed over, and the band is sized by the others of
        // its row.
        if (!MeasureRichText(style, texts[static_cast<size_t>(p)], ToPixels(w * share, dpi.x), 0,
                             size, &lines)) {
            continue;
        }
        const double height = size.height() / dpi.y;
        // Half the average line height: 48 pixels at 96 dpi are 0.5 inches, and with three lines
        // the gap is 0.5 * 0.5 / 3, about 0.083. A line count of 0 is treated as one line.
        const double halfLine = lines != 0 ? height * 0.5 / lines : height * 0.5;
        SPageBand& band = IsHeaderPosition(p) ? m_headerBand : m_footerBand;
        // Height and gap are maximised separately, so they may come from different texts of the
        // row.
        band.height = std::max(band.height, height);
        band.gap = std::max(band.gap, halfLine);
    }
}

void CQVPrintElem::DrawHeaderFooter(CGraphics& g, ChartDrawContext* context, const CDRect& r,
                                    const int64_t* chartKey)
{
    IPublishingData* publishing = GetPublishingData();
    if (publishing == nullptr) {
        return;
    }
    // Without a print job the page numbers itself 1 of 1; the job's page index counts from 0.
    int pageNumber = 1;
    int pageCount = 1;
    if (context != nullptr && context->printJob != nullptr) {
        pageNumber = context->printJob->GetCurrentPageIndex() + 1;
        pageCount = context->printJob->GetTotalPageCount();
    }
    const int64_t key = chartKey != nullptr ? *chartKey : IPublishingData::kNoChartKey;
    const CTextStyle style = HeaderFooterStyle(*publishing);
    const double textScale = context != nullptr ? context->scale : 1.0;
    const bool exact = context != nullptr && context->WantsExactText();
    // A quarter of the full width, before the insets: side columns keep this width and are only
    // shifted inwards.
    const double q = r.Width() / 4;
    const int first = GetPageType() == kPageChart ? kTextTitleBand : kTextHeaderLeft;

    for (int p = first; p <= kTextFooterRight; ++p) {
        const QString text = publishing->GetPositionText(p, key, pageNumber, pageCount);
        // The chart's own text for the position shares the rectangle with the general one and is
        // drawn after it.
        const QString second = chartKey != nullptr
                                   ? publishing->GetChartPositionText(key, p, pageNumber, pageCount)
                                   : QString();
        if (text.isEmpty() && second.isEmpty()) {
            continue;
        }
        CDRect rect(r.left + m_leftInset, r.top, r.right - m_rightInset, r.bottom);
        if (p == kTextTitleBand) {
            // Header gap, header, title gap and title are stacked from the top. With a header gap
            // of 0.1, a header of 0.3 and a title gap of 0.1, the title starts 0.5 below the page
            // top. The footer is placed from the bottom edge upwards.
            rect.top = r.top + m_headerBand.gap + m_headerBand.height + m_titleBand.gap;
            rect.bottom = rect.top + m_titleBand.height;
        } else if (IsHeaderPosition(p)) {
            rect.top = r.top + m_headerBand.gap;
            rect.bottom = rect.top + m_headerBand.height;
        } else {
            rect.bottom = r.bottom - m_footerBand.gap;
            rect.top = rect.bottom - m_footerBand.height;
        }
        switch (p) {
            case kTextHeaderLeft:
            case kTextFooterLeft:
                rect.right = rect.left + q;
                break;
            case kTextHeaderCentre:
            case kTextFooterCentre:
                // Beside other texts the centre takes the two middle quarters; alone it keeps the
                // whole width between the insets.
                if (!(p == kTextHeaderCentre ? m_headerCentreAlone : m_footerCentreAlone)) {
                    rect.left = r.left + q;
                    rect.right = r.right - q;
                }
                break;
            case kTextHeaderRight:
            case kTextFooterRight:
                rect.left = rect.right - q;
                break;
            default:
                break;
        }
        for (const QString* t : {&text, &second}) {
            if (!t->isEmpty()) {
                DrawRichTextScaled(&g, style, *t, rect, textScale, exact, nullptr, false);
            }
        }
    }
}

bool CQVPrintElem::RenderToMetafile(const QString& path, uint8_t option1, uint8_t option2,
                                    ChartPrintJob* job, std::vector<SLinkRegion>* links)
{
    // Cleared before anything can fail, so no early return leaves old link areas with the caller.
    if (links != nullptr) {
        links->clear();
    }
    CDRect page;
    GetPageRect(page, 0);
    // The frame starts at the origin, not at the page's corner, and covers both the page rectangle
    // and the whole paper.
    CDSize paper(std::max(0.0, page.right), std::max(0.0, page.bottom));
    if (const LayoutOptions* layout = GetLayoutOptions(false)) {
        paper.cx = std::max(paper.cx, layout->paperSize.cx);
        paper.cy = std::max(paper.cy, layout->paperSize.cy);
    }
    if (!(paper.cx <= kMaxRecordedSide) || !(paper.cy <= kMaxRecordedSide)) {
        return false;
    }
    const QRectF frame(0, 0, paper.cx, paper.cy);
    std::vector<SLinkRegion> collected;
    const bool written = WriteVectorPicture(path, frame, [&](QPainter& painter) {
        CGraphics g(painter);
        ChartDrawContext context;
        context.InitFromScale(1.0, nullptr);
        // Makes SupportsLinks true for this context, which tells drawing code that link areas are
        // wanted.
        context.linkOutput = true;
        context.outputOption1 = option1;
        context.outputOption2 = option2;
        context.printJob = job;
        PrepareGraphics(g, nullptr, &context);
        IPublishingData* publishing = GetPublishingData();
        if (publishing != nullptr && !publishing->OmitsBackgroundInRecordings()) {
            qvplatform::CGraphicsStateScope keep(g);
            DrawBackground(g, &context);
        }
        {
            qvplatform::CGraphicsStateScope keep(g);
            Draw(g, &context);
        }
        // Read again after Draw, so the marks sit at the corners the page has by then.
        CDRect rect;
        GetPageRect(rect, 0);
        const QColor white(Qt::white);
        g.SetPageUnit(qvplatform::kUnitInch);
        painter.fillRect(QRectF(rect.left, rect.top, kCornerMark, kCornerMark), white);
        painter.fillRect(
            QRectF(rect.right - kCornerMark, rect.bottom - kCornerMark, kCornerMark, kCornerMark),
            white);
        // The context ends with this callback, so its link areas are moved out here; the caller
        // receives them only if the file was written.
        collected = std::move(context.linkRegions);
    });
    if (written && links != nullptr) {
        *links = std::move(collected);
    }
    return written;
}

bool CQVPrintElem::SupportsLinks(const ChartDrawContext* context)
{
    return context != nullptr && context->linkOutput;
}

CDRect CQVPrintElem::MapRectToOutput(const CGraphics& g, const CDRect& pageRect) const
{
    const QTransform world = g.GetTransform();
    // Only two opposite corners are mapped, which describes the rectangle as long as the transform
    // just scales and shifts. With no transform, a page scale of 96 and an output zoom of 2, the
    // factor is 48, and 1.5 inches become 72.
    const QPointF tl = world.map(QPointF(pageRect.left, pageRect.top));
    const QPointF br = world.map(QPointF(pageRect.right, pageRect.bottom));
    double scale = g.GetPageScale();
    if (m_outputZoom > kZoomEpsilon) {
        scale /= m_outputZoom;
    }
    CDRect out(tl.x() * scale, tl.y() * scale, br.x() * scale, br.y() * scale);
    IPublishingData* publishing = GetPublishingData();
    if (publishing != nullptr &&
        publishing->GetPageSourceKind() == IPublishingData::kSourcePrinter) {
        const LayoutOptions* layout = const_cast<CQVPrintElem*>(this)->GetLayoutOptions(false);
        const double paperHeight = layout != nullptr ? layout->paperSize.cy : 0.0;
        // The flip makes top the larger number: at a factor of 1 on paper 11 high, edges at 1 and
        // 2 become 10 and 9.
        out.top = paperHeight - out.top;
        out.bottom = paperHeight - out.bottom;
    }
    return out;
}

void AppendDotLeader(const CGraphics* /*g*/, QString& text, double width, const CTextStyle& style)
{
    if (!std::isfinite(width)) {
        return;
    }
    const auto widthWith = [&](int dots) {
        return MeasureTextSizeInches(text + kDot.repeated(dots), style, 0).cx;
    };
    const double oneDot = widthWith(1);
    // The negated comparison also stops on a measured width that is not a number.
    if (!(oneDot < width)) {
        return;
    }
    const double dot = MeasureTextSizeInches(kDot, style, 0).cx;
    if (!(dot > 0) || !std::isfinite(dot)) {
        return;
    }
    // An estimate from the width of a single dot, which only starts the search, since dots set in
    // a row need not measure as a multiple of one. With width 2, text and one dot 1 and a dot of
    // 0.25, it is floor(4) + 1 = 5.
    const double guess = std::floor((width - oneDot) / dot) + 1;
    int n = static_cast<int>(std::clamp(guess, 1.0, static_cast<double>(kMaxDots)));
    int low = 1;
    int high = n;
    // If the estimate is too wide, the range stays between 1, already known to fit, and the
    // estimate.
    if (!(widthWith(n) > width)) {
        low = n;
        high = n;
        // Widen the range until it holds a count that no longer fits, or the cap.
        while (!(widthWith(high) > width)) {
            low = high;
            if (high >= kMaxDots) {
                break;
            }
            high = std::min(high * 2, kMaxDots);
        }
    }
    // Here low fits and high does not, unless both are at the cap. Continuing the example, 5 fits
    // and 10 does not; 7 and 6 are too wide, so low stays 5. The search expects the width to grow
    // with the number of dots.
    while (high - low > 1) {
        const int middle = (low + high) / 2;
        if (widthWith(middle) > width) {
            high = middle;
        } else {
            low = middle;
        }
    }
    text += kDot.repeated(low);
}

}  // namespace ywx
