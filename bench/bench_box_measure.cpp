// Measuring every box of generated charts of 1,000 to 100,000 boxes (a design of two fields per
// box) with one layout request, as a layout pass does; and a chain as deep as the chart whose
// automatic widths grow downwards, where every box raises the level widths above it.

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <memory>
#include <vector>

#include "BenchProject.h"
#include "BenchScales.h"
#include "boxes/CL6Root.h"
#include "boxes/CQVBox.h"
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

void EnsureGuiApp()
{
    if (QGuiApplication::instance()) {
        return;
    }
    static int argc = 1;
    static char name[] = "qv-bench";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    (void)app;
}

// A box design of one row of two fields.
XPtr<CL6Root> MakeTwoFieldDesign(CProject& project)
{
    std::vector<int32_t> ids;
    for (int i = 0; i < 2; ++i) {
        XPtr<XChFieldDef> field;
        project.CreateFieldDef(&field, -1);
        if (!field) {
            return {};
        }
        ids.push_back(field->GetId());
    }
    XPtr<CL6Root> layout;
    if (!CreateLayout(&project, layout)) {
        return {};
    }
    const int32_t counts[4] = {0, 0, 1, 2};
    layout->ReadProperty(CL6Root::kPropCounts, counts, 4);
    for (int i = 0; i < 2; ++i) {
        XPtr<ywxl6::ILSItem> item;
        XPtr<ywxl6::ILSCell> target;
        if (!layout->FindItem(ids[static_cast<size_t>(i)], &item) ||
            !layout->GetCell(0, i, &target) || !target ||
            !target->InsertItem(0, item.Get(), nullptr)) {
            return {};
        }
    }
    return layout;
}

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

// Every box measured in the three passes of a layout, with the level widths of the pass.
void BM_MeasureChart(benchmark::State& state)
{
    EnsureGuiApp();
    qvbench::CBenchProjects projects;
    XPtr<CProject> project = projects.Make();
    XPtr<CL6Root> design = MakeTwoFieldDesign(*project);
    if (!design) {
        state.SkipWithError("no design");
        return;
    }
    XPtr<CMeasuredPosition> position(new CMeasuredPosition(design.Get()));
    const auto count = static_cast<int>(state.range(0));
    SChart chart = BuildChart(count, 4, position.Get());
    for (auto _ : state) {
        CLayoutInfo info;
        info.SetResetBoxes(true);
        info.ResetLevels(chart.depth);
        for (int pass = 0; pass < 3; ++pass) {
            info.SetMeasurePass(pass);
            for (CQVBox* box : chart.boxes) {
                box->Measure(&info);
            }
        }
        benchmark::DoNotOptimize(info.GetLevelWidth(0));
    }
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MeasureChart)->Apply(qvbench::ChartScales);

// A partial change: every box measured again at a width it was arranged for before, so the
// cached arrangements serve.
void BM_RemeasureChartPartial(benchmark::State& state)
{
    EnsureGuiApp();
    qvbench::CBenchProjects projects;
    XPtr<CProject> project = projects.Make();
    XPtr<CL6Root> design = MakeTwoFieldDesign(*project);
    if (!design) {
        state.SkipWithError("no design");
        return;
    }
    XPtr<CMeasuredPosition> position(new CMeasuredPosition(design.Get()));
    SChart chart = BuildChart(static_cast<int>(state.range(0)), 4, position.Get());
    {
        CLayoutInfo full;
        full.ResetLevels(chart.depth);
        for (CQVBox* box : chart.boxes) {
            box->Measure(&full);
        }
    }
    for (auto _ : state) {
        CLayoutInfo info;
        info.SetReason(CLayoutInfo::kReasonModelChange);
        info.SetRebuildContent(false);
        info.ResetLevels(chart.depth);
        for (CQVBox* box : chart.boxes) {
            box->Measure(&info);
        }
        benchmark::DoNotOptimize(info.GetLevelWidth(0));
    }
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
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
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AccumulateDeepChain)->Apply(qvbench::ChartScales);

// Every box of the deep chain measured against the level widths, as the layout's last pass.
void BM_MeasureDeepChain(benchmark::State& state)
{
    EnsureGuiApp();
    qvbench::CBenchProjects projects;
    XPtr<CProject> project = projects.Make();
    XPtr<CL6Root> design = MakeTwoFieldDesign(*project);
    if (!design) {
        state.SkipWithError("no design");
        return;
    }
    XPtr<CMeasuredPosition> position(new CMeasuredPosition(design.Get()));
    SChart chart = BuildChart(static_cast<int>(state.range(0)), 1, position.Get());
    for (auto _ : state) {
        CLayoutInfo info;
        info.SetResetBoxes(true);
        info.ResetLevels(chart.depth);
        for (int pass = 0; pass < 3; pass += 2) {
            info.SetMeasurePass(pass);
            for (CQVBox* box : chart.boxes) {
                box->Measure(&info);
            }
        }
        benchmark::DoNotOptimize(info.GetLevelWidth(0));
    }
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MeasureDeepChain)->Apply(qvbench::ChartScales);

}  // namespace
