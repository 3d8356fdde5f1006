// The chart's walks at 1,000 to 100,000 boxes: the rebuild of free objects with one line label
// per box (each label finds its box, then every box finds its label), the content, connector
// and free-object bounds with moves of all free objects, on a tree of fan-out 8 and on a
// 100,000-deep chain, with and without free-form branches.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "../tests/ListIterators.h"
#include "../tests/layout/FreeObjectFakes.h"
#include "BenchScales.h"
#include "boxes/CQVBox.h"
#include "core/XIterator.h"
#include "model/XChPosition.h"
#include "model/XChart.h"
#include "scene/CQVChart.h"

namespace {

using namespace ywx;

class CWalkPosition final : public CObj, public XChPosition {
public:
    int32_t GetLinkKind() override { return 2; }
    uint32_t GetState(bool /*effective*/) override { return m_state; }
    void GetChildren(XPtr<XIterator>& out) override
    {
        out = qvtest::ListOf<XChPosition>(m_children);
    }
    uint32_t m_state = 0;
    std::vector<XPtr<CWalkPosition>> m_children;
};

// A chart of n positions, fanOut children to a box (1: a chain), one label drawing per box
// below the root.
class CWalkModel final : public CObj, public XChart {
public:
    CWalkModel(int64_t n, size_t fanOut)
    {
        m_root = XPtr<CWalkPosition>(new CWalkPosition);
        m_all.push_back(m_root.Get());
        for (size_t parent = 0; static_cast<int64_t>(m_all.size()) < n; ++parent) {
            for (size_t k = 0; k < fanOut && static_cast<int64_t>(m_all.size()) < n; ++k) {
                m_all[parent]->m_children.emplace_back(new CWalkPosition);
                m_all.push_back(m_all[parent]->m_children.back().Get());
                m_labels.emplace_back(new qvtest::CFakeDrawing(kDrawingLineLabel, m_all.back()));
            }
        }
    }
    ~CWalkModel() override
    {
        // Children first: the positions' own destructors would nest along a chain.
        for (size_t i = m_all.size(); i-- > 0;) {
            m_all[i]->m_children.clear();
        }
    }
    XChPosition* GetRootPosition() override { return m_root.Get(); }
    bool GetAnchoredDrawings(XPtr<XIterator>& out) override
    {
        out = qvtest::DrawingList(m_labels);
        return true;
    }

    XPtr<CWalkPosition> m_root;
    std::vector<CWalkPosition*> m_all;
    std::vector<XPtr<qvtest::CFakeDrawing>> m_labels;
};

// Places the boxes in rows of 100 and gives every box's connector one segment.
class CPlacedChart final : public CQVChart {
public:
    using CQVChart::CQVChart;
    void Layout(const CLayoutInfo& /*info*/) override
    {
        CQVBoxList boxes;
        CollectBoxes(boxes, false);
        size_t i = 0;
        for (CQVBox* box : boxes) {
            const double x = double(i % 100) * 2.0;
            const double y = double(i / 100) * 1.0;
            box->SetRect(x, y, x + 1.5, y + 0.75);
            if (box->GetConnector().GetSegmentCount() == 0) {
                if (nsLayout::ISegment* s = box->GetConnector().CreateSegment(nullptr, 1)) {
                    s->SetPoints(x + 0.75, y - 0.25, x + 0.75, y);
                }
            }
            ++i;
        }
    }
};

void RunRebuild(benchmark::State& state, size_t fanOut)
{
    qvtest::CFakeFreeObjectFactory factory;
    XPtr<CWalkModel> model(new CWalkModel(state.range(0), fanOut));
    CPlacedChart chart(model.Get());
    chart.Rebuild();
    CQVBoxList boxes;
    chart.CollectBoxes(boxes, false);
    for (auto _ : state) {
        chart.RebuildFreeObjects();
        size_t found = 0;
        for (CQVBox* box : boxes) {
            found += chart.FindLineLabelForBox(box) != nullptr ? 1 : 0;
        }
        benchmark::DoNotOptimize(found);
    }
    qvbench::ReportChartBoxes(state);
}

void BM_FreeObjectRebuildWithLabels(benchmark::State& state)
{
    RunRebuild(state, 8);
}
BENCHMARK(BM_FreeObjectRebuildWithLabels)->Apply(qvbench::ChartScales);

void BM_FreeObjectRebuildWithLabelsChain(benchmark::State& state)
{
    RunRebuild(state, 1);
}
BENCHMARK(BM_FreeObjectRebuildWithLabelsChain)->Apply(qvbench::ChartScales);

void RunBounds(benchmark::State& state, size_t fanOut, bool freeForm)
{
    XPtr<CWalkModel> model(new CWalkModel(state.range(0), fanOut));
    if (freeForm && model->m_all.size() > 1) {
        model->m_all[1]->m_state = kStateFreeFormBranch;
    }
    CPlacedChart chart(model.Get());
    chart.Rebuild();
    chart.SetHasFreeFormBoxes(freeForm);
    // One box-bound object per ten boxes and a few on the page.
    for (size_t i = 0; i < model->m_all.size(); i += 10) {
        auto* object = new qvtest::CFakeFreeObj(&chart, {0, 0, 1, 1}, true);
        object->m_anchor = model->m_all[i];
        chart.GetChartFreeObjects().AddTail(object);
    }
    for (int i = 0; i < 4; ++i) {
        chart.GetPageFreeObjects().AddTail(new qvtest::CFakeFreeObj(&chart, {0, 0, 2, 1}));
    }
    for (auto _ : state) {
        CDRect withoutComments;
        const CDRect content = chart.GetContentBounds(true, false, &withoutComments);
        const CDRect lines = chart.GetConnectorBounds(false);
        const CDRect attached = chart.GetAttachedObjectBounds(false);
        chart.MoveFreeObjects({0.01, 0}, CQVChart::kFreeObjectsAll);
        chart.MoveFreeObjects({-0.01, 0}, CQVChart::kFreeObjectsAll);
        benchmark::DoNotOptimize(content.right + lines.right + attached.right);
    }
    qvbench::ReportChartBoxes(state);
}

void BM_ChartBounds(benchmark::State& state)
{
    RunBounds(state, 8, false);
}
BENCHMARK(BM_ChartBounds)->Apply(qvbench::ChartScales);

void BM_ChartBoundsFreeForm(benchmark::State& state)
{
    RunBounds(state, 8, true);
}
BENCHMARK(BM_ChartBoundsFreeForm)->Apply(qvbench::ChartScales);

void BM_ChartBoundsChain(benchmark::State& state)
{
    RunBounds(state, 1, true);
}
BENCHMARK(BM_ChartBoundsChain)->Apply(qvbench::ChartScales);

}  // namespace
