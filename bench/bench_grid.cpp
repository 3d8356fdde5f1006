// The base grid: filling N rows of eight columns under one redraw lock, selecting everything
// and reading the selected rows, and copying the whole grid as text.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QClipboard>

#include "BenchGui.h"
#include "BenchScales.h"
#include "ui/grid/CQVGridWnd.h"

namespace {

// Each benchmark first passes EnsureGridBenchApp, takes its row count from the benchmark argument
// and has FillGrid write the same kind of content. The fill benchmark makes a new grid inside the
// timed loop, while the others fill one grid before the loop, so that only selecting, reading or
// copying is timed.
constexpr int kGridBenchColumns = 8;

// On failure the state already carries the error, so a caller must only return before its timing
// loop.
bool EnsureGridBenchApp(benchmark::State& state)
{
    if (!qvbench::EnsureWidgetApplication()) {
        state.SkipWithError("a GUI application without widgets is running");
        return false;
    }
    return true;
}

void FillGrid(ywx::CQVGridWnd& grid, int rows)
{
    // Held until the function returns, so the cost of releasing it counts in BM_GridFillUnderLock.
    ywx::CQVGridWnd::CRedrawLock lock(&grid);
    for (int column = 0; column < kGridBenchColumns; ++column) {
        grid.SetColumnHeaderText(column, QStringLiteral("Column %1").arg(column));
    }
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < kGridBenchColumns; ++column) {
            // The call takes the column first but the text names the row first: column 2 of row 5
            // reads "Cell 5 2".
            grid.SetCellText(column, row, QStringLiteral("Cell %1 %2").arg(row).arg(column));
        }
    }
}

void BM_GridFillUnderLock(benchmark::State& state)
{
    if (!EnsureGridBenchApp(state)) {
        return;
    }
    const auto rows = static_cast<int>(state.range(0));
    for (auto _ : state) {
        // Creating, showing and destroying the grid are timed too; a grid kept between iterations
        // would already hold its rows.
        ywx::CQVGridWnd grid;
        grid.resize(800, 600);
        grid.show();
        FillGrid(grid, rows);
        benchmark::DoNotOptimize(grid.model()->rowCount());
    }
    qvbench::ReportChartBoxes(state);
}

void BM_GridSelectAllAndReadRows(benchmark::State& state)
{
    if (!EnsureGridBenchApp(state)) {
        return;
    }
    const auto rows = static_cast<int>(state.range(0));
    ywx::CQVGridWnd grid;
    FillGrid(grid, rows);
    std::vector<uint32_t> selected;
    for (auto _ : state) {
        // Without this, later iterations would select everything over a selection that is already
        // complete.
        grid.clearSelection();
        grid.selectAll();
        benchmark::DoNotOptimize(grid.GetSelectedRows(selected));
        bool any = false;
        benchmark::DoNotOptimize(grid.IsMultipleSelection(any));
    }
    qvbench::ReportChartBoxes(state);
}

void BM_GridCopyEverything(benchmark::State& state)
{
    if (!EnsureGridBenchApp(state)) {
        return;
    }
    const auto rows = static_cast<int>(state.range(0));
    ywx::CQVGridWnd grid;
    FillGrid(grid, rows);
    grid.selectAll();
    for (auto _ : state) {
        benchmark::DoNotOptimize(grid.CopySelectionText(true, 0, 0, false));
    }
    qvbench::ReportChartBoxes(state);
}

}  // namespace

BENCHMARK(BM_GridFillUnderLock)->Apply(qvbench::ChartScales);
BENCHMARK(BM_GridSelectAllAndReadRows)->Apply(qvbench::ChartScales);
BENCHMARK(BM_GridCopyEverything)->Apply(qvbench::ChartScales);

namespace {

// The text alone, without the clipboard.
void BM_GridBuildCopyText(benchmark::State& state)
{
    if (!EnsureGridBenchApp(state)) {
        return;
    }
    const auto rows = static_cast<int>(state.range(0));
    ywx::CQVGridWnd grid;
    FillGrid(grid, rows);
    grid.selectAll();
    for (auto _ : state) {
        // Fill, selection and arguments match BM_GridCopyEverything, so the two figures can be
        // compared directly.
        benchmark::DoNotOptimize(grid.BuildSelectionText(true, 0, 0, false));
    }
    qvbench::ReportChartBoxes(state);
}

}  // namespace

BENCHMARK(BM_GridBuildCopyText)->Apply(qvbench::ChartScales);
