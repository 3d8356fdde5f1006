// Painting laid-out charts of 1,000 to 100,000 boxes into a 1920 x 1080 image, four passes
// (shadows, lines, free-form boxes, tree boxes), zoomed to fit and at 100 %; and a 100,000-deep
// chain, which the walk paints without recursion.

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <memory>
#include <vector>

#include "BenchBoxLook.h"
#include "BenchScales.h"
#include "boxes/CQVBox.h"
#include "model/PositionCodes.h"
#include "model/XChPosition.h"
#include "platform/graphics/CGraphics.h"
#include "scene/CQVChart.h"
#include "scene/ChartDrawContext.h"
#include "styles/CBoxStyle.h"
#include "styles/CShadowStyle.h"

using namespace ywx;

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr double kDpi = 96;
constexpr int kColumns = 300;
// Box sizes and pitches are in inches, the page unit set in Paint. The pitches are 0.2 larger than
// the box, which leaves a gap between neighbours both ways.
constexpr double kBoxWidth = 1.0;
constexpr double kBoxHeight = 0.6;
constexpr double kPitchX = 1.2;
constexpr double kPitchY = 0.8;

// Every box looks the same: a filled, framed rectangle with a drop shadow.
class CPaintPosition final : public CObj, public XChPosition {
public:
    // The qualified call reaches the count kept in CObj; without the qualifier this override would
    // call itself without end.
    int AddRef() override { return CObj::AddRef(); }
    int Release() override { return CObj::Release(); }
    int32_t GetLinkKind() override { return kLinkSubordinate; }
    bool GetBoxStyle(CBoxStyle& out, bool) override
    {
        qvbench::FillBoxStyle(out);
        return true;
    }
    bool GetBoxShadow(CShadowStyle& out, bool) override
    {
        qvbench::FillBoxShadow(out);
        return true;
    }
};

// Members are destroyed last to first, so the boxes under root go before the chart and the
// position whose raw pointers they were built with. Keep root declared after both.
struct SChart {
    XPtr<CPaintPosition> position{new CPaintPosition};
    std::unique_ptr<CQVChart> chart = std::make_unique<CQVChart>();
    std::unique_ptr<CQVGroupBox> root;
    double width = 0;
    double height = 0;
};

// count boxes breadth first with four children each (one for a chain), laid out in a grid of
// rows (a chain runs down a column of rows).
std::unique_ptr<SChart> BuildChart(int count, int fanOut)
{
    auto s = std::make_unique<SChart>();
    auto* root = new CQVBox(s->chart.get(), nullptr, s->position.Get(), 1);
    s->root.reset(root);
    std::vector<CQVBox*> boxes{root};
    boxes.reserve(static_cast<size_t>(count));
    size_t parent = 0;
    for (int i = 1; i < count; ++i) {
        // A full parent hands over to the next box in the list, which has no children yet. With a
        // fan-out of 4, boxes 1 to 4 go under box 0 and 5 to 8 under box 1; with 1, each box goes
        // under the one before.
        if (boxes[parent]->GetChildCount() == fanOut) {
            ++parent;
        }
        boxes.push_back(new CQVBox(s->chart.get(), boxes[parent], s->position.Get(), 1));
    }
    for (size_t i = 0; i < boxes.size(); ++i) {
        // The place depends on the index alone, not on the parent: box 301 is in column 1 of row
        // 1, at x 1.2 and y 0.8.
        const double x = static_cast<double>(i % kColumns) * kPitchX;
        const double y = static_cast<double>(i / kColumns) * kPitchY;
        boxes[i]->SetRect(x, y, x + kBoxWidth, y + kBoxHeight);
    }
    // Rounded up so that a part-filled last row counts: 1,000 boxes give 4 rows and a height of
    // 3.2.
    const size_t rows = (boxes.size() + kColumns - 1) / kColumns;
    s->width = std::min<size_t>(boxes.size(), kColumns) * kPitchX;
    s->height = static_cast<double>(rows) * kPitchY;
    return s;
}

void Paint(SChart& s, QImage& image, double zoom)
{
    QPainter painter(&image);
    qvplatform::CGraphics g(painter, kDpi, kDpi);
    g.SetPageUnit(qvplatform::kUnitInch);
    g.ScaleTransform(zoom, zoom);
    ChartDrawContext context;
    context.InitFromScale(zoom, nullptr);
    // Each pass draws from the root before the next one starts, so boxes come out on top of the
    // shadows and lines of other boxes, not just of their own.
    for (int pass : {kPassShadows, kPassLines, kPassFreeFormBoxes, kPassTreeBoxes}) {
        context.pass = pass;
        s.root->Draw(g, &context);
    }
}

void RunPaint(benchmark::State& state, int fanOut, bool fit)
{
    const std::unique_ptr<SChart> s = BuildChart(static_cast<int>(state.range(0)), fanOut);
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    // The tighter side decides. 1,000 boxes are 360 x 3.2 inches, so the width sets the zoom to
    // about 0.056; 100,000 boxes are 267.2 inches high, and the height sets it to about 0.042.
    const double zoom =
        fit ? std::min(kWidth / (s->width * kDpi), kHeight / (s->height * kDpi)) : 1.0;
    for (auto _ : state) {
        // Part of the timed work: a fixed cost per iteration that weighs more on small charts.
        image.fill(Qt::white);
        Paint(*s, image, zoom);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetComplexityN(state.range(0));
}

void BM_BoxPaintFit(benchmark::State& state)
{
    RunPaint(state, 4, true);
}

// At 100 % the image covers 20 x 11.25 inches, which is 17 columns and 15 rows at most, so the
// bulk of the boxes lies outside it.
void BM_BoxPaintActualSize(benchmark::State& state)
{
    RunPaint(state, 4, false);
}

void BM_BoxPaintDeepChain(benchmark::State& state)
{
    RunPaint(state, 1, false);
}

}  // namespace

BENCHMARK(BM_BoxPaintFit)->Apply(qvbench::ChartScales);
BENCHMARK(BM_BoxPaintActualSize)->Apply(qvbench::ChartScales);
BENCHMARK(BM_BoxPaintDeepChain)->Arg(100000)->Unit(benchmark::kMillisecond);
