// Opening a dialog: a property sheet of 1, 10 and 100 pages made, shown (which builds the shown
// page only) and closed; and the layout metrics asked 10,000 times.
#include <benchmark/benchmark.h>

#include "BenchGui.h"

#include <QApplication>
#include <QLabel>
#include <memory>
#include <vector>

#include "panels/info/DialogLayoutMetrics.h"
#include "ui/dialogs/CExtPropertySheet.h"

namespace {

// Widgets need a widget application; a run that made a plain GUI application first cannot
// make them.
bool EnsureDialogBenchApp(benchmark::State& state)
{
    if (!qvbench::EnsureWidgetApplication()) {
        state.SkipWithError("a GUI application without widgets is running");
        return false;
    }
    return true;
}

class CBenchPage final : public ywx::CExtPropertyPage {
public:
    CBenchPage() : CExtPropertyPage(QSize(200, 120), QStringLiteral("Page")) {}

protected:
    void OnInitControls() override
    {
        for (int i = 0; i < 12; ++i) {
            (new QLabel(QStringLiteral("Label"), this))->move(0, i * 12);
        }
    }
};

void BM_OpenAndCloseSheet(benchmark::State& state)
{
    if (!EnsureDialogBenchApp(state)) {
        return;
    }
    const int pages = static_cast<int>(state.range(0));
    for (auto _ : state) {
        std::vector<std::unique_ptr<CBenchPage>> owned;
        ywx::CExtPropertySheet sheet(QStringLiteral("Bench"));
        for (int i = 0; i < pages; ++i) {
            owned.push_back(std::make_unique<CBenchPage>());
            sheet.AddPage(owned.back().get());
        }
        sheet.show();
        sheet.reject();
        benchmark::DoNotOptimize(sheet.GetActiveIndex());
    }
    state.SetItemsProcessed(state.iterations() * pages);
}
BENCHMARK(BM_OpenAndCloseSheet)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

void BM_LayoutMetricsPixels(benchmark::State& state)
{
    if (!EnsureDialogBenchApp(state)) {
        return;
    }
    QWidget dialog;
    ywx::DialogLayoutMetrics& metrics = ywx::GetDialogLayoutMetrics();
    for (auto _ : state) {
        int sum = 0;
        for (int i = 0; i < 10000; ++i) {
            sum += metrics.GetPixels(i % ywx::DialogLayoutMetrics::kCount, &dialog);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_LayoutMetricsPixels)->Unit(benchmark::kMicrosecond);

}  // namespace
