#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QString>
#include <QWidget>

#include "BenchGui.h"
#include "BenchScales.h"
#include "text/HFTargets.h"
#include "text/RichTextStartup.h"
#include "text/ui/CXRichEdit.h"
#include "text/ui/IXRichEditOwner.h"

using namespace ywx;

namespace {

constexpr int kCharsPerTag = 20;
// Texts of titles and comments are paragraphs; a paragraph is laid out as a whole, so the text
// is cut into paragraphs of this many characters.
constexpr int kCharsPerParagraph = 400;

// An editor that supports field codes and wants nothing else.
class CBenchRichEditOwner final : public IXRichEditOwner {
public:
    CQVElement* GetElement() override { return nullptr; }
    IEditorSite* GetValidatorValue() override { return nullptr; }
    bool OnNavigationKey(uint32_t) override { return false; }
    void ScrollIntoView(int, int) override {}
    void ShowContextMenu(const QPoint&) override {}
    bool SupportsFieldCodes() override { return true; }
    void OnRequestResize(const QRect&, QWidget*) override {}
    void OnFormatChanged(bool) override {}
    void OnEmptyChanged(bool) override {}
    bool IsReadOnly() override { return false; }
};

bool PrepareInPlaceBench(benchmark::State& state)
{
    if (!qvbench::EnsureWidgetApplication()) {
        state.SkipWithError("a widget application is needed");
        return false;
    }
    if (!IsRichTextStarted()) {
        RichTextStartup(true);
    }
    StartFieldCodes();
    // Page numbers show a fixed text, so the values need no chart.
    GetHFTargetList()->SetFixedText(kHFPageNumber, QStringLiteral("12"));
    return true;
}

// RTF of n characters with a page number code every 20.
QString TaggedRtf(int64_t n)
{
    QString code;
    GetHFTargetList()->GetCode(kHFPageNumber, code);
    QString text = QStringLiteral("{\\rtf1 ");
    int64_t length = 0;
    while (length < n) {
        text += QStringLiteral("abcdefghij klmnopq ");
        text += code;
        length += kCharsPerTag;
        if (length % kCharsPerParagraph == 0) {
            text += QStringLiteral("\\par ");
        }
    }
    text += u'}';
    return text;
}

// 10,000 characters typed into the middle of a text with tags.
void BM_InPlaceTyping(benchmark::State& state)
{
    if (!PrepareInPlaceBench(state)) {
        return;
    }
    constexpr int kTyped = 10000;
    const QString rtf = TaggedRtf(state.range(0));
    CBenchRichEditOwner owner;
    QWidget view;
    view.resize(600, 400);
    CXRichEdit edit(&owner, true);
    edit.CreateEditWindow(0, ES_MULTILINE, QRect(0, 0, 500, 300), &view, 1);
    for (auto _ : state) {
        state.PauseTiming();
        edit.SetRtf(rtf);
        edit.SetSel(edit.GetTextLength() / 2, edit.GetTextLength() / 2);
        state.ResumeTiming();
        for (int i = 0; i < kTyped; ++i) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
            QCoreApplication::sendEvent(&edit, &press);
        }
    }
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * kTyped);
}
BENCHMARK(BM_InPlaceTyping)->Apply(qvbench::ChartScales);

// A text with tags in and out of the control.
void BM_InPlaceSetAndGetRtf(benchmark::State& state)
{
    if (!PrepareInPlaceBench(state)) {
        return;
    }
    const QString rtf = TaggedRtf(state.range(0));
    CBenchRichEditOwner owner;
    QWidget view;
    CXRichEdit edit(&owner, true);
    edit.CreateEditWindow(0, ES_MULTILINE, QRect(0, 0, 500, 300), &view, 1);
    QString out;
    for (auto _ : state) {
        edit.SetRtf(rtf);
        edit.GetRtf(out);
        benchmark::DoNotOptimize(out.data());
    }
    qvbench::ReportChartBoxes(state);
}
BENCHMARK(BM_InPlaceSetAndGetRtf)->Apply(qvbench::ChartScales);

}  // namespace
