// The in-place field editor over a generated chart open in the program's main window: opening
// the editor over a field, 100 size requests as the text grows, and the commit. Each request
// moves the control and repaints two rectangles, and the box of the field is measured again on
// its own, so an ordinary box stays flat in the chart's size; only a field of an assistant's box
// lays the chart out again.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <map>
#include <memory>
#include <string>

#include "BenchGui.h"
#include "BenchOpenChart.h"
#include "BenchReaderWindow.h"
#include "BenchScales.h"
#include "app/AppStartup.h"
#include "app/CQVDocManager.h"
#include "app/CQuorvinReaderApp.h"
#include "boxes/CQVBox.h"
#include "boxes/content/CQVField.h"
#include "model/PositionCodes.h"
#include "scene/CQVChart.h"
#include "ui/CQVRMainFrame.h"
#include "view/CQVFieldRichEditor.h"
#include "view/CQVView.h"
#include "view/IEditorSite.h"

namespace {

using namespace ywx;

// Takes what the editor hands over and drops it.
class CBenchEditorSite final : public IEditorSite {
public:
    void FormatChanged() override {}
    void ApplyProperty(XProperty*, XObj*) override { ++handed; }
    void SetValue(const XVariant&, XObj*) override { ++handed; }
    void EditNext(bool) override {}
    void EditPrevious() override {}
    void ShowContextMenu() override {}
    bool EditLinkDialog(QString&, QString&, bool) override { return false; }
    void ApplyLink(XObj*, const QString&, const QString&) override {}
    void CancelEdit(CQVEditor*) override {}
    void CopyText(const QString&) override {}
    bool GetClipboardText(QString&) override { return false; }
    int handed = 0;
};

constexpr int kChildrenPerBox = 5;

// A chart of the size whose boxes show a name and a title; the top box has one assistant.
std::string EditorBenchChartXml(int persons)
{
    std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<qvml:chart xmlns:qvml=\"urn:yarrowmede:qvml\"><qvml:styles>"
        "<qvml:texts defaultInfoRef=\"TextInfo_1\"><qvml:textInfo id=\"TextInfo_1\"/></qvml:texts>"
        "<qvml:boxes defaultInfoRef=\"BoxInfo_1\"><qvml:boxInfo id=\"BoxInfo_1\"/></qvml:boxes>"
        "<qvml:branches defaultInfoRef=\"BranchInfo_1\">"
        "<qvml:branchInfo id=\"BranchInfo_1\" style=\"tree\"/>"
        "<qvml:branchInfo id=\"BranchInfo_2\" style=\"one_column_assistants\"/></qvml:branches>"
        "</qvml:styles><qvml:fieldDefs>"
        "<qvml:fieldDef id=\"FieldDef_1\" uid=\"1\" type=\"name\">Name</qvml:fieldDef>"
        "<qvml:fieldDef id=\"FieldDef_2\" uid=\"2\" type=\"title\">Title</qvml:fieldDef>"
        "</qvml:fieldDefs><qvml:layouts defaultInfoRef=\"LayoutInfo_1\">"
        "<qvml:boxLayout id=\"LayoutInfo_1\"><qvml:boxLabels>"
        "<qvml:labelRow><qvml:labelCell fieldDefRef=\"FieldDef_1\"/></qvml:labelRow>"
        "<qvml:labelRow><qvml:labelCell fieldDefRef=\"FieldDef_2\"/></qvml:labelRow>"
        "</qvml:boxLabels></qvml:boxLayout></qvml:layouts><qvml:people>";
    for (int p = 1; p <= persons + 1; ++p) {
        const std::string n = std::to_string(p);
        text += "<qvml:person id=\"Person_" + n + "\"><qvml:fieldValues>"
                "<qvml:fieldTextValue fieldDefRef=\"FieldDef_1\">Person " + n +
                "</qvml:fieldTextValue><qvml:fieldTextValue fieldDefRef=\"FieldDef_2\">Title " +
                std::to_string(p % 97) + "</qvml:fieldTextValue></qvml:fieldValues></qvml:person>";
    }
    text += "</qvml:people>";
    std::string hierarchy;
    qvbench::AppendBenchHierarchy(hierarchy, persons, kChildrenPerBox);
    // The top box's assistant goes right after the top box's own view.
    const std::string rootView = "<qvml:boxView boxLayoutRef=\"LayoutInfo_1\"/>";
    const size_t at = hierarchy.find(rootView);
    if (at != std::string::npos) {
        hierarchy.insert(at + rootView.size(),
                         "<qvml:group id=\"Assistants_1\" type=\"assistants\" "
                         "branchInfoRef=\"BranchInfo_2\">"
                         "<qvml:position id=\"Record_A\" personRef=\"Person_" +
                             std::to_string(persons + 1) + "\">" + rootView +
                             "</qvml:position></qvml:group>");
    }
    text += hierarchy + "</qvml:chart>\n";
    return text;
}

// The chart of the size written once for the run; its path.
const QString& EditorBenchChartFile(int persons)
{
    static QTemporaryDir dir;
    static std::map<int, QString> paths;
    QString& path = paths[persons];
    if (path.isEmpty()) {
        path = dir.filePath(QStringLiteral("editors-%1.qvml").arg(persons));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) {
            const std::string bytes = EditorBenchChartXml(persons);
            file.write(bytes.data(), qint64(bytes.size()));
        }
    }
    return path;
}

struct SEditorBenchWindow : qvbench::SReaderWindow {
    explicit SEditorBenchWindow(int persons)
    {
        if (Open(EditorBenchChartFile(persons)) != nullptr) {
            view = frame->GetActiveChartView();
        }
    }
    // The first field of a box that is (or is not) an assistant's.
    CQVField* FindField(bool assistant) const
    {
        CQVChart* chart = view != nullptr ? view->GetChart() : nullptr;
        if (chart == nullptr) {
            return nullptr;
        }
        CQVBoxList boxes;
        chart->CollectBoxes(boxes, false);
        for (CQVBox* box : boxes) {
            if ((box->GetPositionKind() == kLinkAssistant) != assistant) {
                continue;
            }
            CQVField* field = box->FindFirstField(box->GetLayoutManager());
            if (field != nullptr && !field->IsPicture()) {
                view->ScrollToBox(box, false, false);
                return field;
            }
        }
        return nullptr;
    }

    CQVView* view = nullptr;
};

void RunEditorBench(benchmark::State& state, bool assistant)
{
    if (!qvbench::EnsureWidgetApplication()) {
        state.SkipWithError("a GUI application without widgets is running");
        return;
    }
    StartApplication(nullptr);
    SEditorBenchWindow window(int(state.range(0)));
    CQVField* field = window.FindField(assistant);
    if (field == nullptr) {
        state.SkipWithError(assistant ? "the chart has no assistant's field" : "no field found");
        return;
    }
    CBenchEditorSite site;
    constexpr int kSteps = 100;
    for (auto _ : state) {
        std::unique_ptr<CQVEditor> made(field->CreateEditor(window.view));
        auto* editor = dynamic_cast<CQVFieldRichEditor*>(made.get());
        if (editor == nullptr) {
            state.SkipWithError("no editor");
            return;
        }
        editor->SetSite(&site);
        QWidget* control = editor->Create(window.view->viewport(), true);
        const QRect start = control != nullptr ? control->geometry() : QRect();
        for (int step = 1; step <= kSteps; ++step) {
            editor->OnRequestResize(QRect(0, 0, start.width() + 3 * step, start.height()),
                                    control);
        }
        benchmark::DoNotOptimize(editor->Commit());
        // A relayout may have replaced the field: edit the one shown now.
        field = dynamic_cast<CQVField*>(editor->GetElement());
        made.reset();
        if (field == nullptr) {
            state.SkipWithError("the field went away");
            return;
        }
    }
    qvbench::ReportChartBoxes(state);
}

void BM_InPlaceFieldEditor(benchmark::State& state)
{
    RunEditorBench(state, false);
}
BENCHMARK(BM_InPlaceFieldEditor)->Apply(qvbench::ChartScales);

void BM_InPlaceFieldEditorOfAnAssistant(benchmark::State& state)
{
    RunEditorBench(state, true);
}
BENCHMARK(BM_InPlaceFieldEditorOfAnAssistant)->Apply(qvbench::ChartScales);

}  // namespace
