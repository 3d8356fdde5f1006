// The file dialogs' preview pane fed bursts of 10, 100 and 1,000 selections while each load
// takes 50 ms: how many loads a burst starts (the one running and the last, so at most two) and
// how long the user-interface thread spends per selection (the reported time is that thread's
// time per burst; waiting for the loads to end is left out).
#include <benchmark/benchmark.h>

#include "BenchGui.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <algorithm>
#include <chrono>
#include <thread>

#include "app/ChartAppImpl.h"
#include "core/XPtr.h"
#include "print/filedlg/CPreviewBase.h"

namespace {

constexpr auto kFakeLoadTime = std::chrono::milliseconds(50);

class CBenchPreviewPane final : public ywx::CPreviewBase {
public:
    explicit CBenchPreviewPane(ywx::XChartApp* owner) : CPreviewBase(owner) {}
    ~CBenchPreviewPane() override { StopLoading(); }

    std::atomic<int> loads{0};

protected:
    void LoadPreview(const QString& /*path*/) override
    {
        ++loads;
        std::this_thread::sleep_for(kFakeLoadTime);
    }
    void DrawPreview(QPainter& /*painter*/) override {}
};

void BM_PreviewSelectionBurst(benchmark::State& state)
{
    if (!qvbench::EnsureWidgetApplication()) {
        state.SkipWithError("a GUI application without widgets is running");
        return;
    }
    const int selections = static_cast<int>(state.range(0));
    QTemporaryDir dir;
    ywx::XPtr<ywx::CChartAppImpl> app(new ywx::CChartAppImpl(QLocale::c(), dir.path()));
    app->ArmCancel(true);
    CBenchPreviewPane pane(app.Get());
    int64_t bursts = 0;
    int64_t loads = 0;
    int64_t maxLoads = 0;
    double uiSeconds = 0;
    for (auto _ : state) {
        pane.loads = 0;
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < selections; ++i) {
            pane.RequestPreview(QStringLiteral("/charts/burst%1/chart%2.qvx").arg(bursts).arg(i));
            QCoreApplication::processEvents();
        }
        const std::chrono::duration<double> ui = std::chrono::steady_clock::now() - start;
        // The loads end on their own; the user-interface thread only lets their calls in.
        while (pane.IsBusy() || pane.IsPending() || !pane.IsReady()) {
            QCoreApplication::processEvents();
            QThread::msleep(1);
        }
        QCoreApplication::processEvents();
        state.SetIterationTime(ui.count());
        uiSeconds += ui.count();
        loads += pane.loads;
        maxLoads = std::max<int64_t>(maxLoads, pane.loads);
        ++bursts;
    }
    state.counters["loads_per_burst"] = static_cast<double>(loads) / static_cast<double>(bursts);
    state.counters["max_loads"] = static_cast<double>(maxLoads);
    state.counters["ui_us_per_request"] =
        uiSeconds * 1e6 / static_cast<double>(bursts * static_cast<int64_t>(selections));
}
BENCHMARK(BM_PreviewSelectionBurst)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Iterations(8)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
