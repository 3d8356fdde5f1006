/*
 * Fills a project with stub objects inside one BeginEdit/EndEdit pair and times either the lookups
 * alone or the build together with the teardown. The stubs rotate through kBenchTypes and take ids
 * from 1 upward, so no two share an id. The lookup benchmark builds once, ahead of the timing
 * loop, and replays the type and id pairs it recorded; the build benchmark starts from a new
 * project in each iteration.
 */
#include <benchmark/benchmark.h>

#include <utility>
#include <vector>

#include "BenchProject.h"
#include "core/CProject.h"
#include "undo/CDataHolded.h"

using namespace ywx;

namespace {

// The type code comes in through the constructor, so this one class can stand for every entry of
// kBenchTypes.
class CBenchObject final : public CDataHolded {
public:
    CBenchObject(CDataUnknown* owner, int32_t id, int32_t typeCode)
        : CDataHolded(owner, id), m_typeCode(typeCode)
    {
    }
    int32_t GetTypeCode() override { return m_typeCode; }
    bool HasName() override { return false; }
    void GetDisplayName(QString& out) override { out.clear(); }

private:
    int32_t m_typeCode;
};

// The project-level types a large chart fills: keyed ones and lists.
constexpr int32_t kBenchTypes[] = {
    kTypeFieldDef, kTypeConstant, kTypeCriteria,  kTypeClamping,   kTypeScenario, kTypeProfile,
    kTypeReport,   kTypeSummary,  kTypeBoxDesign, kTypeEasyDesign, kTypeIndex,    kTypeRefGroup,
};

// Builds a project holding count objects spread over the types, then finds each by type and
// id; the time per lookup should not grow with the count.
void BM_ProjectFindObject(benchmark::State& state)
{
    qvbench::CBenchProjects projects;
    XPtr<CProject> project = projects.Make();
    const auto count = static_cast<int32_t>(state.range(0));
    std::vector<std::pair<int32_t, int32_t>> keys;
    keys.reserve(static_cast<size_t>(count));
    project->BeginEdit();
    for (int32_t i = 0; i < count; ++i) {
        // The remainder walks the twelve types in turn: i = 13 gives index 1, kTypeConstant, with
        // id 14.
        const int32_t type = kBenchTypes[static_cast<size_t>(i) % std::size(kBenchTypes)];
        const int32_t id = i + 1;
        XPtr<CDataUnknown> object(new CBenchObject(project.Get(), id, type));
        project->CreateObject(project.Get(), type, id, object.Get());
        keys.emplace_back(type, id);
    }
    project->EndEdit();
    for (auto _ : state) {
        for (const auto& [type, id] : keys) {
            // Declared inside the loop, so each lookup starts from an empty pointer and the
            // release of the result is timed with it.
            XPtr<CDataUnknown> found;
            benchmark::DoNotOptimize(project->FindObject(type, id, &found));
        }
    }
    // One iteration looks up every key, so the items are iterations times count.
    state.SetItemsProcessed(state.iterations() * count);
    project = nullptr;
}
BENCHMARK(BM_ProjectFindObject)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Building and tearing down a project of count objects; linear in the count.
void BM_ProjectBuildAndClose(benchmark::State& state)
{
    qvbench::CBenchProjects projects;
    const auto count = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        // This reference ends with the loop body while the timer still runs, which brings the
        // teardown into the measured time.
        XPtr<CProject> project = projects.Make();
        project->BeginEdit();
        for (int32_t i = 0; i < count; ++i) {
            const int32_t type = kBenchTypes[static_cast<size_t>(i) % std::size(kBenchTypes)];
            XPtr<CDataUnknown> object(new CBenchObject(project.Get(), i + 1, type));
            project->CreateObject(project.Get(), type, i + 1, object.Get());
        }
        project->EndEdit();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ProjectBuildAndClose)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
