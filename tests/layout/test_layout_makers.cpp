// The tree layout over outlines built in code: the run and its passes, the vertical tree and
// co-manager arrangements, the empty and drill-down makers, and the four orientations.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>

#include "layout/FakeOutline.h"
#include "layout/LayoutUnits.h"
#include "layout/makers/CLayoutMaker.h"
#include "layout/makers/LayoutMakerFactory.h"
#include "layout/makers/MakerPool.h"
#include "layout/makers/CVTreeCoManMaker.h"
#include "layout/makers/CVTreeMaker.h"

using namespace nsLayout;
using qvtest::CFakeContour;
using qvtest::CFakeOutline;
using qvtest::CFakeSegment;

namespace {

struct Rect4 {
    double l, t, r, b;
};

Rect4 RectOf(const CFakeContour* c)
{
    return {c->rect[0], c->rect[1], c->rect[2], c->rect[3]};
}

void ExpectRect(const CFakeContour* c, Rect4 want)
{
    EXPECT_DOUBLE_EQ(c->rect[0], want.l);
    EXPECT_DOUBLE_EQ(c->rect[1], want.t);
    EXPECT_DOUBLE_EQ(c->rect[2], want.r);
    EXPECT_DOUBLE_EQ(c->rect[3], want.b);
}

void ExpectSegment(const CFakeSegment* s, double x1, double y1, double x2, double y2)
{
    ASSERT_NE(s, nullptr);
    EXPECT_DOUBLE_EQ(s->x1, x1);
    EXPECT_DOUBLE_EQ(s->y1, y1);
    EXPECT_DOUBLE_EQ(s->x2, x2);
    EXPECT_DOUBLE_EQ(s->y2, y2);
}

BranchSpacing Spacing(double top, double bottom, double horiz, double vert = 0.0)
{
    BranchSpacing s;
    s.topSpacing = top;
    s.bottomSpacing = bottom;
    s.horizSpacing = horiz;
    s.vertSpacing = vert;
    return s;
}

std::unique_ptr<CLayoutMaker> RunTree(CFakeContour& root, int orientation = 0, bool full = true,
                                      int alignmentFlags = 0)
{
    CFakeOutline outline;
    outline.root = &root;
    outline.orientation = orientation;
    outline.alignmentFlags = alignmentFlags;
    return RunLayout(&outline, full, nullptr);
}

LUnit U(double inches)
{
    return RoundTimes144(inches);
}

struct CURect {
    LUnit l, t, r, b;
};

void ExpectNoOverlap(const std::vector<CURect>& rects)
{
    for (size_t i = 0; i < rects.size(); ++i) {
        for (size_t j = i + 1; j < rects.size(); ++j) {
            const CURect& a = rects[i];
            const CURect& b = rects[j];
            const bool overlap = a.l < b.r && b.l < a.r && a.t < b.b && b.t < a.b;
            ASSERT_FALSE(overlap) << i << " and " << j;
        }
    }
}

TEST(LayoutUnitsTest, RoundingAndAlignment)
{
    EXPECT_EQ(RoundTimes144(0.5), 72);
    EXPECT_EQ(RoundTimes144(-1.0 / 288), 0);  // half rounds up
    EXPECT_EQ(RoundTimes144(std::nan("")), 0);
    EXPECT_EQ(RoundTimes144(1e300), kUnitLimit);
    EXPECT_EQ(RoundTimes144(-1e300), -kUnitLimit);
    EXPECT_EQ(FloorHalf(-3), -2);
    EXPECT_EQ(FloorHalf(3), 1);

    struct Case {
        int orientation, flags, alignment;
    };
    const Case cases[] = {{0, 0, 1}, {0, 2, 2},  {0, 3, 3}, {1, 0, 1}, {1, 4, 1},
                          {1, 8, 2}, {1, 12, 3}, {2, 0, 1}, {2, 4, 3}, {2, 12, 1},
                          {3, 0, 1}, {3, 1, 3},  {3, 2, 2}, {3, 3, 1}, {0, 12, 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(AlignmentFromFlags(c.orientation, c.flags), c.alignment)
            << c.orientation << " " << c.flags;
    }
}

// A root of 1 x 0.5 over two boxes of the same size.
struct CTwoChildren {
    CFakeContour root{1.0, 0.5};
    CFakeContour* a;
    CFakeContour* b;
    CTwoChildren()
    {
        root.spacing = Spacing(0.25, 0.25, 0.5);
        a = root.Add();
        b = root.Add();
    }
};

TEST(LayoutMakerTest, TreeOverTwoChildrenTopDownAndLeftToRight)
{
    CTwoChildren t;
    auto maker = RunTree(t.root);
    ASSERT_NE(maker, nullptr);
    ExpectRect(&t.root, {-0.5, 0, 0.5, 0.5});
    ExpectRect(t.a, {-1.25, 1, -0.25, 1.5});
    ExpectRect(t.b, {0.25, 1, 1.25, 1.5});
    EXPECT_DOUBLE_EQ(t.root.alt[0], -1.25);
    EXPECT_DOUBLE_EQ(t.root.alt[1], 0);
    EXPECT_DOUBLE_EQ(t.root.alt[2], 1.25);
    EXPECT_DOUBLE_EQ(t.root.alt[3], 1.5);
    EXPECT_DOUBLE_EQ(t.root.stemOffset[0], 0.75);
    EXPECT_DOUBLE_EQ(t.root.stemOffset[1], 0);
    ExpectSegment(t.root.SegmentsOfKind(kSegStem).at(0), 0, 0.5, 0, 0.75);
    const auto bars = t.root.SegmentsOfKind(kSegBar);
    ASSERT_EQ(bars.size(), 2u);
    ExpectSegment(bars[0], 0, 0.75, -0.75, 0.75);
    ExpectSegment(bars[1], 0, 0.75, 0.75, 0.75);
    const auto drops = t.root.SegmentsOfKind(kSegDrop);
    ASSERT_EQ(drops.size(), 2u);
    ExpectSegment(drops[0], -0.75, 0.75, -0.75, 1);
    ExpectSegment(drops[1], 0.75, 0.75, 0.75, 1);
    EXPECT_EQ(drops[0]->target, t.a);
    // Every ordinary box closed its chain.
    for (const auto& s : t.root.segments) {
        EXPECT_FALSE(s->active);
    }

    CTwoChildren side;
    maker = RunTree(side.root, IOutline::kLeftToRight);
    ExpectRect(side.a, {1, -0.5, 2, 0});
    ExpectRect(side.b, {1, 0.5, 2, 1});
}

TEST(LayoutMakerTest, SingleBoxAndAnnotationRun)
{
    CFakeContour single(2.0, 1.0);
    single.code = 7;
    auto maker = RunTree(single);
    ExpectRect(&single, {-1, 0, 1, 1});
    EXPECT_EQ(single.appliedCode, 256);  // nothing to arrange: the empty maker
    EXPECT_EQ(maker->GetIndex(), 0);
    EXPECT_EQ(maker->GetLevel(), 0);

    CTwoChildren t;
    t.root.spacing.displacement.x = 0.3;
    maker = RunTree(t.root, 0, false);
    ASSERT_NE(maker, nullptr);
    // Annotated, placed at the origin only, no connectors and no stem offset.
    EXPECT_EQ(t.root.resets, 1);
    EXPECT_EQ(t.a->resets, 1);
    EXPECT_EQ(t.root.appliedCode, 0);
    EXPECT_EQ(t.a->linkMode, 1);
    EXPECT_EQ(t.root.linkMode, 0);
    ExpectRect(t.a, {-0.5, 0, 0.5, 0.5});
    EXPECT_EQ(t.a->setRectCalls, 1);
    EXPECT_TRUE(t.root.segments.empty());
    EXPECT_DOUBLE_EQ(t.root.stemOffset[0], 0);

    CFakeOutline none;
    EXPECT_EQ(RunLayout(&none, true, nullptr), nullptr);
    EXPECT_EQ(RunLayout(nullptr, true, nullptr), nullptr);
}

TEST(LayoutMakerTest, StemPositions)
{
    // One child: the stem runs to the child's anchor whatever the code; no stem offset.
    CFakeContour one(1.0, 0.5);
    one.code = 1;
    one.spacing = Spacing(0.25, 0.25, 0.5);
    one.Add(3.0, 0.5);
    RunTree(one);
    EXPECT_DOUBLE_EQ(one.stemOffset[0], 0);
    ExpectRect(one.children[0].get(), {-1.5, 1, 1.5, 1.5});
    ExpectSegment(one.SegmentsOfKind(kSegDrop).at(0), 0, 0.5, 0, 1);

    // Children 20 units apart: the margin shrinks to 10 and the stem goes to the midpoint,
    // whichever side the code asks for.
    for (int code : {0, 1, 2}) {
        CFakeContour root(1.0, 0.5);
        root.code = code;
        root.spacing = Spacing(0.25, 0.25, 10.0 / 144);
        root.Add(10.0 / 144, 0.5);
        root.Add(10.0 / 144, 0.5);
        RunTree(root);
        const double mid = (root.children[0]->rect[0] + root.children[1]->rect[2]) / 2;
        EXPECT_DOUBLE_EQ(mid, 0.0) << code;
    }

    // Code 1 over three wide children: as far right as the last centre less 1/12 inch.
    CFakeContour right(1.0, 0.5);
    right.code = 1;
    right.spacing = Spacing(0.25, 0.25, 0.5);
    for (int i = 0; i < 3; ++i) {
        right.Add(1.0, 0.5);
    }
    RunTree(right);
    const double lastCentre = (right.children[2]->rect[0] + right.children[2]->rect[2]) / 2;
    EXPECT_DOUBLE_EQ(lastCentre, 1.0 / 12);
}

TEST(LayoutMakerTest, DisplacementAndRowAlignment)
{
    // A displacement overrides the code's stem but stays within the margin.
    CFakeContour moved(1.0, 0.5);
    moved.spacing = Spacing(0.25, 0.25, 0.5);
    moved.spacing.displacement = {100.0, 0.5};
    for (int i = 0; i < 3; ++i) {
        moved.Add();
    }
    RunTree(moved);
    const CFakeContour* last = moved.children[2].get();
    EXPECT_DOUBLE_EQ((last->rect[0] + last->rect[2]) / 2, 1.0 / 12);
    EXPECT_DOUBLE_EQ(moved.stemOffset[1], 0.5);
    EXPECT_DOUBLE_EQ(moved.children[0]->rect[1], 1.5);  // the bar moved down by 0.5

    // Boxes of one row share their top, centre or bottom by the chart's alignment.
    for (int flags : {1, 2, 3}) {
        CFakeContour root(1.0, 0.5);
        root.spacing = Spacing(0.25, 0.25, 0.5);
        root.Add(1.0, 0.5);
        root.Add(1.0, 1.0);
        RunTree(root, 0, true, flags);
        const Rect4 a = RectOf(root.children[0].get());
        const Rect4 b = RectOf(root.children[1].get());
        if (flags == 1) {
            EXPECT_DOUBLE_EQ(a.t, b.t);
            EXPECT_DOUBLE_EQ(a.t, 1.0);
        } else if (flags == 2) {
            EXPECT_DOUBLE_EQ(a.t + a.b, b.t + b.b);
        } else {
            EXPECT_DOUBLE_EQ(a.b, b.b);
        }
        EXPECT_DOUBLE_EQ(b.t, 1.0);  // the tallest box starts the row
    }
}

// Neighbouring branches that differ in one spacing value each keep their own, and a damaged
// (NaN) value counts as none.
TEST(LayoutMakerTest, NeighbourBranchesKeepTheirOwnSpacing)
{
    CFakeContour root(1.0, 0.5);
    root.spacing = Spacing(0.25, 0.25, 0.5);
    for (int i = 0; i < 4; ++i) {
        CFakeContour* child = root.Add(1.0, 0.5);
        child->spacing = Spacing(0.25, 0.25, 0.5);
        child->Add(1.0, 0.5);
    }
    root.children[1]->spacing.displacement.y = 0.5;
    root.children[2]->spacing.grpDistance = std::numeric_limits<double>::quiet_NaN();
    root.children[3]->spacing.bottomSpacing = 0.5;
    RunTree(root);
    const double expected[] = {2.0, 2.5, 2.0, 2.25};
    for (size_t i = 0; i < 4; ++i) {
        // Child at 1.0 to 1.5; its child below the stem, the bar and the gap under it.
        EXPECT_DOUBLE_EQ(root.children[i]->children[0]->rect[1], expected[i]) << i;
    }
}

TEST(LayoutMakerTest, StaggeredRowsAlternate)
{
    CFakeContour root(1.0, 0.5);
    root.code = kCodeStagger;
    root.spacing = Spacing(0.25, 0.25, 0.5, 0.25);
    for (int i = 0; i < 5; ++i) {
        root.Add(1.0, 0.5);
    }
    RunTree(root);
    for (int i = 0; i < 5; ++i) {
        // Rows: children 1, 3, 5 at the top, 2 and 4 one row and the vertical gap lower.
        EXPECT_DOUBLE_EQ(root.children[size_t(i)]->rect[1], i % 2 == 0 ? 1.0 : 1.75) << i;
    }
    for (int i = 1; i < 5; ++i) {
        EXPECT_LT(root.children[size_t(i - 1)]->rect[0], root.children[size_t(i)]->rect[0]);
    }

    CFakeContour lone(1.0, 0.5);
    lone.code = kCodeStagger;
    lone.Add();
    auto maker = RunTree(lone);
    EXPECT_EQ(static_cast<CVTreeMaker*>(maker.get())->GetRows(), 1);
}

TEST(LayoutMakerTest, CollapsedAndDrillDownBranchesLayOutNoChildren)
{
    CFakeContour root(1.0, 0.5);
    root.spacing = Spacing(0.25, 0.25, 0.5);
    CFakeContour* collapsed = root.Add();
    collapsed->collapsed = true;
    collapsed->Add();
    CFakeContour* drill = root.Add();
    drill->drillDown = true;
    drill->Add();
    auto maker = RunTree(root);
    EXPECT_EQ(collapsed->children[0]->setRectCalls, 0);
    EXPECT_EQ(drill->children[0]->setRectCalls, 0);
    EXPECT_EQ(collapsed->appliedCode, 256);
    EXPECT_EQ(drill->appliedCode, 256);
    // The drill mark (0.25 square) hangs under the drill-down box in its branch extent.
    EXPECT_DOUBLE_EQ(drill->alt[3] - drill->rect[3], 0.25);
    EXPECT_DOUBLE_EQ(collapsed->alt[3], collapsed->rect[3]);
}

TEST(LayoutMakerTest, DrillMarkWithoutSizeStillMakesALowerContour)
{
    CFakeContour root(1.0, 0.5);
    root.drillDown = true;
    root.drillExtent = 0.5;
    root.drillPlacement = 1;
    CFakeOutline outline;
    outline.root = &root;
    outline.drillMark = ywx::CDSize(0, 0);
    auto maker = RunLayout(&outline, true, nullptr);
    EXPECT_TRUE(maker->HasLowerBounds());
    // The room for drill texts covers the right half of the box only.
    EXPECT_EQ(maker->GetBranchBounds().GetRect(), (CRect{0, 72, 72, 144}));
}

TEST(LayoutMakerTest, CoManagersShareTheFirstChildsBranch)
{
    CFakeContour root(1.0, 0.5);
    root.code = kCodeCoManagers;
    root.spacing = Spacing(0.25, 0.25, 0.5);
    CFakeContour* shared = root.Add();
    shared->group = true;
    CFakeContour* below = shared->Add();
    root.Add();
    root.Add();
    auto maker = RunTree(root);
    auto* coman = static_cast<CVTreeCoManMaker*>(maker.get());
    ASSERT_NE(coman->GetSharedBranch(), nullptr);
    EXPECT_EQ(coman->GetChildCount(), 2);
    const Rect4 c1 = RectOf(root.children[1].get());
    const Rect4 c2 = RectOf(root.children[2].get());
    // The stem stands halfway between the co-managers, and the shared branch hangs from the
    // middle of their lower bar, below both.
    EXPECT_DOUBLE_EQ((c1.l + c1.r) / 2 + (c2.l + c2.r) / 2, 0.0);
    const Rect4 b = RectOf(below);
    EXPECT_DOUBLE_EQ((b.l + b.r) / 2, 0.0);
    EXPECT_GT(b.t, c1.b);
    EXPECT_FALSE(root.SegmentsOfKind(kSegLowerBar).empty());

    // Two children: a plain one-row tree with the stem halfway.
    CFakeContour two(1.0, 0.5);
    two.code = kCodeCoManagers;
    two.Add(2.0, 0.5);
    two.Add(1.0, 0.5);
    maker = RunTree(two);
    EXPECT_EQ(static_cast<CVTreeCoManMaker*>(maker.get())->GetSharedBranch(), nullptr);
    const Rect4 x1 = RectOf(two.children[0].get());
    const Rect4 x2 = RectOf(two.children[1].get());
    EXPECT_DOUBLE_EQ((x1.l + x1.r) / 2 + (x2.l + x2.r) / 2, 0.0);
}

TEST(LayoutMakerTest, HiddenBoxesAreConnectedThroughTheirCentre)
{
    CFakeContour root(1.0, 0.5);
    root.spacing = Spacing(0.25, 0.25, 0.5);
    CFakeContour* hidden = root.Add();
    hidden->hidden = true;
    hidden->Add();
    RunTree(root);
    // The hidden box carries the line through itself: from its top to its centre, and from
    // its centre down to its stem.
    const auto through = hidden->SegmentsOfKind(kSegThrough);
    ASSERT_EQ(through.size(), 2u);
    const Rect4 h = RectOf(hidden);
    const double cx = (h.l + h.r) / 2;
    const double cy = (h.t + h.b) / 2;
    ExpectSegment(through[0], cx, cy, cx, h.b);
    ExpectSegment(through[1], cx, h.t, cx, cy);
    EXPECT_EQ(through[1]->linked, through[0]);
}

TEST(LayoutMakerTest, LevelShiftedChildrenStandBesideTheMiddleRun)
{
    // Leading and trailing shifted children around two middle branches two levels deep.
    CFakeContour root(1.0, 0.5);
    root.spacing = Spacing(0.25, 0.25, 0.5);
    CFakeContour* lead = root.Add();
    lead->levelShifted = true;
    lead->offsetDepth = 2;
    CFakeContour* mid = root.Add();
    mid->Add()->Add();
    root.Add()->Add();
    CFakeContour* trail = root.Add();
    trail->levelShifted = true;
    trail->offsetDepth = 0;  // counts as 1
    auto maker = RunTree(root, 0, false);
    auto* tree = static_cast<CVTreeMaker*>(maker.get());
    EXPECT_EQ(tree->GetFirstMiddle(), 1);
    EXPECT_EQ(tree->GetMiddleEnd(), 3);
    // Leading: the first makers of levels 0 to 2 are the lead, the middle child and its child;
    // three makers are more than the depth, so the lead aligns to the middle child's level.
    EXPECT_EQ(lead->levelCount, 2);
    EXPECT_EQ(tree->GetSideMaker(maker->GetChild(0)), maker->GetChild(1)->GetChild(0));
    // Trailing, walked from the last child: the trail itself, then the third child's child.
    EXPECT_EQ(trail->levelCount, 1);
    EXPECT_EQ(tree->GetSideMaker(maker->GetChild(3)), maker->GetChild(2));

    maker = RunTree(root);
    std::vector<CURect> rects;
    std::vector<CFakeContour*> all{&root};
    for (size_t i = 0; i < all.size(); ++i) {
        for (const auto& c : all[i]->children) {
            all.push_back(c.get());
        }
        rects.push_back(
            {U(all[i]->rect[0]), U(all[i]->rect[1]), U(all[i]->rect[2]), U(all[i]->rect[3])});
    }
    ExpectNoOverlap(rects);
    EXPECT_LT(lead->rect[2], mid->rect[0]);
    EXPECT_LT(root.children[2]->rect[2], trail->rect[0]);

    // Every child shifted: all are middle children, set half an inch further down.
    CFakeContour all2(1.0, 0.5);
    all2.spacing = Spacing(0.25, 0.25, 0.5);
    all2.Add()->levelShifted = true;
    all2.Add()->levelShifted = true;
    RunTree(all2, 0, false);
    EXPECT_EQ(all2.children[0]->levelCount, 1);
    RunTree(all2);
    EXPECT_DOUBLE_EQ(all2.children[0]->rect[1], 1.5);
}

TEST(LayoutMakerTest, BoxesThatMakeNoSegmentsAreSkipped)
{
    CTwoChildren t;
    t.root.noSegments = true;
    auto maker = RunTree(t.root);
    ExpectRect(t.b, {0.25, 1, 1.25, 1.5});
    EXPECT_TRUE(t.root.segments.empty());
}

// A deep chain is walked with explicit stacks: no pass, merge or destructor nests per level.
TEST(LayoutMakerTest, HundredThousandDeepChain)
{
    CFakeContour root(1.0, 0.5);
    CFakeContour* c = &root;
    std::vector<CFakeContour*> all{&root};
    for (int i = 1; i < 100000; ++i) {
        c = c->Add(i % 2 == 0 ? 1.0 : 2.0, 0.5);
        c->spacing = Spacing(0.1, 0.1, 0.2);
        all.push_back(c);
    }
    for (int orientation : {0, 3}) {
        auto maker = RunTree(root, orientation);
        ASSERT_NE(maker, nullptr);
        // Half an inch under the root, then 72 + 14 + 14 units a level.
        const double depth = (72.0 + 99998.0 * 100) / 144;
        EXPECT_DOUBLE_EQ(all.back()->rect[1] - all.front()->rect[1],
                         orientation == 0 ? depth : -depth);
        EXPECT_DOUBLE_EQ(all.back()->rect[0] + all.back()->rect[2], 0.0);
        maker.reset();
    }
    // Free the chain from the bottom: the fake's own destructors nest.
    for (size_t i = all.size() - 1; i > 0; --i) {
        all[i - 1]->children.clear();
    }
}

// Co-managers whose shared branch is again a co-manager branch, 40,000 deep: the shared
// branches are arranged without nesting per level.
TEST(LayoutMakerTest, DeepChainOfSharedBranches)
{
    CFakeContour root(1.0, 0.5);
    CFakeContour* c = &root;
    std::vector<CFakeContour*> all{&root};
    for (int i = 0; i < 40000; ++i) {
        c->code = kCodeCoManagers;
        CFakeContour* shared = c->Add(1.0, 0.5);
        c->Add(1.0, 0.5);
        c->Add(1.0, 0.5);
        all.push_back(shared);
        c = shared;
    }
    auto maker = RunTree(root, 0);
    ASSERT_NE(maker, nullptr);
    EXPECT_GT(all.back()->rect[1], all.front()->rect[1]);
    maker.reset();
    for (size_t i = all.size() - 1; i > 0; --i) {
        all[i - 1]->children.clear();
    }
}

// ---- Random trees

struct CRandomTree {
    std::unique_ptr<CFakeContour> root;
    std::vector<CFakeContour*> boxes;
};

CRandomTree MakeRandomTree(std::mt19937& rng, int count, int maxCode, bool keepTopSpacing)
{
    auto uni = [&rng](double lo, double hi) {
        return std::uniform_real_distribution<double>(lo, hi)(rng);
    };
    auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    auto units = [&](double lo, double hi) { return std::round(uni(lo, hi) * 144) / 144; };
    CRandomTree t;
    t.root = std::make_unique<CFakeContour>(units(0.2, 2), units(0.2, 1));
    t.boxes.push_back(t.root.get());
    for (int i = 1; i < count; ++i) {
        CFakeContour* parent = t.boxes[size_t(pick(0, int(t.boxes.size()) - 1))];
        t.boxes.push_back(parent->Add(units(0.2, 2), units(0.2, 1)));
    }
    for (CFakeContour* b : t.boxes) {
        b->code = pick(0, maxCode);
        b->hidden = pick(0, 9) == 0;
        b->spacing = Spacing(keepTopSpacing ? units(0.05, 0.4) : units(0, 0.4), units(0, 0.4),
                             units(0, 0.5), units(0, 0.3));
        b->spacing.grpDistance = units(0, 0.3);
        b->spacing.extraRoom.x = pick(0, 3) == 0 ? units(0, 0.3) : 0.0;
    }
    return t;
}

std::vector<CURect> Rects(const CRandomTree& t)
{
    std::vector<CURect> out;
    for (const CFakeContour* b : t.boxes) {
        out.push_back({U(b->rect[0]), U(b->rect[1]), U(b->rect[2]), U(b->rect[3])});
    }
    return out;
}

TEST(LayoutMakerTest, RandomTreesKeepTheirSpacingAndMirror)
{
    std::mt19937 rng(5252);
    for (int round = 0; round < 60; ++round) {
        const bool plain = round % 2 == 0;  // codes 0 to 2 only
        const bool keepTop = round % 4 != 3;
        CRandomTree t = MakeRandomTree(rng, 2 + round % 40, plain ? 2 : 5, keepTop);
        SCOPED_TRACE(round);

        std::vector<CURect> byOrientation[4];
        // Mixed rounds use one alignment in every orientation: its flags differ by orientation.
        const int a = plain ? 1 : 1 + (round / 2) % 3;
        const int flags[4] = {a, a << 2, (4 - a) << 2, 4 - a};
        for (int o = 0; o < 4; ++o) {
            RunTree(*t.root, o, true, flags[o]);
            byOrientation[o] = Rects(t);
            ExpectNoOverlap(byOrientation[o]);
        }
        // Right to left mirrors left to right; bottom up mirrors top down about the branch.
        RunTree(*t.root, 0, true, flags[0]);
        const LUnit bottom = U(t.root->alt[3]);
        for (size_t i = 0; i < t.boxes.size(); ++i) {
            const CURect& lr = byOrientation[1][i];
            const CURect& rl = byOrientation[2][i];
            EXPECT_EQ(rl.l, -lr.r);
            EXPECT_EQ(rl.r, -lr.l);
            EXPECT_EQ(rl.t, lr.t);
            EXPECT_EQ(rl.b, lr.b);
            const CURect& td = byOrientation[0][i];
            const CURect& bu = byOrientation[3][i];
            EXPECT_EQ(bu.l, td.l);
            EXPECT_EQ(bu.r, td.r);
            EXPECT_EQ(bu.t, bottom - td.b);
            EXPECT_EQ(bu.b, bottom - td.t);
        }
        if (!plain) {
            continue;
        }
        // Top down, codes 0 to 2 (layout still from the last run).
        for (CFakeContour* p : t.boxes) {
            if (p->children.empty()) {
                continue;
            }
            const BranchSpacing& s = p->spacing;
            // Children start below the tallest box of the parent's row.
            LUnit rowBottom = U(p->rect[3]);
            if (p->parent != nullptr) {
                for (const auto& sib : p->parent->children) {
                    rowBottom = std::max(rowBottom, U(p->rect[1]) + U(sib->height));
                }
            }
            LUnit childTop = std::numeric_limits<LUnit>::max();
            for (const auto& c : p->children) {
                childTop = std::min(childTop, U(c->rect[1]));
            }
            EXPECT_EQ(childTop,
                      rowBottom + U(s.topSpacing) + U(s.displacement.y) + U(s.bottomSpacing));
            // Neighbouring leaves keep exactly the gap (at least it when a bar may touch).
            for (size_t i = 1; i < p->children.size(); ++i) {
                const CFakeContour* l = p->children[i - 1].get();
                const CFakeContour* r = p->children[i].get();
                if (!l->children.empty() || !r->children.empty()) {
                    continue;
                }
                const LUnit gap = U(r->rect[0]) - U(l->rect[2]);
                const LUnit want = U(s.horizSpacing) + U(r->spacing.extraRoom.x);
                if (keepTop) {
                    EXPECT_EQ(gap, want);
                } else {
                    EXPECT_GE(gap, want);
                }
            }
            // A code-0 parent over two or more children is centred over their branches
            // unless the 1/12-inch margin holds it.
            if (p->code == 0 && p->children.size() >= 2) {
                LUnit lo = std::numeric_limits<LUnit>::max();
                LUnit hi = std::numeric_limits<LUnit>::min();
                for (const auto& c : p->children) {
                    lo = std::min(lo, U(c->alt[0]));
                    hi = std::max(hi, U(c->alt[2]));
                }
                const LUnit centre = FloorHalf(U(p->rect[0]) + U(p->rect[2]));
                const auto& first = p->children.front();
                const auto& last = p->children.back();
                const LUnit firstC = FloorHalf(U(first->rect[0]) + U(first->rect[2]));
                const LUnit lastC = FloorHalf(U(last->rect[0]) + U(last->rect[2]));
                const LUnit margin = std::min<LUnit>(12, (lastC - firstC) / 2);
                const LUnit want = std::clamp(FloorHalf(lo + hi), firstC + margin, lastC - margin);
                EXPECT_EQ(centre, want);
            }
        }
    }
}

// A branch arranges alike wherever the makers above it are about to move it: a trailing side
// child measured against its own parent's lower contour reaches as deep whether or not an
// ancestor's assistants pushed the branch down before it was arranged.
TEST(LayoutMakerTest, SideChildDepthIgnoresMovesPendingAbove)
{
    auto assist = [](CFakeContour* owner, double height) {
        CFakeContour* group = owner->Add(0, 0);
        group->group = true;
        group->code = 213;  // beside the owner; a taller one makes the owner's stem grow
        group->Add(1.0, height);
    };
    auto build = [&assist](CFakeContour& top, bool pushed) {
        top.spacing = Spacing(0.25, 0.25, 0.5);
        if (pushed) {
            assist(&top, 2.0);
        }
        CFakeContour* q = top.Add();
        assist(q, 0.5);
        CFakeContour* p = q->Add();
        p->Add(1.0, 1.5);
        p->Add()->levelShifted = true;
        return p;
    };
    CFakeContour plainTop(1.0, 0.5);
    CFakeContour pushedTop(1.0, 0.5);
    const CFakeContour* plain = build(plainTop, false);
    const CFakeContour* pushed = build(pushedTop, true);
    RunTree(plainTop);
    RunTree(pushedTop);
    ASSERT_GT(pushed->rect[1], plain->rect[1]);
    for (size_t i = 0; i < plain->children.size(); ++i) {
        SCOPED_TRACE(i);
        const CFakeContour* a = plain->children[i].get();
        const CFakeContour* b = pushed->children[i].get();
        for (int k = 0; k < 4; ++k) {
            const double origin[2] = {plain->rect[0], plain->rect[1]};
            const double moved[2] = {pushed->rect[0], pushed->rect[1]};
            EXPECT_DOUBLE_EQ(a->rect[k] - origin[k % 2], b->rect[k] - moved[k % 2]);
            EXPECT_DOUBLE_EQ(a->alt[k] - origin[k % 2], b->alt[k] - moved[k % 2]);
        }
    }
}

// Everything a run leaves on the boxes, in tree order.
struct CRunRecord {
    std::vector<double> values;
    bool operator==(const CRunRecord&) const = default;
};

CRunRecord RecordRun(const std::vector<CFakeContour*>& boxes)
{
    CRunRecord r;
    auto add = [&r](double v) { r.values.push_back(v); };
    for (const CFakeContour* c : boxes) {
        for (int k = 0; k < 4; ++k) {
            add(c->rect[k]);
            add(c->alt[k]);
            add(c->outer[k]);
        }
        add(c->stemOffset[0]);
        add(c->stemOffset[1]);
        add(c->appliedCode);
        add(double(c->segments.size()));
        for (const auto& s : c->segments) {
            for (double v : {double(s->kind), s->x1, s->y1, s->x2, s->y2, double(s->startJoin),
                             double(s->endJoin), double(s->active), double(s->startArrow),
                             double(s->endArrow), double(s->flags)}) {
                add(v);
            }
        }
    }
    return r;
}

// The passes one after another, each over the whole tree, as a run that arranges no branch
// while building and places none while connecting.
void RunPassByPass(CFakeContour& root, int orientation)
{
    CFakeOutline outline;
    outline.root = &root;
    outline.orientation = orientation;
    auto pass = std::make_unique<CLayoutPassInfo>();
    pass->orientation = orientation;
    pass->alignment = AlignmentFromFlags(orientation, 0);
    pass->drillMarkSize = outline.GetDrillMarkSize();
    const CMakerPool::CScope poolScope;
    std::unique_ptr<CLayoutMaker> maker = CreateLayoutMaker(&root, nullptr, nullptr, 0);
    CLayoutPassInfo* p = pass.get();
    maker->KeepPass(std::move(pass));
    ASSERT_TRUE(maker->BuildBranch(p));
    maker->ArrangePass(nullptr);
    maker->ConnectPass();
    maker->Place(orientation, orientation == 3 ? maker->GetBranchBottom(true) : 0);
    maker->ReleasePass();
}

// Branches are arranged while the tree is built and placed while it is connected wherever
// their makers allow it; the boxes end up exactly as with one whole pass after another, for
// trees that mix every arrangement, groups, companions, hidden, shifted and free-form boxes.
TEST(LayoutMakerTest, EarlyArrangingAndPlacingChangeNothing)
{
    const int codes[] = {0,  1,  2,  3,  5,  6,  7,  9,  10, 11, 12, 14, 15, 16, 17, 19,
                         20, 23, 24, 256, 0x16 | (2 << 16), 0x116 | (2 << 16),
                         0x216 | (1 << 16), 0x316 | (2 << 16)};
    const int assistantCodes[] = {21, 53, 85, 117, 149, 181, 213, 245};
    std::mt19937 rng(0x52);
    auto pick = [&rng](int n) { return int(rng() % unsigned(n)); };
    for (int round = 0; round < 400; ++round) {
        SCOPED_TRACE(round);
        auto root = std::make_unique<CFakeContour>(1.0, 0.5);
        root->spacing = Spacing(0.25, 0.25, 0.5, 0.125);
        std::vector<CFakeContour*> boxes{root.get()};
        const int count = 2 + pick(round % 5 == 0 ? 200 : 40);
        for (int i = 1; i < count; ++i) {
            CFakeContour* parent = boxes[size_t(pick(int(boxes.size())))];
            CFakeContour* c = parent->Add(0.5 + 0.25 * pick(6), 0.25 + 0.25 * pick(4));
            c->code = pick(3) == 0 ? codes[size_t(pick(int(std::size(codes))))] : pick(4);
            c->hidden = pick(15) == 0;
            c->collapsed = pick(25) == 0;
            c->drillMarked = pick(15) == 0;
            c->levelShifted = pick(8) == 0;
            c->offsetDepth = pick(3) == 0 ? pick(4) : -1;
            c->freeForm = pick(30) == 0;
            c->band = pick(3) - 1;
            if (!parent->group && pick(8) == 0) {
                c->group = true;
                c->code = pick(2) == 0 ? assistantCodes[size_t(pick(int(std::size(assistantCodes))))]
                                       : codes[size_t(pick(int(std::size(codes))))];
            }
            boxes.push_back(c);
        }
        std::vector<std::pair<double, double>> sizes;
        for (const CFakeContour* b : boxes) {
            sizes.emplace_back(b->width, b->height);
        }
        const int orientation = round % 4;
        RunTree(*root, orientation, false);
        RunTree(*root, orientation)->ReleasePass();
        const CRunRecord early = RecordRun(boxes);
        // As before the first run: the list makers widen boxes, and boxes under a collapsed
        // one are never reached.
        for (size_t i = 0; i < boxes.size(); ++i) {
            boxes[i]->width = sizes[i].first;
            boxes[i]->height = sizes[i].second;
            boxes[i]->segments.clear();
            boxes[i]->appliedCode = -1;
        }
        RunTree(*root, orientation, false);
        RunPassByPass(*root, orientation);
        EXPECT_TRUE(RecordRun(boxes) == early);

        // The tree is taken apart from the bottom: a chain of boxes nests as deep as it is long.
        for (size_t i = boxes.size(); i-- > 1;) {
            boxes[i]->children.clear();
        }
    }
}

}  // namespace
