/*
 * Times saving a chart in the oldest format, alone and together with reading the result back, and
 * records peak memory. SourceFile generates the input once per scale, and each benchmark loads it
 * into a project before its loop starts. SaveOldest then runs the writer over that project into a
 * memory filter, so no output file is involved. The round trip passes those bytes to a new project
 * in each iteration.
 */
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
#include "core/XIterator.h"
#include "storage/CSerializer.h"
#include "storage/FileResult.h"
#include "storage/ReadFilter.h"
#include "storage/XReadBytes.h"
#include "storage/XSaveFilter.h"
#include "storage/qvx/CReader.h"
#include "storage/qvx/CWriter.h"
#include "storage/zdx/CLoadStorage.h"

namespace {

// The bytes a writer writes, in memory.
class CSaveMemoryFilter final : public ywx::CObj, public ywx::XSaveFilter {
public:
    // Succeeds with an empty iterator, so a caller has to test the pointer as well as the result.
    bool GetObjectsOfType(int32_t, ywx::XPtr<ywx::XIterator>& out) override
    {
        out.ResetObjectPtr();
        return true;
    }
    XObj* GetProject() override { return nullptr; }
    int Write(const void* data, int size) override
    {
        const auto* bytes = static_cast<const uint8_t*>(data);
        // Appends, so successive calls build up the file in the order they were written.
        m_bytes.insert(m_bytes.end(), bytes, bytes + size);
        return size;
    }
    std::vector<uint8_t> m_bytes;
};

// The body is written only if Start succeeds. On failure, out still receives whatever reached the
// filter, so callers must check the result before using it.
int32_t SaveOldest(ywx::CProject& project, std::vector<uint8_t>& out)
{
    ywx::XPtr<CSaveMemoryFilter> filter(new CSaveMemoryFilter);
    ywx::XPtr<QVX::CWriter> writer(new QVX::CWriter(filter.Get(), 1));
    int32_t result = writer->Start(0);
    if (result == ywx::kFileOk) {
        result = writer->Write(project);
    }
    // Takes the buffer without copying it. This must happen before the filter's last reference
    // goes at the end of the function.
    out = std::move(filter->m_bytes);
    return result;
}

// A generated chart of the oldest generation: 29 fields, 30 fonts (what the font group of a file
// holds), 1,000 distinct fills and box layouts, eight subordinates a manager. Box numbers are
// 16-bit, so the largest scale holds 65,534 boxes.
const std::vector<uint8_t>& SourceFile(int persons)
{
    // References to map elements stay valid when later scales are added, so returning one is
    // sound.
    static std::map<int, std::vector<uint8_t>> files;
    auto it = files.find(persons);
    if (it == files.end()) {
        qvbench::SOlderQvxShape shape;
        shape.persons = persons;
        // Integer division gives 0 below 1,000 persons, hence the lower bound: 500 persons use 1,
        // while 65,534 use 65.
        shape.personsPerTable = std::max(1, persons / 1000);
        shape.largeFillBytes = 0;
        it = files.emplace(persons, qvbench::OlderQvxFile(shape, 11)).first;
    }
    return it->second;
}

}  // namespace

// A format-1 save of the whole chart: numbering by content, the box tree, every value.
static void BM_QvxOldestSave(benchmark::State& state)
{
    qvbench::CBenchProjects projects;
    ywx::XPtr<ywx::CProject> project = projects.Make();
    if (qvbench::ReadOlderProjectBytes(*project, SourceFile(static_cast<int>(state.range(0)))) !=
        ywx::kFileOk) {
        state.SkipWithError("the source could not be read");
        return;
    }
    double peak = 0;
    size_t size = 0;
    for (auto _ : state) {
        // Peak and baseline are taken afresh here, after the source was loaded, so the loading
        // does not count towards the save.
        qvbench::ResetPeak();
        const long before = qvbench::StatusBytes("VmRSS:");
        std::vector<uint8_t> bytes;
        if (SaveOldest(*project, bytes) != ywx::kFileOk) {
            state.SkipWithError("the save failed");
            break;
        }
        peak = qvbench::PeakMegabytesSince(before);
        size = bytes.size();
    }
    state.counters["peak_MB"] = peak;
    state.counters["file_KB"] = static_cast<double>(size) / 1024.0;
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_QvxOldestSave)->Apply(qvbench::ChartScales)->Iterations(1);

// The save and the read of what it wrote into a new project.
static void BM_QvxOldestSaveAndRead(benchmark::State& state)
{
    qvbench::CBenchProjects projects;
    ywx::XPtr<ywx::CProject> project = projects.Make();
    if (qvbench::ReadOlderProjectBytes(*project, SourceFile(static_cast<int>(state.range(0)))) !=
        ywx::kFileOk) {
        state.SkipWithError("the source could not be read");
        return;
    }
    double peak = 0;
    for (auto _ : state) {
        // Creating the target project is kept off the clock.
        state.PauseTiming();
        ywx::XPtr<ywx::CProject> target = projects.Make();
        state.ResumeTiming();
        qvbench::ResetPeak();
        const long before = qvbench::StatusBytes("VmRSS:");
        std::vector<uint8_t> bytes;
        // A failed save short-circuits the condition, so incomplete bytes are never read.
        if (SaveOldest(*project, bytes) != ywx::kFileOk ||
            qvbench::ReadOlderProjectBytes(*target, bytes) != ywx::kFileOk) {
            state.SkipWithError("the save or the read failed");
            break;
        }
        peak = qvbench::PeakMegabytesSince(before);
        state.PauseTiming();
        // Drops the reference while the clock is stopped; left to the end of the scope, the
        // release would be timed.
        target = {};
        state.ResumeTiming();
    }
    state.counters["peak_MB"] = peak;
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_QvxOldestSaveAndRead)->Apply(qvbench::ChartScales)->Iterations(1);
