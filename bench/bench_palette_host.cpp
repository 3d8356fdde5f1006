// The panel host: making the main frame's three groups of panels with a save and a lay of the
// dock layout on a second frame, and the command updates that pass the host at idle time.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <memory>

#include "../tests/ui/panels/PaletteHostFakes.h"

namespace {

// Widgets need a widget application; a run that made a plain GUI application first cannot
// make them.
bool EnsurePaletteBenchApp(benchmark::State& state)
{
    if (QCoreApplication::instance() &&
        !qobject_cast<QApplication*>(QCoreApplication::instance())) {
        state.SkipWithError("a GUI application without widgets is running");
        return false;
    }
    qvtest::EnsureHostTestApp();
    return true;
}

void BM_CreatePalettesAndLayoutRoundTrip(benchmark::State& state)
{
    if (!EnsurePaletteBenchApp(state)) {
        return;
    }
    for (auto _ : state) {
        QByteArray layout;
        {
            qvtest::CHostTestFrame first;
            first.Host().CreatePalettes(nmQVUI::CPaletteManager::FrameLayout());
            first.Host().ShowPalette(ywx::CQVPalette::kDirectory);
            layout = first.Host().SaveLayout();
        }
        qvtest::CHostTestFrame second;
        second.Host().CreatePalettes(nmQVUI::CPaletteManager::FrameLayout());
        benchmark::DoNotOptimize(second.Host().RestoreLayout(layout));
    }
}

void BM_RoutedCommandUpdates(benchmark::State& state)
{
    if (!EnsurePaletteBenchApp(state)) {
        return;
    }
    qvtest::CHostTestFrame frame;
    frame.Host().CreatePalettes(nmQVUI::CPaletteManager::FrameLayout());
    frame.show();
    frame.activateWindow();
    for (int i = 0; i < 100 && !frame.isActiveWindow(); ++i) {
        QApplication::processEvents();
    }
    // The last bar holds the focus: every update walks past all the others.
    qvtest::CFakePalette* comments = frame.Panel(ywx::CQVPalette::kComments);
    frame.Host().ShowPalette(ywx::CQVPalette::kComments);
    comments->Edit()->setFocus();
    QApplication::processEvents();
    constexpr int kUpdates = 10000;
    for (auto _ : state) {
        int handled = 0;
        for (int i = 0; i < kUpdates; ++i) {
            ywx::SCommandState commandState;
            handled += frame.Host().RouteCmdMsg(32000 + (i & 63), commandState) ? 1 : 0;
        }
        benchmark::DoNotOptimize(handled);
    }
    state.counters["focused"] = QApplication::focusWidget() == comments->Edit() ? 1 : 0;
    state.SetItemsProcessed(state.iterations() * kUpdates);
}

}  // namespace

BENCHMARK(BM_CreatePalettesAndLayoutRoundTrip)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RoutedCommandUpdates)->Unit(benchmark::kMillisecond);
