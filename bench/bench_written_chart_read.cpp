// Opening a chart that the program itself wrote. The writer keeps every text of the people as
// Ascii85 bytes of its code page, so that a read decodes one for nearly every field value,
// where the generated documents the other read benchmarks open carry plain texts. The chart of
// the end-to-end benchmark (mixed arrangements, fixed seed) is read, written to a file with the
// program's writer, and that file opened as the end-to-end project stage opens a file:
// project_ms is the open, project_MB the peak resident memory while it ran.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>
#include <map>
#include <string>

#include "../tests/storage/xml/ContentChartBuilder.h"
#include "BenchChartLoad.h"
#include "BenchGui.h"
#include "BenchMemory.h"
#include "BenchProject.h"
#include "app/AppStartup.h"
#include "app/CQuorvinReaderApp.h"
#include "core/CProject.h"
#include "storage/FileResult.h"
#include "storage/FormatIds.h"
#include "storage/ProjectEntries.h"

namespace {

using namespace ywx;

constexpr uint32_t kWrittenChartSeed = 42;

// The written file of the size, made once; empty when the chart could not be read or written.
const QString& WrittenChart(int persons)
{
    static QTemporaryDir dir;
    static std::map<int, QString> files;
    auto it = files.find(persons);
    if (it != files.end()) {
        return it->second;
    }
    QString path = dir.filePath(QStringLiteral("written_%1.qvml").arg(persons));
    {
        qvtest::CContentChartBuilder builder(kWrittenChartSeed);
        builder.SetMixedArrangements(true);
        qvbench::CBenchProjects projects;
        XPtr<CProject> project = projects.Make();
        if (!qvbench::LoadChartText(*project, builder.Generate(persons)) ||
            project->SaveToFile(&path, kFormatByExtension) != kFileOk) {
            path.clear();
        }
    }
    return files.emplace(persons, path).first->second;
}

void BM_OpenWrittenChart(benchmark::State& state)
{
    qvbench::EnsureGuiApplication();
    StartApplication(nullptr);
    const QString path = WrittenChart(static_cast<int>(state.range(0)));
    if (path.isEmpty()) {
        state.SkipWithError("the chart was not written");
        return;
    }
    XPtr<CQuorvinReaderApp> app(new CQuorvinReaderApp(QLocale::c(), QDir::tempPath()));
    for (auto _ : state) {
        XPtr<CProject> project;
        qvbench::ResetPeak();
        QElapsedTimer timer;
        timer.start();
        const int32_t code = LoadProjectFromFile(&project, app.Get(), &path, kFormatAny, -1);
        state.counters["project_ms"] = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        state.counters["project_MB"] =
            static_cast<double>(qvbench::StatusBytes("VmHWM:")) / (1024.0 * 1024.0);
        if (IsFailureCode(code) || !project) {
            state.SkipWithError("the chart did not open");
            break;
        }
        state.PauseTiming();
        project = nullptr;
        state.ResumeTiming();
    }
    state.counters["file_MB"] = static_cast<double>(QFileInfo(path).size()) / (1024.0 * 1024.0);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_OpenWrittenChart)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
