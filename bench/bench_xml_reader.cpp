#include <benchmark/benchmark.h>

#include <QByteArray>
#include <algorithm>
#include <map>
#include <memory>
#include <string>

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
