/*
 * Measures painting 1,000 to 100,000 styled line segments into an image held in memory. A grid of
 * segments and label rectangles is computed once, together with a zoom that fits the grid into the
 * image. Each timed iteration then clears the image, sets up a painter and a drawing context, and
 * draws the segments one by one. The second argument switches the context between on-screen and
 * off-screen drawing.
 */
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <vector>

#include "BenchGui.h"
#include "platform/graphics/CGraphics.h"
#include "scene/ChartDrawContext.h"
#include "scene/LinePainter.h"
#include "styles/CLineStyle.h"
#include "styles/CShadowStyle.h"

using namespace ywx;

namespace {

void EnsureApp()
{
    qvbench::EnsureGuiApplication();
}

constexpr double kCell = 0.25;  // inches between neighbouring segments
constexpr double kLength = 0.2;
constexpr int kImageSide = 2048;
constexpr int kDpi = 96;

struct SSegment {
    CDPoint a;
    CDPoint b;
};

// A grid of alternating horizontal and vertical segments, with a label rectangle over every
// tenth one.
void MakeChart(int count, std::vector<SSegment>& segments, std::vector<CDRect>& labels)
{
    // The smallest square grid that holds all segments: for 1,000 the root is about 31.6, so the
    // side is 32 and the last 24 cells stay empty.
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
    segments.clear();
    labels.clear();
    for (int i = 0; i < count; ++i) {
        const double x = (i % side) * kCell;
        const double y = (i / side) * kCell;
        if (i % 2 == 0) {
            segments.push_back({{x, y}, {x + kLength, y}});
        } else {
            segments.push_back({{x, y}, {x, y + kLength}});
        }
        // Multiples of ten are even, so a label always covers a horizontal segment, over the
        // middle half of its 0.2 inch length.
        if (i % 10 == 0) {
            labels.emplace_back(x + 0.05, y - 0.04, x + 0.15, y + 0.04);
        }
    }
}

}  // namespace

// Connecting lines of a chart, dashed, with end arrows and a two-coloured extruded shadow,
// painted into a picture as the view draws them (argument 1: 0) or as printing and picture
// output do (1), where label rectangles keep the lines out.
static void BM_DrawLineSegments(benchmark::State& state)
{
    EnsureApp();
    const int count = static_cast<int>(state.range(0));
    const bool offScreen = state.range(1) != 0;
    std::vector<SSegment> segments;
    std::vector<CDRect> labels;
    MakeChart(count, segments, labels);
    const double extent = std::ceil(std::sqrt(static_cast<double>(count))) * kCell;
    // The image is 2048 / 96 = 21.3 inches wide. A grid of 1,000 segments spans 8 inches and keeps
    // zoom 1; one of 100,000 spans 317 * 0.25 = 79.25 inches and is drawn at about 0.27.
    const double zoom = std::min(1.0, kImageSide / static_cast<double>(kDpi) / extent);

    CLineStyle style(CLineStyle::kAllFieldsMask);
    style.style = kPenDashed;
    style.color = 0x804020;
    style.width = 1.0 / 72;
    style.endArrow.kind = CArrowFormat::kArrowHead;
    CShadowStyle shadow(CShadowStyle::kAllFieldsMask);
    shadow.style = CShadowStyle::kShadowRaised;
    shadow.offsetX = shadow.offsetY = 0.02;
    shadow.shadowColor = 0x808080;
    shadow.hiliteColor = 0xFFFFFF;

    QImage image(kImageSide, kImageSide, QImage::Format_ARGB32_Premultiplied);
    // Qt wants dots per metre: 96 / 0.0254 rounds to 3780.
    const int dotsPerMeter = static_cast<int>(std::lround(kDpi / 0.0254));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter painter(&image);
        qvplatform::CGraphics g(painter);
        g.SetPageUnit(qvplatform::kUnitInch);
        g.SetPageScale(zoom);
        // A new context per iteration keeps rectangles gathered in one pass from adding to the
        // next.
        ChartDrawContext context;
        context.InitFromScale(zoom, nullptr);
        context.offScreen = offScreen;
        context.lineRects = labels;
        for (const SSegment& s : segments) {
            DrawLineSegment(g, &context, s.a, s.b, style, &shadow, kLineDrawAll, true, true);
        }
        benchmark::DoNotOptimize(context.deviceRects.size());
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_DrawLineSegments)
    ->ArgsProduct({{1000, 10000, 100000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);
