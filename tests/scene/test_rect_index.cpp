/*
 * Checks CRectIndex, which finds the rectangles of a list near a query area by means of square
 * grid cells. The test keeps the list and passes it whole to Sync after each change; Query then
 * replaces the contents of a vector with list positions in ascending order. A match means sharing
 * a cell, so a rectangle can be returned without touching the area. The first test uses cases
 * worked by hand, and the two random ones compare the index with a plain loop over the list.
 */
#include <gtest/gtest.h>

#include <QRect>
#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "scene/RectIndex.h"

using namespace ywx;

TEST(RectIndex, FindsNearbyRectanglesInOrderAndFollowsTheList)
{
    CRectIndex index(1.0);
    // With cells of size 1, the fourth rectangle covers about 2000 by 2000 cells, so it turns up
    // in each query on this list. The last has its corners swapped and must be treated as running
    // from 1 to 2.
    std::vector<CDRect> rects{{0, 0, 0.5, 0.5},
                              {10, 10, 11, 11},
                              {0.2, 0.2, 3, 0.4},
                              {-1000, -1000, 1000, 1000},
                              {2, 2, 1, 1}};
    index.Sync(rects);
    std::vector<int> found;
    // The area lies in cell (0, 0). Rectangle 2 runs over columns 0 to 3 of row 0, so it is found
    // along with 0 and the huge 3.
    index.Query(0.1, 0.1, 0.3, 0.3, found);
    EXPECT_EQ(found, (std::vector<int>{0, 2, 3}));
    index.Query(1.5, 1.5, 1.6, 1.6, found);  // an unnormalised rectangle is found too
    EXPECT_EQ(found, (std::vector<int>{3, 4}));

    // Appended rectangles join; a shorter list is indexed again.
    rects.push_back({10.5, 10.5, 10.6, 10.6});
    index.Sync(rects);
    index.Query(10.2, 10.2, 10.7, 10.7, found);
    EXPECT_EQ(found, (std::vector<int>{1, 3, 5}));
    // Only rectangle 0 is left. Entries 1, 3 and 5 must vanish from the index, or the query would
    // return positions past the end of the list.
    rects.resize(1);
    index.Sync(rects);
    index.Query(10.2, 10.2, 10.7, 10.7, found);
    EXPECT_TRUE(found.empty());

    // An area the grid cannot hold asks every rectangle.
    index.Query(-1e300, 0, 1e300, 1, found);
    EXPECT_EQ(found, (std::vector<int>{0}));

    CRectIndex pixels(128);
    pixels.Sync(std::vector<QRect>{QRect(0, 0, 10, 10), QRect(500, 500, 10, 10)});
    // 505 / 128 falls in cell 3, which runs from 384 up to 512 and holds the second rectangle. The
    // first stays in cell 0.
    pixels.Query(505, 505, 506, 506, found);
    EXPECT_EQ(found, (std::vector<int>{1}));
}

namespace {

// What a uniform grid of the given cell answers: every rectangle sharing a cell with the area,
// and every rectangle too large or too odd for the grid.
std::vector<int> GridAnswer(const std::vector<CDRect>& rects, double cell, const CDRect& area)
{
    // Taking the smaller and larger edge first gives a swapped rectangle the same cells as a
    // normal one. Rounding down, not towards zero, keeps negative positions apart: with a cell of
    // 0.5, -0.2 falls in cell -1 and 0.2 in cell 0.
    const auto span = [cell](double a, double b, double& lo, double& hi) {
        lo = std::floor(std::min(a, b) / cell);
        hi = std::floor(std::max(a, b) / cell);
    };
    double ax0, ax1, ay0, ay1;
    span(area.left, area.right, ax0, ax1);
    span(area.top, area.bottom, ay0, ay1);
    std::vector<int> out;
    for (size_t i = 0; i < rects.size(); ++i) {
        double x0, x1, y0, y1;
        span(rects[i].left, rects[i].right, x0, x1);
        span(rects[i].top, rects[i].bottom, y0, y1);
        // A rectangle over 16 by 16 cells makes 256 and still belongs to the grid; one over 257 by
        // 1 does not. Counting in doubles avoids integer overflow for huge rectangles.
        const bool wide = (x1 - x0 + 1) * (y1 - y0 + 1) > 256;
        // The cell ranges include both ends, so equal end cells count as shared. Walking the list
        // from the front gives the ascending order that Query must match.
        if (wide || (x0 <= ax1 && ax0 <= x1 && y0 <= ay1 && ay0 <= y1)) {
            out.push_back(static_cast<int>(i));
        }
    }
    return out;
}

}  // namespace

TEST(RectIndex, LongThinAreasGetTheGridAnswerWhileTheListGrows)
{
    // The fixed seed repeats the same random sequence, so the round and query printed on a failure
    // can be run again.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> at(-50.0, 50.0);
    std::uniform_real_distribution<double> size(0.0, 2.0);
    std::uniform_real_distribution<double> thin(0.0, 0.3);
    std::uniform_real_distribution<double> length(0.0, 120.0);
    const double cell = 0.5;
    CRectIndex index(cell);
    std::vector<CDRect> rects;
    std::vector<int> found;
    for (int round = 0; round < 40; ++round) {
        // Rectangles of every kind arrive between queries: small ones, long bars across many
        // cells (kept aside), inverted ones.
        const int added = round < 10 ? round : 37 * round;
        // Round 0 adds nothing and queries an empty index. Rounds 1 to 9 add a few rectangles
        // each; round 10 jumps to 370 and round 39 adds 1443, so the index has to grow in small
        // and in large steps.
        for (int i = 0; i < added; ++i) {
            const double x = at(random);
            const double y = at(random);
            switch (i % 5) {
                case 0: rects.push_back({x, y, x + length(random), y + thin(random)}); break;
                case 1: rects.push_back({x, y, x + thin(random), y + length(random)}); break;
                case 2: rects.push_back({x + size(random), y + size(random), x, y}); break;
                default: rects.push_back({x, y, x + size(random), y + size(random)}); break;
            }
        }
        index.Sync(rects);
        for (int q = 0; q < 25; ++q) {
            const double x = at(random);
            const double y = at(random);
            const double l = length(random);
            const double w = thin(random);
            // The areas take turns: a long flat strip, a tall strip with its corners swapped, and
            // a small box.
            const CDRect area = q % 3 == 0   ? CDRect{x, y, x + l, y + w}
                                : q % 3 == 1 ? CDRect{x + w, y + l, x, y}
                                             : CDRect{x, y, x + size(random), y + size(random)};
            index.Query(area.left, area.top, area.right, area.bottom, found);
            ASSERT_EQ(found, GridAnswer(rects, cell, area)) << "round " << round << " query " << q;
        }
    }
    // A shorter list starts again; an area the grid cannot hold asks every rectangle.
    rects.resize(100);
    index.Sync(rects);
    index.Query(0, 0, 1, 1, found);
    EXPECT_EQ(found, GridAnswer(rects, cell, {0, 0, 1, 1}));
    // NaN has no cell number, so all 100 rectangles come back.
    index.Query(0, std::nan(""), 1, 1, found);
    EXPECT_EQ(found.size(), rects.size());
}

TEST(RectIndex, LongRectanglesComeBackOnlyNearTheWideArea)
{
    // Rectangles over more cells than the grid keeps are asked by the wide area alone; the
    // others still by the area's cells.
    std::mt19937 random(11);
    std::uniform_real_distribution<double> at(-200.0, 200.0);
    std::uniform_real_distribution<double> length(0.0, 400.0);
    std::uniform_real_distribution<double> thin(0.0, 0.3);
    const double cell = 0.5;
    CRectIndex index(cell);
    std::vector<CDRect> rects;
    std::vector<int> found;
    const auto cells = [cell](const CDRect& r, double& x0, double& y0, double& x1, double& y1) {
        x0 = std::floor(std::min(r.left, r.right) / cell);
        x1 = std::floor(std::max(r.left, r.right) / cell);
        y0 = std::floor(std::min(r.top, r.bottom) / cell);
        y1 = std::floor(std::max(r.top, r.bottom) / cell);
    };
    const auto shareCell = [&](const CDRect& a, const CDRect& b) {
        double ax0, ay0, ax1, ay1, bx0, by0, bx1, by1;
        cells(a, ax0, ay0, ax1, ay1);
        cells(b, bx0, by0, bx1, by1);
        return ax0 <= bx1 && bx0 <= ax1 && ay0 <= by1 && by0 <= ay1;
    };
    for (int round = 0; round < 20; ++round) {
        for (int i = 0; i < 50; ++i) {
            const double x = at(random);
            const double y = at(random);
            // Even entries are bars up to 400 long. With cells of 0.5, a bar longer than about 128
            // passes the 256-cell limit even in a single row, so the list mixes bars on both sides
            // of the limit with tiny rectangles.
            rects.push_back(i % 2 == 0 ? CDRect{x, y, x + length(random), y + thin(random)}
                                       : CDRect{x, y, x + thin(random), y + thin(random)});
        }
        // One that no cell can hold is found by every query.
        if (round == 3) {
            // The NaN has to be the top edge for the expectation below: std::min and std::max
            // return their first argument when a comparison with NaN is false, so both row numbers
            // become NaN.
            rects.push_back({0, std::nan(""), 1, 1});
        }
        index.Sync(rects);
        for (int q = 0; q < 20; ++q) {
            const double x = at(random);
            const double y = at(random);
            const CDRect area{x, y, x + thin(random), y + thin(random)};
            const CDRect wide{x - 3, y - 3, x + 3, y + 3};
            // The extra argument narrows the answer for rectangles over the cell limit: they must
            // share a cell with the wide area. Without it, as in the tests above, they come back
            // from every query.
            index.Query(area.left, area.top, area.right, area.bottom, found, &wide);
            std::vector<int> expected;
            for (size_t i = 0; i < rects.size(); ++i) {
                double x0, y0, x1, y1;
                cells(rects[i], x0, y0, x1, y1);
                // Comparisons with NaN are false, so such a rectangle would fail both the size
                // test and the cell test. It needs this check of its own to be expected.
                const bool odd = std::isnan(y0) || std::isnan(y1);
                const bool isWide = (x1 - x0 + 1) * (y1 - y0 + 1) > 256;
                if (odd || (isWide ? shareCell(rects[i], wide) : shareCell(rects[i], area))) {
                    expected.push_back(static_cast<int>(i));
                }
            }
            ASSERT_EQ(found, expected) << "round " << round << " query " << q;
        }
    }
}
