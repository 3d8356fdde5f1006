// A text box bound to every box of a chart at 1,000 to 100,000 boxes, through the whole road:
// the rebuild makes and recomputes every free box (anchor, text measure, frame), the boxes' own
// layout places them, every box-bound object is recomputed at its box, and a 1600 x 1000 view is
// painted. All of it should grow linearly: anchors are found through the chart's position map,
// "ancestors expanded" is learnt once per box, and equal texts are measured once per element.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <vector>

#include "../tests/ListIterators.h"
#include "../tests/platform/text/TestGuiApp.h"
#include "BenchGridChart.h"
#include "BenchScales.h"
#include "core/XIterator.h"
#include "core/XVariant.h"
#include "entities/XChDrawing.h"
#include "model/XChPosition.h"
#include "model/XChart.h"
#include "platform/graphics/CGraphics.h"
#include "scene/CQVChart.h"
#include "scene/ChartDrawContext.h"
#include "styles/CDrawingStyle.h"
#include "styles/CTextStyle.h"
#include "styles/Win32Values.h"
#include "text/RichTextStartup.h"

namespace {

using namespace ywx;

constexpr int kViewWidth = 1600;
constexpr int kViewHeight = 1000;
constexpr double kDpi = 96.0;

class CBenchPosition final : public CObj, public XChPosition {
public:
    int32_t GetLinkKind() override { return 2; }
    void GetChildren(XPtr<XIterator>& out) override
    {
        out = qvtest::ListOf<XChPosition>(m_children);
    }
    std::vector<XPtr<CBenchPosition>> m_children;
};

// A small text box below the right end of its box.
class CNoteDrawing final : public CObj, public XChDrawing {
public:
    explicit CNoteDrawing(XObj* position) : m_position(position) {}
    int32_t GetDrawingType() override { return kDrawingTextBox; }
    bool GetDrawingStyle(CDrawingStyle& style) override
    {
        style.drawingKind = kDrawingTextBox;
        style.flagsLow = 2;
        style.flagsHigh = 48;
        style.anchorKind = CDrawingStyle::kAnchorPosition;
        style.anchor = XPtr<XObj>(m_position);
        style.left = -0.6;
        style.top = 0.02;
        style.right = 0;
        style.bottom = 0.2;
        return true;
    }
    bool GetTextStyle(CTextStyle& style) override
    {
        style.SetFaceName(u"Arial");
        style.logFont.lfHeight = -11;
        style.logFont.lfWeight = kFontWeightNormal;
        style.align = kTextAlignLeft;
        return true;
    }
    bool GetRichText(XVariant& out, int32_t /*option*/) override
    {
        out.SetString(QStringLiteral("Note"));
        return true;
    }

private:
    XObj* m_position;
};

class CBenchModel final : public CObj, public XChart {
public:
    XChPosition* GetRootPosition() override { return m_root.Get(); }
    bool GetAnchoredDrawings(XPtr<XIterator>& out) override
    {
        out = qvtest::ListOf<XChDrawing>(m_drawings);
        return true;
    }
    XPtr<CBenchPosition> m_root;
    std::vector<XPtr<CNoteDrawing>> m_drawings;
};

XPtr<CBenchModel> MakeModel(int64_t n)
{
    constexpr size_t kFanOut = 8;
    XPtr<CBenchModel> model(new CBenchModel);
    model->m_root = XPtr<CBenchPosition>(new CBenchPosition);
    std::vector<CBenchPosition*> all{model->m_root.Get()};
    for (size_t parent = 0; static_cast<int64_t>(all.size()) < n; ++parent) {
        for (size_t k = 0; k < kFanOut && static_cast<int64_t>(all.size()) < n; ++k) {
            all[parent]->m_children.emplace_back(new CBenchPosition);
            all.push_back(all[parent]->m_children.back().Get());
        }
    }
    for (CBenchPosition* position : all) {
        model->m_drawings.emplace_back(new CNoteDrawing(position));
    }
    return model;
}

class CNotedChart final : public qvbench::CBenchGridChart {
public:
    using CBenchGridChart::CBenchGridChart;
    bool IsReadyToDraw() const override { return true; }
};

void BM_FreeBoxesRebuildLayoutPaint(benchmark::State& state)
{
    qvtest::EnsureGuiApp();
    static const bool started = RichTextStartup(true);
    benchmark::DoNotOptimize(started);
    const XPtr<CBenchModel> model = MakeModel(state.range(0));
    CNotedChart chart(model.Get());
    QImage image(kViewWidth, kViewHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        chart.Rebuild();
        chart.RecalcAttachedObjects();
        chart.RebuildIndex();
        image.fill(Qt::white);
        QPainter painter(&image);
        qvplatform::CGraphics g(painter, kDpi, kDpi);
        chart.PrepareGraphics(g, nullptr, nullptr);
        ChartDrawContext context;
        context.InitFromScale(1.0, nullptr);
        chart.Draw(g, &context);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    qvbench::ReportChartBoxes(state);
}
BENCHMARK(BM_FreeBoxesRebuildLayoutPaint)->Apply(qvbench::ChartScales);

}  // namespace
