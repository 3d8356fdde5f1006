// Save As of a large chart: the document's writer choice and the project file (with the check of
// the other open documents), and the SVG drawing and PNG picture of the shown chart.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include "BenchGui.h"
#include "BenchReaderWindow.h"
#include "BenchScales.h"
#include "app/AppStartup.h"
#include "app/CQVDocManager.h"
#include "app/CQuorvinReaderApp.h"
#include "app/CQuorvinReaderDoc.h"
#include "app/SaveChart.h"
#include "scene/CQVChart.h"
#include "ui/CQVRMainFrame.h"
#include "view/CQVView.h"

namespace {

using namespace ywx;

// The reader with a generated chart open in its window.
struct SSavingReader : qvbench::SReaderWindow {
    explicit SSavingReader(int persons) : document(Open(qvbench::GeneratedChartFile(11, persons)))
    {
    }
    CQVChart* Scene() const
    {
        CQVView* view = frame->GetActiveChartView();
        return view != nullptr ? view->GetChart() : nullptr;
    }

    CQuorvinReaderDoc* document = nullptr;
};

bool EnsureSaveBenchApp(benchmark::State& state)
{
    if (!qvbench::EnsureWidgetApplication()) {
        state.SkipWithError("a GUI application without widgets is running");
        return false;
    }
    StartApplication(nullptr);
    return true;
}

}  // namespace

// The document's save to a project file: the writer choice, the name check against the open
// documents and the whole project written.
static void BM_SaveDocumentAsProject(benchmark::State& state)
{
    if (!EnsureSaveBenchApp(state)) {
        return;
    }
    SSavingReader reader(int(state.range(0)));
    if (reader.document == nullptr) {
        state.SkipWithError("the chart did not open");
        return;
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("saved.qvx"));
    for (auto _ : state) {
        if (!reader.document->OnSaveDocument(path)) {
            state.SkipWithError("the project was not written");
            break;
        }
    }
    state.counters["file_kb"] = double(QFile(path).size()) / 1024.0;
    qvbench::ReportChartBoxes(state);
}
BENCHMARK(BM_SaveDocumentAsProject)->Apply(qvbench::ChartScales)->Iterations(1);

// The shown chart as an SVG drawing and as a PNG picture.
static void BM_SaveShownChartAsPictures(benchmark::State& state)
{
    if (!EnsureSaveBenchApp(state)) {
        return;
    }
    SSavingReader reader(int(state.range(0)));
    CQVChart* scene = reader.Scene();
    if (scene == nullptr) {
        state.SkipWithError("the chart is not shown");
        return;
    }
    QTemporaryDir dir;
    const QString svg = dir.filePath(QStringLiteral("chart.svg"));
    const QString png = dir.filePath(QStringLiteral("chart.png"));
    double svgMs = 0;
    double pngMs = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const bool drawn = SaveChartSceneAsPicture(*scene, svg, kFileTypeMetafile);
        svgMs = double(timer.nsecsElapsed()) / 1e6;
        timer.restart();
        const bool pictured = SaveChartSceneAsPicture(*scene, png, kFileTypePng);
        pngMs = double(timer.nsecsElapsed()) / 1e6;
        if (!drawn || !pictured) {
            state.SkipWithError("a picture was not written");
            break;
        }
    }
    state.counters["svg_ms"] = svgMs;
    state.counters["png_ms"] = pngMs;
    qvbench::ReportChartBoxes(state);
}
BENCHMARK(BM_SaveShownChartAsPictures)->Apply(qvbench::ChartScales)->Iterations(1);
