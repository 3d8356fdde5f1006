/*
 * Places and paints the marks of a box that links to another chart, with the linked chart's name
 * and number beside them. Side 0 is the drill-down mark, on the edge the chart's orientation
 * points to; side 1 is the mark towards the parent chart, on the opposite edge. DrawDrillMarks
 * takes each rectangle from GetDrillMarkRect, paints the style's mark kind into it, then lets
 * DrawDrillTexts put the texts where GetDrillTextRect says. Coordinates are chart units with y
 * growing downwards.
 */
#include <QBrush>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>

#include "boxes/BoxChartValues.h"
#include "boxes/CQVBox.h"
#include "boxes/content/CQVBoxLayoutInfo.h"
#include "boxes/content/ILayoutManager.h"
#include "boxes/style/CQVBoxStyle.h"
#include "entities/XChSubChart.h"
#include "model/XChPosition.h"
#include "model/XChart.h"
#include "platform/graphics/CGraphics.h"
#include "scene/CQVChart.h"
#include "scene/ChartDrawContext.h"
#include "scene/GdiLineOutput.h"
#include "scene/LinePainter.h"
#include "scene/TextDrawing.h"
#include "styles/CLineStyle.h"
#include "styles/CTextStyle.h"
#include "text/HFTargets.h"

namespace ywx {

namespace {

// A strip total below this counts as no strip, so a rounding remainder does not suppress a stub.
constexpr double kTolerance = 1e-6;
constexpr double kStubLength = 4.0 / 72;
// The part of a mark farthest from its box.
constexpr double kOuterDepth = 0.11;
constexpr double kArrowInset = 0.02;
constexpr double kArrowPen = 0.02;
constexpr double kLineArrowLength = 0.21;
constexpr double kLineArrowWidth = 0.06;
constexpr double kTriangleOutlineInset = 0.01;
constexpr double kTriangleLongInset = 0.11;
constexpr double kTriangleShortInset = 0.02;
constexpr double kCornerPen = 1.0 / 144;
constexpr double kTabInset = 0.005;
constexpr double kTabCornerDiameter = 0.06;
constexpr double kTabPen = 0.01;
// Taken off both ends of the tab's longer side, so that side must exceed 0.54 for the triangle to
// keep its shape: 0.79 leaves 0.25.
constexpr double kTabLongInset = 0.27;
constexpr double kTabShortInset = 0.06;
// A COLORREF keeps blue in its high byte and red in its low one; with three equal bytes the order
// does not matter here.
constexpr COLORREF kTabOutline = 0xD3D3D3;
constexpr COLORREF kWhite = 0xFFFFFF;
// Header and footer codes of the linked chart's name and number.
constexpr int32_t kNameCode = 11;
constexpr int32_t kNumberCode = 16;

// The chart's orientation is used as one of these values without conversion, and opposite
// directions add up to 3, which Opposite relies on. Renumbering them breaks both.
enum EDirection : int { kBelow = 0, kRight = 1, kLeft = 2, kAbove = 3 };

// Below (0) gives above (3), and right (1) gives left (2).
int Opposite(int direction)
{
    return 3 - direction;
}

COLORREF Invert(COLORREF c)
{
    // The mask keeps the unused top byte zero, so black gives 0xFFFFFF and still compares equal to
    // white.
    return (~c) & 0xFFFFFF;
}

CDRect Shrink(const CDRect& r, double dx, double dy)
{
    return CDRect(r.left + dx, r.top + dy, r.right - dx, r.bottom - dy);
}

// The part of the mark farthest from its box.
CDRect OuterPart(CDRect m, int direction)
{
    switch (direction) {
        case kBelow:
            // A mark from y 2.0 to 2.3 gives the part from 2.19 to 2.3. A mark shallower than
            // kOuterDepth would make the part reach back over the box.
            m.top = m.bottom - kOuterDepth;
            break;
        case kRight:
            m.left = m.right - kOuterDepth;
            break;
        case kLeft:
            m.right = m.left + kOuterDepth;
            break;
        default:
            m.bottom = m.top + kOuterDepth;
            break;
    }
    return m;
}

// Shrinks along the longer side by a and the shorter by b.
CDRect ShrinkSides(const CDRect& r, double longer, double shorter)
{
    // A square counts as wide. A mark 0.4 by 0.2 shrunk by 0.11 and 0.02 leaves 0.18 by 0.16, and
    // the same mark upright leaves 0.16 by 0.18.
    if (r.Width() >= r.Height()) {
        return Shrink(r, longer, shorter);
    }
    return Shrink(r, shorter, longer);
}

// A triangle in the rectangle: its base the side nearer the box, its apex the middle of the
// far side.
QPolygonF PointingTriangle(const CDRect& r, int direction)
{
    const double cx = (r.left + r.right) / 2;
    const double cy = (r.top + r.bottom) / 2;
    switch (direction) {
        case kBelow:
            return QPolygonF({{r.left, r.top}, {r.right, r.top}, {cx, r.bottom}});
        case kAbove:
            return QPolygonF({{r.left, r.bottom}, {r.right, r.bottom}, {cx, r.top}});
        case kRight:
            return QPolygonF({{r.left, r.top}, {r.left, r.bottom}, {r.right, cy}});
        default:
            return QPolygonF({{r.right, r.top}, {r.right, r.bottom}, {r.left, cy}});
    }
}

// The point on the box from which a mark hangs: the middle of the side that faces the direction.
CDPoint EdgeMiddle(const CDRect& r, int direction)
{
    switch (direction) {
        case kBelow:
            return {(r.left + r.right) / 2, r.bottom};
        case kRight:
            return {r.right, (r.top + r.bottom) / 2};
        case kLeft:
            return {r.left, (r.top + r.bottom) / 2};
        default:
            return {(r.left + r.right) / 2, r.top};
    }
}

// Maps (across, along) to chart space for a direction.
QPointF Oriented(const CDPoint& anchor, double across, double along, int direction)
{
    // Along grows away from the box in all four cases, so one set of points serves every
    // direction. Across is not mirrored, so a shape has to be symmetric about 0 to look alike on
    // each side. From anchor (3, 2), across 0.04 and along 0.08 give (3.04, 2.08) below and (3.08,
    // 2.04) to the right.
    switch (direction) {
        case kBelow:
            return {anchor.x + across, anchor.y + along};
        case kAbove:
            return {anchor.x + across, anchor.y - along};
        case kRight:
            return {anchor.x + along, anchor.y + across};
        default:
            return {anchor.x - along, anchor.y + across};
    }
}

// A closed path round the rectangle whose two corners away from the box are rounded.
QPainterPath TabPath(const CDRect& r, int direction)
{
    // Each direction sets two neighbouring flags in the table: a mark below the box rounds corners
    // 2 and 3, its bottom ones, and a mark to the right rounds 1 and 2.
    const double d = kTabCornerDiameter;
    // Corners clockwise from the top-left; which of them are rounded.
    const bool round[4] = {
        direction == kAbove || direction == kLeft, direction == kAbove || direction == kRight,
        direction == kBelow || direction == kRight, direction == kBelow || direction == kLeft};
    QPainterPath path;
    path.moveTo(r.left + (round[0] ? d / 2 : 0), r.top);
    path.lineTo(r.right - (round[1] ? d / 2 : 0), r.top);
    if (round[1]) {
        // Qt counts angles counter-clockwise from three o'clock, so 90 with a sweep of -90 runs
        // clockwise from the top of the circle to its right side. The line before it stops d / 2
        // short of the corner, exactly where the arc begins; anywhere else arcTo would add a
        // joining line.
        path.arcTo(QRectF(r.right - d, r.top, d, d), 90, -90);
    }
    path.lineTo(r.right, r.bottom - (round[2] ? d / 2 : 0));
    if (round[2]) {
        path.arcTo(QRectF(r.right - d, r.bottom - d, d, d), 0, -90);
    }
    path.lineTo(r.left + (round[3] ? d / 2 : 0), r.bottom);
    if (round[3]) {
        path.arcTo(QRectF(r.left, r.bottom - d, d, d), 270, -90);
    }
    path.lineTo(r.left, r.top + (round[0] ? d / 2 : 0));
    if (round[0]) {
        path.arcTo(QRectF(r.left, r.top, d, d), 180, -90);
    }
    path.closeSubpath();
    return path;
}

// The colour a draws outlines and triangles, b the ground behind them. The corner kinds read fill
// and leave their ground unpainted when it is false.
struct SMarkColours {
    COLORREF a = 0;
    COLORREF b = kWhite;
    bool fill = true;
};

// Takes both colours from the chart style, or from the effective style of a box when the chart
// style asks for that.
SMarkColours MarkColours(CQVBox& box, const CChartStyle& style, int kind)
{
    SMarkColours c;
    if (!boxchart::MarkOwnColours(style)) {
        c.a = boxchart::MarkLineColour(style);
        c.b = boxchart::MarkFillColour(style);
        return c;
    }
    CQVGroupBox* colourBox = box.FindFirstNonCoBox();
    if (!colourBox) {
        colourBox = &box;
    }
    const CQVBoxStyle effective = CQVBoxStyle::ConstructForBox(*colourBox, false);
    // A background of another kind has no single colour to compare with or reuse: the corner kinds
    // then assume white, and the others take the inverse of the line colour as their ground.
    const bool plain = effective.background.kind == CBackgroundValue::kSimpleColor;
    c.a = effective.lineColor;
    if (boxchart::IsCornerMarkKind(kind)) {
        const COLORREF fill = plain ? effective.background.color : kWhite;
        // A line in the colour of the fill would not show, so it is inverted: black on black
        // becomes white.
        if (c.a == fill) {
            c.a = Invert(fill);
        }
        c.fill = false;
        return c;
    }
    c.b = plain ? effective.background.color : Invert(c.a);
    return c;
}

// A null object, or one that is no sub-chart, gives an empty string, which DrawDrillTexts skips.
QString HeaderFooterValue(XObj* object, int32_t code)
{
    CHFTargetList* list = GetHFTargetList();
    auto* subChart = dynamic_cast<XChSubChart*>(object);
    if (!list || !subChart) {
        return {};
    }
    QString value;
    list->Expand(code, value, 0, subChart);
    return value;
}

}  // namespace

// Places the mark outside the box, touching the edge that the side faces and centred on it. The
// mark size is meant for a mark above or below: cx runs along the edge and cy away from it, so the
// two change places at the left and right. A mark of 0.4 by 0.2 below a box whose bottom middle is
// (3, 2) spans x 2.8 to 3.2 and y 2 to 2.2.
CDRect& CQVBox::GetDrillMarkRect(CDRect& out, int side, const ChartDrawContext* context) const
{
    const int orientation = m_chart ? m_chart->GetOrientation() : 0;
    const int d = side == 0 ? orientation : Opposite(orientation);
    CDRect r;
    GetRect(r, false);
    CChartStyle style(boxchart::kMaskMarkKind);
    if (m_chart) {
        m_chart->GetChartStyle(style);
    }
    // The corner kinds are placed by the decoration layout, whichever side is asked for.
    if (m_chart && boxchart::IsCornerMarkKind(boxchart::MarkKind(style))) {
        GetDecorationRect(&out, context, kDecorationDrill);
        return out;
    }
    const CDSize mark = m_chart ? m_chart->GetDrillMarkSize() : CDSize();
    const double w = mark.cx;
    const double h = mark.cy;
    const CDPoint m = EdgeMiddle(r, d);
    switch (d) {
        case kBelow:
            out = CDRect(m.x - w / 2, r.bottom, m.x + w / 2, r.bottom + h);
            break;
        case kRight:
            out = CDRect(r.right, m.y - w / 2, r.right + h, m.y + w / 2);
            break;
        case kLeft:
            out = CDRect(r.left - h, m.y - w / 2, r.left, m.y + w / 2);
            break;
        default:
            out = CDRect(m.x - w / 2, r.top - h, m.x + w / 2, r.top);
            break;
    }
    return out;
}

// Below and right depend on the drill-down flag, left and above on m_drillMarked. The vertical
// directions also need an empty strip; the horizontal ones ignore it.
double CQVBox::GetDrillStubLength(int direction) const
{
    // The active layout is asked before the layout manager, and a box with neither counts as
    // having no strip.
    const double strip0 = m_activeLayout    ? m_activeLayout->GetStripTotal(false)
                          : m_layoutManager ? m_layoutManager->GetStripTotal(false)
                                            : 0.0;
    bool stub = false;
    switch (direction) {
        case kBelow:
            stub = m_drillDown && strip0 < kTolerance;
            break;
        case kRight:
            stub = m_drillDown;
            break;
        case kLeft:
            stub = m_drillMarked;
            break;
        case kAbove:
            stub = m_drillMarked && strip0 < kTolerance;
            break;
        default:
            break;
    }
    return stub ? kStubLength : 0.0;
}

// Finds the room for one text in the band that runs from the box's edge out to m_drillMarkExtent,
// on one side of the mark. Place 0 is left of the mark or above it, place 1 right of it or below.
// With two texts each has its own place; a single text goes where the style says, and asking for a
// second one yields the cleared rectangle.
CDRect& CQVBox::GetDrillTextRect(CDRect& out, int side, const ChartDrawContext* context,
                                 const CChartStyle& style, bool second) const
{
    out = CDRect();
    if (!m_chart) {
        return out;
    }
    const int mode = boxchart::DrillTextMode(style);
    int place = 0;
    if (mode == boxchart::kDrillTextNameNumber || mode == boxchart::kDrillTextNumberName) {
        place = second ? 1 : 0;
    } else {
        if (second) {
            return out;
        }
        place = boxchart::DrillTextSide(style) != 0 ? 1 : 0;
    }
    const int orientation = m_chart->GetOrientation();
    // The stub is asked for the orientation, not for d, and counts only where d is below or right.
    // With the orientation above, side 1 hangs below the box, and the answer then rests on
    // m_drillMarked, the flag of that side; asking for d would test the drill-down flag instead.
    const double s = GetDrillStubLength(orientation);
    const int d = side == 0 ? orientation : Opposite(orientation);
    CDRect r;
    GetRect(r, false);
    CDRect m;
    if (boxchart::IsCornerMarkKind(boxchart::MarkKind(style))) {
        // A corner mark takes no room at the edge, so an empty rectangle at the edge's middle
        // stands for it and splits the band into two halves.
        const CDPoint middle = EdgeMiddle(r, d);
        m = CDRect(middle.x, middle.y, middle.x, middle.y);
    } else {
        GetDrillMarkRect(m, side, context);
    }
    const double e = m_drillMarkExtent;
    switch (d) {
        case kBelow:
            // For a box from x 1 to 5 with its bottom at 2, a mark from 2.8 to 3.2, extent 0.3 and
            // no stub, place 0 is x 1 to 2.8 and place 1 is x 3.2 to 5, both from y 2 to 2.3.
            out = place == 0 ? CDRect(r.left, r.bottom + s, m.left, r.bottom + e)
                             : CDRect(m.right, r.bottom + s, r.right, r.bottom + e);
            break;
        case kRight:
            out = place == 0 ? CDRect(r.right + s, r.top, r.right + e, m.top)
                             : CDRect(r.right + s, m.bottom, r.right + e, r.bottom);
            break;
        case kLeft:
            out = place == 0 ? CDRect(r.left - e, r.top, r.left, m.top)
                             : CDRect(r.left - e, m.bottom, r.left, r.bottom);
            break;
        default:
            out = place == 0 ? CDRect(r.left, r.top - e, m.left, r.top)
                             : CDRect(m.right, r.top - e, r.right, r.top);
            break;
    }
    return out;
}

void CQVBox::GetDrillTexts(int side, const CChartStyle& style, QString& first,
                           QString& second) const
{
    // Both are cleared first, so a mode with one text or none leaves the rest empty.
    first.clear();
    second.clear();
    // Keeps the drill-down target alive until its values are read, since linked is only a raw
    // pointer.
    XPtr<XObj> holder;
    XObj* linked = nullptr;
    if (side == 0) {
        holder = GetDrillDownTarget();
        linked = holder.Get();
    } else if (m_chart) {
        linked = m_chart->GetParentChart();
    }
    switch (boxchart::DrillTextMode(style)) {
        case boxchart::kDrillTextName:
            first = HeaderFooterValue(linked, kNameCode);
            break;
        case boxchart::kDrillTextNumber:
            first = HeaderFooterValue(linked, kNumberCode);
            break;
        case boxchart::kDrillTextNameNumber:
            // The order here has to match GetDrillTextRect, which gives the first text place 0 and
            // the second place 1.
            first = HeaderFooterValue(linked, kNameCode);
            second = HeaderFooterValue(linked, kNumberCode);
            break;
        case boxchart::kDrillTextNumberName:
            first = HeaderFooterValue(linked, kNumberCode);
            second = HeaderFooterValue(linked, kNameCode);
            break;
        default:
            break;
    }
}

void CQVBox::DrawDrillTexts(qvplatform::CGraphics& g, ChartDrawContext* context,
                            const CChartStyle& style, int side)
{
    if (!m_chart || boxchart::DrillTextMode(style) == boxchart::kNoDrillTexts) {
        return;
    }
    QString first;
    QString second;
    GetDrillTexts(side, style, first, second);
    CTextStyle text(CTextStyle::kAllFieldsMask);
    if (XChart* model = m_chart->GetModelChart()) {
        model->GetTextStyle(text);
    }
    const QString* texts[2] = {&first, &second};
    for (int i = 0; i < 2; ++i) {
        // A text that is empty does not free its place: the other one stays where the mode puts
        // it.
        if (texts[i]->isEmpty()) {
            continue;
        }
        CDRect r;
        GetDrillTextRect(r, side, context, style, i == 1);
        DrawStyledText(g, context, *texts[i], r.ToRectF(), text, nullptr, true, -1, false);
    }
}

// Works out the style and colours once, then draws each side whose flag is set, side 0 first.
void CQVBox::DrawDrillMarks(qvplatform::CGraphics& g, ChartDrawContext* context)
{
    if (!m_chart) {
        return;
    }
    // Printed, scaled and exported output follows the chart's print switch; the screen the
    // decoration switches.
    const bool output = context && (context->page != nullptr || context->IsOutput());
    const bool decorations = m_chart->GetDecorationSwitch1() && m_chart->GetDecorationSwitch2();
    const bool draw = output ? m_chart->PrintsDrillMarks() : decorations;
    if (!draw || !(m_drillDown || m_drillMarked)) {
        return;
    }
    CChartStyle style(CChartStyle::kAllFieldsMask);
    m_chart->GetChartStyle(style);
    const int kind = boxchart::MarkKind(style);
    const SMarkColours colours = MarkColours(*this, style, kind);
    const QColor a = ColourFromRef(colours.a);
    const QColor b = ColourFromRef(colours.b);
    QPainter& p = g.Painter();
    const int orientation = m_chart->GetOrientation();
    CDRect box;
    GetRect(box, false);

    for (int side = 0; side < 2; ++side) {
        if ((side == 0 && !m_drillDown) || (side == 1 && !m_drillMarked)) {
            continue;
        }
        const int d = side == 0 ? orientation : Opposite(orientation);
        CDRect m;
        GetDrillMarkRect(m, side, context);
        const CDPoint anchor = EdgeMiddle(box, d);
        // The kinds change the pen and brush, and smoothing is switched on, so the painter's state
        // is kept for each side.
        p.save();
        p.setRenderHint(QPainter::Antialiasing, true);
        switch (kind) {
            case 0: {
                const CDRect outer = OuterPart(m, d);
                p.fillRect(outer.ToRectF(), a);
                p.fillRect(Shrink(outer, kArrowInset, kArrowInset).ToRectF(), b);
                // Points as across and along: a shaft 0.08 wide from 0.01 to 0.08 off the edge,
                // then a head 0.14 wide that narrows to its tip at 0.16. Below an edge at y 2 the
                // tip lies at 2.16.
                static constexpr double kArrow[7][2] = {{-0.04, 0.01}, {0.04, 0.01}, {0.04, 0.08},
                                                        {0.07, 0.08},  {0, 0.16},    {-0.07, 0.08},
                                                        {-0.04, 0.08}};
                QPolygonF arrow;
                for (const auto& pt : kArrow) {
                    arrow << Oriented(anchor, pt[0], pt[1], d);
                }
                QPen pen(a, kArrowPen);
                pen.setJoinStyle(Qt::RoundJoin);
                p.setPen(pen);
                p.setBrush(b);
                p.drawPolygon(arrow);
                break;
            }
            case 1: {
                const CDRect outer = OuterPart(m, d);
                p.fillRect(outer.ToRectF(), a);
                p.fillRect(Shrink(outer, kArrowInset, kArrowInset).ToRectF(), b);
                CLineStyle line(CLineStyle::kAllFieldsMask);
                line.color = colours.a;
                line.width = kLineArrowWidth;
                line.endArrow.kind = CArrowFormat::kArrowHead;
                // Across is 0, so the line runs straight out from the edge's middle: from y 2 to
                // 2.21 for a mark below.
                const QPointF end = Oriented(anchor, 0, kLineArrowLength, d);
                DrawLineSegment(g, context, anchor, CDPoint(end.x(), end.y()), line, nullptr,
                                kLineDrawLine, false, false);
                break;
            }
            case 2: {
                // The inset is half the pen's width, so the outer edge of the outline falls on the
                // mark's rectangle and not beyond it.
                const CDRect frame = Shrink(m, kTriangleOutlineInset, kTriangleOutlineInset);
                p.setPen(QPen(a, kArrowPen));
                p.setBrush(b);
                p.drawRect(frame.ToRectF());
                p.setPen(Qt::NoPen);
                p.setBrush(a);
                p.drawPolygon(
                    PointingTriangle(ShrinkSides(m, kTriangleLongInset, kTriangleShortInset), d));
                break;
            }
            case 3:
            case 4: {
                const CDPoint origin = GetOrigin();
                // A mark that would start left of the box's origin or above it is left out. The
                // break leaves only the switch, so the painter is still restored and the texts are
                // drawn.
                if (m.left < origin.x || m.top < origin.y) {
                    break;
                }
                // Only the chart's colours bring a ground with them; with the box's own, the mark
                // is drawn over what is already there.
                if (colours.fill && !boxchart::MarkOwnColours(style)) {
                    p.fillRect(m.ToRectF(), b);
                }
                p.setPen(QPen(a, kCornerPen));
                p.setBrush(Qt::NoBrush);
                p.drawRect(m.ToRectF());
                // A quarter of the height stays free above and below the triangle and an eighth of
                // the width at either side: 0.04 and 0.02 for a mark 0.16 square, besides what the
                // points allow for the pen.
                const double hq = m.Height() / 4;
                const double w8 = m.Width() / 8;
                const double cx = (m.left + m.right) / 2;
                QPolygonF triangle;
                // Side 0 points down and side 1 up, whatever the orientation.
                if (side == 0) {
                    triangle << QPointF(cx, m.bottom - kCornerPen - hq)
                             << QPointF(m.left + kCornerPen + w8, m.top + kCornerPen + hq)
                             << QPointF(m.right - kCornerPen - w8, m.top + kCornerPen + hq);
                } else {
                    triangle << QPointF(cx, m.top + hq)
                             << QPointF(m.left + w8, m.bottom - kCornerPen - hq)
                             << QPointF(m.right - w8, m.bottom - kCornerPen - hq);
                }
                p.setPen(Qt::NoPen);
                p.setBrush(a);
                p.drawPolygon(triangle);
                break;
            }
            case 5: {
                // Half the tab's pen width again, which keeps the outline within the mark.
                const CDRect tab = Shrink(m, kTabInset, kTabInset);
                const QPainterPath path = TabPath(tab, d);
                p.setPen(QPen(ColourFromRef(kTabOutline), kTabPen));
                p.setBrush(b);
                p.drawPath(path);
                p.setPen(Qt::NoPen);
                p.setBrush(a);
                p.drawPolygon(PointingTriangle(ShrinkSides(tab, kTabLongInset, kTabShortInset), d));
                break;
            }
            // An unknown kind paints no mark, but its texts are still drawn.
            default:
                break;
        }
        p.restore();
        // Drawn after the restore, so the texts do not inherit the mark's pen and brush.
        DrawDrillTexts(g, context, style, side);
    }
}

}  // namespace ywx
