#include <benchmark/benchmark.h>

#include "app/XLocaleInfo.h"
#include "core/CProject.h"
#include "core/ModelStartup.h"
#include "entities/CScenario.h"
#include "model/CHierarchy.h"
#include "model/CPerson.h"
#include "model/CRecord.h"
#include "storage/XAccessFilter.h"

using namespace ywx;

namespace {

class CPersonsFilter final : public CObj, public XAccessFilter {
public:
    int32_t RunPrimaryAccess(XAccessOperation&) override { return 0; }
    int32_t RunSecondaryAccess(XAccessOperation&) override { return 0; }
    void RequestLoad(CDataUnknown*, uint32_t) override {}
    void GetSelector(XPtr<XObj>& out) override { out.ResetObjectPtr(); }
};

int32_t MakePersonsFilter(XPtr<XAccessFilter>& out, int32_t, CDataFactory*)
{
    out = XPtr<XAccessFilter>(new CPersonsFilter);
    return 0;
}

class CPersonsHost final : public CObj, public XIFHolder, public XDataSource {
public:
    XLocaleInfo* GetLocaleInfoIf() override { return nullptr; }
    XUserInfo* GetUserInfoIf() override { return nullptr; }
    int32_t GetAccessHandle() override { return 1; }
};

// Loads count persons and count records of one hierarchy, each record linked to its person, as
// a reader does; linear in the count.
void BM_LoadPersonsAndRecords(benchmark::State& state)
{
    StartModel();
    const AccessFilterMaker old = SetAccessFilterMaker(&MakePersonsFilter);
    XPtr<CPersonsHost> host(new CPersonsHost);
    const auto count = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        XPtr<CProject> project(new CProject(host.Get()));
        project->Attach();
        project->BeginEdit();
        auto* scenario = dynamic_cast<CScenario*>(
            project->CreateObject(project.Get(), kTypeScenario, 1, nullptr));
        CDataUnknown* hierarchy =
            scenario ? project->CreateObject(scenario, kTypeHierarchy, 2, nullptr) : nullptr;
        for (int32_t i = 0; hierarchy && i < count; ++i) {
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
    SetAccessFilterMaker(old);
}
BENCHMARK(BM_LoadPersonsAndRecords)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
