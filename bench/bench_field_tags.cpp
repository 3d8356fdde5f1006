#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QString>

#include "BenchGui.h"
#include "BenchScales.h"
#include "core/XObj.h"
#include "entities/XChSubChart.h"
#include "text/HFTargets.h"
#include "text/RichTextStartup.h"
#include "text/ui/CTagRichEdit.h"

using namespace ywx;

namespace {

constexpr int kCharsPerCode = 20;

// The context of the values: a sub-chart without a name shows a fixed text.
class CTagBenchSubChart final : public CObj, public XChSubChart {};

// Field tags need the program's target list and a widget application.
bool PrepareFieldTagBench(benchmark::State& state)
{
    if (!qvbench::EnsureWidgetApplication()) {
        state.SkipWithError("a widget application is needed");
        return false;
    }
    if (!IsRichTextStarted()) {
        RichTextStartup(true);
    }
    StartFieldCodes();
    return true;
}

// n characters with a code of the sub-chart's name every 20.
QString TaggedText(int64_t n)
{
    QString code;
    GetHFTargetList()->GetCode(kHFSubchart, code);
    const QString filler = QStringLiteral("abcdefghij klmnopqrst").left(kCharsPerCode - 1);
    QString text;
    text.reserve(static_cast<qsizetype>(n + code.size()));
    while (text.size() < n) {
        text += filler;
        text += (text.size() / kCharsPerCode) % 2 == 0 ? code : QStringLiteral(" ");
    }
    return text;
}

// Codes to tags and back over a long text.
void BM_FieldTagConversions(benchmark::State& state)
{
    if (!PrepareFieldTagBench(state)) {
        return;
    }
    const XPtr<XChSubChart> context(new CTagBenchSubChart);
    CTagRichEdit edit;
    edit.SetTextEx(TaggedText(state.range(0)));
    for (auto _ : state) {
        if (!edit.CodesToTags(context.Get())) {
            state.SkipWithError("the text holds no codes");
            return;
        }
        edit.TagsToCodes();
    }
    qvbench::ReportChartBoxes(state);
}
BENCHMARK(BM_FieldTagConversions)->Apply(qvbench::ChartScales);

// 10,000 presses of Delete just before a tag in a text of 10,000 characters, each taking the
// whole tag; the text is loaded again when its tags run out.
void BM_FieldTagDeletes(benchmark::State& state)
{
    if (!PrepareFieldTagBench(state)) {
        return;
    }
    constexpr int kDeletes = 10000;
    const QString text = TaggedText(10000);
    const XPtr<XChSubChart> context(new CTagBenchSubChart);
    CTagRichEdit edit;
    for (auto _ : state) {
        int done = 0;
        while (done < kDeletes) {
            state.PauseTiming();
            edit.SetTextEx(text);
            edit.CodesToTags(context.Get());
            const std::vector<CTagRange> tags = edit.FindTags();
            state.ResumeTiming();
            if (tags.empty()) {
                state.SkipWithError("the text holds no tags");
                return;
            }
            for (auto it = tags.rbegin(); it != tags.rend() && done < kDeletes; ++it, ++done) {
                edit.SetSel(it->start, it->start);
                QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
                QCoreApplication::sendEvent(&edit, &press);
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * kDeletes);
}
BENCHMARK(BM_FieldTagDeletes)->Unit(benchmark::kMillisecond);

}  // namespace
