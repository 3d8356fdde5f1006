#include <benchmark/benchmark.h>

#include <vector>

#include "app/XLocaleInfo.h"
#include "core/CProject.h"
#include "core/ModelStartup.h"
#include "definitions/CFieldDef.h"
#include "storage/XAccessFilter.h"

using namespace ywx;

namespace {

class CFieldBenchFilter final : public CObj, public XAccessFilter {
public:
    int32_t RunPrimaryAccess(XAccessOperation&) override { return 0; }
    int32_t RunSecondaryAccess(XAccessOperation&) override { return 0; }
    void RequestLoad(CDataUnknown*, uint32_t) override {}
    void GetSelector(XPtr<XObj>& out) override { out.ResetObjectPtr(); }
};

int32_t MakeFieldBenchFilter(XPtr<XAccessFilter>& out, int32_t, CDataFactory*)
{
    out = XPtr<XAccessFilter>(new CFieldBenchFilter);
    return 0;
}

class CFieldBenchHost final : public CObj, public XIFHolder, public XDataSource {
public:
    XLocaleInfo* GetLocaleInfoIf() override { return nullptr; }
    XUserInfo* GetUserInfoIf() override { return nullptr; }
    int32_t GetAccessHandle() override { return 1; }
};

// Loads count field definitions that each claim the one-per-project option, as a damaged file
// may; every claim takes the option from the previous holder. Linear in the count.
void BM_FieldDefsClaimExclusiveOption(benchmark::State& state)
{
    StartModel();
    const AccessFilterMaker old = SetAccessFilterMaker(&MakeFieldBenchFilter);
    XPtr<CFieldBenchHost> host(new CFieldBenchHost);
    const auto count = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        XPtr<CProject> project(new CProject(host.Get()));
        project->Attach();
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
    SetAccessFilterMaker(old);
}
BENCHMARK(BM_FieldDefsClaimExclusiveOption)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
