/*
 * Times one tracked deletion of a whole branch, a copy of the project taken while that deletion
 * stands, and then its undo and redo. Each pass builds a new chart with the timer paused, since
 * the pass before has deleted from its own. The item counts of the source and the copy are checked
 * after the timed part, and both projects are let go before timing resumes.
 */
#include <benchmark/benchmark.h>

#include "BenchChartModel.h"
#include "BenchScales.h"
#include "core/CProject.h"
#include "undo/CTrackDoing.h"
#include "undo/CTrackItem.h"
#include "undo/CTracking.h"
#include "undo/CUndoActionScope.h"
#include "undo/TrackCodes.h"

using namespace ywx;

namespace {

constexpr int32_t kFirstBoxId = 100;
constexpr int32_t kBoxesPerManager = 10;
constexpr int32_t kDeleteBox = kChangeOnBoxes | kChangeDelete;

// A branch of count boxes (managers of ten under its top) below the root, Track Changes on.
struct SBranchChart {
    // The two plain pointers below come from this project and keep nothing alive, so they are used
    // only while it is held.
    XPtr<CProject> project;
    CPosition* top = nullptr;
    CTracking* tracking = nullptr;
};

SBranchChart BuildBranchChart(qvbench::CBenchProjects& projects, int32_t count)
{
    SBranchChart built;
    built.project = projects.Make();
    CProject& project = *built.project;
    project.BeginEdit();
    const qvbench::SBenchChartFrame frame = qvbench::MakeBenchChartFrame(project);
    CPosition* manager = nullptr;
    for (int32_t i = 0; frame.root && i < count; ++i) {
        // Box 0 goes under the root and becomes the top. With 12 boxes, box 1 is a manager under
        // the top, 2 to 10 go under box 1, and 11 is the next manager under the top.
        CDataUnknown* owner = i == 0 ? frame.root : i % kBoxesPerManager == 1 ? built.top : manager;
        CPosition* box = qvbench::AddBenchBox(project, frame, owner, kFirstBoxId + i);
        if (i == 0) {
            built.top = box;
        } else if (i % kBoxesPerManager == 1) {
            manager = box;
        }
    }
    project.EndEdit();
    built.tracking = dynamic_cast<CTracking*>(project.GetTrackingObject());
    if (built.tracking) {
        // Tracking goes on after the boxes are made, so that building them adds no items to the
        // one the benchmark expects.
        project.BeginDoing(0, 0, true);
        // Track Changes follows the chart's hierarchy.
        built.tracking->SetTracking(frame.hierarchy ? frame.hierarchy->GetId() : 1);
        project.EndDoing(kResultOk, false);
    }
    return built;
}

// The lambda captures nothing, so the source reaches it through the void pointer. A failed load
// gives an empty pointer.
XPtr<CProject> CopyThroughStream(qvbench::CBenchProjects& projects, CProject& source)
{
    XPtr<CProject> fresh = projects.Make();
    const bool copied = fresh->LoadFrom(
        [](XObj* storage, void* from) { return static_cast<CProject*>(from)->SaveTo(storage); },
        &source);
    return copied ? fresh : XPtr<CProject>();
}

// A tracked deletion of a whole branch (its bodies captured as souls when the action ends), a
// copy of the project into a fresh one (ids reserved, souls resurrected, the deletion replayed
// again), then undo and redo of the deletion.
void BM_TrackedBranchDeletionCopyUndoRedo(benchmark::State& state)
{
    qvbench::CBenchChartModel model;
    const auto count = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        SBranchChart chart = BuildBranchChart(model.Projects(), count);
        if (!chart.tracking || !chart.top) {
            state.SkipWithError("no tracked chart");
            return;
        }
        state.ResumeTiming();
        chart.project->BeginDoing(0, 0, true);
        {
            // The inner block ends the action before EndDoing closes the step around it.
            CUndoActionScope action(chart.tracking, kDeleteBox);
            chart.project->RemoveObject(chart.top);
        }
        chart.project->EndDoing(kResultOk, false);
        XPtr<CProject> copy = CopyThroughStream(model.Projects(), *chart.project);
        chart.project->UndoRedoCommand(-1);
        chart.project->UndoRedoCommand(1);
        state.PauseTiming();
        auto* copied = copy ? dynamic_cast<CTracking*>(copy->GetTrackingObject()) : nullptr;
        if (!copied || copied->Items().Size() != 1 || chart.tracking->Items().Size() != 1) {
            state.SkipWithError("the deletion did not reach the copy");
        }
        copy = {};
        chart = {};
        state.ResumeTiming();
    }
    qvbench::ReportChartBoxes(state);
}
BENCHMARK(BM_TrackedBranchDeletionCopyUndoRedo)->Apply(qvbench::ChartScales);

}  // namespace
