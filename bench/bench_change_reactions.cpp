#include <benchmark/benchmark.h>

#include <vector>

#include "BenchChartModel.h"
#include "BenchScales.h"
#include "core/CProject.h"
#include "definitions/CFieldDef.h"
#include "definitions/XChFieldDef.h"
#include "model/ChartHelpers.h"

using namespace ywx;

namespace {

constexpr int32_t kFirstBoxId = 100;
// Every tenth box continues on a sub-chart of its own.
constexpr int32_t kBoxesPerBranch = 10;
constexpr int32_t kBranchesPerSubChart = 10;

// A real chart of count boxes: managers of ten boxes each under the root, every tenth manager
// with its branch on a sub-chart.
struct SReactionChart {
    XPtr<CProject> project;
    qvbench::SBenchChartFrame frame;
};

SReactionChart BuildChart(qvbench::CBenchProjects& projects, int32_t count)
{
    SReactionChart built;
    built.project = projects.Make();
    CProject& project = *built.project;
    project.BeginEdit();
    built.frame = qvbench::MakeBenchChartFrame(project);
    CPosition* manager = nullptr;
    for (int32_t i = 0; built.frame.root && i < count; ++i) {
        const int32_t id = kFirstBoxId + i;
        if (i % kBoxesPerBranch == 0) {
            manager = qvbench::AddBenchBox(project, built.frame, built.frame.root, id);
            if (manager && (i / kBoxesPerBranch) % kBranchesPerSubChart == 0) {
                project.CreateObject(built.frame.chart, kTypeSubChart, id, nullptr);
                manager->SetStoredStateBits(kPosStateBranchOnSubChart, true);
            }
            continue;
        }
        qvbench::AddBenchBox(project, built.frame, manager, id);
    }
    project.EndEdit();
    return built;
}

// A new field made a formula in one edit: every box of the chart gets a format and a value.
// Linear in the boxes.
void BM_AddFormulaField(benchmark::State& state)
{
    qvbench::CBenchChartModel model;
    const auto count = static_cast<int32_t>(state.range(0));
    SReactionChart built = BuildChart(model.Projects(), count);
    if (!built.frame.chart) {
        state.SkipWithError("no chart");
        return;
    }
    CProject& project = *built.project;
    for (auto _ : state) {
        project.BeginEdit();
        XPtr<XChFieldDef> field;
        project.CreateFieldDef(&field, -1);
        CDataUnknown* object = field ? field->AsDataObject() : nullptr;
        if (object) {
            const int16_t formula = kFieldDefKindFormula;
            object->SetProperty(kFieldPropKind, &formula, 0);
        }
        project.EndEdit();
        state.PauseTiming();
        if (object) {
            project.BeginEdit();
            project.DeleteObject(object);
            project.EndEdit();
        }
        state.ResumeTiming();
    }
    state.SetComplexityN(count);
}
BENCHMARK(BM_AddFormulaField)->Apply(qvbench::ChartScales);

// The commit's chart passes after a change of the reference group: marks of every box, then
// the sub-chart lists. Linear in the boxes.
void BM_RefreshMarksAndSubChartLists(benchmark::State& state)
{
    qvbench::CBenchChartModel model;
    const auto count = static_cast<int32_t>(state.range(0));
    SReactionChart built = BuildChart(model.Projects(), count);
    CChart* chart = built.frame.chart;
    if (!chart) {
        state.SkipWithError("no chart");
        return;
    }
    CProject& project = *built.project;
    project.BeginEdit();
    project.CreateObject(&project, kTypeCriteria, 7, nullptr);
    const int32_t group = 7;
    chart->SetProperty(kChartPropRefGroup, &group, 0);
    project.EndEdit();
    for (auto _ : state) {
        chart->RefreshRefGroupMarks();
        chart->ApplyRefGroupHighlight(false);
        chart->RebuildSubChartLists();
        benchmark::DoNotOptimize(chart->ShownSubChartList().size());
    }
    state.SetComplexityN(count);
}
BENCHMARK(BM_RefreshMarksAndSubChartLists)->Apply(qvbench::ChartScales);

}  // namespace
