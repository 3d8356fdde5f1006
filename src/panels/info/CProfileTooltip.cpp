/*
 * Measures and paints a balloon with a pointer, shadow and frame taken from a profile's styles,
 * and keeps the hovered chart element highlighted while it shows. Measure and Paint both go
 * through ReadStyles, so the room reserved for shadow, frame and pointer matches what is painted;
 * Measure also leaves the vertical margin that Paint applies to the content. The first Paint turns
 * the highlight on, OnChange renews it after chart changes, and OnHide removes it and lets go of
 * the profile and project.
 */
#include "panels/info/CProfileTooltip.h"

#include <QImage>
#include <QPainter>
#include <QPolygon>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "boxes/style/BoxBodyPainter.h"
#include "boxes/style/CQVBoxShadow.h"
#include "boxes/style/CQVBoxStyle.h"
#include "core/CUpdateInfo.h"
#include "core/TypeCodes.h"
#include "core/XIterator.h"
#include "core/XUpdator.h"
#include "panels/info/ICellControl.h"
#include "panels/info/TooltipShadowBlur.h"
#include "platform/graphics/CGraphics.h"
#include "scene/CQVChart.h"
#include "scene/CQVElement.h"
#include "styles/CBoxStyle.h"
#include "styles/CProfileItemStyle.h"
#include "styles/CShadowStyle.h"
#include "util/ScreenDpi.h"
#include "view/CQVView.h"

namespace ywx {

namespace {

// Shadow kinds that decide the insets.
constexpr int32_t kShadowKindPoint = 4;
constexpr int32_t kShadowKindRLine = 5;
constexpr int32_t kShadowKindSLine = 6;
constexpr int32_t kShadowKindRaised = 7;
constexpr int32_t kShadowKindSunken = 8;
// The colour word of a background without one.
constexpr uint32_t kColourNone = 0xFF000000u;

// Adds a half and cuts towards zero: 0.02 inches at 96 dpi is 1.92, plus 0.5 is 2.42, giving 2.
// Values that are not finite are caught first, since converting them to int is undefined.
int RoundPixels(double inches, double dpi)
{
    const double pixels = inches * dpi + 0.5;
    if (!std::isfinite(pixels)) {
        return 0;
    }
    // Shadow offsets are small; anything beyond a screen is damage.
    constexpr double kLimit = 4096;
    return static_cast<int>(std::trunc(std::clamp(pixels, -kLimit, kLimit)));
}

// Edges of a rectangle, right and bottom outside it.
struct SEdges {
    int l;
    int t;
    int r;
    int b;

    // QRect::right() and bottom() name the last pixel inside, so the outer edges are built from
    // width and height instead.
    static SEdges Of(const QRect& rect)
    {
        return {rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()};
    }
    // Edges that crossed after deflating give an empty rectangle, not one of negative size.
    QRect ToRect() const { return QRect(l, t, std::max(0, r - l), std::max(0, b - t)); }
    // All four insets are added, so right and bottom values must be negative to move inward.
    SEdges Moved(const QMargins& insets) const
    {
        return {l + insets.left(), t + insets.top(), r + insets.right(), b + insets.bottom()};
    }
    SEdges Deflated(int d) const { return {l + d, t + d, r - d, b - d}; }
};

// Red sits in the low byte and blue in the third; the top byte is ignored, so the result is always
// opaque.
QColor OpaqueColour(uint32_t colourRef)
{
    return QColor(static_cast<int>(colourRef & 0xFF), static_cast<int>((colourRef >> 8) & 0xFF),
                  static_cast<int>((colourRef >> 16) & 0xFF));
}

}  // namespace

CProfileTooltip::CProfileTooltip() : CQVBaseTooltip(kKindProfile) {}

CProfileTooltip::~CProfileTooltip() = default;

int CProfileTooltip::FrameWidthOf(int32_t frameStyle)
{
    return BorderWidthOfFrame(frameStyle);
}

// Turns the shadow's kind and direction into edge offsets. Measure adds their absolute values to
// the window size and Paint adds them signed to the edges, so a sign changed here affects both.
QMargins CProfileTooltip::ShadowInsets(const CShadowStyle& shadow, double dpiX, double dpiY)
{
    const int dx = RoundPixels(shadow.offsetX, dpiX);
    const int dy = RoundPixels(shadow.offsetY, dpiY);
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    switch (shadow.style) {
        case kShadowKindPoint:
            left = dx;
            right = -dx;
            if (shadow.direction != CShadowStyle::kDirectionBothPositive &&
                shadow.direction != CShadowStyle::kDirectionXNegated) {
                top = dy;
            } else {
                bottom = -dy;
            }
            break;
        // These two kinds take twice the offset on all four sides: 3 pixels across gives left 6
        // and right -6.
        case kShadowKindRLine:
        case kShadowKindSLine:
            left = 2 * dx;
            top = 2 * dy;
            right = -2 * dx;
            bottom = -2 * dy;
            break;
        case kShadowKindRaised:
        case kShadowKindSunken:
            left = dx;
            top = dy;
            right = -dx;
            bottom = -dy;
            break;
        // Any other kind gives up room only on the two sides its direction selects, one pixel less
        // than the offset. Offsets of 5 and 5 with both positive give right -4 and bottom -4,
        // leaving left and top at 0.
        default: {
            const int a = dx - 1;
            const int b = dy - 1;
            switch (shadow.direction) {
                case CShadowStyle::kDirectionBothPositive:
                    right = -a;
                    bottom = -b;
                    break;
                case CShadowStyle::kDirectionXNegated:
                    left = a;
                    bottom = -b;
                    break;
                case CShadowStyle::kDirectionBothNegated:
                    left = a;
                    top = b;
                    break;
                case CShadowStyle::kDirectionYNegated:
                    top = b;
                    right = -a;
                    break;
                default:
                    break;
            }
            break;
        }
    }
    return QMargins(left, top, right, bottom);
}

// The tip lies outside the rectangle, so callers must keep kArrowSize free on that side. For a 100
// by 40 rectangle at 0,0 with the pointer on the left, the middle is 20, the base runs from y 5 to
// 35 and the tip is at -15,20.
QPolygon CProfileTooltip::BalloonOutline(const QRect& rect, int side)
{
    const SEdges e = SEdges::Of(rect);
    const int m = e.t + (e.b - e.t) / 2;
    const int s = kArrowSize;
    if (side == kArrowLeft) {
        return QPolygon({QPoint(e.l, e.t), QPoint(e.r, e.t), QPoint(e.r, e.b), QPoint(e.l, e.b),
                         QPoint(e.l, std::min(m + s, e.b)), QPoint(e.l - s, m),
                         QPoint(e.l, std::max(m - s, e.t))});
    }
    return QPolygon({QPoint(e.l, e.t), QPoint(e.r, e.t), QPoint(e.r, std::min(m - s, e.b)),
                     QPoint(e.r + s, m), QPoint(e.r, std::max(m + s, e.t)), QPoint(e.r, e.b),
                     QPoint(e.l, e.b)});
}

// Frame and insets are always reset, so without a profile or a matching style they come back as
// zero, and box and shadow stay as the caller constructed them.
void CProfileTooltip::ReadStyles(CBoxStyle& box, CShadowStyle& shadow, int& frame, QMargins& insets,
                                 double dpiX, double dpiY) const
{
    frame = 0;
    insets = QMargins();
    if (!m_profile) {
        return;
    }
    // The frame counts only if the returned mask says the style really carries a frame code.
    if (m_profile->GetBoxStyle(box, GetPosition()) &&
        (box.mask & CBoxStyle::kMaskFrameStyle) != 0) {
        frame = FrameWidthOf(box.frameStyle);
    }
    if (m_profile->GetShadowStyle(shadow, GetPosition())) {
        insets = ShadowInsets(shadow, dpiX, dpiY);
    }
}

void CProfileTooltip::Measure(QSize& out, const QSize* maximum)
{
    MeasureContent(out, maximum);
    int width = std::max(0, out.width());
    int height = std::max(0, out.height());
    m_verticalMargin = 0;
    // Low content is padded so that the pointer's base fits beside it. A height of 10 gets a
    // margin of 10 and becomes 30; the halving drops a pixel for odd heights, so 11 gets 9 and
    // becomes 29.
    if (height < 2 * kArrowSize) {
        m_verticalMargin = (2 * kArrowSize - height) / 2;
        height += 2 * m_verticalMargin;
    }
    CBoxStyle box(CBoxStyle::kAllFieldsMask);
    CShadowStyle shadow(CShadowStyle::kAllFieldsMask);
    int frame = 0;
    QMargins insets;
    const SScreenDpi dpi = GetScreenDpi();
    ReadStyles(box, shadow, frame, insets, dpi.x, dpi.y);
    // The pointer takes width only. Content of 100 by 40 with a frame of 1 and insets of -4 at
    // right and bottom gives 121 by 46.
    width += std::abs(insets.left()) + 2 * frame + std::abs(insets.right()) + kArrowSize;
    height += std::abs(insets.top()) + 2 * frame + std::abs(insets.bottom());
    out = QSize(width, height);
    // The limit comes last, so it holds for the whole balloon and not just for the content.
    if (maximum != nullptr) {
        out = out.boundedTo(*maximum);
    }
}

// Only the first item is consulted. A missing item, style, mask bit or colour each falls back to
// white, so the balloon always has a solid fill.
QColor CProfileTooltip::FillColour() const
{
    if (!m_profile) {
        return Qt::white;
    }
    XPtr<XIterator> items;
    m_profile->GetItems(items);
    XPtr<XObj> first;
    if (!items || !items->Next(first) || !first) {
        return Qt::white;
    }
    auto* item = dynamic_cast<XChProfileItem*>(first.Get());
    CProfileItemStyle style(CProfileItemStyle::kMaskFirstBackground);
    if (item == nullptr || !item->GetItemStyle(style, GetPosition()) ||
        (style.mask & CProfileItemStyle::kMaskFirstBackground) == 0 ||
        style.firstBackground.color == kColourNone) {
        return Qt::white;
    }
    return OpaqueColour(style.firstBackground.color);
}

void CProfileTooltip::Paint(QPainter& painter, const QRect& rect)
{
    SEdges whole = SEdges::Of(rect);
    // The pointer's strip is taken off before the insets, because BalloonOutline draws the tip
    // back into it.
    if (m_arrowSide == kArrowLeft) {
        whole.l += kArrowSize;
    } else {
        whole.r -= kArrowSize;
    }
    const double dpiX = painter.device() != nullptr ? painter.device()->logicalDpiX() : 96.0;
    const double dpiY = painter.device() != nullptr ? painter.device()->logicalDpiY() : 96.0;
    CBoxStyle box(CBoxStyle::kAllFieldsMask);
    CShadowStyle shadow(CShadowStyle::kAllFieldsMask);
    int frame = 0;
    QMargins insets;
    ReadStyles(box, shadow, frame, insets, dpiX, dpiY);
    m_shown = true;
    // Repaints skip this, since highlighting also schedules an update of the chart view.
    if (!m_highlighted) {
        HighlightHitElement(true);
    }
    const SEdges balloon = whole.Moved(insets);
    SEdges content = balloon.Deflated(frame);
    content.t += m_verticalMargin;
    // The bottom gives back one pixel less than the top: a margin of 10 takes 10 above and 9
    // below, and a margin of 1 takes nothing below.
    content.b -= m_verticalMargin >= 2 ? m_verticalMargin - 1 : 0;
    PaintContent(content.ToRect());

    // The shadow is drawn on white and blurred; ANDed on, only its darker part shows.
    if (rect.width() > 0 && rect.height() > 0 && shadow.style != kBoxShadowNone) {
        QImage image(rect.size(), QImage::Format_RGB32);
        image.setDotsPerMeterX(static_cast<int>(std::lround(dpiX / 0.0254)));
        image.setDotsPerMeterY(static_cast<int>(std::lround(dpiY / 0.0254)));
        // White has all bits set, so wherever no shadow falls the AND leaves the window's pixels
        // unchanged.
        image.fill(Qt::white);
        {
            // The block ends the painter on the image before the image is blurred and drawn.
            QPainter shadowPainter(&image);
            qvplatform::CGraphics g(shadowPainter, dpiX, dpiY);
            g.SetPageUnit(qvplatform::kUnitPixel);
            // The image starts at the window rectangle's corner, so the balloon's edges are
            // shifted to count from there.
            const SEdges shape = SEdges{balloon.l - rect.left(), balloon.t - rect.top(),
                                        balloon.r - rect.left(), balloon.b - rect.top()}
                                     .Deflated(kShadowInset);
            const CDRect shapeRect(shape.l, shape.t, shape.r, shape.b);
            CQVBoxShadow drop(g, nullptr, box, shadow, shapeRect, false, false);
            drop.Draw(g, nullptr);
        }
        if (BlurTooltipShadow(image)) {
            painter.save();
            painter.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
            painter.drawImage(rect.topLeft(), image);
            painter.restore();
        }
    }

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    // Filled after the shadow, so the fill covers whatever part of it lies beneath the balloon.
    painter.setBrush(FillColour());
    painter.drawPolygon(BalloonOutline(balloon.ToRect(), m_arrowSide), Qt::OddEvenFill);
    painter.restore();

    // The frame runs along the middle line of its width.
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    path.addPolygon(BalloonOutline(balloon.Deflated(frame / 2).ToRect(), m_arrowSide));
    // Adding a polygon leaves the subpath open; without this the frame would miss the edge from
    // the last point back to the first.
    path.closeSubpath();
    CQVBoxStyle frameStyle = CQVBoxStyle::ConstructFromBoxStyle(box, nullptr);
    frameStyle.DeriveFrameMetrics();
    qvplatform::CGraphics g(painter, dpiX, dpiY);
    g.SetPageUnit(qvplatform::kUnitInch);
    // The graphics object works in inches here, so the pixel path is divided by the resolution: 96
    // pixels at 96 dpi become 1.
    DrawFrameAlongPath(g, frameStyle, QTransform::fromScale(1.0 / dpiX, 1.0 / dpiY).map(path));
}

void CProfileTooltip::InvalidateInView(CQVElement* element)
{
    if (m_viewWnd == nullptr || element == nullptr) {
        return;
    }
    CDRect r;
    element->GetRect(r);
    m_viewWnd->ChartRectToDevice(r);
    // The rectangle is widened to whole pixels and by one more on each side, so the rim of the
    // highlight is repainted too.
    m_viewWnd->viewport()->update(r.ToRectF().toAlignedRect().adjusted(-1, -1, 1, 1));
}

void CProfileTooltip::HighlightHitElement(bool on)
{
    CQVElement* element = GetHitElement();
    CQVChart* chart = GetChart();
    if (on) {
        if (element != nullptr && chart != nullptr) {
            chart->SetHighlight(element);
            InvalidateInView(element);
        }
        // Set even when no element was found, so that OnHide still clears the chart's highlight
        // later.
        m_highlighted = true;
        return;
    }
    if (chart != nullptr) {
        chart->SetHighlight(nullptr);
    }
    InvalidateInView(element);
    m_highlighted = false;
}

// The element is looked up and the highlight removed before the hit ids are cleared, because the
// lookup depends on them. Once the project is dropped, HasContent answers false until a project is
// set again.
void CProfileTooltip::OnHide()
{
    m_shown = false;
    if (m_highlighted) {
        CQVElement* element = GetHitElement();
        // The tint goes whether or not the element is still there: a rebuilt scene keeps the
        // rectangle otherwise.
        HighlightHitElement(false);
        if (element != nullptr) {
            SetHitElement(nullptr);
            SetProject(nullptr);
            SetProfile(nullptr);
        }
    }
    m_highlighted = false;
}

// Shifts the window up by about half its height to bring the pointer level with the anchor. A
// height of 76 with a frame of 1 and no top inset gives 76 + 1 - 16 = 61, so the offset is -30.
void CProfileTooltip::GetAnchorOffset(QPoint& out, const QRect& windowRect)
{
    CBoxStyle box(CBoxStyle::kAllFieldsMask);
    CShadowStyle shadow(CShadowStyle::kAllFieldsMask);
    int frame = 0;
    QMargins insets;
    const SScreenDpi dpi = GetScreenDpi();
    ReadStyles(box, shadow, frame, insets, dpi.x, dpi.y);
    const int h = windowRect.height() + frame + insets.top() - kAnchorAdjust;
    out = QPoint(0, -(h / 2));
}

void CProfileTooltip::SetProfile(XChProfile* profile)
{
    m_profile = XPtr<XChProfile>(profile);
}

// A pointer on the left means the balloon lies to the right of its box, so the owner is given the
// opposite direction. Other values are stored without telling the owner, and painting treats them
// as right.
void CProfileTooltip::SetArrowSide(int side)
{
    m_arrowSide = side;
    if ((side == kArrowLeft || side == kArrowRight) && GetOwner() != nullptr) {
        GetOwner()->SetDirection(side == kArrowLeft ? IXToolTipOwner::kDirectionRight
                                                    : IXToolTipOwner::kDirectionLeft);
    }
}

// Deletion is checked even while hidden, so that a deleted profile is not held on to. A match ends
// the method early, without refreshing the element or the highlight.
void CProfileTooltip::OnChange(XUpdator& record)
{
    if (m_profile) {
        XPtr<XIterator> deleted;
        if (record.Enumerate(kUpdateDeleted, kTypeProfile, &deleted) && deleted) {
            CDataUnknown* mine = m_profile->AsDataObject();
            XPtr<XObj> item;
            while (deleted->Next(item)) {
                // Two different objects may stand for the same data, so data objects are compared
                // where the profile has one, and object identity is used otherwise.
                const bool same = mine != nullptr
                                      ? item && item->AsDataObject() == mine
                                      : item.Get() == static_cast<XObj*>(m_profile.Get());
                if (same) {
                    SetProfile(nullptr);
                    return;
                }
            }
        }
    }
    if (!m_shown) {
        return;
    }
    CQVBaseTooltip::OnChange(record);
    // The base call may have bound a rebuilt box, so the highlight is set again on the element
    // found now.
    HighlightHitElement(true);
}

}  // namespace ywx
