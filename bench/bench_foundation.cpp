// The paths that turned quadratic at 100,000 objects: undo and redo of a large edit, index
// access in the split state, a small edit on a large project, and a project's build and close
// once the creators are registered (whole-chart walks are measured with the traversal).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "BenchChartModel.h"
#include "BenchMemory.h"
#include "core/CProject.h"
#include "core/DataCreators.h"
#include "core/ModelStartup.h"
#include "core/XCommand.h"
#include "model/CChart.h"
#include "model/CPosition.h"
#include "model/PositionCodes.h"
#include "model/XChartUpdate.h"
#include "undo/CDataHolded.h"

using namespace ywx;

namespace {

constexpr int32_t kManagerId = 100;
constexpr int32_t kFirstBoxId = 101;
constexpr int32_t kSplitByGroup = 2;

// The model with the sub-chart fake for one benchmark; boxes move through the chart model's own
// commands, as the program's start-up installs them.
class CBenchModel {
public:
    qvbench::CBenchProjects& Projects() { return m_model.Projects(); }

private:
    qvbench::CBenchChartModel m_model;
};

// A chart whose root holds one manager with count boxes: all under the manager, or each below
// the previous one.
class CBenchChart {
public:
    CBenchChart(qvbench::CBenchProjects& projects, int32_t count, bool chain)
        : m_project(projects.Make())
    {
        m_project->BeginEdit();
        const qvbench::SBenchChartFrame frame = qvbench::MakeBenchChartFrame(*m_project);
        m_chart = frame.chart;
        m_root = frame.root;
        m_manager = qvbench::AddBenchBox(*m_project, frame, m_root, kManagerId);
        CPosition* last = m_manager;
        for (int32_t i = 0; last && i < count; ++i) {
            CPosition* box =
                qvbench::AddBenchBox(*m_project, frame, chain ? last : m_manager, kFirstBoxId + i);
            last = chain ? box : m_manager;
        }
        m_project->EndEdit();
    }
    ~CBenchChart() { m_project.ResetObjectPtr(); }
    CBenchChart(const CBenchChart&) = delete;
    CBenchChart& operator=(const CBenchChart&) = delete;

    CProject& Project() { return *m_project; }
    CChart* Chart() const { return m_chart; }
    CPosition* Root() const { return m_root; }
    CPosition* Manager() const { return m_manager; }

private:
    XPtr<CProject> m_project;
    CChart* m_chart = nullptr;
    CPosition* m_root = nullptr;
    CPosition* m_manager = nullptr;
};

// Deletes a manager of count boxes (they go up to the root), then undoes and redoes it.
void BM_DeleteManagerUndoRedo(benchmark::State& state)
{
    CBenchModel model;
    const auto count = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        {
            CBenchChart built(model.Projects(), count, false);
            CProject& project = built.Project();
            CPosition* manager = built.Manager();
            if (!manager) {
                state.SkipWithError("no manager");
                break;
            }
            state.ResumeTiming();
            project.BeginDoing(0, 0, true);
            manager->DeletePosition(0);
            project.EndDoing(kResultOk, false);
            project.UndoRedoCommand(-1);
            project.UndoRedoCommand(1);
            state.PauseTiming();
            int32_t assistants = 0;
            if (built.Root()->GetChildCount(assistants) != count) {
                state.SkipWithError("the children were not handed up");
            }
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_DeleteManagerUndoRedo)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

// Reads every child of a manager by index while the chart is split.
void BM_SplitIndexAccess(benchmark::State& state)
{
    CBenchModel model;
    const auto count = static_cast<int32_t>(state.range(0));
    CBenchChart built(model.Projects(), count, false);
    if (!built.Chart() || !built.Manager()) {
        state.SkipWithError("no chart");
        return;
    }
    built.Chart()->SetVisibilityMode(kSplitByGroup);
    CPosition* manager = built.Manager();
    for (auto _ : state) {
        XPtr<XChPosition> child;
        for (int32_t i = 0; i < count; ++i) {
            benchmark::DoNotOptimize(manager->GetChild(i, &child));
        }
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_SplitIndexAccess)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// A stored object with one recorded value, for edits that change one thing.
class CEditedObject final : public CDataHolded {
public:
    CEditedObject(CDataUnknown* owner, int32_t id) : CDataHolded(owner, id) {}
    int32_t GetTypeCode() override { return kTypeProfileItem; }
    bool HasName() override { return false; }
    void GetDisplayName(QString& out) override { out.clear(); }
    void Change()
    {
        const int32_t old = m_value++;
        GetDataFactory()->RecordValueChange(this, kValueProperty, &old, &m_value, 1, 1);
        GetDataFactory()->NotifyChanged(this, kChangedFlag);
    }

private:
    static constexpr int32_t kValueProperty = 0x14;
    static constexpr uint32_t kChangedFlag = 0x10;
    int32_t m_value = 0;
};

// One small edit on a project of count persons; the cost should not grow with the count.
void BM_SmallEditAmongPersons(benchmark::State& state)
{
    StartModel();
    qvbench::CBenchProjects projects;
    const auto count = static_cast<int32_t>(state.range(0));
    XPtr<CProject> project = projects.Make();
    project->BeginEdit();
    CDataUnknown* scenario = project->CreateObject(project.Get(), kTypeScenario, 1, nullptr);
    for (int32_t i = 0; scenario && i < count; ++i) {
        project->CreateObject(scenario, kTypePerson, 10 + i, nullptr);
    }
    project->EndEdit();
    project->SetUndoEnabled(false);
    XPtr<CEditedObject> object(new CEditedObject(project.Get(), 1));
    for (auto _ : state) {
        project->BeginDoing(0, 0, true);
        object->Change();
        benchmark::DoNotOptimize(project->EndDoing(kResultOk, false));
    }
    object.ResetObjectPtr();
    project.ResetObjectPtr();
}
BENCHMARK(BM_SmallEditAmongPersons)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond);

// The project-level types a large file fills, made by their registered creators.
constexpr int32_t kCreatedTypes[] = {
    kTypeFieldDef, kTypeConstant,  kTypeCriteria,   kTypeScenario, kTypeProfile, kTypeReport,
    kTypeSummary,  kTypeBoxDesign, kTypeEasyDesign, kTypeRefGroup, kTypeIndex,
};

// Builds a project of count objects through the registered creators and closes it: every
// created definition is told to the scenarios and box designs that follow definitions.
void BM_ProjectBuildAndCloseWithCreators(benchmark::State& state)
{
    StartModel();
    qvbench::CBenchProjects projects;
    const auto count = static_cast<int32_t>(state.range(0));
    double peak = 0;
    for (auto _ : state) {
        qvbench::ResetPeak();
        const long before = qvbench::StatusBytes("VmRSS:");
        XPtr<CProject> project = projects.Make();
        project->BeginEdit();
        for (int32_t i = 0; i < count; ++i) {
            const int32_t type = kCreatedTypes[static_cast<size_t>(i) % std::size(kCreatedTypes)];
            project->CreateObject(project.Get(), type, 1000 + i, nullptr);
        }
        project->EndEdit();
        project.ResetObjectPtr();
        peak = std::max(peak, qvbench::PeakMegabytesSince(before));
    }
    state.counters["peak_MB"] = peak;
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ProjectBuildAndCloseWithCreators)
    ->Arg(1000)
    ->Arg(3000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
