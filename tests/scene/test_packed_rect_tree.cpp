#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "scene/PackedRectTree.h"

using namespace ywx;

namespace {

std::vector<uint32_t> Query(const CPackedRectTree& tree, const CDRect& area)
{
    std::vector<uint32_t> out;
    tree.Query(area, out);
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<uint32_t> BruteForce(const std::vector<CDRect>& rects, const CDRect& area)
{
    std::vector<uint32_t> out;
    for (size_t i = 0; i < rects.size(); ++i) {
        if (rects[i].Meets(area)) {
            out.push_back(static_cast<uint32_t>(i));
        }
    }
    return out;
}

// Short legs of a tree's connecting lines, some long thin lines and a few odd rectangles.
std::vector<CDRect> MixedRects(std::mt19937& random, size_t count)
{
    std::uniform_real_distribution<double> place(-50.0, 50.0);
    std::uniform_real_distribution<double> extent(0.0, 0.5);
    std::uniform_int_distribution<int> pick(0, 9);
    std::vector<CDRect> rects;
    for (size_t i = 0; i < count; ++i) {
        const double x = place(random);
        const double y = place(random);
        switch (pick(random)) {
            case 0:  // a long horizontal line
                rects.emplace_back(x, y, x + 40 * extent(random), y + 0.01);
                break;
            case 1:  // a long vertical line
                rects.emplace_back(x, y, x + 0.01, y + 40 * extent(random));
                break;
            case 2:  // inverted
                rects.emplace_back(x + extent(random), y + extent(random), x, y);
                break;
            default:
                rects.emplace_back(x, y, x + extent(random), y + extent(random));
                break;
        }
    }
    return rects;
}

}  // namespace

TEST(PackedRectTree, FindsWhatMeetsTheAreaAsATestOfEveryRectangleWould)
{
    std::mt19937 random(7);
    for (const size_t count : {0, 1, 15, 16, 17, 300, 5000}) {
        const std::vector<CDRect> rects = MixedRects(random, count);
        CPackedRectTree tree;
        tree.Build(rects);
        const std::vector<CDRect> areas = MixedRects(random, 200);
        for (const CDRect& area : areas) {
            ASSERT_EQ(Query(tree, area), BruteForce(rects, area)) << count << " rectangles";
            // The search that ends at its first find, and a later full search on the same
            // tree, which must not be cut short by what the ended one left.
            ASSERT_EQ(tree.AnyMeets(area), !BruteForce(rects, area).empty()) << count;
            ASSERT_EQ(Query(tree, area), BruteForce(rects, area)) << count << " rectangles";
        }
        // Edges touching count, and an area covering everything finds everything.
        const CDRect all(-1e6, -1e6, 1e6, 1e6);
        EXPECT_EQ(Query(tree, all), BruteForce(rects, all));
    }
}

// An area holds the whole tree exactly when a query of it finds every packed rectangle
// because each lies inside it; inverted, not-a-number and empty cases never claim it.
TEST(PackedRectTree, LiesWithinAnAreaThatHoldsEveryRectangle)
{
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    std::mt19937 random(19);
    const std::vector<CDRect> rects = MixedRects(random, 500);  // inverted ones among them
    CPackedRectTree tree;
    tree.Build(rects);
    CDRect hull(1e9, 1e9, -1e9, -1e9);
    for (const CDRect& r : rects) {
        hull = CDRect(std::min({hull.left, r.left, r.right}), std::min({hull.top, r.top, r.bottom}),
                      std::max({hull.right, r.left, r.right}),
                      std::max({hull.bottom, r.top, r.bottom}));
    }
    struct SCase {
        CDRect area;
        bool within;
    };
    const SCase cases[] = {
        {hull, true},
        {{hull.left - 1, hull.top - 1, hull.right + 1, hull.bottom + 1}, true},
        {{hull.left + 1e-9, hull.top, hull.right, hull.bottom}, false},
        {{hull.left, hull.top, hull.right, hull.bottom - 1e-9}, false},
        {{hull.right, hull.bottom, hull.left, hull.top}, false},  // inverted
        {{kNaN, hull.top, hull.right, hull.bottom}, false},
    };
    for (const SCase& c : cases) {
        EXPECT_EQ(tree.LiesWithin(c.area), c.within);
        if (c.within) {
            EXPECT_EQ(Query(tree, c.area).size(), rects.size());
        }
    }
    CPackedRectTree empty;
    empty.Build(std::vector<CDRect>{});
    EXPECT_FALSE(empty.LiesWithin(hull));
}

TEST(PackedRectTree, OddCoordinates)
{
    constexpr double kInf = std::numeric_limits<double>::infinity();
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    const std::vector<CDRect> rects = {
        {0, 0, 1, 1},        {1, 1, 2, 2},       {-kInf, 5, kInf, 6}, {kNaN, 0, 1, 1},
        {3, -kInf, 4, kInf}, {kInf, 0, kInf, 1}, {2, 2, 2, 2},
    };
    CPackedRectTree tree;
    tree.Build(rects);
    EXPECT_EQ(tree.GetCount(), rects.size() - 1);  // the one that is not a number is left out
    const CDRect areas[] = {{1, 1, 1, 1},    {0, 5.5, 0.5, 5.5},   {-kInf, -kInf, kInf, kInf},
                            {kNaN, 0, 9, 9}, {3.5, 100, 3.5, 100}, {2, 2, 2, 2}};
    for (const CDRect& area : areas) {
        EXPECT_EQ(Query(tree, area), BruteForce(rects, area));
    }
}

// One tree built again and again, large after small and small after large, answers each time
// for its latest set only; a set read from records answers as the same rectangles would.
TEST(PackedRectTree, BuiltAgainItHoldsOnlyTheLatestSet)
{
    struct SRecord {
        int before;
        CDRect rect;
        double after;
    };
    std::mt19937 random(3);
    CPackedRectTree tree;
    for (const size_t count : {5000, 17, 0, 300, 6000, 1}) {
        const std::vector<CDRect> rects = MixedRects(random, count);
        std::vector<SRecord> records;
        for (const CDRect& r : rects) {
            records.push_back({1, r, 2.0});
        }
        tree.Build(records.empty() ? nullptr : &records.front().rect, records.size(),
                   sizeof(SRecord));
        EXPECT_EQ(tree.GetCount(), count);
        for (const CDRect& area : MixedRects(random, 100)) {
            const std::vector<uint32_t> expected = BruteForce(rects, area);
            ASSERT_EQ(Query(tree, area), expected) << count << " rectangles";
        }
    }
    tree.Release();
    EXPECT_TRUE(Query(tree, {-1e6, -1e6, 1e6, 1e6}).empty());
}

// A set given again keeps the tree it packed last time; any difference from that set (a moved
// or swapped rectangle, one that turns into a number or stops being one, one more or fewer,
// a signed zero) packs it again.
TEST(PackedRectTree, TheSameSetAgainAnswersAsBeforeAndAnyChangeIsPackedAgain)
{
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    std::mt19937 random(11);
    const std::vector<CDRect> base = MixedRects(random, 400);
    const std::vector<CDRect> areas = MixedRects(random, 60);
    std::vector<std::vector<CDRect>> sets{base};
    const auto variant = [&](auto&& change) {
        std::vector<CDRect> rects = base;
        change(rects);
        sets.push_back(rects);
    };
    variant([](std::vector<CDRect>& r) { r[17].Offset(30, 0); });
    variant([](std::vector<CDRect>& r) { std::swap(r[3], r[250]); });
    variant([&](std::vector<CDRect>& r) { r[40].left = kNaN; });
    variant([](std::vector<CDRect>& r) { r.pop_back(); });
    variant([](std::vector<CDRect>& r) { r.push_back({-49, -49, -48, -48}); });
    variant([](std::vector<CDRect>& r) { r[5] = {0.0, 0.0, 1.0, 1.0}; });
    variant([](std::vector<CDRect>& r) { r[5] = {-0.0, 0.0, 1.0, 1.0}; });
    CPackedRectTree tree;
    for (int round = 0; round < 2; ++round) {
        for (size_t s = 0; s < sets.size(); ++s) {
            // Each set twice in a row, and once after a different one.
            for (int again = 0; again < 2; ++again) {
                tree.Build(sets[s]);
                for (const CDRect& area : areas) {
                    ASSERT_EQ(Query(tree, area), BruteForce(sets[s], area))
                        << "set " << s << " round " << round;
                }
            }
        }
    }
    // A rectangle that stops being a number is found again.
    std::vector<CDRect> healed = sets[3];
    tree.Build(healed);
    healed[40] = base[40];
    tree.Build(healed);
    EXPECT_EQ(tree.GetCount(), healed.size());
    EXPECT_EQ(Query(tree, {-1e6, -1e6, 1e6, 1e6}), BruteForce(healed, {-1e6, -1e6, 1e6, 1e6}));
}
