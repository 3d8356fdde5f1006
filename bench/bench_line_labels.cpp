// Line labels on every child of one wide group, at 1,000 to 100,000 children: after each layout
// the group's connecting-line segments are made anew and every label is placed again. It must
// stay linear: each label finds its segment through the connector's index by position, not by a
// scan of its siblings' segments.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "../tests/scene/LineLabelFakes.h"
#include "BenchScales.h"
#include "scene/CQVLineLabel.h"

namespace {

using namespace ywx;

void BM_LineLabelsPlacedAfterLayout(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    labeltest::SLabelChart c(n);
    CQVConnector& connector = c.Box(c.model->m_root.Get())->GetConnector();
    std::vector<std::unique_ptr<CQVLineLabel>> labels;
    labels.reserve(static_cast<size_t>(n));
    for (labeltest::CLabelPosition* kid : c.kids) {
        kid->Connector(1);
        labels.push_back(std::make_unique<CQVLineLabel>(c.LabelFor(kid), &c.chart));
    }
    for (auto _ : state) {
        connector.DeleteAll();
        for (int i = 0; i < n; ++i) {
            const double x = 2.0 * i + 0.5;
            c.Segment(c.kids[static_cast<size_t>(i)], 1, {x, 1.5}, {x, 2});
        }
        for (const auto& label : labels) {
            label->Recalc();
        }
        benchmark::DoNotOptimize(labels.back()->IsHidden());
    }
    qvbench::ReportChartBoxes(state);
}
BENCHMARK(BM_LineLabelsPlacedAfterLayout)->Apply(qvbench::ChartScales);

}  // namespace
