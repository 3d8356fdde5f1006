// Auxiliary-line routing and the chart hit test on charts of boxes in a grid: routing one line
// per 20 boxes (the whole pass: edge index, sides, routes) at 1,000, 4,900 (every box indexed,
// just under the fallback to the content bounds), 10,000 and 100,000 boxes; and 10,000 hit
// tests at random points at 1,000, 10,000 and 100,000 boxes, with the overlap marks of the
// routed lines. The second argument 1 adds lines between boxes far apart (every 200th box to
// its mirror in the grid) and gives every fourth line a label beside its first box, the cases
// where a line's own rectangle covers much of the chart. And the overlap and crossing passes
// alone, on a scene that stayed as it was and on one that moved.
#include <benchmark/benchmark.h>

#include <random>

#include "../tests/scene/AuxRoutingFakes.h"

namespace {

using namespace ywx;
using namespace auxtest;

constexpr int kColumns = 100;
constexpr double kWidth = 1.0;
constexpr double kHeight = 0.6;
constexpr double kPitchX = 1.5;
constexpr double kPitchY = 1.2;
constexpr int kBoxesPerLine = 20;

constexpr int kBoxesPerDistantLine = 200;
constexpr int kLinesPerLabel = 4;

// n boxes in rows of 100; every 20th box joined to the box below and to the right of it,
// automatic sides, around and under the boxes in turn; with far, also distant and labelled
// lines.
struct SGridChart {
    explicit SGridChart(int n, bool far = false) : scene(n)
    {
        for (int i = 0; i < n; ++i) {
            const double x = (i % kColumns) * kPitchX;
            const double y = (i / kColumns) * kPitchY;
            scene.Place(i, CDRect(x, y, x + kWidth, y + kHeight));
        }
        for (int i = 0; i + kColumns + 1 < n; i += kBoxesPerLine) {
            scene.AddLine(i, i + kColumns + 1, kAuxSideAny, kAuxSideAny,
                          (i / kBoxesPerLine) % 2 == 0 ? 0 : kAuxRouteUnderBoxes);
        }
        if (far) {
            for (int i = 0; i < n / 2; i += kBoxesPerDistantLine) {
                scene.AddLine(i, n - 1 - i, kAuxSideAny, kAuxSideAny);
            }
        }
        scene.Rebuild();
        if (far) {
            Label();
        }
    }
    // Every fourth line becomes one with a label just right of its first box.
    void Label()
    {
        CQVChart& chart = scene.chart;
        std::vector<XChAuxLine*> models;
        std::vector<CDRect> starts;
        for (CQVAuxLine* line : chart.GetAuxLines()) {
            models.push_back(line->GetModel());
            CDRect r;
            if (line->GetFromBox() != nullptr) {
                line->GetFromBox()->GetRect(r, false);
            }
            starts.push_back(r);
        }
        chart.GetAuxLines().Clear();
        for (size_t i = 0; i < models.size(); ++i) {
            const CDRect& r = starts[i];
            chart.GetAuxLines().AddTail(
                i % kLinesPerLabel == 0
                    ? new CLabelledLine(models[i], &chart,
                                        CDRect(r.right, r.top, r.right + 0.4, r.top + 0.2),
                                        ekLineLabel)
                    : new CQVAuxLine(models[i], &chart));
        }
        chart.NoteAuxLabelSize(false, 0, CDPoint(0.4, 0.2));
        chart.RouteAuxLines();
        chart.RebuildIndex();
    }
    CDRect Bounds() const
    {
        const int rows = (static_cast<int>(scene.rects.size()) + kColumns - 1) / kColumns;
        return CDRect(0, 0, kColumns * kPitchX, rows * kPitchY);
    }

    SRouteScene scene;
};

void BM_RouteAuxLines(benchmark::State& state)
{
    SGridChart grid(static_cast<int>(state.range(0)), state.range(1) != 0);
    for (auto _ : state) {
        grid.scene.chart.RouteAuxLines();
        grid.scene.chart.RebuildLineOverlaps();
        grid.scene.chart.CollectAuxLineCrossings();
        benchmark::DoNotOptimize(grid.scene.chart.HasOverlappedSegments());
    }
    state.counters["lines"] = static_cast<double>(grid.scene.chart.GetAuxLines().GetCount());
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_RouteAuxLines)
    ->ArgsProduct({{1000, 4900, 10000, 100000}, {0}})
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
BENCHMARK(BM_RouteAuxLines)
    ->ArgsProduct({{1000, 4900, 10000, 100000}, {1}})
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

// The overlap marks and the line crossings of the routed lines alone, as a layout pass ends
// with them: the second argument 0 runs them again on the unchanged scene (the later passes of
// a chart that did not change), 1 moves every box by a little first, so that each pass looks
// at every line anew.
void BM_LineOverlapPasses(benchmark::State& state)
{
    SGridChart grid(static_cast<int>(state.range(0)), true);
    CQVChart& chart = grid.scene.chart;
    const bool moved = state.range(1) != 0;
    double dx = 0.01;
    for (auto _ : state) {
        if (moved) {
            state.PauseTiming();
            chart.GetRootGroupBox()->OffsetBy(dx, 0);
            dx = -dx;
            state.ResumeTiming();
        }
        chart.RebuildLineOverlaps();
        chart.CollectAuxLineCrossings();
        benchmark::DoNotOptimize(chart.HasOverlappedSegments());
    }
    state.counters["marks"] = static_cast<double>(chart.CountLineOverlaps());
}
BENCHMARK(BM_LineOverlapPasses)
    ->ArgsProduct({{10000, 100000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

void BM_HitTest(benchmark::State& state)
{
    SGridChart grid(static_cast<int>(state.range(0)), state.range(1) != 0);
    const CDRect bounds = grid.Bounds();
    std::mt19937 random(15);
    std::uniform_real_distribution<double> x(bounds.left, bounds.right);
    std::uniform_real_distribution<double> y(bounds.top, bounds.bottom);
    std::vector<CDPoint> points;
    for (int i = 0; i < 10000; ++i) {
        points.emplace_back(x(random), y(random));
    }
    CHitTestInfo info;
    for (auto _ : state) {
        int hits = 0;
        for (const CDPoint& p : points) {
            hits += grid.scene.chart.HitTest(p, &info, nullptr) ? 1 : 0;
        }
        benchmark::DoNotOptimize(hits);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_HitTest)
    ->ArgsProduct({{1000, 10000, 100000}, {0}})
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
BENCHMARK(BM_HitTest)
    ->ArgsProduct({{1000, 10000, 100000}, {1}})
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace
