/*
 * Times the list of tracked changes of a project: listing it in order, asking for each item
 * whether it can be rejected, processing all items at once, and rejecting a limited number of
 * them. A project is built with its boxes first, then tracking is switched on and the boxes are
 * changed one step at a time. Processing and rejecting alter the list, so a fresh project is built
 * for every pass with the clock stopped, and the benchmarks differ only in the function they hand
 * over for the timed part.
 */
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <vector>

#include "BenchChartModel.h"
#include "BenchScales.h"
#include "core/CProject.h"
#include "core/XIterator.h"
#include "model/CHierarchy.h"
#include "model/CPosition.h"
#include "model/PositionCodes.h"
#include "undo/CTrackItem.h"
#include "undo/CTracking.h"
#include "undo/CUndoActionScope.h"
#include "undo/TrackCodes.h"
#include "undo/XDoingGroups.h"

using namespace ywx;

namespace {

constexpr int32_t kListFirstBoxId = 100;
constexpr int32_t kListBoxesPerManager = 10;
constexpr int32_t kMoveEvery = 10;
constexpr int32_t kDeleteEvery = 50;
constexpr int32_t kNewestRejected = 1000;
// Each code joins the kind of object changed with the kind of change.
constexpr int32_t kListEditBox = kChangeOnBoxes | kChangeEdit;
constexpr int32_t kListMoveBox = kChangeOnBoxes | kChangeMove;
constexpr int32_t kListDeleteBox = kChangeOnBoxes | kChangeDelete;

// count boxes (managers of ten under a top box) and one tracked item per box: mostly edits,
// every tenth a move of the box to the previous manager, every fiftieth a deletion of it.
struct STrackedList {
    XPtr<CProject> project;
    // Belongs to the project and is valid only while the reference above is held.
    CTracking* tracking = nullptr;
};

// Runs one change as a step of its own. The inner scope closes the action and the group before
// EndDoing ends the step. The change is called before this returns, so the callers' lambdas may
// capture their locals by reference.
void TrackedStep(CProject& project, CTracking& tracking, int32_t code,
                 const std::function<void()>& change)
{
    project.BeginDoing(0, 0, true);
    {
        CUndoActionScope action(&tracking, code);
        CDoingGroupScope group(&project, code);
        change();
    }
    project.EndDoing(kResultOk, false);
}

STrackedList BuildTrackedList(qvbench::CBenchProjects& projects, int32_t count)
{
    STrackedList built;
    built.project = projects.Make();
    CProject& project = *built.project;
    project.BeginEdit();
    const qvbench::SBenchChartFrame frame = qvbench::MakeBenchChartFrame(project);
    std::vector<CPosition*> boxes;
    std::vector<CPosition*> managers;
    CPosition* top = nullptr;
    for (int32_t i = 0; frame.root && i < count; ++i) {
        // Box 0 goes under the root of the frame, boxes 1, 11, 21 and so on become managers under
        // box 0, and the rest go under the latest manager: 2 to 10 under box 1, 12 to 20 under box
        // 11. Box 1 comes before any box that needs managers.back().
        CDataUnknown* owner = i == 0                          ? frame.root
                              : i % kListBoxesPerManager == 1 ? top
                                                              : managers.back();
        CPosition* box = qvbench::AddBenchBox(project, frame, owner, kListFirstBoxId + i);
        boxes.push_back(box);
        if (i == 0) {
            top = box;
        } else if (i % kListBoxesPerManager == 1) {
            managers.push_back(box);
        }
    }
    project.EndEdit();
    built.tracking = dynamic_cast<CTracking*>(project.GetTrackingObject());
    auto* hierarchy = dynamic_cast<CHierarchy*>(frame.hierarchy);
    // Also reached when the frame could not be made. The list is then returned without items,
    // which the runner reports as an error.
    if (!built.tracking || !hierarchy) {
        return built;
    }
    CTracking& tracking = *built.tracking;
    // Tracking starts only after the boxes exist, so that their creation is not recorded and the
    // list holds just the changes made below.
    project.BeginDoing(0, 0, true);
    tracking.SetTracking(frame.hierarchy->GetId());
    project.EndDoing(kResultOk, false);
    for (size_t i = 1; i < boxes.size(); ++i) {
        CPosition* box = boxes[i];
        const bool leaf = i % kListBoxesPerManager != 1;
        // Deletion is tested before the move, because every multiple of 50 is also one of 10: box
        // 50 is deleted, box 40 is moved. Managers are only edited, so no change takes a whole
        // group of boxes along.
        if (leaf && i % kDeleteEvery == 0) {
            TrackedStep(project, tracking, kListDeleteBox, [&] { project.RemoveObject(box); });
        } else if (leaf && i % kMoveEvery == 0 && managers.size() > 1) {
            // Box 20 hangs under managers[1], box 11, and 20 / 10 picks managers[2], box 21. The
            // remainder keeps the index in range when no further manager follows, and at least two
            // managers are needed for the target to differ from the present one.
            CPosition* target = managers[(i / kListBoxesPerManager) % managers.size()];
            TrackedStep(project, tracking, kListMoveBox, [&] {
                hierarchy->Relink(static_cast<detail::CPositionChAdaptor*>(box),
                                  static_cast<detail::CPositionChAdaptor*>(target), true);
            });
        } else {
            const auto value = static_cast<int32_t>(i);
            TrackedStep(project, tracking, kListEditBox,
                        [&] { box->SetProperty(kPosPropCombineNumber, &value, 0); });
        }
    }
    return built;
}

template <class F>
void RunOnTrackedList(benchmark::State& state, F timed)
{
    qvbench::CBenchChartModel model;
    const auto count = static_cast<int32_t>(state.range(0));
    double setUpSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The set-up is tracked edits one step each: its time shows the upkeep of every edit.
        const auto setUpStart = std::chrono::steady_clock::now();
        STrackedList list = BuildTrackedList(model.Projects(), count);
        setUpSeconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - setUpStart).count();
        // The sum over all passes is divided by their number: three set-ups of 2 seconds each are
        // reported as 2.
        state.counters["setup_s"] =
            benchmark::Counter(setUpSeconds, benchmark::Counter::kAvgIterations);
        if (!list.tracking || list.tracking->Items().Empty()) {
            state.SkipWithError("no tracked items");
            return;
        }
        state.ResumeTiming();
        timed(list);
        state.PauseTiming();
        // Releases the project while the clock is stopped, so that tearing it down is not timed.
        // The clock has to run again before the loop goes on to its next pass.
        list = {};
        state.ResumeTiming();
    }
    qvbench::ReportChartBoxes(state);
}

void BM_TrackChangesListOrdered(benchmark::State& state)
{
    RunOnTrackedList(state, [](STrackedList& list) {
        XPtr<XIterator> items;
        // The Track Changes panel lists through the project's tracking interface.
        list.project->GetTrackingObject()->EnumerateItemsOrdered(items);
        benchmark::DoNotOptimize(items.Get());
    });
}
BENCHMARK(BM_TrackChangesListOrdered)->Apply(qvbench::ChartScales);

void BM_TrackChangesCanRejectEveryItem(benchmark::State& state)
{
    RunOnTrackedList(state, [](STrackedList& list) {
        int32_t can = 0;
        for (CTrackItem* item : list.tracking->Items().Items()) {
            // The answers are summed and the sum is kept, so the compiler cannot drop the calls.
            can += list.tracking->CanRejectItem(item) ? 1 : 0;
        }
        benchmark::DoNotOptimize(can);
    });
}
BENCHMARK(BM_TrackChangesCanRejectEveryItem)->Apply(qvbench::ChartScales);

void BM_TrackChangesProcessAll(benchmark::State& state)
{
    RunOnTrackedList(state, [](STrackedList& list) {
        // All items are processed within a single step, unlike the set-up, which opens one for
        // each change.
        list.project->BeginDoing(0, 0, true);
        list.tracking->ProcessAll(nullptr);
        list.project->EndDoing(kResultOk, false);
    });
}
BENCHMARK(BM_TrackChangesProcessAll)->Apply(qvbench::ChartScales);

void BM_TrackChangesRejectNewest(benchmark::State& state)
{
    RunOnTrackedList(state, [](STrackedList& list) {
        // The items are collected before the first one is rejected, since a rejection can change
        // the list being walked. The counted references keep each item alive until its turn comes.
        std::vector<XPtr<CTrackItem>> newest;
        for (CTrackItem* item : list.tracking->Items().Items()) {
            if (static_cast<int32_t>(newest.size()) == kNewestRejected) {
                break;
            }
            newest.emplace_back(item);
        }
        list.project->BeginDoing(0, 0, true);
        for (const XPtr<CTrackItem>& item : newest) {
            // Rejecting one item can detach others that were collected with it; those are passed
            // over.
            if (!item->IsDetached()) {
                list.tracking->RejectItem(item.Get());
            }
        }
        list.project->EndDoing(kResultOk, false);
    });
}
BENCHMARK(BM_TrackChangesRejectNewest)->Apply(qvbench::ChartScales);

}  // namespace
