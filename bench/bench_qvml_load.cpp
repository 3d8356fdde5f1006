#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QString>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "../tests/storage/xml/ContentChartBuilder.h"
#include "BenchGui.h"
#include "BenchMemory.h"
#include "BenchProject.h"
#include "BenchScales.h"
#include "app/AppStartup.h"
#include "app/CQuorvinReaderApp.h"
#include "core/CProject.h"
#include "entities/XChSubChart.h"
#include "model/CPosition.h"
#include "storage/CSerializer.h"
#include "storage/FileReadBytes.h"
#include "storage/FileResult.h"
#include "storage/FormatIds.h"
#include "storage/ProjectEntries.h"
#include "storage/ReadFilter.h"
#include "storage/xml/CReader.h"
#include "storage/xml/CSerializerModule.h"
#include "storage/zdx/CLoadStorage.h"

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
            auto* typed = ZD5::LoadTarget(target);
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

enum class EChartShape { kGenerated, kChain, kMixed };

// A generated chart of the size (a deep chain of that depth; or mixed arrangements, as the
// end-to-end benchmark opens), written once to a temporary file.
const QString& ChartFile(int persons, EChartShape shape)
{
    static std::map<std::pair<int, EChartShape>, QString> files;
    auto it = files.find({persons, shape});
    if (it == files.end()) {
        std::string text;
        if (shape == EChartShape::kChain) {
            text = qvtest::CContentChartBuilder::DeepChain(persons);
        } else {
            qvtest::CContentChartBuilder builder(42);
            builder.SetMixedArrangements(shape == EChartShape::kMixed);
            text = builder.Generate(persons);
        }
        static constexpr const char* kSuffixes[] = {"", "_chain", "_mixed"};
        const QString path = QDir::temp().filePath(QStringLiteral("qv_bench_load_%1%2.qvml")
                                                       .arg(persons)
                                                       .arg(kSuffixes[static_cast<int>(shape)]));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(text.data(), static_cast<qint64>(text.size()));
        }
        it = files.emplace(std::make_pair(persons, shape), path).first;
    }
    return it->second;
}

}  // namespace

// Opening a generated .qvml chart from its file: parse, style lists, field definitions,
// people, both hierarchy passes, free objects and lines into a new project. peak_MB is the
// memory the open adds at its peak, the project included.
static void LoadProjectFromFile(benchmark::State& state, bool chain)
{
    const QString& path = ChartFile(static_cast<int>(state.range(0)),
                                    chain ? EChartShape::kChain : EChartShape::kGenerated);
    qvbench::CBenchProjects projects;
    double peak = 0;
    size_t boxes = 0;
    for (auto _ : state) {
        ywx::XPtr<ywx::CProject> project = projects.Make();
        qvbench::ResetPeak();
        const long before = qvbench::StatusBytes("VmRSS:");
        const int32_t result = LoadFile(*project, path);
        peak = qvbench::PeakMegabytesSince(before);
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

// The program's open of a chart file (LoadProjectFromFile, the mixed chart of the end-to-end
// benchmark) and, apart, the release of the project it made: load_ms, release_ms and the peak
// memory the open adds.
static void BM_OpenAndReleaseChartFile(benchmark::State& state)
{
    const QString& path = ChartFile(static_cast<int>(state.range(0)), EChartShape::kMixed);
    // The program's open runs with a GUI application and the program's services, as in the
    // end-to-end benchmark.
    qvbench::EnsureGuiApplication();
    ywx::StartApplication(nullptr);
    ywx::XPtr<ywx::CQuorvinReaderApp> app(
        new ywx::CQuorvinReaderApp(QLocale::c(), QDir::tempPath()));
    double loadMs = 0;
    double releaseMs = 0;
    double peak = 0;
    for (auto _ : state) {
        ywx::XPtr<ywx::CProject> project;
        qvbench::ResetPeak();
        const long before = qvbench::StatusBytes("VmRSS:");
        QElapsedTimer timer;
        timer.start();
        const int32_t result =
            ywx::LoadProjectFromFile(&project, app.Get(), &path, ywx::kFormatAny, -1);
        loadMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        peak = qvbench::PeakMegabytesSince(before);
        if (!ywx::IsFileSuccess(result) || !project || CountBoxes(*project) == 0) {
            state.SkipWithError("the chart did not load");
            break;
        }
        timer.restart();
        project = {};
        releaseMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    }
    state.counters["load_ms"] = loadMs;
    state.counters["release_ms"] = releaseMs;
    state.counters["peak_MB"] = peak;
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_OpenAndReleaseChartFile)->Apply(qvbench::ChartScales)->Iterations(1);

namespace {

// A generated chart of 60 people whose second box layout, shown by one box, has cells - 1 rows
// of one cell and one row of cells cells: a file of a few hundred kilobytes that, taken as it
// says, asks for a grid of cells x cells.
const QString& HugeGridChartFile(int cells, qint64& bytes)
{
    static std::map<int, std::pair<QString, qint64>> files;
    auto it = files.find(cells);
    if (it == files.end()) {
        qvtest::CContentChartBuilder builder(42);
        std::string text = builder.Generate(60);
        const std::string rows =
            "<qvml:labelRow><qvml:labelCell fieldDefRef=\"FieldDef_1\"/></qvml:labelRow>"
            "<qvml:labelRow><qvml:labelCell fieldDefRef=\"FieldDef_3\"/></qvml:labelRow>";
        std::string grid = "<qvml:labelRow><qvml:labelCell fieldDefRef=\"FieldDef_1\"/>";
        for (int i = 1; i < cells; ++i) {
            grid += "<qvml:labelCell/>";
        }
        grid += "</qvml:labelRow>";
        for (int i = 1; i < cells; ++i) {
            grid += "<qvml:labelRow><qvml:labelCell fieldDefRef=\"FieldDef_3\"/></qvml:labelRow>";
        }
        const size_t at = text.find(rows);
        if (at != std::string::npos) {
            text.replace(at, rows.size(), grid);
        }
        // One box shows the layout; the others show the plain one.
        const std::string huge = "boxLayoutRef=\"LayoutInfo_2\"";
        const std::string plain = "boxLayoutRef=\"LayoutInfo_1\"";
        size_t ref = text.find(huge);
        if (ref != std::string::npos) {
            ref = text.find(huge, ref + huge.size());
        }
        for (; ref != std::string::npos; ref = text.find(huge, ref + plain.size())) {
            text.replace(ref, huge.size(), plain);
        }
        const QString path =
            QDir::temp().filePath(QStringLiteral("qv_bench_huge_grid_%1.qvml").arg(cells));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(text.data(), static_cast<qint64>(text.size()));
        }
        it = files.emplace(cells, std::make_pair(path, static_cast<qint64>(text.size()))).first;
    }
    bytes = it->second.second;
    return it->second.first;
}

}  // namespace

// Reading a chart whose box layout asks for a grid far larger than a box can show: the read
// keeps the grid within the rows and columns a box can have.
static void BM_LoadChartWithAHugeBoxLayout(benchmark::State& state)
{
    qint64 bytes = 0;
    const QString& path = HugeGridChartFile(static_cast<int>(state.range(0)), bytes);
    qvbench::CBenchProjects projects;
    double peak = 0;
    for (auto _ : state) {
        ywx::XPtr<ywx::CProject> project = projects.Make();
        qvbench::ResetPeak();
        const long before = qvbench::StatusBytes("VmRSS:");
        const int32_t result = LoadFile(*project, path);
        peak = qvbench::PeakMegabytesSince(before);
        if (!ywx::IsFileSuccess(result) || CountBoxes(*project) == 0) {
            state.SkipWithError("the chart did not load");
            break;
        }
        state.PauseTiming();
        project = {};
        state.ResumeTiming();
    }
    state.counters["file_kB"] = static_cast<double>(bytes) / 1024.0;
    state.counters["peak_MB"] = peak;
}
BENCHMARK(BM_LoadChartWithAHugeBoxLayout)
    ->Arg(300)
    ->Arg(1500)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
