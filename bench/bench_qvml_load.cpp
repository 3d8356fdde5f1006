#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "../tests/storage/xml/ContentChartBuilder.h"
#include "BenchMemory.h"
#include "BenchProject.h"
#include "BenchScales.h"
#include "core/CProject.h"
#include "entities/XChSubChart.h"
#include "model/CPosition.h"
#include "storage/CSerializer.h"
#include "storage/FileReadBytes.h"
#include "storage/FileResult.h"
#include "storage/ReadFilter.h"
#include "storage/xml/CReader.h"
#include "storage/xml/CSerializerModule.h"

namespace {

// The boxes of the project's main chart, counted without recursion.
size_t CountBoxes(ywx::CProject& project)
{
    ywx::XPtr<ywx::XChSubChart> subChart;
    if (!project.GetMainSubChart(&subChart) || !subChart) {
        return 0;
    }
    std::vector<ywx::CPosition*> pending;
    if (auto* root = dynamic_cast<ywx::CPosition*>(subChart->GetRootPosition())) {
        pending.push_back(root);
    }
    size_t count = 0;
    while (!pending.empty()) {
        ywx::CPosition* position = pending.back();
        pending.pop_back();
        for (ywx::CPosition* child : position->Children()) {
            pending.push_back(child);
            ++count;
        }
    }
    return count;
}

// Opens the file as the document's open does: the project is cleared and the chart reader runs
// inside the load's edit. Answers the reader's result.
int32_t LoadFile(ywx::CProject& project, const QString& path)
{
    struct SLoad {
        QString path;
        int32_t result = -1;
    } load{path};
    project.LoadFrom(
        [](ywx::XObj* target, void* context) {
            auto* load = static_cast<SLoad*>(context);
            auto* typed = dynamic_cast<ywx::CProject*>(target);
            ywx::CFileReadBytes source(load->path, true);
            ywx::XPtr<ywx::CReadFilter> filter(
                new ywx::CReadFilter(&source, QVML::CSerializerModule::kHeaderSize));
            ywx::XPtr<ywx::XDataReader> reader;
            ywx::CSerializer registry;
            if (!typed || !QVML::CreateChartReader(*filter, reader, 4, registry)) {
                return false;
            }
            load->result = reader->Read(*typed);
            return ywx::IsFileSuccess(load->result);
        },
        &load);
    return load.result;
}

// A generated chart of the size (a deep chain of that depth), written once to a temporary file.
const QString& ChartFile(int persons, bool chain = false)
{
    static std::map<std::pair<int, bool>, QString> files;
    auto it = files.find({persons, chain});
    if (it == files.end()) {
        const std::string text = chain ? qvtest::CContentChartBuilder::DeepChain(persons)
                                       : qvtest::CContentChartBuilder(42).Generate(persons);
        const QString path = QDir::temp().filePath(
            QStringLiteral("qv_bench_load_%1%2.qvml").arg(persons).arg(chain ? "_chain" : ""));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(text.data(), static_cast<qint64>(text.size()));
        }
        it = files.emplace(std::make_pair(persons, chain), path).first;
    }
    return it->second;
}

}  // namespace

// Opening a generated .qvml chart from its file: parse, style lists, field definitions,
// people, both hierarchy passes, free objects and lines into a new project. peak_MB is the
// memory the open adds at its peak, the project included.
static void LoadProjectFromFile(benchmark::State& state, bool chain)
{
    const QString& path = ChartFile(static_cast<int>(state.range(0)), chain);
    qvbench::CBenchProjects projects;
    double peak = 0;
    size_t boxes = 0;
    for (auto _ : state) {
        ywx::XPtr<ywx::CProject> project = projects.Make();
        qvbench::ResetPeak();
        const long before = qvbench::StatusBytes("VmRSS:");
        const int32_t result = LoadFile(*project, path);
        peak = static_cast<double>(qvbench::StatusBytes("VmHWM:") - before) / (1024.0 * 1024.0);
        if (!ywx::IsFileSuccess(result) || CountBoxes(*project) == 0) {
            state.SkipWithError("the chart did not load");
            break;
        }
        state.PauseTiming();
        boxes = CountBoxes(*project);
        project = {};
        state.ResumeTiming();
    }
    state.counters["peak_MB"] = peak;
    state.counters["boxes"] = static_cast<double>(boxes);
    state.SetComplexityN(state.range(0));
}

static void BM_LoadProjectFromFile(benchmark::State& state)
{
    LoadProjectFromFile(state, false);
}
BENCHMARK(BM_LoadProjectFromFile)->Apply(qvbench::ChartScales)->Iterations(1);

// The same open of a chain as deep as it is long: no pass may recurse per level.
static void BM_LoadProjectFromFileChain(benchmark::State& state)
{
    LoadProjectFromFile(state, true);
}
BENCHMARK(BM_LoadProjectFromFileChain)->Apply(qvbench::ChartScales)->Iterations(1);
