// Measuring branches and walking whole charts: the depth of the top box's branch, and a walk
// over every box of a chart that collapses its deep boxes (chart flag 0x4000), whose state
// word asks for each box's level. Charts are either wide (every box has up to eight reports)
// or one deep chain.

#include <benchmark/benchmark.h>

#include <vector>

#include "BenchChartModel.h"
#include "core/CProject.h"
#include "core/DataCreators.h"
#include "core/ModelStartup.h"
#include "model/CChart.h"
#include "model/CPosition.h"

using namespace ywx;

namespace {

constexpr int32_t kFirstBoxId = 100;
constexpr int32_t kFanOut = 8;
constexpr uint32_t kChartFlagCollapseDeep = 0x4000;

// A project with one real chart: a top box under the root and count - 1 boxes below it, each
// box either under the previous one (a chain) or under the box that has room for another of
// its eight reports (breadth first).
class CTraversalChart {
public:
    CTraversalChart(qvbench::CBenchProjects& projects, int32_t count, bool chain)
        : m_project(projects.Make())
    {
        m_project->BeginEdit();
        const qvbench::SBenchChartFrame frame = qvbench::MakeBenchChartFrame(*m_project);
        m_chart = frame.chart;
        std::vector<CDataUnknown*> boxes;
        boxes.reserve(static_cast<size_t>(count));
        for (int32_t i = 0; frame.root && i < count; ++i) {
            CDataUnknown* owner = frame.root;
            if (i > 0) {
                owner = chain ? boxes.back() : boxes[static_cast<size_t>((i - 1) / kFanOut)];
            }
            CDataUnknown* box = qvbench::AddBenchBox(*m_project, frame, owner, kFirstBoxId + i);
            if (!box) {
                break;
            }
            boxes.push_back(box);
        }
        m_top = boxes.empty() ? nullptr : dynamic_cast<CPosition*>(boxes.front());
        m_project->EndEdit();
    }
    ~CTraversalChart() { m_project.ResetObjectPtr(); }
    CTraversalChart(const CTraversalChart&) = delete;
    CTraversalChart& operator=(const CTraversalChart&) = delete;

    CChart* Chart() const { return m_chart; }
    CPosition* Top() const { return m_top; }

private:
    XPtr<CProject> m_project;
    CChart* m_chart = nullptr;
    CPosition* m_top = nullptr;
};

void BranchDepth(benchmark::State& state, bool chain)
{
    qvbench::CBenchChartModel model;
    const auto count = static_cast<int32_t>(state.range(0));
    CTraversalChart built(model.Projects(), count, chain);
    if (!built.Chart() || !built.Top()) {
        state.SkipWithError("no chart");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(built.Chart()->GetBranchDepth(built.Top(), false));
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_BranchDepthWide(benchmark::State& state)
{
    BranchDepth(state, false);
}
BENCHMARK(BM_BranchDepthWide)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_BranchDepthChain(benchmark::State& state)
{
    BranchDepth(state, true);
}
BENCHMARK(BM_BranchDepthChain)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Every box's state word, as the drawing and layout passes read it, over the whole chart.
void CountCollapsed(XChPosition* position, void* context)
{
    if (position->GetState(false) & kStateCollapsed) {
        ++*static_cast<int64_t*>(context);
    }
}

void WalkCollapsingDeepBoxes(benchmark::State& state, bool chain)
{
    qvbench::CBenchChartModel model;
    const auto count = static_cast<int32_t>(state.range(0));
    CTraversalChart built(model.Projects(), count, chain);
    CChart* chart = built.Chart();
    if (!chart || !built.Top()) {
        state.SkipWithError("no chart");
        return;
    }
    chart->SetChartFlags(chart->GetChartFlags() | kChartFlagCollapseDeep);
    for (auto _ : state) {
        int64_t collapsed = 0;
        chart->WalkPositionsPlain(&CountCollapsed, &collapsed);
        benchmark::DoNotOptimize(collapsed);
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_WalkCollapsingDeepBoxesWide(benchmark::State& state)
{
    WalkCollapsingDeepBoxes(state, false);
}
BENCHMARK(BM_WalkCollapsingDeepBoxesWide)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

void BM_WalkCollapsingDeepBoxesChain(benchmark::State& state)
{
    WalkCollapsingDeepBoxes(state, true);
}
BENCHMARK(BM_WalkCollapsingDeepBoxesChain)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
