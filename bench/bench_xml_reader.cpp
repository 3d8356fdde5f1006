#include <benchmark/benchmark.h>

#include <QByteArray>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>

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

// Resident and peak resident memory of the process in bytes, from the kernel's status file.
long StatusBytes(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const size_t keyLength = std::strlen(key);
    while (std::getline(status, line)) {
        if (line.compare(0, keyLength, key) == 0) {
            return std::stol(line.substr(keyLength + 1)) * 1024;
        }
    }
    return 0;
}

// Starts a new peak: the kernel resets the high-water mark to the current resident size.
void ResetPeak()
{
    if (FILE* refs = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", refs);
        std::fclose(refs);
    }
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
        ResetPeak();
        const long before = StatusBytes("VmRSS:");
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
        const long peak = StatusBytes("VmHWM:");
        peakRatio = static_cast<double>(peak - before) / static_cast<double>(text.size());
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
