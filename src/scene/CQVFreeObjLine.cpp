/*
 * Derives a straight line's two ends from its drawing's rectangle and a direction code, then
 * hit-tests and draws it. Recalc reads the model and sets ends, width, orientation flags and
 * bounds; the hit tests and Draw work from these kept values, so Recalc has to run first and again
 * after a change to the drawing. OffsetBy moves everything together: Recalc uses it for the
 * anchor, Draw for a passing page-scale move. An owned label follows these moves, widens the
 * bounds and is drawn in a pass of its own.
 */
#include "scene/CQVFreeObjLine.h"

#include <cmath>

#include "core/XIterator.h"
#include "entities/XChDrawing.h"
#include "platform/graphics/CGraphics.h"
#include "scene/CQVChart.h"
#include "scene/CQVLineLabel.h"
#include "scene/ChartDrawContext.h"
#include "scene/LinePainter.h"
#include "scene/SelectionMark.h"
#include "styles/CDrawingStyle.h"
#include "styles/CLineStyle.h"
#include "styles/CShadowStyle.h"
#include "styles/ShadowOffset.h"

namespace ywx {

namespace {

[[maybe_unused]] constexpr double kEps = 1e-6;
constexpr int kTolerancePixels = 3;
constexpr uint32_t kRectFields = CDrawingStyle::kMaskLeft | CDrawingStyle::kMaskTop |
                                 CDrawingStyle::kMaskRight | CDrawingStyle::kMaskBottom;

// The drawing's stored rectangle; a rectangle that is not finite counts as empty.
CDRect StoredRect(XChDrawing* drawing)
{
    CDrawingStyle style(kRectFields);
    if (drawing == nullptr || !drawing->GetDrawingStyle(style)) {
        return {};
    }
    const CDRect rect(style.left, style.top, style.right, style.bottom);
    if (!std::isfinite(rect.left) || !std::isfinite(rect.top) || !std::isfinite(rect.right) ||
        !std::isfinite(rect.bottom)) {
        return {};
    }
    return rect;
}

// The first label drawing bound to the drawing; null for none.
XChDrawing* FindLabelDrawing(XChDrawing* drawing)
{
    XPtr<XIterator> bound;
    if (drawing == nullptr || !drawing->GetBoundDrawings(bound) || bound.IsNull()) {
        return nullptr;
    }
    bound->Reset();
    XPtr<XObj> item;
    while (bound->Next(item)) {
        auto* candidate = dynamic_cast<XChDrawing*>(item.Get());
        if (candidate != nullptr && candidate != drawing &&
            candidate->GetDrawingType() == kDrawingLineLabel) {
            return candidate;
        }
    }
    return nullptr;
}

// The filter that GetPrevious and GetNext hand to Neighbour. A null element gives false, and a
// class derived from the free line would pass as well.
bool IsFreeLine(const CQVElement* element)
{
    return dynamic_cast<const CQVFreeObjLine*>(element) != nullptr;
}

// Three device pixels in chart units; nothing without a context.
CDPoint Tolerance(ChartDrawContext* context)
{
    return context != nullptr ? context->DeviceToChart(kTolerancePixels, kTolerancePixels)
                              : CDPoint();
}

}  // namespace

CQVFreeObjLine::CQVFreeObjLine(XChDrawing* drawing, CQVChart* chart, bool pageObject)
    : CQVFreeObj(drawing, chart, pageObject)
{
    if (XChDrawing* label = FindLabelDrawing(drawing)) {
        m_label = std::make_unique<CQVFreeLineLabel>(label, this, chart);
        if (chart != nullptr) {
            chart->SetHasFreeLineLabels(true);
        }
    }
}

// Defined here because the header only forward-declares the label class, and destroying the
// unique_ptr needs its full type.
CQVFreeObjLine::~CQVFreeObjLine() = default;

CQVLineLabel* CQVFreeObjLine::GetLineLabel() const
{
    return m_label.get();
}

// ---- Geometry ----

void CQVFreeObjLine::Recalc()
{
    XChDrawing* drawing = GetDrawing();
    CLineStyle line(CLineStyle::kAllFieldsMask);
    CShadowStyle shadow(CShadowStyle::kAllFieldsMask);
    const bool hasLine = drawing != nullptr && drawing->GetLineStyle(line);
    const bool hasShadow = drawing != nullptr && drawing->GetLineShadowStyle(shadow);
    // A width that is unset or not finite counts as 0; such a line still gets bounds from
    // kMinWidth and can be picked through the pixel tolerance.
    m_width = hasLine && (line.mask & CLineStyle::kMaskWidth) && std::isfinite(line.width)
                  ? line.width
                  : 0.0;
    const CDRect rect = StoredRect(drawing);
    // Starting again from the bare rectangle keeps the growth by width, shadow and label from
    // adding up over repeated calls.
    m_bounds = rect;

    // A code the table does not know leaves the ends and the flags as they were.
    const int direction = hasLine && (line.mask & CLineStyle::kMaskDirection) ? line.direction : 0;
    const auto place = [this](double x0, double y0, double x1, double y1, bool horizontal,
                              bool vertical) {
        m_start = CDPoint(x0, y0);
        m_end = CDPoint(x1, y1);
        m_horizontal = horizontal;
        m_vertical = vertical;
    };
    // For a rectangle from (1, 1) to (3, 2), code 2 runs from (1, 2) to (3, 1), and code 4 from
    // (3, 1) back to (1, 1) with the horizontal flag set. An unset direction is 0 and is treated
    // like code 1.
    switch (direction) {
        case 0:
        case kTopLeftToBottomRight:
            place(rect.left, rect.top, rect.right, rect.bottom, false, false);
            break;
        case kBottomLeftToTopRight:
            place(rect.left, rect.bottom, rect.right, rect.top, false, false);
            break;
        case kAlongTop:
            place(rect.left, rect.top, rect.right, rect.top, true, false);
            break;
        case kAlongTopBackwards:
            place(rect.right, rect.top, rect.left, rect.top, true, false);
            break;
        case kDownLeft:
            place(rect.left, rect.top, rect.left, rect.bottom, false, true);
            break;
        case kUpLeft:
            place(rect.left, rect.bottom, rect.left, rect.top, false, true);
            break;
        case kBottomRightToTopLeft:
            place(rect.right, rect.bottom, rect.left, rect.top, false, false);
            break;
        case kTopRightToBottomLeft:
            place(rect.right, rect.top, rect.left, rect.bottom, false, false);
            break;
        default:
            break;
    }

    // Free lines are placed at their anchor but never kept on the page.
    if (IsPlacementEnabled()) {
        OffsetBy(GetAnchorOrigin());
    }
    // The bounds grow by the whole width on every side, but by at least 1/72: a width of 0.01
    // gives about 0.0139, one of 0.05 gives 0.05. This keeps a thin level line from having bounds
    // without height.
    const double w = m_width > kMinWidth ? m_width : kMinWidth;
    m_bounds.Inflate(w, w);
    if (hasShadow && shadow.style != CShadowStyle::kShadowNone) {
        const CDPoint offset = ShadowOffset(shadow);
        // Only the side the shadow falls on moves out, since the line itself stays put: an offset
        // of (0.05, -0.03) shifts the right edge by 0.05 and the top edge up by 0.03.
        if (std::isfinite(offset.x) && std::isfinite(offset.y)) {
            (offset.x >= 0 ? m_bounds.right : m_bounds.left) += offset.x;
            (offset.y >= 0 ? m_bounds.bottom : m_bounds.top) += offset.y;
        }
    }
    // The label comes last, when the line's ends have their final place. Its rectangle joins the
    // bounds because Draw tests the same bounds for visibility in the label pass too.
    if (m_label != nullptr) {
        m_label->Recalc();
        CDRect label;
        m_label->GetRect(label);
        m_bounds.UnionWith(label);
    }
}

void CQVFreeObjLine::OffsetBy(const CDPoint& delta)
{
    m_bounds.Offset(delta.x, delta.y);
    m_start.x += delta.x;
    m_start.y += delta.y;
    m_end.x += delta.x;
    m_end.y += delta.y;
    if (m_label != nullptr) {
        m_label->OffsetBy(delta);
    }
}

// ---- Element ----

bool CQVFreeObjLine::GetSelectionMark(SelectionMark& mark) const
{
    CLineStyle line(CLineStyle::kAllFieldsMask);
    if (GetDrawing() == nullptr || !GetDrawing()->GetLineStyle(line)) {
        line = CLineStyle(CLineStyle::kAllFieldsMask);
    }
    mark.kind = SelectionMark::kLine;
    // The ends go in unsorted, so the mark's rectangle may run right to left or bottom to top and
    // still tells start from end.
    mark.rect = CDRect(m_start.x, m_start.y, m_end.x, m_end.y);
    mark.lineWidth = line.width;
    mark.lineColour = line.color;
    return true;
}

bool CQVFreeObjLine::ContainsPoint(const CDPoint& point, ChartDrawContext* context)
{
    const CDPoint t = Tolerance(context);
    const double h = m_width / 2 + t.x;
    CDRect area(m_start.x, m_start.y, m_end.x, m_end.y);
    area.Normalize();
    // Both sides have to be tiny, as a level or upright line has one side of zero and can still be
    // hit.
    if (area.Width() < kEps && area.Height() < kEps) {
        return false;
    }
    // The grown box also cuts the test off near the ends; the distance formula below is for an
    // endless line.
    area.Inflate(h, h);
    if (!area.PtInRect(point)) {
        return false;
    }
    if (m_horizontal || m_vertical) {
        return true;
    }
    // The point's distance from the line through the two ends, squared on both sides.
    const double ax = m_start.x - point.x;
    const double ay = m_start.y - point.y;
    const double bx = m_end.x - point.x;
    const double by = m_end.y - point.y;
    // The cross product divided by the line's length is the point's distance. Ends (0, 0) and (4,
    // 3) with point (2, 1) give a cross of 2 and a squared length of 25, so a distance of 0.4: the
    // point is hit when h is at least that.
    const double cross = ay * bx - ax * by;
    const double dy = by - ay;
    const double dx = ax - bx;
    return cross * cross <= h * h * (dy * dy + dx * dx);
}

bool CQVFreeObjLine::IsInsideRect(const CDRect& rect, ChartDrawContext* /*context*/)
{
    return rect.PtInRect(m_start) && rect.PtInRect(m_end);
}

int CQVFreeObjLine::HitHandle(const CDPoint& point, ChartDrawContext* context)
{
    if (!m_selected || context == nullptr) {
        return 0;
    }
    // The handles of the rectangle the ends span as they lie: the first at the start, the
    // fifth at the end.
    const CDPoint half = Tolerance(context);
    const CDRect ends(m_start.x, m_start.y, m_end.x, m_end.y);
    // The start is tested first and so wins where the two handles of a short line overlap.
    if (GetHandleRect(ends, half, kHandleStart).PtInRect(point)) {
        return kHandleStart;
    }
    return GetHandleRect(ends, half, kHandleEnd).PtInRect(point) ? kHandleEnd : 0;
}

std::unique_ptr<CElHitTestInfo> CQVFreeObjLine::HitTest(const CDPoint& /*point*/, int mode,
                                                        ChartDrawContext* /*context*/)
{
    return std::make_unique<CElHitTestInfo>(mode);
}

void CQVFreeObjLine::Draw(qvplatform::CGraphics& g, ChartDrawContext* context)
{
    const int pass = context != nullptr ? context->pass : kPassTreeBoxes;
    const bool labelPass = pass == kPassAuxLineLabels;
    if (labelPass && m_label == nullptr) {
        return;
    }
    // Under the page print scale the line keeps its page anchor; its label follows in the
    // label pass by its own move.
    CDPoint moved;
    double scale = 1.0;
    if (context != nullptr && context->freeObjectsScaled && !labelPass && m_chart != nullptr &&
        m_chart->GetFreeObjectPrintScale(scale)) {
        PageScaleOffset(moved, scale);
        // Moves line, bounds and label for this call only. The visibility test below sees the
        // moved bounds, and the opposite move at the end restores them, so a return added in
        // between would leave the line displaced.
        OffsetBy(moved);
    }
    if (IsAnchorBoxShown() && g.IsVisible(m_bounds.ToRectF().normalized())) {
        if (labelPass) {
            m_label->Draw(g, context);
        } else {
            XChDrawing* drawing = GetDrawing();
            CLineStyle line(CLineStyle::kAllFieldsMask);
            CShadowStyle shadow(CShadowStyle::kAllFieldsMask);
            if (drawing != nullptr) {
                drawing->GetLineStyle(line);
            }
            const bool hasShadow = drawing != nullptr && drawing->GetLineShadowStyle(shadow);
            DrawLineSegment(g, context, m_start, m_end, line, hasShadow ? &shadow : nullptr,
                            kLineDrawAll, false, false);
        }
    }
    if (moved.x != 0.0 || moved.y != 0.0) {
        OffsetBy(CDPoint(-moved.x, -moved.y));
    }
}

CQVElement* CQVFreeObjLine::GetPrevious() const
{
    return Neighbour(false, &IsFreeLine);
}

CQVElement* CQVFreeObjLine::GetNext() const
{
    return Neighbour(true, &IsFreeLine);
}

}  // namespace ywx
