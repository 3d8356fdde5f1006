// The panels' walks over every box at 1,000 to 100,000 boxes, flat (every box under one top
// box) and as a chain: picking the profile box, a typed walk of all positions, and the level
// of every box (of the chain: its deepest box).
#include <benchmark/benchmark.h>

#include <vector>

#include "BenchScales.h"
#include "core/XIterator.h"
#include "model/XChPosition.h"
#include "model/XChart.h"
#include "panels/common/ModelAccess.h"
#include "panels/common/XTypedIter.h"

namespace {

using namespace ywx;

// A position reduced to its kind and its owner. The owner is a plain pointer that adds no
// reference, so a position must not be asked for its parent once the chart that holds them is
// gone.
class CPanelBenchPosition final : public CObj, public XChPosition {
public:
    CPanelBenchPosition(int32_t kind, CPanelBenchPosition* parent) : m_kind(kind), m_parent(parent)
    {
    }
    // Both bases are served by the one count in CObj, so pointers to either of them keep the same
    // object alive.
    int AddRef() override { return CObj::AddRef(); }
    int Release() override { return CObj::Release(); }
    int32_t GetLinkKind() override { return m_kind; }
    int32_t GetKindCode() override { return m_kind; }
    // Returns the owner's kind, or -1 for the top box, whose out pointer is set to null. A caller
    // that wants just the kind may pass a null out.
    int32_t GetParent(XPtr<XChPosition>* out) override
    {
        if (out) {
            *out = XPtr<XChPosition>(m_parent);
        }
        return m_parent ? m_parent->m_kind : -1;
    }
    int32_t m_kind;
    CPanelBenchPosition* m_parent;  // the chart keeps every position
};

// Positions in walk order, each after its owner.
class CPanelBenchChart final : public CObj, public XChart {
public:
    // The top box has kind 1 and is made even for n below 1. Owners come before their members,
    // since each new box hangs under the last one made (chain) or under the first (flat); a chain
    // of 1,000 boxes is therefore 1,000 levels deep with its deepest box at the back.
    CPanelBenchChart(int64_t n, bool chain)
    {
        m_positions.reserve(static_cast<size_t>(n));
        m_positions.emplace_back(new CPanelBenchPosition(1, nullptr));
        for (int64_t i = 1; i < n; ++i) {
            CPanelBenchPosition* owner = chain ? m_positions.back().Get() : m_positions[0].Get();
            // Every tenth box an assistant, so that ties are decided as well.
            m_positions.emplace_back(new CPanelBenchPosition(i % 10 == 0 ? 3 : 4, owner));
        }
    }
    int AddRef() override { return CObj::AddRef(); }
    int Release() override { return CObj::Release(); }
    // Visits in storage order and ignores both flags, so the cost of the walk itself is the same
    // for the flat chart and the chain.
    void WalkPositions(PositionVisitor visitor, void* context, bool, bool) override
    {
        for (const auto& position : m_positions) {
            visitor(position.Get(), context);
        }
    }
    std::vector<XPtr<CPanelBenchPosition>> m_positions;
};

void BM_PickProfileElement(benchmark::State& state, bool chain)
{
    XPtr<CPanelBenchChart> chart(new CPanelBenchChart(state.range(0), chain));
    for (auto _ : state) {
        benchmark::DoNotOptimize(PickProfileElementOfChart(chart.Get()));
    }
    qvbench::ReportChartBoxes(state);
}

void BM_TypedWalkOfAllPositions(benchmark::State& state, bool chain)
{
    XPtr<CPanelBenchChart> chart(new CPanelBenchChart(state.range(0), chain));
    for (auto _ : state) {
        // The list is built anew inside the timed loop, so the result covers adding every position
        // as well as walking them.
        XPtr<CStdListIterator> list(new CStdListIterator);
        for (const auto& position : chart->m_positions) {
            // The class has two bases, so the cast settles that the XChPosition one goes into the
            // list, the type the walk below is made for.
            list->Add(static_cast<XChPosition*>(position.Get()));
        }
        list->Reset();
        XTypedIter<XChPosition> walk(XPtr<XIterator>(list.Get()));
        int64_t count = 0;
        while (walk.Next()) {
            ++count;
        }
        benchmark::DoNotOptimize(count);
    }
    qvbench::ReportChartBoxes(state);
}

void BM_CountBranchMembers(benchmark::State& state, bool chain)
{
    XPtr<CPanelBenchChart> chart(new CPanelBenchChart(state.range(0), chain));
    for (auto _ : state) {
        int64_t sum = 0;
        // In the chain only the deepest box is measured. Climbing from every box of a chain of
        // 100,000 would take about 5 billion steps, n * n / 2, while in the flat chart each box is
        // at most one step from the top.
        if (chain) {
            sum = CountBranchMembers(chart->m_positions.back().Get());
        } else {
            for (const auto& position : chart->m_positions) {
                sum += CountBranchMembers(position.Get());
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    qvbench::ReportChartBoxes(state);
}

}  // namespace

// The last argument is the chain flag and has to agree with the label before it, as the label is
// what tells the two shapes apart in the results.
BENCHMARK_CAPTURE(BM_PickProfileElement, flat, false)->Apply(qvbench::ChartScales);
BENCHMARK_CAPTURE(BM_PickProfileElement, chain, true)->Apply(qvbench::ChartScales);
BENCHMARK_CAPTURE(BM_TypedWalkOfAllPositions, flat, false)->Apply(qvbench::ChartScales);
BENCHMARK_CAPTURE(BM_TypedWalkOfAllPositions, chain, true)->Apply(qvbench::ChartScales);
BENCHMARK_CAPTURE(BM_CountBranchMembers, flat, false)->Apply(qvbench::ChartScales);
BENCHMARK_CAPTURE(BM_CountBranchMembers, chain, true)->Apply(qvbench::ChartScales);
