#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "SceneFakes.h"
#include "boxes/CQVBox.h"
#include "boxes/CQVGroupBox.h"
#include "layout/ISegment.h"
#include "scene/CEdgeIndex.h"
#include "scene/CQVChart.h"
#include "scene/CQVConnectorSegment.h"

using namespace ywx;
using scenetest::CSceneChart;
using scenetest::CScenePosition;

namespace {

// A chart whose content bounds are given, as the layout driver would compute them.
class CBoundedChart final : public CQVChart {
public:
    using CQVChart::CQVChart;
    CDRect GetContentBounds(bool, bool, CDRect*) const override { return m_bounds; }
    // The boxes stay where the tests put them, without the connecting lines a layout makes.
    void Layout(const CLayoutInfo& /*info*/) override {}
    CDRect m_bounds;
};

// A model chart of a root with the given number of children.
XPtr<CSceneChart> FlatChart(int children)
{
    XPtr<CSceneChart> model(new CSceneChart);
    model->m_root = XPtr<CScenePosition>(new CScenePosition);
    for (int i = 0; i < children; ++i) {
        model->m_root->Add();
    }
    return model;
}

CQVBox* BoxOf(const CQVChart& chart, XObj* position)
{
    return dynamic_cast<CQVBox*>(chart.FindBoxByPosition(position, kWalkHidden | kWalkCollapsed));
}

// What the index must answer, computed the long way over every span.
struct SBruteEdge {
    bool vertical;
    double key;
    EdgeSpan span;
};

int BruteCost(const std::vector<SBruteEdge>& edges, CDPoint p, CDPoint q, double width)
{
    const bool vertical = IsMoreVertical(p, q);
    const double lo = vertical ? std::min(p.y, q.y) : std::min(p.x, q.x);
    const double hi = vertical ? std::max(p.y, q.y) : std::max(p.x, q.x);
    const double fixed = vertical ? p.x : p.y;
    if (lo == hi) {
        return 0;
    }
    int sum = 0;
    for (const SBruteEdge& e : edges) {
        // A vertical segment meets the horizontal edges.
        if (e.vertical != vertical && e.key >= lo && e.key <= hi &&
            fixed - width / 2 <= e.span.high && fixed + width / 2 > e.span.low) {
            sum += e.span.weight;
        }
    }
    return sum;
}

}  // namespace

TEST(EdgeIndex, MoreVerticalOnlyBeyondFortyFiveDegrees)
{
    EXPECT_FALSE(IsMoreVertical({0, 0}, {1, 1}));
    EXPECT_TRUE(IsMoreVertical({0, 0}, {1, 2}));
    EXPECT_FALSE(IsMoreVertical({0, 0}, {0, 0}));
    EXPECT_TRUE(IsMoreVertical({3, 5}, {3, 1}));
}

TEST(EdgeIndex, SpansOfAKeyStandByDecreasingLowNewAfterEqual)
{
    CEdgeIndex index;
    EXPECT_FALSE(index.IsBuilt());
    index.AddEdge({0, 1}, {0, 2}, 1);
    index.AddEdge({0, 5}, {0, 3}, 2);  // the span runs from the smaller end
    index.AddEdge({0, 3}, {0, 9}, 3);  // equal low: after the one already there
    index.AddEdge({0, 2}, {0, 4}, 4);
    index.AddEdge({7, 0}, {9, 0}, 5);  // horizontal, keyed by y
    EXPECT_TRUE(index.IsBuilt());
    const std::vector<EdgeSpan> spans = index.GetSpans(true, 0);
    ASSERT_EQ(spans.size(), 4u);
    const int weights[] = {2, 3, 4, 1};
    for (size_t i = 0; i < spans.size(); ++i) {
        EXPECT_EQ(spans[i].weight, weights[i]) << i;
    }
    EXPECT_EQ(spans[0].low, 3);
    EXPECT_EQ(spans[0].high, 5);
    EXPECT_EQ(index.GetEdgeCount(true), 4u);
    EXPECT_EQ(index.GetEdgeCount(false), 1u);
    EXPECT_EQ(index.GetSpans(false, 0).front().high, 9);

    // Edges that are not finite stay out; clearing empties everything.
    index.AddEdge({NAN, 0}, {0, 1}, 1);
    EXPECT_EQ(index.GetEdgeCount(true) + index.GetEdgeCount(false), 5u);
    index.AddOccupant(nullptr, 1, nullptr);
    index.Clear();
    EXPECT_FALSE(index.IsBuilt());
    EXPECT_EQ(index.GetEdgeCount(true) + index.GetEdgeCount(false), 0u);
    EXPECT_EQ(index.GetOccupantCount(), 0u);
}

TEST(EdgeIndex, CrossingCostCountsSpansThatMeetTheBand)
{
    CEdgeIndex index;
    EXPECT_EQ(index.CrossingCost({0, 0}, {10, 0}, 1), 0);  // not built
    // Two boxes side by side, (1,1)-(2,2) and (3,1)-(4,2).
    index.AddRectSides({1, 1, 2, 2}, CEdgeIndex::kBoxSideWeight);
    index.AddRectSides({3, 1, 4, 2}, CEdgeIndex::kBoxSideWeight);
    // A horizontal edge from x 10 to 11 at y 3, for the band's ends.
    index.AddEdge({10, 3}, {11, 3}, 7);
    struct SCase {
        CDPoint p, q;
        double width;
        int cost;
    } cases[] = {
        {{0, 1.5}, {5, 1.5}, 0, 1000},    // through the middle of both: four vertical sides
        {{5, 1.5}, {0, 1.5}, 0, 1000},    // either way round
        {{0, 1.5}, {2, 1.5}, 0, 500},     // keys at both ends count
        {{0, 1.5}, {0, 1.5}, 0, 0},       // no length
        {{0, 0.5}, {5, 0.5}, 0, 0},       // passes above the boxes
        {{0, 0.5}, {5, 0.5}, 1.2, 1000},  // a wide line reaches them
        {{0, 0.5}, {5, 0.5}, 1.0, 0},     // ... not when it only touches their top
        {{0, 2}, {5, 2}, 0, 1000},        // on the boxes' bottom: high ends count
        {{0, 1}, {5, 1}, 0, 0},           // on their top: low ends do not
        {{9, 0}, {9, 9}, 2.0, 0},         // fixed + width/2 == low 10: not counted
        {{10.5, 0}, {10.5, 9}, 1.0, 7},
        {{11.5, 0}, {11.5, 9}, 1.0, 7},  // fixed - width/2 == high 11: counted
        {{11.6, 0}, {11.6, 9}, 1.0, 0},
        {{10.5, 0}, {10.5, 9}, -4.0, 7},  // a negative width counts as none
    };
    for (const SCase& c : cases) {
        EXPECT_EQ(index.CrossingCost(c.p, c.q, c.width), c.cost)
            << c.p.x << "," << c.p.y << " " << c.q.x << "," << c.q.y << " w " << c.width;
    }
    EXPECT_EQ(index.CrossingCost({NAN, 0}, {NAN, 5}, 0), 0);
}

TEST(EdgeIndex, FindNextEdgeMovesJustPastTheNextLine)
{
    CEdgeIndex index;
    CDPoint b;
    EXPECT_FALSE(index.FindNextEdge({0, 0}, CEdgeIndex::kDirectionRight, &b));  // empty
    index.AddEdge({2, 0}, {2, 10}, 1);
    index.AddEdge({5, 0}, {5, 4}, 2);
    index.AddEdge({5, 4}, {5, 8}, 3);
    index.AddEdge({20, 0}, {20, 10}, 4);
    index.AddEdge({0, 6}, {9, 6}, 5);

    EXPECT_FALSE(index.FindNextEdge({0, 0}, CEdgeIndex::kDirectionRight, nullptr));

    // From a point on a key, the next key; the point lands just past it.
    int weight = -1;
    ASSERT_TRUE(index.FindNextEdge({2, 4}, CEdgeIndex::kDirectionRight, &b, &weight));
    EXPECT_EQ(b.x, 5 + CEdgeIndex::kEdgeStep);
    EXPECT_EQ(b.y, 4);
    EXPECT_EQ(weight, 2);  // low < 4 <= high: the span 0-4, not 4-8
    // From just past it, on: not stuck on the same line.
    ASSERT_TRUE(index.FindNextEdge(b, CEdgeIndex::kDirectionRight, &b, &weight));
    EXPECT_EQ(b.x, 20);  // from 16 in up the step is lost in the sum
    EXPECT_EQ(weight, 4);

    ASSERT_TRUE(index.FindNextEdge({5, 9}, CEdgeIndex::kDirectionLeft, &b, &weight));
    EXPECT_EQ(b.x, 2 - CEdgeIndex::kEdgeStep);
    EXPECT_EQ(weight, 1);
    ASSERT_TRUE(index.FindNextEdge({5, 9}, CEdgeIndex::kDirectionRight, &b, &weight));
    EXPECT_EQ(weight, 4);
    ASSERT_TRUE(index.FindNextEdge({3, 9}, CEdgeIndex::kDirectionRight, &b, &weight));
    EXPECT_EQ(weight, 0);  // y 9 lies on no span of x 5

    // Beyond every key: toward smaller finds the largest, toward larger nothing.
    ASSERT_TRUE(index.FindNextEdge({100, 1}, CEdgeIndex::kDirectionLeft, &b));
    EXPECT_EQ(b.x, 20);
    EXPECT_FALSE(index.FindNextEdge({100, 1}, CEdgeIndex::kDirectionRight, &b));
    EXPECT_FALSE(index.FindNextEdge({0, 1}, CEdgeIndex::kDirectionLeft, &b));

    // Moving along y meets the horizontal edges.
    ASSERT_TRUE(index.FindNextEdge({3, 0}, CEdgeIndex::kDirectionDown, &b, &weight));
    EXPECT_EQ(b.y, 6 + CEdgeIndex::kEdgeStep);
    EXPECT_EQ(weight, 5);
    EXPECT_FALSE(index.FindNextEdge({3, 0}, CEdgeIndex::kDirectionUp, &b));
    EXPECT_FALSE(index.FindNextEdge({NAN, 0}, CEdgeIndex::kDirectionRight, &b));
}

// The query structure against the long way, on edges crowded onto few keys with tied ends;
// a second, smaller round after Clear reuses the structure's buffers.
TEST(EdgeIndex, QueriesAgreeWithAFullScan)
{
    std::mt19937 random(49);
    std::uniform_int_distribution<int> coordinate(0, 40);
    std::uniform_int_distribution<int> weightOf(1, 300);
    CEdgeIndex index;
    for (int edgeCount : {1500, 300}) {
        SCOPED_TRACE(edgeCount);
        index.Clear();
        std::vector<SBruteEdge> edges;
        for (int i = 0; i < edgeCount; ++i) {
            const double key = coordinate(random) / 4.0;
            const double a = coordinate(random) / 4.0;
            const double b = a + 0.25 + coordinate(random) / 8.0;
            const int weight = weightOf(random);
            const bool vertical = i % 3 != 0;
            if (vertical) {
                index.AddEdge({key, a}, {key, b}, weight);
            } else {
                index.AddEdge({a, key}, {b, key}, weight);
            }
            edges.push_back({vertical, key, {a, b, weight}});
        }
        for (int i = 0; i < 2000; ++i) {
            const CDPoint p(coordinate(random) / 4.0, coordinate(random) / 4.0);
            CDPoint q = p;
            (i % 2 == 0 ? q.x : q.y) = coordinate(random) / 4.0;
            const double width = (i % 5) / 4.0;
            ASSERT_EQ(index.CrossingCost(p, q, width), BruteCost(edges, p, q, width))
                << p.x << "," << p.y << " " << q.x << "," << q.y << " w " << width;
        }
        // The next key, and the covering weight: the first span of the key in index order.
        for (int i = 0; i < 500; ++i) {
            const CDPoint a(coordinate(random) / 4.0 - 0.1, coordinate(random) / 4.0);
            double key = 1e9;
            for (const SBruteEdge& e : edges) {
                if (e.vertical && e.key > a.x) {
                    key = std::min(key, e.key);
                }
            }
            CDPoint b;
            int weight = -1;
            ASSERT_EQ(index.FindNextEdge(a, CEdgeIndex::kDirectionRight, &b, &weight), key < 1e9);
            if (key == 1e9) {
                continue;
            }
            ASSERT_EQ(b.x, key + CEdgeIndex::kEdgeStep);
            int expected = 0;
            for (const EdgeSpan& span : index.GetSpans(true, key)) {
                if (span.low < b.y && b.y <= span.high) {
                    expected = span.weight;
                    break;
                }
            }
            ASSERT_EQ(weight, expected) << a.x << "," << a.y;
        }
    }
}

// The costs of lanes over one stretch, as a channel sweep asks for them, against the long way:
// many lanes of one stretch, with lanes on span ends, widths that count as none, lanes of no
// length and lanes over another stretch in between.
TEST(EdgeIndex, StretchCostsAgreeWithAFullScan)
{
    std::mt19937 random(83);
    std::uniform_int_distribution<int> coordinate(0, 40);
    std::uniform_int_distribution<int> weightOf(1, 300);
    CEdgeIndex index;
    std::vector<SBruteEdge> edges;
    for (int i = 0; i < 1200; ++i) {
        const double key = coordinate(random) / 4.0;
        const double a = coordinate(random) / 4.0;
        const double b = a + 0.25 + coordinate(random) / 8.0;
        const int weight = weightOf(random);
        const bool vertical = i % 2 != 0;
        if (vertical) {
            index.AddEdge({key, a}, {key, b}, weight);
        } else {
            index.AddEdge({a, key}, {b, key}, weight);
        }
        edges.push_back({vertical, key, {a, b, weight}});
    }
    for (const double width : {0.0, 0.5, 1.0 / 72, -1.0, double(NAN)}) {
        for (int round = 0; round < 12; ++round) {
            SCOPED_TRACE(testing::Message() << "width " << width << " round " << round);
            const double from = coordinate(random) / 4.0;
            const double to = coordinate(random) / 4.0;
            const bool vertical = round % 2 == 0;
            const auto lane = [&](double at, double a, double b) {
                return vertical ? std::pair{CDPoint(at, a), CDPoint(at, b)}
                                : std::pair{CDPoint(a, at), CDPoint(b, at)};
            };
            CEdgeIndex::CStretchCosts costs(index, width);
            // The index's own answer, which the long way checks where its width is plain.
            const auto expectCost = [&](const CDPoint& p, const CDPoint& q) {
                const int wanted = index.CrossingCost(p, q, width);
                if (width >= 0) {
                    ASSERT_EQ(wanted, BruteCost(edges, p, q, width));
                }
                ASSERT_EQ(costs.CrossingCost(p, q), wanted)
                    << p.x << "," << p.y << " " << q.x << "," << q.y;
            };
            for (int i = 0; i < 300; ++i) {
                const double at = coordinate(random) / 4.0 + (i % 3 == 0 ? 0.1 : 0.0);
                const auto [p, q] = lane(at, from, to);
                expectCost(p, q);
                // Now and then a lane over some other stretch, and one across.
                if (i % 37 == 5) {
                    const auto [a, b] = lane(at, to, coordinate(random) / 4.0);
                    expectCost(a, b);
                    expectCost(vertical ? CDPoint(from, at) : CDPoint(at, from),
                               vertical ? CDPoint(to, at) : CDPoint(at, to));
                }
            }
            const auto [p, q] = lane(NAN, from, to);
            EXPECT_EQ(costs.CrossingCost(p, q), 0);
        }
    }
}

// The sweep steps against FindNextEdge taken one step at a time, in all four directions, on
// edges crowded onto few keys with overlapping spans, keys closer than the step tolerance and
// keys one rounding step apart: the line each step reaches and its place, where a run of plain
// steps ends, the weights summed over a range of lines, and the widest gap of the step tree.
TEST(EdgeIndex, SweepStepsAgreeWithStepsOneAtATime)
{
    std::mt19937 random(61);
    std::uniform_int_distribution<int> coordinate(0, 40);
    std::uniform_int_distribution<int> oddity(0, 9);
    std::uniform_int_distribution<int> weightOf(0, 300);
    CEdgeIndex index;
    for (int i = 0; i < 900; ++i) {
        double key = coordinate(random) / 4.0;
        if (oddity(random) == 0) {
            key += 4e-7;
        } else if (oddity(random) == 0) {
            key = std::nextafter(key, 100.0);
        }
        const double a = coordinate(random) / 4.0;
        const double b = a + coordinate(random) / 8.0;
        if (i % 2 == 0) {
            index.AddEdge({key, a}, {key, b + 0.1}, weightOf(random));
        } else {
            index.AddEdge({a, key}, {b + 0.1, key}, weightOf(random));
        }
    }
    const int directions[] = {CEdgeIndex::kDirectionRight, CEdgeIndex::kDirectionLeft,
                              CEdgeIndex::kDirectionUp, CEdgeIndex::kDirectionDown};
    for (const int direction : directions) {
        SCOPED_TRACE(direction);
        const CEdgeIndex::CSweepSteps steps = index.SweepSteps(direction);
        ASSERT_TRUE(steps.IsUsable());
        const bool alongY = (direction & CEdgeIndex::kAlongY) != 0;
        const auto along = [alongY](CDPoint& p) -> double& { return alongY ? p.y : p.x; };
        for (int round = 0; round < 40; ++round) {
            const double across = coordinate(random) / 4.0 + (round % 3) * 0.125;
            CDPoint p = alongY ? CDPoint(across, -1.0) : CDPoint(-1.0, across);
            if (steps.TowardSmaller()) {
                along(p) = 20.0;
            }
            // Walk the whole sweep one step at a time.
            std::vector<size_t> lines;
            std::vector<int> weights;
            size_t line = steps.NextLine(along(p));
            CDPoint b;
            int weight = 0;
            while (index.FindNextEdge(p, direction, &b, &weight)) {
                ASSERT_NE(line, CEdgeIndex::CSweepSteps::kNone);
                ASSERT_EQ(steps.Place(line), along(b));
                lines.push_back(line);
                weights.push_back(weight);
                p = b;
                line = steps.NextLine(along(p));
            }
            ASSERT_EQ(line, CEdgeIndex::CSweepSteps::kNone);
            ASSERT_FALSE(lines.empty());
            // A run ends where the next step skips a line or moves no further than the
            // tolerance.
            for (size_t k = 0; k + 1 < lines.size(); ++k) {
                const size_t end = steps.RunEnd(lines[k]);
                const bool plain = lines[k + 1] == steps.Next(lines[k]) &&
                                   std::fabs(steps.Place(lines[k + 1]) - steps.Place(lines[k])) >
                                       CEdgeIndex::kSweepMoveTolerance;
                ASSERT_EQ(end != lines[k], plain) << k;
                if (plain) {
                    ASSERT_EQ(end, steps.RunEnd(lines[k + 1]));
                }
            }
            // Summed weights over ranges of lines.
            std::uniform_int_distribution<size_t> pick(0, lines.size() - 1);
            for (int r = 0; r < 20; ++r) {
                size_t from = pick(random);
                size_t to = pick(random);
                if (from > to) {
                    std::swap(from, to);
                }
                int64_t sum = 0;
                bool contiguous = true;
                for (size_t k = from; k <= to; ++k) {
                    sum += weights[k];
                    contiguous = contiguous && (k == from || lines[k] == steps.Next(lines[k - 1]));
                }
                if (contiguous) {
                    ASSERT_EQ(steps.StepWeights(lines[from], lines[to], across), sum);
                }
            }
        }
        // The root of the step tree holds the widest gap between neighbouring places.
        double widest = 0;
        for (size_t i = 0; i + 1 < steps.Count(); ++i) {
            widest = std::max(widest, std::fabs(steps.Place(i + 1) - steps.Place(i)));
        }
        EXPECT_EQ(steps.MaxGap(1), widest);
    }
    // An edge of negative weight leaves the summed answers out.
    index.AddEdge({1, 1}, {1, 2}, -5);
    EXPECT_FALSE(index.SweepSteps(CEdgeIndex::kDirectionRight).IsUsable());
    EXPECT_TRUE(index.SweepSteps(CEdgeIndex::kDirectionDown).IsUsable());
    index.Clear();
    EXPECT_FALSE(index.SweepSteps(CEdgeIndex::kDirectionRight).IsUsable());
}

// The least cost of the lanes over a range is never more than any lane's cost there, and on a
// range inside one edge's span it is that edge's weight.
TEST(EdgeIndex, LeastStretchCostBoundsEveryLaneOfTheRange)
{
    std::mt19937 random(71);
    std::uniform_int_distribution<int> coordinate(0, 40);
    std::uniform_int_distribution<int> weightOf(1, 300);
    CEdgeIndex index;
    for (int i = 0; i < 600; ++i) {
        const double key = coordinate(random) / 4.0;
        const double a = coordinate(random) / 4.0;
        const double b = a + coordinate(random) / 8.0;
        index.AddEdge({a, key}, {b + 0.1, key}, weightOf(random));
    }
    for (const double width : {0.0, 0.5}) {
        for (int round = 0; round < 200; ++round) {
            const double lo = coordinate(random) / 4.0;
            const double hi = lo + coordinate(random) / 4.0 + 0.25;
            double from = coordinate(random) / 4.0;
            const double to = from + coordinate(random) / 16.0;
            CEdgeIndex::CStretchCosts costs(index, width);
            const int64_t least = costs.LeastCost({from, lo}, {from, hi}, from, to);
            EXPECT_GE(least, 0);
            for (int k = 0; k <= 16; ++k) {
                const double at = from + (to - from) * k / 16;
                ASSERT_LE(least, costs.CrossingCost({at, lo}, {at, hi}))
                    << "lanes " << from << ".." << to << " at " << at;
            }
        }
    }
    CEdgeIndex single;
    single.AddEdge({0, 5}, {10, 5}, 250);
    CEdgeIndex::CStretchCosts costs(single, 0.0);
    EXPECT_EQ(costs.LeastCost({2, 0}, {2, 10}, 2, 8), 250);
    EXPECT_EQ(costs.LeastCost({2, 0}, {2, 10}, 8, 12), 0);
}

TEST(EdgeIndex, OccupantsVisitedInOrderUntilTheVisitorStops)
{
    struct CCollect final : CEdgeIndex::IOccupantVisitor {
        bool Test(XChAuxLine* line, uint8_t* side) override
        {
            seen.push_back(line);
            sides.push_back(*side);
            *side = 9;  // the visitor may change the side
            return static_cast<int>(seen.size()) < stopAfter;
        }
        std::vector<XChAuxLine*> seen;
        std::vector<uint8_t> sides;
        int stopAfter = 100;
    };
    CScenePosition a;
    CScenePosition b;
    auto* line1 = reinterpret_cast<XChAuxLine*>(0x10);
    auto* line2 = reinterpret_cast<XChAuxLine*>(0x20);
    CEdgeIndex index;
    EXPECT_TRUE(index.AddOccupant(&a, 3, line1));
    index.AddOccupant(&b, 1, line1);
    index.AddOccupant(&a, 0x24, line2);
    CCollect all;
    index.ForEachOccupant(&a, all);
    EXPECT_EQ(all.seen, (std::vector<XChAuxLine*>{line1, line2}));
    EXPECT_EQ(all.sides, (std::vector<uint8_t>{3, 0x24}));
    CCollect first;
    first.stopAfter = 1;
    index.ForEachOccupant(&a, first);
    EXPECT_EQ(first.sides, (std::vector<uint8_t>{9}));
    CCollect none;
    index.ForEachOccupant(nullptr, none);
    EXPECT_TRUE(none.seen.empty());
}

TEST(EdgeIndex, BuildIndexesBoxSidesAndConnectingLines)
{
    XPtr<CSceneChart> model = FlatChart(2);
    CBoundedChart chart(model.Get());
    chart.Rebuild();
    CEdgeIndex& index = chart.GetEdgeIndex();
    index.Build(nullptr, true);
    EXPECT_FALSE(index.IsBuilt());

    CScenePosition* root = model->m_root.Get();
    BoxOf(chart, root)->SetRect(2, -3, 3, -2);
    BoxOf(chart, root->m_children[0].Get())->SetRect(1, 1, 2, 2);
    CQVBox* right = BoxOf(chart, root->m_children[1].Get());
    right->SetRect(3, 1, 4, 2);
    auto* segment = dynamic_cast<CQVConnectorSegment*>(
        BoxOf(chart, root)->GetConnector().CreateSegment(nullptr, 0));
    ASSERT_NE(segment, nullptr);
    segment->SetPoints(2.5, -2, 2.5, 0.5);

    index.Build(&chart, false);
    EXPECT_EQ(index.GetEdgeCount(true), 7u);  // six box sides and the segment
    EXPECT_EQ(index.GetEdgeCount(false), 6u);
    EXPECT_EQ(index.CrossingCost({0, 1.5}, {5, 1.5}, 0), 1000);
    EXPECT_EQ(index.CrossingCost({0, 0}, {5, 0}, 0), CEdgeIndex::kConnectorWeight);

    // Built already: without force nothing changes; with force the boxes are read again.
    right->SetRect(3, 1, 3, 1);  // an empty rectangle adds no sides
    index.Build(&chart, false);
    EXPECT_EQ(index.CrossingCost({0, 1.5}, {5, 1.5}, 0), 1000);
    index.Build(&chart, true);
    EXPECT_EQ(index.CrossingCost({0, 1.5}, {5, 1.5}, 0), 500);
}

TEST(EdgeIndex, LargeChartsIndexOnlyTheContentBounds)
{
    struct SCase {
        int boxes;
        size_t sides;
        int weight;
    } cases[] = {
        {4999, 4999 * 4, CEdgeIndex::kBoxSideWeight},
        {5000, 4, CEdgeIndex::kBoundsWeight},
    };
    for (const SCase& c : cases) {
        XPtr<CSceneChart> model = FlatChart(c.boxes - 1);
        CBoundedChart chart(model.Get());
        chart.Rebuild();
        chart.m_bounds = CDRect(0, 0, 1000, 50);
        int i = 0;
        for (const auto& child : model->m_root->m_children) {
            BoxOf(chart, child.Get())->SetRect(i + 0.25, 10, i + 0.75, 11);
            ++i;
        }
        BoxOf(chart, model->m_root.Get())->SetRect(0, 0, 1, 1);
        CEdgeIndex& index = chart.GetEdgeIndex();
        index.Build(&chart, true);
        EXPECT_EQ(index.GetEdgeCount(true) + index.GetEdgeCount(false), c.sides) << c.boxes;
        // A vertical segment through the whole chart meets the top and bottom edges.
        const int top = index.GetSpans(false, 0).front().weight;
        EXPECT_EQ(top, c.weight) << c.boxes;
    }
    // No boxes and no bounds: nothing is indexed.
    CBoundedChart empty;
    empty.GetEdgeIndex().Build(&empty, true);
    EXPECT_FALSE(empty.GetEdgeIndex().IsBuilt());
    empty.m_bounds = CDRect(0, 0, 2, 2);
    empty.GetEdgeIndex().Build(&empty, true);
    EXPECT_EQ(empty.GetEdgeIndex().CrossingCost({1, -1}, {1, 3}, 0), 2 * CEdgeIndex::kBoundsWeight);
}
