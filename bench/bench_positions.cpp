#include <benchmark/benchmark.h>

#include "BenchProject.h"
#include "core/CProject.h"
#include "core/DataCreators.h"
#include "core/ModelStartup.h"
#include "entities/CScenario.h"
#include "model/CHierarchy.h"
#include "model/CPosition.h"
#include "model/XChart.h"
#include "undo/CDataHolded.h"

using namespace ywx;

namespace {

// A chart that holds one root position, enough for positions to find their chart.
class CBenchChart final : public CDataHolded, public XChart {
public:
    CBenchChart(CDataUnknown* owner, int32_t id) : CDataHolded(owner, id) {}
    int32_t GetTypeCode() override { return kTypeChart; }
    int64_t GetStorageKey() override { return kNoStorageKey; }
    bool HasName() override { return false; }
    void GetDisplayName(QString& out) override { out.clear(); }
    bool AttachChild(CDataUnknown* child) override
    {
        if (m_root || child->GetTypeCode() != kTypePosition) {
            return false;
        }
        m_root = XPtr<CDataUnknown>(child);
        return true;
    }
    void DetachChild(CDataUnknown* child) override
    {
        if (m_root.Get() == child) {
            m_root.ResetObjectPtr();
        }
    }
    void unComplete() override
    {
        if (m_root && GetDataFactory()) {
            XPtr<CDataUnknown> root = m_root;
            GetDataFactory()->RemoveObject(root.Get());
        }
        CDataHolded::unComplete();
    }
    bool IsUnsplitOrSuspended() override { return true; }
    XChPosition* GetRootPosition() override { return dynamic_cast<XChPosition*>(m_root.Get()); }

private:
    XPtr<CDataUnknown> m_root;
};

bool MakeBenchChart(CDataUnknown* owner, int32_t id, XPtr<CDataUnknown>& out)
{
    out = XPtr<CDataUnknown>(new CBenchChart(owner, id));
    return true;
}

// Builds a chart of count boxes, each bound to a record: all under one manager, or each below
// the previous one. Then lists the children or walks to the top from the deepest box, and
// lets the project take everything apart again; all of it linear in the count.
void BuildAndWalk(benchmark::State& state, bool chain)
{
    StartModel();
    qvbench::CBenchProjects projects;
    const CreateFunction oldChart = BindCreateFunction(kTypeChart, &MakeBenchChart);
    const auto count = static_cast<int32_t>(state.range(0));
    constexpr int32_t kFirstId = 100;
    for (auto _ : state) {
        XPtr<CProject> project = projects.Make();
        project->BeginEdit();
        auto* scenario = dynamic_cast<CScenario*>(
            project->CreateObject(project.Get(), kTypeScenario, 1, nullptr));
        CDataUnknown* hierarchy =
            scenario ? project->CreateObject(scenario, kTypeHierarchy, 2, nullptr) : nullptr;
        CDataUnknown* chart =
            hierarchy ? project->CreateObject(hierarchy, kTypeChart, 3, nullptr) : nullptr;
        CDataUnknown* root =
            chart ? project->CreateObject(chart, kTypePosition, kNextFreeId, nullptr) : nullptr;
        CDataUnknown* manager = root;
        CDataUnknown* last = root;
        for (int32_t i = 0; manager && i < count; ++i) {
            const int32_t id = kFirstId + i;
            project->CreateObject(hierarchy, kTypeRecord, id, nullptr);
            last = project->CreateObject(chain ? last : manager, kTypePosition, id, nullptr);
            if (!last) {
                break;
            }
        }
        project->EndEdit();
        if (auto* top = dynamic_cast<CPosition*>(root)) {
            int32_t assistants = 0;
            benchmark::DoNotOptimize(top->GetChildCount(assistants));
            XPtr<XIterator> children;
            top->GetChildren(children);
            benchmark::DoNotOptimize(children->GetCount());
        }
        if (auto* deepest = dynamic_cast<CPosition*>(last)) {
            XPtr<XChPosition> manager;
            benchmark::DoNotOptimize(deepest->GetManager(&manager));
        }
    }
    state.SetItemsProcessed(state.iterations() * count);
    BindCreateFunction(kTypeChart, oldChart);
}

void BM_PositionsUnderOneManager(benchmark::State& state)
{
    BuildAndWalk(state, false);
}
BENCHMARK(BM_PositionsUnderOneManager)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_PositionsInADeepChain(benchmark::State& state)
{
    BuildAndWalk(state, true);
}
BENCHMARK(BM_PositionsInADeepChain)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
