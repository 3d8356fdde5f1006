// Automatic arrangement of a laid-out chart of real positions, with its undo: the fixed rule
// with the balanced order (each sort one command of the model) and the fit to the paper, on a
// tree of fan-out 8, one level 100,000 wide and a chain 100,000 deep.

#include <benchmark/benchmark.h>

#include <vector>

#include "BenchChartModel.h"
#include "BenchScales.h"
#include "core/CProject.h"
#include "layout/AutoArrange.h"
#include "model/CPosition.h"
#include "model/PositionCodes.h"
#include "scene/CQVChart.h"
#include "styles/CChartStyle.h"
#include "text/page/PageSettings.h"

using namespace ywx;

namespace {

constexpr int32_t kFirstId = 100;
constexpr size_t kFanOut = 8;

enum class EShape { kTree, kWide, kChain };

// A real chart whose root group holds a top box and n - 1 boxes below it in the given shape.
class CArrangeBenchChart {
public:
    CArrangeBenchChart(qvbench::CBenchProjects& projects, int64_t n, EShape shape)
        : m_project(projects.Make())
    {
        m_project->BeginEdit();
        const qvbench::SBenchChartFrame frame = qvbench::MakeBenchChartFrame(*m_project);
        if (frame.root != nullptr) {
            frame.root->SetLinkKind(kLinkGroup);
            int32_t id = kFirstId;
            std::vector<CPosition*> all{qvbench::AddBenchBox(*m_project, frame, frame.root, id++)};
            for (size_t parent = 0;
                 all.back() != nullptr && static_cast<int64_t>(all.size()) < n;) {
                CPosition* owner = shape == EShape::kWide    ? all.front()
                                   : shape == EShape::kChain ? all.back()
                                                             : all[parent];
                all.push_back(qvbench::AddBenchBox(*m_project, frame, owner, id++));
                if (shape == EShape::kTree && (all.size() - 1) % kFanOut == 0) {
                    ++parent;
                }
            }
            m_complete = all.back() != nullptr;
        }
        m_project->EndEdit();
        m_chart = frame.chart;
    }
    bool IsComplete() const { return m_complete && m_chart != nullptr; }
    CProject& Project() { return *m_project; }
    XChart* Model() const { return m_chart; }

private:
    XPtr<CProject> m_project;
    CChart* m_chart = nullptr;
    bool m_complete = false;
};

// Times one run with its undo; the chart is built and laid out once.
void RunArrange(benchmark::State& state, EShape shape, int setting)
{
    qvbench::CBenchChartModel model;
    CArrangeBenchChart built(model.Projects(), state.range(0), shape);
    if (!built.IsComplete()) {
        state.SkipWithError("the chart could not be built");
        return;
    }
    CQVChart chart(built.Model());
    chart.SetShowWaitCursor(false);
    chart.Rebuild();
    // Paper far wider than any of these charts, so that the fit always runs.
    PageSettings page;
    page.paperSize = CDSize(100.0, 1.0);
    chart.SetPageSettings(page);
    CChartStyle style(CChartStyle::kMaskChartValue5);
    style.chartValue5 = static_cast<int16_t>(setting);
    for (auto _ : state) {
        benchmark::DoNotOptimize(chart.AutoArrange(&style));
        built.Project().UndoRedoCommand(-1);
    }
    qvbench::ReportChartBoxes(state);
    chart.ClearScene();
}

constexpr int kRuleBalanced = 0 | kAutoArrangeBalancedOrder;
constexpr int kFitBalanced = kAutoArrangeFitToPaper | kAutoArrangeBalancedOrder;

void BM_AutoArrangeRuleTree(benchmark::State& state)
{
    RunArrange(state, EShape::kTree, kRuleBalanced);
}
BENCHMARK(BM_AutoArrangeRuleTree)->Apply(qvbench::ChartScales);

void BM_AutoArrangeFitTree(benchmark::State& state)
{
    RunArrange(state, EShape::kTree, kFitBalanced);
}
BENCHMARK(BM_AutoArrangeFitTree)->Apply(qvbench::ChartScales);

void BM_AutoArrangeRuleWide(benchmark::State& state)
{
    RunArrange(state, EShape::kWide, kRuleBalanced);
}
BENCHMARK(BM_AutoArrangeRuleWide)->Apply(qvbench::ChartScales);

// Rule 1 keeps a tree on the top level, so the one wide level is sorted into balanced order.
void BM_AutoArrangeSortWide(benchmark::State& state)
{
    RunArrange(state, EShape::kWide, 1 | kAutoArrangeBalancedOrder);
}
BENCHMARK(BM_AutoArrangeSortWide)->Apply(qvbench::ChartScales);

void BM_AutoArrangeFitWide(benchmark::State& state)
{
    RunArrange(state, EShape::kWide, kFitBalanced);
}
BENCHMARK(BM_AutoArrangeFitWide)->Apply(qvbench::ChartScales);

void BM_AutoArrangeRuleChain(benchmark::State& state)
{
    RunArrange(state, EShape::kChain, kRuleBalanced);
}
BENCHMARK(BM_AutoArrangeRuleChain)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_AutoArrangeFitChain(benchmark::State& state)
{
    RunArrange(state, EShape::kChain, kFitBalanced);
}
BENCHMARK(BM_AutoArrangeFitChain)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
