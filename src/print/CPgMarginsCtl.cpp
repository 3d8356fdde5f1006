/*
 * Shows a scaled page with its margin lines and lets the user drag the four margins. RecalcLayout
 * reads the measures from m_settings and turns them into the page rectangle, line positions and
 * hit bands that painting and hit testing share. A left press on a margin's band creates a
 * CMarginTracker; each move updates its bounded value and notifies m_events, which can read that
 * value back through GetTrackedValue. The release lays everything out again from m_settings, so a
 * dragged margin lasts only if the settings hold it by then.
 */
#include "print/CPgMarginsCtl.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <algorithm>
#include <cmath>

namespace ywx {

namespace {

const QColor kMarkerColour(198, 195, 198);
const QColor kFrameColour(0, 0, 0);
const QColor kActiveColour(255, 0, 255);
const QColor kPaperColour(255, 255, 255);

// Pixel rounding of the preview: add one half and truncate. Lengths from a damaged record are
// kept far inside what an int holds.
int RoundPixel(double value)
{
    // The limit also catches infinities, but NaN would pass through std::clamp, and converting it
    // to int is undefined, hence the separate test. As examples, 2.4 gives 2 and 2.5 gives 3.
    constexpr double kLimit = 1e7;
    if (std::isnan(value)) {
        return 0;
    }
    return static_cast<int>(std::clamp(value, -kLimit, kLimit) + 0.5);
}

bool IsVertical(int kind)
{
    return kind == kMarkerLeft || kind == kMarkerRight;
}

// Relies on the four margin kinds being numbered in one run from kMarkerLeft to kMarkerBottom. The
// inner top and bottom lines fall outside it, which keeps mousePressEvent from dragging them.
bool IsMargin(int kind)
{
    return kind >= kMarkerLeft && kind <= kMarkerBottom;
}

double SideOf(const CDRect& rect, int kind)
{
    switch (kind) {
        case kMarkerLeft:
            return rect.left;
        case kMarkerTop:
            return rect.top;
        case kMarkerRight:
            return rect.right;
        case kMarkerBottom:
            return rect.bottom;
        default:
            return 0.0;
    }
}

// The right and bottom edges are exclusive: {10, 10, 11, 50} fills the single column x = 10 from y
// = 10 to 49. Empty or reversed rectangles draw nothing.
void FillPixels(QPainter& painter, const SPixelRect& r, const QColor& colour)
{
    if (r.right > r.left && r.bottom > r.top) {
        painter.fillRect(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top), colour);
    }
}

}  // namespace

// ---- CMarginTracker ----

CMarginTracker::CMarginTracker(CPgMarginsCtl& control, int kind, const QPoint& start,
                               double startValue)
    : m_control(control),
      m_kind(kind),
      m_start(start),
      m_current(start),
      m_value(startValue),
      m_startValue(startValue)
{
    // The press that starts a drag makes Qt send every move and the release to the control until
    // the button is up: the capture a drag needs.
}

CMarginTracker::~CMarginTracker() = default;

// Turns the pointer position into a margin in paper units, bounds it, and converts the bounded
// value back to pixels, so the feedback line stops at the limit even when the pointer goes on.
void CMarginTracker::MoveTo(const QPoint& point)
{
    m_current = point;
    // The pointer may not take the margin past its bounds: the minimum wins over the maximum.
    double value = m_control.ValueAt(m_kind, point);
    // Keep this order: with a minimum of 1.0 and a maximum of 0.5 the first step gives at most 0.5
    // and the second raises it to 1.0.
    value = std::min(value, m_control.MaximumOf(m_kind));
    value = std::max(value, m_control.MinimumOf(m_kind));
    m_value = value;
    const SPixelRect& page = m_control.m_page;
    const int offset = RoundPixel(value * m_control.m_scale);
    switch (m_kind) {
        case kMarkerLeft:
        case kMarkerRight: {
            // The right margin grows leftwards from the page's right edge, so its offset is
            // subtracted. The line is one pixel wide and stops short of the frame at both ends.
            const int x = m_kind == kMarkerLeft ? page.left + offset : page.right - offset;
            m_feedback = {x, page.top + 1, x + 1, page.bottom - 1};
            break;
        }
        default: {
            const int y = m_kind == kMarkerTop ? page.top + offset : page.bottom - offset;
            m_feedback = {page.left + 1, y, page.right - 1, y + 1};
            break;
        }
    }
}

// ---- CPgMarginsCtl ----

CPgMarginsCtl::CPgMarginsCtl(QWidget* parent)
    : QWidget(parent), m_background(QApplication::palette().color(QPalette::Dark))
{
    // Without tracking Qt sends moves only while a button is down, and neither the cursor nor
    // OnMouseHover would follow a free pointer.
    setMouseTracking(true);
    // Qt then does not clear the background before a paint, so Paint has to cover the whole client
    // area itself, which its first fill does.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CPgMarginsCtl::~CPgMarginsCtl() = default;

// Has to run again whenever the size or the settings change, as the results are cached. Without
// settings the earlier layout stays.
void CPgMarginsCtl::RecalcLayout()
{
    if (m_settings == nullptr) {
        return;
    }
    m_settings->GetPaperSize(m_paperWidth, m_paperHeight);
    m_settings->GetMinMargins(m_minMargins);
    m_settings->GetMaxMargins(m_maxMargins);
    m_settings->GetMargins(m_margins);
    m_bottomOffset = m_settings->GetBottomOffset();
    m_topOffset = m_settings->GetTopOffset();

    const SPixelRect inner{kInset, kInset, width() - kInset, height() - kInset};
    const double w = inner.right - inner.left;
    const double h = inner.bottom - inner.top;
    m_page = inner;
    // A scale of 0 marks a page that cannot be measured: the lines fall on the page edges, ValueAt
    // returns 0 and mousePressEvent starts no drag.
    m_scale = 0.0;
    // A paper without a size (a damaged record) shows as the bare area and cannot be dragged.
    const bool paperKnown = m_paperWidth > 0.0 && m_paperHeight > 0.0 &&
                            std::isfinite(m_paperWidth) && std::isfinite(m_paperHeight);
    if (paperKnown && w > 0.0 && h > 0.0) {
        // The longer side of the paper sets the scale, in pixels per paper unit. Paper of 11 by
        // 8.5 in an area 220 pixels wide gives a scale of 20 and a page height of 170.
        if (m_paperWidth > m_paperHeight) {
            m_scale = w / m_paperWidth;
            const double pageHeight = w * m_paperHeight / m_paperWidth;
            m_page.top = RoundPixel((h - pageHeight) / 2.0);
            m_page.bottom = RoundPixel(pageHeight + m_page.top);
        } else {
            m_scale = h / m_paperHeight;
            const double pageWidth = h * m_paperWidth / m_paperHeight;
            m_page.left = RoundPixel((w - pageWidth) / 2.0);
            m_page.right = RoundPixel(pageWidth + m_page.left);
        }
    }
    m_positions[kMarkerNone] = 0;
    m_positions[kMarkerLeft] = m_page.left + RoundPixel(m_margins.left * m_scale);
    m_positions[kMarkerRight] = m_page.right - RoundPixel(m_margins.right * m_scale);
    m_positions[kMarkerTop] = m_page.top + RoundPixel(m_margins.top * m_scale);
    m_positions[kMarkerBottom] = m_page.bottom - RoundPixel(m_margins.bottom * m_scale);
    // The inner lines lie further into the page by their offset. With the page top at 15, a scale
    // of 20, a top margin of 1.0 and an offset of 0.5, the margin line is at 35 and the inner line
    // at 45.
    m_positions[kMarkerInnerTop] = m_page.top + RoundPixel((m_margins.top + m_topOffset) * m_scale);
    m_positions[kMarkerInnerBottom] =
        m_page.bottom - RoundPixel((m_margins.bottom + m_bottomOffset) * m_scale);
    m_bands[kMarkerNone] = {};
    // Each band runs the full length of its line and reaches kBandHalfWidth to both sides, so a
    // one-pixel line is easy to hit.
    for (int kind = kMarkerLeft; kind <= kMarkerInnerBottom; ++kind) {
        const int at = m_positions[static_cast<size_t>(kind)];
        m_bands[static_cast<size_t>(kind)] =
            IsVertical(kind)
                ? SPixelRect{at - kBandHalfWidth, m_page.top, at + kBandHalfWidth, m_page.bottom}
                : SPixelRect{m_page.left, at - kBandHalfWidth, m_page.right, at + kBandHalfWidth};
    }
}

// Clamps the kind into the valid range, unlike MarkerPosition, where at() throws for an index out
// of range.
const SPixelRect& CPgMarginsCtl::Band(int kind) const
{
    return m_bands.at(static_cast<size_t>(std::clamp<int>(kind, kMarkerNone, kMarkerInnerBottom)));
}

// Gives 0.0 when no drag is running, which a margin dragged to zero also gives.
double CPgMarginsCtl::GetTrackedValue() const
{
    return m_tracker ? m_tracker->Value() : 0.0;
}

// The order of the tests settles overlaps: at a corner the left margin wins over the top one, and
// the top over the right.
int CPgMarginsCtl::HitTest(const QPoint& point) const
{
    const int active = m_marker ? m_marker->GetActiveMarker() : kMarkerNone;
    if (Band(kMarkerLeft).Contains(point)) {
        return kMarkerLeft;
    }
    if (Band(kMarkerTop).Contains(point)) {
        // When the inner line lies close to the margin line their bands overlap. The margin wins
        // there unless the inner line is already the active marker; the bottom pair follows the
        // same rule.
        return active == kMarkerInnerTop && Band(kMarkerInnerTop).Contains(point) ? kMarkerInnerTop
                                                                                  : kMarkerTop;
    }
    if (Band(kMarkerRight).Contains(point)) {
        return kMarkerRight;
    }
    if (Band(kMarkerBottom).Contains(point)) {
        return active == kMarkerInnerBottom && Band(kMarkerInnerBottom).Contains(point)
                   ? kMarkerInnerBottom
                   : kMarkerBottom;
    }
    if (Band(kMarkerInnerTop).Contains(point)) {
        return kMarkerInnerTop;
    }
    if (Band(kMarkerInnerBottom).Contains(point)) {
        return kMarkerInnerBottom;
    }
    return kMarkerNone;
}

void CPgMarginsCtl::RedrawActiveMarker()
{
    if (m_marker == nullptr) {
        return;
    }
    update();
}

void CPgMarginsCtl::Paint(QPainter& painter) const
{
    const QRect client = rect();
    if (client.isEmpty()) {
        return;
    }
    painter.fillRect(client, m_background);
    const SPixelRect& p = m_page;
    FillPixels(painter, p, kPaperColour);
    // A one-pixel frame inside the page rectangle.
    FillPixels(painter, {p.left, p.top, p.right, p.top + 1}, kFrameColour);
    FillPixels(painter, {p.left, p.bottom - 1, p.right, p.bottom}, kFrameColour);
    FillPixels(painter, {p.left, p.top, p.left + 1, p.bottom}, kFrameColour);
    FillPixels(painter, {p.right - 1, p.top, p.right, p.bottom}, kFrameColour);
    // The shadow, right and below.
    FillPixels(painter, {p.right, p.top + kShadow, p.right + kShadow, p.bottom + kShadow},
               kFrameColour);
    FillPixels(painter, {p.left + kShadow, p.bottom, p.right + kShadow, p.bottom + kShadow},
               kFrameColour);

    // Lines start and end one pixel inside the page so that they leave the frame intact.
    auto line = [&](int kind, const QColor& colour) {
        const int at = m_positions[static_cast<size_t>(kind)];
        if (IsVertical(kind)) {
            FillPixels(painter, {at, p.top + 1, at + 1, p.bottom - 1}, colour);
        } else {
            FillPixels(painter, {p.left + 1, at, p.right - 1, at + 1}, colour);
        }
    };
    for (int kind : {kMarkerLeft, kMarkerRight, kMarkerTop, kMarkerBottom, kMarkerInnerTop,
                     kMarkerInnerBottom}) {
        line(kind, kMarkerColour);
    }
    if (m_marker != nullptr) {
        const int active = m_marker->GetActiveMarker();
        // The range test keeps a foreign marker number from indexing past m_positions. The active
        // line is drawn after the others, so none of them covers it where they coincide.
        if (active > kMarkerNone && active <= kMarkerInnerBottom) {
            line(active, kActiveColour);
        }
    }
    if (m_tracker) {
        // The drag's line inverts what lies under it, so it shows on paper and on markers.
        const SPixelRect& f = m_tracker->Feedback();
        if (f.right > f.left && f.bottom > f.top) {
            painter.save();
            // Difference with white turns each channel c into 255 - c: white paper becomes black
            // and the marker colour 198, 195, 198 becomes 57, 60, 57. The save and restore keep
            // this mode from later drawing.
            painter.setCompositionMode(QPainter::CompositionMode_Difference);
            FillPixels(painter, f, Qt::white);
            painter.restore();
        }
    }
}

void CPgMarginsCtl::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    Paint(painter);
}

int CPgMarginsCtl::MarkerPosition(int kind) const
{
    return m_positions.at(static_cast<size_t>(kind));
}

// Reverses the position formulas of RecalcLayout. With the page's left edge at 20 and a scale of
// 10, x = 45 gives a left margin of 2.5. The result is unbounded and negative outside the page;
// MoveTo applies the limits.
double CPgMarginsCtl::ValueAt(int kind, const QPoint& point) const
{
    if (m_scale <= 0.0) {
        return 0.0;
    }
    switch (kind) {
        case kMarkerLeft:
            return (point.x() - m_page.left) / m_scale;
        case kMarkerRight:
            return (m_page.right - point.x()) / m_scale;
        case kMarkerTop:
            return (point.y() - m_page.top) / m_scale;
        case kMarkerBottom:
            return (m_page.bottom - point.y()) / m_scale;
        default:
            return 0.0;
    }
}

double CPgMarginsCtl::MinimumOf(int kind) const
{
    return SideOf(m_minMargins, kind);
}

double CPgMarginsCtl::MaximumOf(int kind) const
{
    return SideOf(m_maxMargins, kind);
}

double CPgMarginsCtl::MarginOf(int kind) const
{
    return SideOf(m_margins, kind);
}

// The events carry no value, so the tracker must have been moved before this is called. The inner
// lines have no event.
void CPgMarginsCtl::SendMoved(int kind)
{
    if (m_events == nullptr) {
        return;
    }
    switch (kind) {
        case kMarkerLeft:
            m_events->OnLeftMarginMoved();
            break;
        case kMarkerTop:
            m_events->OnTopMarginMoved();
            break;
        case kMarkerRight:
            m_events->OnRightMarginMoved();
            break;
        case kMarkerBottom:
            m_events->OnBottomMarginMoved();
            break;
        default:
            break;
    }
}

Qt::CursorShape CPgMarginsCtl::CursorAt(const QPoint& point) const
{
    // During a drag the tracker's kind decides, so the cursor keeps its shape when the pointer
    // leaves the band or crosses another line.
    const int kind = m_tracker ? m_tracker->Kind() : HitTest(point);
    if (kind == kMarkerNone) {
        return Qt::ArrowCursor;
    }
    return IsVertical(kind) ? Qt::SizeHorCursor : Qt::SizeVerCursor;
}

void CPgMarginsCtl::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || m_tracker) {
        return;
    }
    const QPoint point = event->position().toPoint();
    const int kind = HitTest(point);
    if (!IsMargin(kind) || m_scale <= 0.0) {
        return;
    }
    if (m_marker != nullptr) {
        m_marker->SetActiveMarker(kind, true);
    }
    // Starting from the present margin makes GetTrackedValue correct before the first move.
    m_tracker = std::make_unique<CMarginTracker>(*this, kind, point, MarginOf(kind));
}

void CPgMarginsCtl::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    setCursor(CursorAt(point));
    if (!m_tracker) {
        // Hover is reported just while no drag is running; a drag sends the moved event of its
        // margin instead.
        if (m_events != nullptr) {
            m_events->OnMouseHover();
        }
        return;
    }
    m_tracker->MoveTo(point);
    update();
    SendMoved(m_tracker->Kind());
}

// Needs a live tracker, which mouseReleaseEvent checks. The feedback is cleared after the last
// MoveTo because MoveTo sets it again, and repaint draws the new layout at once instead of
// queueing it.
void CPgMarginsCtl::EndDrag(const QPoint& point)
{
    m_tracker->ClearFeedback();
    m_tracker->MoveTo(point);
    m_tracker->ClearFeedback();
    RecalcLayout();
    m_tracker.reset();
    repaint();
}

void CPgMarginsCtl::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_tracker) {
        return;
    }
    EndDrag(event->position().toPoint());
}

// The base class passes a double click on to mousePressEvent, which would create a tracker, so
// this empty override is needed.
void CPgMarginsCtl::mouseDoubleClickEvent(QMouseEvent* /*event*/)
{
    // Double clicks do not start a drag.
}

void CPgMarginsCtl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The scale and the cached positions depend on the widget's size.
    RecalcLayout();
}

}  // namespace ywx
