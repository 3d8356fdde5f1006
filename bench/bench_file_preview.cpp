// The file dialogs' chart preview and the reordering of mixed-direction text.
// BM_ChartPreviewLoad: the whole load of a pane for a generated .qvml chart that holds no
// stored picture (read the file's record, load the chart, render its thumbnail, fit it) at
// 1,000, 10,000 and 100,000 persons: the path a user takes moving through a folder of large
// charts. BM_ReorderTextToVisual: Hebrew and Latin words alternating, 1,000 and 100,000
// characters.
#include <benchmark/benchmark.h>

#include "BenchGui.h"
#include "BenchScales.h"

#include <QLocale>
#include <QString>
#include <QTemporaryDir>
#include <vector>

#include "app/AppStartup.h"
#include "app/CQuorvinReaderApp.h"
#include "core/XPtr.h"
#include "util/BidiReorder.h"
#include "util/ui/CChartPreview.h"

namespace {

constexpr uint32_t kPreviewBenchSeed = 17;

class CBenchChartPreview final : public ywx::CChartPreview {
public:
    using CChartPreview::CChartPreview;
    void Load(const QString& path) { LoadPreview(path); }
};

void BM_ChartPreviewLoad(benchmark::State& state)
{
    if (!qvbench::EnsureWidgetApplication()) {
        state.SkipWithError("a GUI application without widgets is running");
        return;
    }
    ywx::StartApplication(nullptr);
    const QString& path = qvbench::GeneratedChartFile(kPreviewBenchSeed, int(state.range(0)));
    QTemporaryDir dir;
    ywx::XPtr<ywx::CQuorvinReaderApp> app(new ywx::CQuorvinReaderApp(QLocale::c(), dir.path()));
    CBenchChartPreview pane(app.Get());
    for (auto _ : state) {
        pane.Load(path);
        if (pane.GetThumbnail().isNull()) {
            state.SkipWithError("no preview was made");
            break;
        }
    }
    qvbench::ReportChartBoxes(state);
}
BENCHMARK(BM_ChartPreviewLoad)->Apply(qvbench::ChartScales)->Iterations(1);

QString MixedDirectionText(int length)
{
    const QString hebrew = QString(QChar(0x05D0)) + QChar(0x05D1) + QChar(0x05D2) + QChar(' ');
    const QString latin = QStringLiteral("abc (1) ");
    QString text;
    text.reserve(length);
    for (int i = 0; text.size() < length; ++i) {
        text += (i % 2 == 0) ? hebrew : latin;
    }
    text.truncate(length);
    return text;
}

void BM_ReorderTextToVisual(benchmark::State& state)
{
    const QString logical = MixedDirectionText(int(state.range(0)));
    std::vector<uint32_t> values(size_t(logical.size()), 0);
    for (auto _ : state) {
        QString text = logical;
        const bool reordered = ywx::ReorderTextToVisual(text, values);
        benchmark::DoNotOptimize(reordered);
        benchmark::DoNotOptimize(text.constData());
    }
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReorderTextToVisual)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace
