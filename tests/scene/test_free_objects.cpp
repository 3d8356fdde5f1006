/*
 * Checks how free objects on a chart find their anchor, stay on the page, scale for print and
 * follow one another in keyboard order. The tests build a small chart, hang fake drawings on its
 * page or on one of its boxes, and compare what the scene object answers with what the drawing and
 * the model hold. Scene objects read anchors and model state when asked, so a test may change the
 * drawing or a position after building the object. The last part creates its drawing through a
 * project, to see whether writing back a moved rectangle is recorded.
 */
#include <gtest/gtest.h>

#include "FreeObjFakes.h"
#include "boxes/CQVBox.h"
#include "boxes/CQVGroupBox.h"
#include "core/ProjectFixture.h"
#include "model/PositionCodes.h"
#include "scene/CQVFreeObj.h"
#include "scene/CQVFreeObjBox.h"

using namespace ywx;
using namespace freetest;

namespace {

constexpr double kTol = 1e-9;

void ExpectPoint(const CDPoint& p, double x, double y)
{
    EXPECT_NEAR(p.x, x, kTol);
    EXPECT_NEAR(p.y, y, kTol);
}

void ExpectRect(const CDRect& r, double l, double t, double rr, double b)
{
    EXPECT_NEAR(r.left, l, kTol);
    EXPECT_NEAR(r.top, t, kTol);
    EXPECT_NEAR(r.right, rr, kTol);
    EXPECT_NEAR(r.bottom, b, kTol);
}

// A free object whose bounds a test sets.
class CPlainFree final : public CQVFreeObj {
public:
    using CQVFreeObj::CQVFreeObj;
    // Sets the bounds directly, so a test can put them somewhere other than the drawing's stored
    // rectangle and tell the two apart.
    void SetBounds(const CDRect& bounds) { m_bounds = bounds; }
    // Moves the bounds alone. A changed rectangle in the drawing can therefore come only from the
    // code under test.
    void OffsetBy(const CDPoint& delta) override { m_bounds.Offset(delta.x, delta.y); }
};

CDRect BoundsOf(const CQVElement& element)
{
    CDRect r;
    element.GetRect(r);
    return r;
}

}  // namespace

TEST(FreeObjects, PageAnchorOriginsFollowThePage)
{
    SFreeChart c;
    struct SCase {
        int horizontal;
        int vertical;
        double x;
        double y;
    };
    // The expected values rest on a page of 10 by 7.5: code 1 gives half the width, 2 the full
    // width, 32 half the height, 48 the full height. The vertical code 99 is not a known one and
    // falls back to 0.
    const SCase cases[] = {
        {0, 0, 0, 0}, {1, 32, 5, 3.75}, {2, 48, 10, 7.5}, {2, 0, 10, 0}, {0, 99, 0, 0}};
    for (const SCase& k : cases) {
        SCOPED_TRACE(testing::Message() << k.horizontal << ", " << k.vertical);
        // Starts away from zero, so that an expected 0 proves the call wrote the point rather than
        // left it alone.
        CDPoint origin(-1, -1);
        ComputeAnchorOrigin(origin, &c.chart, CDrawingStyle::kAnchorNone, nullptr, k.horizontal,
                            k.vertical);
        ExpectPoint(origin, k.x, k.y);
    }
    // The stored rectangle of a bottom-right anchor lies in the page's corner.
    XPtr<CFreeDrawing> drawing = MakeDrawing(kDrawingShape, {-1, -1, 0, 0});
    drawing->m_horizontal = 2;
    drawing->m_vertical = 48;
    CPlainFree object(drawing.Get(), &c.chart, true);
    ExpectPoint(object.GetAnchorOrigin(), 10, 7.5);
    // Without a chart there is no page to measure, and the point passed in is reset to (0, 0)
    // instead of keeping its 3s.
    CDPoint none(3, 3);
    ExpectPoint(ComputeAnchorOrigin(none, nullptr, CDrawingStyle::kAnchorNone, nullptr, 2, 48), 0,
                0);
}

TEST(FreeObjects, BoxAnchorsFollowTheBoxAndAMissingBoxIsNotShown)
{
    SFreeChart c;
    struct SCase {
        int horizontal;
        int vertical;
        double x;
        double y;
    };
    // The root box spans (2, 1) to (4, 2), so its centre is (3, 1.5) and its bottom right corner
    // (4, 2).
    const SCase cases[] = {{0, 0, 2, 1}, {1, 32, 3, 1.5}, {2, 48, 4, 2}};
    XPtr<CFreeDrawing> drawing = MakeDrawing(kDrawingTextBox, {0, 0, 1, 1});
    drawing->BindTo(c.model->m_root.Get());
    CPlainFree object(drawing.Get(), &c.chart, false);
    EXPECT_TRUE(object.FreeObjectIsKind512());
    EXPECT_EQ(object.GetAnchorObject(), c.model->m_root.Get());
    for (const SCase& k : cases) {
        drawing->m_horizontal = k.horizontal;
        drawing->m_vertical = k.vertical;
        ExpectPoint(object.GetAnchorOrigin(), k.x, k.y);
    }
    EXPECT_TRUE(object.IsAnchorBoxShown());

    // A drill mark above the box widens its bounds but leaves the anchor at the outline.
    CQVBox* root = c.Box(c.model->m_root.Get());
    root->SetDrillMarked(true);
    root->SetDrillMarkExtent(0.3);
    CDRect grown;
    root->GetRect(grown);
    // Guards the loop below: unless the mark really lifts the top of the bounds above the
    // outline's 1, the same anchors would prove nothing.
    ASSERT_LT(grown.top, 1 - 0.1);
    for (const SCase& k : cases) {
        drawing->m_horizontal = k.horizontal;
        drawing->m_vertical = k.vertical;
        ExpectPoint(object.GetAnchorOrigin(), k.x, k.y);
    }

    // A position that belongs to no box of this chart gives the origin (0, 0) and counts as not
    // shown.
    XPtr<CFreePosition> elsewhere(new CFreePosition);
    drawing->BindTo(elsewhere.Get());
    ExpectPoint(object.GetAnchorOrigin(), 0, 0);
    EXPECT_FALSE(object.IsAnchorBoxShown());
}

TEST(FreeObjects, ABoxBelowACollapsedBoxIsNotShown)
{
    SFreeChart c;
    // Collapsing a hides what lies below it but not a itself, which is why the two objects answer
    // differently.
    c.a->m_state = kStateCollapsed;
    XPtr<CFreeDrawing> onA = MakeDrawing(kDrawingTextBox, {});
    XPtr<CFreeDrawing> onB = MakeDrawing(kDrawingTextBox, {});
    onA->BindTo(c.a);
    onB->BindTo(c.b);
    CPlainFree objectA(onA.Get(), &c.chart, false);
    CPlainFree objectB(onB.Get(), &c.chart, false);
    // b is asked first, so that a's answer comes from what b's walk learnt.
    EXPECT_FALSE(objectB.IsAnchorBoxShown());
    EXPECT_TRUE(objectA.IsAnchorBoxShown());

    c.a->m_state = 0;
    // What the walks up the tree learnt is kept between calls, so it has to be dropped after a
    // state changes and before the next question.
    c.chart.ForgetExpandedAncestors();
    EXPECT_TRUE(objectB.IsAnchorBoxShown());
}

TEST(FreeObjects, KeepOnPageMovesPageObjectsAndStoresTheMove)
{
    struct SCase {
        CDRect bounds;
        bool boxBound;
        CDPoint inset;
        CDPoint moved;
        bool stored;
    };
    // In the third case the right edge passes 10 by 0.5 and the bottom passes 7.5 by 0.5, hence a
    // move of (-0.5, -0.5). In the last case the box-bound object gets its half inset and still
    // hangs over the left edge at -0.5, because the page limits do not apply to it.
    const SCase cases[] = {
        {{-0.5, 1, 0.5, 2}, false, {}, {0.5, 0}, true},
        {{1, 1, 2, 2}, false, {}, {0, 0}, false},
        {{9.5, 7, 10.5, 8}, false, {}, {-0.5, -0.5}, true},
        {{-0.5, 1, 0.5, 2}, true, {}, {0, 0}, false},
        // The inset moves by half of its first value first.
        {{1, 1, 2, 2}, false, {1, 4}, {0.5, 0}, false},
        {{-1, 1, 0, 2}, true, {1, 0}, {0.5, 0}, false},
    };
    for (const SCase& k : cases) {
        SCOPED_TRACE(testing::Message() << k.bounds.left << " " << k.boxBound);
        SFreeChart c;
        c.chart.SetPageInset(k.inset);
        // Differs from the bounds on purpose: the stored result must be this rectangle plus the
        // move, not a copy of the bounds.
        XPtr<CFreeDrawing> drawing = MakeDrawing(kDrawingShape, {3, 3, 4, 4});
        if (k.boxBound) {
            drawing->BindTo(c.a);
        }
        CPlainFree object(drawing.Get(), &c.chart, !k.boxBound);
        object.SetBounds(k.bounds);
        object.KeepOnPage();
        ExpectRect(BoundsOf(object), k.bounds.left + k.moved.x, k.bounds.top + k.moved.y,
                   k.bounds.right + k.moved.x, k.bounds.bottom + k.moved.y);
        // Each write adds an entry to m_bounds, so its size tells whether a move was stored. The
        // assertion also protects the access to the first entry below.
        ASSERT_EQ(drawing->m_bounds.size(), k.stored ? 1u : 0u);
        if (k.stored) {
            ExpectRect(drawing->m_bounds[0], 3 + k.moved.x, 3 + k.moved.y, 4 + k.moved.x,
                       4 + k.moved.y);
        }
    }
}

TEST(FreeObjects, PlacedObjectsKeepThemselvesOnThePageWhenTheLayoutEnds)
{
    SFreeChart c;
    c.chart.SetPageInset({1, 0});
    XPtr<CFreeDrawing> pageDrawing = MakeDrawing(kDrawingShape, {3, 3, 4, 4});
    XPtr<CFreeDrawing> boundDrawing = MakeDrawing(kDrawingShape, {});
    boundDrawing->BindTo(c.a);
    auto* page = new CPlainFree(pageDrawing.Get(), &c.chart, true);
    auto* bound = new CPlainFree(boundDrawing.Get(), &c.chart, false);
    // Half the inset takes the left edge from -1.5 to -1, and the page limit then adds 1 to reach
    // 0. Only that second step is stored, so the drawing moves from 3 to 4 and not to 4.5.
    page->SetBounds({-1.5, 1, -0.5, 2});
    bound->SetBounds({5, 3, 6, 4});
    c.chart.GetPageFreeObjects().AddTail(page);
    c.chart.GetChartFreeObjects().AddTail(bound);

    c.chart.NotifyObjectsPlaced(false);
    // Half the inset first, then back onto the page, and the page object's move is stored.
    ExpectRect(BoundsOf(*page), 0, 1, 1, 2);
    ASSERT_EQ(pageDrawing->m_bounds.size(), 1u);
    ExpectRect(pageDrawing->m_bounds[0], 4, 3, 5, 4);
    ExpectRect(BoundsOf(*bound), 5.5, 3, 6.5, 4);
    EXPECT_TRUE(boundDrawing->m_bounds.empty());
}

TEST(FreeObjects, PageScaleOffsetKeepsThePageAnchor)
{
    SFreeChart c;
    XPtr<CFreeDrawing> drawing = MakeDrawing(kDrawingShape, {});
    drawing->m_horizontal = 1;
    drawing->m_vertical = 48;
    CPlainFree page(drawing.Get(), &c.chart, true);
    CPlainFree bound(drawing.Get(), &c.chart, false);
    CDPoint offset;
    // The offset is (1/s - 1) times the anchor's place on the page. For 0.5 that is 1 * 5 and 1 *
    // 7.5; for 2 below it is -0.5 * 10 and -0.5 * 3.75. An anchor at the left or top edge stays at
    // 0 for any scale.
    ExpectPoint(page.PageScaleOffset(offset, 0.5), 5, 7.5);
    drawing->m_horizontal = 2;
    drawing->m_vertical = 32;
    ExpectPoint(page.PageScaleOffset(offset, 2), -5, -1.875);
    drawing->m_horizontal = 0;
    drawing->m_vertical = 16;
    ExpectPoint(page.PageScaleOffset(offset, 0.5), 0, 0);

    double scale = 0;
    c.chart.SetFreeObjectPrintScale(true, false, 0.5);
    EXPECT_TRUE(page.GetPageScale(scale));
    EXPECT_DOUBLE_EQ(scale, 0.5);
    EXPECT_FALSE(bound.GetPageScale(scale));
    // A scale this close to 1 counts as no scaling. The two cases after it show that either flag
    // can switch scaling off even at 0.5.
    c.chart.SetFreeObjectPrintScale(true, false, 1.0000001);
    EXPECT_FALSE(page.GetPageScale(scale));
    c.chart.SetFreeObjectPrintScale(true, true, 0.5);
    EXPECT_FALSE(page.GetPageScale(scale));
    c.chart.SetFreeObjectPrintScale(false, false, 0.5);
    EXPECT_FALSE(page.GetPageScale(scale));
}

TEST(FreeObjects, KeyboardOrderWrapsWithinTheObjectsList)
{
    SFreeChart c;
    XPtr<CFreeDrawing> pageDrawing = MakeDrawing(kDrawingShape, {});
    XPtr<CFreeDrawing> boundDrawing = MakeDrawing(kDrawingShape, {});
    boundDrawing->BindTo(c.a);
    auto* first = new CQVFreeObjBox(pageDrawing.Get(), &c.chart, true);
    // Sits between the two boxes, so that stepping by list order and stepping from box to box give
    // different neighbours.
    auto* plain = new CPlainFree(pageDrawing.Get(), &c.chart, true);
    auto* last = new CQVFreeObjBox(pageDrawing.Get(), &c.chart, true);
    auto* alone = new CPlainFree(boundDrawing.Get(), &c.chart, false);
    c.chart.GetPageFreeObjects().AddTail(first);
    c.chart.GetPageFreeObjects().AddTail(plain);
    c.chart.GetPageFreeObjects().AddTail(last);
    c.chart.GetChartFreeObjects().AddTail(alone);

    // The qualified call bypasses the override in CQVFreeObjBox and tests the plain list order of
    // the base class.
    EXPECT_EQ(first->CQVFreeObj::GetNext(), plain);
    EXPECT_EQ(last->CQVFreeObj::GetNext(), first);
    EXPECT_EQ(first->CQVFreeObj::GetPrevious(), last);
    EXPECT_EQ(plain->GetPrevious(), first);
    // Free boxes pass over the other kinds.
    EXPECT_EQ(first->GetNext(), last);
    EXPECT_EQ(last->GetPrevious(), first);
    EXPECT_EQ(last->GetNext(), first);
    // Alone in its list: itself. Not in the list its drawing names: none.
    EXPECT_EQ(alone->GetNext(), alone);
    EXPECT_EQ(alone->GetPrevious(), alone);
    // Its drawing is bound to a box just like that of alone, but the object was never added to the
    // chart's list, so it has no neighbour.
    CPlainFree stray(boundDrawing.Get(), &c.chart, false);
    EXPECT_EQ(stray.GetNext(), nullptr);
    CPlainFree chartless(pageDrawing.Get(), nullptr, true);
    EXPECT_EQ(chartless.GetNext(), nullptr);
}

TEST(FreeObjects, WithoutADrawingEverythingAnswersNothing)
{
    SFreeChart c;
    CPlainFree object(nullptr, &c.chart, true);
    EXPECT_EQ(object.GetData(), nullptr);
    EXPECT_EQ(object.GetDrawingType(), 0);
    EXPECT_FALSE(object.IsPicture());
    EXPECT_FALSE(object.FreeObjectIsKind512());
    // With no drawing there is no box that could be hidden, so the answer is true where the other
    // questions answer false, zero or null.
    EXPECT_TRUE(object.IsAnchorBoxShown());
    EXPECT_FALSE(object.IsAnchorPositionMarked());
    CDPoint origin;
    EXPECT_FALSE(object.GetAnchorOriginFor(48, origin));
    CQVFreeObjBox box(nullptr, &c.chart, true);
    box.Recalc();
    ExpectRect(BoundsOf(box), 0, 0, 0, 0);
}

TEST(FreeObjects, TheAnchorPositionsMarkIsItsStateBitAndMakesItFreeForm)
{
    SFreeChart c;
    XPtr<CFreeDrawing> drawing = MakeDrawing(kDrawingTextBox, {});
    drawing->BindTo(c.a);
    CPlainFree object(drawing.Get(), &c.chart, false);
    XPtr<CFreeDrawing> onB = MakeDrawing(kDrawingTextBox, {});
    onB->BindTo(c.b);
    CPlainFree below(onB.Get(), &c.chart, false);
    EXPECT_FALSE(object.IsAnchorPositionMarked());
    EXPECT_FALSE(object.IsInFreeFormBranch());
    // Set in the model after both objects exist; b lies below a, so the second object shows that
    // the mark is not inherited.
    c.a->m_state = kStateBit20;
    EXPECT_TRUE(object.IsAnchorPositionMarked());
    EXPECT_TRUE(object.IsInFreeFormBranch());
    // Only the bound position's own mark counts, not an ancestor's.
    EXPECT_FALSE(below.IsInFreeFormBranch());
    XPtr<CFreeDrawing> free = MakeDrawing(kDrawingTextBox, {});
    CPlainFree page(free.Get(), &c.chart, true);
    EXPECT_FALSE(page.IsAnchorPositionMarked());
    EXPECT_FALSE(page.IsInFreeFormBranch());
}

namespace {

using CProjectDrawing = CFreeDrawingOf<qvtest::CFakeEntity<XChDrawing>>;

class FreeObjectWritesTest : public qvtest::CProjectTest {
protected:
    // The create function has to be replaced before the drawing is created, or the project would
    // build its usual object for this type. The previous function is kept for the destructor.
    FreeObjectWritesTest()
    {
        // A kind the fixture's project takes directly stands in for the drawing.
        m_old = BindCreateFunction(kDrawingType, &qvtest::MakeFake<CProjectDrawing, kDrawingType>,
                                   kCreateDefault);
        m_project = MakeProject();
        // The cast gives null if the project did not build the fake, which the test checks before
        // using the pointer.
        m_drawing = dynamic_cast<CProjectDrawing*>(Create(*m_project, kDrawingType, 2));
    }
    // Puts the registration back, since it outlives the fixture and would otherwise affect later
    // tests.
    ~FreeObjectWritesTest() override { BindCreateFunction(kDrawingType, m_old, kCreateDefault); }

    static constexpr int32_t kDrawingType = kTypeReport;
    CreateFunction m_old;
    XPtr<CProject> m_project;
    CProjectDrawing* m_drawing = nullptr;
};

}  // namespace

// Showing a chart never edits it: what the scene writes back makes no undo step, and needs no
// open edit.
TEST_F(FreeObjectWritesTest, KeepingOnThePageWritesWithoutRecording)
{
    ASSERT_NE(m_drawing, nullptr);
    SFreeChart c;
    // The same rectangle as the bounds here, so the move of 1 to the right shows directly in the
    // drawing as (0, 1, 1, 2).
    m_drawing->m_rect = {-1, 1, 0, 2};
    CPlainFree object(m_drawing, &c.chart, true);
    object.SetBounds({-1, 1, 0, 2});
    object.KeepOnPage();
    ASSERT_EQ(m_drawing->m_writesRecorded.size(), 1u);
    // The entry holds whether recording was active during the write. The last check makes sure
    // that recording is not left suspended afterwards.
    EXPECT_FALSE(m_drawing->m_writesRecorded[0]);
    ExpectRect(m_drawing->m_rect, 0, 1, 1, 2);
    EXPECT_FALSE(m_drawing->GetDataFactory()->IsRecordingSuspended());
}
