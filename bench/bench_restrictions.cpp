#include <benchmark/benchmark.h>

#include <vector>

#include "BenchChartModel.h"
#include "BenchScales.h"
#include "core/CProject.h"
#include "core/ResultCodes.h"
#include "definitions/CClamping.h"
#include "definitions/CClampingItem.h"
#include "definitions/XChCriteria.h"
#include "definitions/XChDesignItem.h"
#include "definitions/XChDesignList.h"
#include "definitions/XChFieldDef.h"
#include "styles/CBoxStyle.h"
#include "styles/XPropT.h"

using namespace ywx;

namespace {

constexpr int32_t kRules = 20;
constexpr int32_t kFirstBoxId = 100;
constexpr int32_t kBoxesPerBranch = 10;

// A chart of count boxes (managers of ten under the root) under a set of twenty enabled rules,
// each giving the box a background of its own.
struct SRuledChart {
    XPtr<CProject> project;
    qvbench::SBenchChartFrame frame;
    std::vector<CPosition*> boxes;
};

SRuledChart BuildRuledChart(qvbench::CBenchProjects& projects, int32_t count)
{
    SRuledChart built;
    built.project = projects.Make();
    CProject& project = *built.project;
    project.BeginEdit();
    for (int32_t id = 1; id <= kRules; ++id) {
        XPtr<XChCriteria> criteria;
        project.CreateCriteria(&criteria, id);
    }
    built.frame = qvbench::MakeBenchChartFrame(project);
    CPosition* manager = nullptr;
    for (int32_t i = 0; built.frame.root && i < count; ++i) {
        const int32_t id = kFirstBoxId + i;
        CPosition* box = qvbench::AddBenchBox(
            project, built.frame, i % kBoxesPerBranch == 0 ? built.frame.root : manager, id);
        if (i % kBoxesPerBranch == 0) {
            manager = box;
        }
        if (box) {
            built.boxes.push_back(box);
        }
    }
    XPtr<XChClamping> set;
    if (built.frame.chart) {
        built.frame.chart->GetClamping(set);
    }
    auto* rules = dynamic_cast<CClamping*>(set.Get());
    int32_t shade = 0;
    for (CClampingItem* rule : rules ? rules->Items().Items() : std::vector<CClampingItem*>{}) {
        const uint8_t on = 1;
        rule->SetProperty(kClampingItemPropFlag, &on, 0);
        XPtr<XChBoxDesign> design;
        XPtr<XChDesignList> list;
        XPtr<XChDesignItem> item;
        if (rule->GetBoxDesign(design) && design->FindDesignList(-1, list) &&
            list->GetOrCreateItem(&item, kPropBoxStyle, CBoxStyle::kMaskBackground)) {
            XPropAuto<CPropT<CBoxStyle, kPropBoxStyle>> look(CBoxStyle::kMaskBackground);
            look.background.kind = CBackgroundValue::kSimpleColor;
            look.background.color = static_cast<COLORREF>(++shade);
            item->AsDataObject()->SetStyle(&look);
        }
    }
    project.EndEdit();
    return built;
}

// The box look of every box with the rules applied, each read anew: every box walks the
// chart's twenty rules once. Linear in the boxes.
void BM_BoxLooksUnderTwentyRules(benchmark::State& state)
{
    qvbench::CBenchChartModel model;
    SRuledChart built = BuildRuledChart(model.Projects(), static_cast<int32_t>(state.range(0)));
    if (!built.frame.chart || built.boxes.empty()) {
        state.SkipWithError("no chart");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        // Kept looks follow the model's change stamp: a change makes every box read again.
        built.project->BeginEdit();
        built.project->NotifyChanged(built.project.Get(), 0);
        built.project->EndEdit();
        state.ResumeTiming();
        COLORREF sum = 0;
        for (CPosition* box : built.boxes) {
            CBoxStyle style(CBoxStyle::kMaskBackground);
            box->GetBoxStyle(style, true);
            sum += style.background.color;
        }
        benchmark::DoNotOptimize(sum);
    }
    qvbench::ReportChartBoxes(state);
}
BENCHMARK(BM_BoxLooksUnderTwentyRules)->Apply(qvbench::ChartScales);

// One criteria made and deleted in a project of the given number of charts and fifty fields:
// every chart's set makes one rule with a design of fifty field lists, then lets it go again.
// Linear in the charts.
void BM_CriteriaComeAndGoAcrossCharts(benchmark::State& state)
{
    constexpr int32_t kFields = 50;
    qvbench::CBenchChartModel model;
    XPtr<CProject> project = model.Projects().Make();
    const auto charts = static_cast<int32_t>(state.range(0));
    project->BeginEdit();
    for (int32_t i = 0; i < kFields; ++i) {
        XPtr<XChFieldDef> field;
        project->CreateFieldDef(&field, -1);
    }
    for (int32_t i = 0; i < charts; ++i) {
        project->CreateScenarioWithChart(nullptr, nullptr, true);
    }
    project->EndEdit();
    for (auto _ : state) {
        project->BeginDoing(0, 0, true);
        XPtr<XChCriteria> criteria;
        project->CreateCriteria(&criteria, -1);
        project->EndDoing(kResultOk, false);
        project->BeginDoing(0, 0, true);
        if (criteria) {
            project->DeleteObject(criteria->AsDataObject());
        }
        project->EndDoing(kResultOk, false);
        state.PauseTiming();
        project->ClearUndoSteps();
        state.ResumeTiming();
    }
    state.SetComplexityN(charts);
    state.SetItemsProcessed(state.iterations() * charts);
}
BENCHMARK(BM_CriteriaComeAndGoAcrossCharts)
    ->Arg(25)
    ->Arg(50)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace
