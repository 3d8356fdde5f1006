#include <benchmark/benchmark.h>

#include <vector>

#include "BenchProject.h"
#include "core/CProject.h"
#include "core/ModelStartup.h"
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

}  // namespace
