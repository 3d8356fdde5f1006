#include <benchmark/benchmark.h>

#include <vector>

#include "BenchProject.h"
#include "core/CProject.h"
#include "core/ModelStartup.h"
#include "core/ResultCodes.h"
#include "definitions/CFieldDef.h"

using namespace ywx;

namespace {

// Loads count field definitions that each claim the one-per-project option, as a damaged file
// may; every claim takes the option from the previous holder. Linear in the count.
void BM_FieldDefsClaimExclusiveOption(benchmark::State& state)
{
    StartModel();
    qvbench::CBenchProjects projects;
    const auto count = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        XPtr<CProject> project = projects.Make();
        project->BeginEdit();
        const uint16_t exclusive = kFieldOptionExclusive;
        for (int32_t i = 0; i < count; ++i) {
            XPtr<XChFieldDef> field;
            project->CreateFieldDef(&field, -1);
            if (CDataUnknown* object = field ? field->AsDataObject() : nullptr) {
                object->SetProperty(kFieldPropOptionsLow, &exclusive, 0);
            }
        }
        project->EndEdit();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_FieldDefsClaimExclusiveOption)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Count new data fields of the project, made in one edit.
std::vector<XPtr<CDataUnknown>> MakeFieldDefs(CProject& project, int32_t count)
{
    std::vector<XPtr<CDataUnknown>> fields;
    project.BeginEdit();
    for (int32_t i = 0; i < count; ++i) {
        XPtr<XChFieldDef> field;
        project.CreateFieldDef(&field, -1);
        fields.emplace_back(field ? field->AsDataObject() : nullptr);
    }
    project.EndEdit();
    return fields;
}

// Deletes count data fields one by one, as clearing a large project's fields does. Each
// deletion is announced to the fields that follow deletions (formula fields), not to every
// field of the project: linear in the count.
void BM_DeleteFieldDefs(benchmark::State& state)
{
    StartModel();
    qvbench::CBenchProjects projects;
    const auto count = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        XPtr<CProject> project = projects.Make();
        std::vector<XPtr<CDataUnknown>> fields = MakeFieldDefs(*project, count);
        state.ResumeTiming();
        project->BeginEdit();
        for (const XPtr<CDataUnknown>& field : fields) {
            project->DeleteObject(field.Get());
        }
        project->EndEdit();
        state.PauseTiming();
        fields.clear();
        project.ResetObjectPtr();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_DeleteFieldDefs)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Deletes count data fields in one recorded edit, then undoes and redoes it: undo puts every
// field back behind its former neighbour, which must not search the field order, and each
// deletion's type change reaches only the objects that listen for type changes, not every
// object of the project. Linear in the count.
void BM_DeleteFieldDefsUndoRedo(benchmark::State& state)
{
    StartModel();
    qvbench::CBenchProjects projects;
    const auto count = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        XPtr<CProject> project = projects.Make();
        std::vector<XPtr<CDataUnknown>> fields = MakeFieldDefs(*project, count);
        state.ResumeTiming();
        project->BeginDoing(0, 0, true);
        for (const XPtr<CDataUnknown>& field : fields) {
            project->DeleteObject(field.Get());
        }
        project->EndDoing(kResultOk, false);
        project->UndoRedoCommand(-1);
        project->UndoRedoCommand(1);
        state.PauseTiming();
        fields.clear();
        project.ResetObjectPtr();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_DeleteFieldDefsUndoRedo)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
