// The document window's page tabs: laying out and painting a strip of one tab per chart, and
// switching between pages, which saves and restores the shared scroll bars' positions.
#include <benchmark/benchmark.h>

#include "BenchGui.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include "ui/tabs/CQVExtTabOneNoteWnd.h"
#include "ui/tabs/CReaderTabPageContainer.h"

namespace {

// Widgets need a widget application; a run that made a plain GUI application first cannot
// make them.
bool EnsureTabsBenchApp(benchmark::State& state)
{
    if (!qvbench::EnsureWidgetApplication()) {
        state.SkipWithError("a GUI application without widgets is running");
        return false;
    }
    return true;
}

// A strip of n tabs, 1,200 pixels wide, with the selected tab in the middle: each pass lays
// the tabs out and paints the strip.
void BM_TabStripLayoutAndPaint(benchmark::State& state)
{
    if (!EnsureTabsBenchApp(state)) {
        return;
    }
    const int count = int(state.range(0));
    nmQVUI::Tab::CQVExtTabOneNoteWnd strip;
    strip.resize(1200, strip.GetStripHeight());
    for (int i = 0; i < count; ++i) {
        strip.ItemInsert(QStringLiteral("Chart %1").arg(i + 1));
    }
    strip.SelectionSet(count / 2);
    QImage image(strip.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        strip.UpdateTabWnd();
        QPainter painter(&image);
        strip.PaintStrip(painter);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_TabStripLayoutAndPaint)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// 1,000 switches round a container of n scrolling pages, each left at a position of its own.
void BM_PageSwitches(benchmark::State& state)
{
    if (!EnsureTabsBenchApp(state)) {
        return;
    }
    const int pages = int(state.range(0));
    nmQVUI::View::CReaderTabPageContainer container;
    container.Create();
    container.resize(1000, 700);
    container.show();
    container.FinishUpdate();
    for (int i = 0; i < pages; ++i) {
        container.AddPage(
            [](QWidget* parent) {
                auto* area = new QScrollArea(parent);
                area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
                area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
                auto* content = new QWidget;
                content->resize(4000, 4000);
                area->setWidget(content);
                return area;
            },
            QStringLiteral("Chart %1").arg(i + 1));
        container.GetScrollBarCtrl(Qt::Vertical)->setValue(i * 10);
    }
    constexpr int kSwitches = 1000;
    for (auto _ : state) {
        for (int i = 0; i < kSwitches; ++i) {
            container.SelectPage(i % pages);
        }
        benchmark::DoNotOptimize(container.GetScrollBarCtrl(Qt::Vertical)->value());
    }
    state.SetItemsProcessed(state.iterations() * kSwitches);
}
BENCHMARK(BM_PageSwitches)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace
