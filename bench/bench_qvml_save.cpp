#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QString>
#include <string>

#include "../tests/storage/xml/ContentChartBuilder.h"
#include "BenchChartLoad.h"
#include "BenchMemory.h"
#include "BenchProject.h"
#include "BenchScales.h"
#include "ChartXmlGenerator.h"
#include "core/CProject.h"
#include "storage/FileResult.h"
#include "storage/FormatIds.h"
#include "storage/xml/CWriter.h"

namespace {

// Saving a chart as a .qvml file, as the document's save does: the project is copied down to
// the format's version, checked, written section by section and handed to the file in one
// write. The chart is read first from a generated document (or a chain as deep as it is long,
// which no walk of the writer may recurse through). file_MB is the size of the file; peak_MB
// is how far the save raises the memory above what the project takes.
void SaveChartFile(benchmark::State& state, bool chain)
{
    const int persons = static_cast<int>(state.range(0));
    const std::string text = chain ? qvtest::CContentChartBuilder::DeepChain(persons)
                                   : qvbench::CChartXmlGenerator(42).Generate(persons);
    qvbench::CBenchProjects projects;
    ywx::XPtr<ywx::CProject> project = projects.Make();
    if (!qvbench::LoadChartText(*project, text)) {
        state.SkipWithError("the chart did not load");
        return;
    }
    const QString path = QDir::temp().filePath(
        QStringLiteral("qv_bench_save_%1%2.qvml").arg(persons).arg(chain ? "_chain" : ""));
    double peak = 0;
    for (auto _ : state) {
        qvbench::ResetPeak();
        const long before = qvbench::StatusBytes("VmRSS:");
        const int32_t result = project->SaveToFile(&path, ywx::kFormatByExtension);
        peak = qvbench::PeakMegabytesSince(before);
        if (result != ywx::kFileOk) {
            state.SkipWithError("the chart was not saved");
            break;
        }
    }
    state.counters["file_MB"] = static_cast<double>(QFileInfo(path).size()) / (1024.0 * 1024.0);
    state.counters["peak_MB"] = peak;
    qvbench::ReportChartBoxes(state);
    QDir().remove(path);
}

// The writer alone on the same charts: the document built and serialised, no copy and no file.
void BuildChartDocument(benchmark::State& state, bool chain)
{
    const int persons = static_cast<int>(state.range(0));
    const std::string text = chain ? qvtest::CContentChartBuilder::DeepChain(persons)
                                   : qvbench::CChartXmlGenerator(42).Generate(persons);
    qvbench::CBenchProjects projects;
    ywx::XPtr<ywx::CProject> project = projects.Make();
    if (!qvbench::LoadChartText(*project, text)) {
        state.SkipWithError("the chart did not load");
        return;
    }
    double peak = 0;
    double size = 0;
    for (auto _ : state) {
        qvbench::ResetPeak();
        const long before = qvbench::StatusBytes("VmRSS:");
        QByteArray bytes;
        const int32_t result = QV4::BuildChartDocument(*project, bytes);
        peak = qvbench::PeakMegabytesSince(before);
        size = static_cast<double>(bytes.size()) / (1024.0 * 1024.0);
        if (result != ywx::kFileOk) {
            state.SkipWithError("the document was not built");
            break;
        }
    }
    state.counters["file_MB"] = size;
    state.counters["peak_MB"] = peak;
    qvbench::ReportChartBoxes(state);
}

}  // namespace

static void BM_BuildChartDocument(benchmark::State& state)
{
    BuildChartDocument(state, false);
}
BENCHMARK(BM_BuildChartDocument)->Apply(qvbench::ChartScales)->Iterations(1);

static void BM_BuildChartDocumentChain(benchmark::State& state)
{
    BuildChartDocument(state, true);
}
BENCHMARK(BM_BuildChartDocumentChain)->Apply(qvbench::ChartScales)->Iterations(1);

static void BM_SaveChartFile(benchmark::State& state)
{
    SaveChartFile(state, false);
}
BENCHMARK(BM_SaveChartFile)->Apply(qvbench::ChartScales)->Iterations(1);

static void BM_SaveChartFileChain(benchmark::State& state)
{
    SaveChartFile(state, true);
}
BENCHMARK(BM_SaveChartFileChain)->Apply(qvbench::ChartScales)->Iterations(1);
