#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

#include "BenchProject.h"
#include "boxes/CL6Root.h"
#include "boxes/CQVBox.h"
#include "boxes/content/CQVBoxLayoutInfo.h"
#include "core/CProject.h"
#include "definitions/XChFieldDef.h"
#include "styles/ILSCell.h"

using namespace ywx;

namespace {

// Fields measure their text, which needs a GUI application.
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

// A box design of 2 rows by 3 columns with a row in each strip; the first two cells of row 0
// are merged. Fields fill the body cells and the left halves of both strips.
XPtr<CL6Root> MakeDesign(CProject& project)
{
    const std::pair<int32_t, int32_t> cells[] = {{0, 0}, {0, 2},  {1, 0}, {1, 1},
                                                 {1, 2}, {0, -4}, {0, -2}};
    std::vector<int32_t> ids;
    for (size_t i = 0; i < std::size(cells); ++i) {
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
    const int32_t counts[4] = {1, 1, 2, 3};
    layout->ReadProperty(CL6Root::kPropCounts, counts, 4);
    layout->AddMergeRect(0, 0, 2, 1);
    for (size_t i = 0; i < std::size(cells); ++i) {
        XPtr<ywxl6::ILSItem> item;
        XPtr<ywxl6::ILSCell> target;
        if (!layout->FindItem(ids[i], &item) ||
            !layout->GetCell(cells[i].first, cells[i].second, &target) || !target ||
            !target->InsertItem(0, item.Get(), nullptr)) {
            return {};
        }
    }
    return layout;
}

// Arranges the content of every box of a chart: elements made from the design, measured, sized
// and placed, once per box. Near-linear in the boxes.
void BM_BoxArrangerPerBox(benchmark::State& state)
{
    EnsureGuiApp();
    qvbench::CBenchProjects projects;
    XPtr<CProject> project = projects.Make();
    XPtr<CL6Root> design = MakeDesign(*project);
    if (!design) {
        state.SkipWithError("no design");
        return;
    }
    const auto count = static_cast<size_t>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<std::unique_ptr<CQVBox>> boxes;
        boxes.reserve(count);
        for (size_t i = 0; i < count; ++i) {
            boxes.push_back(std::make_unique<CQVBox>(nullptr, nullptr, nullptr, 1));
        }
        state.ResumeTiming();
        double total = 0;
        for (size_t i = 0; i < count; ++i) {
            const CDPoint available(1.5 + static_cast<double>(i % 7) * 0.1, 0.5);
            total += boxes[i]->ArrangeContentLayout(nullptr, design.Get(), available).x;
        }
        benchmark::DoNotOptimize(total);
        state.PauseTiming();
        boxes.clear();
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BoxArrangerPerBox)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);

}  // namespace
