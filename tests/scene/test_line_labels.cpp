#include <gtest/gtest.h>

#include <cmath>

#include "../RecordingPaintDevice.h"
#include "../text/RichTextTestSupport.h"
#include "AuxRoutingFakes.h"
#include "LineLabelFakes.h"
#include "scene/CQVAuxLine.h"
#include "scene/CQVLineLabel.h"
#include "scene/ChartDrawContext.h"

using namespace ywx;
using labeltest::CLabelDrawing;
using labeltest::SLabelChart;

namespace {

constexpr double kTol = 1e-9;
constexpr double kGap = CQVLineLabel::kEndGap;

void ExpectPoint(const CDPoint& p, double x, double y)
{
    EXPECT_NEAR(p.x, x, kTol);
    EXPECT_NEAR(p.y, y, kTol);
}

CDPoint CentreOf(const CQVFreeObjBox& box)
{
    CDRect r;
    box.GetOuterRect(r);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// A label whose outer size the test sets.
class CSizedLabel final : public CQVLineLabel {
public:
    CSizedLabel(double width, double height) : CQVLineLabel(nullptr)
    {
        m_outerRect = CDRect(0, 0, width, height);
    }
};

// An auxiliary line that carries label drawings.
class CLabelledAuxLine final : public auxtest::CRouteLine {
public:
    void GetDrawings(XPtr<XIterator>& out) override
    {
        out = qvtest::ListOf<XChDrawing>(m_drawings);
    }
    CLabelDrawing* AddLabel(int32_t type = kDrawingLineLabel)
    {
        m_drawings.emplace_back(new CLabelDrawing(type, this, CDrawingStyle::kAnchorClass8192));
        return m_drawings.back().Get();
    }
    std::vector<XPtr<CLabelDrawing>> m_drawings;
};

AuxLinePath Path(std::initializer_list<CDPoint> points)
{
    AuxLinePath path{};
    std::copy(points.begin(), points.end(), path.begin());
    return path;
}

}  // namespace

TEST(LineLabels, PlaceOnSegmentKeepsAGapBeforeTheEnd)
{
    struct SCase {
        const char* name;
        double width;
        double height;
        CDPoint a;
        CDPoint b;
        CDPoint expected;
    };
    const SCase cases[] = {
        {"rightwards", 0.5, 0.2, {0, 1}, {3, 1}, {3 - 0.25 - kGap, 1}},
        {"leftwards", 0.5, 0.2, {3, 1}, {0, 1}, {0.25 + kGap, 1}},
        // Shorter than the label and a gap and an inset: three quarters of what is left.
        {"short", 0.5, 0.2, {0, 1}, {0.55, 1}, {0.55 - 0.25 - 0.0375, 1}},
        {"no longer than the label", 0.5, 0.2, {0, 1}, {0.4, 1}, {0.2, 1}},
        {"as long as the label", 0.5, 0.2, {0, 1}, {0.5, 1}, {0.25, 1}},
        {"downwards", 0.5, 0.2, {1, 0}, {1, 3}, {1, 3 - 0.1 - kGap}},
        {"upwards", 0.5, 0.2, {1, 3}, {1, 0}, {1, 0.1 + kGap}},
        // Anything not horizontal counts as vertical, and keeps the start's x.
        {"slanted", 0.5, 0.2, {1, 0}, {2, 3}, {1, 3 - 0.1 - kGap}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CSizedLabel label(c.width, c.height);
        CDPoint p;
        label.PlaceOnSegment(p, c.a, c.b);
        ExpectPoint(p, c.expected.x, c.expected.y);
    }
}

TEST(LineLabels, MeasureCentresTheLabelOnZero)
{
    // An empty label is 0.2 by 0.1 inside its text inset and frame.
    XPtr<CLabelDrawing> drawing(new CLabelDrawing(kDrawingLineLabel));
    CQVLineLabel label(drawing.Get(), nullptr);
    label.Measure();
    CDRect content;
    label.GetContentRect(content);
    EXPECT_EQ(content, CDRect(-0.1, -0.05, 0.1, 0.05));
    CDRect outer;
    label.GetOuterRect(outer);
    ExpectPoint(CentreOf(label), 0, 0);
    EXPECT_LE(outer.Width(), 10.0);
    EXPECT_GE(outer.Width(), 0.2 + 2 * CQVFreeObjBox::kTextInset - kTol);
    EXPECT_GE(outer.Height(), 0.1 + 2 * CQVFreeObjBox::kTextInset - kTol);

    EXPECT_EQ(label.GetKind(), ekLineLabel);
    EXPECT_FALSE(label.FollowsPageScale());
    EXPECT_TRUE(label.SupportsLink());
    EXPECT_EQ(label.GetOwnerLine(), nullptr);
    // Hits answer the text for mode 0, else the mode, without a test of the point.
    EXPECT_EQ(label.HitTest({99, 99}, 0, nullptr)->part, kHitPartBody);
    EXPECT_EQ(label.HitTest({99, 99}, 14, nullptr)->part, 14);
}

class LineLabelText : public qvtest::RichTextTest {};

TEST_F(LineLabelText, MeasuredLabelIsAsLargeAsItsTextAndAtLeastTheLeast)
{
    XPtr<CLabelDrawing> drawing(new CLabelDrawing(kDrawingLineLabel));
    CQVLineLabel label(drawing.Get(), nullptr);
    drawing->m_text = "Reports to the board";
    label.Measure();
    CDRect content;
    label.GetContentRect(content);
    const CDRect wide = content;
    EXPECT_GT(wide.Width(), 0.5);
    EXPECT_GE(wide.Height(), CQVLineLabel::kMinHeight);
    ExpectPoint(CentreOf(label), 0, 0);

    drawing->m_text = "Reports";
    label.Measure();
    label.GetContentRect(content);
    EXPECT_LT(content.Width(), wide.Width());
    EXPECT_GE(content.Width(), CQVLineLabel::kMinWidth);
    ExpectPoint(CentreOf(label), 0, 0);
}

TEST(LineLabels, LabelSitsOnTheLineIntoItsBox)
{
    SLabelChart c(3);
    // Segments of other connectors and of other positions come first; the label takes the
    // first segment of its own position's connector 1 or 4.
    c.Segment(c.kids[0], 2, {0, 0}, {9, 0});
    c.Segment(c.kids[1], 1, {0, 5}, {9, 5});
    c.Segment(c.kids[0], 1, {0, 1}, {3, 1});
    c.Segment(c.kids[0], 4, {7, 7}, {8, 8});
    c.Segment(c.kids[1], 4, {1, 0}, {1, 3});

    CQVLineLabel first(c.LabelFor(c.kids[0]), &c.chart);
    first.Recalc();
    CDRect outer;
    first.GetOuterRect(outer);
    ExpectPoint(CentreOf(first), 3 - outer.Width() / 2 - kGap, 1);

    CQVLineLabel second(c.LabelFor(c.kids[1]), &c.chart);
    second.Recalc();
    second.GetOuterRect(outer);
    ExpectPoint(CentreOf(second), 0 + 9 - outer.Width() / 2 - kGap, 5);

    // Without a segment of its own the label stays centred on the origin.
    CQVLineLabel third(c.LabelFor(c.kids[2]), &c.chart);
    third.Recalc();
    ExpectPoint(CentreOf(third), 0, 0);

    // Placement suppressed: measured, centred on the origin, not moved.
    first.SetPlacementSuppressed(true);
    first.Recalc();
    ExpectPoint(CentreOf(first), 0, 0);
    first.SetPlacementSuppressed(false);

    // New segments after a layout are found, not those that were deleted.
    CQVGroupBox* root = c.Box(c.model->m_root.Get());
    root->GetConnector().DeleteAll();
    c.Segment(c.kids[0], 4, {2, 2}, {2, 6});
    first.Recalc();
    first.GetOuterRect(outer);
    ExpectPoint(CentreOf(first), 2, 6 - outer.Height() / 2 - kGap);
}

TEST(LineLabels, HiddenConnectingLineHidesTheLabelUntilHiddenLinesShow)
{
    SLabelChart c(1);
    c.Segment(c.kids[0], 1, {0, 1}, {3, 1});
    c.kids[0]->Connector(1)->m_hidden = true;
    CLabelDrawing* drawing = c.LabelFor(c.kids[0]);
    CQVLineLabel label(drawing, &c.chart);
    label.Recalc();
    EXPECT_TRUE(label.IsHidden());
    ChartDrawContext context;
    EXPECT_TRUE(
        qvtest::PaintInches([&](qvplatform::CGraphics& g) { label.Draw(g, &context); }).empty());

    c.chart.SetShowHiddenLines(true);
    EXPECT_TRUE(label.IsHidden());  // until the next Recalc
    label.Recalc();
    EXPECT_FALSE(label.IsHidden());
}

TEST(LineLabels, AuxLineLabelSitsOnTheLastStraightRun)
{
    XPtr<CLabelledAuxLine> model(new CLabelledAuxLine);
    model->AddLabel(kDrawingTextBox);  // not a label: passed over
    CLabelDrawing* text = model->AddLabel();
    CQVAuxLine line(model.Get(), nullptr);
    auto* label = dynamic_cast<CQVAuxLineLabel*>(line.GetLabel());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetData(), static_cast<XObj*>(text));
    EXPECT_EQ(label->GetOwnerLine(), &line);
    EXPECT_EQ(label->GetNext(), &line);
    EXPECT_EQ(label->GetPrevious(), &line);

    // The last three points on one vertical: the label takes the whole run from (5, 1).
    line.SetPath(Path({{0, 0}, {2, 0}, {2, 1}, {5, 1}, {5, 2}, {5, 4}}));
    label->Recalc();
    CDRect outer;
    label->GetOuterRect(outer);
    ExpectPoint(CentreOf(*label), 5, 4 - outer.Height() / 2 - kGap);

    // A horizontal last segment after a vertical one: only that segment.
    line.SetPath(Path({{0, 0}, {0, 3}, {1, 3}, {1, 3}, {1, 5}, {4, 5}}));
    label->Recalc();
    ExpectPoint(CentreOf(*label), 4 - outer.Width() / 2 - kGap, 5);

    // The line moves its label.
    line.Offset(1, 2);
    ExpectPoint(CentreOf(*label), 5 - outer.Width() / 2 - kGap, 7);

    // A route that is no number (offsets from a damaged file) leaves the label at the origin.
    const double nan = std::nan("");
    line.SetPath(Path({{0, 0}, {1, 0}, {1, 1}, {2, 1}, {2, 2}, {nan, 3}}));
    label->Recalc();
    ExpectPoint(CentreOf(*label), 0, 0);
}

TEST(LineLabels, AuxLineLabelSizeIsNotedAtTheSecondEnd)
{
    auxtest::SRouteScene scene(3);
    for (int i = 0; i < 3; ++i) {
        scene.positions[static_cast<size_t>(i)]->m_id = 10 + i;
    }
    // The second end's position is linked to the third position.
    scene.positions[1]->m_linked = scene.positions[2];
    XPtr<CLabelledAuxLine> model(new CLabelledAuxLine);
    model->m_one = XPtr<XObj>(static_cast<XObj*>(scene.records[0].Get()));
    model->m_two = XPtr<XObj>(static_cast<XObj*>(scene.records[1].Get()));
    model->AddLabel();
    EXPECT_FALSE(scene.chart.HasAuxLineLabels());
    CQVAuxLine line(model.Get(), &scene.chart);
    EXPECT_TRUE(scene.chart.HasAuxLineLabels());
    CDRect outer;
    line.GetLineLabel()->GetOuterRect(outer);
    CDPoint size;
    // The first map under the second end, the second map under its linked position.
    ASSERT_TRUE(scene.chart.LookupAuxLabelSize(false, 11, &size));
    EXPECT_NEAR(size.x, outer.Width(), kTol);
    EXPECT_NEAR(size.y, outer.Height(), kTol);
    ASSERT_TRUE(scene.chart.LookupAuxLabelSize(true, 12, &size));
    EXPECT_NEAR(size.x, outer.Width(), kTol);
    EXPECT_FALSE(scene.chart.LookupAuxLabelSize(false, 10, &size));
    EXPECT_FALSE(scene.chart.LookupAuxLabelSize(true, 11, &size));

    // A line without a label leaves the chart as it was.
    XPtr<auxtest::CRouteLine> bare(new auxtest::CRouteLine);
    scene.chart.ClearAuxLabelSizes();
    CQVAuxLine unlabelled(bare.Get(), &scene.chart);
    EXPECT_EQ(unlabelled.GetLabel(), nullptr);
    EXPECT_FALSE(scene.chart.HasAuxLineLabels());
}

TEST(LineLabels, RoutedAuxLinePlacesItsLabel)
{
    auxtest::SRouteScene scene(2);
    scene.Place(0, {0, 0, 1, 1});
    scene.Place(1, {3, 0, 4, 1});
    scene.AddLine(0, 1, kAuxSideRight, kAuxSideLeft);
    XPtr<CLabelledAuxLine> model(new CLabelledAuxLine);
    model->m_one = XPtr<XObj>(static_cast<XObj*>(scene.records[0].Get()));
    model->m_two = XPtr<XObj>(static_cast<XObj*>(scene.records[1].Get()));
    model->m_edgeOne = kAuxSideBottom;
    model->m_edgeTwo = kAuxSideBottom;
    model->AddLabel();
    scene.model->m_lines.push_back(XPtr<auxtest::CRouteLine>(model.Get()));
    scene.Rebuild();

    // Rebuilt lines carry the labels of their models.
    EXPECT_EQ(scene.Line(0)->GetLabel(), nullptr);
    CQVAuxLine* line = scene.Line(1);
    ASSERT_NE(line->GetLineLabel(), nullptr);
    ASSERT_GE(line->GetPoints().size(), 2u);
    // On the last run, up into the bottom of the second box, before its end.
    const std::vector<CDPoint>& points = line->GetPoints();
    const CDPoint end = points.back();
    const CDPoint centre = CentreOf(*line->GetLineLabel());
    EXPECT_NEAR(centre.x, end.x, 1e-6);
    EXPECT_GT(centre.y, end.y);
    EXPECT_LT(centre.y, points[points.size() - 2].y);
}
