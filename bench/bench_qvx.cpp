/*
 * Times saving generated charts as project files, loading them back, and reading a file's
 * information without its project. The chart text is generated once per size and then loaded into
 * a project, which is given a protection key for the protected variants. The load and information
 * benchmarks first save their file inside a scope of its own, so the source project is released
 * before measuring starts. A protected file is opened through a host that answers the prompt with
 * the same constant the key was made from. Files live in a temporary directory that is removed
 * when the benchmark function returns.
 */
#include <benchmark/benchmark.h>

#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>
#include <map>
#include <string>

#include "BenchChartLoad.h"
#include "BenchMemory.h"
#include "BenchProject.h"
#include "BenchScales.h"
#include "ChartXmlGenerator.h"
#include "core/CProject.h"
#include "storage/CSerializer.h"
#include "storage/ChartFileInfo.h"
#include "storage/FileResult.h"
#include "storage/ProjectEntries.h"
#include "storage/ReadFilter.h"
#include "storage/XReadBytes.h"
#include "storage/filters/IDecryptor.h"
#include "storage/filters/KeyBlob.h"
#include "storage/xml/CReader.h"
#include "storage/xml/CSerializerModule.h"
#include "storage/zdx/CLoadStorage.h"

namespace {

constexpr int32_t kQvxNewest = 29;
// Used both to make the key and to answer the prompt; if the two differed, the protected load
// would be refused.
constexpr char kQvxBenchPassword[] = "pw";

// A host that answers the password prompt of a protected file.
class CQvxBenchHost final : public ywx::CObj, public ywx::XIFHolder, public ywx::XDataSource {
public:
    ywx::XLocaleInfo* GetLocaleInfoIf() override { return nullptr; }
    ywx::XUserInfo* GetUserInfoIf() override { return nullptr; }
    int32_t GetAccessHandle() override { return 1; }
    // Makes a single attempt and returns the checker's verdict, or false when there is no checker.
    bool AskPassword(IDecryptor* checker, uint32_t) override
    {
        return checker && checker->TryPassword(QString::fromLatin1(kQvxBenchPassword));
    }
};

// Generates the text on the first request for a size and keeps it until the process ends, so the
// saves and loads of one scale share it. The returned reference stays valid when other sizes are
// added, since a std::map does not move its elements.
const std::string& QvxChartText(int persons)
{
    static std::map<int, std::string> texts;
    auto it = texts.find(persons);
    if (it == texts.end()) {
        it = texts.emplace(persons, qvbench::CChartXmlGenerator(42).Generate(persons)).first;
    }
    return it->second;
}

// A generated project, protected when asked.
ywx::XPtr<ywx::CProject> MakeQvxProject(qvbench::CBenchProjects& projects, int persons, bool keyed)
{
    ywx::XPtr<ywx::CProject> project = projects.Make();
    if (!qvbench::LoadChartText(*project, QvxChartText(persons))) {
        return {};
    }
    if (keyed) {
        const qvplatform::CSecretBytes key =
            ywx::MakeKeyBlob(QString::fromLatin1(kQvxBenchPassword));
        // The key is set as a project property before any save, so the save call itself is the
        // same for plain and protected projects.
        project->SetProperty(ywx::CProject::kPropProtectionKey, key.Data(),
                             static_cast<int32_t>(key.Size()));
    }
    return project;
}

// Saving a generated project as a project file: the object stream once, compression, the cipher
// of a protected one, the records and a temporary file renamed into place.
void SaveQvx(benchmark::State& state, bool keyed)
{
    qvbench::CBenchProjects projects;
    ywx::XPtr<ywx::CProject> project =
        MakeQvxProject(projects, static_cast<int>(state.range(0)), keyed);
    QTemporaryDir dir;
    if (!project || !dir.isValid()) {
        state.SkipWithError("the chart did not load");
        return;
    }
    // Each pass saves to this same path, so from a second pass on the save would replace an
    // existing file.
    const QString path = dir.filePath(QStringLiteral("bench.qvx"));
    double peak = 0;
    for (auto _ : state) {
        qvbench::ResetPeak();
        const long before = qvbench::StatusBytes("VmRSS:");
        const int32_t result = ywx::SaveProjectToFile(project.Get(), &path, kQvxNewest, false);
        peak = qvbench::PeakMegabytesSince(before);
        if (result != ywx::kFileOk) {
            state.SkipWithError("the save failed");
            break;
        }
    }
    state.counters["peak_MB"] = peak;
    // Taken after the loop but before the function returns, because the temporary directory and
    // the file in it go away with dir.
    state.counters["file_KB"] = static_cast<double>(QFileInfo(path).size()) / 1024.0;
    state.SetComplexityN(state.range(0));
}

// Opening that file: the file read once, three walks in place, the stream joined once, then the
// object stream's load.
void LoadQvx(benchmark::State& state, bool keyed)
{
    qvbench::CBenchProjects projects;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.qvx"));
    {
        // The scope ends the source project's life once the file is written, so its memory is not
        // held while the load is measured.
        ywx::XPtr<ywx::CProject> source =
            MakeQvxProject(projects, static_cast<int>(state.range(0)), keyed);
        if (!source ||
            ywx::SaveProjectToFile(source.Get(), &path, kQvxNewest, false) != ywx::kFileOk) {
            state.SkipWithError("no file to read");
            return;
        }
    }
    ywx::XPtr<CQvxBenchHost> host(new CQvxBenchHost);
    double peak = 0;
    for (auto _ : state) {
        // Declared inside the loop so that each load starts from an empty pointer.
        ywx::XPtr<ywx::CProject> project;
        qvbench::ResetPeak();
        const long before = qvbench::StatusBytes("VmRSS:");
        const int32_t result = ywx::LoadProjectFromFile(&project, host.Get(), &path, -1, -1);
        // The peak is read before the project is released, so it covers the fully loaded state.
        peak = qvbench::PeakMegabytesSince(before);
        if (result != ywx::kFileOk) {
            state.SkipWithError("the read failed");
            break;
        }
        // Tearing down the project is left out of the time. Timing has to be resumed before the
        // next pass, as the library expects the timer to be running when an iteration ends.
        state.PauseTiming();
        project = {};
        state.ResumeTiming();
    }
    state.counters["peak_MB"] = peak;
    state.SetComplexityN(state.range(0));
}

}  // namespace

static void BM_QvxSaveProjectToFile(benchmark::State& state)
{
    SaveQvx(state, false);
}
BENCHMARK(BM_QvxSaveProjectToFile)->Apply(qvbench::ChartScales)->Iterations(1);

static void BM_QvxSaveProtectedProjectToFile(benchmark::State& state)
{
    SaveQvx(state, true);
}
BENCHMARK(BM_QvxSaveProtectedProjectToFile)->Apply(qvbench::ChartScales)->Iterations(1);

static void BM_QvxLoadProjectFromFile(benchmark::State& state)
{
    LoadQvx(state, false);
}
BENCHMARK(BM_QvxLoadProjectFromFile)->Apply(qvbench::ChartScales)->Iterations(1);

static void BM_QvxLoadProtectedProjectFromFile(benchmark::State& state)
{
    LoadQvx(state, true);
}
BENCHMARK(BM_QvxLoadProtectedProjectFromFile)->Apply(qvbench::ChartScales)->Iterations(1);

// The preview information of the largest file: read without building a project.
static void BM_QvxReadProjectFileInfo(benchmark::State& state)
{
    qvbench::CBenchProjects projects;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.qvx"));
    {
        ywx::XPtr<ywx::CProject> source =
            MakeQvxProject(projects, static_cast<int>(state.range(0)), false);
        if (!source ||
            ywx::SaveProjectToFile(source.Get(), &path, kQvxNewest, false) != ywx::kFileOk) {
            state.SkipWithError("no file to read");
            return;
        }
    }
    for (auto _ : state) {
        // A new structure for each pass, so no result carries over from the previous read.
        ywx::CChartFileInfo info;
        if (ywx::ReadProjectFileInfo(&info, &path, 0xFF) != ywx::kFileOk) {
            state.SkipWithError("the information was not read");
            break;
        }
        // Using one field is enough to keep the result of the read observable.
        benchmark::DoNotOptimize(info.version);
    }
}
// Runs at one fixed size of 100000 persons and sets no iteration count, so the library repeats
// this read until the timing is stable enough; the file is saved again whenever the function is
// entered.
BENCHMARK(BM_QvxReadProjectFileInfo)->Arg(100000)->Unit(benchmark::kMillisecond);
