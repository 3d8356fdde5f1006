// Printing a grid of N rows by eight columns: cutting it into pages, and drawing every page
// into a picture that is thrown away, as a print job draws one page at a time.
#include <benchmark/benchmark.h>

#include "BenchGui.h"

#include <QApplication>
#include <QPainter>
#include <QPicture>

#include "BenchScales.h"
#include "ui/grid/CQVGridWnd.h"

namespace {

constexpr int kPrintBenchColumns = 8;
// An A4 sheet's printable area at 96 dots per inch.
const QSize kPrintBenchPage(740, 1060);

bool EnsureGridPrintBenchApp(benchmark::State& state)
{
    if (!qvbench::EnsureWidgetApplication()) {
        state.SkipWithError("a GUI application without widgets is running");
        return false;
    }
    return true;
}

void FillPrintGrid(ywx::CQVGridWnd& grid, int rows)
{
    ywx::CQVGridWnd::CRedrawLock lock(&grid);
    for (int column = 0; column < kPrintBenchColumns; ++column) {
        grid.SetColumnHeaderText(column, QStringLiteral("Column %1").arg(column));
    }
    grid.SetColumnWidths(0, kPrintBenchColumns - 1, 110);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < kPrintBenchColumns; ++column) {
            grid.SetCellText(column, row, QStringLiteral("Cell %1 %2").arg(row).arg(column));
        }
    }
}

void BM_GridPrintAllPages(benchmark::State& state)
{
    if (!EnsureGridPrintBenchApp(state)) {
        return;
    }
    const auto rows = static_cast<int>(state.range(0));
    ywx::CQVGridWnd grid;
    FillPrintGrid(grid, rows);
    int pages = 0;
    for (auto _ : state) {
        if (!grid.PreparePrintPages(kPrintBenchPage, ywx::CQVGridWnd::kPaintPrinter)) {
            state.SkipWithError("the grid did not cut into pages");
            return;
        }
        pages = grid.PreparedPageCount();
        for (int page = 0; page < pages; ++page) {
            QPicture picture;
            QPainter painter(&picture);
            grid.DrawPreparedPage(painter, page);
            painter.end();
            benchmark::DoNotOptimize(picture.size());
        }
    }
    state.counters["pages"] = pages;
    qvbench::ReportChartBoxes(state);
}

}  // namespace

BENCHMARK(BM_GridPrintAllPages)->Apply(qvbench::ChartScales);
