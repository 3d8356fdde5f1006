// The chart's whole paint at 1,000 to 100,000 boxes: a 1600 x 1000 pixel view at 100% panned
// over the chart (it should stay nearly flat: the index finds what is in sight), and a PNG of the
// whole chart (linear: every box is drawn once into a picture of at most 2048 pixels). The view
// paint again with a free object, a comment and an auxiliary line beside every box: it should stay
// as flat, since only those in sight are visited.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <cmath>
#include <vector>

#include "../tests/ListIterators.h"
#include "BenchBoxLook.h"
#include "BenchGridChart.h"
#include "BenchScales.h"
#include "BenchStyledModel.h"
#include "boxes/CQVBox.h"
#include "core/XIterator.h"
#include "model/XChPosition.h"
#include "model/XChart.h"
#include "platform/graphics/CGraphics.h"
#include "scene/CQVAuxLine.h"
#include "scene/CQVChart.h"
#include "scene/CQVFreeObj.h"
#include "scene/ChartDrawContext.h"
#include "scene/ChartPicture.h"
#include "styles/CBoxStyle.h"
#include "styles/CShadowStyle.h"

namespace {

using namespace ywx;

constexpr int kViewWidth = 1600;
constexpr int kViewHeight = 1000;
constexpr double kDpi = 96.0;

// Boxes in a square grid until the layout driver places them; drawable without a project.
class CPaintedChart final : public qvbench::CBenchGridChart {
public:
    using CBenchGridChart::CBenchGridChart;

    bool IsReadyToDraw() const override { return true; }
    void Layout(const CLayoutInfo& info) override
    {
        CBenchGridChart::Layout(info);
        const double rows = std::ceil(m_boxCount / double(m_columns));
        m_span = {double(m_columns) * (kWidth + kGap), rows * (kHeight + kGap)};
        SetContentSize(m_span);
    }
    CDSize m_span;
};

// A free object or comment that fills its small rectangle.
class CFilledFreeObj final : public CQVFreeObj {
public:
    CFilledFreeObj(CQVChart* chart, XObj* data, const CDRect& area, int kind)
        : CQVFreeObj(chart), m_data(data), m_area(area), m_kind(kind)
    {
    }
    int GetKind() const override { return m_kind; }
    XObj* GetData() const override { return m_data; }
    CDRect& GetRect(CDRect& rect) const override
    {
        rect = m_area;
        return rect;
    }
    void Draw(qvplatform::CGraphics& g, ChartDrawContext* /*context*/) override
    {
        g.Painter().fillRect(m_area.ToRectF(), Qt::yellow);
    }

private:
    XObj* m_data;
    CDRect m_area;
    int m_kind;
};

// An auxiliary line drawn as a plain stroke along its rectangle's top.
class CStrokeAuxLine final : public CQVAuxLine {
public:
    CStrokeAuxLine(CQVChart* chart, const CDRect& area) : CQVAuxLine(nullptr, chart), m_area(area)
    {
    }
    CDRect& GetRect(CDRect& rect) const override
    {
        rect = m_area;
        return rect;
    }
    void Draw(qvplatform::CGraphics& g, ChartDrawContext* /*context*/) override
    {
        g.Painter().drawLine(QPointF(m_area.left, m_area.top), QPointF(m_area.right, m_area.top));
    }

private:
    CDRect m_area;
};

// Beside every box a free object and a comment below it, and a line along its gap.
void AddObjectsBesideBoxes(CPaintedChart& chart, XObj* data)
{
    CQVBoxList boxes;
    chart.CollectBoxes(boxes, false);
    for (CQVBox* box : boxes) {
        CDRect r;
        box->GetRect(r);
        const double y = r.bottom + CPaintedChart::kGap / 4;
        chart.GetChartFreeObjects().AddTail(new CFilledFreeObj(
            &chart, data, CDRect(r.left, y, r.left + 0.1, y + 0.1), ekFreeObject));
        chart.GetChartFreeObjects().AddTail(new CFilledFreeObj(
            &chart, data, CDRect(r.right - 0.1, y, r.right, y + 0.1), ekComment));
        chart.GetAuxLines().AddTail(new CStrokeAuxLine(&chart, CDRect(r.left, y, r.right, y)));
    }
    chart.RebuildIndex();
}

void PaintView(benchmark::State& state, bool withObjects)
{
    const XPtr<qvbench::CStyledModel> model = qvbench::MakeStyledModel(state.range(0));
    CPaintedChart chart(model.Get());
    chart.Rebuild();
    if (withObjects) {
        AddObjectsBesideBoxes(chart, model.Get());
    }
    QImage image(kViewWidth, kViewHeight, QImage::Format_RGB32);
    const double viewWidth = kViewWidth / kDpi;
    const double viewHeight = kViewHeight / kDpi;
    double x = 0;
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter painter(&image);
        qvplatform::CGraphics g(painter, kDpi, kDpi);
        chart.PrepareGraphics(g, nullptr, nullptr);
        // The view shows the chart from (x, x / 2) on.
        g.TranslateTransform(-x, -x / 2);
        ChartDrawContext context;
        context.InitFromScale(1.0, nullptr);
        chart.Draw(g, &context);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
        x = std::fmod(x + 3.1, std::max(1.0, std::min(chart.m_span.cx - viewWidth,
                                                      2 * (chart.m_span.cy - viewHeight))));
    }
    qvbench::ReportChartBoxes(state);
}

void BM_ChartPaintView(benchmark::State& state)
{
    PaintView(state, false);
}
BENCHMARK(BM_ChartPaintView)->Apply(qvbench::ChartScales);

void BM_ChartPaintViewWithObjects(benchmark::State& state)
{
    PaintView(state, true);
}
BENCHMARK(BM_ChartPaintViewWithObjects)->Apply(qvbench::ChartScales);

void BM_ChartSavePng(benchmark::State& state)
{
    const XPtr<qvbench::CStyledModel> model = qvbench::MakeStyledModel(state.range(0));
    CPaintedChart chart(model.Get());
    chart.Rebuild();
    QTemporaryDir dir;
    const QString path = dir.filePath("chart.png");
    for (auto _ : state) {
        benchmark::DoNotOptimize(WriteChartPicture(chart, path, kPictureFilePng, true));
    }
    qvbench::ReportChartBoxes(state);
}
BENCHMARK(BM_ChartSavePng)->Apply(qvbench::ChartScales);

}  // namespace
