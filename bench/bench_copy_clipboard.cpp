// Copy of every box of a generated chart opened in a document window: one selection copy into a
// new project, one serialisation of it and the chart's pictures, read back from the clipboard.
// It should grow near-linearly with the chart.
#include <benchmark/benchmark.h>

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QMimeData>

#include "BenchGui.h"
#include "BenchReaderWindow.h"
#include "BenchScales.h"
#include "ChartXmlGenerator.h"
#include "app/AppStartup.h"
#include "app/CQVDocManager.h"
#include "app/CQuorvinReaderApp.h"
#include "app/CQuorvinReaderDoc.h"
#include "app/CQuorvinReaderView.h"
#include "app/ClipboardCopy.h"
#include "scene/CQVSelection.h"
#include "ui/CQVRMainFrame.h"
#include "view/SelectKinds.h"

namespace {

using namespace ywx;

// The program's main window with one generated chart open and every box selected.
struct SCopyBenchView : qvbench::SReaderWindow {
    explicit SCopyBenchView(int persons)
    {
        if (Open(qvbench::GeneratedChartFile(11, persons)) != nullptr) {
            view = ActiveView();
        }
    }
    CQuorvinReaderView* view = nullptr;
};

void BM_CopyAllBoxesToClipboard(benchmark::State& state)
{
    if (!qvbench::EnsureWidgetApplication()) {
        state.SkipWithError("a GUI application without widgets is running");
        return;
    }
    StartApplication(nullptr);
    SCopyBenchView f(int(state.range(0)));
    if (f.view == nullptr) {
        state.SkipWithError("the generated chart did not open");
        return;
    }
    f.view->SelectByKind(kSelectAll);
    const QString chartMime = CQuorvinDocBase::ClipboardMimeType(CQuorvinDocBase::kClipChart);
    qint64 bytes = 0;
    for (auto _ : state) {
        if (!CopySelectionToClipboard(*f.view)) {
            state.SkipWithError("nothing was copied");
            return;
        }
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        bytes = data != nullptr ? data->data(chartMime).size() : 0;
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["selected"] = f.view->GetSelection()->Count();
    state.counters["native bytes"] = static_cast<double>(bytes);
    qvbench::ReportChartBoxes(state);
}
BENCHMARK(BM_CopyAllBoxesToClipboard)->Apply(qvbench::ChartScales)->Unit(benchmark::kMillisecond);

}  // namespace
