/*
 * Times tracked edits of one box property: every box in one action, one action per box, and the
 * stored steps of such actions read into a second project. The charts are built once before the
 * timed loop and used again by each pass. So each pass ends by discarding what it tracked, with
 * the timer paused, and the next pass counts its items or steps from nothing.
 */
#include <benchmark/benchmark.h>

#include <vector>

#include "BenchChartModel.h"
#include "BenchScales.h"
#include "core/CProject.h"
#include "model/PositionCodes.h"
#include "undo/CTrackDoing.h"
#include "undo/CTrackItem.h"
#include "undo/CTracking.h"
#include "undo/CUndoActionScope.h"
#include "undo/TrackCodes.h"

using namespace ywx;

namespace {

constexpr int32_t kFirstBoxId = 100;
constexpr int32_t kBoxesPerManager = 10;
constexpr int32_t kEditData = kChangeOnData | kChangeEdit;

// A real chart of count boxes (managers of ten under the root) with Track Changes on.
struct STrackedChart {
    XPtr<CProject> project;
    // Holds the boxes in the order they were made, without nulls; the pointers own nothing and
    // rely on project being held.
    std::vector<CPosition*> boxes;
    CTracking* tracking = nullptr;
};

// With 25 boxes, numbers 0, 10 and 20 are managers under the root, and 1 to 9 report to box 0; the
// ids run from 100 to 124. Without a root the loop makes nothing, and Usable then turns the chart
// down.
STrackedChart BuildTrackedChart(qvbench::CBenchProjects& projects, int32_t count)
{
    STrackedChart built;
    built.project = projects.Make();
    CProject& project = *built.project;
    project.BeginEdit();
    const qvbench::SBenchChartFrame frame = qvbench::MakeBenchChartFrame(project);
    CPosition* manager = nullptr;
    for (int32_t i = 0; frame.root && i < count; ++i) {
        CDataUnknown* owner = i % kBoxesPerManager == 0 ? frame.root : manager;
        CPosition* box = qvbench::AddBenchBox(project, frame, owner, kFirstBoxId + i);
        if (i % kBoxesPerManager == 0) {
            manager = box;
        }
        // A box that could not be made is left out, so the list comes up short and Usable sees it.
        if (box) {
            built.boxes.push_back(box);
        }
    }
    project.EndEdit();
    built.tracking = dynamic_cast<CTracking*>(project.GetTrackingObject());
    if (built.tracking) {
        // Tracking is switched on after the building edit has ended, so the boxes themselves are
        // not among the tracked changes.
        project.BeginDoing(0, 0, true);
        built.tracking->SetTracking(1);
        project.EndDoing(kResultOk, false);
    }
    return built;
}

// The box is not checked for null; callers pass entries of the boxes list, which holds none.
void SetOffset(CPosition* box, double value)
{
    box->SetProperty(kPosPropBoxOffsetExtra, &value, 0);
}

// Drops the items, doings and undo steps an iteration left.
void Discard(STrackedChart& chart)
{
    chart.project->BeginDoing(0, 0, true);
    chart.tracking->DiscardAll();
    chart.project->EndDoing(kResultOk, false);
    // Comes after EndDoing, so that it also covers a step the discard itself may leave.
    chart.project->ClearUndoSteps();
}

// On false the benchmark is already marked as skipped, and the caller must return before using the
// chart.
bool Usable(benchmark::State& state, const STrackedChart& chart)
{
    if (!chart.tracking || chart.boxes.size() != static_cast<size_t>(state.range(0))) {
        state.SkipWithError("no tracked chart");
        return false;
    }
    return true;
}

// One action that edits every box: one item whose one doing holds every change, converted to
// stored form when the action ends.
void BM_TrackOneActionOverEveryBox(benchmark::State& state)
{
    qvbench::CBenchChartModel model;
    STrackedChart chart = BuildTrackedChart(model.Projects(), static_cast<int32_t>(state.range(0)));
    if (!Usable(state, chart)) {
        return;
    }
    // Goes up by one each pass, so an edit sets a different offset from the one the pass before
    // set.
    double value = 1;
    for (auto _ : state) {
        chart.project->BeginDoing(0, 0, true);
        {
            // One scope around the whole loop puts all the edits into a single action; it must
            // close before EndDoing, and the check below expects exactly one item.
            CUndoActionScope action(chart.tracking, kEditData);
            for (CPosition* box : chart.boxes) {
                SetOffset(box, value);
            }
        }
        chart.project->EndDoing(kResultOk, false);
        value += 1;
        state.PauseTiming();
        if (chart.tracking->Items().Size() != 1) {
            state.SkipWithError("no item");
        }
        Discard(chart);
        state.ResumeTiming();
    }
    qvbench::ReportChartBoxes(state);
}
BENCHMARK(BM_TrackOneActionOverEveryBox)->Apply(qvbench::ChartScales);

// One action per box, all inside one undo step: as many items as boxes, each made and
// converted on its own; the cost per item must not grow with the items already there.
void BM_TrackOneActionPerBox(benchmark::State& state)
{
    qvbench::CBenchChartModel model;
    STrackedChart chart = BuildTrackedChart(model.Projects(), static_cast<int32_t>(state.range(0)));
    if (!Usable(state, chart)) {
        return;
    }
    double value = 1;
    for (auto _ : state) {
        chart.project->BeginDoing(0, 0, true);
        for (CPosition* box : chart.boxes) {
            // The scope opens and closes once per box, so 1,000 boxes give 1,000 items within the
            // one undo step.
            CUndoActionScope action(chart.tracking, kEditData);
            SetOffset(box, value);
        }
        chart.project->EndDoing(kResultOk, false);
        value += 1;
        state.PauseTiming();
        if (chart.tracking->Items().Size() != chart.boxes.size()) {
            state.SkipWithError("not one item per box");
        }
        Discard(chart);
        state.ResumeTiming();
    }
    qvbench::ReportChartBoxes(state);
}
BENCHMARK(BM_TrackOneActionPerBox)->Apply(qvbench::ChartScales);

// The stored steps of one action per box read into a fresh project with the same chart, as a
// file brings them, and made live: every Unid is resolved in the fresh project.
void BM_ReadTrackedDoingsIntoFreshProject(benchmark::State& state)
{
    qvbench::CBenchChartModel model;
    const auto count = static_cast<int32_t>(state.range(0));
    STrackedChart source = BuildTrackedChart(model.Projects(), count);
    if (!Usable(state, source)) {
        return;
    }
    source.project->BeginDoing(0, 0, true);
    for (CPosition* box : source.boxes) {
        CUndoActionScope action(source.tracking, kEditData);
        SetOffset(box, 2);
    }
    source.project->EndDoing(kResultOk, false);
    std::vector<std::vector<uint8_t>> stored;
    for (CTrackDoing* doing : source.tracking->Doings().Items()) {
        // The bytes are copied out, so the timed loop needs nothing from the source's doings. A
        // doing without stored data is passed over, which makes the count below fall short and
        // skips the benchmark.
        const auto& bytes = doing->Keeper().GetStoredData();
        if (bytes) {
            stored.emplace_back(bytes->GetBytes(), bytes->GetBytes() + bytes->GetSize());
        }
    }
    // The same builder and count give boxes with the same ids as in the source, so the stored
    // steps find their targets here.
    STrackedChart fresh = BuildTrackedChart(model.Projects(), count);
    if (!Usable(state, fresh) || stored.size() != source.boxes.size()) {
        state.SkipWithError("no stored steps");
        return;
    }
    for (auto _ : state) {
        // Read mode goes on before the step opens and off after it has ended, so that both the
        // creation of the doings and the end of the step run under it.
        fresh.tracking->SetReadFileMode(true);
        fresh.project->BeginDoing(0, 0, true);
        // Keeps the new doings referenced past EndDoing, so that they can be asked below whether
        // they came to life.
        std::vector<XPtr<CTrackDoing>> read;
        read.reserve(stored.size());
        for (const auto& bytes : stored) {
            XPtr<CTrackDoing> doing;
            fresh.tracking->CreateObjectTyped(kTypeTrackDoing, doing, kNextFreeId);
            if (doing) {
                doing->SetProperty(kDoingPropStoredData, bytes.data(),
                                   static_cast<int32_t>(bytes.size()));
                read.push_back(doing);
            }
        }
        fresh.project->EndDoing(kResultOk, false);
        fresh.tracking->SetReadFileMode(false);
        // Counted after the step has ended. A doing that was not created is missing from read, so
        // it lowers this count just as one without a live doing does.
        size_t live = 0;
        for (const XPtr<CTrackDoing>& doing : read) {
            live += doing->Keeper().GetLiveDoing() ? 1 : 0;
        }
        state.PauseTiming();
        if (live != stored.size()) {
            state.SkipWithError("a stored step did not come to life");
        }
        // These references go before Discard, so that they do not keep the doings alive through
        // it.
        read.clear();
        Discard(fresh);
        state.ResumeTiming();
    }
    qvbench::ReportChartBoxes(state);
}
BENCHMARK(BM_ReadTrackedDoingsIntoFreshProject)->Apply(qvbench::ChartScales);

}  // namespace
