/*
 * Paints the tree of boxes in a chart. CQVGroupBox::Draw walks the tree from one box with its own
 * stack: a box draws its own part, then its children are drawn, then its closing part with the
 * group frame. ChartDrawContext carries the current pass, and each box decides from it whether to
 * draw connectors, a shadow, its body or nothing. CQVBox paints the body first, then contents,
 * buttons, drill marks and the comment mark over it. Buttons are placed in chart units but painted
 * in whole device pixels, so their rectangle must be worked out before the surface is switched.
 */
#include <QPainter>
#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <optional>

#include "boxes/BoxChartValues.h"
#include "boxes/BoxDrawing.h"
#include "boxes/BoxPaintSupport.h"
#include "boxes/CQVBox.h"
#include "boxes/content/BoxContentPainter.h"
#include "boxes/style/CQVBoxStyle.h"
#include "core/CDataUnknown.h"
#include "core/XIterator.h"
#include "entities/XChDrawing.h"
#include "model/XChPosition.h"
#include "model/XChart.h"
#include "platform/graphics/CGraphics.h"
#include "scene/CQVChart.h"
#include "scene/ChartDrawContext.h"
#include "scene/GdiLineOutput.h"
#include "scene/IChartDrawView.h"
#include "scene/TextDrawing.h"
#include "styles/CChartStyle.h"
#include "styles/CTextStyle.h"
#include "util/StringTable.h"

namespace ywx {

using qvplatform::CGraphics;
using qvplatform::CGraphicsStateScope;

namespace {

// A dimension times the zoom below this is too small to show anything but a filled rectangle.
constexpr double kTinyExtent = 0.1;
// Decorations show at this zoom or above, or on a box at least this many pixels each way.
constexpr double kDecorationZoom = 0.5;
constexpr double kDecorationPixels = 20.0;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kColourBits = 0xFFFFFF;
// One point as a fraction of a chart unit; the list paddings below are three and four of these.
constexpr double kPoint = 1.0 / 72;
constexpr double kListTopPadding = 3.0 / 72;
constexpr double kListHeightPadding = 4.0 / 72;
constexpr double kListIndent = 0.15;
constexpr float kCommentMark = 0.1f;
constexpr double kTolerance = 1e-6;
// The "Also reports to:" button: dots and arrow scale with its height.
constexpr int kButtonDotDivisor = 9;

// Overview drawing shows no interactive marks.
bool SuppressesMarks(const ChartDrawContext* context)
{
    // The context is read without a null test, so callers test it first.
    return context->overview;
}

// Edges count as inside, so a rectangle that only touches the visible area, or has no width or
// height, still passes.
bool Intersects(const QRectF& visible, const CDRect& r)
{
    return r.left <= visible.right() && visible.left() <= r.right && r.top <= visible.bottom() &&
           visible.top() <= r.bottom;
}

// A chart size in device pixels through the view: the view converts device points to chart
// points, so the inverse of its scale gives pixels.
bool ChartSizeToPixels(IChartDrawView& view, const CDSize& size, double& w, double& h)
{
    // Two device points 100 pixels apart are converted and only their difference is used, so the
    // scroll position cancels out. If 100 pixels cover 2 chart units, a width of 0.5 gives 0.5 *
    // 100 / 2 = 25 pixels.
    constexpr int kProbe = 100;
    const CDPoint o = view.DevicePointToChart(QPoint(0, 0));
    const CDPoint p = view.DevicePointToChart(QPoint(kProbe, kProbe));
    const double dx = p.x - o.x;
    const double dy = p.y - o.y;
    // Guards the divisions below. Written as a negated comparison so that NaN is refused as well
    // as zero.
    if (!(std::fabs(dx) > 0) || !(std::fabs(dy) > 0)) {
        return false;
    }
    w = size.cx * kProbe / std::fabs(dx);
    h = size.cy * kProbe / std::fabs(dy);
    return true;
}

// Colours for a button face and the symbol on it. ButtonColours keeps the two different, so the
// symbol can't vanish into the face.
struct SButtonColours {
    QColor fill;
    QColor line;
};

SButtonColours ButtonColours(const CQVBoxStyle& style)
{
    // Only a plain colour can be taken over for the face; a box with any other kind of background
    // gets a white one.
    const COLORREF fill = style.background.kind == CBackgroundValue::kSimpleColor
                              ? (style.background.color & kColourBits)
                              : kWhite;
    COLORREF line = style.lineColor & kColourBits;
    if (line == fill) {
        // The complement within the 24 colour bits always differs from the fill: a white line on a
        // white face, 0xFFFFFF, becomes 0x000000.
        line = ~line & kColourBits;
    }
    return {ColourFromRef(fill), ColourFromRef(line)};
}

// The buttons show only on the screen, outside the overview, with the chart's decorations on.
bool ButtonsShown(const ChartDrawContext* context, const CQVChart* chart)
{
    // The order matters: the context and chart are tested for null before they are used. Callers
    // rely on a true result to use both without testing again.
    return context != nullptr && !SuppressesMarks(context) && !context->offScreen &&
           !context->hideSelection && chart != nullptr && chart->GetModelChart() != nullptr &&
           DecorationsOn(chart);
}

// Switches the surface to whole device pixels with the world transform reset.
void ToDevicePixels(CGraphics& g)
{
    // After this, chart coordinates no longer land where they belong. Map them to pixels
    // beforehand, and restore the surface's state afterwards.
    g.SetPageUnit(qvplatform::kUnitPixel);
    g.SetPageScale(1);
    g.ResetTransform();
    g.Painter().setRenderHint(QPainter::Antialiasing, false);
}

// A decoration button of the kind in whole device pixels, its bottom-right corner on the box's
// decoration point.
QRect DeviceButtonRect(CGraphics& g, const CQVBox& box, const ChartDrawContext* context, int kind)
{
    CDPoint corner;
    box.GetDecorationPoint(&corner, false, kind);
    QSize size;
    box.GetButtonSizeOnDevice(&size, context, kind);
    // Needs the chart's transform still in place, so this must run before ToDevicePixels.
    const QPointF device = g.GetDeviceTransform().map(QPointF(corner.x, corner.y));
    // Only the corner is rounded; the size is already whole, so the button keeps its size wherever
    // it falls. A corner at (100.4, 50.6) with a 9 by 9 button gives right 100, bottom 51 and a
    // top left of (91, 42).
    const int right = static_cast<int>(std::lround(device.x()));
    const int bottom = static_cast<int>(std::lround(device.y()));
    return {right - size.width(), bottom - size.height(), size.width(), size.height()};
}

// Switches the surface to device pixels and paints the framed face of a button in the box's
// colours, which it returns for the symbol on the face. The caller keeps the surface's state.
SButtonColours DrawButtonFace(CGraphics& g, const CQVBox& box, const QRect& button)
{
    const SButtonColours colours = ButtonColours(CQVBoxStyle::ConstructForBox(box, false));
    ToDevicePixels(g);
    QPainter& painter = g.Painter();
    QPen pen(colours.line);
    // Width 0 is Qt's cosmetic pen, one pixel wide under any transform.
    pen.setWidth(0);
    painter.setPen(pen);
    painter.setBrush(colours.fill);
    // An outline drawn by QPainter reaches one pixel past the rectangle's width and height, so
    // both are cut by one to keep the frame within the button.
    painter.drawRect(button.adjusted(0, 0, -1, -1));
    return colours;
}

// A line with a filled arrow head at its end.
void DrawArrowLine(QPainter& painter, const QPointF& from, const QPointF& to, const QColor& colour,
                   double width)
{
    // The head is twice the line width, both in length and in full height: a width of 0.025 gives
    // a head of 0.05 by 0.05.
    const double head = width * 2;
    QPointF tip = to;
    // Only the horizontal direction is looked at, so the head points straight left or right and
    // suits level lines only.
    const double dir = to.x() >= from.x() ? 1.0 : -1.0;
    const QPointF base(tip.x() - dir * head, tip.y());
    QPen pen(colour);
    pen.setWidthF(width);
    // The shaft stops at the base of the head and a flat cap adds nothing to it, so the thick line
    // doesn't blunt the tip.
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    painter.drawLine(from, base);
    painter.setPen(Qt::NoPen);
    // The brush stays set on return; a caller that wants unfilled shapes next has to clear it.
    painter.setBrush(colour);
    painter.drawPolygon(QPolygonF(
        {tip, QPointF(base.x(), base.y() - head / 2), QPointF(base.x(), base.y() + head / 2)}));
}

}  // namespace

// Sorts the texts in place and tells in order where each came from: order[i] is the old index of
// the text now at i. The texts "b", "a" become "a", "b" with order 1, 0. Whatever order held
// before is overwritten.
void SortTextsWithIndex(QStringList& texts, std::vector<int>& order)
{
    const int n = static_cast<int>(texts.size());
    order.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        order[static_cast<size_t>(i)] = i;
    }
    // A stable sort keeps equal texts in their first order, as exchanging neighbours does.
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return texts[a].compare(texts[b]) < 0; });
    // The comparison reads texts by old index, so the sorted list is built apart and replaces
    // texts only at the end.
    QStringList sorted;
    sorted.reserve(n);
    for (int index : order) {
        sorted.push_back(texts[index]);
    }
    texts = sorted;
}

// Gives 0 for a null object and for one that has no data object, so callers can't tell these from
// an object with no state bits set.
int GetObjectStateBits(XObj* object)
{
    if (object == nullptr) {
        return 0;
    }
    XPtr<XObj> hold(object);
    CDataUnknown* data = object->AsDataObject();
    return data != nullptr ? static_cast<int>(data->GetStateBits()) : 0;
}

// ---- The walk ----

void CQVGroupBox::Draw(CGraphics& g, ChartDrawContext* context)
{
    // The visible area is read once here and handed to each box in the walk.
    const QRectF visible = g.GetClipBounds();
    struct SFrame {
        CQVGroupBox* box;
        size_t next;
        bool inFreeForm;
    };
    // One frame for each box whose children are still being drawn, with the index of the next
    // child. Depth is held here rather than in recursive calls.
    std::vector<SFrame> stack;
    const auto enter = [&](CQVGroupBox* box, bool inFreeForm) {
        box->DrawOwnPart(g, context, visible, inFreeForm);
        if (box->DrawsChildren(context) && !box->GetChildren().empty()) {
            stack.push_back({box, 0, inFreeForm});
        } else {
            // A box with no children to draw gets its closing part at once, so both parts run
            // exactly once for each box entered.
            box->DrawAfterChildren(g, context, visible);
        }
    };
    // Above the walk the answer is asked once; below it each box adds its own routing.
    enter(this, IsInFreeFormBranch());
    while (!stack.empty()) {
        SFrame& top = stack.back();
        const std::vector<CQVGroupBox*>& children = top.box->GetChildren();
        if (top.next < children.size()) {
            // The index moves on before enter runs, because enter may push a frame and move the
            // stack's storage, which leaves top dangling. Hence also the immediate continue.
            CQVGroupBox* child = children[top.next++];
            // Once a branch is free-form, all boxes below it are too, so the flag is only ever
            // switched on while going down.
            enter(child, top.inFreeForm || child->HasFreeFormRouting());
            continue;
        }
        // Copied out before the pop, which ends the life of the frame that top refers to.
        CQVGroupBox* done = top.box;
        stack.pop_back();
        done->DrawAfterChildren(g, context, visible);
    }
}

void CQVGroupBox::DrawOwnPart(CGraphics& g, ChartDrawContext* context, const QRectF& /*visible*/,
                              bool /*inFreeForm*/)
{
    // Connectors belong to the line pass alone; without a context nothing is drawn here.
    if (context != nullptr && context->IsLinePass() && !context->skipConnectors &&
        GetConnector().GetSegmentCount() > 0) {
        GetConnector().DrawSegments(g, context);
    }
}

void CQVGroupBox::DrawAfterChildren(CGraphics& g, ChartDrawContext* context, const QRectF& visible)
{
    if (context != nullptr && GetGroupFrameSource() != kGroupFrameNone) {
        DrawGroupFrame(g, context, visible);
    }
}

void CQVGroupBox::DrawGroupFrame(CGraphics& g, ChartDrawContext* context, const QRectF& visible)
{
    const CDRect& frame = GetGroupFrameRect();
    if (!Intersects(visible, frame)) {
        return;
    }
    CQVBoxStyle style = CQVBoxStyle::ConstructForBox(*this, true);
    style.shapeAndShadow = 1;
    style.frameOnly = 1;
    // The frame stands for one box around the boxes it holds: its shadow falls outside it,
    // never on the boxes inside or into the gaps between them.
    std::optional<CGraphics::State> outside;
    if (context != nullptr && context->IsShadowPass()) {
        // The exclusion would cut off later drawing too, so the state is saved and then restored
        // after the frame is drawn. Outside the shadow pass the clip isn't touched.
        outside = g.Save();
        g.ExcludeRects({frame.ToRectF()});
    }
    style.Draw(g, context, frame, false, false);
    if (outside) {
        g.Restore(*outside);
    }
}

// Looks through the position's drawings in iterator order and stops at the first comment. Gives
// null when the position, the chart, the drawings or a comment is lacking.
CQVElement* CQVGroupBox::FindFirstCommentElement() const
{
    XChPosition* position = GetPosition();
    if (position == nullptr || GetChart() == nullptr) {
        return nullptr;
    }
    XPtr<XIterator> drawings;
    position->GetDrawings(drawings);
    if (!drawings) {
        return nullptr;
    }
    XPtr<XObj> item;
    while (drawings->Next(item)) {
        auto* drawing = dynamic_cast<XChDrawing*>(item.Get());
        if (drawing != nullptr && drawing->GetDrawingType() == kDrawingComment) {
            return GetChart()->FindElement(drawing, false);
        }
    }
    return nullptr;
}

// ---- A box ----

void CQVBox::DrawOwnPart(CGraphics& g, ChartDrawContext* context, const QRectF& visible,
                         bool inFreeForm)
{
    // Comes before the tests below, so a box's connectors are drawn even when the box itself is
    // hidden or lies outside the visible area.
    CQVGroupBox::DrawOwnPart(g, context, visible, inFreeForm);
    if (context != nullptr) {
        const bool freeForm = inFreeForm;
        // The line pass is finished once the connectors are drawn. The two box passes split the
        // boxes between them: a free-form box is skipped in the tree pass, and any other box in
        // the free-form pass.
        if (context->pass == kPassLines || (context->pass == kPassFreeFormBoxes && !freeForm) ||
            (context->pass == kPassTreeBoxes && freeForm)) {
            return;
        }
    }
    CDRect own;
    // This rectangle decides whether the box is tiny. The one fetched further down as element
    // decides whether it is visible and whether its contents are drawn.
    GetRect(own, false);
    const bool tiny = context != nullptr && context->IsTooSmall(own);
    if (tiny && context->IsShadowPass() && !IsOutput(context)) {
        // A box too small for its shadow draws nothing in this pass.
        return;
    }
    if (GetPosition() == nullptr || IsHidden()) {
        return;
    }
    CDRect element;
    GetRect(element);
    if (!Intersects(visible, element)) {
        return;
    }
    if (context != nullptr) {
        // Holds for everything drawn for this box and is cleared at the end. Don't return between
        // the two, or the setting would carry over into later drawing.
        context->dimmed = IsGhost();
    }
    DrawBody(g, context, tiny);
    // Everything from here on lies on top of the body. It casts no shadow of its own, and without
    // a context only the body is drawn.
    if (context != nullptr && !context->IsShadowPass() && !context->IsTooSmall(element)) {
        if ((GetPositionState(true) & kStateNoContent) == 0) {
            DrawContents(g, context, *this);
        }
        // While the box is being edited, this button and the list below are left out; drill marks
        // and the comment mark don't depend on editing.
        if (GetChildCount() > 0 && !IsEditing()) {
            DrawExpandButton(g, context);
        }
        if (HasAlsoReportsTo() && !IsEditing()) {
            DrawAlsoReportsTo(g, context);
        }
        if (IsDrillDown() || IsDrillMarked()) {
            DrawDrillMarks(g, context);
        }
        if (HasComment() && m_chart != nullptr && m_chart->GetDecorationSwitch1()) {
            DrawCommentIndicator(g, context);
        }
    }
    if (context != nullptr) {
        context->dimmed = false;
    }
}

// A collapsed box ends the walk for its whole branch, so connectors and frames below it aren't
// drawn either. Without a context only the starting box is drawn.
bool CQVBox::DrawsChildren(const ChartDrawContext* context) const
{
    return context != nullptr && context->drawChildren && !IsCollapsed();
}

void CQVBox::DrawAfterChildren(CGraphics& g, ChartDrawContext* context, const QRectF& visible)
{
    // Stricter than the base class: a box draws its group frame only in a full walk, not in each
    // separate pass.
    if (context != nullptr && context->IsFullWalk() && GetGroupFrameSource() != kGroupFrameNone) {
        DrawGroupFrame(g, context, visible);
    }
}

void CQVBox::DrawBody(CGraphics& g, ChartDrawContext* context, bool tiny)
{
    const bool output = IsOutput(context);
    const bool shadowPass = context != nullptr && context->IsShadowPass();
    // A co-box lies under its co-managers and draws only what its own style gives: without a
    // fill it stays transparent, so it never hides the boxes it spans.
    const bool coBox = IsCoBox();
    // On screen a tiny box becomes one filled rectangle. Output goes on to the full drawing
    // whatever the size.
    if (tiny && !output) {
        if (shadowPass || coBox) {
            return;
        }
        CBoxStyle style(CBoxStyle::kAllFieldsMask);
        if (XChPosition* position = GetPosition()) {
            if (!position->GetBoxStyle(style, m_chart != nullptr)) {
                style.mask = 0;
            }
        }
        // A box without a background takes its line colour, so that it still shows as a spot at
        // this size.
        const COLORREF colour = style.background.kind == CBackgroundValue::kNone
                                    ? style.lineColor
                                    : style.background.color;
        CDRect r;
        GetRect(r, false);
        g.Painter().fillRect(r.ToRectF(), ColourFromRef(colour));
        return;
    }
    CQVBoxStyle style = CQVBoxStyle::ConstructForBox(*this, false);
    // In the shadow pass a box without a shadow has nothing to add.
    if (shadowPass && style.CShadowStyle::style == CShadowStyle::kShadowNone) {
        return;
    }
    CDRect frame;
    GetLayoutFrameRect(frame, false);
    style.shapeAndShadow = GetLinkMode() == 1 ? 1 : 0;
    style.fill = (GetLayoutFlags() & kLayoutShapeSwitch) != 0 ? 1 : 0;
    style.Draw(g, context, frame, coBox, false);
}

// Answers for one kind of decoration in two steps: whether the box and chart style call for it,
// then whether it would be large enough to use. An unknown kind gives false.
bool CQVBox::IsDecorationShown(const ChartDrawContext* context, int kind) const
{
    if (!DecorationsOn(m_chart)) {
        return false;
    }
    CChartStyle chartStyle(0);
    switch (kind) {
        case kShowExpandButton:
            ReadChartStyle(m_chart, chartStyle);
            if (GetChildCount() == 0 || !boxchart::CollapseOption(chartStyle)) {
                return false;
            }
            break;
        case kShowAlsoReportsTo:
            if (!HasAlsoReportsTo()) {
                return false;
            }
            break;
        case kShowDrillMark:
            ReadChartStyle(m_chart, chartStyle);
            if (!(IsDrillDown() || IsDrillMarked()) ||
                !boxchart::IsCornerMarkKind(boxchart::MarkKind(chartStyle))) {
                return false;
            }
            break;
        default:
            return false;
    }
    // Without a context the zoom counts as 1, which passes the test below.
    const double zoom = context != nullptr ? context->scale : 1.0;
    if (zoom >= kDecorationZoom) {
        return true;
    }
    if (context == nullptr || context->view == nullptr) {
        return false;
    }
    double w = 0;
    double h = 0;
    // Below the zoom limit a large box can still qualify, but both sides must reach 20 pixels. If
    // 100 pixels cover 3 chart units, a box of 1 by 0.5 is about 33 by 17 pixels and fails on its
    // height.
    return ChartSizeToPixels(*context->view, GetSize(), w, h) && w >= kDecorationPixels &&
           h >= kDecorationPixels;
}

void CQVBox::DrawExpandButton(CGraphics& g, ChartDrawContext* context)
{
    // Comes first because it also makes sure that the context and the chart are there for the
    // calls below.
    if (!ButtonsShown(context, m_chart)) {
        return;
    }
    CChartStyle chartStyle(0);
    ReadChartStyle(m_chart, chartStyle);
    if (!boxchart::CollapseOption(chartStyle) || !IsDecorationShown(context, kShowExpandButton)) {
        return;
    }
    CDRect chartRect;
    GetDecorationRect(&chartRect, context, kDecorationExpand);
    const CDPoint origin = GetOrigin();
    // A button that would stick out past the origin on the left or at the top is left out
    // altogether.
    if (chartRect.left < origin.x || chartRect.top < origin.y) {
        return;
    }
    // Worked out before DrawButtonFace resets the transform; from there on all coordinates are
    // device pixels.
    const QRect button = DeviceButtonRect(g, *this, context, kDecorationExpand);
    CGraphicsStateScope scope(g);
    DrawButtonFace(g, *this, button);
    QPainter& painter = g.Painter();
    const int c = button.width() / 2;
    const int d = button.height() / 2;
    const int cx = button.left() + c;
    const int cy = button.top() + d;
    // Drawn with the pen that DrawButtonFace left set. The same margin is kept at both ends: with
    // a width of 9, c is 4 and the line covers pixels 2 to 6 of 0 to 8.
    painter.drawLine(QPoint(button.left() + c / 2, cy),
                     QPoint(button.left() + button.width() - c / 2 - 1, cy));
    // The second stroke turns the minus into a plus when the box is collapsed.
    if (IsCollapsed()) {
        painter.drawLine(QPoint(cx, button.top() + d / 2),
                         QPoint(cx, button.top() + button.height() - d / 2 - 1));
    }
}

// Fills out with the rectangle for the list's entries, below the heading, and returns it. The
// optional edges give the full content area as it was before narrowing, which the caller needs for
// its separator line.
CDRect& CQVBox::GetAlsoReportsToRect(CDRect& out, double* areaLeft, double* areaRight)
{
    GetContentAreaRect(out, nullptr);
    if (areaLeft != nullptr) {
        *areaLeft = out.left;
    }
    if (areaRight != nullptr) {
        *areaRight = out.right;
    }
    const double listWidth = GetAlsoReportsToSize().cx;
    const double spare = out.Width() - listWidth;
    // A list narrower than the area is centred: an area from 0 to 4 and a list 3 wide give 0.5 to
    // 3.5. A wider list just gets the whole area.
    if (spare > kTolerance) {
        out.left += spare / 2;
        out.right -= spare / 2;
    }
    CDPoint corner;
    GetDecorationPoint(&corner, false, kDecorationExpand);
    out.top = corner.y - GetRoomBelow(false);
    // Bottom is taken from the top before the heading height is added below, so the heading
    // shortens the entries' rectangle and doesn't push it down.
    out.bottom = out.top + GetAlsoReportsToSize().cy - kPoint;
    if (m_chart != nullptr) {
        out.top += m_chart->GetListHeadingHeight();
    }
    return out;
}

void CQVBox::DrawAlsoReportsTo(CGraphics& g, ChartDrawContext* context)
{
    const double listHeight = GetAlsoReportsToSize().cy;
    // No height means that no room was laid out for the list, so the button stands in for it.
    if (listHeight <= kTolerance) {
        DrawAlsoReportsToButton(g, context);
        return;
    }
    if (m_chart == nullptr || (!DecorationsOn(m_chart) && !m_chart->GetListSwitch())) {
        return;
    }
    QStringList texts;
    BuildAlsoReportsToTexts(&texts);
    if (texts.isEmpty()) {
        return;
    }
    std::vector<int> order;
    SortTextsWithIndex(texts, order);
    const SButtonColours colours = ButtonColours(CQVBoxStyle::ConstructForBox(*this, false));
    double areaLeft = 0;
    double areaRight = 0;
    CDRect rows;
    GetAlsoReportsToRect(rows, &areaLeft, &areaRight);
    // Takes back the heading height that GetAlsoReportsToRect added, which gives the top of the
    // whole list.
    double top = rows.top - m_chart->GetListHeadingHeight();
    CTextStyle text(CTextStyle::kAllFieldsMask);
    if (XChart* model = m_chart->GetModelChart()) {
        if (!model->GetTextStyle(text)) {
            // A failed read may have left the style half filled, so it starts again from a fresh
            // one.
            text = CTextStyle(CTextStyle::kAllFieldsMask);
        }
    }
    CGraphicsStateScope scope(g);
    QPainter& painter = g.Painter();
    {
        QPen pen(colours.line);
        pen.setWidthF(kPoint);
        painter.setPen(pen);
        // Runs across the full content area, even where the list itself is narrower.
        painter.drawLine(QPointF(areaLeft, top + kPoint), QPointF(areaRight, top + kPoint));
    }
    // The extra row is the heading. A list 40 points high with two entries gives (40 - 4) / 3 = 12
    // points a row; starting 3 points down, the rows end at 39.
    const double rowHeight = (listHeight - kListHeightPadding) / (texts.size() + 1);
    top += kListTopPadding;
    CTextStyle heading = text;
    heading.logFont.lfWeight = kFontWeightBold;
    heading.logFont.lfItalic = 0;
    const QString headingText = LoadResString(kAlsoReportsToHeadingId);
    DrawStyledText(g, context, headingText, QRectF(rows.left, top, rows.Width(), rowHeight),
                   heading, nullptr, false, -1, false);
    top += rowHeight;
    // The indent leaves room for the icon, which starts 0.15 to the left of the text and so lines
    // up with the heading.
    const double left = rows.left + kListIndent;
    const QColor textColour = ColourFromRef(text.color);
    const bool printing = context != nullptr && context->offScreen;
    for (const QString& entry : texts) {
        const double middle = top + rowHeight / 2;
        const QRectF icon(QPointF(left - 0.15, middle - 0.05), QPointF(left - 0.04, middle + 0.04));
        QPen iconPen(textColour);
        iconPen.setWidthF(kPoint / 2);
        painter.setPen(iconPen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(icon);
        // On paper the arrow keeps the width it has at 1.8 points.
        const double arrowWidth = printing ? 1.8 / 72 : 0.025;
        // One point is kept free at both ends, so the arrow stays inside the icon's frame.
        DrawArrowLine(painter, QPointF(icon.left() + kPoint, middle),
                      QPointF(icon.right() - kPoint, middle), textColour, arrowWidth);
        painter.setBrush(Qt::NoBrush);
        DrawStyledText(g, context, entry,
                       QRectF(left, top, std::max(0.0, rows.right - left), rowHeight), text,
                       nullptr, false, -1, false);
        top += rowHeight;
    }
}

void CQVBox::DrawAlsoReportsToButton(CGraphics& g, ChartDrawContext* context)
{
    if (!ButtonsShown(context, m_chart) || !IsDecorationShown(context, kShowAlsoReportsTo)) {
        return;
    }
    const QRect button = DeviceButtonRect(g, *this, context, kDecorationAlsoReportsTo);
    CGraphicsStateScope scope(g);
    const SButtonColours colours = DrawButtonFace(g, *this, button);
    QPainter& painter = g.Painter();
    // Whole pixels, and at least 1 so that the symbol doesn't vanish on a button under 9 pixels
    // high. A height of 18 gives 2.
    const int s = std::max(1, button.height() / kButtonDotDivisor);
    const QPoint centre = button.center();
    painter.setBrush(colours.line);
    for (int i = 0; i < 3; ++i) {
        painter.drawEllipse(QRect(centre.x() + 2 * s * i, centre.y(), s, s));
    }
    painter.drawPolygon(QPolygon({QPoint(centre.x() + 2 * s, centre.y() - 2 * s),
                                  QPoint(centre.x() + 4 * s, centre.y()),
                                  QPoint(centre.x() + 2 * s, centre.y() + 2 * s)}));
}

// A small square in the top right corner of the frame's inner area, so the mark keeps clear of the
// border. With the inner right edge at 3 and top at 1 it spans 2.9 to 3 across and 1 to 1.1 down.
CDRect& CQVBox::GetCommentMarkRect(CDRect& out) const
{
    const CQVBoxStyle style = CQVBoxStyle::ConstructForBox(*this, false);
    CDRect frame;
    GetLayoutFrameRect(frame, false);
    CDRect content;
    GetFrameInnerRect(content, style, frame);
    out = CDRect(content.right - kCommentMark, content.top, content.right,
                 content.top + kCommentMark);
    return out;
}

// The same search as FindFirstCommentElement, but it needs no chart and stops as soon as one
// comment is found.
bool CQVBox::HasComment() const
{
    XChPosition* position = GetPosition();
    if (position == nullptr) {
        return false;
    }
    XPtr<XIterator> drawings;
    position->GetDrawings(drawings);
    if (!drawings) {
        return false;
    }
    XPtr<XObj> item;
    while (drawings->Next(item)) {
        auto* drawing = dynamic_cast<XChDrawing*>(item.Get());
        if (drawing != nullptr && drawing->GetDrawingType() == kDrawingComment) {
            return true;
        }
    }
    return false;
}

void CQVBox::DrawCommentIndicator(CGraphics& g, ChartDrawContext* context)
{
    // The mark is for the screen only: it is left out of off-screen drawing and of the overview,
    // and the context can switch it off.
    if (context == nullptr || !context->showComments || context->offScreen ||
        SuppressesMarks(context)) {
        return;
    }
    CDRect mark;
    GetCommentMarkRect(mark);
    QPolygonF triangle;
    // The right angle sits in the box's corner. These are chart units, so unlike the buttons the
    // mark grows and shrinks with the zoom.
    triangle << QPointF(mark.left, mark.top) << QPointF(mark.right, mark.top)
             << QPointF(mark.right, mark.bottom);
    CGraphicsStateScope scope(g);
    QPainter& painter = g.Painter();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 0, 0));
    painter.drawPolygon(triangle);
}

}  // namespace ywx
