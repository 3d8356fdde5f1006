#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <functional>
#include <random>
#include <utility>

#include "AuxRoutingFakes.h"
#include "RecordingPaintDevice.h"
#include "layout/LineOverlaps.h"
#include "model/PositionCodes.h"
#include "platform/graphics/CGraphics.h"
#include "scene/CQVConnectorSegment.h"
#include "scene/ChartDrawContext.h"
#include "scene/ChartGeometry.h"
#include "scene/ChartPaintSupport.h"
#include "scene/LinePainter.h"

using namespace ywx;
using namespace auxtest;

namespace {

CQVConnectorSegment* AddSegment(CQVBox* box, const CDPoint& a, const CDPoint& b)
{
    auto* segment =
        dynamic_cast<CQVConnectorSegment*>(box->GetConnector().CreateSegment(nullptr, 0));
    segment->SetPoints(a.x, a.y, b.x, b.y);
    return segment;
}

// The marks as the plain loops find them: every line against every connecting line of the
// walk, then against every earlier line.
std::vector<COverlappedRect> PlainOverlaps(CQVChart& chart)
{
    std::vector<COverlappedRect> marks;
    std::vector<CQVAuxLine*> valid;
    for (CQVAuxLine* line : chart.GetAuxLines()) {
        if (line->HasValidEnds()) {
            valid.push_back(line);
        }
    }
    const auto meet = [](const CDRect& a, const CDRect& b) {
        return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
    };
    const auto styleOf = [](CQVAuxLine* line) {
        CLineStyle style(CLineStyle::kAllFieldsMask);
        line->GetLineStyle(style);
        return style;
    };
    for (size_t i = 0; i < valid.size(); ++i) {
        CQVAuxLine* a = valid[i];
        const CLineStyle own = styleOf(a);
        CDRect rectA;
        a->GetRect(rectA);
        const std::vector<CDPoint> polyA = SimplifyPolyline(a->GetPoints());
        std::vector<CQVConnectorSegment*> segments;
        chart.GetRootGroupBox()->ForEachBox(
            [](CQVGroupBox* box, void* context) {
                auto* out = static_cast<std::vector<CQVConnectorSegment*>*>(context);
                for (int k = 0; k < box->GetConnector().GetSegmentCount(); ++k) {
                    out->push_back(box->GetConnector().GetConnectorSegment(k));
                }
            },
            kWalkHidden, &segments);
        for (CQVConnectorSegment* t : segments) {
            CDRect rect;
            t->GetRect(rect);
            if (!meet(rect, rectA) || t->IsEditing()) {
                continue;
            }
            for (size_t k = 0; k + 1 < polyA.size(); ++k) {
                CDRect area;
                if (LineOverlapArea(polyA[k], polyA[k + 1], own.width / 2, t->GetStartPoint(),
                                    t->GetEndPoint(), t->GetLineWidth() / 2, area)) {
                    marks.push_back({area, t->GetEffectiveLineStyle().color, own.color});
                }
            }
        }
        for (size_t j = 0; j < i; ++j) {
            CQVAuxLine* b = valid[j];
            CDRect rectB;
            b->GetRect(rectB);
            if (!meet(rectA, rectB)) {
                continue;
            }
            const CLineStyle other = styleOf(b);
            const std::vector<CDPoint> polyB = SimplifyPolyline(b->GetPoints());
            for (size_t k = 0; k + 1 < polyA.size(); ++k) {
                for (size_t m = 0; m + 1 < polyB.size(); ++m) {
                    CDRect area;
                    if (LineOverlapArea(polyA[k], polyA[k + 1], own.width / 2, polyB[m],
                                        polyB[m + 1], other.width / 2, area)) {
                        marks.push_back({area, other.color, own.color});
                    }
                }
            }
        }
    }
    return marks;
}

// Each line's crossings as the plain loops find them: every leg against every box of the walk
// but the line's own two, then every leg against every leg of every earlier line.
std::vector<std::vector<CDRect>> PlainCrossings(CQVChart& chart)
{
    std::vector<CQVAuxLine*> valid;
    for (CQVAuxLine* line : chart.GetAuxLines()) {
        if (line->HasValidEnds()) {
            valid.push_back(line);
        }
    }
    std::vector<CQVBox*> boxes;
    chart.GetRootGroupBox()->ForEachBox(
        [](CQVGroupBox* box, void* context) {
            if (auto* plain = dynamic_cast<CQVBox*>(box)) {
                static_cast<std::vector<CQVBox*>*>(context)->push_back(plain);
            }
        },
        kWalkInner, &boxes);
    const auto legsOf = [](CQVAuxLine* line) {
        CLineStyle style(CLineStyle::kAllFieldsMask);
        line->GetLineStyle(style);
        const double half = style.width / 2;
        std::vector<CDPoint> points;
        line->CollectDrawPoints(points);
        std::vector<CDRect> legs;
        for (size_t k = 0; k + 1 < points.size(); ++k) {
            CDRect leg(points[k].x, points[k].y, points[k + 1].x, points[k + 1].y);
            leg.Normalize();
            leg.Inflate(half, half);
            legs.push_back(leg);
        }
        return legs;
    };
    std::vector<std::vector<CDRect>> all;
    for (size_t i = 0; i < valid.size(); ++i) {
        CQVAuxLine* a = valid[i];
        const std::vector<CDRect> legs = legsOf(a);
        std::vector<CDRect> crossings;
        for (const CDRect& leg : legs) {
            for (CQVBox* box : boxes) {
                CDRect rect;
                box->GetRect(rect, false);
                CDRect overlap;
                if (box != a->GetFromBox() && box != a->GetToBox() &&
                    IntersectRects(overlap, leg, rect)) {
                    crossings.push_back(overlap);
                }
            }
        }
        CDRect rectA;
        a->GetRect(rectA);
        for (size_t j = 0; j < i; ++j) {
            CDRect rectB;
            valid[j]->GetRect(rectB);
            if (!rectA.Meets(rectB)) {
                continue;
            }
            const std::vector<CDRect> other = legsOf(valid[j]);
            for (const CDRect& own : legs) {
                for (const CDRect& leg : other) {
                    CDRect overlap;
                    if (IntersectRects(overlap, own, leg)) {
                        crossings.push_back(overlap);
                    }
                }
            }
        }
        all.push_back(crossings);
    }
    return all;
}

void ExpectSameMarks(const std::vector<COverlappedRect>& actual,
                     const std::vector<COverlappedRect>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        EXPECT_EQ(actual[i].rect, expected[i].rect) << i;
        EXPECT_EQ(actual[i].color1, expected[i].color1) << i;
        EXPECT_EQ(actual[i].color2, expected[i].color2) << i;
    }
}

}  // namespace

TEST(LineOverlaps, PairsThatShowAsMarks)
{
    struct SCase {
        const char* name;
        CDPoint s0, s1;
        double h1;
        CDPoint t0, t1;
        double h2;
        bool mark;
        CDRect area;
    } cases[] = {
        {"along each other",
         {0, 0},
         {1, 0},
         0.01,
         {0, 0},
         {1, 0},
         0.01,
         true,
         CDRect(-0.01, -0.01, 1.01, 0.01)},
        {"a plain crossing", {0, 0}, {1, 0}, 0.01, {0.5, -0.5}, {0.5, 0.5}, 0.01, false, {}},
        {"ending on it, too short", {0, 0}, {1, 0}, 0.01, {0.5, -0.5}, {0.5, 0}, 0.01, false, {}},
        {"ending on a wide line",
         {0, 0},
         {1, 0},
         0.1,
         {0.5, 1},
         {0.5, 0},
         0.01,
         true,
         CDRect(0.49, -0.01, 0.51, 0.1)},
        {"0.04 x 0.01", {0, 0}, {1, 0}, 0.005, {0.97, 0}, {2, 0}, 0.005, false, {}},
        {"long but not thin", {0, 0}, {1, 0}, 0.1, {0.9, 0}, {2, 0}, 0.1, false, {}},
        {"apart", {0, 0}, {1, 0}, 0.01, {0, 0.5}, {1, 0.5}, 0.01, false, {}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CDRect area;
        EXPECT_EQ(LineOverlapArea(c.s0, c.s1, c.h1, c.t0, c.t1, c.h2, area), c.mark);
        if (c.mark) {
            EXPECT_NEAR(area.left, c.area.left, 1e-12);
            EXPECT_NEAR(area.top, c.area.top, 1e-12);
            EXPECT_NEAR(area.right, c.area.right, 1e-12);
            EXPECT_NEAR(area.bottom, c.area.bottom, 1e-12);
        }
    }

    // Straight runs become one leg; repeated points lie flat.
    EXPECT_EQ(SimplifyPolyline({{0, 0}, {1, 0}, {2, 0}, {3, 0}}),
              (std::vector<CDPoint>{{0, 0}, {3, 0}}));
    EXPECT_EQ(SimplifyPolyline({{0, 0}, {1, 0}, {1, 1}, {1, 2}, {1, 2}, {2, 2}}),
              (std::vector<CDPoint>{{0, 0}, {1, 0}, {1, 2}, {2, 2}}));
}

TEST(LineOverlaps, LaterLinesAndConnectorsGetMarksInOrder)
{
    SRouteScene scene(2);
    scene.Place(0, CDRect(0, 0, 1, 1));
    scene.Place(1, CDRect(2, 0, 3, 1));
    CRouteLine* first = scene.AddLine(0, 1, kAuxSideRight, kAuxSideLeft);
    CRouteLine* second = scene.AddLine(0, 1, kAuxSideRight, kAuxSideLeft);
    first->m_width = second->m_width = 0.02;
    first->m_colour = 0x0000FF;
    second->m_colour = 0x00FF00;
    scene.Rebuild();
    scene.chart.RebuildLineOverlaps();
    std::vector<COverlappedRect> marks = scene.chart.GetLineOverlaps();
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_NEAR(marks[0].rect.Width(), 1.02, 1e-9);
    EXPECT_NEAR(marks[0].rect.Height(), 0.02, 1e-9);
    EXPECT_EQ(marks[0].color1, 0x0000FFu);  // the earlier line lies below
    EXPECT_EQ(marks[0].color2, 0x00FF00u);

    // A connecting line along the stretch marks both lines first; one that crosses does not.
    AddSegment(scene.Box(0), {1.2, 0.5}, {1.7, 0.5});
    AddSegment(scene.Box(1), {1.5, 0}, {1.5, 1});
    scene.chart.RebuildLineOverlaps();
    marks = scene.chart.GetLineOverlaps();
    ASSERT_EQ(marks.size(), 3u);
    EXPECT_EQ(marks[0].color2, 0x0000FFu);
    EXPECT_EQ(marks[1].color2, 0x00FF00u);
    EXPECT_EQ(marks[2].color1, 0x0000FFu);
    EXPECT_NEAR(marks[1].rect.left, 1.2 - 1.0 / 144, 1e-9);

    // A segment being edited and a line whose end is hidden are left out.
    scene.Box(0)->GetConnector().GetConnectorSegment(0)->SetEditing(true);
    scene.positions[1]->m_state |= kStateHidden;
    scene.chart.RebuildLineOverlaps();
    EXPECT_TRUE(scene.chart.GetLineOverlaps().empty());
    EXPECT_FALSE(scene.chart.HasOverlappedSegments());
}

// A line along thousands of connecting-line segments, made from the far end back: it finds
// them all, each once, and its marks come out in the walk's order.
TEST(LineOverlaps, LineAlongThousandsOfSegmentsMarksEachInWalkOrder)
{
    constexpr int kSegments = 9000;
    SRouteScene scene(2);
    scene.Place(0, CDRect(0, 0, 1, 1));
    scene.Place(1, CDRect(kSegments + 2, 0, kSegments + 3, 1));
    CRouteLine* line = scene.AddLine(0, 1, kAuxSideRight, kAuxSideLeft);
    line->m_width = 0.02;
    scene.Rebuild();
    for (int i = kSegments - 1; i >= 0; --i) {
        const double x = 1.5 + i;
        AddSegment(scene.Box(i % 2), {x, 0.5}, {x + 0.5, 0.5});
    }
    scene.chart.RebuildLineOverlaps();
    const std::vector<COverlappedRect> marks = scene.chart.GetLineOverlaps();
    ASSERT_EQ(marks.size(), static_cast<size_t>(kSegments));
    ExpectSameMarks(marks, PlainOverlaps(scene.chart));
    EXPECT_EQ(scene.chart.CountLineOverlaps(), marks.size());
}

namespace {

// Boxes on a grid of eight columns, each nudged at random, and lines between random pairs of
// them, with widths (and, when asked, colours) that follow the line's index.
void FillRandomGrid(SRouteScene& scene, std::mt19937& random, int boxes, int lines, bool colours)
{
    std::uniform_int_distribution<int> cell(0, 7);
    std::uniform_int_distribution<int> pick(0, boxes - 1);
    std::uniform_int_distribution<int> side(1, 5);
    for (int i = 0; i < boxes; ++i) {
        const double x = 2.0 * (i % 8) + 0.1 * cell(random);
        const double y = 2.0 * (i / 8) + 0.1 * cell(random);
        scene.Place(i, CDRect(x, y, x + 1, y + 0.8));
    }
    for (int i = 0; i < lines; ++i) {
        const int from = pick(random);
        int to = pick(random);
        if (to == from) {
            to = (to + 1) % boxes;
        }
        CRouteLine* line = scene.AddLine(from, to, static_cast<uint8_t>(side(random)),
                                         static_cast<uint8_t>(side(random)), i % 3 == 0 ? 1 : 0);
        if (colours) {
            line->m_colour = static_cast<uint32_t>(i);
        }
        line->m_width = 0.01 * (1 + i % 4);
    }
}

// Connecting lines along the rows and columns between the boxes of a random grid.
void AddGridConnectingLines(SRouteScene& scene, int boxes)
{
    for (int i = 0; i < boxes; ++i) {
        CDRect r = scene.rects[static_cast<size_t>(i)];
        AddSegment(scene.Box(i), {r.right, r.top + 0.4}, {r.right + 1, r.top + 0.4});
        AddSegment(scene.Box(i), {r.left + 0.5, r.bottom}, {r.left + 0.5, r.bottom + 1.2});
    }
}

}  // namespace

TEST(LineOverlaps, IndexedSearchFindsWhatThePlainLoopsFind)
{
    std::mt19937 random(56);
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        constexpr int kBoxes = 40;
        SRouteScene scene(kBoxes);
        FillRandomGrid(scene, random, kBoxes, 25, true);
        scene.Rebuild();
        AddGridConnectingLines(scene, kBoxes);
        // Segments out of every line's reach, tall and wide ones among them, which the search
        // need not hold but which still bound how far it looks.
        for (int i = 0; i < kBoxes; i += 5) {
            const double far = 1000.0 + 10.0 * i;
            AddSegment(scene.Box(i), {far, far}, {far, far + 40.0 + i});
            AddSegment(scene.Box(i), {-far, far}, {-far - 30.0, far});
        }
        scene.chart.RebuildLineOverlaps();
        const std::vector<COverlappedRect> expected = PlainOverlaps(scene.chart);
        EXPECT_FALSE(expected.empty());
        ExpectSameMarks(scene.chart.GetLineOverlaps(), expected);
    }
}

// Enough connecting lines for a search several levels deep, met by many long legs each, so that
// most are reached more than once and some never: the marks are still those of the plain loops.
TEST(LineOverlaps, ManyLegsOverManySegmentsMatchThePlainLoops)
{
    std::mt19937 random(91);
    constexpr int kBoxes = 640;
    SRouteScene scene(kBoxes);
    FillRandomGrid(scene, random, kBoxes, 90, false);
    scene.Rebuild();
    AddGridConnectingLines(scene, kBoxes);
    scene.chart.RebuildLineOverlaps();
    const std::vector<COverlappedRect> expected = PlainOverlaps(scene.chart);
    EXPECT_GT(expected.size(), 100u);
    ExpectSameMarks(scene.chart.GetLineOverlaps(), expected);
}

// A chart large enough that the searches work out what they read on threads of their own while
// the index loads: the marks and each line's crossings are still those of the plain loops.
TEST(LineOverlaps, SearchesBesideTheIndexMatchThePlainLoops)
{
    std::mt19937 random(93);
    constexpr int kBoxes = 2400;
    SRouteScene scene(kBoxes);
    FillRandomGrid(scene, random, kBoxes, 40, true);
    scene.Rebuild();
    AddGridConnectingLines(scene, kBoxes);
    scene.chart.RebuildIndexAndLineSearches();
    EXPECT_TRUE(scene.chart.GetIndex().Contains(scene.Box(kBoxes - 1)));
    const std::vector<COverlappedRect> expected = PlainOverlaps(scene.chart);
    EXPECT_FALSE(expected.empty());
    ExpectSameMarks(scene.chart.GetLineOverlaps(), expected);
    const std::vector<std::vector<CDRect>> crossings = PlainCrossings(scene.chart);
    ASSERT_EQ(crossings.size(), scene.chart.GetAuxLines().GetCount());
    size_t total = 0;
    for (size_t i = 0; i < crossings.size(); ++i) {
        EXPECT_EQ(scene.Line(static_cast<int>(i))->GetCrossings(), crossings[i]) << i;
        total += crossings[i].size();
    }
    EXPECT_GT(total, 0u);
}

// Runs that neither lie flat nor stand up, lines of no width or a wide one, and a connecting line
// that runs off without end: the marks are still those of the plain loops.
TEST(LineOverlaps, SlantingRunsAndOddWidthsMatchThePlainLoops)
{
    std::mt19937 random(117);
    std::uniform_real_distribution<double> spread(-1.5, 1.5);
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        constexpr int kBoxes = 40;
        SRouteScene scene(kBoxes);
        FillRandomGrid(scene, random, kBoxes, 25, true);
        scene.model->m_lines[2]->m_width = 0.0;
        scene.model->m_lines[5]->m_width = 0.4;
        scene.Rebuild();
        AddGridConnectingLines(scene, kBoxes);
        for (int i = 0; i < kBoxes; i += 3) {
            const CDRect r = scene.rects[static_cast<size_t>(i)];
            AddSegment(scene.Box(i), {r.left, r.top}, {r.left + spread(random), r.top + 1.1});
        }
        // Along a row of the grid to the right without end.
        const CDRect row = scene.rects[8];
        AddSegment(scene.Box(8), {row.right, row.top + 0.4}, {INFINITY, row.top + 0.4});
        // Some lines take a slanting leg, one of them along another line's.
        for (int i = 0; i < 25; i += 4) {
            const std::vector<CDPoint> points = scene.Line(i)->GetPoints();
            if (points.size() != 6) {
                continue;
            }
            AuxLinePath path;
            std::copy(points.begin(), points.end(), path.begin());
            path[2].x += spread(random);
            scene.Line(i)->SetPath(path);
        }
        if (scene.Line(1)->GetPoints().size() == 6) {
            AuxLinePath path;
            std::copy(scene.Line(0)->GetPoints().begin(), scene.Line(0)->GetPoints().end(),
                      path.begin());
            scene.Line(1)->SetPath(path);
        }
        scene.chart.RebuildLineOverlaps();
        const std::vector<COverlappedRect> expected = PlainOverlaps(scene.chart);
        EXPECT_FALSE(expected.empty());
        ExpectSameMarks(scene.chart.GetLineOverlaps(), expected);
    }
}

// Lines between random boxes of a grid, many of them along the same stretches: each line's
// crossings come in the order the plain loops give them.
TEST(LineOverlaps, IndexedCrossingsMatchThePlainLoops)
{
    std::mt19937 random(71);
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        constexpr int kBoxes = 40;
        SRouteScene scene(kBoxes);
        FillRandomGrid(scene, random, kBoxes, 30, false);
        scene.Rebuild();
        scene.chart.CollectAuxLineCrossings();
        const std::vector<std::vector<CDRect>> expected = PlainCrossings(scene.chart);
        ASSERT_EQ(expected.size(), scene.chart.GetAuxLines().GetCount());
        // The lines find their crossings from what the pass read, whatever moved since: boxes
        // moved after the pass change none of them.
        for (int box = 0; box < kBoxes; box += 3) {
            CDRect r;
            scene.Box(box)->GetRect(r, false);
            scene.Box(box)->SetRect(r.left + 0.7, r.top + 0.3, r.right + 0.7, r.bottom + 0.3);
        }
        for (size_t i = 0; i < expected.size(); ++i) {
            std::vector<CDRect> found;
            std::as_const(*scene.Line(static_cast<int>(i)))
                .ForEachCrossing([&found](const CDRect& r) { found.push_back(r); });
            EXPECT_EQ(found, expected[i]) << i;
        }
        size_t total = 0;
        for (size_t i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE(i);
            const std::vector<CDRect>& actual = scene.Line(static_cast<int>(i))->GetCrossings();
            ASSERT_EQ(actual.size(), expected[i].size());
            for (size_t k = 0; k < actual.size(); ++k) {
                EXPECT_EQ(actual[k], expected[i][k]) << k;
            }
            total += actual.size();
        }
        EXPECT_GT(total, 0u);
    }
}

// A line tells that all its crossings are too thin to show from its own legs alone: never
// when one of them would show, always when the view is so far out that the legs are too.
TEST(LineOverlaps, CrossingsToldUnseenByTheirLegs)
{
    std::mt19937 random(72);
    constexpr int kBoxes = 40;
    SRouteScene scene(kBoxes);
    FillRandomGrid(scene, random, kBoxes, 30, false);
    scene.Rebuild();
    scene.chart.CollectAuxLineCrossings();
    const size_t count = scene.chart.GetAuxLines().GetCount();
    struct SCase {
        double zoom;
        bool output;
        bool allTold;  // every line is told unseen
        bool someShown;
    };
    const SCase cases[] = {{1, false, false, true},
                           {0.05, false, false, true},
                           {1e-4, false, true, false},
                           // Outputs keep every crossing.
                           {1e-4, true, false, true}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.zoom << " " << c.output);
        ChartDrawContext context;
        context.offScreen = c.output;
        size_t told = 0;
        size_t crossings = 0;
        size_t shownLines = 0;
        qvtest::PaintInches([&](qvplatform::CGraphics& g) {
            g.SetPageScale(c.zoom);
            const CUnseenCuts unseen(g, &context);
            for (size_t i = 0; i < count; ++i) {
                const CQVAuxLine& line = std::as_const(*scene.Line(static_cast<int>(i)));
                bool shown = false;
                line.ForEachCrossing([&](const CDRect& r) {
                    shown = shown || !unseen.IsUnseen(r.ToRectF().normalized());
                    ++crossings;
                });
                if (line.AreAllCrossingsUnseen(unseen)) {
                    EXPECT_FALSE(shown) << i;
                    ++told;
                }
                shownLines += shown ? 1 : 0;
            }
        });
        EXPECT_GT(crossings, 0u);
        if (c.allTold) {
            EXPECT_EQ(told, count);
        }
        EXPECT_EQ(shownLines > 0, c.someShown);
    }
    // Crossings spelled out as a list are told from the list.
    CQVAuxLine* line = scene.Line(0);
    line->GetCrossings().push_back(CDRect(0, 0, 2, 2));
    ChartDrawContext context;
    qvtest::PaintInches([&](qvplatform::CGraphics& g) {
        g.SetPageScale(0.05);
        EXPECT_FALSE(std::as_const(*line).AreAllCrossingsUnseen(CUnseenCuts(g, &context)));
        // Two inches show until a device pixel spans hundreds of them.
        g.SetPageScale(1e-4);
        EXPECT_FALSE(std::as_const(*line).AreAllCrossingsUnseen(CUnseenCuts(g, &context)));
        g.SetPageScale(1e-6);
        EXPECT_TRUE(std::as_const(*line).AreAllCrossingsUnseen(CUnseenCuts(g, &context)));
    });
}

TEST(LineOverlaps, CrossingsOfBoxesAndEarlierLines)
{
    SRouteScene scene(3);
    scene.Place(0, CDRect(0, 0, 1, 1));
    scene.Place(1, CDRect(4, 0, 5, 1));
    scene.Place(2, CDRect(2, -2, 3, 3));  // taller than both: the line must cross it
    scene.AddLine(0, 1, kAuxSideRight, kAuxSideLeft);
    scene.AddLine(0, 1, kAuxSideRight, kAuxSideLeft);
    scene.Rebuild();
    scene.chart.CollectAuxLineCrossings();
    const std::vector<CDRect>& first = scene.Line(0)->GetCrossings();
    const std::vector<CDRect>& second = scene.Line(1)->GetCrossings();
    ASSERT_FALSE(first.empty());
    // The first crosses only the box in the way; its end boxes do not count.
    for (const CDRect& r : first) {
        EXPECT_GE(r.left, 2 - 1e-9);
        EXPECT_LE(r.right, 3 + 1e-9);
    }
    // The second crosses that box and lies along the first.
    EXPECT_GT(second.size(), first.size());
    scene.positions[1]->m_state |= kStateHidden;
    scene.chart.CollectAuxLineCrossings();
    EXPECT_TRUE(scene.Line(0)->GetCrossings().empty());
}

// A line taken out of the list keeps the crossings its last pass found, whatever the passes
// over the others find after the boxes moved.
TEST(LineOverlaps, CrossingsOfALineOutOfTheListStay)
{
    std::mt19937 random(57);
    constexpr int kBoxes = 40;
    SRouteScene scene(kBoxes);
    FillRandomGrid(scene, random, kBoxes, 25, false);
    scene.Rebuild();
    CQVChart& chart = scene.chart;
    chart.CollectAuxLineCrossings();
    const std::vector<std::vector<CDRect>> before = PlainCrossings(chart);
    ASSERT_EQ(before.size(), chart.GetAuxLines().GetCount());
    size_t most = 0;
    for (size_t i = 1; i < before.size(); ++i) {
        most = before[i].size() > before[most].size() ? i : most;
    }
    ASSERT_FALSE(before[most].empty());
    CQVAuxLine* out = scene.Line(static_cast<int>(most));
    chart.GetAuxLines().Remove(out);
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < kBoxes; ++i) {
            const CDRect r = scene.rects[static_cast<size_t>(i)];
            const double dx = 0.05 * (pass + 1);
            scene.Box(i)->SetRect(r.left + dx, r.top, r.right + dx, r.bottom);
        }
        chart.CollectAuxLineCrossings();
    }
    EXPECT_EQ(std::as_const(*out).GetCrossings(), before[most]);
    chart.GetAuxLines().AddTail(out);
}

// An empty entry in the list of lines is passed over by both passes.
TEST(LineOverlaps, EmptyListEntriesArePassedOver)
{
    SRouteScene scene(3);
    scene.Place(0, CDRect(0, 0, 1, 1));
    scene.Place(1, CDRect(4, 0, 5, 1));
    scene.Place(2, CDRect(2, -2, 3, 3));
    scene.AddLine(0, 1, kAuxSideRight, kAuxSideLeft);
    scene.AddLine(0, 1, kAuxSideRight, kAuxSideLeft);
    scene.Rebuild();
    CQVAuxLineList& lines = scene.chart.GetAuxLines();
    lines.InsertBefore(std::next(lines.begin()), nullptr);
    scene.chart.CollectAuxLineCrossings();
    scene.chart.RebuildLineOverlaps();
    EXPECT_FALSE(scene.Line(0)->GetCrossings().empty());
    EXPECT_GT(scene.Line(2)->GetCrossings().size(), scene.Line(0)->GetCrossings().size());
    EXPECT_FALSE(scene.chart.GetLineOverlaps().empty());
    lines.Remove(nullptr);
}

namespace {

// Every line's crossings against the plain loops': the lines with both ends shown in order,
// none for the others.
void ExpectCrossingsAsPlain(SRouteScene& scene)
{
    const std::vector<std::vector<CDRect>> expected = PlainCrossings(scene.chart);
    size_t valid = 0;
    for (CQVAuxLine* line : scene.chart.GetAuxLines()) {
        const std::vector<CDRect>& actual = std::as_const(*line).GetCrossings();
        if (!line->HasValidEnds()) {
            EXPECT_TRUE(actual.empty());
            continue;
        }
        ASSERT_LT(valid, expected.size());
        const std::vector<CDRect>& wanted = expected[valid++];
        ASSERT_EQ(actual.size(), wanted.size()) << valid - 1;
        for (size_t k = 0; k < actual.size(); ++k) {
            EXPECT_EQ(actual[k], wanted[k]) << valid - 1 << " " << k;
        }
    }
    EXPECT_EQ(valid, expected.size());
}

}  // namespace

// A pass after another finds what the plain loops find, whether nothing changed in between
// (the last results stand) or one of the things the results come from did.
TEST(LineOverlaps, PassesAfterAChangeMatchThePlainLoops)
{
    std::mt19937 random(93);
    constexpr int kBoxes = 40;
    SRouteScene scene(kBoxes);
    FillRandomGrid(scene, random, kBoxes, 25, true);
    scene.Rebuild();
    AddGridConnectingLines(scene, kBoxes);
    CQVChart& chart = scene.chart;
    const auto segment = [&](int box, int k) {
        return scene.Box(box)->GetConnector().GetConnectorSegment(k);
    };
    struct SChange {
        const char* name;
        std::function<void()> apply;
    } changes[] = {
        {"nothing", [] {}},
        {"a box moves", [&] { scene.Box(9)->SetRect(3.1, 2.1, 4.1, 2.9); }},
        {"a connecting line moves",
         [&] {
             const CDPoint a = segment(12, 0)->GetStartPoint();
             segment(12, 0)->SetPoints(a.x - 1.5, a.y, a.x + 2, a.y);
         }},
        {"a connecting line is being edited", [&] { segment(17, 1)->SetEditing(true); }},
        {"a line's colour and width",
         [&] {
             scene.model->m_lines[3]->m_colour = 0x123456;
             scene.model->m_lines[3]->m_width = 0.3;
         }},
        {"a line is routed anew",
         [&] {
             scene.Place(5, CDRect(7.3, 5.1, 8.3, 5.9));
             scene.ApplyRects();
             chart.RouteAuxLines();
         }},
        {"a box is hidden", [&] { scene.positions[4]->m_state |= kStateHidden; }},
        {"crossings changed outside",
         [&] { scene.Line(1)->GetCrossings().push_back(CDRect(0, 0, 1, 1)); }},
        {"the first line goes last",
         [&] {
             CQVAuxLine* first = chart.GetAuxLines().GetHead();
             chart.GetAuxLines().Remove(first);
             chart.GetAuxLines().AddTail(first);
         }},
    };
    for (const SChange& change : changes) {
        SCOPED_TRACE(change.name);
        change.apply();
        // The second pass of each finds everything as the first left it.
        for (int pass = 0; pass < 2; ++pass) {
            SCOPED_TRACE(pass);
            chart.RebuildLineOverlaps();
            chart.CollectAuxLineCrossings();
            ExpectSameMarks(chart.GetLineOverlaps(), PlainOverlaps(chart));
            ExpectCrossingsAsPlain(scene);
        }
    }
}

namespace {

// A random grid with connecting lines, and the lines' overlaps found.
struct SOverlapGrid {
    explicit SOverlapGrid(uint32_t seed) : random(seed), scene(kBoxes)
    {
        FillRandomGrid(scene, random, kBoxes, 30, true);
        scene.Rebuild();
        AddGridConnectingLines(scene, kBoxes);
        // Some lines run along others for their whole length.
        for (int i = 0; i + 1 < 30; i += 7) {
            const std::vector<CDPoint> points = scene.Line(i)->GetPoints();
            if (points.size() == 6) {
                AuxLinePath path;
                std::copy(points.begin(), points.end(), path.begin());
                scene.Line(i + 1)->SetPath(path);
            }
        }
        scene.chart.RebuildLineOverlaps();
    }
    CDRect RandomArea()
    {
        std::uniform_real_distribution<double> at(-1.0, 16.0);
        std::uniform_real_distribution<double> size(0.2, 6.0);
        const double x = at(random);
        const double y = at(random) * 0.6;
        return CDRect(x, y, x + size(random), y + size(random));
    }

    static constexpr int kBoxes = 40;
    std::mt19937 random;
    SRouteScene scene;
};

bool SameOrder(const SOverlapOrder& a, const SOverlapOrder& b)
{
    return a.line == b.line && a.group == b.group && a.first == b.first && a.second == b.second;
}

QImage PaintedMarks(const CDRect& clip, bool offScreen,
                    const std::function<void(qvplatform::CGraphics&, ChartDrawContext&)>& paint,
                    std::vector<CDRect>* lineRects)
{
    constexpr int kDotsPerInch = 50;
    QImage image(900, 600, QImage::Format_ARGB32);
    image.setDotsPerMeterX(qRound(kDotsPerInch / 0.0254));
    image.setDotsPerMeterY(qRound(kDotsPerInch / 0.0254));
    image.fill(Qt::white);
    QPainter painter(&image);
    qvplatform::CGraphics g(painter);
    g.SetPageUnit(qvplatform::kUnitInch);
    g.SetClip(clip.ToRectF());
    ChartDrawContext context;
    context.offScreen = offScreen;
    paint(g, context);
    if (lineRects != nullptr) {
        *lineRects = context.lineRects;
    }
    painter.end();
    return image;
}

}  // namespace

// The marks found for an area are, in the same order, the marks of the whole chart that lie
// there (and perhaps some beyond), and the chart tells where others came between them.
TEST(LineOverlaps, MarksOfAnAreaFollowTheWholeChartsOrder)
{
    for (uint32_t seed : {5u, 29u, 61u}) {
        SCOPED_TRACE(seed);
        SOverlapGrid grid(seed);
        const CQVChart& chart = grid.scene.chart;
        std::vector<COverlappedRect> all;
        std::vector<SOverlapOrder> allOrder;
        chart.CollectLineOverlaps(nullptr, all, &allOrder);
        ExpectSameMarks(all, PlainOverlaps(grid.scene.chart));
        ASSERT_GT(all.size(), 20u);
        EXPECT_EQ(chart.CountLineOverlaps(), all.size());
        for (int round = 0; round < 12; ++round) {
            const CDRect area = grid.RandomArea();
            SCOPED_TRACE(round);
            std::vector<COverlappedRect> found;
            std::vector<SOverlapOrder> areaOrder;
            chart.CollectLineOverlaps(&area, found, &areaOrder);
            ASSERT_EQ(found.size(), areaOrder.size());
            std::vector<size_t> places;
            size_t k = 0;
            for (size_t i = 0; i < found.size(); ++i) {
                while (k < all.size() && !SameOrder(allOrder[k], areaOrder[i])) {
                    ++k;
                }
                ASSERT_LT(k, all.size()) << "mark " << i << " out of order";
                EXPECT_EQ(found[i].rect, all[k].rect);
                EXPECT_EQ(found[i].color1, all[k].color1);
                EXPECT_EQ(found[i].color2, all[k].color2);
                places.push_back(k++);
            }
            size_t inArea = 0;
            for (const COverlappedRect& mark : all) {
                CDRect r = mark.rect;
                r.Normalize();
                inArea += r.Meets(area) ? 1 : 0;
            }
            size_t foundInArea = 0;
            for (const COverlappedRect& mark : found) {
                CDRect r = mark.rect;
                r.Normalize();
                foundInArea += r.Meets(area) ? 1 : 0;
            }
            EXPECT_EQ(foundInArea, inArea);
            for (size_t i = 1; i < places.size(); ++i) {
                EXPECT_EQ(chart.LineOverlapFollows(areaOrder[i - 1], areaOrder[i]),
                          places[i] == places[i - 1] + 1)
                    << i;
            }
        }
    }
}

// A paint finds only the marks near its clip, and draws and keeps clear exactly what a paint of
// every mark does, on screen and off.
TEST(LineOverlaps, PaintingNearTheClipDrawsWhatAllMarksDraw)
{
    SOverlapGrid grid(43);
    CQVChart& chart = grid.scene.chart;
    const std::vector<COverlappedRect> all = chart.GetLineOverlaps();
    ASSERT_FALSE(all.empty());
    QImage blank(900, 600, QImage::Format_ARGB32);
    blank.fill(Qt::white);
    int painted = 0;
    for (const bool offScreen : {false, true}) {
        for (int round = 0; round < 6; ++round) {
            SCOPED_TRACE(::testing::Message() << offScreen << " " << round);
            const CDRect clip = grid.RandomArea();
            std::vector<CDRect> wholeRects;
            std::vector<CDRect> nearRects;
            const QImage whole = PaintedMarks(
                clip, offScreen,
                [&](qvplatform::CGraphics& g, ChartDrawContext& context) {
                    PaintOverlappedSegments(g, &context, all);
                    ExcludeOverlappedRects(g, &context, all);
                },
                &wholeRects);
            size_t found = 0;
            const QImage near = PaintedMarks(
                clip, offScreen,
                [&](qvplatform::CGraphics& g, ChartDrawContext& context) {
                    std::vector<COverlappedRect> marks;
                    chart.DrawOverlappedSegments(g, &context, marks);
                    chart.ExcludeOverlappedSegments(g, &context, marks);
                    found = marks.size();
                },
                &nearRects);
            EXPECT_TRUE(whole == near);
            painted += whole == blank ? 0 : 1;
            EXPECT_EQ(nearRects, wholeRects);
            EXPECT_LT(found, all.size());
        }
    }
    EXPECT_GT(painted, 4);
}
