// The passes over auxiliary lines that end every layout, on the generated charts of the
// end-to-end benchmark (1,000, 10,000 and 100,000 persons: one line per 40 persons between random
// boxes): the overlap marks and the line crossings found anew (the tree moved a little between
// passes, so that nothing of the last pass stands), and the routing of every line.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <bit>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "../tests/storage/xml/ContentChartBuilder.h"
#include "BenchGui.h"
#include "app/AppStartup.h"
#include "app/CQuorvinReaderApp.h"
#include "boxes/CQVGroupBox.h"
#include "core/CProject.h"
#include "core/CurrentChart.h"
#include "model/XChart.h"
#include "scene/CQVAuxLine.h"
#include "scene/CQVChart.h"
#include "storage/FileResult.h"
#include "storage/FormatIds.h"
#include "storage/ProjectEntries.h"

namespace {

using namespace ywx;

constexpr uint32_t kLinePassSeed = 42;

// A generated chart read and laid out once per size, kept for the whole run.
struct SLaidChart {
    XPtr<CQuorvinReaderApp> app;
    XPtr<CProject> project;
    XPtr<XChart> model;
    std::unique_ptr<CQVChart> chart;
};

CQVChart* LaidChart(int persons)
{
    static std::map<int, std::unique_ptr<SLaidChart>> charts;
    static QTemporaryDir dir;
    auto& slot = charts[persons];
    if (slot == nullptr) {
        qvbench::EnsureGuiApplication();
        StartApplication(nullptr);
        qvtest::CContentChartBuilder builder(kLinePassSeed);
        builder.SetMixedArrangements(true);
        const std::string text = builder.Generate(persons);
        const QString path = dir.filePath(QStringLiteral("lines_%1.qvml").arg(persons));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            return nullptr;
        }
        file.write(text.data(), static_cast<qint64>(text.size()));
        file.close();
        auto laid = std::make_unique<SLaidChart>();
        laid->app = new CQuorvinReaderApp(QLocale::c(), QDir::tempPath());
        const int32_t code =
            LoadProjectFromFile(&laid->project, laid->app.Get(), &path, kFormatAny, -1);
        if (IsFailureCode(code) || !laid->project ||
            !GetCurrentChart(*laid->project, &laid->model)) {
            return nullptr;
        }
        laid->chart = std::make_unique<CQVChart>(laid->model.Get());
        laid->chart->Rebuild();
        slot = std::move(laid);
    }
    return slot->chart.get();
}

void BM_LinePassesAnew(benchmark::State& state)
{
    CQVChart* chart = LaidChart(static_cast<int>(state.range(0)));
    if (chart == nullptr || chart->GetRootGroupBox() == nullptr) {
        state.SkipWithError("the chart did not open");
        return;
    }
    double dx = 0.01;
    for (auto _ : state) {
        state.PauseTiming();
        chart->GetRootGroupBox()->OffsetBy(dx, 0);
        dx = -dx;
        state.ResumeTiming();
        chart->RebuildLineOverlaps();
        chart->CollectAuxLineCrossings();
        benchmark::DoNotOptimize(chart->HasOverlappedSegments());
    }
    // A digest of every mark and crossing, so that two builds' results can be told apart.
    uint32_t digest = 2166136261u;
    const auto fold = [&digest](const CDRect& r) {
        for (const double v : {r.left, r.top, r.right, r.bottom}) {
            const auto bits = std::bit_cast<uint64_t>(v);
            digest = (digest ^ static_cast<uint32_t>(bits ^ (bits >> 32))) * 16777619u;
        }
    };
    for (const COverlappedRect& mark : chart->GetLineOverlaps()) {
        fold(mark.rect);
        digest = (digest ^ mark.color1 ^ (mark.color2 << 8)) * 16777619u;
    }
    size_t crossings = 0;
    for (CQVAuxLine* line : chart->GetAuxLines()) {
        if (line != nullptr) {
            for (const CDRect& r : std::as_const(*line).GetCrossings()) {
                fold(r);
            }
            crossings += std::as_const(*line).GetCrossings().size();
        }
    }
    state.counters["digest"] = static_cast<double>(digest);
    state.counters["lines"] = static_cast<double>(chart->GetAuxLines().GetCount());
    state.counters["marks"] = static_cast<double>(chart->CountLineOverlaps());
    state.counters["crossings"] = static_cast<double>(crossings);
}
BENCHMARK(BM_LinePassesAnew)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

void BM_RouteGeneratedLines(benchmark::State& state)
{
    CQVChart* chart = LaidChart(static_cast<int>(state.range(0)));
    if (chart == nullptr) {
        state.SkipWithError("the chart did not open");
        return;
    }
    for (auto _ : state) {
        chart->RouteAuxLines();
    }
    state.counters["lines"] = static_cast<double>(chart->GetAuxLines().GetCount());
}
BENCHMARK(BM_RouteGeneratedLines)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
