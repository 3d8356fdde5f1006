#pragma once

#include <benchmark/benchmark.h>

namespace qvbench {

// The chart sizes every scaling benchmark runs at, in milliseconds, with the growth fitted so a
// quadratic path shows at a glance. Use as BENCHMARK(BM_Name)->Apply(qvbench::ChartScales).
inline void ChartScales(benchmark::internal::Benchmark* benchmark)
{
    benchmark->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();
}

// Reports the chart's boxes, state.range(0), as the size the growth is fitted to and as the
// items each iteration processed.
inline void ReportChartBoxes(benchmark::State& state)
{
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace qvbench
