#include <benchmark/benchmark.h>

#include "BenchChartModel.h"
#include "core/CProject.h"
#include "core/DataCreators.h"
#include "core/ModelStartup.h"
#include "entities/CScenario.h"
#include "model/CChart.h"
#include "model/CHierarchy.h"
#include "model/CPosition.h"

using namespace ywx;

namespace {

constexpr int32_t kFirstBoxId = 100;

// A project with one real chart whose main sub-chart holds the root box, and count boxes bound
// to records: all under the root, or each below the previous one.
class CBenchChart {
public:
    CBenchChart(qvbench::CBenchProjects& projects, int32_t count, bool chain)
        : m_project(projects.Make())
    {
        m_project->BeginEdit();
        const qvbench::SBenchChartFrame frame = qvbench::MakeBenchChartFrame(*m_project);
        m_chart = frame.chart;
        m_root = frame.root;
        m_last = m_root;
        for (int32_t i = 0; m_root && m_last && i < count; ++i) {
            m_last =
                qvbench::AddBenchBox(*m_project, frame, chain ? m_last : m_root, kFirstBoxId + i);
        }
        m_project->EndEdit();
    }
    ~CBenchChart() { m_project.ResetObjectPtr(); }
    CBenchChart(const CBenchChart&) = delete;
    CBenchChart& operator=(const CBenchChart&) = delete;

    CProject& Project() { return *m_project; }
    CChart* Chart() const { return m_chart; }
    CPosition* Root() const { return m_root; }
    CPosition* Last() const { return m_last; }

private:
    XPtr<CProject> m_project;
    CChart* m_chart = nullptr;
    CPosition* m_root = nullptr;
    CPosition* m_last = nullptr;
};

// Builds the chart, lists the root's children or walks to the top from the deepest box, and
// lets the project take everything apart again; all of it linear in the count.
void BuildAndWalk(benchmark::State& state, bool chain)
{
    qvbench::CBenchChartModel model;
    const auto count = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        CBenchChart chart(model.Projects(), count, chain);
        if (CPosition* top = chart.Root()) {
            int32_t assistants = 0;
            benchmark::DoNotOptimize(top->GetChildCount(assistants));
            XPtr<XIterator> children;
            top->GetChildren(children);
            benchmark::DoNotOptimize(children->GetCount());
        }
        if (CPosition* deepest = chart.Last()) {
            XPtr<XChPosition> manager;
            benchmark::DoNotOptimize(deepest->GetManager(&manager));
        }
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_PositionsUnderOneManager(benchmark::State& state)
{
    BuildAndWalk(state, false);
}
BENCHMARK(BM_PositionsUnderOneManager)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_PositionsInADeepChain(benchmark::State& state)
{
    BuildAndWalk(state, true);
}
BENCHMARK(BM_PositionsInADeepChain)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// ---- Rings ----

enum class ERingStep { kLink, kPassHead, kDissolve };

// Every box joins one ring through property 150, each after the one before it.
void LinkAll(CChart& chart, int32_t count)
{
    for (int32_t i = 1; i < count; ++i) {
        const int64_t link = MakeRingLink(kFirstBoxId + i - 1, kFirstBoxId + i);
        chart.SetPropertyById(kChartPropRingLink, &link, 0);
    }
}

// The head goes round the ring once, from each member to its successor.
void PassHeadAround(CChart& chart, int32_t count)
{
    for (int32_t i = 1; i <= count; ++i) {
        const int32_t id = kFirstBoxId + i % count;
        chart.SetPropertyById(kChartPropRingHead, &id, 0);
    }
}

// Times one step on a chart of count boxes under one manager; the steps before it are set-up.
// Each step runs as one undoable edit, as an edit of the user does.
void RingStep(benchmark::State& state, ERingStep step)
{
    qvbench::CBenchChartModel model;
    const auto count = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        {
            CBenchChart built(model.Projects(), count, false);
            CChart* chart = built.Chart();
            if (!chart) {
                state.SkipWithError("no chart");
                break;
            }
            CProject& project = built.Project();
            if (step != ERingStep::kLink) {
                project.BeginDoing(0, 0, true);
                LinkAll(*chart, count);
                project.EndDoing(kResultOk, false);
            }
            state.ResumeTiming();
            project.BeginDoing(0, 0, true);
            switch (step) {
                case ERingStep::kLink:
                    LinkAll(*chart, count);
                    break;
                case ERingStep::kPassHead:
                    PassHeadAround(*chart, count);
                    break;
                case ERingStep::kDissolve:
                    chart->DissolvePositionGroups();
                    break;
            }
            project.EndDoing(kResultOk, false);
            benchmark::DoNotOptimize(chart->Rings().Empty());
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_RingLinkAll(benchmark::State& state)
{
    RingStep(state, ERingStep::kLink);
}
BENCHMARK(BM_RingLinkAll)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_RingPassHeadAround(benchmark::State& state)
{
    RingStep(state, ERingStep::kPassHead);
}
BENCHMARK(BM_RingPassHeadAround)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_RingDissolveAll(benchmark::State& state)
{
    RingStep(state, ERingStep::kDissolve);
}
BENCHMARK(BM_RingDissolveAll)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
