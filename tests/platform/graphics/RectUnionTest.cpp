/*
 * Checks the functions that turn overlapping rectangles into pieces that do not overlap, either
 * for their union or for what is left of it after cuts. The expected cover is worked out by brute
 * force: a grid of sample points is tested against the input rectangles and against the pieces,
 * and the two must agree. Piece counts are checked as upper bounds, so a better merge still
 * passes.
 */
#include "platform/graphics/RectUnion.h"

#include <gtest/gtest.h>

#include <QRectF>
#include <vector>

using namespace qvplatform;

namespace {

// The left and top edges belong to the rectangle, the right and bottom ones do not. Two pieces
// that share an edge therefore count a point on it once, which the "never twice" check depends on.
bool Inside(const SRectEdges& r, double x, double y)
{
    return r.left <= x && x < r.right && r.top <= y && y < r.bottom;
}

// Normalizing first lets a rectangle of negative size count as the area it spans; one of zero
// width or height contains no point.
bool Inside(const QRectF& r, double x, double y)
{
    const QRectF n = r.normalized();
    return n.left() <= x && x < n.right() && n.top() <= y && y < n.bottom();
}

// The answer covers a sample point exactly when one of the rectangles (inside `within`) does,
// and never twice.
void ExpectSameCover(const std::vector<QRectF>& rects, const QRectF& within,
                     const std::vector<SRectEdges>& pieces)
{
    const QRectF area = within.normalized();
    constexpr int kSteps = 97;
    for (int i = 0; i < kSteps; ++i) {
        for (int j = 0; j < kSteps; ++j) {
            // Samples sit in the middle of the grid cells, yet can still hit an edge: for an area
            // from -1 to 7, i = 48 gives x = 3, where a rectangle of the chain case ends. The
            // half-open test settles such points.
            const double x = area.left() + (i + 0.5) * area.width() / kSteps;
            const double y = area.top() + (j + 0.5) * area.height() / kSteps;
            bool covered = false;
            for (const QRectF& r : rects) covered = covered || Inside(r, x, y);
            int times = 0;
            for (const SRectEdges& p : pieces) times += Inside(p, x, y) ? 1 : 0;
            // A failed ASSERT leaves this helper at the first wrong point, instead of reporting
            // thousands of them.
            ASSERT_EQ(times, covered ? 1 : 0) << x << ", " << y;
        }
    }
    for (const SRectEdges& p : pieces) {
        EXPECT_LT(p.left, p.right);
        EXPECT_LT(p.top, p.bottom);
        EXPECT_GE(p.left, area.left());
        EXPECT_LE(p.right, area.right());
    }
}

std::vector<SRectEdges> Edges(const std::vector<QRectF>& rects)
{
    std::vector<SRectEdges> edges;
    for (const QRectF& r : rects) edges.push_back(EdgesOf(r));
    return edges;
}

}  // namespace

TEST(RectUnion, CoversTheUnionOnceInsideTheArea)
{
    struct SCase {
        const char* name;
        std::vector<QRectF> rects;
        QRectF within;
        size_t maxPieces;
    };
    // "Cut by the area" shows the bound at work: inside 0 to 3 the shapes leave a band 0 to 2 wide
    // above one 0 to 3 wide, two pieces where three are allowed. "Out of the area" must give an
    // empty list, which is not the same as no answer.
    const SCase cases[] = {
        {"apart", {{0, 0, 1, 1}, {2, 0, 1, 1}, {4, 0.5, 1, 1}}, {-1, -1, 8, 4}, 6},
        {"overlapping in a chain", {{0, 0, 2, 1}, {1, 0.5, 2, 1}, {2, 0.25, 2, 1}}, {-1, -1, 8, 4}, 9},
        {"nested", {{0, 0, 4, 4}, {1, 1, 1, 1}, {2, 2, 1, 1}}, {-1, -1, 8, 8}, 1},
        {"crossing bars", {{0, 1, 6, 1}, {2, 0, 1, 4}, {4, 0, 1, 4}}, {-1, -1, 8, 8}, 9},
        {"cut by the area", {{-2, -2, 4, 4}, {1, 1, 10, 1}}, {0, 0, 3, 3}, 3},
        {"reversed and empty ones", {{3, 3, -2, -2}, {5, 5, 0, 2}, {6, 6, 1, 0}}, {0, 0, 8, 8}, 1},
        {"out of the area", {{10, 10, 1, 1}}, {0, 0, 8, 8}, 0},
        {"tall stack (swept downward)", {{0, 0, 1, 1}, {0, 0.5, 1, 1}, {0, 1, 1, 1}, {0.5, 3, 1, 1}},
         {-1, -1, 3, 8}, 4},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto pieces = DisjointRectUnion(Edges(c.rects), c.within);
        ASSERT_TRUE(pieces.has_value());
        EXPECT_LE(pieces->size(), c.maxPieces) << pieces->size();
        ExpectSameCover(c.rects, c.within, *pieces);
    }
}

TEST(RectUnion, ManyOverlapsStayNearLinearOrGiveUp)
{
    // Cut-outs along a line, each overlapping its neighbours: pieces grow with their number.
    std::vector<QRectF> along;
    // Steps of 0.5 with a width of 0.75 make each rectangle overlap the next by 0.25.
    for (int i = 0; i < 2000; ++i) {
        along.push_back(QRectF(i * 0.5, (i % 7) * 0.01, 0.75, 0.2 + (i % 5) * 0.01));
    }
    const auto pieces = DisjointRectUnion(Edges(along), QRectF(-1, -1, 1100, 3));
    ASSERT_TRUE(pieces.has_value());
    EXPECT_LT(pieces->size(), 4 * along.size());

    // A grid of long bars has a union of a size quadratic in their number: the answer is given
    // up rather than built.
    std::vector<QRectF> grid;
    // Rows and columns are 1 wide with gaps of 1. Each of the 1000 gaps between rows is crossed by
    // 1000 separate columns, so the pieces would number about a million from only 2000 rectangles.
    for (int i = 0; i < 1000; ++i) {
        grid.push_back(QRectF(0, i * 2.0, 2000, 1));
        grid.push_back(QRectF(i * 2.0, 0, 1, 2000));
    }
    EXPECT_FALSE(DisjointRectUnion(Edges(grid), QRectF(0, 0, 2000, 2000)).has_value());
}

TEST(RectUnion, DifferenceKeepsWhatNoCutCovers)
{
    // Two kept pieces side by side, cut by overlapping rectangles across both and beyond.
    const std::vector<QRectF> keep = {{0, 0, 4, 2}, {4, 0, 4, 2}};
    const std::vector<QRectF> cuts = {{1, -1, 1, 4}, {1.5, 0.5, 2, 1}, {6, 1, 5, 5}, {20, 0, 1, 1}};
    const QRectF within(-1, -1, 20, 20);
    const auto pieces = DisjointRectDifference(Edges(keep), Edges(cuts), within);
    ASSERT_TRUE(pieces.has_value());
    constexpr int kSteps = 101;
    for (int i = 0; i < kSteps; ++i) {
        for (int j = 0; j < kSteps; ++j) {
            // The samples span x -1 to 9 and y -1 to 3, the kept area with a margin of 1 around
            // it. The middle one falls on x = 4, where the two kept pieces meet, and must be
            // covered once.
            const double x = -1 + (i + 0.5) * 10.0 / kSteps;
            const double y = -1 + (j + 0.5) * 4.0 / kSteps;
            bool kept = false;
            for (const QRectF& r : keep) kept = kept || Inside(r, x, y);
            for (const QRectF& r : cuts) kept = kept && !Inside(r, x, y);
            int times = 0;
            for (const SRectEdges& p : *pieces) times += Inside(p, x, y) ? 1 : 0;
            ASSERT_EQ(times, kept ? 1 : 0) << x << ", " << y;
        }
    }
    // Nothing kept, nothing answered; nothing cut, the kept pieces (inside the area) answered.
    EXPECT_TRUE(DisjointRectDifference({}, Edges(cuts), within)->empty());
    // The area trims the kept pieces to 0 to 4 and 4 to 6, which then have to be joined.
    const auto whole = DisjointRectDifference(Edges(keep), {}, QRectF(0, 0, 6, 1));
    ASSERT_TRUE(whole.has_value());
    ASSERT_EQ(whole->size(), 1u);  // side by side in one band: one rectangle
    EXPECT_EQ(whole->front().left, 0);
    EXPECT_EQ(whole->front().right, 6);
}
