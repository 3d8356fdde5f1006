#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <algorithm>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BenchArguments.h"
#include "BenchMemory.h"
#include "ChartXmlGenerator.h"
#include "storage/xml/CSerializerModule.h"
#include "storage/xml/CXmlReadContext.h"
#include "storage/xml/CXmlTree.h"
#include "storage/xml/ChartXmlParse.h"

namespace {

const std::string& Chart(int persons)
{
    static std::map<int, std::string> charts;
    auto it = charts.find(persons);
    if (it == charts.end()) {
        it = charts.emplace(persons, qvbench::CChartXmlGenerator(42).Generate(persons)).first;
    }
    return it->second;
}

}  // namespace

// The whole front of a .qvml read: recognise, copy the source, parse and validate in one
// streaming pass into the compact tree, then read every style list. peak_per_file is the
// memory the read adds at its peak over the size of the file (the copy of the source counts).
static void BM_QvmlReadStyleLists(benchmark::State& state)
{
    const std::string& text = Chart(static_cast<int>(state.range(0)));
    double peakRatio = 0;
    for (auto _ : state) {
        qvbench::ResetPeak();
        const long before = qvbench::StatusBytes("VmRSS:");
        const auto* head = reinterpret_cast<const uint8_t*>(text.data());
        if (!QVML::LooksLikeXmlChart(head, static_cast<int>(text.size()))) {
            state.SkipWithError("not recognised");
            break;
        }
        QByteArray source(text.data(), static_cast<qsizetype>(text.size()));
        QVML::CXmlTree tree;
        const QVML::SParseResult parsed = QVML::ParseChartXml(source, &tree);
        source = QByteArray();
        if (parsed.outcome != QVML::EParseOutcome::kChart) {
            state.SkipWithError("not a chart");
            break;
        }
        QVML::CXmlReadContext context(tree, nullptr, nullptr);
        context.ReadStyleLists();
        benchmark::DoNotOptimize(context.DefaultCharset());
        const long peak = qvbench::StatusBytes("VmHWM:");
        // The largest is the first iteration's: later ones reuse the heap pages it left behind.
        peakRatio = std::max(peakRatio,
                             static_cast<double>(peak - before) / static_cast<double>(text.size()));
    }
    state.counters["file_MB"] = static_cast<double>(text.size()) / (1024.0 * 1024.0);
    state.counters["peak_per_file"] = peakRatio;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_QvmlReadStyleLists)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

namespace {

// The file in pieces of the size the reader copies a source in, each of its own allocation as
// the reader's are.
std::vector<QByteArray> ReadChartPieces(const QString& path)
{
    constexpr qint64 kPiece = 65536;
    std::vector<QByteArray> pieces;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return pieces;
    }
    for (;;) {
        QByteArray piece(kPiece, Qt::Uninitialized);
        const qint64 got = file.read(piece.data(), kPiece);
        if (got <= 0) {
            break;
        }
        piece.truncate(got);
        pieces.push_back(std::move(piece));
    }
    return pieces;
}

}  // namespace

// The parse a read of the chart file of --chart FILE waits for, on its own: the file's pieces
// parsed and validated into a tree that a reader could walk while it grows, as the reader's parse
// thread builds it. parse_cpu_ms is the thread's processor time.
void qvbench::RegisterChartParseBenchmark(const QString& path)
{
    benchmark::RegisterBenchmark(
        "BM_ParseChartFile",
        [path](benchmark::State& state) {
            for (auto _ : state) {
                state.PauseTiming();
                std::vector<QByteArray> pieces = ReadChartPieces(path);
                if (pieces.empty()) {
                    state.SkipWithError("the chart file cannot be read");
                    break;
                }
                QVML::CXmlTree tree;
                tree.BeginStreaming();
                timespec cpuStart{};
                clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpuStart);
                state.ResumeTiming();
                const QVML::SParseResult parsed = QVML::ParseChartXmlReleasing(pieces, &tree);
                state.PauseTiming();
                timespec cpuEnd{};
                clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpuEnd);
                tree.EndStreaming(parsed.outcome == QVML::EParseOutcome::kChart);
                if (parsed.outcome != QVML::EParseOutcome::kChart) {
                    state.SkipWithError("not a chart");
                    break;
                }
                state.counters["parse_cpu_ms"] =
                    static_cast<double>(cpuEnd.tv_sec - cpuStart.tv_sec) * 1e3 +
                    static_cast<double>(cpuEnd.tv_nsec - cpuStart.tv_nsec) / 1e6;
                state.counters["nodes"] = static_cast<double>(tree.NodeCount());
                state.ResumeTiming();
            }
        })
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
}
