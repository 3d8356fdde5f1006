// One-column arrangements: children stacked in one column beside a path, centred columns, lists
// attached at a text line, and the one-column assistant companions.

#include <gtest/gtest.h>

#include "layout/MakerTestTools.h"
#include "layout/makers/CFreeFormMaker.h"
#include "layout/makers/COneColumnMaker.h"

using namespace nsLayout;
using qvtest::BoxOf;
using qvtest::CFakeContour;
using qvtest::CFakeSegment;
using qvtest::ExpectSegmentAt;
using qvtest::MakeSpacing;
using qvtest::RunMakers;

namespace {

// A root of 2 x 1 over two leaves of 1 x 0.5; spacing top and bottom 0.25, the others 0.125.
struct CColumn {
    CFakeContour root{2.0, 1.0};
    CFakeContour* a;
    CFakeContour* b;
    explicit CColumn(int code)
    {
        root.code = code;
        root.spacing = MakeSpacing(0.25, 0.25, 0.125, 0.125);
        a = root.Add(1.0, 0.5);
        b = root.Add(1.0, 0.5);
    }
};

TEST(OneColumnMakerTest, ColumnBesideThePathInEveryVariant)
{
    const double edge = 2.0 / 144;  // half of a line 4/144 wide
    struct Case {
        int code;
        double stemX;
        double pathX;
        double childLeft;  // both children
        bool joinPiece;    // a centred column joins its path to the stem
    };
    const Case cases[] = {
        {10, -0.75, -0.75, -0.625, false},
        {11, 0.75, 0.75, 0.75 - 0.125 - 1.0, false},
        {12, 0.0, -0.625, -0.5, true},
        {13, 0.0, 0.625, -0.5, true},
        {23, -1 + edge, -1 + edge, -1 + edge + 0.125, false},
        {24, 1 - edge, 1 - edge, 1 - edge - 1.125, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        CColumn t(c.code);
        t.root.lineWidth = 4.0 / 144;
        auto maker = RunMakers(t.root);
        EXPECT_EQ(t.root.appliedCode, c.code);
        EXPECT_DOUBLE_EQ(BoxOf(t.a).l, c.childLeft);
        EXPECT_DOUBLE_EQ(BoxOf(t.b).l, c.childLeft);
        EXPECT_DOUBLE_EQ(BoxOf(t.a).t, 1.5);
        EXPECT_DOUBLE_EQ(BoxOf(t.b).t, 2.125);
        const auto stems = t.root.SegmentsOfKind(kSegStem);
        ASSERT_EQ(stems.size(), 1u);
        ExpectSegmentAt(stems[0], c.stemX, 1.0, c.stemX, 1.25);
        const auto pieces = t.root.SegmentsOfKind(kSegBar);
        ASSERT_EQ(pieces.size(), 2u);  // made from the last child up
        ExpectSegmentAt(pieces[0], c.pathX, 1.75, c.pathX, 2.375);
        ExpectSegmentAt(pieces[1], c.pathX, 1.25, c.pathX, 1.75);
        const auto drops = t.root.SegmentsOfKind(kSegDrop);
        ASSERT_EQ(drops.size(), 2u);
        const bool left = c.code == 11 || c.code == 13 || c.code == 24;
        const double near = left ? c.childLeft + 1.0 : c.childLeft;
        ExpectSegmentAt(drops[0], c.pathX, 2.375, near, 2.375);
        ExpectSegmentAt(drops[1], c.pathX, 1.75, near, 1.75);
        EXPECT_EQ(drops[0]->target, t.b);
        const auto joins = t.root.SegmentsOfKind(3);
        ASSERT_EQ(joins.size(), c.joinPiece ? 1u : 0u);
        if (c.joinPiece) {
            ExpectSegmentAt(joins[0], c.pathX, 1.25, 0.0, 1.25);
        }
        // The root is visible and its children have lines: the whole path is drawn.
        for (const auto& s : t.root.segments) {
            EXPECT_FALSE(s->active);
        }
    }
}

TEST(OneColumnMakerTest, StemInsetFollowsTheBoxShape)
{
    struct Case {
        const char* name;
        int code;
        double w, h;  // units
        double lineWidth;
        bool hidden, group;
        LUnit fromLeft;
    };
    const Case cases[] = {
        {"right, 200 x 60", 10, 200, 60, 0, false, false, 15},
        {"right, 400 x 60", 10, 400, 60, 0, false, false, 25},
        {"left, 200 x 60", 11, 200, 60, 0, false, false, 200 - 15},
        {"edge, right", 23, 400, 60, 6, false, false, 3},
        {"edge, left", 24, 400, 60, 6, false, false, 400 - 3},
        {"edge, damaged line width", 23, 400, 60, 1e9, false, false, 200},
        {"centred", 12, 200, 60, 0, false, false, 100},
        {"hidden root", 10, 200, 60, 0, true, false, 100},
        {"group root", 10, 200, 60, 0, false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFakeContour root(c.w / 144, c.h / 144);
        root.code = c.code;
        root.lineWidth = c.lineWidth / 144;
        root.hidden = c.hidden;
        root.group = c.group;
        root.Add();
        auto maker = RunMakers(root);
        EXPECT_EQ(maker->GetStem().x - maker->GetBoxRect().left, c.fromLeft);
    }
}

TEST(OneColumnMakerTest, IndentAndGapsFollowTheSubtrees)
{
    // A child whose three children reach 1.125 beyond its box on either side.
    auto wideChild = [](CFakeContour& parent) {
        CFakeContour* c = parent.Add(1.0, 0.5);
        for (int i = 0; i < 3; ++i) {
            c->Add(1.0, 0.5);
        }
        return c;
    };
    const double stemX = -0.75;
    {
        SCOPED_TRACE("the last child's subtree stays out of the indent");
        CFakeContour root(2.0, 1.0);
        root.code = 10;
        root.spacing = MakeSpacing(0.25, 0.25, 0.125, 0.125, 0.5);
        CFakeContour* leaf = root.Add(1.0, 0.5);
        CFakeContour* wide = wideChild(root);
        auto maker = RunMakers(root);
        EXPECT_DOUBLE_EQ(BoxOf(leaf).l - stemX, 0.125);
        EXPECT_DOUBLE_EQ(BoxOf(wide).l - stemX, 0.125);
    }
    {
        SCOPED_TRACE("an earlier child's subtree widens it; grpDistance below the subtree");
        CFakeContour root(2.0, 1.0);
        root.code = 10;
        root.spacing = MakeSpacing(0.25, 0.25, 0.125, 0.125, 0.5);
        CFakeContour* wide = wideChild(root);
        CFakeContour* leaf = root.Add(1.0, 0.5);
        auto maker = RunMakers(root);
        EXPECT_DOUBLE_EQ(BoxOf(wide).l - stemX, 1.25);
        EXPECT_DOUBLE_EQ(BoxOf(leaf).l - stemX, 1.25);
        double subtreeBottom = 0;
        for (const auto& g : wide->children) {
            subtreeBottom = std::max(subtreeBottom, BoxOf(g.get()).b);
        }
        EXPECT_DOUBLE_EQ(BoxOf(leaf).t - subtreeBottom, 0.5);
        EXPECT_TRUE(qvtest::Overlaps(root).empty());
    }
    for (const int marked : {0, 1}) {
        SCOPED_TRACE("a drill-marked child keeps the mark's height above it");
        CFakeContour root(2.0, 1.0);
        root.code = 10;
        root.spacing = MakeSpacing(0.25, 0.25, 0.125, 0.125);
        CFakeContour* first = root.Add(1.0, 0.5);
        CFakeContour* second = root.Add(1.0, 0.5);
        (marked == 0 ? first : second)->drillMarked = true;
        auto maker = RunMakers(root, 0, 0, {0.25, 0.375});
        EXPECT_DOUBLE_EQ(BoxOf(first).t, 1.0 + 0.25 + (marked == 0 ? 0.375 : 0.25));
        EXPECT_DOUBLE_EQ(BoxOf(second).t - BoxOf(first).b, marked == 1 ? 0.375 : 0.125);
    }
}

TEST(OneColumnMakerTest, ListsAttachAtTheTextLineAndMarkTheirBoxes)
{
    struct Case {
        int code;
        int sideFlags;
    };
    for (const Case& c : {Case{14, 1}, Case{15, 2}}) {
        SCOPED_TRACE(c.code);
        CColumn t(c.code);
        t.a->topAttach = 0.125;
        t.b->topAttach = 0.4;  // below the centre: the anchor stays at the centre
        auto maker = RunMakers(t.root);
        EXPECT_EQ(t.root.sideFlags, c.sideFlags);
        const auto drops = t.root.SegmentsOfKind(kSegDrop);
        ASSERT_EQ(drops.size(), 2u);
        EXPECT_DOUBLE_EQ(drops[1]->y2, BoxOf(t.a).t + 0.125);
        EXPECT_DOUBLE_EQ(drops[0]->y2, BoxOf(t.b).t + 0.25);
        for (const CFakeContour* child : {t.a, t.b}) {
            EXPECT_EQ(child->placedMarks, 3);
            EXPECT_EQ(child->linkMode, 0);  // a list does not link its children's shapes
            EXPECT_FALSE(child->shapeSwitch);
        }
    }
}

TEST(OneColumnMakerTest, SidewaysListsLeadTheirChildrensLinesFromTheTextLine)
{
    for (const int orientation : {1, 2}) {
        SCOPED_TRACE(orientation);
        CColumn t(14);
        t.a->topAttach = 0.125;
        CFakeContour* grandchild = t.a->Add(1.0, 0.5);
        auto maker = RunMakers(t.root, orientation);
        // Sideways the chart's vertical runs along the canonical x: the child's own line leaves
        // at its first text line, not its centre.
        const auto drops = t.a->SegmentsOfKind(kSegDrop);
        ASSERT_EQ(drops.size(), 1u);
        EXPECT_EQ(drops[0]->target, grandchild);
        EXPECT_DOUBLE_EQ(drops[0]->y1, BoxOf(t.a).t + 0.125);
    }
}

// An owner of 2 x 1 (plain tree) with an assistants' group of two assistants and two regular
// children, every box with the spacing of CColumn.
struct COwner {
    CFakeContour root{2.0, 1.0};
    CFakeContour* group;
    std::vector<CFakeContour*> assistants;
    std::vector<CFakeContour*> children;
    explicit COwner(int assistantCode, int rootCode = 0)
    {
        root.code = rootCode;
        root.spacing = MakeSpacing(0.25, 0.25, 0.125, 0.125);
        group = root.Add(0, 0);
        group->group = true;
        group->code = assistantCode;
        for (int i = 0; i < 2; ++i) {
            assistants.push_back(group->Add(1.0, 0.5));
        }
        for (int i = 0; i < 2; ++i) {
            children.push_back(root.Add(1.0, 0.5));
        }
    }
};

TEST(OneColumnMakerTest, AssistantsHangUnderTheOwnerAndPushItsChildrenDown)
{
    for (const int code : {53, 21}) {
        SCOPED_TRACE(code);
        COwner t(code);
        auto maker = RunMakers(t.root);
        ASSERT_NE(maker->GetCompanion(), nullptr);
        EXPECT_EQ(maker->GetChildCount(), 2);
        // The column hangs from the owner's centre line, right under its box.
        const double near = code == 53 ? 0.125 : -1.125;
        EXPECT_DOUBLE_EQ(BoxOf(t.assistants[0]).l, near);
        EXPECT_DOUBLE_EQ(BoxOf(t.assistants[0]).t, 1.5);
        EXPECT_DOUBLE_EQ(BoxOf(t.assistants[1]).t, 2.125);
        // The block from the box bottom (1) to the last assistant (2.625) pushes the children.
        EXPECT_DOUBLE_EQ(BoxOf(t.children[0]).t, 1.5 + 1.625);
        EXPECT_DOUBLE_EQ(BoxOf(t.children[1]).t, 1.5 + 1.625);
        // The owner's own stem starts at the last assistant's centre.
        const auto ownerStems = t.root.SegmentsOfKind(kSegStem);
        ASSERT_EQ(ownerStems.size(), 1u);
        ExpectSegmentAt(ownerStems[0], 0.0, 2.375, 0.0, 2.875);
        // The assistants' path runs down the centre line from the owner's box.
        const auto stems = t.group->SegmentsOfKind(kSegStem);
        ASSERT_EQ(stems.size(), 1u);
        ExpectSegmentAt(stems[0], 0.0, 1.0, 0.0, 1.25);
        EXPECT_EQ(t.group->SegmentsOfKind(kSegBar).size(), 2u);
        EXPECT_TRUE(qvtest::Overlaps(t.root).empty());
        for (const auto& s : t.group->segments) {
            EXPECT_FALSE(s->active);
        }
    }
}

TEST(OneColumnMakerTest, AssistantsWithoutStemAndWithTheLastSubtree)
{
    COwner t(53);
    t.group->spacing.topSpacing = 0;
    // The last assistant's subtree widens an assistant column's indent.
    for (int i = 0; i < 3; ++i) {
        t.assistants[1]->Add(1.0, 0.5);
    }
    auto maker = RunMakers(t.root);
    // No stem length: the path starts at the first assistant's centre, with no piece above it.
    const auto pieces = t.group->SegmentsOfKind(kSegBar);
    ASSERT_EQ(pieces.size(), 1u);
    const double firstCentre = (BoxOf(t.assistants[0]).t + BoxOf(t.assistants[0]).b) / 2;
    ExpectSegmentAt(t.group->SegmentsOfKind(kSegStem).at(0), 0.0, 1.0, 0.0, firstCentre);
    EXPECT_DOUBLE_EQ(BoxOf(t.assistants[0]).t, 1.25);
    EXPECT_DOUBLE_EQ(BoxOf(t.assistants[0]).l, 1.125 + 0.125);
    EXPECT_TRUE(qvtest::Overlaps(t.root).empty());
}

TEST(OneColumnMakerTest, FreeFormChildrenOpenTheirRouteBeside)
{
    for (const int code : {10, 11, 16}) {
        SCOPED_TRACE(code);
        CColumn t(code);
        t.a->freeForm = true;
        t.b->freeForm = true;
        auto maker = RunMakers(t.root);
        for (int i = 0; i < 2; ++i) {
            CFreeFormMaker* free = maker->GetChild(i)->AsFreeFormMaker();
            ASSERT_NE(free, nullptr);
            const CFreeFormLink& link = free->GetLink();
            ASSERT_NE(link.incoming, nullptr);
            const bool last = i == 1;
            if (code == 16) {
                // A list's children keep only a piece from their centre to their top.
                EXPECT_EQ(link.OpenDirections(), nsLayout::kSideLeft | nsLayout::kSideRight);
                EXPECT_EQ(link.LineEndA(), nsLayout::kSideLeft);
                EXPECT_FALSE(static_cast<CFakeSegment*>(link.incoming)->active);
                continue;
            }
            EXPECT_EQ(link.OpenDirections(), nsLayout::kSideLeft | nsLayout::kSideRight |
                                                 (last ? nsLayout::kSideBottom : 0));
            EXPECT_EQ(link.LineEndA(),
                      last ? nsLayout::kSideBottom
                           : (code == 11 ? nsLayout::kSideLeft : nsLayout::kSideRight));
        }
    }
}

}  // namespace
