/*
 * Times filling a new project with one scenario, one hierarchy and equal numbers of persons and
 * records, all within one BeginEdit and EndEdit pair per iteration.
 */
#include <benchmark/benchmark.h>

#include "BenchProject.h"
#include "core/CProject.h"
#include "core/ModelStartup.h"
#include "entities/CScenario.h"
#include "model/CHierarchy.h"
#include "model/CPerson.h"
#include "model/CRecord.h"

using namespace ywx;

namespace {

// Loads count persons and count records of one hierarchy, each record linked to its person, as
// a reader does; linear in the count.
void BM_LoadPersonsAndRecords(benchmark::State& state)
{
    StartModel();
    qvbench::CBenchProjects projects;
    const auto count = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        XPtr<CProject> project = projects.Make();
        project->BeginEdit();
        auto* scenario = dynamic_cast<CScenario*>(
            project->CreateObject(project.Get(), kTypeScenario, 1, nullptr));
        // A failed cast or creation leaves this null; the loop condition then skips all the rows,
        // while EndEdit still runs.
        CDataUnknown* hierarchy =
            scenario ? project->CreateObject(scenario, kTypeHierarchy, 2, nullptr) : nullptr;
        for (int32_t i = 0; hierarchy && i < count; ++i) {
            // Persons take ids 10 to 9 + count and records the count ids after them, so the ranges
            // cannot meet: with count 10000 the last person is 10009 and the first record 10010.
            const int32_t personId = 10 + i;
            project->CreateObject(scenario, kTypePerson, personId, nullptr);
            CDataUnknown* record =
                project->CreateObject(hierarchy, kTypeRecord, 10 + count + i, nullptr);
            if (record) {
                record->SetProperty(kRecordPerson, &personId, 0);
            }
        }
        project->EndEdit();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_LoadPersonsAndRecords)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
