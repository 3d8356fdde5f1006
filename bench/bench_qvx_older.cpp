#include <benchmark/benchmark.h>

#include "BenchChartLoad.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "BenchMemory.h"
#include "BenchProject.h"
#include "BenchScales.h"
#include "OlderQvxGenerator.h"
#include "core/CProject.h"
#include "entities/XChSubChart.h"
#include "storage/CSerializer.h"
#include "storage/DesignApplier.h"
#include "storage/FileResult.h"
#include "storage/ReadFilter.h"
#include "storage/XReadBytes.h"
#include "storage/qvx/CReader.h"
#include "storage/zdx/CLoadStorage.h"

namespace {

const std::vector<uint8_t>& OlderFile(int persons)
{
    static std::map<int, std::vector<uint8_t>> files;
    auto it = files.find(persons);
    if (it == files.end()) {
        qvbench::SOlderQvxShape shape;
        shape.persons = persons;
        it = files.emplace(persons, qvbench::OlderQvxFile(shape, 42)).first;
    }
    return it->second;
}

}  // namespace

// A whole generated file end to end: 29 fields, 30 fonts, a fill and a box layout per 100
// persons and one fill of 4 MB, then the box tree (eight subordinates a manager, 29 values a
// box, a picture per 100 boxes), free objects and lines. Box keys are 16-bit, so the largest
// scale holds 65,534 boxes.
static void BM_QvxOlderTablesRead(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = OlderFile(static_cast<int>(state.range(0)));
    qvbench::CBenchProjects projects;
    double peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ywx::XPtr<ywx::CProject> project = projects.Make();
        state.ResumeTiming();
        qvbench::ResetPeak();
        const long before = qvbench::StatusBytes("VmRSS:");
        const int32_t result = qvbench::ReadOlderProjectBytes(*project, bytes);
        peak = qvbench::PeakMegabytesSince(before);
        if (result != ywx::kFileOk) {
            state.SkipWithError("the read failed");
            break;
        }
        state.PauseTiming();
        project = {};
        state.ResumeTiming();
    }
    state.counters["peak_MB"] = peak;
    state.counters["file_KB"] = static_cast<double>(bytes.size()) / 1024.0;
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_QvxOlderTablesRead)->Apply(qvbench::ChartScales)->Iterations(1);

// A chain of boxes as deep as the 16-bit keys allow, read end to end.
static void BM_QvxOlderDeepChain(benchmark::State& state)
{
    static const std::vector<uint8_t> bytes = qvbench::OlderQvxChain(0xFFFF);
    qvbench::CBenchProjects projects;
    double peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ywx::XPtr<ywx::CProject> project = projects.Make();
        state.ResumeTiming();
        qvbench::ResetPeak();
        const long before = qvbench::StatusBytes("VmRSS:");
        if (qvbench::ReadOlderProjectBytes(*project, bytes) != ywx::kFileOk) {
            state.SkipWithError("the read failed");
            break;
        }
        peak = qvbench::PeakMegabytesSince(before);
        state.PauseTiming();
        project = {};
        state.ResumeTiming();
    }
    state.counters["peak_MB"] = peak;
    state.counters["depth"] = 0xFFFF;
}
BENCHMARK(BM_QvxOlderDeepChain)->Iterations(1)->Unit(benchmark::kMillisecond);

// The level designs rebuilt from a chart's boxes, on a wide chart (every box below the top
// box) and on a deep one (one chain).
static void BM_ApplyDesignToSelection(benchmark::State& state)
{
    const bool deep = state.range(1) != 0;
    const int boxes = static_cast<int>(std::min<int64_t>(state.range(0), 0xFFFE));
    std::vector<uint8_t> bytes;
    if (deep) {
        bytes = qvbench::OlderQvxChain(boxes);
    } else {
        qvbench::SOlderQvxShape shape;
        shape.persons = boxes;
        shape.fields = 2;
        shape.largeFillBytes = 0;
        shape.fanOut = boxes;
        bytes = qvbench::OlderQvxFile(shape, 7);
    }
    qvbench::CBenchProjects projects;
    ywx::XPtr<ywx::CProject> project = projects.Make();
    if (qvbench::ReadOlderProjectBytes(*project, bytes) != ywx::kFileOk) {
        state.SkipWithError("the read failed");
        return;
    }
    ywx::XPtr<ywx::XChSubChart> subChart;
    project->GetMainSubChart(&subChart);
    double peak = 0;
    for (auto _ : state) {
        qvbench::ResetPeak();
        const long before = qvbench::StatusBytes("VmRSS:");
        ywx::CDoingScope doing(project.Get());
        if (!ywx::ApplyDesignToSelection(subChart.Get(), nullptr, nullptr, 0)) {
            state.SkipWithError("the designs were not applied");
            break;
        }
        peak = qvbench::PeakMegabytesSince(before);
    }
    state.counters["peak_MB"] = peak;
    state.counters["boxes"] = boxes;
    state.SetComplexityN(boxes);
}
BENCHMARK(BM_ApplyDesignToSelection)
    ->ArgsProduct({{1000, 10000, 100000}, {0, 1}})
    ->ArgNames({"boxes", "deep"})
    ->Unit(benchmark::kMillisecond);
