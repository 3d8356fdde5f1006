// Auxiliary-line routing and the chart hit test on charts of boxes in a grid: routing one line
// per 20 boxes (the whole pass: edge index, sides, routes) at 1,000, 4,900 (every box indexed,
// just under the fallback to the content bounds), 10,000 and 100,000 boxes; and 10,000 hit
// tests at random points at 1,000, 10,000 and 100,000 boxes, with the overlap marks of the
// routed lines.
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

// n boxes in rows of 100; every 20th box joined to the box below and to the right of it,
// automatic sides, around and under the boxes in turn.
struct SGridChart {
    explicit SGridChart(int n) : scene(n)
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
        scene.Rebuild();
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
    SGridChart grid(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        grid.scene.chart.RouteAuxLines();
        grid.scene.chart.RebuildLineOverlaps();
        grid.scene.chart.CollectAuxLineCrossings();
        benchmark::DoNotOptimize(grid.scene.chart.GetLineOverlaps().size());
    }
    state.counters["lines"] = static_cast<double>(grid.scene.chart.GetAuxLines().GetCount());
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_RouteAuxLines)
    ->Arg(1000)
    ->Arg(4900)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

void BM_HitTest(benchmark::State& state)
{
    SGridChart grid(static_cast<int>(state.range(0)));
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
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace
