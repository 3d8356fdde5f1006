#include <benchmark/benchmark.h>

#include <utility>
#include <vector>

#include "app/XLocaleInfo.h"
#include "core/CProject.h"
#include "storage/XAccessFilter.h"
#include "undo/CDataHolded.h"

using namespace ywx;

namespace {

class CBenchFilter final : public CObj, public XAccessFilter {
public:
    int32_t RunPrimaryAccess(XAccessOperation&) override { return 0; }
    int32_t RunSecondaryAccess(XAccessOperation&) override { return 0; }
    void RequestLoad(CDataUnknown*, uint32_t) override {}
    void GetSelector(XPtr<XObj>& out) override { out.ResetObjectPtr(); }
};

int32_t MakeBenchFilter(XPtr<XAccessFilter>& out, int32_t, CDataFactory*)
{
    out = XPtr<XAccessFilter>(new CBenchFilter);
    return 0;
}

class CBenchHost final : public CObj, public XIFHolder, public XDataSource {
public:
    XLocaleInfo* GetLocaleInfoIf() override { return nullptr; }
    XUserInfo* GetUserInfoIf() override { return nullptr; }
    int32_t GetAccessHandle() override { return 1; }
};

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
    const AccessFilterMaker old = SetAccessFilterMaker(&MakeBenchFilter);
    XPtr<CBenchHost> host(new CBenchHost);
    XPtr<CProject> project(new CProject(host.Get()));
    project->Attach();
    const auto count = static_cast<int32_t>(state.range(0));
    std::vector<std::pair<int32_t, int32_t>> keys;
    keys.reserve(static_cast<size_t>(count));
    project->BeginEdit();
    for (int32_t i = 0; i < count; ++i) {
        const int32_t type = kBenchTypes[static_cast<size_t>(i) % std::size(kBenchTypes)];
        const int32_t id = i + 1;
        XPtr<CDataUnknown> object(new CBenchObject(project.Get(), id, type));
        project->CreateObject(project.Get(), type, id, object.Get());
        keys.emplace_back(type, id);
    }
    project->EndEdit();
    for (auto _ : state) {
        for (const auto& [type, id] : keys) {
            XPtr<CDataUnknown> found;
            benchmark::DoNotOptimize(project->FindObject(type, id, &found));
        }
    }
    state.SetItemsProcessed(state.iterations() * count);
    project = nullptr;
    SetAccessFilterMaker(old);
}
BENCHMARK(BM_ProjectFindObject)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Building and tearing down a project of count objects; linear in the count.
void BM_ProjectBuildAndClose(benchmark::State& state)
{
    const AccessFilterMaker old = SetAccessFilterMaker(&MakeBenchFilter);
    XPtr<CBenchHost> host(new CBenchHost);
    const auto count = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        XPtr<CProject> project(new CProject(host.Get()));
        project->Attach();
        project->BeginEdit();
        for (int32_t i = 0; i < count; ++i) {
            const int32_t type = kBenchTypes[static_cast<size_t>(i) % std::size(kBenchTypes)];
            XPtr<CDataUnknown> object(new CBenchObject(project.Get(), i + 1, type));
            project->CreateObject(project.Get(), type, i + 1, object.Get());
        }
        project->EndEdit();
    }
    state.SetItemsProcessed(state.iterations() * count);
    SetAccessFilterMaker(old);
}
BENCHMARK(BM_ProjectBuildAndClose)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
