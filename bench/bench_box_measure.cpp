// Measuring every box of generated charts of 1,000 to 100,000 boxes (a design of two fields per
// box) with one layout request, as a layout pass does; and a chain as deep as the chart whose
// automatic widths grow downwards, where every box raises the level widths above it.

#include <benchmark/benchmark.h>

#include <initializer_list>
#include <memory>
#include <vector>

#include "BenchBoxDesign.h"
#include "BenchProject.h"
#include "BenchScales.h"
#include "boxes/CL6Root.h"
#include "boxes/CQVBox.h"
#include "boxes/content/CQVLabel.h"
#include "core/CProject.h"
#include "core/XIterator.h"
#include "definitions/XChFieldDef.h"
#include "layout/CLayoutInfo.h"
#include "model/PositionCodes.h"
#include "model/XChPosition.h"
#include "styles/CL6PosStyle.h"
#include "styles/ILSCell.h"

using namespace ywx;
using ywx::CLayoutInfo;

namespace {

// A position with automatic width and height whose box shows the design.
class CMeasuredPosition final : public CObj, public XChPosition {
public:
    explicit CMeasuredPosition(ywxl6::ILSBoxLayout* design) : m_design(design) {}
    int AddRef() override { return CObj::AddRef(); }
    int Release() override { return CObj::Release(); }
    int32_t GetLinkKind() override { return kLinkSubordinate; }
    uint32_t GetState(bool) override { return kStateAutoWidth | kStateAutoHeight; }
    bool GetL6PositionStyle(CL6PosStyle& out, bool) override
    {
        if (!m_design || !(out.mask & CL6PosStyle::kMaskBoxLayout)) {
            out.mask = 0;
            return false;
        }
        out.mask = CL6PosStyle::kMaskBoxLayout;
        out.boxLayout = m_design;
        return true;
    }

private:
    ywxl6::ILSBoxLayout* m_design;
};

// count boxes breadth first, each with up to fanOut children (1: a chain), at their levels.
struct SChart {
    std::unique_ptr<CQVBox> root;
    std::vector<CQVBox*> boxes;
    int depth = 0;
};

SChart BuildChart(int count, int fanOut, XChPosition* position)
{
    SChart chart;
    chart.root = std::make_unique<CQVBox>(nullptr, nullptr, position, 1);
    chart.boxes.reserve(static_cast<size_t>(count));
    chart.boxes.push_back(chart.root.get());
    size_t parent = 0;
    for (int i = 1; i < count; ++i) {
        if (chart.boxes[parent]->GetChildCount() == fanOut) {
            ++parent;
        }
        CQVBox* above = chart.boxes[parent];
        chart.boxes.push_back(new CQVBox(nullptr, above, position, above->GetLevel() + 1));
    }
    for (CQVBox* box : chart.boxes) {
        box->ResetLayout();
        chart.depth = std::max(chart.depth, box->GetLevel());
    }
    return chart;
}

// Measures every box of the chart once with the layout request.
void MeasureAll(const SChart& chart, CLayoutInfo& info)
{
    for (CQVBox* box : chart.boxes) {
        box->Measure(&info);
    }
}

// The set-up of the measuring benchmarks: a chart of state.range(0) boxes, each with up to
// fanOut children, whose positions show the two-field design. On failure the benchmark is
// skipped and Ok() is false.
class CMeasuredChart {
public:
    CMeasuredChart(benchmark::State& state, int fanOut)
    {
        qvbench::EnsureGuiApp();
        m_project = m_projects.Make();
        m_design = qvbench::MakeTwoFieldDesign(*m_project);
        if (!m_design) {
            state.SkipWithError("no design");
            return;
        }
        m_position = XPtr<CMeasuredPosition>(new CMeasuredPosition(m_design.Get()));
        m_chart = BuildChart(static_cast<int>(state.range(0)), fanOut, m_position.Get());
    }
    bool Ok() const { return m_design.Get() != nullptr; }
    const SChart& Chart() const { return m_chart; }

private:
    // Declared in the order of making, so that the boxes go first and the project last.
    qvbench::CBenchProjects m_projects;
    XPtr<CProject> m_project;
    XPtr<CL6Root> m_design;
    XPtr<CMeasuredPosition> m_position;
    SChart m_chart;
};

// Every box of a chart of state.range(0) boxes, each with up to fanOut children, measured in
// the given passes of a layout with the level widths of each pass; withMemo keeps the text and
// cell memo open from the first pass to the end of the last, as the chart's layout does.
void MeasureInPasses(benchmark::State& state, int fanOut, std::initializer_list<int> passes,
                     bool withMemo = false)
{
    CMeasuredChart setup(state, fanOut);
    if (!setup.Ok()) {
        return;
    }
    const SChart& chart = setup.Chart();
    for (auto _ : state) {
        CLayoutInfo info;
        info.SetResetBoxes(true);
        info.ResetLevels(chart.depth);
        if (withMemo) {
            CQVLabel::OpenMeasureMemo();
        }
        for (int pass : passes) {
            info.SetMeasurePass(pass);
            MeasureAll(chart, info);
        }
        if (withMemo) {
            CQVLabel::CloseMeasureMemo();
        }
        benchmark::DoNotOptimize(info.GetLevelWidth(0));
    }
    qvbench::ReportChartBoxes(state);
}

// Every box measured in the three passes of a layout, with the level widths of the pass.
void BM_MeasureChart(benchmark::State& state)
{
    MeasureInPasses(state, 4, {0, 1, 2});
}
BENCHMARK(BM_MeasureChart)->Apply(qvbench::ChartScales);

// The three passes as the chart's layout runs them: with the text and cell memo open from the
// first pass to the end of the last, so what the boxes of one design share is read once.
void BM_MeasureChartInPass(benchmark::State& state)
{
    MeasureInPasses(state, 4, {0, 1, 2}, true);
}
BENCHMARK(BM_MeasureChartInPass)->Apply(qvbench::ChartScales);

// A full layout of an unchanged chart laid out before (the layout after the one that built
// the scene): every box measured in the three passes again, without resetting the boxes, so
// the arrangements kept from the same design, size and model stand for new ones. As in the
// chart's layout, an arrangement of which only the size was kept is built once the passes
// have ended, if it is still the active one.
void BM_MeasureChartAgain(benchmark::State& state)
{
    CMeasuredChart setup(state, 4);
    if (!setup.Ok()) {
        return;
    }
    const SChart& chart = setup.Chart();
    auto layout = [&chart]() {
        CLayoutInfo info;
        info.ResetLevels(chart.depth);
        std::vector<CQVBox*> deferred;
        info.SetDeferredArrangements(&deferred);
        for (int pass : {0, 1, 2}) {
            info.SetMeasurePass(pass);
            MeasureAll(chart, info);
        }
        info.SetDeferredArrangements(nullptr);
        for (CQVBox* box : deferred) {
            box->CompleteArrangement(&info);
        }
        return info.GetLevelWidth(0);
    };
    layout();
    for (auto _ : state) {
        benchmark::DoNotOptimize(layout());
    }
    qvbench::ReportChartBoxes(state);
}
BENCHMARK(BM_MeasureChartAgain)->Apply(qvbench::ChartScales);

// A partial change: every box measured again at a width it was arranged for before, so the
// cached arrangements serve.
void BM_RemeasureChartPartial(benchmark::State& state)
{
    CMeasuredChart setup(state, 4);
    if (!setup.Ok()) {
        return;
    }
    const SChart& chart = setup.Chart();
    {
        CLayoutInfo full;
        full.ResetLevels(chart.depth);
        MeasureAll(chart, full);
    }
    for (auto _ : state) {
        CLayoutInfo info;
        info.SetReason(CLayoutInfo::kReasonModelChange);
        info.SetRebuildContent(false);
        info.ResetLevels(chart.depth);
        MeasureAll(chart, info);
        benchmark::DoNotOptimize(info.GetLevelWidth(0));
    }
    qvbench::ReportChartBoxes(state);
}
BENCHMARK(BM_RemeasureChartPartial)->Apply(qvbench::ChartScales);

// A chain as deep as the chart whose widths grow downwards: each box raises every level above
// it, the case a walk up the levels per box makes quadratic.
void BM_AccumulateDeepChain(benchmark::State& state)
{
    XPtr<CMeasuredPosition> position(new CMeasuredPosition(nullptr));
    SChart chart = BuildChart(static_cast<int>(state.range(0)), 1, position.Get());
    for (size_t i = 0; i < chart.boxes.size(); ++i) {
        chart.boxes[i]->SetSize(CDSize(1.0 + static_cast<double>(i) * 1e-3, 0.5));
    }
    for (auto _ : state) {
        CLayoutInfo info;
        info.ResetLevels(chart.depth);
        for (CQVBox* box : chart.boxes) {
            info.AccumulateBoxSize(box);
        }
        // The widths the next pass reads, for every level.
        double sum = 0;
        for (int level = 0; level < chart.depth; ++level) {
            sum += info.GetLevelWidth(level);
        }
        benchmark::DoNotOptimize(sum);
    }
    qvbench::ReportChartBoxes(state);
}
BENCHMARK(BM_AccumulateDeepChain)->Apply(qvbench::ChartScales);

// Every box of the deep chain measured against the level widths, as the layout's last pass.
void BM_MeasureDeepChain(benchmark::State& state)
{
    MeasureInPasses(state, 1, {0, 2});
}
BENCHMARK(BM_MeasureDeepChain)->Apply(qvbench::ChartScales);

}  // namespace
