// The chart layout pass end to end (CQVChart::Layout: level counts, measuring, shared columns,
// level sizes, both maker runs, content bounds, margins, page tiling and page texts) on
// generated charts of 1,000 to 100,000 boxes with mixed arrangements, automatic sizes and
// collapsed branches, and on a 100,000-deep chain.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "../tests/ListIterators.h"
#include "BenchScales.h"
#include "core/XIterator.h"
#include "layout/CLayoutInfo.h"
#include "model/PositionCodes.h"
#include "model/XChPosition.h"
#include "model/XChart.h"
#include "scene/CQVChart.h"
#include "styles/CBranchLayout.h"

namespace {

using namespace ywx;

// A generated position: its link kind, state word, arrangement and children.
class CLayoutBenchPosition final : public CObj, public XChPosition {
public:
    CLayoutBenchPosition(int32_t kind, uint32_t state, int32_t arrangement)
        : m_kind(kind), m_state(state), m_arrangement(arrangement)
    {
    }
    int32_t GetLinkKind() override { return m_kind; }
    uint32_t GetState(bool /*effective*/) override { return m_state; }
    void GetChildren(XPtr<XIterator>& out) override
    {
        out = qvtest::ListOf<XChPosition>(m_children);
    }
    bool GetBranchStyle(CBranchLayout& out, bool /*clamped*/) override
    {
        out.style = m_arrangement;
        out.mask &= CBranchLayout::kMaskStyle;
        return out.mask != 0;
    }
    CLayoutBenchPosition* Add(int32_t kind, uint32_t state, int32_t arrangement)
    {
        m_children.emplace_back(new CLayoutBenchPosition(kind, state, arrangement));
        return m_children.back().Get();
    }

    int32_t m_kind;
    uint32_t m_state;
    int32_t m_arrangement;
    std::vector<XPtr<CLayoutBenchPosition>> m_children;
};

class CLayoutBenchChart final : public CObj, public XChart {
public:
    XChPosition* GetRootPosition() override { return m_root.Get(); }
    ~CLayoutBenchChart() override
    {
        // Children first, so that no destructor nests along a deep chain.
        for (size_t i = m_all.size(); i-- > 0;) {
            m_all[i]->m_children.clear();
        }
    }
    XPtr<CLayoutBenchPosition> m_root;
    std::vector<CLayoutBenchPosition*> m_all;
};

// Arrangements the generated branches cycle through.
constexpr int32_t kArrangements[] = {
    CBranchLayout::kBranchTree,      CBranchLayout::kBranchStaggerTree,
    CBranchLayout::kBranchTreeRight, CBranchLayout::kBranchStaggerTreeLeft,
    CBranchLayout::kBranchTreeLeft,  CBranchLayout::kBranchStaggerTreeRight,
};

// n boxes under a root group, breadth first with fan-outs of 2 to 9; some boxes take their
// level's width and height, one branch in 50 is collapsed and one box in 40 is a group.
XPtr<CLayoutBenchChart> MakeMixedChart(int64_t n)
{
    XPtr<CLayoutBenchChart> chart(new CLayoutBenchChart);
    chart->m_root = XPtr<CLayoutBenchPosition>(new CLayoutBenchPosition(kLinkGroup, 0, 0));
    chart->m_all.push_back(chart->m_root.Get());
    size_t parent = 0;
    int64_t made = 0;
    while (made < n) {
        CLayoutBenchPosition* at = chart->m_all[parent];
        const int fanOut = 2 + static_cast<int>(parent % 8);
        for (int k = 0; k < fanOut && made < n; ++k, ++made) {
            const int64_t i = made;
            const bool group = i % 40 == 39;
            uint32_t state = 0;
            if (i % 3 == 0) {
                state |= kStateAutoWidth | kStateAutoHeight;
            }
            if (i % 50 == 49) {
                state |= kStateCollapsed;
            }
            const int32_t arrangement =
                kArrangements[static_cast<size_t>(i) % std::size(kArrangements)];
            chart->m_all.push_back(
                at->Add(group ? kLinkGroup : kLinkSubordinate, state, arrangement));
        }
        ++parent;
    }
    return chart;
}

XPtr<CLayoutBenchChart> MakeChain(int64_t n)
{
    XPtr<CLayoutBenchChart> chart(new CLayoutBenchChart);
    chart->m_root = XPtr<CLayoutBenchPosition>(new CLayoutBenchPosition(kLinkGroup, 0, 0));
    chart->m_all.push_back(chart->m_root.Get());
    CLayoutBenchPosition* tip = chart->m_root.Get();
    for (int64_t i = 0; i < n; ++i) {
        tip = tip->Add(kLinkSubordinate, i % 2 == 0 ? kStateAutoWidth : 0u, 0);
        chart->m_all.push_back(tip);
    }
    return chart;
}

void RunLayout(benchmark::State& state, CLayoutBenchChart& model)
{
    CQVChart chart(&model);
    chart.SetShowWaitCursor(false);
    chart.Rebuild();
    for (auto _ : state) {
        CLayoutInfo info;
        chart.Layout(info);
        benchmark::DoNotOptimize(chart.GetContentSize().cx);
    }
    qvbench::ReportChartBoxes(state);
    chart.ClearScene();
}

void BM_ChartLayoutMixed(benchmark::State& state)
{
    const XPtr<CLayoutBenchChart> model = MakeMixedChart(state.range(0));
    RunLayout(state, *model);
}
BENCHMARK(BM_ChartLayoutMixed)->Apply(qvbench::ChartScales);

// A pass that only moves the tree back to the origin (reason 8).
void BM_ChartLayoutShiftOnly(benchmark::State& state)
{
    const XPtr<CLayoutBenchChart> model = MakeMixedChart(state.range(0));
    CQVChart chart(model.Get());
    chart.SetShowWaitCursor(false);
    chart.Rebuild();
    for (auto _ : state) {
        CLayoutInfo info;
        info.SetReason(CLayoutInfo::kReasonShiftOnly);
        chart.Layout(info);
        benchmark::DoNotOptimize(chart.GetContentSize().cx);
    }
    qvbench::ReportChartBoxes(state);
    chart.ClearScene();
}
BENCHMARK(BM_ChartLayoutShiftOnly)->Apply(qvbench::ChartScales);

void BM_ChartLayoutChain(benchmark::State& state)
{
    const XPtr<CLayoutBenchChart> model = MakeChain(state.range(0));
    RunLayout(state, *model);
}
BENCHMARK(BM_ChartLayoutChain)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
