/*
 * Tests the walks that a chart makes over its boxes, connectors and free objects to unite their
 * bounds, move them, recompute them or fit the page to them. Most tests start from SWalkChart,
 * which builds a root with two children, places the three boxes by hand and hangs fake objects
 * into the chart's foreground, background and line label lists. What a walk reaches depends on the
 * list an object is in and on whether it is bound to a box or stands on the page. The fakes record
 * recalcs, moves and notifications for the tests to read.
 */
#include <gtest/gtest.h>

#include <vector>

#include "FreeObjectFakes.h"
#include "ListIterators.h"
#include "boxes/CQVBox.h"
#include "boxes/CQVGroupBox.h"
#include "layout/ChartElementWalks.h"
#include "model/XChPosition.h"
#include "model/XChart.h"
#include "scene/CQVChart.h"
#include "scene/CQVConnectorSegment.h"

using namespace ywx;
using qvtest::CFakeFreeObj;
using qvtest::CFakeLineLabelObj;

namespace {

constexpr double kTol = 1e-9;

void ExpectRect(const CDRect& r, double l, double t, double rr, double b)
{
    EXPECT_NEAR(r.left, l, kTol);
    EXPECT_NEAR(r.top, t, kTol);
    EXPECT_NEAR(r.right, rr, kTol);
    EXPECT_NEAR(r.bottom, b, kTol);
}

// A position with children and a free-form mark.
class CWalkPosition final : public CObj, public XChPosition {
public:
    explicit CWalkPosition(CWalkPosition* parent = nullptr) : m_parent(parent) {}
    int32_t GetKind() override { return 2; }
    int32_t GetKindCode() override { return 2; }
    int32_t GetLinkKind() override { return 2; }
    XChPosition* GetParentPosition() override { return m_parent; }
    uint32_t GetState(bool /*effective*/) override { return m_state; }
    void GetChildren(XPtr<XIterator>& out) override
    {
        out = qvtest::ListOf<XChPosition>(m_children);
    }
    CWalkPosition* Add()
    {
        m_children.emplace_back(new CWalkPosition(this));
        return m_children.back().Get();
    }

    CWalkPosition* m_parent;
    uint32_t m_state = 0;
    std::vector<XPtr<CWalkPosition>> m_children;
};

class CWalkModel final : public CObj, public XChart {
public:
    XChPosition* GetRootPosition() override { return m_root.Get(); }
    XPtr<CWalkPosition> m_root{new CWalkPosition};
};

// A chart of a root with two children a and b, the boxes placed by hand.
struct SWalkChart {
    SWalkChart()
    {
        a = model->m_root->Add();
        b = model->m_root->Add();
        // Both children are added before Rebuild, so that it can make boxes for them; the SetRect
        // calls follow because they need those boxes.
        chart.Rebuild();
        Box(model->m_root.Get())->SetRect(2, 0, 3, 1);
        Box(a)->SetRect(0, 2, 1, 3);
        Box(b)->SetRect(4, 2, 5, 3);
    }
    CQVBox* Box(XObj* position)
    {
        return dynamic_cast<CQVBox*>(chart.FindBoxByPosition(position, 7));
    }
    CFakeFreeObj* AddForeground(const CDRect& rect, bool boxBound)
    {
        // boxBound splits the foreground list: true makes an attached object that counts with the
        // boxes, false one that stands on the page.
        auto* object = new CFakeFreeObj(&chart, rect, boxBound);
        chart.GetChartFreeObjects().AddTail(object);
        return object;
    }
    CFakeFreeObj* AddBackground(const CDRect& rect)
    {
        auto* object = new CFakeFreeObj(&chart, rect, false);
        chart.GetPageFreeObjects().AddTail(object);
        return object;
    }
    CFakeLineLabelObj* AddLabel(const CDRect& rect)
    {
        auto* label = new CFakeLineLabelObj(&chart, rect, true);
        chart.GetLineLabels().AddTail(label);
        return label;
    }

    XPtr<CWalkModel> model{new CWalkModel};
    CWalkPosition* a;
    CWalkPosition* b;
    // Stands after the model, so the chart goes first on destruction and does not outlive the
    // model it was given.
    qvtest::CUnlaidChart chart{model.Get()};
};

}  // namespace

TEST(ChartWalks, ContentBoundsCoverBoxesAndShownBoxBoundObjectsCommentsApart)
{
    SWalkChart c;
    // The root at (2, 0, 3, 1), a at (0, 2, 1, 3) and b at (4, 2, 5, 3) unite to this rectangle.
    EXPECT_EQ(c.chart.GetContentBounds(false, false), CDRect(0, 0, 5, 3));

    CFakeFreeObj* note = c.AddForeground({5, 3, 6, 4}, true);
    note->m_kind = ekComment;
    c.AddForeground({-1, 1, 0, 2}, true);
    c.AddForeground({0, 0, 9, 9}, false)->m_shown = true;    // on the page: not counted
    c.AddForeground({-5, -5, 0, 0}, true)->m_shown = false;  // box collapsed away
    CDRect noComments;
    // The attached object at -1 widens both results to the left. The comment reaches 6 and 4,
    // which shows in the returned bounds but stays out of noComments, where the edges remain 5 and
    // 3.
    ExpectRect(c.chart.GetContentBounds(true, false, &noComments), -1, 0, 6, 4);
    ExpectRect(noComments, -1, 0, 5, 3);
    // Without the free objects both are the box bounds.
    ExpectRect(c.chart.GetContentBounds(false, false, &noComments), 0, 0, 5, 3);
    ExpectRect(noComments, 0, 0, 5, 3);
}

TEST(ChartWalks, FreeFormPartsAreLeftOutOnlyWhenAskedAndPresent)
{
    SWalkChart c;
    c.model->m_root->m_children[1]->m_state = kStateFreeFormBranch;  // b
    // The state changes after the boxes were built, so the layout is reset before the bounds are
    // asked for.
    c.chart.GetRootGroupBox()->ResetLayout();
    CFakeFreeObj* inBranch = c.AddForeground({7, 7, 8, 8}, true);
    inBranch->m_freeForm = true;
    // Until the chart knows of free-form boxes, nothing is left out.
    ExpectRect(c.chart.GetContentBounds(true, false), 0, 0, 8, 8);
    c.chart.SetHasFreeFormBoxes(true);
    // Without b and its object, the root's right edge 3 and a's bottom edge 3 are the outermost;
    // passing true as the second argument brings both back.
    ExpectRect(c.chart.GetContentBounds(true, false), 0, 0, 3, 3);
    ExpectRect(c.chart.GetContentBounds(true, true), 0, 0, 8, 8);
    EXPECT_TRUE(c.chart.GetAttachedObjectBounds(false).IsNull());
    ExpectRect(c.chart.GetAttachedObjectBounds(true), 7, 7, 8, 8);
}

TEST(ChartWalks, DrillMarkedBoxesTakeInTheirMark)
{
    SWalkChart c;
    CQVBox* a = c.Box(c.a);
    a->SetDrillDown(true);
    a->SetDrillMarkExtent(0.3);
    CDRect mark;
    a->GetDrillMarkRect(mark, 0, nullptr);
    // An empty mark would leave the expected rectangle at the box bounds, and the comparison below
    // would prove nothing.
    ASSERT_FALSE(mark.IsNull());
    CDRect expected(0, 0, 5, 3);
    expected.UnionWith(mark);
    EXPECT_EQ(c.chart.GetContentBounds(false, false), expected);
}

TEST(ChartWalks, ConnectorBoundsStartOverWhileEmpty)
{
    SWalkChart c;
    EXPECT_TRUE(c.chart.GetConnectorBounds(false).IsNull());
    auto* root = c.chart.GetRootGroupBox();
    auto* first =
        dynamic_cast<CQVConnectorSegment*>(root->GetConnector().CreateSegment(nullptr, 1));
    ASSERT_NE(first, nullptr);
    // A connector whose only segment stays out of its bounds has empty bounds.
    first->SetPoints(5, 5, 6, 5);
    // A flagged segment stays out of the bounds but is still collected, as the check on segments
    // shows further down.
    first->SetFlag(CQVConnectorSegment::kFlagOutOfBounds, true);
    auto* second =
        dynamic_cast<CQVConnectorSegment*>(c.Box(c.a)->GetConnector().CreateSegment(nullptr, 1));
    second->SetPoints(1, 1, 2, 1);
    // The second segment alone must make up the bounds: had the root connector's empty bounds been
    // united as a rectangle at the origin, the result would start at 0.
    const CDRect bounds = c.chart.GetConnectorBounds(false);
    CDRect line;
    second->GetRect(line);
    EXPECT_EQ(bounds, line);

    std::vector<CQVConnectorSegment*> segments;
    EXPECT_TRUE(c.chart.CollectConnectorSegments(segments));
    EXPECT_EQ(segments, (std::vector<CQVConnectorSegment*>{first, second}));

    // Relinking gives every connector its own box and every segment the box's chart.
    c.chart.RefreshBoxLinks();
    EXPECT_EQ(root->GetConnector().GetOwner(), root);
    EXPECT_EQ(second->GetChart(), &c.chart);
}

TEST(ChartWalks, ObjectBoundsTakeTheFirstRectangleAsItIs)
{
    SWalkChart c;
    EXPECT_TRUE(c.chart.GetPageObjectBounds(false).IsNull());
    // Connector bounds start over while empty; here that would drop this rectangle and give (2, 2,
    // 3, 3) in place of (0, 0, 3, 3).
    c.AddForeground({0, 0, 0, 0}, false);
    c.AddBackground({2, 2, 3, 3});
    c.AddForeground({8, 8, 9, 9}, true);  // box-bound: not a page object
    // The first rectangle at the origin is kept, not replaced.
    ExpectRect(c.chart.GetPageObjectBounds(false), 0, 0, 3, 3);
    // A drawing chart leaves the foreground out.
    ExpectRect(c.chart.GetPageObjectBounds(true), 2, 2, 3, 3);
    ExpectRect(c.chart.GetAttachedObjectBounds(false), 8, 8, 9, 9);
}

TEST(ChartWalks, MovesTakeTheSelectedObjects)
{
    struct SCase {
        int selection;
        bool ignoreBackground;
        bool attached, page, label, background;
    };
    // Line labels go with the attached objects, and the background goes with the page objects.
    // ignoreBackgroundObjects takes out the background alone, in both selections that would
    // otherwise reach it.
    const SCase cases[] = {
        {CQVChart::kFreeObjectsAll, false, true, true, true, true},
        {CQVChart::kFreeObjectsAll, true, true, true, true, false},
        {CQVChart::kFreeObjectsAttached, false, true, false, true, false},
        {CQVChart::kFreeObjectsPage, false, false, true, false, true},
        {CQVChart::kFreeObjectsPage, true, false, true, false, false},
    };
    for (const SCase& k : cases) {
        SCOPED_TRACE(k.selection * 10 + k.ignoreBackground);
        // A new chart for each case keeps the offsets of one row from adding to the next.
        XPtr<CWalkModel> model(new CWalkModel);
        qvtest::CUnlaidChart chart(model.Get());
        chart.PageViewOptions().ignoreBackgroundObjects = k.ignoreBackground;
        auto* attached = new CFakeFreeObj(&chart, {}, true);
        auto* page = new CFakeFreeObj(&chart, {}, false);
        auto* background = new CFakeFreeObj(&chart, {}, false);
        auto* label = new CFakeLineLabelObj(&chart, {}, true);
        chart.GetChartFreeObjects().AddTail(attached);
        chart.GetChartFreeObjects().AddTail(page);
        chart.GetPageFreeObjects().AddTail(background);
        chart.GetLineLabels().AddTail(label);
        chart.MoveFreeObjects({1, 2}, k.selection);
        EXPECT_EQ(attached->m_moved.x == 1, k.attached);
        EXPECT_EQ(page->m_moved.x == 1, k.page);
        EXPECT_EQ(label->m_moved.y == 2, k.label);
        EXPECT_EQ(background->m_moved.x == 1, k.background);
    }
}

TEST(ChartWalks, RecalcAndNotifyReachTheirObjects)
{
    SWalkChart c;
    CFakeFreeObj* attached = c.AddForeground({}, true);
    CFakeFreeObj* hidden = c.AddForeground({}, true);
    // Not being shown keeps an object out of the recalc, yet NotifyObjectsPlaced still reaches it:
    // the sum of 4 below needs it.
    hidden->m_shown = false;
    CFakeFreeObj* page = c.AddForeground({}, false);
    CFakeFreeObj* background = c.AddBackground({});
    CFakeLineLabelObj* label = c.AddLabel({});

    c.chart.RecalcAttachedObjects();
    EXPECT_EQ(attached->m_recalcs, 1);
    EXPECT_EQ(hidden->m_recalcs, 0);
    EXPECT_EQ(label->m_recalcs, 1);
    EXPECT_EQ(page->m_recalcs, 0);
    EXPECT_EQ(attached->m_recalcPlaced, std::vector<bool>{true});

    c.chart.PlacePageObjects(true);  // a drawing chart places the background only
    EXPECT_EQ(page->m_recalcs, 0);
    EXPECT_EQ(background->m_recalcs, 1);
    c.chart.PlacePageObjects(false);
    EXPECT_EQ(page->m_recalcs, 1);
    EXPECT_EQ(attached->m_recalcs, 1);

    c.chart.NotifyObjectsPlaced(false);
    EXPECT_EQ(attached->m_done + hidden->m_done + page->m_done + background->m_done, 4);
    // With true the foreground is passed over: the background goes to 2 while page stays at 1.
    c.chart.NotifyObjectsPlaced(true);
    EXPECT_EQ(background->m_done, 2);
    EXPECT_EQ(page->m_done, 1);
}

TEST(ChartWalks, FitFreeObjectsGrowsThePageForEachAnchor)
{
    struct SCase {
        bool across;
        int horizontal;
        int vertical;
        CDRect stored;
        double expected;  // width or height from a page of 1 by 1
    };
    // Centre doubles the larger half: stored from -1 to 3, that is 2 * 3 = 6, and middle does the
    // same downwards, 2 * 2 = 4. Left takes the larger of right edge and width, so -4 to -1 asks
    // for 3 and not -1. Right uses the width alone: 0 - (-2.5) = 2.5.
    const SCase cases[] = {
        {true, 0, 0, {1, 0, 3, 1}, 3},       // left: the right edge
        {true, 0, 0, {-4, 0, -1, 1}, 3},     // left: at least its width
        {true, 1, 0, {-1, 0, 3, 1}, 6},      // centre: twice the larger half
        {true, 1, 0, {-3, 0, 1, 1}, 6},      //
        {true, 2, 0, {-2.5, 0, 0, 1}, 2.5},  // right: its width
        {true, 7, 0, {0, 0, 9, 1}, 1},       // unknown code: nothing
        {false, 0, 0, {0, 1, 1, 4}, 4},      // top: the bottom edge
        {false, 0, 16, {0, 1, 1, 4}, 3},     // below the title: its height
        {false, 0, 32, {0, -2, 1, 1}, 4},    // middle
        {false, 0, 48, {0, -2, 1, 0}, 2},    // bottom: its height
        {false, 0, 5, {0, 0, 1, 9}, 1},      // unknown code
    };
    for (const SCase& k : cases) {
        SCOPED_TRACE(k.horizontal * 100 + k.vertical);
        SWalkChart c;
        c.chart.SetContentSize({1, 1});
        CFakeFreeObj* object = c.AddForeground(k.stored, false);
        object->m_horizontal = k.horizontal;
        object->m_vertical = k.vertical;
        object->m_origins[k.vertical] = {100, 100};  // placement would move it far away
        c.chart.FitFreeObjects(k.across, false);
        const CDSize size = c.chart.GetContentSize();
        EXPECT_DOUBLE_EQ(k.across ? size.cx : size.cy, k.expected);
        EXPECT_DOUBLE_EQ(k.across ? size.cy : size.cx, 1.0);
        // The page is measured from the stored rectangle, so the recalc runs with placement off
        // and the origin of 100 does not enter the size. Placement has to be on again afterwards.
        EXPECT_EQ(object->m_recalcPlaced, std::vector<bool>{false});
        EXPECT_TRUE(object->IsPlacementEnabled());
    }
}

TEST(ChartWalks, FitFreeObjectsSkipsBoxBoundIgnoredAndDrawingChartObjects)
{
    XPtr<CWalkModel> model(new CWalkModel);
    qvtest::CUnlaidChart chart(model.Get());
    chart.PageViewOptions().ignoreBackgroundObjects = true;
    auto* bound = new CFakeFreeObj(&chart, {0, 0, 5, 1}, true);
    auto* background = new CFakeFreeObj(&chart, {0, 0, 6, 1}, false);
    auto* page = new CFakeFreeObj(&chart, {0, 0, 2, 1}, false);
    chart.GetChartFreeObjects().AddTail(bound);
    chart.GetChartFreeObjects().AddTail(page);
    chart.GetPageFreeObjects().AddTail(background);
    // As a drawing chart it leaves out the foreground, and the option removes the background, so
    // nothing is left to fit and the width stays 0.
    chart.FitFreeObjects(true, true);
    EXPECT_DOUBLE_EQ(chart.GetContentSize().cx, 0.0);
    chart.FitFreeObjects(true, false);
    // Now the page object counts with its width of 2, while the attached one, reaching 5, and the
    // ignored background, reaching 6, have no say.
    EXPECT_DOUBLE_EQ(chart.GetContentSize().cx, 2.0);
    // Skipped objects are not even recomputed.
    EXPECT_EQ(bound->m_recalcs + background->m_recalcs, 0);
}

TEST(ChartWalks, ShiftFreeObjectsIntoViewMovesPageObjectsOntoThePage)
{
    SWalkChart c;
    c.chart.SetContentSize({4, 4});
    CFakeFreeObj* left = c.AddForeground({-0.5, 1, 0.5, 2}, false);
    CFakeFreeObj* high = c.AddBackground({1, -0.2, 4.5, 0.3});
    CFakeFreeObj* bound = c.AddForeground({-3, -3, -2, -2}, true);
    // One common shift serves all page objects: 0.5 to the right because left starts at -0.5, and
    // 0.2 down because high starts at -0.2. So high ends at 4.5 + 0.5 = 5, past the page width of
    // 4, which grows to 5. The lowest bottom edge, 2.2, fits, so the height stays 4.
    c.chart.ShiftFreeObjectsIntoView(false);
    CDRect r;
    ExpectRect(left->GetRect(r), 0, 1.2, 1, 2.2);
    ExpectRect(high->GetRect(r), 1.5, 0, 5, 0.5);
    EXPECT_EQ(bound->m_moved, CDPoint());
    EXPECT_DOUBLE_EQ(c.chart.GetContentSize().cx, 5.0);
    EXPECT_DOUBLE_EQ(c.chart.GetContentSize().cy, 4.0);
    // The page grew, so a second sweep placed and checked them again.
    EXPECT_EQ(left->m_recalcs, 2);

    // Objects on the page already: one sweep, nothing moves.
    SWalkChart inside;
    inside.chart.SetContentSize({4, 4});
    CFakeFreeObj* calm = inside.AddBackground({1, 1, 2, 2});
    inside.chart.ShiftFreeObjectsIntoView(false);
    EXPECT_EQ(calm->m_recalcs, 1);
    EXPECT_EQ(calm->m_moved, CDPoint());
}

TEST(ChartWalks, SmallHelpers)
{
    EXPECT_TRUE(HasDrillMarkRect(0));
    EXPECT_TRUE(HasDrillMarkRect(2));
    EXPECT_FALSE(HasDrillMarkRect(3));
    EXPECT_FALSE(HasDrillMarkRect(4));
    EXPECT_TRUE(HasDrillMarkRect(5));

    SWalkChart c;
    // Gives a one child, against two for the root and none for b. The new child needs another
    // Rebuild, and the box pointers are looked up after it.
    c.a->Add();
    c.chart.Rebuild();
    CQVGroupBox* root = c.chart.GetRootGroupBox();
    CQVGroupBox* a = c.chart.FindBoxByPosition(c.a, 7);
    CQVGroupBox* b = c.chart.FindBoxByPosition(c.b, 7);
    // Two children against one give 1, none against one gives -1.
    EXPECT_EQ(CompareByChildCount(*root, *a), 1);
    EXPECT_EQ(CompareByChildCount(*b, *a), -1);
    EXPECT_EQ(CompareByChildCount(*a, *a), 0);
}
