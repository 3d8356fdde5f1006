// Documents and their windows: opening a generated chart into a window with its pages, a Show
// command routed to the scenes and views of its project only, and keeping a window's pages in
// step with the charts of a project (first fill, a reorder, a removal) and the chart list.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <algorithm>
#include <vector>

#include "BenchGui.h"
#include "BenchReaderWindow.h"
#include "BenchScales.h"
#include "ChartXmlGenerator.h"
#include "app/AppStartup.h"
#include "app/CQVDocManager.h"
#include "app/CQuorvinReaderApp.h"
#include "app/CQuorvinReaderDoc.h"
#include "core/CCommitScope.h"
#include "core/CProject.h"
#include "core/DefaultProject.h"
#include "core/XCommand.h"
#include "core/XIterator.h"
#include "entities/XChScenario.h"
#include "model/XChart.h"
#include "ui/CQVRChildFrame.h"
#include "ui/CQVRMainFrame.h"
#include "ui/tabs/CReaderTabPageContainer.h"

namespace {

using namespace ywx;

// Windows need a widget application; a run that made a plain GUI application first cannot.
bool EnsureDocumentsBenchApp(benchmark::State& state)
{
    if (!qvbench::EnsureWidgetApplication()) {
        state.SkipWithError("a GUI application without widgets is running");
        return false;
    }
    StartApplication(nullptr);
    return true;
}

// The application, its main window and its documents, as the program has them.
using SReader = qvbench::SReaderWindow;

XChScenario* FirstScenario(CProject& project, XPtr<XObj>& keep)
{
    XPtr<XIterator> scenarios;
    project.GetScenarios(&scenarios);
    if (!scenarios || !scenarios->Next(keep)) {
        return nullptr;
    }
    return dynamic_cast<XChScenario*>(keep.Get());
}

// A project whose first scenario has the given number of (empty) charts.
XPtr<CProject> ProjectWithCharts(CQuorvinReaderApp& app, int charts)
{
    XPtr<CProject> project;
    CreateDefaultProject(&project, &app, true, nullptr);
    if (!project) {
        return project;
    }
    CCommitScope step(project.Get());
    XPtr<XObj> keep;
    XChScenario* scenario = FirstScenario(*project, keep);
    for (int i = 1; scenario != nullptr && i < charts; ++i) {
        XPtr<XChart> made;
        scenario->CreateChart(made, nullptr, nullptr, QStringLiteral("Chart %1").arg(i), false);
    }
    return project;
}

}  // namespace

// Opening a generated chart into its window: the check, the read, the scene of the page shown.
static void BM_OpenDocumentInWindow(benchmark::State& state)
{
    if (!EnsureDocumentsBenchApp(state)) {
        return;
    }
    const QString& path = qvbench::GeneratedChartFile(7, int(state.range(0)));
    SReader reader;
    double openMs = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        CQuorvinReaderDoc* document = reader.app->GetDocManager()->OpenDocumentFile(path);
        openMs = double(timer.nsecsElapsed()) / 1e6;
        if (document == nullptr) {
            state.SkipWithError("the chart did not open");
            break;
        }
        state.PauseTiming();
        document->OnCloseDocument();
        state.ResumeTiming();
    }
    state.counters["open_ms"] = openMs;
    qvbench::ReportChartBoxes(state);
}
BENCHMARK(BM_OpenDocumentInWindow)->Apply(qvbench::ChartScales)->Iterations(1);

// A Show command on one of two open documents: its change reaches the scene and view of its own
// project; the other document's scene is left alone.
static void BM_ShowCommandRoutedToItsScenes(benchmark::State& state)
{
    if (!EnsureDocumentsBenchApp(state)) {
        return;
    }
    const QString& path = qvbench::GeneratedChartFile(7, int(state.range(0)));
    SReader reader;
    CQuorvinReaderDoc* first = reader.app->GetDocManager()->OpenDocumentFile(path);
    const QString copy = path + QStringLiteral(".copy.qvml");
    QFile::copy(path, copy);
    CQuorvinReaderDoc* second = reader.app->GetDocManager()->OpenDocumentFile(copy);
    if (first == nullptr || second == nullptr) {
        state.SkipWithError("the charts did not open");
        return;
    }
    for (auto _ : state) {
        first->OnShowCommand(CQuorvinReaderDoc::kCmdShowHiddenBoxes);
        first->OnShowCommand(CQuorvinReaderDoc::kCmdShowHiddenBoxes);
    }
    QFile::remove(copy);
    qvbench::ReportChartBoxes(state);
}
BENCHMARK(BM_ShowCommandRoutedToItsScenes)->Apply(qvbench::ChartScales)->Iterations(1);

// A window's pages for a project of n charts: the first fill, a reorder put right, a removal.
static void BM_SyncPages(benchmark::State& state)
{
    if (!EnsureDocumentsBenchApp(state)) {
        return;
    }
    const int charts = int(state.range(0));
    SReader reader;
    double fillMs = 0;
    double reorderMs = 0;
    double removeMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto* document = new CQuorvinReaderDoc(reader.app.Get());
        reader.app->GetDocManager()->AddDocument(document);
        document->SetProject(ProjectWithCharts(*reader.app, charts));
        CQVRChildFrame* frame = reader.frame->CreateChildFrame(document);
        reader.app->GetDocManager()->SetFrame(document, frame);
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        frame->SyncPages(document);
        fillMs = double(timer.nsecsElapsed()) / 1e6;

        // The last chart's page moved to the front: the sync swaps it back.
        XPtr<XObj> keep;
        XChScenario* scenario = FirstScenario(*document->GetProject(), keep);
        XPtr<XIterator> list;
        scenario->GetCharts(list);
        std::vector<XPtr<XObj>> all;
        XPtr<XObj> item;
        while (list && list->Next(item)) {
            all.push_back(item);
        }
        frame->MoveChartPage(dynamic_cast<XChart*>(all.back().Get()), 0);
        timer.restart();
        frame->SyncPages(document);
        reorderMs = double(timer.nsecsElapsed()) / 1e6;

        {
            CCommitScope step(document->GetProject());
            document->GetProject()->ExecuteCommand(XCommand::XCommandWithObject(
                kCmdDeleteObjects, nullptr, all[all.size() / 2].Get()));
        }
        timer.restart();
        frame->SyncPages(document);
        removeMs = double(timer.nsecsElapsed()) / 1e6;
        if (frame->GetPageContainer()->GetPageCount() < 1) {
            state.SkipWithError("no pages were made");
        }
        state.PauseTiming();
        document->OnCloseDocument();
        state.ResumeTiming();
    }
    state.counters["fill_ms"] = fillMs;
    state.counters["reorder_ms"] = reorderMs;
    state.counters["remove_ms"] = removeMs;
    state.SetComplexityN(charts);
}
BENCHMARK(BM_SyncPages)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Complexity();

// The chart list of a project with 1,000 charts, filled as the menu opens.
static void BM_FillChartList(benchmark::State& state)
{
    if (!EnsureDocumentsBenchApp(state)) {
        return;
    }
    const int charts = int(state.range(0));
    SReader reader;
    auto* document = new CQuorvinReaderDoc(reader.app.Get());
    reader.app->GetDocManager()->AddDocument(document);
    document->SetProject(ProjectWithCharts(*reader.app, charts));
    CQVRChildFrame* frame = reader.frame->CreateChildFrame(document);
    reader.app->GetDocManager()->SetFrame(document, frame);
    frame->SyncPages(document);
    frame->ActivateFrame();
    frame->ActivateCurrentPageView();
    reader.frame->ActivateChildFrame(frame);
    QMenu* list = reader.frame->GetMenu(QStringLiteral("chartListMenu"));
    for (auto _ : state) {
        reader.frame->OnToolkitMenuMessage(list);
    }
    // The list's command ids make room for 256 charts.
    const int listed =
        std::min(charts, CQVRMainFrame::kLastChartItem - CQVRMainFrame::kFirstChartItem + 1);
    if (int(list->actions().size()) != listed) {
        state.SkipWithError("the list does not hold the charts it has ids for");
    }
    state.SetComplexityN(charts);
}
BENCHMARK(BM_FillChartList)->Arg(1000)->Unit(benchmark::kMillisecond);
