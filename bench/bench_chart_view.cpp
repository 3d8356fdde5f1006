// The chart view's paint of a 1920 x 1080 viewport over charts of 1,000 to 100,000 boxes, through
// the view's own paint path (its mapping, the visible area handed to the scene, the grey around
// the page): at fit (near-linear: every box is in sight), and at 0.25, 1.0 and 4.0 (near-flat at
// 1.0 and 4.0: the scene's index finds the few in sight). Panning scrolls the view and paints only
// the strips the scroll exposes; it should stay as flat.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <cmath>
#include <vector>

#include "../tests/ListIterators.h"
#include "BenchBoxLook.h"
#include "BenchGridChart.h"
#include "BenchScales.h"
#include "BenchStyledModel.h"
#include "model/XChPosition.h"
#include "model/XChart.h"
#include "scene/CQVChart.h"
#include "styles/CBoxStyle.h"
#include "styles/CShadowStyle.h"
#include "view/CQVView.h"

namespace {

using namespace ywx;

constexpr int kViewWidth = 1920;
constexpr int kViewHeight = 1080;

void EnsureApp()
{
    if (QApplication::instance() != nullptr) {
        return;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    static int argc = 1;
    static char name[] = "qv-bench-chart-view";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
}

// Boxes in a square grid, drawable without a project; the page is the grid.
class CGridScene final : public qvbench::CBenchGridChart {
public:
    using CBenchGridChart::CBenchGridChart;
    bool IsReadyToDraw() const override { return true; }
    void Layout(const CLayoutInfo& info) override
    {
        CBenchGridChart::Layout(info);
        const double rows = std::ceil(m_boxCount / double(m_columns));
        SetExtent(CDRect(0, 0, 0, 0));
        SetContentSize({double(m_columns) * (kWidth + kGap), rows * (kHeight + kGap)});
        RebuildIndex();
    }
};

class CBenchView final : public CQVView {
public:
    // Paints the device rectangle into the image as the view's paint event does.
    void PaintInto(QImage& image, const QRect& rect)
    {
        QPainter painter(&image);
        painter.setClipRect(rect);
        CViewDC dc(&painter);
        OnPrepareDC(dc);
        dc.SetDeviceClip(rect);
        dc.Apply();
        OnDraw(dc);
    }

protected:
    CQVChart* CreateScene(XChart* chart, const CQVChartAttr* options) override
    {
        return new CGridScene(chart, options, nullptr);
    }
};

// The zoom of a run: 0 fits the chart into the view.
void SetZoom(CBenchView& view, float zoom)
{
    // The view caps the zoom so the page stays within 32000 pixels; the paint at 4.0 is measured
    // on the large charts as well.
    view.SetZoomLimits(CQVView::kDefaultMinZoom, CQVView::kDefaultMaxZoom);
    if (zoom <= 0) {
        view.FitToWindow();
        return;
    }
    view.ZoomToFactorAtCentre(zoom);
}

struct SAppFirst {
    SAppFirst() { EnsureApp(); }
};

struct SViewFixture {
    explicit SViewFixture(int64_t boxes) : model(qvbench::MakeStyledModel(boxes))
    {
        view.setFrameShape(QFrame::NoFrame);
        view.OnInitialUpdate();
        view.ShowChart(model.Get(), nullptr, nullptr);
        view.show();
        view.resize(kViewWidth + view.verticalScrollBar()->sizeHint().width(),
                    kViewHeight + view.horizontalScrollBar()->sizeHint().height());
        QApplication::processEvents();
    }
    SAppFirst app;
    XPtr<qvbench::CStyledModel> model;
    CBenchView view;
};

void PaintAtZoom(benchmark::State& state, float zoom)
{
    SViewFixture f(state.range(0));
    SetZoom(f.view, zoom);
    // From the middle of the chart.
    const QPoint limit = f.view.GetDeviceScrollLimit();
    f.view.ScrollToPosition(limit.x() / 2, limit.y() / 2);
    // Exactly the viewport's size, whether the fit left the scroll bars out or not.
    const QRect all(0, 0, kViewWidth, kViewHeight);
    QImage image(all.size(), QImage::Format_RGB32);
    for (auto _ : state) {
        f.view.PaintInto(image, all);
        benchmark::DoNotOptimize(image.constBits());
    }
    qvbench::ReportChartBoxes(state);
}

void BM_ChartViewPaintFit(benchmark::State& state)
{
    PaintAtZoom(state, 0.0f);
}
BENCHMARK(BM_ChartViewPaintFit)->Apply(qvbench::ChartScales);

void BM_ChartViewPaintZoom025(benchmark::State& state)
{
    PaintAtZoom(state, 0.25f);
}
BENCHMARK(BM_ChartViewPaintZoom025)->Apply(qvbench::ChartScales);

void BM_ChartViewPaintZoom100(benchmark::State& state)
{
    PaintAtZoom(state, 1.0f);
}
BENCHMARK(BM_ChartViewPaintZoom100)->Apply(qvbench::ChartScales);

void BM_ChartViewPaintZoom400(benchmark::State& state)
{
    PaintAtZoom(state, 4.0f);
}
BENCHMARK(BM_ChartViewPaintZoom400)->Apply(qvbench::ChartScales);

// Scrolls by a step per frame (back and forth across the chart) and paints the two strips the
// scroll exposes, as the window does.
void BM_ChartViewPan(benchmark::State& state)
{
    SViewFixture f(state.range(0));
    SetZoom(f.view, 1.0f);
    const QRect all(0, 0, kViewWidth, kViewHeight);
    QImage image(all.size(), QImage::Format_RGB32);
    int step = 24;
    for (auto _ : state) {
        const QPoint before = f.view.GetDeviceScrollPosition();
        if (!f.view.ScrollByDevice(step, step / 2, true)) {
            step = -step;
            f.view.ScrollByDevice(step, step / 2, true);
        }
        const QPoint moved = f.view.GetDeviceScrollPosition() - before;
        const QRect vertical = moved.x() >= 0
                                   ? QRect(all.right() - moved.x(), 0, moved.x() + 1, all.height())
                                   : QRect(0, 0, -moved.x(), all.height());
        const QRect horizontal =
            moved.y() >= 0 ? QRect(0, all.bottom() - moved.y(), all.width(), moved.y() + 1)
                           : QRect(0, 0, all.width(), -moved.y());
        f.view.PaintInto(image, vertical);
        f.view.PaintInto(image, horizontal);
        benchmark::DoNotOptimize(image.constBits());
    }
    qvbench::ReportChartBoxes(state);
}
BENCHMARK(BM_ChartViewPan)->Apply(qvbench::ChartScales);

}  // namespace
