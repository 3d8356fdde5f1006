#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "BenchProject.h"
#include "BenchScales.h"
#include "core/CProject.h"
#include "core/DataCreators.h"
#include "core/ModelStartup.h"
#include "entities/CDrawing.h"
#include "entities/CSubChart.h"
#include "model/CChart.h"
#include "model/CPosition.h"

using namespace ywx;

namespace {

constexpr int32_t kFirstBoxId = 100;
constexpr int32_t kBoxesPerSubChart = 10;

// A real chart whose main sub-chart holds count boxes under its root, and a sub-chart on every
// tenth box, each with as many drawings bound to it as it has boxes; built once per run.
struct SSubChartChart {
    XPtr<CProject> project;
    CChart* chart = nullptr;
    std::vector<CSubChart*> subCharts;
};

SSubChartChart BuildChart(qvbench::CBenchProjects& projects, int32_t count, bool suspended)
{
    SSubChartChart built;
    built.project = projects.Make();
    CProject& project = *built.project;
    project.BeginEdit();
    CDataUnknown* scenario = project.CreateObject(&project, kTypeScenario, 1, nullptr);
    CDataUnknown* hierarchy =
        scenario ? project.CreateObject(scenario, kTypeHierarchy, 2, nullptr) : nullptr;
    built.chart =
        hierarchy ? dynamic_cast<CChart*>(project.CreateObject(hierarchy, kTypeChart, 3, nullptr))
                  : nullptr;
    XPtr<CDataUnknown> main;
    if (!built.chart || !built.chart->FindObject(kTypeSubChart, 3, &main)) {
        project.EndEdit();
        built.chart = nullptr;
        return built;
    }
    auto* mainSubChart = dynamic_cast<CSubChart*>(main.Get());
    XChPosition* rootPosition = mainSubChart ? mainSubChart->GetRootPosition() : nullptr;
    CDataUnknown* root = rootPosition ? rootPosition->AsDataObject() : nullptr;
    {
        // As a file is read: the sub-charts take default names.
        std::unique_ptr<CDataFactory::CQuietScope> quiet;
        if (suspended) {
            quiet = std::make_unique<CDataFactory::CQuietScope>(project);
        }
        for (int32_t i = 0; root && i < count; ++i) {
            const int32_t id = kFirstBoxId + i;
            project.CreateObject(hierarchy, kTypeRecord, id, nullptr);
            project.CreateObject(root, kTypePosition, id, nullptr);
            if (i % kBoxesPerSubChart == 0) {
                built.subCharts.push_back(dynamic_cast<CSubChart*>(
                    project.CreateObject(built.chart, kTypeSubChart, id, nullptr)));
            }
        }
    }
    built.chart->SetSpanSubCharts(true);
    SDrawingRequest request;
    request.drawingKind = kDrawingShape;
    for (CSubChart* subChart : built.subCharts) {
        for (int32_t i = 0; subChart && i < kBoxesPerSubChart; ++i) {
            subChart->CreateDrawing(request);
        }
    }
    project.EndEdit();
    return built;
}

// Every sub-chart lists its bound drawings after one small edit (which makes the listing
// stale): one pass over the chart's drawings serves them all.
void BM_ListEverySubChartsDrawings(benchmark::State& state)
{
    StartModel();
    qvbench::CBenchProjects projects;
    const auto count = static_cast<int32_t>(state.range(0));
    SSubChartChart built = BuildChart(projects, count, false);
    if (!built.chart || built.subCharts.empty() || !built.subCharts.front()) {
        state.SkipWithError("no chart");
        return;
    }
    CProject& project = *built.project;
    double shift = 0;
    for (auto _ : state) {
        project.BeginDoing(0, 0, true);
        shift += 1;
        built.subCharts.front()->SetOffset(CPairD{shift, shift});
        project.EndDoing(kResultOk, false);
        int64_t listed = 0;
        for (CSubChart* subChart : built.subCharts) {
            XPtr<XIterator> drawings;
            subChart->GetBoundDrawings(drawings);
            listed += drawings ? drawings->GetCount() : 0;
        }
        benchmark::DoNotOptimize(listed);
    }
    state.SetComplexityN(count);
}
BENCHMARK(BM_ListEverySubChartsDrawings)->Apply(qvbench::ChartScales);

// Sub-charts made while recording is suspended, as a reader makes them, each taking the first
// free default name from the project's one name set.
void BM_DefaultNamesOnLoad(benchmark::State& state)
{
    StartModel();
    qvbench::CBenchProjects projects;
    const auto count = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        SSubChartChart built = BuildChart(projects, count, true);
        benchmark::DoNotOptimize(built.subCharts.size());
        state.PauseTiming();
        built = SSubChartChart();
        state.ResumeTiming();
    }
    state.SetComplexityN(count);
}
BENCHMARK(BM_DefaultNamesOnLoad)->Apply(qvbench::ChartScales);

}  // namespace
