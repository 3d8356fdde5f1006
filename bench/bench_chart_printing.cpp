// A tiled chart of 1,000 to 100,000 boxes printed to a PDF file through the chart view's print
// loop, in total and per page. The sheets grow with the chart, and each sheet draws only what its
// index finds on it, so the total should grow about linearly and the time per page stay flat.
#include <benchmark/benchmark.h>

#include <QPrinter>
#include <QTemporaryDir>
#include <cmath>
#include <memory>

#include "BenchGridChart.h"
#include "BenchGui.h"
#include "BenchScales.h"
#include "BenchStyledModel.h"
#include "app/CQVExtView.h"
#include "layout/LayoutOptions.h"

namespace {

using namespace ywx;

// Boxes in a square grid, on Letter sheets with half-inch margins at full size.
class CPrintedGridChart final : public qvbench::CBenchGridChart {
public:
    using CBenchGridChart::CBenchGridChart;

    bool IsReadyToDraw() const override { return true; }
    void Layout(const CLayoutInfo& info) override
    {
        CBenchGridChart::Layout(info);
        const double rows = std::ceil(m_boxCount / double(m_columns));
        SetContentSize({double(m_columns) * (kWidth + kGap), rows * (kHeight + kGap)});
    }
    LayoutOptions* GetLayoutOptions(bool recompute) override
    {
        if (recompute) {
            ResetPageLayout();
        }
        if (LayoutOptions* cached = GetCachedPageLayout()) {
            return cached;
        }
        auto options = std::make_unique<LayoutOptions>();
        options->kind = LayoutOptions::kTiledAtScale;
        options->paperSize = {8.5, 11};
        options->margins = CDRect(0.5, 0.5, 0.5, 0.5);
        options->minimumMargins = CDRect(0.25, 0.25, 0.25, 0.25);
        options->chartSize = GetContentSize();
        options->ComputePages();
        return CachePageLayout(std::move(options));
    }
};

void BM_ChartPrintPdf(benchmark::State& state)
{
    if (!qvbench::EnsureWidgetApplication()) {
        state.SkipWithError("no widget application");
        return;
    }
    const XPtr<qvbench::CStyledModel> model = qvbench::MakeStyledModel(state.range(0));
    CPrintedGridChart chart(model.Get());
    chart.Rebuild();
    CQVExtView view(nullptr);
    view.SetQuiet(true);
    view.SetDocumentName(QStringLiteral("bench"));
    // The view prints the chart; the benchmark keeps it.
    view.GetPrintElements().SetOwning(false);
    view.GetPrintElements().AddTail(&chart);
    CQVExtView::GetPrintRange(CQVExtView::kRangeChart) = PrintRange{};
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("chart.pdf"));
    int pages = 0;
    for (auto _ : state) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        CPrintInfo info;
        info.printer = &printer;
        info.direct = true;
        if (!view.PrintPages(info, CQVExtView::kRangeChart)) {
            state.SkipWithError("the chart did not print");
            break;
        }
        pages = view.GetTotalPageCount();
    }
    view.GetPrintElements().RemoveAll();
    state.counters["pages"] = pages;
    // Seconds per printed page.
    state.counters["per_page"] = benchmark::Counter(
        double(pages), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    qvbench::ReportChartBoxes(state);
}
BENCHMARK(BM_ChartPrintPdf)->Apply(qvbench::ChartScales)->Iterations(1);

}  // namespace
