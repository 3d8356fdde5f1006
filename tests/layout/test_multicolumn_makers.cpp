// Multi-column arrangements: pairs of columns around connector lines and rows around a central
// stem, with the column counts the codes carry.

#include <gtest/gtest.h>

#include "layout/MakerTestTools.h"
#include "layout/makers/CMultiColumnLineMaker.h"
#include "layout/makers/CMultiColumnTreeMaker.h"

using namespace nsLayout;
using namespace qvtest;

namespace {

constexpr int kFamilyLine = 22;
constexpr int kFamilyTree = 278;
constexpr int kCentred = 0x20;
constexpr int kFar = 0x40;

int Count(int family, int count)
{
    return family + int(unsigned(count) << 16);
}

TEST(MultiColumnMakerTest, ChildrenFillRowsAndColumns)
{
    struct Case {
        const char* name;
        int code;
        int children;
        std::vector<int> rows;
        std::vector<int> columns;
    };
    const Case cases[] = {
        {"two columns, three children", 6, 3, {0, 0, 1}, {0, 1, 0}},
        {"four columns, five children", 8, 5, {0, 0, 0, 0, 1}, {0, 1, 2, 3, 0}},
        {"four-column tree, three children", 9, 3, {0, 0, 0}, {0, 1, 2}},
        {"two-column tree, five children", 7, 5, {0, 0, 1, 1, 2}, {0, 1, 0, 1, 0}},
        {"line family of six",
         Count(kFamilyLine, 3),
         7,
         {0, 0, 0, 0, 0, 0, 1},
         {0, 1, 2, 3, 4, 5, 0}},
        {"tree family of six",
         Count(kFamilyTree, 3),
         8,
         {0, 0, 0, 0, 0, 0, 1, 1},
         {0, 1, 2, 3, 4, 5, 0, 1}},
        {"centred last row", Count(kFamilyLine, 2) | kCentred, 5, {0, 0, 0, 0, 1}, {0, 1, 2, 3, 1}},
        {"far last row", Count(kFamilyLine, 2) | kFar, 6, {0, 0, 0, 0, 1, 1}, {0, 1, 2, 3, 2, 3}},
        {"tree, centred last row",
         Count(kFamilyTree, 2) | kCentred,
         5,
         {0, 0, 0, 0, 1},
         {0, 1, 2, 3, 1}},
        {"a short branch takes fewer columns", 8, 3, {0, 0, 0}, {0, 1, 2}},
        // Counts of 0 or below would leave rows without columns: they decode as the minimum.
        {"line family without a count", kFamilyLine, 3, {0, 0, 1}, {0, 1, 0}},
        {"line family, negative count", int(0xFFFF0016u), 3, {0, 0, 1}, {0, 1, 0}},
        {"tree family without a count", kFamilyTree, 3, {0, 0, 1}, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto root = Fan(c.code, c.children);
        auto maker = RunOutline(*root);
        ASSERT_EQ(maker->GetChildCount(), c.children);
        const CGridPlaces places = GridPlaces(*root);
        EXPECT_EQ(places.row, c.rows);
        EXPECT_EQ(places.column, c.columns);
        ExpectNoOverlap(*root);
        EXPECT_EQ(root->appliedCode, c.code);  // the code is kept as read
    }
}

TEST(MultiColumnMakerTest, TwoColumnsAroundOneLine)
{
    // Root 2 x 1, two leaves 1 x 0.5; top and bottom spacing 0.25, horizontal and vertical
    // spacing 0.125. Relative to the root's top-left corner (-1, 0).
    auto root = Fan(6, 2);
    auto maker = RunOutline(*root);
    const CFakeContour* left = root->children[0].get();
    const CFakeContour* right = root->children[1].get();
    EXPECT_DOUBLE_EQ(left->rect[1], 1.5);
    EXPECT_DOUBLE_EQ(right->rect[1], 1.5);
    EXPECT_DOUBLE_EQ(left->rect[2] + 1, 0.875);
    EXPECT_DOUBLE_EQ(right->rect[0] + 1, 1.125);
    const auto pieces = root->SegmentsOfKind(kSegBar);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_DOUBLE_EQ(pieces[0]->x1 + 1, 1.0);
    EXPECT_DOUBLE_EQ(pieces[0]->y1, 1.25);
    EXPECT_DOUBLE_EQ(pieces[0]->x2 + 1, 1.0);
    EXPECT_DOUBLE_EQ(pieces[0]->y2, 1.75);
    const auto stem = root->SegmentsOfKind(kSegStem);
    ASSERT_EQ(stem.size(), 1u);
    EXPECT_DOUBLE_EQ(stem[0]->y1, 1.0);
    EXPECT_DOUBLE_EQ(stem[0]->y2, 1.25);
    // Each box gets a short horizontal drop from the line to its side.
    const auto drops = root->SegmentsOfKind(kSegDrop);
    ASSERT_EQ(drops.size(), 2u);
    for (const auto* d : drops) {
        EXPECT_DOUBLE_EQ(d->x1, 0.0);
        EXPECT_DOUBLE_EQ(d->y1, 1.75);
        EXPECT_DOUBLE_EQ(d->y2, 1.75);
    }
    for (const auto& s : root->segments) {
        EXPECT_FALSE(s->active);
    }
}

TEST(MultiColumnMakerTest, FourColumnsJoinTheirLinesWithABar)
{
    auto root = Fan(8, 5);
    auto maker = RunOutline(*root);
    const auto lines = root->SegmentsOfKind(kSegBar);
    // Pair one has two rows (two pieces), pair two one row.
    ASSERT_EQ(lines.size(), 3u);
    const auto bars = root->SegmentsOfKind(3);
    ASSERT_EQ(bars.size(), 2u);
    // The bars run along the junction from the stem to each line, one on each side.
    const double junction = 1.25;
    for (const auto* b : bars) {
        EXPECT_DOUBLE_EQ(b->y1, junction);
        EXPECT_DOUBLE_EQ(b->x1, 0.0);
    }
    EXPECT_LT(bars[0]->x2, 0.0);
    EXPECT_GT(bars[1]->x2, 0.0);
    // Child 5 hangs left of the first line, under child 1.
    EXPECT_DOUBLE_EQ(root->children[4]->rect[2], root->children[0]->rect[2]);
    EXPECT_LT(root->children[4]->rect[2], bars[0]->x2);
}

TEST(MultiColumnMakerTest, WideSubtreesPushTheLineAndRowsStackBelowThem)
{
    // The left box of the first row has a wide branch; the right box keeps the gap from the
    // line, and the second row starts below the deepest subtree of the first.
    auto root = Fan(6, 3);
    CFakeContour* wide = root->children[0].get();
    wide->code = 0;
    wide->Add(1.0, 0.5);
    wide->Add(1.0, 0.5);
    wide->Add(1.0, 0.5);
    auto maker = RunOutline(*root);
    const CUnitRect l = UnitRect(wide);
    const CUnitRect r = UnitRect(root->children[1].get());
    const CUnitRect third = UnitRect(root->children[2].get());
    LUnit branchRight = l.r;
    LUnit branchBottom = l.b;
    for (const auto& c : wide->children) {
        branchRight = std::max(branchRight, UnitRect(c.get()).r);
        branchBottom = std::max(branchBottom, UnitRect(c.get()).b);
    }
    const LUnit gap = RoundTimes144(0.125);
    const LUnit lineX = RoundTimes144(root->SegmentsOfKind(kSegBar).at(0)->x1);
    EXPECT_EQ(lineX - branchRight, gap);  // the subtree keeps the gap from the line
    EXPECT_EQ(r.l - lineX, gap);
    EXPECT_EQ(third.t, branchBottom + gap);
    ExpectNoOverlap(*root);
}

TEST(MultiColumnMakerTest, TreeStyleHangsRowsFromTheStem)
{
    // Code 9 with three children: the middle column stands left of the stem.
    auto root = Fan(9, 3);
    auto maker = RunOutline(*root);
    const double stemX = 0.0;
    EXPECT_LT(root->children[1]->rect[2], stemX);
    EXPECT_GT(root->children[2]->rect[0], stemX);
    // One bar along the row with a drop to every box, and the stem down to it.
    const auto stem = root->SegmentsOfKind(kSegStem);
    ASSERT_EQ(stem.size(), 1u);
    EXPECT_DOUBLE_EQ(stem[0]->x1, 0.0);
    EXPECT_DOUBLE_EQ(stem[0]->y2, 1.0 + 0.25);
    EXPECT_EQ(root->SegmentsOfKind(kSegBar).size(), 3u);
    EXPECT_EQ(root->SegmentsOfKind(kSegDrop).size(), 3u);

    // Two rows: the trunk continues from the first row's bar to the second's.
    auto two = Fan(7, 4);
    maker = RunOutline(*two);
    const auto trunk = two->SegmentsOfKind(3);
    ASSERT_EQ(trunk.size(), 1u);
    EXPECT_DOUBLE_EQ(trunk[0]->y1, 1.25);
    EXPECT_DOUBLE_EQ(trunk[0]->y2, two->children[2]->rect[1] - 0.25);
    // Rows stack with the vertical spacing and the bar room between them.
    EXPECT_DOUBLE_EQ(two->children[2]->rect[1] - two->children[0]->rect[3], 0.125 + 0.25);
    ExpectNoOverlap(*two);
}

// Generated branches: many children of random sizes, some with subtrees, every code of the
// family, in all four orientations.
TEST(MultiColumnMakerTest, GeneratedBranchesKeepOrderColumnsAndGaps)
{
    std::mt19937 rng(54);
    auto units = [&rng](double lo, double hi) {
        return std::round(std::uniform_real_distribution<double>(lo, hi)(rng) * 144) / 144;
    };
    auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const int codes[] = {6,
                         7,
                         8,
                         9,
                         Count(kFamilyLine, 3),
                         Count(kFamilyLine, 1) | kCentred,
                         Count(kFamilyTree, 3) | kFar,
                         Count(kFamilyTree, 1)};
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        const int code = codes[round % 8];
        auto root = std::make_unique<CFakeContour>(units(0.5, 2), units(0.3, 1));
        root->spacing =
            MakeSpacing(units(0.05, 0.3), units(0.05, 0.3), units(0.05, 0.3), units(0.05, 0.3));
        root->spacing.grpDistance = units(0, 0.2);
        root->code = code;
        const int n = pick(1, 23);
        for (int i = 0; i < n; ++i) {
            CFakeContour* c = root->Add(units(0.3, 1.5), units(0.2, 0.8));
            c->code = codes[size_t(pick(0, 7))];
            for (int k = pick(0, 3) == 0 ? pick(1, 5) : 0; k > 0; --k) {
                c->Add(units(0.3, 1.5), units(0.2, 0.8));
            }
        }
        for (int o = 0; o < 4; ++o) {
            SCOPED_TRACE(o);
            auto maker = RunOutline(*root, o);
            ExpectNoOverlap(*root);
        }
        // Top down: rows in child order, the columns per row, gaps kept.
        auto maker = RunOutline(*root);
        const auto* m = dynamic_cast<const CMultiColumnMaker*>(maker.get());
        ASSERT_NE(m, nullptr);
        const int perRow = m->GetColumnsPerRow();
        const LUnit horiz = RoundTimes144(root->spacing.horizSpacing);
        const LUnit vert = RoundTimes144(root->spacing.vertSpacing);
        for (int i = 0; i < n; ++i) {
            const CUnitRect a = UnitRect(root->children[size_t(i)].get());
            if (i % perRow != 0) {
                const CUnitRect before = UnitRect(root->children[size_t(i - 1)].get());
                EXPECT_EQ(a.t, before.t);
                EXPECT_GE(a.l - before.r, horiz);
            }
            if (i >= perRow) {
                // Below every box of the row above.
                for (int j = (i / perRow - 1) * perRow; j < (i / perRow) * perRow; ++j) {
                    EXPECT_GE(a.t - UnitRect(root->children[size_t(j)].get()).b, vert);
                }
            }
        }
    }
}

}  // namespace
