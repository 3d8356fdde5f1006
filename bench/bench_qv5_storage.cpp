/*
 * Times writing a project as an object-storage document and reading such a document back, with the
 * peak memory of each. Both benchmarks load the same generated chart text into a source project
 * and share WriteQv5, which collects the writer's output in memory instead of a file. The write
 * benchmark keeps only the document's size, while the read benchmark replays the document into a
 * new project. A failed step ends the benchmark with an error.
 */
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <map>
#include <string>

#include "BenchChartLoad.h"
#include "BenchMemory.h"
#include "BenchProject.h"
#include "BenchScales.h"
#include "ChartXmlGenerator.h"
#include "core/CProject.h"
#include "storage/FileResult.h"
#include "storage/XSaveFilter.h"
#include "storage/xml/Qv5Read.h"
#include "storage/xml/Qv5Writer.h"

namespace {

// Keeps the document a writer hands over.
class CQv5BenchFilter final : public ywx::CObj, public ywx::XSaveFilter {
public:
    bool GetObjectsOfType(int32_t, ywx::XPtr<ywx::XIterator>& out) override
    {
        out.ResetObjectPtr();
        return true;
    }
    XObj* GetProject() override { return nullptr; }
    // Copies the data, so the caller's buffer may go afterwards. It replaces what was kept before:
    // calls of 10 and then 4 bytes leave 4.
    int Write(const void* data, int size) override
    {
        bytes = QByteArray(static_cast<const char*>(data), size);
        return size;
    }
    QByteArray bytes;
};

// Generates the text for a size once and keeps it for the whole run. The returned reference stays
// valid when other sizes are added, since a std::map does not move its elements.
const std::string& GeneratedChart(int persons)
{
    static std::map<int, std::string> texts;
    auto it = texts.find(persons);
    if (it == texts.end()) {
        it = texts.emplace(persons, qvbench::CChartXmlGenerator(42).Generate(persons)).first;
    }
    return it->second;
}

// The object-storage document of a project: the walk, the three buffers and their join.
bool WriteQv5(ywx::CProject& project, QByteArray& out)
{
    ywx::XPtr<CQv5BenchFilter> filter(new CQv5BenchFilter);
    ywx::XPtr<QV5::CWriter> writer(new QV5::CWriter(filter.Get()));
    const bool written = writer->Write(project) == 0;
    // The bytes are handed over even when the write failed, so callers must go by the return
    // value. A write that reports 0 but delivered nothing also counts as failed.
    out = filter->bytes;
    return written && !out.isEmpty();
}

}  // namespace

// Writing a generated project as an object-storage document. peak_MB is what the write adds at
// its peak.
static void BM_Qv5Write(benchmark::State& state)
{
    qvbench::CBenchProjects projects;
    ywx::XPtr<ywx::CProject> project = projects.Make();
    if (!qvbench::LoadChartText(*project, GeneratedChart(static_cast<int>(state.range(0))))) {
        state.SkipWithError("the chart did not load");
        return;
    }
    double peak = 0;
    qsizetype bytes = 0;
    for (auto _ : state) {
        QByteArray document;
        qvbench::ResetPeak();
        // The baseline is taken right before the write, so the loaded project is not part of the
        // peak.
        const long before = qvbench::StatusBytes("VmRSS:");
        if (!WriteQv5(*project, document)) {
            state.SkipWithError("the write failed");
            break;
        }
        peak = qvbench::PeakMegabytesSince(before);
        bytes = document.size();
    }
    state.counters["peak_MB"] = peak;
    state.counters["file_KB"] = static_cast<double>(bytes) / 1024.0;
    qvbench::ReportChartBoxes(state);
}
BENCHMARK(BM_Qv5Write)->Apply(qvbench::ChartScales)->Iterations(1);

// Replaying the document into a new project: the parse, the walk and the load storage.
static void BM_Qv5Read(benchmark::State& state)
{
    qvbench::CBenchProjects projects;
    QByteArray document;
    {
        ywx::XPtr<ywx::CProject> source = projects.Make();
        if (!qvbench::LoadChartText(*source, GeneratedChart(static_cast<int>(state.range(0)))) ||
            !WriteQv5(*source, document)) {
            state.SkipWithError("no document to read");
            return;
        }
    }
    double peak = 0;
    for (auto _ : state) {
        // Making the empty project counts towards the time but not the peak, whose baseline is
        // taken after it.
        ywx::XPtr<ywx::CProject> project = projects.Make();
        qvbench::ResetPeak();
        const long before = qvbench::StatusBytes("VmRSS:");
        if (QV5::ReadObjectStorage(document, *project) != ywx::kFileOk) {
            state.SkipWithError("the read failed");
            break;
        }
        peak = qvbench::PeakMegabytesSince(before);
        // The release of the loaded project is kept out of the read time.
        state.PauseTiming();
        project = {};
        state.ResumeTiming();
    }
    state.counters["peak_MB"] = peak;
    qvbench::ReportChartBoxes(state);
}
BENCHMARK(BM_Qv5Read)->Apply(qvbench::ChartScales)->Iterations(1);
