/*
 * Exercises a layout box through the contour interface that the layout code sees, and checks the
 * spacing it reports for its branch. Data starts in a fake position tree and chart model; a box or
 * group built over them turns link kind, state and style into rectangles, flags, child counts and
 * spacing. Position, model and chart are shared by reference, so each is declared before the boxes
 * that use it and outlives them. Label sizes and line labels must reach the chart before the
 * spacing is asked for.
 */
#include <gtest/gtest.h>

#include "BoxOutlineFakes.h"
#include "boxes/CQVBox.h"
#include "layout/IContour.h"
#include "layout/ISegment.h"

namespace {

using namespace ywx;
using qvtest::CFakeLineLabel;
using qvtest::COutlineChart;
using qvtest::COutlinePosition;

// The terms equal 7/72, 2/72 and 3/72, so the sum is 1/6. The expected values below add it once to
// the label's extent.
constexpr double kAuxRoom = 0.09722222222222222 + 0.027777777777777776 + 0.041666666666666664;

TEST(BoxOutline, GroupAndBoxBasics)
{
    XPtr<COutlinePosition> root(new COutlinePosition(kLinkGroup));
    CQVGroupBox group(nullptr, nullptr, root.Get());
    nsLayout::IContour& g = group;
    double w = 1;
    double h = 1;
    g.GetSize(&w, &h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    // A group without children takes the corner but not the size: (1, 2, 5, 7) reads back as (1,
    // 2, 1, 2).
    g.SetRect(1, 2, 5, 7);
    double l = 0, t = 0, r = 0, b = 0;
    g.GetRect(&l, &t, &r, &b, false);
    EXPECT_EQ(CDRect(l, t, r, b), CDRect(1, 2, 1, 2));
    EXPECT_TRUE(g.IsGroup());
    EXPECT_EQ(g.GetChildCount(), 0);
    EXPECT_EQ(g.GetChild(0), nullptr);
    // Seeded with 7 so that the check after the false result shows that the extent was left
    // untouched.
    double extent = 7;
    int placement = 7;
    EXPECT_FALSE(g.GetDrillMarkSpace(&extent, &placement));
    EXPECT_EQ(extent, 7);

    COutlinePosition* child = root->Add();
    // Passing the group as parent is enough to register the box: no add call follows, yet the
    // count goes from 0 to 1.
    auto* box = new CQVBox(nullptr, &group, child, 1);
    nsLayout::IContour& c = *box;
    EXPECT_EQ(g.GetChildCount(), 1);
    EXPECT_EQ(g.GetChild(0), &c);
    EXPECT_EQ(g.GetChild(1), nullptr);
    EXPECT_EQ(g.GetChild(-1), nullptr);
    c.SetRect(1, 2, 4, 3);
    c.GetSize(&w, &h);
    EXPECT_DOUBLE_EQ(w, 3);
    EXPECT_DOUBLE_EQ(h, 1);
    // The alternate rectangle is kept beside the normal one, and the last argument of GetRect
    // picks it.
    c.SetAlternateRect(0, 0, 9, 9);
    c.GetRect(&l, &t, &r, &b, true);
    EXPECT_EQ(CDRect(l, t, r, b), CDRect(0, 0, 9, 9));
    EXPECT_FALSE(c.IsGroup());
    EXPECT_EQ(c.GetSegment(0), nullptr);
}

TEST(BoxOutline, SideAndPlacementFlags)
{
    XPtr<COutlinePosition> position(new COutlinePosition(kLinkSubordinate, kStateAutoWidth));
    CQVBox box(nullptr, nullptr, position.Get(), 1);
    nsLayout::IContour& c = box;
    c.ResetLayout();
    EXPECT_EQ(box.GetLayoutFlags(), nsLayout::kFlagShapeSwitch | nsLayout::kFlagAutoWidth);

    // The mask 0x3 isolates the two side bits. They act as one choice: SetRightSide(false) also
    // clears the left bit set just before, leaving 0.
    c.SetLeftSide(true);
    EXPECT_EQ(box.GetLayoutFlags() & 0x3u, nsLayout::kFlagLeftSide);
    c.SetRightSide(false);
    EXPECT_EQ(box.GetLayoutFlags() & 0x3u, 0u);
    c.SetRightSide(true);
    EXPECT_EQ(box.GetLayoutFlags() & 0x3u, nsLayout::kFlagRightSide);

    c.MarkHorizontalPlaced();
    EXPECT_EQ(box.GetLayoutFlags() & nsLayout::kFlagAutoWidth, 0u);
    EXPECT_NE(box.GetLayoutFlags() & nsLayout::kFlagWidthPlaced, 0u);
    // Moves the settings away from their defaults so that ResetLayout has something to undo; the
    // link mode, for one, must go from 0 back to 1.
    c.SetShapeSwitch(false);
    c.SetLayoutOrder(22, 5);
    c.SetLinkMode(0);
    c.SetStemOffset(1, 2);
    c.ResetLayout();
    EXPECT_EQ(box.GetLayoutFlags(), nsLayout::kFlagShapeSwitch | nsLayout::kFlagAutoWidth);
    EXPECT_EQ(box.GetAppliedArrangement(), 0);
    EXPECT_EQ(box.GetLinkMode(), 1);
    EXPECT_EQ(box.GetStemOffset(), CDPoint());
}

TEST(BoxOutline, ChildCounts)
{
    XPtr<COutlinePosition> position(new COutlinePosition());
    position->Add();
    COutlinePosition* first = position->Add(kLinkGroup);
    first->branch.mask = CBranchLayout::kMaskStyle;
    first->branch.style = 21;
    first->Add();
    position->Add();
    COutlinePosition* last = position->Add(kLinkGroup);
    last->branch.mask = CBranchLayout::kMaskStyle;
    last->branch.style = 53;  // an assistant group too: the last one counts
    last->Add();
    last->Add();
    last->Add();
    // The two plain children give 2 regular ones, and the groups themselves are not counted. The
    // assistants are 3, not 1 + 3 = 4.
    CQVBox box(nullptr, nullptr, position.Get(), 1);
    int regular = -1;
    int assistants = -1;
    box.GetChildCounts(&regular, &assistants);
    EXPECT_EQ(regular, 2);
    EXPECT_EQ(assistants, 3);

    // Collapsing writes zeros over the earlier 2 and 3 instead of leaving the outputs alone.
    position->state = kStateCollapsed;
    box.GetChildCounts(&regular, &assistants);
    EXPECT_EQ(regular, 0);
    EXPECT_EQ(assistants, 0);
}

// A chart with one box whose position has the spacing 0.1 on every field.
struct SSpacingFixture {
    // Sets the mask bits along with the values, for the model's orientation and for the position's
    // spacing, branch code and offset.
    explicit SSpacingFixture(int orientation, int code)
    {
        model->style.mask = CChartStyle::kMaskChartValue1;
        model->style.chartValue1 = orientation;
        position->spacing.mask = CSpacingStyle::kAllFieldsMask;
        position->spacing.topSpacing = position->spacing.bottomSpacing = 0.1;
        position->spacing.horizSpacing = position->spacing.vertSpacing = 0.1;
        position->spacing.grpDistance = 0.1;
        position->branch.mask = CBranchLayout::kMaskStyle;
        position->branch.style = code;
        position->posLayout.mask = CPosLayout::kMaskOffset;
        position->posLayout.offset = {0.3, 0.4};
    }
    // Builds a fresh box on each call, so a test can change the position or the chart between
    // calls and ask again.
    nsLayout::BranchSpacing Spacing()
    {
        CQVBox box(&chart, nullptr, position.Get(), 1);
        nsLayout::BranchSpacing s;
        box.GetBranchSpacing(&s);
        return s;
    }

    // Member order matters: the chart is constructed from the model, and reverse destruction ends
    // the chart before the model goes.
    XPtr<COutlineChart> model{new COutlineChart()};
    CQVChart chart{model.Get()};
    // The 7 matches the number passed to NoteAuxLabelSize in the aux label test; keep the two
    // equal.
    XPtr<COutlinePosition> position{new COutlinePosition(kLinkSubordinate, 0, 7)};
};

TEST(BoxOutline, BranchSpacingWithoutLabels)
{
    SSpacingFixture f(0, 0);
    nsLayout::BranchSpacing s = f.Spacing();
    EXPECT_DOUBLE_EQ(s.topSpacing, 0.1);
    EXPECT_DOUBLE_EQ(s.grpDistance, 0.1);
    EXPECT_DOUBLE_EQ(s.extraRoom.x, 0.3);
    EXPECT_DOUBLE_EQ(s.extraRoom.y, 0.4);
    // A free-form branch has no extra room whatever the style holds.
    f.position->state = kStateFreeFormBranch;
    s = f.Spacing();
    EXPECT_EQ(s.extraRoom.x, 0);
    EXPECT_EQ(s.extraRoom.y, 0);
}

TEST(BoxOutline, BranchSpacingWidensForAuxLineLabels)
{
    struct SCase {
        int orientation;
        int code;
        bool secondEnd;
        // A pointer to member lets each row name the one spacing field it checks.
        double nsLayout::BranchSpacing::*field;
        double expected;  // with a label of (0.5, 0.3)
    };
    const SCase cases[] = {
        // A first-end label raises topSpacing by its extent along the flow.
        {0, 0, false, &nsLayout::BranchSpacing::topSpacing, 0.3 + kAuxRoom},
        {1, 0, false, &nsLayout::BranchSpacing::topSpacing, 0.5 + kAuxRoom},
        {3, 0, false, &nsLayout::BranchSpacing::topSpacing, 0.3 + kAuxRoom},
        // Code 16 widens vertSpacing for a second-end label, not horizSpacing.
        {0, 16, true, &nsLayout::BranchSpacing::vertSpacing, 0.3 + kAuxRoom},
        {0, 16, true, &nsLayout::BranchSpacing::horizSpacing, 0.1},
        {0, 1, true, &nsLayout::BranchSpacing::horizSpacing, 0.5 + kAuxRoom},
        // A plain tree's bottom spacing counts what the top spacing already gives.
        {0, 0, true, &nsLayout::BranchSpacing::bottomSpacing, 0.3 + kAuxRoom - 0.1},
        {0, 9, true, &nsLayout::BranchSpacing::bottomSpacing, 0.3 + kAuxRoom},
        // A list arrangement.
        {0, 6, true, &nsLayout::BranchSpacing::vertSpacing, 0.3 + kAuxRoom},
        // Kinds above 24 widen nothing.
        {0, 25, false, &nsLayout::BranchSpacing::topSpacing, 0.1},
        {0, 31, true, &nsLayout::BranchSpacing::bottomSpacing, 0.1},
        // Assistants in a row, and the box-list variant, which takes nothing of aux labels.
        {0, 149, true, &nsLayout::BranchSpacing::bottomSpacing, 0.1},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "orientation " << c.orientation << " code " << c.code);
        SSpacingFixture f(c.orientation, c.code);
        // The size is noted before Spacing() builds the box and reads the chart.
        f.chart.NoteAuxLabelSize(c.secondEnd, 7, CDPoint(0.5, 0.3));
        EXPECT_NEAR(f.Spacing().*c.field, c.expected, 1e-12);
    }
}

TEST(BoxOutline, BranchSpacingWidensForChildLineLabels)
{
    SSpacingFixture f(0, 0);
    COutlinePosition* childPosition = f.position->Add();
    CQVBox box(&f.chart, nullptr, f.position.Get(), 1);
    new CQVBox(&f.chart, &box, childPosition, 2);
    // The label sits on the child's position but widens the parent's spacing. Its height of 0.2 is
    // added to the bottom spacing, giving 0.3, while its width of 0.6 leaves horizSpacing alone.
    f.chart.GetLineLabels().AddTail(new CFakeLineLabel(childPosition, 0.6, 0.2));
    nsLayout::BranchSpacing s;
    box.GetBranchSpacing(&s);
    EXPECT_NEAR(s.bottomSpacing, 0.1 + 0.2, 1e-12);
    EXPECT_NEAR(s.horizSpacing, 0.1, 1e-12);
    // A collapsed box is not widened.
    f.position->state = kStateCollapsed;
    // The same box is asked again, so the state must be read at call time and the earlier 0.3 must
    // not stick.
    box.GetBranchSpacing(&s);
    EXPECT_NEAR(s.bottomSpacing, 0.1, 1e-12);
}

TEST(BoxOutline, LineLabelLookupByPosition)
{
    XPtr<COutlineChart> model(new COutlineChart());
    CQVChart chart(model.Get());
    XPtr<COutlinePosition> a(new COutlinePosition(kLinkSubordinate, 0, 1));
    XPtr<COutlinePosition> b(new COutlinePosition(kLinkSubordinate, 0, 2));
    CQVBox boxA(&chart, nullptr, a.Get(), 1);
    CQVBox boxB(&chart, nullptr, b.Get(), 1);
    EXPECT_EQ(chart.FindLineLabelForBox(&boxA), nullptr);
    auto* first = new CFakeLineLabel(a.Get(), 1, 1);
    chart.GetLineLabels().AddTail(first);
    chart.GetLineLabels().AddTail(new CFakeLineLabel(a.Get(), 2, 2));
    // Two labels share this position, and the one added first wins.
    EXPECT_EQ(chart.FindLineLabelForBox(&boxA), first);
    // This miss comes before the box's label exists, so a remembered null would make the last
    // check fail.
    EXPECT_EQ(chart.FindLineLabelForBox(&boxB), nullptr);
    // A label added later is found too.
    auto* forB = new CFakeLineLabel(b.Get(), 1, 1);
    chart.GetLineLabels().AddTail(forB);
    EXPECT_EQ(chart.FindLineLabelForBox(&boxB), forB);
}

}  // namespace
