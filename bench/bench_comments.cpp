// Comments on every box at 1,000 to 100,000 boxes: making one comment per box as a rebuild does,
// recomputing them as a layout pass does (linear: each finds its box through the chart's position
// map and measures its author once per name), and painting a 1600 x 1000 pixel view with them
// (nearly flat: only the comments in sight are visited).
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <cmath>
#include <vector>

#include "../tests/ListIterators.h"
#include "BenchBoxDesign.h"
#include "BenchGridChart.h"
#include "BenchScales.h"
#include "boxes/CQVBox.h"
#include "core/XIterator.h"
#include "core/XVariant.h"
#include "entities/XChDrawing.h"
#include "model/XChPosition.h"
#include "model/XChart.h"
#include "platform/graphics/CGraphics.h"
#include "scene/CQVChart.h"
#include "scene/CQVComment.h"
#include "scene/ChartDrawContext.h"
#include "styles/CDrawingStyle.h"
#include "styles/CTextStyle.h"
#include "text/RichTextStartup.h"

namespace {

using namespace ywx;

constexpr int kViewWidth = 1600;
constexpr int kViewHeight = 1000;
// Pixels per chart unit on both axes, so the 1600 pixel view spans about 16.7 units (1600 / 96).
constexpr double kDpi = 96.0;

class CNotePosition final : public CObj, public XChPosition {
public:
    int32_t GetLinkKind() override { return 2; }
    void GetChildren(XPtr<XIterator>& out) override
    {
        out = qvtest::ListOf<XChPosition>(m_children);
    }
    std::vector<XPtr<CNotePosition>> m_children;
};

// m_root owns the whole tree through the children lists. m_all names the same positions breadth
// first as plain pointers, which are good only while m_root holds the tree.
class CNoteModel final : public CObj, public XChart {
public:
    XChPosition* GetRootPosition() override { return m_root.Get(); }
    XPtr<CNotePosition> m_root;
    std::vector<CNotePosition*> m_all;
};

// A comment bound to a position, by one of a few authors, with a line of text.
class CNoteDrawing final : public CObj, public XChDrawing {
public:
    // Keeps a plain pointer to the position, so the model has to outlive its drawings.
    CNoteDrawing(XObj* position, int author) : m_position(position), m_author(author) {}
    int32_t GetDrawingType() override { return kDrawingComment; }
    bool GetDrawingStyle(CDrawingStyle& style) override
    {
        style.drawingKind = kDrawingComment;
        style.anchorKind = CDrawingStyle::kAnchorPosition;
        style.anchor = XPtr<XObj>(m_position);
        style.left = 0;
        style.top = 0;
        style.right = 1.5;
        style.bottom = 1.25;
        return true;
    }
    // The name depends on the number alone, so drawings with equal numbers share one author name.
    void GetExtraText3(QString& out) override { out = QStringLiteral("Author %1").arg(m_author); }
    bool GetRichText(XVariant& out, int32_t /*option*/) override
    {
        out.SetString(QStringLiteral("Check the budget"));
        return true;
    }
    bool GetTextStyle(CTextStyle& style) override
    {
        style.SetFaceName(u"Arial");
        style.logFont.lfHeight = -13;
        style.logFont.lfWeight = kFontWeightNormal;
        style.align = 0;
        style.wordWrap = 1;
        return true;
    }

private:
    XObj* m_position;
    int m_author;
};

// Builds n positions breadth first, with up to 8 children each. m_all doubles as the queue: parent
// walks it while new positions join its end. With n = 10 the root takes 8 children (size 9), the
// next position takes one, and both loops stop at 10. An n below 1 still gives the root.
XPtr<CNoteModel> MakeModel(int64_t n)
{
    constexpr size_t kFanOut = 8;
    XPtr<CNoteModel> model(new CNoteModel);
    model->m_root = XPtr<CNotePosition>(new CNotePosition);
    model->m_all.push_back(model->m_root.Get());
    for (size_t parent = 0; static_cast<int64_t>(model->m_all.size()) < n; ++parent) {
        for (size_t k = 0; k < kFanOut && static_cast<int64_t>(model->m_all.size()) < n; ++k) {
            // The parent's list owns the child before its plain pointer enters m_all. When
            // m_children grows it moves the owning pointers, not the positions, so the entries of
            // m_all stay valid.
            model->m_all[parent]->m_children.emplace_back(new CNotePosition);
            model->m_all.push_back(model->m_all[parent]->m_children.back().Get());
        }
    }
    return model;
}

class CNoteChart final : public qvbench::CBenchGridChart {
public:
    using CBenchGridChart::CBenchGridChart;
    bool IsReadyToDraw() const override { return true; }
};

// One drawing per position, in the order of m_all. Authors go round in turn: positions 0, 20 and
// 40 all get Author 0, so 1,000 comments bring only 20 names.
std::vector<XPtr<CNoteDrawing>> MakeDrawings(const CNoteModel& model)
{
    constexpr int kAuthors = 20;
    std::vector<XPtr<CNoteDrawing>> drawings;
    drawings.reserve(model.m_all.size());
    int i = 0;
    for (CNotePosition* position : model.m_all) {
        drawings.emplace_back(new CNoteDrawing(position, i++ % kAuthors));
    }
    return drawings;
}

// One comment per box, made and recomputed as a rebuild does.
void AddComments(CQVChart& chart, const std::vector<XPtr<CNoteDrawing>>& drawings)
{
    for (const auto& drawing : drawings) {
        // Built on the drawing's plain pointer, so the caller keeps the drawings vector alive
        // while the comments are in use.
        auto* comment = new CQVComment(drawing.Get(), &chart);
        chart.GetChartFreeObjects().AddTail(comment);
        comment->Recalc();
    }
}

// Authors are measured in fonts and bodies through rich text.
void StartText()
{
    // The application comes first, since Qt needs one before fonts can be measured.
    qvbench::EnsureGuiApp();
    RichTextStartup(true);
}

// As a rebuild makes them: one comment per box, made and recomputed.
void BM_CommentsBuild(benchmark::State& state)
{
    StartText();
    const XPtr<CNoteModel> model = MakeModel(state.range(0));
    const std::vector<XPtr<CNoteDrawing>> drawings = MakeDrawings(*model);
    // Declared after the model and the drawings, so it is destroyed first, while the objects it
    // was built on still exist.
    CNoteChart chart(model.Get());
    chart.Rebuild();
    for (auto _ : state) {
        // Each pass starts from an empty list; otherwise the list would grow by n comments a pass.
        // The clearing is part of the measured time.
        chart.GetChartFreeObjects().Clear();
        AddComments(chart, drawings);
    }
    qvbench::ReportChartBoxes(state);
}
BENCHMARK(BM_CommentsBuild)->Apply(qvbench::ChartScales);

// As a layout pass recomputes them.
void BM_CommentsRecalc(benchmark::State& state)
{
    StartText();
    const XPtr<CNoteModel> model = MakeModel(state.range(0));
    const std::vector<XPtr<CNoteDrawing>> drawings = MakeDrawings(*model);
    CNoteChart chart(model.Get());
    chart.Rebuild();
    // Added before the loop, so that the timing covers Recalc alone.
    AddComments(chart, drawings);
    for (auto _ : state) {
        for (CQVFreeObj* object : chart.GetChartFreeObjects()) {
            object->Recalc();
        }
    }
    qvbench::ReportChartBoxes(state);
}
BENCHMARK(BM_CommentsRecalc)->Apply(qvbench::ChartScales);

void BM_CommentsPaintView(benchmark::State& state)
{
    StartText();
    const XPtr<CNoteModel> model = MakeModel(state.range(0));
    const std::vector<XPtr<CNoteDrawing>> drawings = MakeDrawings(*model);
    CNoteChart chart(model.Get());
    chart.Rebuild();
    AddComments(chart, drawings);
    // Runs after the comments have joined the chart, so that the index is built with them in
    // place.
    chart.RebuildIndex();
    // Estimated side of a square grid: 10,000 boxes give 100 steps of width plus gap.
    const double span = std::sqrt(double(state.range(0))) * (CNoteChart::kWidth + CNoteChart::kGap);
    QImage image(kViewWidth, kViewHeight, QImage::Format_RGB32);
    double x = 0;
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter painter(&image);
        qvplatform::CGraphics g(painter, kDpi, kDpi);
        chart.PrepareGraphics(g, nullptr, nullptr);
        g.TranslateTransform(-x, -x / 2);
        ChartDrawContext context;
        context.InitFromScale(1.0, nullptr);
        chart.Draw(g, &context);
        // Ends painting before the image's bits are read and before the next pass fills it.
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
        // Moves the view 3.1 units on and wraps before its right edge leaves the span. If the
        // chart is narrower than the view, the lower bound of 1.0 keeps the divisor above zero: x
        // then goes from 0 to 0.1, where a divisor of 0 would give NaN.
        x = std::fmod(x + 3.1, std::max(1.0, span - kViewWidth / kDpi));
    }
    qvbench::ReportChartBoxes(state);
}
BENCHMARK(BM_CommentsPaintView)->Apply(qvbench::ChartScales);

}  // namespace
