// The chart tooltips at rest on a box, on charts of 1,000 to 100,000 boxes: a full show of the
// profile balloon with 10 and 100 lines (hit test through the scene's index, activation, the
// check under the cursor, measuring, painting with the blurred shadow) and of a comment's note,
// and the shadow blur alone at two picture sizes. The shows should stay nearly flat in the
// chart's size; the blur grows with the pixels only.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <map>
#include <string>
#include <vector>

#include "../tests/ListIterators.h"
#include "BenchGridChart.h"
#include "BenchGui.h"
#include "BenchOpenChart.h"
#include "BenchScales.h"
#include "app/AppStartup.h"
#include "app/CQVDocManager.h"
#include "app/CQuorvinReaderApp.h"
#include "app/CQuorvinReaderDoc.h"
#include "app/CQuorvinReaderView.h"
#include "boxes/CQVBox.h"
#include "core/CCommitScope.h"
#include "core/CProject.h"
#include "core/TypeCodes.h"
#include "core/XIterator.h"
#include "core/XVariant.h"
#include "definitions/XChFieldDef.h"
#include "entities/XChDrawing.h"
#include "model/CChart.h"
#include "model/XChPosition.h"
#include "model/XChart.h"
#include "panels/info/CCommentTooltip.h"
#include "panels/info/TooltipShadowBlur.h"
#include "reports/CProfile.h"
#include "scene/CHitTestGroupInfo.h"
#include "scene/CHitTestInfo.h"
#include "scene/CQVChart.h"
#include "scene/CQVComment.h"
#include "styles/CDrawingStyle.h"
#include "styles/CShadowStyle.h"
#include "styles/CTextStyle.h"
#include "styles/EXProperty.h"
#include "styles/XPropT.h"
#include "text/RichTextStartup.h"
#include "ui/CQVRMainFrame.h"
#include "ui/controls/CQVTooltipManager.h"

namespace {

using namespace ywx;

// ---- The blur ----

void BM_TooltipShadowBlur(benchmark::State& state)
{
    QImage image(int(state.range(0)), int(state.range(1)), QImage::Format_RGB32);
    for (auto _ : state) {
        // The picture is redrawn with the clock stopped, so that each pass blurs the same sharp
        // black box with a white margin of 20 pixels and not the result of the pass before.
        state.PauseTiming();
        image.fill(Qt::white);
        {
            // The inner scope ends the painter before the image goes to the blur, as an image
            // should not be changed while a painter is still active on it.
            QPainter painter(&image);
            painter.fillRect(image.rect().adjusted(20, 20, -20, -20), Qt::black);
        }
        state.ResumeTiming();
        benchmark::DoNotOptimize(BlurTooltipShadow(image));
    }
    // Items are pixels here: 40,000 a pass for the small picture and 480,000 for the large one,
    // which makes the two rates comparable.
    state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(1));
}
BENCHMARK(BM_TooltipShadowBlur)->Args({200, 200})->Args({800, 600})->Unit(benchmark::kMillisecond);

// ---- The profile balloon in the program's window ----

// A chart of people in boxes that show their first field, with enough fields for a profile of
// a hundred lines; written once per size.
const QString& TipChartFile(int persons)
{
    constexpr int kFields = 100;
    constexpr int kChildrenPerBox = 6;
    // Being static, the directory and its files last until the process ends, and a size that
    // several benchmark runs ask for is generated once.
    static QTemporaryDir dir;
    static std::map<int, QString> paths;
    // An empty entry means the size has not been written yet. Entries of a std::map stay where
    // they are when others are added, so the returned reference remains valid.
    QString& path = paths[persons];
    if (!path.isEmpty()) {
        return path;
    }
    std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<qvml:chart xmlns:qvml=\"urn:yarrowmede:qvml\"><qvml:styles>"
        "<qvml:texts defaultInfoRef=\"TextInfo_1\"><qvml:textInfo id=\"TextInfo_1\"/></qvml:texts>"
        "<qvml:boxes defaultInfoRef=\"BoxInfo_1\"><qvml:boxInfo id=\"BoxInfo_1\"/></qvml:boxes>"
        "</qvml:styles><qvml:fieldDefs>";
    for (int f = 1; f <= kFields; ++f) {
        // The first field has the type name and is the one the box layout shows; the others are
        // plain text fields.
        text += "<qvml:fieldDef id=\"FieldDef_" + std::to_string(f) + "\" uid=\"" +
                std::to_string(f) + "\" type=\"" + (f == 1 ? "name" : "text") + "\">Field " +
                std::to_string(f) + "</qvml:fieldDef>";
    }
    text +=
        "</qvml:fieldDefs><qvml:layouts defaultInfoRef=\"LayoutInfo_1\">"
        "<qvml:boxLayout id=\"LayoutInfo_1\"><qvml:boxLabels>"
        "<qvml:labelRow><qvml:labelCell fieldDefRef=\"FieldDef_1\"/></qvml:labelRow>"
        "</qvml:boxLabels></qvml:boxLayout></qvml:layouts><qvml:people>";
    for (int p = 1; p <= persons; ++p) {
        // A person gets values for fields 1 and 2 alone, so the other 98 exist as definitions
        // without data. The titles repeat after 97 persons: person 98 has "Title 1", as person 1
        // does.
        const std::string n = std::to_string(p);
        text += "<qvml:person id=\"Person_" + n + "\"><qvml:fieldValues>";
        text += "<qvml:fieldTextValue fieldDefRef=\"FieldDef_1\">Person " + n +
                "</qvml:fieldTextValue>";
        text += "<qvml:fieldTextValue fieldDefRef=\"FieldDef_2\">Title " + std::to_string(p % 97) +
                "</qvml:fieldTextValue>";
        text += "</qvml:fieldValues></qvml:person>";
    }
    text += "</qvml:people>";
    qvbench::AppendBenchHierarchy(text, persons, kChildrenPerBox);
    text += "</qvml:chart>\n";
    path = dir.filePath(QStringLiteral("tips%1.qvml").arg(persons));
    // The file is closed when this object goes out of scope on return, so the contents are on disk
    // before the caller opens the path.
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(text.data(), qint64(text.size()));
    }
    return path;
}

// The reader whose active chart view is the benchmark's frame's.
class CTipBenchApp final : public CQuorvinReaderApp {
public:
    using CQuorvinReaderApp::CQuorvinReaderApp;
    // Answers null while no frame is attached, which is the case before the reader's constructor
    // has set it and after its destructor has cleared it.
    CQVView* GetActiveChartView() override
    {
        return m_frame != nullptr ? m_frame->GetActiveChartView() : nullptr;
    }
    // Borrowed from the reader, which owns the frame and resets this pointer before destroying it.
    CQVRMainFrame* m_frame = nullptr;
};

// Opens a generated chart in a main frame of its own. The application, its document manager and
// the frame point at one another, so the constructor links them before opening the file and the
// destructor unlinks them before the frame goes. A failed opening shows only as a null view, which
// users have to check before calling the methods.
struct STipReader {
    explicit STipReader(int persons)
        : app(new CTipBenchApp(QLocale::c(), QDir::tempPath())),
          frame(std::make_unique<CQVRMainFrame>(app.Get()))
    {
        // The frame built here becomes the manager's host before any document is opened, because
        // the view is afterwards fetched from this frame.
        app->SetCreatesWindows(false);
        app->m_frame = frame.get();
        frame->SetDocManager(app->GetDocManager());
        app->GetDocManager()->SetFrameHost(frame.get());
        frame->resize(1280, 900);
        frame->show();
        document = app->GetDocManager()->OpenDocumentFile(TipChartFile(persons));
        if (document != nullptr) {
            // Stays null if the active view is of another type, so one test of view covers both
            // kinds of failure.
            view = dynamic_cast<CQuorvinReaderView*>(frame->GetActiveChartView());
        }
        if (view != nullptr) {
            // The same zoom for all chart sizes keeps the boxes equally large in pixels, so that
            // the runs differ in the number of boxes and not in the size of what is shown.
            view->ZoomToFactorAtCentre(1.0f);
        }
    }
    ~STipReader()
    {
        // Documents are closed while the frame is still linked to the manager and the application.
        // Only then are both pointers to the frame cleared, so that neither is left dangling when
        // the frame is destroyed.
        view = nullptr;
        app->GetDocManager()->CloseAllDocuments();
        app->GetDocManager()->SetFrameHost(nullptr);
        app->m_frame = nullptr;
        frame.reset();
    }

    // A profile of lines over the project's fields, with a drop shadow, made the chart's.
    bool MakeProfile(int lines)
    {
        // Needs an open document and a view, which the benchmark checks first. False means that
        // the profile, enough of its lines, or the chart to attach it to could not be had.
        constexpr int32_t kProfileId = 7101;
        CProject& project = *document->GetProject();
        // Lives until the function returns, also on the early exits, so the profile, its lines,
        // its style and the chart's property all fall inside this scope.
        CCommitScope step(&project);
        auto* profile = dynamic_cast<CProfile*>(
            project.CreateObject(&project, kTypeProfile, kProfileId, nullptr));
        if (profile == nullptr) {
            return false;
        }
        XPtr<XIterator> fields;
        project.GetFieldDefs(fields);
        XPtr<XObj> item;
        int made = 0;
        // Only fields for which an item was really created count as lines; the walk ends at the
        // requested number or when the fields run out, and the test after it tells these apart.
        while (made < lines && fields && fields->Next(item)) {
            auto* field = dynamic_cast<XChFieldDef*>(item.Get());
            if (field != nullptr && profile->CreateItem(nullptr, field->GetId(), nullptr)) {
                ++made;
            }
        }
        if (made < lines) {
            return false;
        }
        XPropAuto<CPropT<CShadowStyle, kPropBoxShadow>> shadow(CShadowStyle::kAllFieldsMask);
        shadow.style = CShadowStyle::kShadowDrop;
        shadow.offsetX = 0.05;
        shadow.offsetY = 0.05;
        profile->SetStyle(shadow);
        auto* chart = dynamic_cast<CChart*>(view->GetChartObject());
        if (chart == nullptr) {
            return false;
        }
        // The chart is given the profile by its id, passed by address, so the profile has to exist
        // in the project already.
        const int32_t id = kProfileId;
        chart->SetPropertyById(kChartPropProfile, &id, 0);
        return true;
    }

    // A point of the window on a box's label or field, in client pixels.
    bool FindRestingPoint(QPoint& point)
    {
        CQVBoxList boxes;
        view->GetChart()->CollectBoxes(boxes, false);
        // The root's box in the middle of the window.
        if (CQVBox* root = boxes.GetCount() > 0 ? *boxes.begin() : nullptr) {
            // Centring brings the root's box into the window whatever the size of the chart, so a
            // usable box is normally met early in the walk below.
            view->CenterOnElement(root, true);
        }
        for (CQVBox* box : boxes) {
            CDRect rect;
            box->GetRect(rect);
            view->ChartRectToDevice(rect);
            // Rounds outwards to whole pixels, so the test below accepts a box only if all of it
            // lies in the viewport.
            const QRect pixels = rect.ToRectF().toAlignedRect();
            if (!view->viewport()->rect().contains(pixels)) {
                continue;
            }
            // Down the middle of the box until a line of its content is met.
            for (int y = pixels.top() + 2; y < pixels.bottom() - 2; y += 2) {
                // Starts two pixels inside the box and moves in steps of two: between top 100 and
                // bottom 140 the tries are 102, 104 and so on to 136.
                const QPoint candidate(pixels.center().x(), y);
                CHitTestInfo hit;
                // Index -1 means the hit belongs to no single line of the content, so the search
                // goes on downwards. The same hit test is used in the timed loop, so a point found
                // here works there too.
                if (view->HitTestChart(candidate, hit) && hit.GetElementResult() != nullptr &&
                    hit.GetElementResult()->GetIndex() != -1) {
                    point = candidate;
                    return true;
                }
            }
        }
        return false;
    }

    // Declared before the frame because the frame is constructed from it; members are initialised
    // in this order.
    XPtr<CTipBenchApp> app;
    std::unique_ptr<CQVRMainFrame> frame;
    // Both pointers are borrowed and never deleted here; they must not be used once the documents
    // are closed.
    CQuorvinReaderDoc* document = nullptr;
    CQuorvinReaderView* view = nullptr;
};

// The first argument is the number of persons, the second the number of lines in the profile. All
// preparation happens before the loop, and each step that fails skips the run with its own
// message.
void BM_TooltipProfileShow(benchmark::State& state)
{
    if (!qvbench::EnsureWidgetApplication()) {
        state.SkipWithError("a GUI application without widgets is running");
        return;
    }
    StartApplication(nullptr);
    STipReader reader(int(state.range(0)));
    if (reader.view == nullptr || reader.view->GetChart() == nullptr) {
        state.SkipWithError("the generated chart did not open");
        return;
    }
    if (!reader.MakeProfile(int(state.range(1)))) {
        state.SkipWithError("the profile could not be made");
        return;
    }
    // Lets the events left over from showing the frame and opening the chart run first, since a
    // late layout could still move or resize the viewport and make the point wrong.
    QCoreApplication::processEvents();
    QPoint point;
    if (!reader.FindRestingPoint(point)) {
        state.SkipWithError("no field lies in the window");
        return;
    }
    // The real cursor has to rest on the point as well, because showing the tip includes a check
    // of what lies under the cursor.
    QCursor::setPos(reader.view->viewport()->mapToGlobal(point));
    CQVTooltipManager& tips = reader.view->GetTooltipManager();
    int shown = 0;
    for (auto _ : state) {
        CHitTestInfo hit;
        // The hit is made anew in each pass, so the search through the chart is part of the
        // measured time.
        if (!reader.view->HitTestChart(point, hit) || !reader.view->ShowBoxTip(hit)) {
            state.SkipWithError("the box tip was refused");
            break;
        }
        // A popup that does not appear is no error here, it is just not counted; if all went well,
        // the counter equals the number of iterations.
        shown += tips.Popup() ? 1 : 0;
        // Hides the tip again, so that the next pass goes through a full show and does not find it
        // already open.
        tips.HideCurrent();
    }
    state.counters["shown"] = shown;
    state.counters["lines"] = double(state.range(1));
    qvbench::ReportChartBoxes(state);
}
// Each chart size is combined with each number of lines, which makes six runs.
BENCHMARK(BM_TooltipProfileShow)
    ->ArgsProduct({{1000, 10000, 100000}, {10, 100}})
    ->Unit(benchmark::kMillisecond);

// ---- The comment's note ----

class CTipNotePosition final : public CObj, public XChPosition {
public:
    int32_t GetLinkKind() override { return 2; }
    void GetChildren(XPtr<XIterator>& out) override
    {
        out = qvtest::ListOf<XChPosition>(m_children);
    }
    void GetDrawings(XPtr<XIterator>& out) override
    {
        out = qvtest::ListOf<XChDrawing>(m_drawings);
    }
    // The tree is held from the root downwards by these references, so letting go of the root
    // releases the positions below it.
    std::vector<XPtr<CTipNotePosition>> m_children;
    std::vector<XPtr<XChDrawing>> m_drawings;
};

class CTipNoteModel final : public CObj, public XChart {
public:
    XChPosition* GetRootPosition() override { return m_root.Get(); }
    XPtr<CTipNotePosition> m_root;
    // Plain pointers in level order, each parent before its children; they are valid as long as
    // m_root holds the tree.
    std::vector<CTipNotePosition*> m_all;
};

class CTipNote final : public CObj, public XChDrawing {
public:
    explicit CTipNote(XObj* position) : m_position(position) {}
    int32_t GetDrawingType() override { return kDrawingComment; }
    // Ties the note to its position, not to a fixed place on the chart, with a frame 2.0 wide and
    // 1.25 high.
    bool GetDrawingStyle(CDrawingStyle& style) override
    {
        style.drawingKind = kDrawingComment;
        style.anchorKind = CDrawingStyle::kAnchorPosition;
        style.anchor = XPtr<XObj>(m_position);
        style.left = 0;
        style.top = 0;
        style.right = 2.0;
        style.bottom = 1.25;
        return true;
    }
    bool GetRichText(XVariant& out, int32_t /*option*/) override
    {
        // The text is given without RTF markup, so its look comes from the text style below.
        out.SetString(QStringLiteral("Check the budget before the reorganisation is announced"));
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
    // Deliberately not a counted reference: the position holds the note in its list of drawings,
    // and a counted pointer back would form a ring that never gets released.
    XObj* m_position;
};

class CTipNoteChart final : public qvbench::CBenchGridChart {
public:
    using CBenchGridChart::CBenchGridChart;
    bool IsReadyToDraw() const override { return true; }
};

void BM_TooltipCommentShow(benchmark::State& state)
{
    // The note is measured and painted straight into an image without a window, so a GUI
    // application without widgets will do when one with widgets cannot be had.
    if (!qvbench::EnsureWidgetApplication()) {
        qvbench::EnsureGuiApplication();
    }
    RichTextStartup(true);
    constexpr size_t kFanOut = 8;
    const auto n = static_cast<size_t>(state.range(0));
    XPtr<CTipNoteModel> model(new CTipNoteModel);
    model->m_root = XPtr<CTipNotePosition>(new CTipNotePosition);
    model->m_all.push_back(model->m_root.Get());
    // Fills the tree level by level until it has n positions: the root gets entries 1 to 8, entry
    // 1 gets 9 to 16, so entry k hangs under entry (k - 1) / 8. The inner test on the size stops
    // in the middle of a parent when n is reached.
    for (size_t parent = 0; model->m_all.size() < n; ++parent) {
        for (size_t k = 0; k < kFanOut && model->m_all.size() < n; ++k) {
            model->m_all[parent]->m_children.emplace_back(new CTipNotePosition);
            // Points at the position itself and not at its slot in the vector, so it survives the
            // growth of m_children.
            model->m_all.push_back(model->m_all[parent]->m_children.back().Get());
        }
    }
    // One comment, on a box in the middle of the chart.
    CTipNotePosition* noted = model->m_all[n / 2];
    // For n = 1,000 the noted position is entry 500, which hangs under entry 62.
    XPtr<CTipNote> note(new CTipNote(noted));
    noted->m_drawings.emplace_back(note.Get());
    CTipNoteChart chart(model.Get());
    chart.Rebuild();
    // The comment's element is added by hand once the boxes exist. Recalc has to come before
    // RebuildIndex, so that the index the hit test uses is built from the finished geometry.
    auto* comment = new CQVComment(note.Get(), &chart);
    chart.GetChartFreeObjects().AddTail(comment);
    comment->Recalc();
    chart.RebuildIndex();
    auto* box = dynamic_cast<CQVBox*>(chart.FindBoxByPosition(noted, 0));
    if (box == nullptr) {
        state.SkipWithError("the noted box was not built");
        return;
    }
    CDRect rect;
    box->GetRect(rect);
    // In chart units, not pixels: without a view there is no zoom or scrolling to convert.
    const CDPoint centre((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    CCommentTooltip tooltip;
    tooltip.SetChart(&chart);
    QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        CHitTestInfo hit;
        CHitTestContext context;
        if (!chart.HitTest(centre, &hit, &context) || hit.GetElement() == nullptr) {
            state.SkipWithError("the box was not hit");
            break;
        }
        // The tooltip is given the box that was hit, not the comment; Activate has to find the
        // note belonging to it and returns false if there is none.
        tooltip.SetElement(hit.GetElement());
        if (!tooltip.Activate(nullptr)) {
            state.SkipWithError("the note was not found");
            break;
        }
        QSize size;
        tooltip.Measure(size, nullptr);
        // The image is kept from pass to pass and allocated again only when the measured size
        // changes. The minimum of one by one pixel avoids a null image, on which no painter can
        // work.
        if (image.size() != size) {
            image = QImage(size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
        }
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            tooltip.Paint(painter, QRect(QPoint(0, 0), size));
        }
        // Ends the show, so the next pass starts again with activation.
        tooltip.OnHide();
        benchmark::DoNotOptimize(image.constBits());
    }
    qvbench::ReportChartBoxes(state);
}
BENCHMARK(BM_TooltipCommentShow)->Apply(qvbench::ChartScales);

}  // namespace
