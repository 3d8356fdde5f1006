// Free-form boxes: placed by their parent's arrangement, their children arranged by an inner
// maker, and their incoming connector routed around them once every box has its final place.

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>

#include "layout/MakerTestTools.h"
#include "layout/makers/CFreeFormMaker.h"

using namespace nsLayout;
using namespace qvtest;

namespace {

struct CPoint2 {
    double x, y;
    bool operator==(const CPoint2&) const = default;
};

std::ostream& operator<<(std::ostream& os, const CPoint2& p)
{
    return os << "(" << p.x << ", " << p.y << ")";
}

// A root 1 x 0.5 over one free-form child; horizontal spacing 0.5 and vertical 0.25 give
// stand-offs of 0.25 and 0.125 around the child.
struct CFreeChart {
    CFakeContour root{1.0, 0.5};
    CFakeContour* child;
    std::unique_ptr<CLayoutMaker> maker;

    explicit CFreeChart(double h = 0.5, int routing = 0, bool drill = false)
    {
        root.spacing = MakeSpacing(0.25, 0.25, 0.5, 0.25);
        child = root.Add(1.0, h);
        child->freeForm = true;
        child->routing = routing;
        child->drillDown = drill;
        maker = RunOutline(root);
    }
    CFreeFormMaker* Free() const { return maker->GetChild(0)->AsFreeFormMaker(); }
    // Moves the child as the chart does when it puts a free-form box at its stored place, then
    // releases the tree, which routes the connector.
    void MoveAndRelease(double l, double t)
    {
        const double w = child->rect[2] - child->rect[0];
        const double h = child->rect[3] - child->rect[1];
        child->SetRect(l, t, l + w, t + h);
        maker->ReleasePass();
    }
    // The route: the kept drop and the pieces made after it, as one line of points.
    std::vector<CPoint2> Route() const
    {
        std::vector<CPoint2> out;
        for (const auto* s : root.SegmentsOfKind(kSegDrop)) {
            if (s->target != child) {
                continue;
            }
            if (out.empty()) {
                out.push_back({s->x1, s->y1});
            }
            out.push_back({s->x2, s->y2});
        }
        return out;
    }
    std::vector<int> RouteFlags() const
    {
        std::vector<int> out;
        for (const auto* s : root.SegmentsOfKind(kSegDrop)) {
            if (s->target == child) {
                out.push_back(s->flags);
            }
        }
        return out;
    }
};

TEST(FreeFormMakerTest, RoutesAroundTheBox)
{
    struct Case {
        const char* name;
        double h;
        int routing;
        double l, t;  // where the box is put before the route is built
        std::vector<CPoint2> route;
        bool drill = false;
    };
    const Case cases[] = {
        // The drop leaves the root's bottom point (0, 0.5).
        {"above, between the edges",
         0.5,
         0,
         -0.25,
         2,
         {{0, 0.5}, {0, 1.875}, {0.25, 1.875}, {0.25, 2}}},
        {"above, straight down", 0.5, 0, -0.5, 2, {{0, 0.5}, {0, 2}}},
        {"beside, left and above the centre", 1.0, 0, 1, 0.2, {{0, 0.5}, {0, 0.7}, {1, 0.7}}},
        {"start in the keep-out region", 0.5, 0, -0.5, 0.4, {{0, 0.5}, {0, 1}}},
        // The preferred left side is entered from the far side of the region's corner.
        {"left side preferred",
         0.5,
         0x100,
         -0.25,
         2,
         {{0, 0.5}, {0, 1.875}, {-0.5, 1.875}, {-0.5, 2.25}, {-0.25, 2.25}}},
        // Reversed: the route leaves sideways first, stepping off the start by the stand-off.
        {"reversed", 0.5, 0x80, -0.25, 2, {{0, 0.5}, {0, 0.625}, {0.25, 0.625}, {0.25, 2}}},
        // Below a drill-down box, whose bottom may not be entered: the route turns round (its
        // exit upwards is not open), steps down off the start and enters from the left.
        {"below a drill-down box",
         0.5,
         0,
         -0.25,
         -2,
         {{0, 0.5}, {0, 0.625}, {-0.5, 0.625}, {-0.5, -1.75}, {-0.25, -1.75}},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFreeChart chart(c.h, c.routing, c.drill);
        ASSERT_NE(chart.Free(), nullptr);
        EXPECT_EQ(chart.Route(), (std::vector<CPoint2>{{0, 0.5}, {0, 1}}));
        chart.MoveAndRelease(c.l, c.t);
        EXPECT_TRUE(chart.Free()->IsRouted());
        EXPECT_EQ(chart.Route(), c.route);
    }
}

TEST(FreeFormMakerTest, RoutePiecesDropTheirInnerDecorations)
{
    CFreeChart bent;
    bent.MoveAndRelease(-0.25, 2);
    // First piece: out of bounds, no end decoration; middle: none at either end; last: no
    // start decoration.
    EXPECT_EQ(bent.RouteFlags(), (std::vector<int>{2 | 4, 2 | 4 | 8, 2 | 8}));
    CFreeChart straight;
    straight.MoveAndRelease(-0.5, 2);
    EXPECT_EQ(straight.RouteFlags(), (std::vector<int>{2 | 8}));
    CFreeChart inside;
    inside.MoveAndRelease(-0.5, 0.4);
    EXPECT_EQ(inside.RouteFlags(), (std::vector<int>{0}));
}

TEST(FreeFormMakerTest, SidesFollowTheChartOrientation)
{
    struct Case {
        int orientation;
        bool drill;
        int open;
        int entry;
    };
    const Case cases[] = {
        {0, false, 8, 15}, {0, true, 8, 7},  {1, false, 4, 15}, {1, true, 4, 11},
        {2, false, 2, 15}, {2, true, 2, 13}, {3, false, 1, 15}, {3, true, 1, 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.orientation << (c.drill ? " drill" : ""));
        CFakeContour root(1.0, 0.5);
        CFakeContour* child = root.Add();
        child->freeForm = true;
        child->drillDown = c.drill;
        child->routing = 0x200;  // the preferred side is never turned
        auto maker = RunOutline(root, c.orientation);
        const CFreeFormLink& link = maker->GetChild(0)->AsFreeFormMaker()->GetLink();
        EXPECT_EQ(link.OpenDirections(), c.open);
        EXPECT_EQ(link.EntrySides(), c.entry);
        EXPECT_EQ(link.PreferredSide(), kSideTop);
        EXPECT_EQ(link.LineEndA(), kSideBottom);
        EXPECT_EQ(link.LineEndB(), kSideTop);
    }
}

// The keep-out region around the box: half the horizontal spacing at the sides and the bottom,
// half the vertical at the top, also once a bottom-up chart has turned it upside down.
TEST(FreeFormMakerTest, KeepOutRegionKeepsItsStandOffsWhenTurned)
{
    for (const int orientation : {0, 3}) {
        SCOPED_TRACE(orientation);
        CFakeContour root(1.0, 0.5);
        root.spacing = MakeSpacing(0.25, 0.25, 0.5, 0.25);
        CFakeContour* child = root.Add(1.0, 0.5);
        child->spacing = root.spacing;
        child->freeForm = true;
        auto maker = RunOutline(root, orientation);
        const CFreeFormLink& link = maker->GetChild(0)->AsFreeFormMaker()->GetLink();
        EXPECT_DOUBLE_EQ(link.standOffX, 0.25);
        EXPECT_DOUBLE_EQ(link.standOffY, 0.125);
        EXPECT_DOUBLE_EQ(link.region.left, -0.25);
        EXPECT_DOUBLE_EQ(link.region.right, 1.25);
        EXPECT_DOUBLE_EQ(link.region.top, -0.125);
        EXPECT_DOUBLE_EQ(link.region.bottom, 0.75);
    }
}

TEST(FreeFormMakerTest, ParentsOpenTheDirectionsOfTheirArrangement)
{
    struct Case {
        const char* name;
        int code;
        int children;
        int free;
        int open;
    };
    const Case cases[] = {
        {"tree, first of three, clear of the stem", 0, 3, 0, 8 | 2 | 1},
        {"tree, middle under the stem", 0, 3, 1, 8},
        {"tree, last", 0, 2, 1, 8 | 4 | 1},
        {"two columns, left with a partner", 6, 3, 0, 2},
        {"two columns, right", 6, 3, 1, 4},
        {"two columns, alone in the last row", 6, 3, 2, 2 | 4 | 8},
        {"column tree, outermost of the first row", 7, 3, 0, 8 | 2 | 1},
        {"column tree, outermost right", 7, 4, 1, 8 | 4 | 1},
        {"column tree, second row", 7, 3, 2, 8 | 2},
        {"co-managers, free-form co-manager", 20, 3, 1, 2 | 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto root = Fan(c.code, c.children);
        root->children[size_t(c.free)]->freeForm = true;
        auto maker = RunOutline(*root);
        CFreeFormMaker* free = nullptr;
        for (int i = 0; i < maker->GetChildCount(); ++i) {
            if (maker->GetChild(i)->GetContour() == root->children[size_t(c.free)].get()) {
                free = maker->GetChild(i)->AsFreeFormMaker();
            }
        }
        ASSERT_NE(free, nullptr);
        EXPECT_EQ(free->GetLink().OpenDirections(), c.open);
        EXPECT_NE(free->GetLink().incoming, nullptr);
        if (c.code != 20) {  // the shared branch's box spans the co-managers' row
            ExpectNoOverlap(*root);
        }
    }
}

TEST(FreeFormMakerTest, InnerBranchMovesWithTheBoxAndClosesItsBottom)
{
    for (const int code : {0, 6, 534 + (1 << 16)}) {
        for (const int orientation : {0, 3}) {
            SCOPED_TRACE(testing::Message() << code << " " << orientation);
            CFakeContour root(1.0, 0.5);
            root.spacing = MakeSpacing(0.25, 0.25, 0.5, 0.25);
            root.Add();
            CFakeContour* free = root.Add();
            free->freeForm = true;
            free->code = code;
            CFakeContour* a = free->Add();
            CFakeContour* b = free->Add();
            auto maker = RunOutline(root, orientation);
            const CFreeFormMaker* ff = maker->GetChild(1)->AsFreeFormMaker();
            ASSERT_NE(ff, nullptr);
            // The box's children leave through its bottom, so the route may not enter there
            // (bottom up, the sides turn with the chart).
            EXPECT_EQ(ff->GetLink().EntrySides(), orientation == 0 ? 7 : 14);
            EXPECT_EQ(free->appliedCode, code);
            // The children hang under the box (over it, bottom up) at the branch's spacing.
            for (const CFakeContour* c : {a, b}) {
                if (orientation == 0) {
                    EXPECT_GE(c->rect[1] - free->rect[3], 0.5 - 1e-9);
                } else {
                    EXPECT_GE(free->rect[1] - c->rect[3], 0.5 - 1e-9);
                }
            }
            EXPECT_LT(a->rect[0], b->rect[0]);
        }
    }
}

TEST(FreeFormMakerTest, HiddenBoxPassesItsLineThroughTheEntryPoint)
{
    CFakeContour root(1.0, 0.5);
    root.spacing = MakeSpacing(0.25, 0.25, 0.5, 0.25);
    CFakeContour* free = root.Add();
    free->freeForm = true;
    free->hidden = true;
    free->Add();
    auto maker = RunOutline(root);
    free->SetRect(-0.25, 2, 0.75, 2.5);
    maker->ReleasePass();
    // The through segment made with the drop runs from where the route enters (the top point)
    // to the centre.
    const auto through = free->SegmentsOfKind(kSegThrough);
    ASSERT_EQ(through.size(), 2u);
    EXPECT_DOUBLE_EQ(through.back()->x1, 0.25);
    EXPECT_DOUBLE_EQ(through.back()->y1, 2.0);
}

// Charts mixing every arrangement of this family with free-form, hidden, collapsed, drill-down
// and group boxes lay out, connect and route in every orientation with finite coordinates.
TEST(FreeFormMakerTest, MixedChartsLayOutInEveryOrientation)
{
    std::mt19937 rng(124);
    auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const int codes[] = {0,
                         6,
                         7,
                         8,
                         9,
                         22 + (2 << 16),
                         278 + (2 << 16) + 0x20,
                         534,
                         790,
                         20,
                         3,
                         534 + (3 << 16) + 0x40,
                         790 + (int(0xFFFFu) << 16)};
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE(round);
        auto root = std::make_unique<CFakeContour>(1.0, 0.5);
        root->spacing = MakeSpacing(0.1, 0.1, 0.2, 0.1);
        std::vector<CFakeContour*> boxes{root.get()};
        const int count = pick(2, 120);
        for (int i = 1; i < count; ++i) {
            CFakeContour* parent = boxes[size_t(pick(0, int(boxes.size()) - 1))];
            CFakeContour* c = parent->Add(0.3 + 0.1 * pick(0, 10), 0.2 + 0.1 * pick(0, 6));
            c->band = pick(0, 3);
            boxes.push_back(c);
        }
        for (CFakeContour* b : boxes) {
            b->code = codes[size_t(pick(0, int(std::size(codes)) - 1))];
            b->freeForm = pick(0, 7) == 0;
            b->routing = pick(0, 3) == 0 ? pick(0, 0xFFF) : 0;
            b->hidden = pick(0, 9) == 0;
            b->collapsed = pick(0, 19) == 0;
            b->drillDown = pick(0, 19) == 0;
            b->group = b != root.get() && !b->children.empty() && pick(0, 9) == 0;
        }
        for (int o = 0; o < 4; ++o) {
            auto maker = RunOutline(*root, o, true, pick(0, 15));
            ASSERT_NE(maker, nullptr);
            maker->ReleasePass();
            for (const CFakeContour* b : boxes) {
                for (const double v : b->rect) {
                    ASSERT_TRUE(std::isfinite(v));
                }
                for (const auto& seg : b->segments) {
                    ASSERT_TRUE(std::isfinite(seg->x1 + seg->y1 + seg->x2 + seg->y2));
                }
            }
        }
    }
}

TEST(FreeFormMakerTest, NestedFreeFormChainLaysOutWithoutRecursion)
{
    // A chain of free-form boxes, each the only child of the one before: every level builds,
    // arranges, places and routes through the walks' own stacks.
    const int depth = 20000;
    auto root = std::make_unique<CFakeContour>(1.0, 0.5);
    std::vector<CFakeContour*> chain{root.get()};
    for (int i = 0; i < depth; ++i) {
        CFakeContour* c = chain.back()->Add(1.0, 0.5);
        c->freeForm = true;
        chain.push_back(c);
    }
    for (const int orientation : {0, 3}) {
        auto maker = RunOutline(*root, orientation);
        ASSERT_NE(maker, nullptr);
        maker->ReleasePass();
        if (orientation == 0) {
            EXPECT_DOUBLE_EQ(chain.back()->rect[1] - chain.front()->rect[1], depth * 0.5);
        }
        maker.reset();
    }
    for (size_t i = chain.size() - 1; i > 0; --i) {
        chain[i - 1]->children.clear();
    }
}

}  // namespace
