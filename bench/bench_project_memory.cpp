// The memory an open chart holds per person: the program's open of the generated charts that the
// end-to-end benchmark opens (BM_ProjectMemoryPerPerson the mixed arrangements, and
// BM_ProjectMemoryPerPersonRealistic the one like users' charts; fixed seed), then what stays
// resident once the open is done. Counters: project_ms and peak_MB (the open's time and its
// resident peak above where it started), resident_B_per_person (resident memory the open project
// keeps, per person) and heap_B_per_person (of that, the general heap's bytes in use; the rest is
// mostly the data object pool's slabs). Run it alone, so that no other benchmark's pages blur the
// figures.
#include <benchmark/benchmark.h>
#include <malloc.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QString>
#include <map>
#include <string>

#include "BenchContentChart.h"
#include "BenchGui.h"
#include "BenchMemory.h"
#include "ChartXmlGenerator.h"
#include "app/AppStartup.h"
#include "app/CQuorvinReaderApp.h"
#include "core/CProject.h"
#include "storage/FileResult.h"
#include "storage/FormatIds.h"
#include "storage/ProjectEntries.h"

namespace {

long HeapBytesInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return static_cast<long>(info.uordblks + info.hblkhd);
}

const QString& RealisticChartFile(int persons)
{
    return qvbench::TextFileOnce(QStringLiteral("realistic_%1.qvml").arg(persons), [persons] {
        qvbench::CChartXmlGenerator generator(42);
        generator.SetRealistic(true);
        return generator.Generate(persons);
    });
}

void MeasureProjectMemory(benchmark::State& state, const QString& path)
{
    const int persons = static_cast<int>(state.range(0));
    qvbench::EnsureGuiApplication();
    ywx::StartApplication(nullptr);
    ywx::XPtr<ywx::CQuorvinReaderApp> app(
        new ywx::CQuorvinReaderApp(QLocale::c(), QDir::tempPath()));
    double projectMs = 0;
    double peak = 0;
    double resident = 0;
    double heap = 0;
    for (auto _ : state) {
        // Pages freed by an earlier round go back first, so that they do not count as kept.
        malloc_trim(0);
        const long residentBefore = qvbench::StatusBytes("VmRSS:");
        const long heapBefore = HeapBytesInUse();
        qvbench::ResetPeak();
        ywx::XPtr<ywx::CProject> project;
        QElapsedTimer timer;
        timer.start();
        const int32_t result =
            ywx::LoadProjectFromFile(&project, app.Get(), &path, ywx::kFormatAny, -1);
        projectMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        peak = qvbench::PeakMegabytesSince(residentBefore);
        if (!ywx::IsFileSuccess(result) || !project) {
            state.SkipWithError("the chart did not open");
            break;
        }
        // What the open left for reuse is not what the project holds.
        malloc_trim(0);
        resident = static_cast<double>(qvbench::StatusBytes("VmRSS:") - residentBefore) / persons;
        heap = static_cast<double>(HeapBytesInUse() - heapBefore) / persons;
#if defined(__SANITIZE_ADDRESS__)
        // The sanitizer's allocator knows every live block by the stack that made it: the
        // breakdown of what the project holds, data objects included (they are plain heap
        // blocks in this build).
        if (!qEnvironmentVariableIsEmpty("QV_BENCH_HEAP_PROFILE")) {
            __sanitizer_print_memory_profile(95, 60);
        }
#endif
        state.PauseTiming();
        project = {};
        state.ResumeTiming();
    }
    state.counters["project_ms"] = projectMs;
    state.counters["peak_MB"] = peak;
    state.counters["resident_B_per_person"] = resident;
    state.counters["heap_B_per_person"] = heap;
}
void BM_ProjectMemoryPerPerson(benchmark::State& state)
{
    MeasureProjectMemory(state, qvbench::MixedContentChartFile(static_cast<int>(state.range(0))));
}

void BM_ProjectMemoryPerPersonRealistic(benchmark::State& state)
{
    MeasureProjectMemory(state, RealisticChartFile(static_cast<int>(state.range(0))));
}

BENCHMARK(BM_ProjectMemoryPerPerson)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjectMemoryPerPersonRealistic)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
