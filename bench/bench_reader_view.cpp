// The reader view's hot paths on a generated chart opened into a document window: the status
// text after Select All (the selected boxes come from the selection, the positions are counted
// once per change), Show Levels (two list commands in one step) and Select Levels (a hash set of
// the chosen levels). Each should grow linearly with the chart.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <map>

#include "BenchGui.h"
#include "BenchReaderWindow.h"
#include "BenchScales.h"
#include "ChartXmlGenerator.h"
#include "app/AppStartup.h"
#include "app/CQVDocManager.h"
#include "app/CQuorvinReaderApp.h"
#include "app/CQuorvinReaderDoc.h"
#include "app/CQuorvinReaderView.h"
#include "core/CProject.h"
#include "scene/CQVChart.h"
#include "scene/CQVSelection.h"
#include "ui/CQVRMainFrame.h"
#include "view/SelectKinds.h"

namespace {

using namespace ywx;

bool EnsureReaderViewBenchApp(benchmark::State& state)
{
    if (!qvbench::EnsureWidgetApplication()) {
        state.SkipWithError("a GUI application without widgets is running");
        return false;
    }
    StartApplication(nullptr);
    return true;
}

// The program's main window with one generated chart open; its active view.
struct SReaderView : qvbench::SReaderWindow {
    explicit SReaderView(int persons)
    {
        if (Open(qvbench::GeneratedChartFile(11, persons)) != nullptr) {
            view = ActiveView();
        }
    }
    CQuorvinReaderView* view = nullptr;
};

void BM_ReaderStatusAfterSelectAll(benchmark::State& state)
{
    if (!EnsureReaderViewBenchApp(state)) {
        return;
    }
    SReaderView f(int(state.range(0)));
    if (f.view == nullptr) {
        state.SkipWithError("the generated chart did not open");
        return;
    }
    f.view->SelectByKind(kSelectAll);
    for (auto _ : state) {
        f.view->RefreshStatusText();
        benchmark::DoNotOptimize(f.frame->GetStatusPaneText(CQVRMainFrame::kPaneCount));
    }
    state.counters["selected"] = f.view->GetSelection()->Count();
    qvbench::ReportChartBoxes(state);
}
BENCHMARK(BM_ReaderStatusAfterSelectAll)->Apply(qvbench::ChartScales);

void BM_ReaderShowLevels(benchmark::State& state)
{
    if (!EnsureReaderViewBenchApp(state)) {
        return;
    }
    SReaderView f(int(state.range(0)));
    int levels = 0;
    if (f.view != nullptr && f.view->GetChart() != nullptr) {
        f.view->GetChart()->GetLevelInfo(levels);
    }
    if (levels < 2) {
        state.SkipWithError("the generated chart has fewer than two levels");
        return;
    }
    // Alternating the level changes the flags of a whole level each time.
    int level = 2;
    for (auto _ : state) {
        f.view->ShowLevels(level);
        level = level == 2 ? 3 : 2;
        if (level > levels) {
            level = 2;
        }
    }
    qvbench::ReportChartBoxes(state);
}
BENCHMARK(BM_ReaderShowLevels)->Apply(qvbench::ChartScales);

void BM_ReaderSelectLevels(benchmark::State& state)
{
    if (!EnsureReaderViewBenchApp(state)) {
        return;
    }
    SReaderView f(int(state.range(0)));
    if (f.view == nullptr) {
        state.SkipWithError("the generated chart did not open");
        return;
    }
    const std::vector<int32_t> levels{2, 3};
    for (auto _ : state) {
        f.view->SelectBoxesOfLevels(levels);
        benchmark::DoNotOptimize(f.view->GetSelection()->Count());
    }
    state.counters["selected"] = f.view->GetSelection()->Count();
    qvbench::ReportChartBoxes(state);
}
BENCHMARK(BM_ReaderSelectLevels)->Apply(qvbench::ChartScales);

}  // namespace
