// Banding arrangements: rows by band index over one grid of columns, hung around lines or from
// a trunk.

#include <gtest/gtest.h>

#include "layout/MakerTestTools.h"
#include "layout/makers/CBandingLineMaker.h"
#include "layout/makers/CBandingTreeMaker.h"
#include "layout/makers/ColumnLayout.h"

using namespace nsLayout;
using namespace qvtest;

namespace {

constexpr int kBandingLine = 534;
constexpr int kBandingTree = 790;
constexpr int kCentred = 0x20;
constexpr int kFar = 0x40;

int Count(int family, int count)
{
    return family + int(unsigned(count) << 16);
}

std::unique_ptr<CFakeContour> Bands(int code, const std::vector<int>& bands)
{
    auto root = Fan(code, int(bands.size()));
    for (size_t i = 0; i < bands.size(); ++i) {
        root->children[i]->band = bands[i];
    }
    return root;
}

// The grid as strings of cells, "x" for a box and "." for an empty cell.
std::vector<std::string> GridOf(const CBandingMaker& m)
{
    int rows = 0;
    int columns = 0;
    m.GetGridSize(&rows, &columns);
    std::vector<std::string> out;
    for (int r = 0; r < rows; ++r) {
        std::string row;
        for (int c = 0; c < columns; ++c) {
            row += m.GetCell(r, c) != nullptr ? 'x' : '.';
        }
        out.push_back(row);
    }
    return out;
}

TEST(BandingMakerTest, GridByBandsAndPlacement)
{
    struct Case {
        const char* name;
        int code;
        std::vector<int> bands;
        std::vector<std::string> grid;
    };
    const Case cases[] = {
        {"one band, two pairs", Count(kBandingLine, 2), {1, 1, 1, 1, 1}, {"xxxx", "x..."}},
        {"centred short row", Count(kBandingLine, 2) | kCentred, {1, 1, 1, 1, 1}, {"xxxx", ".x.."}},
        {"far short row", Count(kBandingLine, 2) | kFar, {1, 1, 1, 1, 1}, {"xxxx", "...x"}},
        {"rows of one shrink the grid",
         Count(kBandingLine, 2) | kCentred,
         {1, 2, 3, 4},
         {"x.", "x.", "x.", "x."}},
        {"rows of one, far side", Count(kBandingLine, 2) | kFar, {1, 2, 3}, {".x", ".x", ".x"}},
        {"three bands in two columns", Count(kBandingLine, 1), {1, 2, 3}, {"x.", "x.", "x."}},
        {"bands cut rows", Count(kBandingTree, 2), {1, 1, 2, 2, 2, 3}, {"xx..", "xxx.", "x..."}},
        {"tree: rows up to its columns", Count(kBandingTree, 1), {5, 5, 5}, {"xx", "x."}},
        // Counts of 0 or below would give a grid without columns: one pair, two columns.
        {"line without a count", kBandingLine, {1, 1, 1}, {"xx", "x."}},
        {"tree, negative count", int(0xFFFF0316u), {1, 1, 1}, {"xx", "x."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto root = Bands(c.code, c.bands);
        // The annotation run builds the grid and stops before the connect step clears it.
        auto maker = RunOutline(*root, 0, false);
        const auto* m = dynamic_cast<const CBandingMaker*>(maker.get());
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(GridOf(*m), c.grid);
        auto full = RunOutline(*root);
        ExpectNoOverlap(*root);
    }
}

TEST(BandingMakerTest, WideningTwoWidths)
{
    struct Case {
        LUnit p, q, a, wantP, wantQ;
    };
    const Case cases[] = {
        {10, 4, 9, 12, 11}, {4, 10, 9, 12, 11}, {4, 10, 3, 7, 10},
        {4, 10, 6, 10, 10}, {5, 5, 3, 7, 6},    {0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        LUnit p = c.p;
        LUnit q = c.q;
        WidenPair(&p, &q, c.a);
        EXPECT_EQ(p, c.wantP) << c.p << " " << c.q << " " << c.a;
        EXPECT_EQ(q, c.wantQ) << c.p << " " << c.q << " " << c.a;
    }
}

TEST(BandingMakerTest, LineBandsHangAroundTheirLines)
{
    // Two bands over one pair: rows (1, 2) and (3); every left box ends the same distance left
    // of the line, every right box starts the same distance right of it.
    auto root = Bands(Count(kBandingLine, 1), {1, 1, 2});
    auto maker = RunOutline(*root);
    const CUnitRect a = UnitRect(root->children[0].get());
    const CUnitRect b = UnitRect(root->children[1].get());
    const CUnitRect c = UnitRect(root->children[2].get());
    EXPECT_EQ(a.t, b.t);
    EXPECT_EQ(a.r, c.r);
    const LUnit gap = RoundTimes144(0.125);
    EXPECT_EQ(b.l - a.r, 2 * gap);
    EXPECT_EQ(c.t - a.b, gap);
    const auto pieces = root->SegmentsOfKind(kSegBar);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(RoundTimes144(pieces[0]->x1), a.r + gap);
    EXPECT_EQ(root->SegmentsOfKind(kSegDrop).size(), 3u);
    EXPECT_EQ(root->SegmentsOfKind(kSegStem).size(), 1u);
}

TEST(BandingMakerTest, AlignmentThreeLinesUpRowBottoms)
{
    auto root = Bands(Count(kBandingLine, 2), {1, 1, 1});
    root->children[1]->height = 0.8;
    auto maker = RunOutline(*root, 0, true, 3);
    const CUnitRect a = UnitRect(root->children[0].get());
    const CUnitRect b = UnitRect(root->children[1].get());
    const CUnitRect c = UnitRect(root->children[2].get());
    EXPECT_EQ(a.b, b.b);
    EXPECT_EQ(b.b, c.b);
    EXPECT_LT(b.t, a.t);
}

TEST(BandingMakerTest, TreeBandsBalanceTheInnerColumns)
{
    // Two columns: one box left, one right of the trunk in each band; the wide box on the left
    // of the first band pushes the left half out, and the free room between the halves evens
    // out the distances of the two inner columns from the trunk.
    auto root = Bands(Count(kBandingTree, 1), {1, 1, 2, 2});
    root->children[0]->width = 2.5;
    auto maker = RunOutline(*root);
    const double trunk = 0.0;
    const CUnitRect l0 = UnitRect(root->children[0].get());
    const CUnitRect r0 = UnitRect(root->children[1].get());
    EXPECT_LT(l0.r, RoundTimes144(trunk));
    EXPECT_GT(r0.l, RoundTimes144(trunk));
    const LUnit gap = RoundTimes144(0.125);
    EXPECT_GE(RoundTimes144(trunk) - l0.r, gap);
    EXPECT_GE(r0.l - RoundTimes144(trunk), gap);
    // A trunk piece joins the second band's bar to the first's.
    const auto trunkPieces = root->SegmentsOfKind(3);
    ASSERT_EQ(trunkPieces.size(), 1u);
    EXPECT_DOUBLE_EQ(trunkPieces[0]->x1, trunk);
    ExpectNoOverlap(*root);
}

TEST(BandingMakerTest, GeneratedBandsKeepRowsColumnsAndGaps)
{
    std::mt19937 rng(534);
    auto units = [&rng](double lo, double hi) {
        return std::round(std::uniform_real_distribution<double>(lo, hi)(rng) * 144) / 144;
    };
    auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        const int family = round % 2 == 0 ? kBandingLine : kBandingTree;
        const int placement = (round / 2) % 3 == 0 ? 0 : (round / 2) % 3 == 1 ? kCentred : kFar;
        const int code = Count(family, pick(1, 3)) | placement;
        auto root = std::make_unique<CFakeContour>(units(0.5, 2), units(0.3, 1));
        root->spacing =
            MakeSpacing(units(0.05, 0.3), units(0.05, 0.3), units(0.05, 0.3), units(0.05, 0.3));
        root->code = code;
        const int n = pick(1, 25);
        int band = 0;
        for (int i = 0; i < n; ++i) {
            if (pick(0, 3) == 0) {
                ++band;
            }
            CFakeContour* c = root->Add(units(0.3, 1.5), units(0.2, 0.8));
            c->band = band;
            c->code = pick(0, 1) == 0 ? 0 : Count(kBandingLine, 1);
            for (int k = pick(0, 3) == 0 ? pick(1, 4) : 0; k > 0; --k) {
                c->Add(units(0.3, 1.5), units(0.2, 0.8));
            }
        }
        for (int o = 0; o < 4; ++o) {
            SCOPED_TRACE(o);
            auto maker = RunOutline(*root, o);
            ExpectNoOverlap(*root);
        }
        auto maker = RunOutline(*root, 0, false);
        const auto* m = dynamic_cast<const CBandingMaker*>(maker.get());
        ASSERT_NE(m, nullptr);
        int rows = 0;
        int columns = 0;
        m->GetGridSize(&rows, &columns);
        // Every child once, row by row in child order; no row mixes bands.
        int next = 0;
        for (int r = 0; r < rows; ++r) {
            int rowBand = -2;
            for (int c = 0; c < columns; ++c) {
                const CLayoutMaker* cell = m->GetCell(r, c);
                if (cell == nullptr) {
                    continue;
                }
                ASSERT_EQ(cell, maker->GetChild(next));
                ++next;
                const int b = root->children[size_t(cell->GetIndex())]->band;
                EXPECT_TRUE(rowBand == -2 || rowBand == b);
                rowBand = b;
            }
        }
        EXPECT_EQ(next, n);
        auto full = RunOutline(*root);
        // Top down: boxes of a row share its top, keep the gap along it, and each row stands
        // below the row above.
        const LUnit horiz = RoundTimes144(root->spacing.horizSpacing);
        for (int i = 1; i < n; ++i) {
            const CUnitRect a = UnitRect(root->children[size_t(i - 1)].get());
            const CUnitRect b = UnitRect(root->children[size_t(i)].get());
            if (a.t == b.t) {
                EXPECT_GE(b.l - a.r, horiz);
            } else {
                EXPECT_GT(b.t, a.t);
            }
        }
    }
}

}  // namespace
