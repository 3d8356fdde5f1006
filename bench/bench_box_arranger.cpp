#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "BenchBoxDesign.h"
#include "BenchProject.h"
#include "BenchScales.h"
#include "boxes/CL6Root.h"
#include "boxes/CQVBox.h"
#include "boxes/content/CQVBoxLayoutInfo.h"
#include "core/CProject.h"
#include "definitions/CL6Cell.h"
#include "definitions/XChFieldDef.h"
#include "styles/ILSCell.h"

using namespace ywx;

namespace {

// Arranges the content of every box of a chart: elements made from the design, measured, sized
// and placed, once per box. Near-linear in the boxes.
void BM_BoxArrangerPerBox(benchmark::State& state)
{
    qvbench::EnsureGuiApp();
    qvbench::CBenchProjects projects;
    XPtr<CProject> project = projects.Make();
    XPtr<CL6Root> design = qvbench::MakeBoxDesign(*project);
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
    qvbench::ReportChartBoxes(state);
}
BENCHMARK(BM_BoxArrangerPerBox)->Apply(qvbench::ChartScales);

}  // namespace

namespace {

// Applying a design to a box works on a copy with its empty rows and columns removed: a design
// of n by n cells with a field in every other row and column, copied and trimmed. Every line
// removed used to move all later cells; the pass is now linear in the cells.
void BM_RemoveEmptyLines(benchmark::State& state)
{
    qvbench::EnsureGuiApp();
    qvbench::CBenchProjects projects;
    XPtr<CProject> project = projects.Make();
    const auto n = static_cast<int32_t>(state.range(0));
    std::vector<std::pair<int32_t, int32_t>> cells;
    for (int32_t i = 0; i < n; i += 2) {
        cells.emplace_back(i, i);
    }
    const int32_t counts[4] = {0, 0, n, n};
    XPtr<CL6Root> design = qvbench::MakeFieldDesign(*project, counts, cells);
    if (!design) {
        state.SkipWithError("no design");
        return;
    }
    for (auto _ : state) {
        XPtr<ywxl6::ILSBoxLayout> copy;
        design->Clone(&copy);
        copy->RemoveEmptyRowsAndColumns();
        benchmark::DoNotOptimize(copy.Get());
        state.PauseTiming();
        copy.ResetObjectPtr();
        state.ResumeTiming();
    }
    state.counters["cells"] = static_cast<double>(n) * n;
}
BENCHMARK(BM_RemoveEmptyLines)->Arg(64)->Arg(128)->Arg(256)->Unit(benchmark::kMillisecond);

// The same copy trimmed one line at a time through the row and column edits, last first, as the
// trimming did before it took all the lines of a pass at once: every line removed moves the
// cells after it.
void BM_RemoveEmptyLinesOneAtATime(benchmark::State& state)
{
    qvbench::EnsureGuiApp();
    qvbench::CBenchProjects projects;
    XPtr<CProject> project = projects.Make();
    const auto n = static_cast<int32_t>(state.range(0));
    std::vector<std::pair<int32_t, int32_t>> cells;
    for (int32_t i = 0; i < n; i += 2) {
        cells.emplace_back(i, i);
    }
    const int32_t counts[4] = {0, 0, n, n};
    XPtr<CL6Root> design = qvbench::MakeFieldDesign(*project, counts, cells);
    if (!design) {
        state.SkipWithError("no design");
        return;
    }
    for (auto _ : state) {
        XPtr<ywxl6::ILSBoxLayout> clone;
        design->Clone(&clone);
        auto* copy = static_cast<CL6Root*>(clone.Get());
        for (int32_t r = copy->BodyRows() - 1; r >= 0; --r) {
            bool empty = true;
            for (int32_t c = 0; c < copy->BodyColumns() && empty; ++c) {
                XPtr<ywxl6::ILSCell> cell;
                empty = !copy->GetCell(r, c, &cell) || static_cast<CL6Cell*>(cell.Get())->IsEmpty();
            }
            if (empty) {
                copy->RemoveRow(r, 0);
            }
        }
        for (int32_t c = copy->BodyColumns() - 1; c >= 0; --c) {
            bool empty = true;
            for (int32_t r = 0; r < copy->BodyRows() && empty; ++r) {
                XPtr<ywxl6::ILSCell> cell;
                empty = !copy->GetCell(r, c, &cell) || static_cast<CL6Cell*>(cell.Get())->IsEmpty();
            }
            if (empty) {
                copy->RemoveColumn(c);
            }
        }
        benchmark::DoNotOptimize(copy);
        state.PauseTiming();
        clone.ResetObjectPtr();
        state.ResumeTiming();
    }
    state.counters["cells"] = static_cast<double>(n) * n;
}
BENCHMARK(BM_RemoveEmptyLinesOneAtATime)
    ->Arg(64)
    ->Arg(128)
    ->Arg(256)
    ->Unit(benchmark::kMillisecond);

}  // namespace
