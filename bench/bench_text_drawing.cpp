/*
 * Times text output onto a 1024 by 1024 image in inch units, once for styled labels and once for
 * small RTF strings. Both benchmarks first start the GUI application and the rich text support,
 * build one label style, and then lay their texts out on a grid that they run through from the top
 * again when it is full. The painter and the graphics wrapper are made anew in each pass, so their
 * set-up is part of the measured time.
 */
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include "BenchGui.h"
#include "platform/graphics/CGraphics.h"
#include "scene/TextDrawing.h"
#include "styles/CShadowStyle.h"
#include "styles/CTextStyle.h"
#include "text/RichTextDrawing.h"
#include "text/RichTextStartup.h"

using namespace ywx;

namespace {

void EnsureApp()
{
    // The application comes first, and the rich text start-up runs only if it has not run yet, so
    // each benchmark of the process can call this.
    qvbench::EnsureGuiApplication();
    if (!IsRichTextStarted()) {
        RichTextStartup(true);
    }
}

CTextStyle LabelStyle()
{
    CTextStyle s(CTextStyle::kAllFieldsMask);
    s.logFont = LOGFONTW{};
    s.SetFaceName(u"Liberation Sans");
    s.logFont.lfHeight = -9;
    s.logFont.lfWeight = 400;
    s.align = 0x1E;
    s.wordWrap = 1;
    return s;
}

QString Label(int i)
{
    // The running number makes each label a different string, while the unit repeats: i = 100
    // gives "Person 100 Manager of unit 3".
    return QStringLiteral("Person %1 Manager of unit %2").arg(i).arg(i % 97);
}

}  // namespace

// Measuring and drawing box labels: the cost per text must not grow with the number of texts.
static void BM_DrawStyledText(benchmark::State& state)
{
    EnsureApp();
    const int count = static_cast<int>(state.range(0));
    const CTextStyle style = LabelStyle();
    CShadowStyle shadow(CShadowStyle::kAllFieldsMask);
    shadow.style = CShadowStyle::kShadowCont;
    shadow.offsetX = shadow.offsetY = 0.02;
    QImage image(1024, 1024, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&image);
        qvplatform::CGraphics g(painter);
        g.SetPageUnit(qvplatform::kUnitInch);
        for (int i = 0; i < count; ++i) {
            const QString text = Label(i);
            const double x = (i % 100) * 0.1;
            // The grid has 100 by 100 places 0.1 inch apart: i = 250 lands at x 5.0, y 0.2, and i
            // = 10,000 is back at 0, 0. At a width of 1.2 inches the texts overlap their
            // neighbours.
            const double y = ((i / 100) % 100) * 0.1;
            benchmark::DoNotOptimize(MeasureTextSizeInches(text, style, 1.2));
            // One text in ten is drawn with the shadow, the rest pass null for it.
            DrawStyledText(g, nullptr, text, QRectF(x, y, 1.2, 0.5), style,
                           i % 10 == 0 ? &shadow : nullptr, true, -1, false);
        }
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_DrawStyledText)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

static void BM_DrawRichTextScaled(benchmark::State& state)
{
    EnsureApp();
    const int count = static_cast<int>(state.range(0));
    const CTextStyle style = LabelStyle();
    QImage image(1024, 1024, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&image);
        qvplatform::CGraphics g(painter);
        g.SetPageUnit(qvplatform::kUnitInch);
        for (int i = 0; i < count; ++i) {
            // At most 500 different strings occur here, so from i = 500 on the same RTF comes
            // round again.
            const QString rtf = QStringLiteral("{\\rtf1\\b %1\\b0 \\par}").arg(Label(i % 500));
            const double x = (i % 100) * 0.1;
            const double y = ((i / 100) % 100) * 0.1;
            DrawRichTextScaled(&g, style, rtf, CDRect(x, y, x + 1.2, y + 0.5), 1.0, i % 2 == 0,
                               nullptr, false);
        }
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_DrawRichTextScaled)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
