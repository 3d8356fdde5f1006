// Painting long custom-drawn lists: a full-HD viewport of a decorated list and of a list whose
// cells take fonts by the script of their texts, then scrolling a page. The hooks run for the
// rows in view only and each cell's font is looked for once, so the cost stays flat in rows.
#include <benchmark/benchmark.h>

#include "BenchGui.h"
#include "BenchScales.h"

#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <memory>
#include <vector>

#include "ui/controls/CCodePageCustomDrawListCtrl.h"
#include "ui/controls/CCustomDecoratedListCtrl.h"

namespace {

constexpr int kViewportWidth = 1920;
constexpr int kViewportHeight = 1080;

std::vector<QStringList> CustomDrawBenchRows(int count, bool scripts)
{
    std::vector<QStringList> rows;
    rows.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        const QString name = scripts && i % 3 == 1
                                 ? QStringLiteral("\u0391\u03b8\u03b7\u03bd\u03ac %1").arg(i)
                                 : QStringLiteral("Person %1").arg(i);
        rows.push_back({name, QStringLiteral("Title %1").arg(i % 97),
                        QStringLiteral("Department %1").arg(i % 13)});
    }
    return rows;
}

void FillCustomDrawBenchList(nmQVUI::CCustomDecoratedListCtrl& list, int count, bool scripts)
{
    list.InsertColumn(0, QStringLiteral("Name"));
    list.InsertColumn(1, QStringLiteral("\u03a4\u03af\u03c4\u03bb\u03bf\u03c2"));
    list.InsertColumn(2, QStringLiteral("Department"));
    list.GetListModel()->AppendRows(CustomDrawBenchRows(count, scripts));
    list.resize(kViewportWidth, kViewportHeight);
    for (int column = 0; column < 3; ++column) {
        list.setColumnWidth(column, kViewportWidth / 3);
    }
}

// Each pass paints the viewport, scrolls one page on (back to the top at the end) and paints
// again.
void PaintAndScroll(benchmark::State& state, nmQVUI::CCustomDecoratedListCtrl& list)
{
    QImage image(list.size(), QImage::Format_ARGB32_Premultiplied);
    QScrollBar* bar = list.verticalScrollBar();
    for (auto _ : state) {
        list.render(&image);
        const int next = bar->value() + bar->pageStep();
        bar->setValue(next > bar->maximum() ? 0 : next);
        list.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
    qvbench::ReportChartBoxes(state);
}

void BM_DecoratedListPaintAndScroll(benchmark::State& state)
{
    if (!qvbench::EnsureWidgetApplication()) {
        state.SkipWithError("a GUI application without widgets is running");
        return;
    }
    const int count = int(state.range(0));
    QFont bold;
    bold.setBold(true);
    auto* decoration = new nmQVUI::ListDecoration(false, true, 0x00F0F0F0);
    decoration->SetColumnStyle(0, {0x00FFFFE0, 0x00800000, &bold});
    for (int row = 0; row < count; row += 10) {
        decoration->SetRowStyle(row, {0x00E0FFE0, 0x00000080, nullptr});
    }
    nmQVUI::CCustomDecoratedListCtrl list(decoration, true);
    FillCustomDrawBenchList(list, count, false);
    PaintAndScroll(state, list);
}
BENCHMARK(BM_DecoratedListPaintAndScroll)->Apply(qvbench::ChartScales);

void BM_CodePageListPaintAndScroll(benchmark::State& state)
{
    if (!qvbench::EnsureWidgetApplication()) {
        state.SkipWithError("a GUI application without widgets is running");
        return;
    }
    nmQVUI::CCodePageCustomDrawListCtrl list;
    FillCustomDrawBenchList(list, int(state.range(0)), true);
    PaintAndScroll(state, list);
}
BENCHMARK(BM_CodePageListPaintAndScroll)->Apply(qvbench::ChartScales);

}  // namespace
