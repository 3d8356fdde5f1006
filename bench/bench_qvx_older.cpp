#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "BenchMemory.h"
#include "BenchProject.h"
#include "BenchScales.h"
#include "OlderQvxGenerator.h"
#include "core/CProject.h"
#include "storage/CSerializer.h"
#include "storage/FileResult.h"
#include "storage/ReadFilter.h"
#include "storage/XReadBytes.h"
#include "storage/qvx/CReader.h"
#include "storage/zdx/CLoadStorage.h"

namespace {

class COlderBytesSource final : public ywx::XReadBytes {
public:
    explicit COlderBytesSource(const std::vector<uint8_t>& bytes) : m_bytes(bytes) {}
    int Read(int size, void* buffer) override
    {
        const size_t count =
            std::min(static_cast<size_t>(std::max(size, 0)), m_bytes.size() - m_at);
        std::memcpy(buffer, m_bytes.data() + m_at, count);
        m_at += count;
        return static_cast<int>(count);
    }
    bool Close(int) override { return true; }
    bool Rewind() override
    {
        m_at = 0;
        return true;
    }

private:
    const std::vector<uint8_t>& m_bytes;
    size_t m_at = 0;
};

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

// The three passes over a file of the oldest generation into a new project. Until the box tree
// is read such a file ends with "no reader" after its passes; the passes are what is measured.
int32_t ReadOlder(ywx::CProject& project, const std::vector<uint8_t>& bytes)
{
    struct SLoad {
        const std::vector<uint8_t>* bytes;
        int32_t result = -1;
    } load{&bytes};
    project.LoadFrom(
        [](ywx::XObj* target, void* context) {
            auto* load = static_cast<SLoad*>(context);
            ywx::CProject* typed = ZD5::LoadTarget(target);
            COlderBytesSource source(*load->bytes);
            ywx::XPtr<ywx::CReadFilter> filter(new ywx::CReadFilter(&source, 10));
            ywx::XPtr<ywx::XDataReader> reader;
            ywx::CSerializer registry;
            if (!typed || !QVX::CreateProjectReader(*filter, reader, -1, registry)) {
                return false;
            }
            load->result = reader->Read(*typed);
            return load->result == ywx::kFileOk;
        },
        &load);
    return load.result;
}

}  // namespace

// Tables, field definitions, the chart group and titles of a generated file: 29 fields, 30
// fonts, a fill and a box layout per 100 persons and one fill of 4 MB.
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
        const int32_t result = ReadOlder(*project, bytes);
        peak = qvbench::PeakMegabytesSince(before);
        if (result != ywx::kFileOk && result != ywx::kFileNoReaderOrWriter) {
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
