// The chart scene at 1,000 to 100,000 boxes: a full rebuild from the position tree (with a
// stand-in layout that places the boxes in a grid), the index query for a screen of
// 1600 x 1000 pixels at 100% and a point hit test.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "BenchGridChart.h"
#include "BenchScales.h"
#include "BenchTreeModel.h"
#include "boxes/CQVBox.h"
#include "core/XIterator.h"
#include "model/XChPosition.h"
#include "model/XChart.h"
#include "scene/CQVChart.h"

namespace {

using namespace ywx;

// Lays the boxes out in a square grid until the layout driver does it properly.
using CGridChart = qvbench::CBenchGridChart;

void BM_ChartRebuild(benchmark::State& state)
{
    const XPtr<qvbench::CBenchTreeModel> model = qvbench::MakeTreeModel(state.range(0));
    CGridChart chart(model.Get());
    for (auto _ : state) {
        chart.Rebuild();
        benchmark::DoNotOptimize(chart.GetIndex().GetCount());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ChartRebuild)->Apply(qvbench::ChartScales);

// A screen of 1600 x 1000 pixels at 96 pixels per inch, moved over the chart.
void BM_ChartIndexViewQuery(benchmark::State& state)
{
    const XPtr<qvbench::CBenchTreeModel> model = qvbench::MakeTreeModel(state.range(0));
    CGridChart chart(model.Get());
    chart.Rebuild();
    const double viewWidth = 1600.0 / 96.0;
    const double viewHeight = 1000.0 / 96.0;
    const double span = double(chart.m_columns) * (CGridChart::kWidth + CGridChart::kGap);
    std::vector<CQVElement*> found;
    double x = 0;
    size_t total = 0;
    for (auto _ : state) {
        chart.GetIndex().Query(CDRect(x, x / 2, x + viewWidth, x / 2 + viewHeight), 0, false,
                               found);
        total += found.size();
        x = std::fmod(x + 3.1, std::max(1.0, span - viewWidth));
    }
    state.counters["found"] = double(total) / double(state.iterations());
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ChartIndexViewQuery)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity();

// A hit test: the point grown by three pixels, boxes in reverse walk order.
void BM_ChartIndexPointHit(benchmark::State& state)
{
    const XPtr<qvbench::CBenchTreeModel> model = qvbench::MakeTreeModel(state.range(0));
    CGridChart chart(model.Get());
    chart.Rebuild();
    const double span = double(chart.m_columns) * (CGridChart::kWidth + CGridChart::kGap);
    std::vector<CQVElement*> found;
    double x = 0.3;
    for (auto _ : state) {
        chart.GetIndex().QueryPoint(CDPoint(x, x), 3.0 / 96.0, ekBox, true, found);
        benchmark::DoNotOptimize(found.data());
        x = std::fmod(x + 1.7, std::max(1.0, span - 1));
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ChartIndexPointHit)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity();

}  // namespace
