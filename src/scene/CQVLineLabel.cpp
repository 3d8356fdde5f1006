/*
 * Sizes text labels and places them on lines: those of a group's connector, free lines and
 * auxiliary lines. Recalc first measures the label around the point (0, 0) and then shifts it by
 * what GetAnchorOrigin answers, which each kind of label works out from its own line. For a
 * straight run they share PlaceOnSegment, which needs the measured outer rectangle, so measuring
 * has to come first. The free and auxiliary labels hold a plain pointer to their owner line and
 * answer (0, 0) without one.
 */
#include "scene/CQVLineLabel.h"

#include <algorithm>
#include <cmath>

#include "boxes/CQVBox.h"
#include "boxes/CQVGroupBox.h"
#include "boxes/CQVMRBInnerBox.h"
#include "boxes/style/CQVBoxStyle.h"
#include "entities/XChConnector.h"
#include "entities/XChDrawing.h"
#include "scene/CQVAuxLine.h"
#include "scene/CQVChart.h"
#include "scene/CQVConnector.h"
#include "scene/CQVFreeObjLine.h"
#include "util/ScreenDpi.h"

namespace ywx {

namespace {

// Coordinates closer than this count as equal when a run is judged horizontal or vertical.
[[maybe_unused]] constexpr double kEps = 1e-6;
// Walk flags that find a position's box wherever it lies: hidden, collapsed or inner boxes.
constexpr int kFindAnyBox = kWalkHidden | kWalkCollapsed | kWalkInner;

// The box whose connecting line carries the label of a position: its box, or for an inner box
// of a multi-record box that draws no frame of its own, the outer box.
const CQVBox* LabelledBoxOf(const CQVChart& chart, const XObj* position)
{
    // A position without a box gives null here, and GetAnchorOrigin then finds no line for it.
    const auto* box = dynamic_cast<const CQVBox*>(chart.FindBoxByPosition(position, kFindAnyBox));
    if (box != nullptr && box->IsInnerBox()) {
        if (const auto* inner = dynamic_cast<const CQVMRBInnerBox*>(box)) {
            if (inner->GetOwnerBox() != nullptr) {
                return inner->GetOwnerBox();
            }
        }
    }
    return box;
}

// Rejects NaN and infinities, which would otherwise spread into the label's rectangles.
bool IsFinite(const CDPoint& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

}  // namespace

// ---- CQVLineLabel ----

CQVLineLabel::CQVLineLabel(XChDrawing* drawing, CQVChart* chart)
    : CQVFreeObjBox(drawing, chart, false)
{
}

void CQVLineLabel::Draw(qvplatform::CGraphics& g, ChartDrawContext* context)
{
    if (IsHidden()) {
        return;
    }
    CQVFreeObjBox::Draw(g, context);
}

// The point is not examined: a call with mode 0 answers the body wherever the point lies.
std::unique_ptr<CElHitTestInfo> CQVLineLabel::HitTest(const CDPoint& /*point*/, int mode,
                                                      ChartDrawContext* /*context*/)
{
    auto info = std::make_unique<CRectHitTestInfo>();
    info->part = mode == 0 ? kHitPartBody : mode;
    return info;
}

// Measure rebuilds the rectangles around (0, 0) each time, so repeated calls do not add up their
// offsets. With placement disabled the label stays there.
void CQVLineLabel::Recalc()
{
    Measure();
    if (IsPlacementEnabled()) {
        OffsetBy(GetAnchorOrigin());
    }
}

// An empty text gets a fixed size, so the label still has an area. If measuring fails, width and
// height stay 0 and the minimum size applies.
void CQVLineLabel::Measure()
{
    m_contentRect = CDRect();
    const QString text = GetText();
    if (text.isEmpty()) {
        m_contentRect.right = kEmptyWidth;
        m_contentRect.bottom = kEmptyHeight;
    } else {
        double width = 0.0;
        double height = 0.0;
        // A drawing without a text style of its own measures in the default one.
        CTextStyle style(CTextStyle::kAllFieldsMask);
        GetDrawingTextStyle(style);
        QSize size;
        // No size limit: a label is as large as its text.
        if (MeasureText(text, style, 0, 0, size)) {
            // Pixels divided by the screen's dots per inch give inches, separately for each
            // direction.
            const SScreenDpi dpi = GetScreenDpi();
            width = size.width() / dpi.x;
            height = size.height() / dpi.y;
        }
        m_contentRect.right = std::max(width, kMinWidth);
        m_contentRect.bottom = std::max(height, kMinHeight);
    }
    // Centred on the origin, so that a later shift by a point puts the text's middle there: 1.0 by
    // 0.2 becomes (-0.5, -0.1) to (0.5, 0.1).
    m_contentRect.Offset(-m_contentRect.Width() / 2, -m_contentRect.Height() / 2);

    const CQVBoxStyle style = CQVBoxStyle::ConstructForObject(GetDrawing(), m_chart);
    // The inset goes on a copy, so the content rectangle keeps the exact text size while the frame
    // is built around the larger one.
    CDRect inner = m_contentRect;
    inner.Inflate(kTextInset, kTextInset);
    CQVBox::GetFrameOuterRect(m_outerRect, style, inner);
    m_bounds = m_outerRect;
    style.AddShadowToBounds(m_bounds);
}

// Finds the label's centre on a run from a to b, close to b. The run should be parallel to an
// axis: whatever is not horizontal is handled as vertical, at a's x.
CDPoint& CQVLineLabel::PlaceOnSegment(CDPoint& out, const CDPoint& a, const CDPoint& b) const
{
    const bool horizontal = std::fabs(a.y - b.y) < kEps;
    const double length = horizontal ? std::fabs(b.x - a.x) : std::fabs(b.y - a.y);
    const double extent = horizontal ? m_outerRect.Width() : m_outerRect.Height();
    double gap = kEndGap;
    if (extent + kEndGap + kTextInset > length) {
        // A label at least as long as the run cannot keep a gap at either end and sits on the
        // midpoint. A run of zero length ends here too.
        if (extent >= length) {
            out = CDPoint((a.x + b.x) / 2, (a.y + b.y) / 2);
            return out;
        }
        // In a tight run three quarters of the spare length go to b's end. With length 1.0 and
        // extent 0.8 the gap is 0.15 and the centre lies 0.55 before b, which leaves 0.05 at a.
        gap = 0.75 * (length - extent);
    }
    const double back = extent / 2 + gap;
    if (horizontal) {
        // The sign points from b back towards a, whichever way the line runs.
        const double d = a.x < b.x ? -1.0 : 1.0;
        out = CDPoint(b.x + d * back, a.y);
    } else {
        const double d = a.y < b.y ? -1.0 : 1.0;
        out = CDPoint(a.x, b.y + d * back);
    }
    return out;
}

// Goes from the label's position to its box, the parent group and the connector segment that leads
// to the box. If one of them is missing, the target stays at (0, 0).
CDPoint CQVLineLabel::GetAnchorOrigin() const
{
    CDPoint point;
    if (m_chart != nullptr && GetDrawing() != nullptr) {
        const CQVBox* box = LabelledBoxOf(*m_chart, GetAnchorObject());
        const CQVGroupBox* group = box != nullptr ? box->GetParent() : nullptr;
        if (group != nullptr) {
            // One lookup in the connector's index, however many children the group has.
            if (const CQVConnectorSegment* segment =
                    group->GetConnector().FindLabelSegment(box->GetPosition())) {
                XChConnector* connector = segment->GetConnector();
                // Placing also decides visibility: the label is hidden when the connector's mode
                // bit is set and the chart does not show hidden lines.
                m_hidden = !m_chart->ShowsHiddenLines() && connector != nullptr &&
                           connector->GetModeBit() != 0;
                PlaceOnSegment(point, segment->GetStartPoint(), segment->GetEndPoint());
            }
        }
    }
    // The result is a shift and not a position, so the centre of the outer rectangle is taken off.
    // If a frame has moved that centre to 0.1, a target of 3.0 gives a shift of 2.9.
    const double cx = (m_outerRect.left + m_outerRect.right) / 2;
    const double cy = (m_outerRect.top + m_outerRect.bottom) / 2;
    return CDPoint(point.x - cx, point.y - cy);
}

// ---- CQVFreeLineLabel ----

CQVFreeLineLabel::CQVFreeLineLabel(XChDrawing* drawing, CQVFreeObjLine* owner, CQVChart* chart)
    : CQVLineLabel(drawing, chart), m_owner(owner)
{
}

// Both directions lead back to the owner line, so stepping on from the label continues from its
// line.
CQVElement* CQVFreeLineLabel::GetPrevious() const
{
    return m_owner;
}

CQVElement* CQVFreeLineLabel::GetNext() const
{
    return m_owner;
}

// The label has no anchoring of its own and follows its line; 0 without one.
int CQVFreeLineLabel::GetHorizontalAnchor() const
{
    return m_owner != nullptr ? m_owner->GetHorizontalAnchor() : 0;
}

int CQVFreeLineLabel::GetVerticalAnchor() const
{
    return m_owner != nullptr ? m_owner->GetVerticalAnchor() : 0;
}

CDPoint CQVFreeLineLabel::GetAnchorOrigin() const
{
    CDPoint point;
    if (m_owner == nullptr) {
        return point;
    }
    const CDPoint& start = m_owner->GetStart();
    const CDPoint& end = m_owner->GetEnd();
    // Sloping lines must not reach PlaceOnSegment, which would treat them as vertical.
    if (m_owner->IsHorizontal() || m_owner->IsVertical()) {
        return PlaceOnSegment(point, start, end);
    }
    // Two thirds of the way to the end: a line from (0, 0) to (3, 6) carries its label at (2, 4).
    return CDPoint((start.x + 2 * end.x) / 3, (start.y + 2 * end.y) / 3);
}

CQVElement* CQVFreeLineLabel::GetOwnerLine() const
{
    return m_owner;
}

// ---- CQVAuxLineLabel ----

CQVAuxLineLabel::CQVAuxLineLabel(XChDrawing* drawing, CQVAuxLine* owner, CQVChart* chart)
    : CQVLineLabel(drawing, chart), m_owner(owner)
{
}

CQVElement* CQVAuxLineLabel::GetPrevious() const
{
    return m_owner;
}

CQVElement* CQVAuxLineLabel::GetNext() const
{
    return m_owner;
}

// Places the label on the last straight run of the line, even when that run is split by points in
// between.
CDPoint CQVAuxLineLabel::GetAnchorOrigin() const
{
    CDPoint point;
    if (m_owner == nullptr) {
        return point;
    }
    const std::vector<CDPoint>& p = m_owner->GetPoints();
    const size_t n = p.size();
    // Also keeps the unsigned n - 2 below from wrapping round.
    if (n < 2) {
        return point;
    }
    const CDPoint& r = p[n - 1];
    // Back over the points that continue the last straight run.
    size_t s = n - 2;
    // For (0,0), (0,1), (1,1), (2,1) the walk starts at index 2. The piece from (0,1) to (1,1) is
    // level with the last point, so s drops to 1; the vertical piece before it stops the walk. The
    // run is then (0,1) to (2,1).
    while (s > 0) {
        const CDPoint& from = p[s - 1];
        const CDPoint& to = p[s];
        const bool vertical = std::fabs(from.x - to.x) < kEps;
        const bool horizontal = std::fabs(from.y - to.y) < kEps;
        if ((vertical && std::fabs(to.x - r.x) < kEps) ||
            (horizontal && std::fabs(to.y - r.y) < kEps)) {
            --s;
        } else {
            break;
        }
    }
    // Comparisons with NaN are false and end the walk, so a bad point can still be one of the two
    // ends checked here.
    if (!IsFinite(p[s]) || !IsFinite(r)) {
        return point;
    }
    return PlaceOnSegment(point, p[s], r);
}

CQVElement* CQVAuxLineLabel::GetOwnerLine() const
{
    return m_owner;
}

}  // namespace ywx
