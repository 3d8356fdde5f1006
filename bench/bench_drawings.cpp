#include <benchmark/benchmark.h>

#include <vector>

#include "BenchChartModel.h"
#include "core/CProject.h"
#include "entities/CDrawing.h"
#include "model/CChart.h"
#include "model/CPosition.h"

using namespace ywx;

namespace {

constexpr int32_t kFirstBoxId = 100;
constexpr int32_t kFirstDrawingId = 1;

// A chart of count boxes under one root, built once per benchmark run.
struct SCommentChart {
    XPtr<CProject> project;
    CChart* chart = nullptr;
};

SCommentChart BuildChart(qvbench::CBenchProjects& projects, int32_t count)
{
    SCommentChart built;
    built.project = projects.Make();
    built.project->BeginEdit();
    const qvbench::SBenchChartFrame frame = qvbench::MakeBenchChartFrame(*built.project);
    built.chart = frame.chart;
    for (int32_t i = 0; frame.root && i < count; ++i) {
        qvbench::AddBenchBox(*built.project, frame, frame.root, kFirstBoxId + i);
    }
    built.project->EndEdit();
    return built;
}

void Bind(CDrawing* drawing, int32_t boxId)
{
    const int32_t mainSubChart = kTypeNone;
    drawing->SetPropertyById(kDrawingPropSubChart, &mainSubChart, 0);
    drawing->SetPropertyById(kDrawingPropPosition, &boxId, 0);
}

// A comment per box: each is made and bound to its box, bound again to the next box, and
// deleted, each step one undoable edit over all comments as a user's edit of a selection is.
// Every step costs a constant per comment, so the whole grows linearly.
void BM_CommentsOnBoxes(benchmark::State& state)
{
    qvbench::CBenchChartModel model;
    const auto count = static_cast<int32_t>(state.range(0));
    SCommentChart built = BuildChart(model.Projects(), count);
    if (!built.chart) {
        state.SkipWithError("no chart");
        return;
    }
    CProject& project = *built.project;
    std::vector<CDrawing*> comments(static_cast<size_t>(count));
    // Each round takes fresh ids: the undo steps still know the comments deleted before.
    int32_t firstId = kFirstDrawingId;
    for (auto _ : state) {
        project.BeginDoing(0, 0, true);
        for (int32_t i = 0; i < count; ++i) {
            auto* comment = dynamic_cast<CDrawing*>(
                project.CreateObject(built.chart, kTypeDrawing, firstId + i, nullptr));
            if (!comment) {
                state.SkipWithError("no drawing");
                return;
            }
            const int16_t kind = kDrawingComment;
            comment->SetPropertyById(kDrawingPropKind, &kind, 0);
            Bind(comment, kFirstBoxId + i);
            comments[static_cast<size_t>(i)] = comment;
        }
        project.EndDoing(kResultOk, false);
        project.BeginDoing(0, 0, true);
        for (int32_t i = 0; i < count; ++i) {
            Bind(comments[static_cast<size_t>(i)], kFirstBoxId + (i + 1) % count);
        }
        project.EndDoing(kResultOk, false);
        // Deleted from the front: each leaves from the middle of the chart's bound list.
        project.BeginDoing(0, 0, true);
        for (CDrawing* comment : comments) {
            project.RemoveObject(comment);
        }
        project.EndDoing(kResultOk, false);
        benchmark::DoNotOptimize(built.chart->AnchoredDrawings().size());
        firstId += count;
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_CommentsOnBoxes)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
