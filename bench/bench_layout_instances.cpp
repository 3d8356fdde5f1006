/*
 * Measures the time to copy one box layout for 1,000, 10,000 or 100,000 boxes. A design layout is
 * built once in a bench project and filled with items, a trial copy shows that it can be cloned,
 * and each timed iteration then clones it once per box. The same design serves all iterations, so
 * building it stays out of the measured time.
 */
#include <benchmark/benchmark.h>

#include <vector>

#include "BenchProject.h"
#include "boxes/BoxLayoutBuilding.h"
#include "boxes/CL6Root.h"
#include "core/CProject.h"
#include "core/ModelStartup.h"
#include "definitions/XChFieldDef.h"
#include "styles/ILSCell.h"

using namespace ywx;

namespace {

constexpr int32_t kRows = 3;
constexpr int32_t kColumns = 4;
constexpr int32_t kFieldItems = 6;
constexpr int32_t kTextItems = 2;

// A box design's layout of 3 rows by 4 columns holding 8 items: six fields and two texts.
XPtr<CL6Root> MakeDesignLayout(CProject& project)
{
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < kFieldItems; ++i) {
        XPtr<XChFieldDef> field;
        project.CreateFieldDef(&field, -1);
        // A field that was not created leaves the list short, so fewer than eight items get placed
        // and the function returns null.
        if (field) {
            ids.push_back(field->GetId());
        }
    }
    ids.insert(ids.end(), kTextItems, -1);
    XPtr<CL6Root> layout;
    if (!CreateLayout(&project, layout)) {
        return {};
    }
    for (int32_t row = 0; row < kRows; ++row) {
        layout->InsertRow(row, 0);
    }
    for (int32_t column = 0; column < kColumns; ++column) {
        layout->InsertColumn(column);
    }
    int32_t placed = 0;
    int32_t cell = 0;
    // Cells are filled row by row: cell 7 lies in row 7 / 4 = 1, column 7 % 4 = 3, so row 2 stays
    // empty.
    for (int32_t id : ids) {
        XPtr<ywxl6::ILSItem> item;
        XPtr<ywxl6::ILSCell> target;
        if (layout->FindItem(id, &item) &&
            layout->GetCell(cell / kColumns, cell % kColumns, &target) && target &&
            target->InsertItem(0, item.Get(), nullptr)) {
            ++placed;
        }
        ++cell;
    }
    return placed == kFieldItems + kTextItems ? layout : XPtr<CL6Root>();
}

// Each box shows its own instance of its design's layout, so making the instances is work per
// box: cells and items are copied, the items' formats are shared. Near-linear in the boxes.
void BM_LayoutInstancesPerBox(benchmark::State& state)
{
    StartModel();
    StartBoxLayer();
    qvbench::CBenchProjects projects;
    XPtr<CProject> project = projects.Make();
    XPtr<CL6Root> design = MakeDesignLayout(*project);
    XPtr<ywxl6::ILSBoxLayout> probe;
    if (!design || !design->Clone(&probe) || !probe) {
        state.SkipWithError("no layout to copy");
        return;
    }
    // The loop does not check its clones; this trial copy did that beforehand and is released
    // before timing starts.
    probe.ResetObjectPtr();
    const auto boxes = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        // The vector lives inside the iteration, so releasing the copies is timed along with
        // making them.
        std::vector<XPtr<ywxl6::ILSBoxLayout>> instances;
        instances.reserve(static_cast<size_t>(boxes));
        for (int32_t i = 0; i < boxes; ++i) {
            XPtr<ywxl6::ILSBoxLayout> instance;
            design->Clone(&instance);
            instances.push_back(std::move(instance));
        }
        benchmark::DoNotOptimize(instances.data());
    }
    state.SetComplexityN(boxes);
    state.SetItemsProcessed(state.iterations() * boxes);
}
BENCHMARK(BM_LayoutInstancesPerBox)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);

}  // namespace
