#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <utility>

#include "AuxRoutingFakes.h"

using namespace ywx;
using namespace auxtest;

namespace {

constexpr double kEps = 1e-9;

void ExpectPoint(const CDPoint& actual, const CDPoint& expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, kEps) << what;
    EXPECT_NEAR(actual.y, expected.y, kEps) << what;
}

// Every leg of a path runs along x or along y.
void ExpectOrthogonal(const AuxLinePath& path)
{
    for (size_t i = 0; i + 1 < path.size(); ++i) {
        const bool alongX = std::fabs(path[i].y - path[i + 1].y) < kEps;
        const bool alongY = std::fabs(path[i].x - path[i + 1].x) < kEps;
        EXPECT_TRUE(alongX || alongY) << "leg " << i;
    }
}

AuxLinePath ToPath(const std::vector<CDPoint>& points)
{
    AuxLinePath path{};
    for (size_t i = 0; i < path.size() && i < points.size(); ++i) {
        path[i] = points[i];
    }
    return path;
}

// Collects the side codes registered for one box.
struct SCodes final : CEdgeIndex::IOccupantVisitor {
    bool Test(XChAuxLine* /*line*/, uint8_t* side) override
    {
        codes.push_back(*side);
        return true;
    }
    std::vector<uint8_t> codes;
};

std::vector<uint8_t> CodesAt(CQVChart& chart, const XChPosition* key)
{
    SCodes codes;
    chart.GetEdgeIndex().ForEachOccupant(key, codes);
    return codes.codes;
}

// A builder whose routes cost what a table says (anything missing costs 100) and run from
// (0, 0) to (length, 0).
class CTableBuilder final : public CQVAuxLine::CBaseBuilder {
public:
    using CBaseBuilder::CBaseBuilder;
    int Route(AuxLinePath& points, uint8_t side0, uint8_t side1) override
    {
        calls.emplace_back(side0, side1);
        const auto key = std::make_pair(side0, side1);
        const auto length = lengths.find(key);
        points = {};
        points[5] = CDPoint(length != lengths.end() ? length->second : 1.0, 0);
        const auto cost = costs.find(key);
        return cost != costs.end() ? cost->second : 100;
    }

    std::map<std::pair<uint8_t, uint8_t>, int> costs;
    std::map<std::pair<uint8_t, uint8_t>, double> lengths;
    std::vector<std::pair<uint8_t, uint8_t>> calls;
};

// Two boxes side by side, joined by one line, its ends resolved and the edge index built as
// the chart's routing pass has it between settling and routing.
struct SPair {
    explicit SPair(uint8_t edgeOne = kAuxSideRight, uint8_t edgeTwo = kAuxSideLeft,
                   int32_t mode = 0)
        : scene(2)
    {
        scene.Place(0, CDRect(0, 0, 1, 1));
        scene.Place(1, CDRect(3, 0, 4, 1));
        line = scene.AddLine(0, 1, edgeOne, edgeTwo, mode);
        scene.Rebuild();
        scene.chart.GetEdgeIndex().Build(&scene.chart, true);
        // The routing pass gave the line the sides it chose; start again from the stored ones.
        Element().SetSides(edgeOne, edgeTwo);
    }
    ~SPair() { scene.chart.GetEdgeIndex().Clear(); }
    CQVAuxLine& Element() { return *scene.Line(0); }

    SRouteScene scene;
    CRouteLine* line;
};

}  // namespace

TEST(AuxRouteCosts, SegmentRelationsBendsAndSpikes)
{
    struct SCase {
        CDPoint c, d;
        int relation;
    } cases[] = {
        {{1, 0}, {3, 0}, kSegmentsOnOneLine}, {{0, 1}, {2, 1}, kSegmentsParallel},
        {{1, -1}, {1, 1}, kSegmentsCrossing}, {{2, 0}, {2, 5}, kSegmentsTouching},
        {{5, -1}, {5, 1}, kSegmentsApart},
    };
    for (const SCase& c : cases) {
        EXPECT_EQ(SegmentRelation({0, 0}, {2, 0}, c.c, c.d), c.relation) << c.c.x << "," << c.c.y;
    }
    CDPoint at;
    SegmentRelation({0, 0}, {2, 0}, {1, -1}, {1, 1}, &at);
    ExpectPoint(at, {1, 0}, "crossing point");

    EXPECT_TRUE(IsInHalfOpenRange(1, 2, 1));
    EXPECT_FALSE(IsInHalfOpenRange(2, 2, 1));

    AuxLinePath spiky{CDPoint(0, 0),  CDPoint(1, 0),  CDPoint(1, 0),
                      CDPoint(-1, 0), CDPoint(-1, 1), CDPoint(-2, 1)};
    EXPECT_EQ(BendCost(spiky), 200);  // one reversal and two bends
    CQVAuxLine::CBaseBuilder::RemoveSpikes(spiky);
    const AuxLinePath folded{CDPoint(0, 0),  CDPoint(0, 0),  CDPoint(0, 0),
                             CDPoint(-1, 0), CDPoint(-1, 1), CDPoint(-2, 1)};
    EXPECT_EQ(spiky, folded);
    // A reversal at a single point is left alone; a straight path costs nothing.
    AuxLinePath single{CDPoint(0, 0),  CDPoint(1, 0),  CDPoint(-1, 0),
                       CDPoint(-1, 0), CDPoint(-1, 0), CDPoint(-1, 0)};
    const AuxLinePath before = single;
    CQVAuxLine::CBaseBuilder::RemoveSpikes(single);
    EXPECT_EQ(single, before);
    EXPECT_EQ(BendCost(AuxLinePath{CDPoint(0, 0), CDPoint(1, 0), CDPoint(2, 0), CDPoint(3, 0),
                                   CDPoint(4, 0), CDPoint(5, 0)}),
              0);

    // Crossings: every side of the rectangle that a leg touches or crosses; a label that is
    // not there (a null rectangle) costs nothing.
    const AuxLinePath across{CDPoint(0, 0.5), CDPoint(3, 0.5), CDPoint(3, 0.5),
                             CDPoint(3, 0.5), CDPoint(3, 0.5), CDPoint(3, 0.5)};
    EXPECT_EQ(RectCrossCost(across, CDRect(1, 0, 2, 1)), 400);
    EXPECT_EQ(RectCrossCost(across, CDRect()), 0);
    // Nor does one shrunk to a point on the path, where a line without a label has its place;
    // a rectangle of no width but some height still has two sides to cross.
    EXPECT_EQ(RectCrossCost(across, CDRect(1, 0.5, 1, 0.5)), 0);
    EXPECT_EQ(RectCrossCost(across, CDRect(1, 0, 1, 1)), 400);
}

TEST(AuxRouteSides, SettleSidesPicksTheCheapestPairAndRegistersIt)
{
    struct SCase {
        const char* name;
        std::map<std::pair<uint8_t, uint8_t>, int> costs;
        int fullLeftEntries;  // plain entries already on box 0's left side
        uint8_t expected;
    } cases[] = {
        {"four equal sides: left", {}, 0, kAuxSideLeft},
        {"top and bottom cheaper: top", {{{2, 1}, 50}, {{4, 1}, 50}}, 0, kAuxSideTop},
        {"a full left side costs 2000 more", {{{1, 1}, 99}}, 3, kAuxSideRight},
        {"two plain entries are not full", {{{1, 1}, 99}}, 2, kAuxSideLeft},
        {"no route is no choice", {{{1, 1}, -1}, {{3, 1}, -1}}, 0, kAuxSideTop},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        SPair pair(kAuxSideAny, kAuxSideLeft);
        CQVChart& chart = pair.scene.chart;
        const XChPosition* key0 = pair.Element().GetFromPosition();
        for (int i = 0; i < c.fullLeftEntries; ++i) {
            chart.GetEdgeIndex().AddOccupant(key0, kAuxSideLeft, nullptr);
        }
        AuxLinePath path{};
        CTableBuilder builder(pair.Element(), path);
        builder.costs = c.costs;
        ASSERT_TRUE(builder.SettleSides());
        // Tried left, right, top, bottom against the one fixed side.
        ASSERT_EQ(builder.calls.size(), 4u);
        EXPECT_EQ(builder.calls[2], std::make_pair(uint8_t{kAuxSideTop}, uint8_t{kAuxSideLeft}));
        // The stored automatic code, the ones the test added, then the side chosen.
        const std::vector<uint8_t> codes = CodesAt(chart, key0);
        ASSERT_FALSE(codes.empty());
        EXPECT_EQ(codes.back(), c.expected);
        EXPECT_EQ(CodesAt(chart, pair.Element().GetToPosition()).back(), kAuxSideLeft);
    }

    // A code with a slot is routed with the middle bit added, and registered as it stands.
    SPair pair(kAuxSideRight | 0x20, kAuxSideLeft);
    AuxLinePath path{};
    CTableBuilder builder(pair.Element(), path);
    ASSERT_TRUE(builder.SettleSides());
    EXPECT_EQ(builder.calls.front().first, kAuxSideRight | 0x30);
    EXPECT_EQ(CodesAt(pair.scene.chart, pair.Element().GetFromPosition()).back(),
              kAuxSideRight | 0x20);
}

TEST(AuxRouteSides, BuildKeepsTheCheapestShortestFirstPair)
{
    struct SCase {
        const char* name;
        std::map<std::pair<uint8_t, uint8_t>, int> costs;
        std::map<std::pair<uint8_t, uint8_t>, double> lengths;
        uint8_t expected;  // the side code end 0 takes
    } cases[] = {
        // One automatic end among two plain entries is offered both quarter points.
        {"equal: the first", {}, {}, 0x23},
        {"equal cost: the shorter", {}, {{{0x23, 1}, 2.0}}, 0x43},
        {"cheaper", {{{0x43, 1}, 10}}, {}, 0x43},
        {"no route is skipped", {{{0x23, 1}, -5}}, {}, 0x43},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        SPair pair(kAuxSideAny, kAuxSideLeft);
        CQVChart& chart = pair.scene.chart;
        const XChPosition* key0 = pair.Element().GetFromPosition();
        chart.GetEdgeIndex().AddOccupant(key0, kAuxSideRight, nullptr);
        chart.GetEdgeIndex().AddOccupant(key0, kAuxSideRight, nullptr);
        chart.GetEdgeIndex().AddOccupant(key0, kAuxSideRight, pair.line);  // settled on right
        AuxLinePath path{};
        CTableBuilder builder(pair.Element(), path);
        builder.costs = c.costs;
        builder.lengths = c.lengths;
        ASSERT_TRUE(builder.Build());
        EXPECT_EQ(builder.calls.size(), 2u);
        EXPECT_EQ(pair.Element().GetFromSide(), c.expected);
        EXPECT_EQ(pair.Element().GetToSide(), kAuxSideLeft);  // a fixed end stays
        EXPECT_EQ(CodesAt(chart, key0).back(), c.expected);   // written back
    }

    // Nothing routes: false, and the path is not touched.
    SPair pair(kAuxSideRight, kAuxSideLeft);
    AuxLinePath path{};
    path[3] = CDPoint(7, 7);
    CTableBuilder builder(pair.Element(), path);
    builder.costs = {{{kAuxSideRight, kAuxSideLeft}, -1}};
    EXPECT_FALSE(builder.Build());
    EXPECT_EQ(path[3], CDPoint(7, 7));

    // An automatic end whose line never settled has nothing to offer.
    SPair unsettled(kAuxSideAny, kAuxSideLeft);
    CTableBuilder none(unsettled.Element(), path);
    unsettled.scene.chart.GetEdgeIndex().Clear();
    unsettled.scene.chart.GetEdgeIndex().Build(&unsettled.scene.chart, true);
    EXPECT_FALSE(none.Build());
    EXPECT_TRUE(none.calls.empty());
}

TEST(AuxRouteSides, AutomaticEndsShareOneSideBySlots)
{
    // Three lines from box 0's automatic side to boxes on its right, all settled on the right
    // side first and then routed in list order: the quarter points (the first on a tie), then
    // the middle. A fourth is offered every slot again.
    SRouteScene scene(5);
    scene.Place(0, CDRect(0, 0, 1, 1));
    for (int i = 1; i <= 4; ++i) {
        scene.Place(i, CDRect(4, 2.0 * i - 4, 5, 2.0 * i - 3));
        scene.AddLine(0, i, kAuxSideAny, kAuxSideLeft);
    }
    scene.Rebuild();
    // Routed for real, every line starts at the slot it was given.
    std::vector<uint8_t> routedCodes;
    for (int i = 0; i < 4; ++i) {
        const std::vector<CDPoint>& points = scene.Line(i)->GetPoints();
        ASSERT_EQ(points.size(), 6u) << i;
        ExpectOrthogonal(ToPath(points));
        CDPoint start;
        scene.Box(0)->GetAttachPoint(scene.Line(i)->GetFromSide(), start);
        ExpectPoint(points.front(), start, "starts at its slot");
        routedCodes.push_back(scene.Line(i)->GetFromSide());
    }
    EXPECT_NE(routedCodes[0], routedCodes[1]);

    // The same with routes of equal cost, so that only the slot rules decide.
    CEdgeIndex& index = scene.chart.GetEdgeIndex();
    index.Build(&scene.chart, true);
    // The right side stays cheapest even once it is full.
    const auto costs = std::map<std::pair<uint8_t, uint8_t>, int>{
        {{kAuxSideLeft, 1}, 5000}, {{kAuxSideTop, 1}, 5000}, {{kAuxSideBottom, 1}, 5000}};
    for (int i = 0; i < 4; ++i) {
        scene.Line(i)->SetSides(kAuxSideAny, kAuxSideLeft);
        AuxLinePath path{};
        CTableBuilder builder(*scene.Line(i), path);
        builder.costs = costs;
        ASSERT_TRUE(builder.SettleSides());
    }
    std::vector<size_t> offered;
    for (int i = 0; i < 4; ++i) {
        AuxLinePath path{};
        CTableBuilder builder(*scene.Line(i), path);
        ASSERT_TRUE(builder.Build());
        offered.push_back(builder.calls.size());
    }
    EXPECT_EQ(scene.Line(0)->GetFromSide(), kAuxSideRight | 0x20);
    EXPECT_EQ(scene.Line(1)->GetFromSide(), kAuxSideRight | 0x40);
    EXPECT_EQ(scene.Line(2)->GetFromSide(), kAuxSideRight | 0x10);
    EXPECT_EQ(scene.Line(3)->GetFromSide(), kAuxSideRight | 0x20);
    EXPECT_EQ(offered, (std::vector<size_t>{2, 1, 1, 3}));
    index.Clear();

    // One automatic end alone on its box takes the middle and writes it back.
    SPair pair(kAuxSideAny, kAuxSideLeft);
    pair.Element().ResolveEnds();
    AuxLinePath path{};
    CQVAuxLine::CAroundBoxBuilder builder(pair.Element(), path);
    ASSERT_TRUE(builder.Build());
    EXPECT_EQ(pair.Element().GetFromSide(), kAuxSideRight | 0x10);
    EXPECT_EQ(CodesAt(pair.scene.chart, pair.Element().GetFromPosition()).back(),
              kAuxSideRight | 0x10);
}

TEST(AuxRouteAround, StraightAcrossAndClearOfLabels)
{
    SPair pair;
    CQVAuxLine& line = pair.Element();
    AuxLinePath path{};
    CQVAuxLine::CAroundBoxBuilder builder(line, path);
    ASSERT_TRUE(builder.Build());
    EXPECT_EQ(DirectionCode(kAuxSideRight, kAuxSideLeft, path[0], path[5]), 0x1200);
    ExpectPoint(path[0], {1, 0.5}, "P0");
    ExpectPoint(path[1], {1.1, 0.5}, "P1");
    ExpectPoint(path[4], {2.9, 0.5}, "P4");
    ExpectPoint(path[5], {3, 0.5}, "P5");
    for (const CDPoint& p : path) {
        EXPECT_NEAR(p.y, 0.5, kEps);
    }
    // Fixed ends: no slot, nothing written back.
    EXPECT_EQ(line.GetFromSide(), kAuxSideRight);
    EXPECT_EQ(line.GetToSide(), kAuxSideLeft);

    // A label of width 0.5: more clearance, and room for the label before box 1.
    CLabelledLine labelled(pair.line, &pair.scene.chart, CDRect(0, 0, 0.5, 0.2));
    labelled.ResolveEnds();
    AuxLinePath points{};
    CQVAuxLine::CAroundBoxBuilder withLabel(labelled, points);
    CDRect label;
    CDRect bounds;
    withLabel.MakeEndPoints(points, kAuxSideRight, kAuxSideLeft, label, bounds);
    ExpectPoint(points[1], {1.125, 0.5}, "P1 with label");
    ExpectPoint(points[4], {3 - 0.125 - 0.5, 0.5}, "P4 with label");
    EXPECT_NEAR(bounds.left, -0.625, kEps);
    EXPECT_NEAR(bounds.right, 4.125, kEps);
    EXPECT_NEAR(label.left, 3 - 0.25, kEps);
    EXPECT_NEAR(label.top, 0.5, kEps);

    // A lane in line with P1 and P4 costs nothing; a gap holding neither takes its middle and
    // pays 60 on top of its four bends.
    AuxLinePath lanes{};
    builder.MakeEndPoints(lanes, kAuxSideRight, kAuxSideLeft, label, bounds);
    CDPoint lane;
    EXPECT_EQ(
        builder.ChooseLane(lanes, {1.1, 1.0}, {2.9, 1.0}, false, 1.1, {1.1, 0.0}, CDRect(), lane),
        0);
    ExpectPoint(lane, {1.1, 0.5}, "lane in line");
    EXPECT_EQ(
        builder.ChooseLane(lanes, {1.1, 3.0}, {2.9, 3.0}, false, 3.5, {1.1, 2.0}, CDRect(), lane),
        4 * 50 + 60);
    ExpectPoint(lane, {1.1, 2.5}, "the middle");
    ExpectPoint(lanes[2], {1.1, 3.0}, "P2 restored");
}

TEST(AuxRouteAround, SweepsPastBoxesInTheWay)
{
    struct SCase {
        const char* name;
        CDRect obstacle;
        uint8_t from, to;
        int direction;
    } cases[] = {
        {"across, a box between", CDRect(2, 0.2, 2.5, 0.8), kAuxSideRight, kAuxSideLeft, 0x1200},
        {"bottom to top", CDRect(1.5, 1.4, 2.5, 1.6), kAuxSideBottom, kAuxSideTop, 0x2100},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        SRouteScene scene(3);
        scene.Place(0, CDRect(0, 0, 1, 1));
        scene.Place(1, c.to == kAuxSideTop ? CDRect(3, 3, 4, 4) : CDRect(4, 0, 5, 1));
        scene.Place(2, c.obstacle);
        scene.AddLine(0, 1, c.from, c.to);
        scene.Rebuild();
        const AuxLinePath path = ToPath(scene.Line(0)->GetPoints());
        ASSERT_EQ(scene.Line(0)->GetPoints().size(), 6u);
        EXPECT_EQ(DirectionCode(c.from, c.to, path[0], path[5]), c.direction);
        ExpectOrthogonal(path);
        // No leg runs through the box in the way.
        EXPECT_EQ(RectCrossCost(path, c.obstacle), 0);
    }

    // Without a built edge index there is no route.
    SRouteScene scene(2);
    scene.Place(0, CDRect(0, 0, 1, 1));
    scene.Place(1, CDRect(3, 0, 4, 1));
    scene.AddLine(0, 1, kAuxSideRight, kAuxSideLeft);
    scene.Rebuild();
    AuxLinePath path{};
    CQVAuxLine::CAroundBoxBuilder builder(*scene.Line(0), path);
    EXPECT_EQ(builder.Route(path, kAuxSideRight, kAuxSideLeft), CQVAuxLine::CBaseBuilder::kNoRoute);
    EXPECT_FALSE(builder.Build());
}

TEST(AuxRouteUnder, BracketsStepsAndCorners)
{
    struct SCase {
        const char* name;
        uint8_t from, to;
        std::vector<CDPoint> expected;
    } cases[] = {
        // Box 0 at (0,0)-(1,1), box 1 at (3,2)-(4,3).
        {"bottom to bottom",
         kAuxSideBottom,
         kAuxSideBottom,
         {{0.5, 1}, {0.5, 3.1}, {3.5, 3.1}, {3.5, 3.1}, {3.5, 3.1}, {3.5, 3}}},
        {"right to left",
         kAuxSideRight,
         kAuxSideLeft,
         {{1, 0.5}, {2, 0.5}, {2, 2.5}, {2, 2.5}, {2, 2.5}, {3, 2.5}}},
        {"bottom to left: an L turning at A's x",
         kAuxSideBottom,
         kAuxSideLeft,
         {{0.5, 1}, {0.5, 1.1}, {0.5, 1.1}, {0.5, 2.5}, {2.9, 2.5}, {3, 2.5}}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        SRouteScene scene(2);
        scene.Place(0, CDRect(0, 0, 1, 1));
        scene.Place(1, CDRect(3, 2, 4, 3));
        scene.AddLine(0, 1, c.from, c.to, kAuxRouteUnderBoxes);
        scene.Rebuild();
        const std::vector<CDPoint>& points = scene.Line(0)->GetPoints();
        ASSERT_EQ(points.size(), 6u);
        for (size_t i = 0; i < 6; ++i) {
            ExpectPoint(points[i], c.expected[i], std::to_string(i).c_str());
        }
    }

    // A label of height 0.3 on an end at the top of box 1: B lies 0.125 + 0.3 above C1, and
    // the L turns at B's height.
    SPair pair(kAuxSideRight, kAuxSideTop, kAuxRouteUnderBoxes);
    CLabelledLine labelled(pair.line, &pair.scene.chart, CDRect(0, 0, 0.4, 0.3));
    labelled.ResolveEnds();
    AuxLinePath points{};
    CQVAuxLine::CUnderBoxBuilder builder(labelled, points);
    builder.Route(points, kAuxSideRight, kAuxSideTop);
    ExpectPoint(points[5], {3.5, 0}, "C1");
    ExpectPoint(points[4], {3.5, -0.425}, "B");
    ExpectPoint(points[3], {1.125, -0.425}, "the corner");
    // The route touches each box where it leaves or enters it.
    EXPECT_GE(builder.TwoBoxCrossCost(points), 400);
}

TEST(AuxRouteBadInput, OddSidesAndCoordinatesRouteOrNotButNeverHang)
{
    // Side codes as a damaged file may hold them, and boxes placed at coordinates that are not
    // numbers or lie far out: every pass ends, and a line either gets six points or none.
    const uint8_t sides[] = {0, 5, 0x0F, 0x75, 0xFF, kAuxSideTop | 0x70};
    for (const double far : {double{NAN}, double{INFINITY}, 1e300}) {
        SCOPED_TRACE(far);
        SRouteScene scene(4);
        scene.Place(0, CDRect(0, 0, 1, 1));
        scene.Place(1, CDRect(3, 0, 4, 1));
        scene.Place(2, CDRect(far, 0, far, 1));
        scene.Place(3, CDRect(5, far, 6, far));
        int count = 0;
        for (const uint8_t a : sides) {
            for (const uint8_t b : sides) {
                scene.AddLine(count % 4, (count + 1) % 4, a, b, count % 3 == 0 ? 1 : 0);
                ++count;
            }
        }
        scene.Rebuild();
        scene.chart.RebuildLineOverlaps();
        scene.chart.CollectAuxLineCrossings();
        CHitTestInfo info;
        scene.chart.HitTest({0.5, 0.5}, &info, nullptr);
        for (CQVAuxLine* line : scene.chart.GetAuxLines()) {
            const size_t n = line->GetPoints().size();
            EXPECT_TRUE(n == 0 || n == 6) << n;
        }
    }
}
