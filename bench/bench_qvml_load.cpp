#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>

#include "../tests/storage/xml/ContentChartBuilder.h"
#include "BenchProject.h"
#include "BenchScales.h"
#include "core/CProject.h"

namespace {

// A generated chart of the size, written once to a temporary file.
const QString& ChartFile(int persons)
{
    static std::map<int, QString> files;
    auto it = files.find(persons);
    if (it == files.end()) {
        const std::string text = qvtest::CContentChartBuilder(42).Generate(persons);
        const QString path =
            QDir::temp().filePath(QStringLiteral("qv_bench_load_%1.qvml").arg(persons));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(text.data(), static_cast<qint64>(text.size()));
        }
        it = files.emplace(persons, path).first;
    }
    return it->second;
}

long StatusKilobytes(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const size_t length = std::strlen(key);
    while (std::getline(status, line)) {
        if (line.compare(0, length, key) == 0) {
            return std::stol(line.substr(length + 1));
        }
    }
    return 0;
}

// The kernel starts a new high-water mark at the current resident size.
void ResetPeak()
{
    if (FILE* refs = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", refs);
        std::fclose(refs);
    }
}

}  // namespace

// Opening a generated .qvml chart from its file: parse, style lists, field definitions,
// people, both hierarchy passes, free objects and lines into a new project. peak_MB is the
// memory the open adds at its peak, the project included.
static void BM_LoadProjectFromFile(benchmark::State& state)
{
    const QString& path = ChartFile(static_cast<int>(state.range(0)));
    qvbench::CBenchProjects projects;
    double peak = 0;
    for (auto _ : state) {
        ywx::XPtr<ywx::CProject> project = projects.Make();
        ResetPeak();
        const long before = StatusKilobytes("VmRSS:");
        const int32_t result = project->LoadFromFile(&path, 4);
        peak = static_cast<double>(StatusKilobytes("VmHWM:") - before) / 1024.0;
        if (result != 0) {
            state.SkipWithError("the chart did not load");
            break;
        }
        state.PauseTiming();
        project = {};
        state.ResumeTiming();
    }
    state.counters["peak_MB"] = peak;
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LoadProjectFromFile)->Apply(qvbench::ChartScales)->Iterations(1);
