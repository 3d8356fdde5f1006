#include <gtest/gtest.h>

#include "../RecordingPaintDevice.h"
#include "LineLabelFakes.h"
#include "scene/CQVFreeObjLine.h"
#include "scene/CQVLineLabel.h"
#include "scene/ChartDrawContext.h"
#include "scene/IChartDrawView.h"
#include "scene/SelectionMark.h"

using namespace ywx;
using labeltest::CLabelDrawing;
using labeltest::SLabelChart;
using qvtest::EPrimitive;
using qvtest::PaintInches;

namespace {

constexpr double kTol = 1e-9;

XPtr<CLabelDrawing> LineDrawing(const CDRect& rect, int direction, double width = 0.0)
{
    XPtr<CLabelDrawing> drawing(new CLabelDrawing(kDrawingLine));
    drawing->m_rect = rect;
    drawing->m_line.direction = direction;
    drawing->m_line.width = width;
    drawing->m_line.style = kPenSolid;
    return drawing;
}

void ExpectPoint(const CDPoint& p, double x, double y)
{
    EXPECT_NEAR(p.x, x, kTol);
    EXPECT_NEAR(p.y, y, kTol);
}

CDPoint Centre(const CDRect& r)
{
    return CDPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// A view of 100 pixels per inch at the origin.
class CInchView final : public IChartDrawView {
public:
    CQVSelection* GetSelection() override { return nullptr; }
    int GetZoomMode() const override { return 0; }
    double GetZoomFactor() const override { return 100; }
    QSize GetClientSize() const override { return {800, 800}; }
    CDSize GetPageSize() const override { return {8, 8}; }
    bool ShowsPageFrameOnly() const override { return false; }
    CDPoint DevicePointToChart(QPoint device) override
    {
        return {device.x() / 100.0, device.y() / 100.0};
    }
};

}  // namespace

TEST(FreeLines, DirectionPlacesTheEndsOnTheRectangle)
{
    struct SCase {
        int direction;
        CDPoint start;
        CDPoint end;
        bool horizontal;
        bool vertical;
    };
    // The rectangle (1, 1, 3, 2).
    const SCase cases[] = {
        {0, {1, 1}, {3, 2}, false, false}, {1, {1, 1}, {3, 2}, false, false},
        {2, {1, 2}, {3, 1}, false, false}, {3, {1, 1}, {3, 1}, true, false},
        {4, {3, 1}, {1, 1}, true, false},  {5, {1, 1}, {1, 2}, false, true},
        {6, {1, 2}, {1, 1}, false, true},  {7, {3, 2}, {1, 1}, false, false},
        {8, {3, 1}, {1, 2}, false, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.direction);
        XPtr<CLabelDrawing> drawing = LineDrawing({1, 1, 3, 2}, c.direction);
        CQVFreeObjLine line(drawing.Get(), nullptr, false);
        line.Recalc();
        ExpectPoint(line.GetStart(), c.start.x, c.start.y);
        ExpectPoint(line.GetEnd(), c.end.x, c.end.y);
        EXPECT_EQ(line.IsHorizontal(), c.horizontal);
        EXPECT_EQ(line.IsVertical(), c.vertical);
    }

    // An unknown code keeps the ends and flags of the last known one.
    XPtr<CLabelDrawing> drawing = LineDrawing({1, 1, 3, 2}, 5);
    CQVFreeObjLine line(drawing.Get(), nullptr, false);
    line.Recalc();
    drawing->m_line.direction = 9;
    drawing->m_rect = {0, 0, 9, 9};
    line.Recalc();
    ExpectPoint(line.GetStart(), 1, 1);
    ExpectPoint(line.GetEnd(), 1, 2);
    EXPECT_TRUE(line.IsVertical());
}

TEST(FreeLines, ContainsPointWithinHalfTheWidthOfTheLine)
{
    // Direction 4 on (1, 1, 3, 2): from (3, 1) to (1, 1), half a width of 0.25.
    XPtr<CLabelDrawing> drawing = LineDrawing({1, 1, 3, 2}, 4, 0.5);
    CQVFreeObjLine line(drawing.Get(), nullptr, false);
    line.Recalc();
    EXPECT_TRUE(line.ContainsPoint({2, 1.2}, nullptr));
    EXPECT_FALSE(line.ContainsPoint({2, 1.4}, nullptr));
    EXPECT_FALSE(line.ContainsPoint({3.3, 1}, nullptr));

    // Turned diagonal, the distance from the line through the ends counts, not the box.
    drawing->m_line.direction = 0;
    drawing->m_line.width = 0.1;
    drawing->m_rect = {0, 0, 2, 2};
    line.Recalc();
    EXPECT_FALSE(line.IsHorizontal());
    EXPECT_TRUE(line.ContainsPoint({1, 1}, nullptr));
    EXPECT_TRUE(line.ContainsPoint({1.03, 1}, nullptr));
    EXPECT_FALSE(line.ContainsPoint({1.2, 0.8}, nullptr));
    EXPECT_FALSE(line.ContainsPoint({0.1, 1.9}, nullptr));

    // A line whose ends coincide contains nothing, not even its own end.
    drawing->m_rect = {1, 1, 1, 1};
    drawing->m_line.width = 1.0;
    line.Recalc();
    EXPECT_FALSE(line.ContainsPoint({1, 1}, nullptr));
}

TEST(FreeLines, BoundsTakeInWidthShadowAndLabel)
{
    // A hairline grows by 1/72 on every side, a wide line by its width.
    XPtr<CLabelDrawing> drawing = LineDrawing({1, 1, 3, 2}, 0, 0.0);
    CQVFreeObjLine line(drawing.Get(), nullptr, false);
    line.Recalc();
    CDRect r;
    line.GetRect(r);
    const double w = 1.0 / 72;
    EXPECT_EQ(r, CDRect(1 - w, 1 - w, 3 + w, 2 + w));

    drawing->m_line.width = 0.1;
    line.Recalc();
    line.GetRect(r);
    EXPECT_EQ(r, CDRect(0.9, 0.9, 3.1, 2.1));

    // A shadow reaches out on the side its offsets point to.
    drawing->m_shadow = CShadowStyle(CShadowStyle::kAllFieldsMask);
    drawing->m_shadow.style = CShadowStyle::kShadowDrop;
    drawing->m_shadow.offsetX = 0.25;
    drawing->m_shadow.offsetY = 0.5;
    drawing->m_shadow.direction = CShadowStyle::kDirectionXNegated;
    line.Recalc();
    line.GetRect(r);
    EXPECT_NEAR(r.left, 0.65, kTol);
    EXPECT_NEAR(r.top, 0.9, kTol);
    EXPECT_NEAR(r.right, 3.1, kTol);
    EXPECT_NEAR(r.bottom, 2.6, kTol);

    // Rectangles that are no numbers make an empty line rather than poisoned bounds.
    drawing->m_shadow.style = CShadowStyle::kShadowNone;
    drawing->m_rect = {std::nan(""), 0, 1, 1};
    line.Recalc();
    line.GetRect(r);
    EXPECT_EQ(r, CDRect(-0.1, -0.1, 0.1, 0.1));
    EXPECT_FALSE(line.ContainsPoint({0, 0}, nullptr));
}

TEST(FreeLines, LabelSitsOnTheLineAndMovesWithIt)
{
    SLabelChart c(0);
    // A diagonal line: two thirds of the way to its end.
    XPtr<CLabelDrawing> diagonal = LineDrawing({0, 0, 3, 3}, 0);
    diagonal->AddLabel();
    EXPECT_FALSE(c.chart.HasFreeLineLabels());
    CQVFreeObjLine line(diagonal.Get(), &c.chart, true);
    EXPECT_TRUE(c.chart.HasFreeLineLabels());
    line.Recalc();
    CQVLineLabel* label = line.GetLineLabel();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(line.GetAttachedLabel(), label);
    EXPECT_EQ(label->GetOwnerLine(), &line);
    CDRect outer;
    label->GetOuterRect(outer);
    ExpectPoint(Centre(outer), 2, 2);
    // The line's bounds take in the label.
    CDRect bounds;
    line.GetRect(bounds);
    CDRect labelBounds;
    label->GetRect(labelBounds);
    EXPECT_LE(bounds.left, labelBounds.left);
    EXPECT_GE(bounds.right, labelBounds.right);

    line.OffsetBy({1, -1});
    label->GetOuterRect(outer);
    ExpectPoint(Centre(outer), 3, 1);
    ExpectPoint(line.GetStart(), 1, -1);

    // A straight line: near its end, by the segment rule.
    XPtr<CLabelDrawing> straight = LineDrawing({0, 1, 3, 2}, 3);
    straight->AddLabel();
    CQVFreeObjLine across(straight.Get(), &c.chart, true);
    across.Recalc();
    across.GetLineLabel()->GetOuterRect(outer);
    ExpectPoint(Centre(outer), 3 - outer.Width() / 2 - CQVLineLabel::kEndGap, 1);

    // The label follows its line: in keyboard order and in its anchors.
    straight->m_horizontal = 2;
    straight->m_vertical = 48;
    EXPECT_EQ(across.GetLineLabel()->GetNext(), &across);
    EXPECT_EQ(across.GetLineLabel()->GetPrevious(), &across);
    EXPECT_EQ(across.GetLineLabel()->GetHorizontalAnchor(), 2);
    EXPECT_EQ(across.GetLineLabel()->GetVerticalAnchor(), 48);
    EXPECT_TRUE(across.GetLineLabel()->FollowsPageScale());
}

TEST(FreeLines, OnlyLabelDrawingsBecomeLabels)
{
    XPtr<CLabelDrawing> drawing = LineDrawing({0, 0, 1, 1}, 0);
    drawing->m_bound.emplace_back(new CLabelDrawing(kDrawingTextBox, drawing.Get()));
    CQVFreeObjLine unlabelled(drawing.Get(), nullptr, false);
    EXPECT_EQ(unlabelled.GetLineLabel(), nullptr);
    // The first label drawing among the bound ones.
    CLabelDrawing* first = drawing->AddLabel("first");
    drawing->AddLabel("second");
    CQVFreeObjLine labelled(drawing.Get(), nullptr, false);
    ASSERT_NE(labelled.GetLineLabel(), nullptr);
    EXPECT_EQ(labelled.GetLineLabel()->GetData(), static_cast<XObj*>(first));
}

TEST(FreeLines, HandlesSelectionMarkAndHitTest)
{
    XPtr<CLabelDrawing> drawing = LineDrawing({1, 1, 3, 2}, 2, 0.05);
    drawing->m_line.color = 0x0000FF;
    CQVFreeObjLine line(drawing.Get(), nullptr, false);
    line.Recalc();

    SelectionMark mark;
    ASSERT_TRUE(line.GetSelectionMark(mark));
    EXPECT_EQ(mark.kind, SelectionMark::kLine);
    EXPECT_EQ(mark.rect, CDRect(1, 2, 3, 1));  // as the ends lie, not normalised
    EXPECT_DOUBLE_EQ(mark.lineWidth, 0.05);
    EXPECT_EQ(mark.lineColour, 0x0000FFu);

    // Hits carry the mode without a test of their own.
    EXPECT_EQ(line.HitTest({9, 9}, 0, nullptr)->part, 0);
    EXPECT_EQ(line.HitTest({9, 9}, 5, nullptr)->part, 5);

    // Handles at the two ends, only while selected, within three pixels.
    CInchView view;
    ChartDrawContext context;
    context.view = &view;
    EXPECT_EQ(line.HitHandle({1, 2}, &context), 0);
    line.SetSelected(true);
    EXPECT_EQ(line.HitHandle({1.02, 1.98}, &context), CQVFreeObjLine::kHandleStart);
    EXPECT_EQ(line.HitHandle({3, 1}, &context), CQVFreeObjLine::kHandleEnd);
    EXPECT_EQ(line.HitHandle({2, 1.5}, &context), 0);
    EXPECT_EQ(line.HitHandle({1, 2}, nullptr), 0);

    // Both ends inside, half-open.
    EXPECT_TRUE(line.IsInsideRect({1, 1, 3.1, 2.1}, nullptr));
    EXPECT_FALSE(line.IsInsideRect({1, 1, 3, 2.1}, nullptr));
}

TEST(FreeLines, LabelPassDrawsOnlyTheLabelAndNothingWithoutOne)
{
    XPtr<CLabelDrawing> plain = LineDrawing({1, 1, 3, 2}, 3, 0.02);
    CQVFreeObjLine line(plain.Get(), nullptr, false);
    line.Recalc();
    ChartDrawContext context;
    context.pass = kPassTreeBoxes;
    const auto lines = PaintInches([&](qvplatform::CGraphics& g) { line.Draw(g, &context); });
    ASSERT_FALSE(lines.empty());
    // The line from (1, 1) to (3, 1) at 100 pixels per inch.
    EXPECT_NEAR(lines.back().bounds.center().y(), 100, 2);
    EXPECT_NEAR(lines.back().bounds.width(), 200, 4);

    context.pass = kPassAuxLineLabels;
    CDRect before;
    line.GetRect(before);
    EXPECT_TRUE(PaintInches([&](qvplatform::CGraphics& g) { line.Draw(g, &context); }).empty());
    CDRect after;
    line.GetRect(after);
    EXPECT_EQ(before, after);

    // With a label, the label pass draws the label's frame but not the line again.
    XPtr<CLabelDrawing> labelled = LineDrawing({1, 1, 3, 2}, 3, 0.02);
    labelled->AddLabel();
    CQVFreeObjLine withLabel(labelled.Get(), nullptr, false);
    withLabel.Recalc();
    CDRect labelRect;
    withLabel.GetLineLabel()->GetOuterRect(labelRect);
    const auto drawn = PaintInches([&](qvplatform::CGraphics& g) { withLabel.Draw(g, &context); });
    for (const auto& p : drawn) {
        // Nothing reaches the line's start, far left of the label.
        EXPECT_GT(p.bounds.left(), 150) << static_cast<int>(p.kind);
    }
}

TEST(FreeLines, PrintScaleMovesLineAndLabelWhileDrawnOnly)
{
    SLabelChart c(0);
    c.chart.SetContentSize(CDSize(4, 3));
    c.chart.SetFreeObjectPrintScale(true, false, 0.5);
    // A page line anchored at the page's centre: (1/s - 1) * W / 2 = 2 in to the right.
    XPtr<CLabelDrawing> drawing = LineDrawing({0, 1, 1, 2}, 3, 0.02);
    drawing->m_horizontal = CQVFreeObj::kHorizontalCentre;
    drawing->AddLabel();
    CQVFreeObjLine line(drawing.Get(), &c.chart, true);
    line.Recalc();
    ExpectPoint(line.GetStart(), 2, 1);
    CDRect label;
    line.GetLineLabel()->GetOuterRect(label);

    ChartDrawContext context;
    context.freeObjectsScaled = true;
    const auto drawn = PaintInches([&](qvplatform::CGraphics& g) { line.Draw(g, &context); });
    ASSERT_FALSE(drawn.empty());
    // From (4, 1) to (5, 1) at 100 pixels per inch, and back in place afterwards.
    EXPECT_NEAR(drawn.back().bounds.left(), 400, 3);
    EXPECT_NEAR(drawn.back().bounds.right(), 500, 3);
    ExpectPoint(line.GetStart(), 2, 1);

    // The label moves by its line's anchors in the label pass, and back.
    const CDPoint labelCentre = Centre(label);
    CDPoint offset;
    line.GetLineLabel()->PageScaleOffset(offset, 0.5);
    ExpectPoint(offset, 2, 0);
    context.pass = kPassAuxLineLabels;
    PaintInches([&](qvplatform::CGraphics& g) { line.Draw(g, &context); });
    line.GetLineLabel()->GetOuterRect(label);
    ExpectPoint(Centre(label), labelCentre.x, labelCentre.y);
}
