// The routing step of a laid-out chart (edge index, sides, routes) with lines whose ends lie far
// apart: generated charts of 1,000, 4,000 (every box indexed), 10,000 and 100,000 persons in the
// tree arrangements, with one line per 20 boxes and one line per 2 boxes, each from a box to the
// box half the chart further on in document order, the sides fixed, automatic or mixed. Reports
// the lines, the process's peak memory (run one case alone to read its own), and a digest of
// every route point so that two builds' routes can be told apart.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <bit>
#include <cstdint>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "../tests/storage/xml/ContentChartBuilder.h"
#include "BenchGui.h"
#include "BenchMemory.h"
#include "app/AppStartup.h"
#include "app/CQuorvinReaderApp.h"
#include "core/CProject.h"
#include "core/CurrentChart.h"
#include "model/XChart.h"
#include "scene/CQVAuxLine.h"
#include "scene/CQVChart.h"
#include "scene/ChartGeometry.h"
#include "storage/FileResult.h"
#include "storage/FormatIds.h"
#include "storage/ProjectEntries.h"

namespace {

using namespace ywx;

constexpr uint32_t kFarLineSeed = 20;
// Side codes of the two ends, in turn: fixed sides, automatic ones, and one of each.
constexpr int kEndSides[][2] = {{1, 2}, {5, 5}, {3, 5}, {4, 1}};

// The generated chart with its lines replaced: one per `every` boxes, from box i to box
// i + persons / 2 (wrapping), with the sides in turn.
std::string FarLineChart(int persons, int every)
{
    qvtest::CContentChartBuilder builder(kFarLineSeed);
    std::string text = builder.Generate(persons);
    const std::string open = "<qvml:auxLines>";
    const std::string close = "</qvml:auxLines>";
    const size_t from = text.find(open);
    const size_t to = text.find(close);
    if (from == std::string::npos || to == std::string::npos) {
        return text;
    }
    std::string lines = open + "\n";
    int n = 0;
    for (int i = 0; i < persons; i += every, ++n) {
        const int j = (i + persons / 2) % persons;
        const int* sides = kEndSides[n % std::size(kEndSides)];
        lines += "<qvml:auxLine positionOne=\"Record_" + std::to_string(1 + i) +
                 "\" positionTwo=\"Record_" + std::to_string(1 + j) +
                 "\" lineInfoRef=\"LineInfo_2\" edgeOne=\"" + std::to_string(sides[0]) +
                 "\" edgeTwo=\"" + std::to_string(sides[1]) + "\"/>\n";
    }
    text.replace(from, to - from, lines);
    return text;
}

// A chart read and laid out once per size and line density, kept for the whole run.
struct SFarChart {
    XPtr<CQuorvinReaderApp> app;
    XPtr<CProject> project;
    XPtr<XChart> model;
    std::unique_ptr<CQVChart> chart;
};

CQVChart* FarChart(int persons, int every)
{
    static std::map<std::pair<int, int>, std::unique_ptr<SFarChart>> charts;
    static QTemporaryDir dir;
    auto& slot = charts[{persons, every}];
    if (slot == nullptr) {
        qvbench::EnsureGuiApplication();
        StartApplication(nullptr);
        const std::string text = FarLineChart(persons, every);
        const QString path = dir.filePath(QStringLiteral("far_%1_%2.qvml").arg(persons).arg(every));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            return nullptr;
        }
        file.write(text.data(), static_cast<qint64>(text.size()));
        file.close();
        auto laid = std::make_unique<SFarChart>();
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

void BM_RouteFarLines(benchmark::State& state)
{
    const int persons = static_cast<int>(state.range(0));
    CQVChart* chart = FarChart(persons, static_cast<int>(state.range(1)));
    if (chart == nullptr) {
        state.SkipWithError("the chart did not open");
        return;
    }
    for (auto _ : state) {
        chart->RouteAuxLines();
    }
    uint32_t digest = 2166136261u;
    size_t routed = 0;
    for (CQVAuxLine* line : chart->GetAuxLines()) {
        if (line == nullptr) {
            continue;
        }
        routed += line->GetPoints().empty() ? 0 : 1;
        for (const CDPoint& p : line->GetPoints()) {
            for (const double v : {p.x, p.y}) {
                const auto bits = std::bit_cast<uint64_t>(v);
                digest = (digest ^ static_cast<uint32_t>(bits ^ (bits >> 32))) * 16777619u;
            }
        }
    }
    // The marks the layout found for the lines: crossings (boxes and earlier lines) and overlaps.
    size_t crossings = 0;
    for (CQVAuxLine* line : chart->GetAuxLines()) {
        if (line != nullptr) {
            line->ForEachCrossing([&crossings](const CDRect&) { ++crossings; });
        }
    }
    state.counters["crossings"] = static_cast<double>(crossings);
    // The process's peak so far, before the marks are counted: run one case alone for its own.
    state.counters["peakMB"] = static_cast<double>(qvbench::StatusBytes("VmHWM:")) / (1 << 20);
    state.counters["overlaps"] = static_cast<double>(chart->CountLineOverlaps());
    state.counters["lines"] = static_cast<double>(chart->GetAuxLines().GetCount());
    state.counters["routed"] = static_cast<double>(routed);
    state.counters["digest"] = static_cast<double>(digest);
    state.SetComplexityN(persons);
}
BENCHMARK(BM_RouteFarLines)
    ->ArgsProduct({{1000, 4000, 10000, 100000}, {20}})
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
BENCHMARK(BM_RouteFarLines)
    ->ArgsProduct({{1000, 4000, 10000, 100000}, {2}})
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

// What a paint of one screen's worth of the chart (10 x 8 inches where lines run) finds of the
// overlap marks: those of the lines that lie there, not the whole chart's.
void BM_FarLineOverlapsInView(benchmark::State& state)
{
    CQVChart* chart = FarChart(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    if (chart == nullptr || chart->GetRootGroupBox() == nullptr) {
        state.SkipWithError("the chart did not open");
        return;
    }
    // Around the middle of the middle line's route, where lines lie along each other.
    const std::vector<CQVAuxLine*> lines(chart->GetAuxLines().begin(), chart->GetAuxLines().end());
    CDPoint middle;
    if (!lines.empty() && lines[lines.size() / 2] != nullptr &&
        !lines[lines.size() / 2]->GetPoints().empty()) {
        const std::vector<CDPoint>& points = lines[lines.size() / 2]->GetPoints();
        middle = points[points.size() / 2];
    }
    const double x = middle.x;
    const double y = middle.y;
    const CDRect view(x - 5, y - 4, x + 5, y + 4);
    std::vector<COverlappedRect> marks;
    std::vector<SOverlapOrder> order;
    for (auto _ : state) {
        chart->CollectLineOverlaps(&view, marks, &order);
        benchmark::DoNotOptimize(marks.data());
    }
    state.counters["marks"] = static_cast<double>(marks.size());
}
BENCHMARK(BM_FarLineOverlapsInView)
    ->ArgsProduct({{10000, 100000}, {2}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
