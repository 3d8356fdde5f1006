#include <benchmark/benchmark.h>

#include <QSize>
#include <QString>

#include <vector>

#include "BenchGui.h"
#include "BenchScales.h"
#include "styles/CTextStyle.h"
#include "text/RichTextConversions.h"
#include "text/RichTextRuns.h"
#include "text/RichTextStartup.h"
#include "text/ThreadAuxRichEdit.h"

using namespace ywx;

namespace {

void EnsureRichText()
{
    qvbench::EnsureGuiApplication();
    if (!IsRichTextStarted()) {
        RichTextStartup(true);
    }
}

// n characters of short words in one paragraph.
QString Words(int64_t n)
{
    QString text = QStringLiteral("{\\rtf1 ");
    for (int64_t i = 0; i < n; i += 5) {
        text += QStringLiteral("word ");
    }
    text += u'}';
    return text;
}

// n runs of one character each, bold and plain in turn, in one paragraph.
QString Runs(int64_t n)
{
    QString text = QStringLiteral("{\\rtf1 ");
    for (int64_t i = 0; i < n; ++i) {
        text += (i % 2) != 0 ? QStringLiteral("\\b a") : QStringLiteral("\\b0 b");
    }
    text += u'}';
    return text;
}

CTextStyle Wrapping()
{
    CTextStyle style(CTextStyle::kMaskWordWrap);
    style.wordWrap = 1;
    return style;
}

// Wrapped measuring, which turns the spaces between words into breaks to find the widest word.
void BM_MeasureWrapped(benchmark::State& state)
{
    EnsureRichText();
    const QString text = Words(state.range(0));
    for (auto _ : state) {
        QSize size;
        benchmark::DoNotOptimize(MeasureRichText(Wrapping(), text, 200, 0, size));
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_MeasureWrapped)->Apply(qvbench::ChartScales);

void BM_SplitIntoProtectedRuns(benchmark::State& state)
{
    EnsureRichText();
    const QString text = Runs(state.range(0));
    for (auto _ : state) {
        std::vector<CProtectedRun> runs;
        SplitIntoProtectedRuns(text, runs);
        benchmark::DoNotOptimize(runs.data());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SplitIntoProtectedRuns)->Apply(qvbench::ChartScales);

void BM_NormalizeRichText(benchmark::State& state)
{
    EnsureRichText();
    const QString source = Runs(state.range(0));
    for (auto _ : state) {
        QString text = source;
        benchmark::DoNotOptimize(NormalizeRichText(text, false, 0));
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_NormalizeRichText)->Apply(qvbench::ChartScales);

// Line breaking of one long paragraph laid out at a narrow width.
void BM_HardenWrapBreaks(benchmark::State& state)
{
    EnsureRichText();
    const QString source = Words(state.range(0));
    for (auto _ : state) {
        QString text = source;
        benchmark::DoNotOptimize(HardenWrapBreaks(Wrapping(), text, 300, 0));
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_HardenWrapBreaks)->Apply(qvbench::ChartScales);

}  // namespace
