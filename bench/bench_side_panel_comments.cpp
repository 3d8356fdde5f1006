// The Comments and Summary panels on charts of 1,000 to 100,000 boxes with a comment on every
// tenth box: the Comments list's refill (a walk of the chart's drawings and one measured height
// per distinct text and width), a person-only change (the rows written again), an unrelated
// change (nothing: flat), the summary box search (depth first over the boxes) and the summary
// values written for that box.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <map>
#include <vector>

#include "BenchGui.h"
#include "BenchScales.h"
#include "core/CUpdateInfo.h"
#include "core/INotifyElement.h"
#include "core/TypeCodes.h"
#include "core/XChartApp.h"
#include "core/XIterator.h"
#include "core/XUpdator.h"
#include "core/XVariant.h"
#include "entities/XChDrawing.h"
#include "entities/XChField.h"
#include "model/XChPosition.h"
#include "model/XChart.h"
#include "panels/comments/CCommentControlNew.h"
#include "panels/comments/CCommentPanel.h"
#include "panels/summary/CSummaryGrid.h"
#include "panels/summary/CSummaryPanel.h"
#include "reports/XChSummary.h"
#include "styles/CDrawingStyle.h"
#include "styles/CSummaryItemStyle.h"
#include "styles/CSummaryStyle.h"
#include "styles/CTextStyle.h"
#include "text/RichTextStartup.h"
#include "view/CQVView.h"

namespace {

using namespace ywx;

// A chart of 1,000 boxes gets 100 comments, on boxes 0, 10, 20 and so on up to 990.
constexpr int kCommentEvery = 10;
constexpr int kDistinctTexts = 50;
constexpr int kSummaryLines = 20;

// It carries no data of its own. The benchmarks use it for its identity: the grid is given one
// project, and an update names either that one or another.
class CPanelBenchProject final : public CObj {};

// A box with its field values by id and its children.
class CPanelBenchBox final : public CObj, public XChPosition {
public:
    int32_t GetKindCode() override { return m_kind; }
    // The out pointer is optional. When given, it is always written, with the value or with null,
    // so a miss can't leave an earlier value behind.
    bool FindFieldFormat(int32_t id, XPtr<XChField>* out) override
    {
        const auto found = m_values.find(id);
        if (out) {
            if (found != m_values.end()) {
                *out = found->second;
            } else {
                out->ResetObjectPtr();
            }
        }
        return found != m_values.end();
    }
    // The chart's constructor overrides this default: 1 for the root, 4 for the last box made and
    // 7 for those between.
    int32_t m_kind = 4;
    // Each box owns its children, so the chart's reference to the root keeps the whole tree alive.
    std::vector<XPtr<CPanelBenchBox>> m_children;
    std::map<int32_t, XPtr<XChField>> m_values;
};

class CPanelBenchComment final : public CObj, public XChDrawing {
public:
    // The box is a plain pointer, valid because the chart that owns the comment also owns the
    // tree. The index is the box's number in the chart, not the comment's place in the list.
    CPanelBenchComment(XObj* box, int index) : m_box(box), m_index(index) {}
    int32_t GetDrawingType() override { return kDrawingComment; }
    bool GetDrawingStyle(CDrawingStyle& style) override
    {
        // The mask names the anchor as what this call fills in; the other parts of the style are
        // left as the caller passed them.
        style.mask = CDrawingStyle::kMaskAnchor;
        style.anchorKind = CDrawingStyle::kAnchorPosition;
        style.anchor = XPtr<XObj>(m_box);
        return true;
    }
    void GetExtraText3(QString& out) override
    {
        // The author follows from the box number: the comment on box 120 is by "Author 1", as 120
        // % 7 is 1.
        out = QStringLiteral("Author %1").arg(m_index % 7);
    }
    bool GetRichText(XVariant& out, int32_t) override
    {
        out.SetString(Text());
        return true;
    }
    bool GetPlainText(XVariant& out, int32_t) override
    {
        out.SetString(Text());
        return true;
    }
    bool GetTextStyle(CTextStyle& style) override
    {
        style.SetFaceName(u"Arial");
        // In a Windows LOGFONT a negative height asks for a character height instead of a cell
        // height.
        style.logFont.lfHeight = -11;
        style.wordWrap = 1;
        // The mask has to match the three fields set above; a field added here needs its bit too.
        style.mask =
            CTextStyle::kMaskFaceName | CTextStyle::kMaskHeight | CTextStyle::kMaskWordWrap;
        return true;
    }

private:
    // Serves both the rich and the plain text, so the two always agree. Texts repeat along the
    // chart: boxes 20, 70 and 120 all end in "note 20", which gives comments with equal texts to
    // measure.
    QString Text() const
    {
        return QStringLiteral("Check the budget of this team, note %1")
            .arg(m_index % kDistinctTexts);
    }
    XObj* m_box;
    int m_index;
};

class CPanelBenchItem final : public CObj, public XChSummaryItem {
public:
    explicit CPanelBenchItem(int32_t id) : m_id(id) {}
    int32_t GetId() override { return m_id; }
    bool GetSummaryItemStyle(CSummaryItemStyle& style) override
    {
        // An empty mask together with the false result tells the caller that the item has no style
        // of its own.
        style.mask = 0;
        return false;
    }
    int32_t m_id;
};

class CPanelBenchSummary final : public CObj, public XChSummary {
public:
    // Each call builds a new list, so two readers never share a position. The list is reset after
    // the last Add and before it is handed out.
    void GetItems(XPtr<XIterator>& out) override
    {
        XPtr<CStdListIterator> list(new CStdListIterator);
        for (const XPtr<CPanelBenchItem>& item : m_items) {
            list->Add(item.Get());
        }
        list->Reset();
        out = XPtr<XIterator>(list.Get());
    }
    std::vector<XPtr<CPanelBenchItem>> m_items;
};

// A chart of n boxes, eight children a box, with a comment on every tenth box and a summary
// whose box is the last one the depth-first walk reaches.
class CPanelBenchChart final : public CObj, public XChart {
public:
    // Builds the tree level by level, then the comments, which need the finished list of boxes,
    // and last the summary with items 1 to 20.
    explicit CPanelBenchChart(int boxes)
    {
        m_root = XPtr<CPanelBenchBox>(new CPanelBenchBox);
        m_root->m_kind = 1;
        // Holds the boxes in order of creation for finding parents and comment anchors. The plain
        // pointers stay valid when a child vector grows, because that moves the references and not
        // the boxes.
        std::vector<CPanelBenchBox*> all{m_root.Get()};
        for (int i = 1; i < boxes; ++i) {
            // Integer division fills each parent with eight children before the next: boxes 1 to 8
            // go under the root and box 9 under box 1. In a chart of 1,000, box 999 hangs below
            // 124, which hangs below 15, below 1.
            CPanelBenchBox* parent = all[static_cast<size_t>((i - 1) / 8)];
            parent->m_children.emplace_back(new CPanelBenchBox);
            CPanelBenchBox* box = parent->m_children.back().Get();
            // Only the last box gets kind 4, so a walk limited to kinds 2 to 4 finds exactly one
            // box. A chart of a single box has none, since the root keeps kind 1.
            box->m_kind = i + 1 == boxes ? 4 : 7;
            all.push_back(box);
        }
        for (int i = 0; i < boxes; i += kCommentEvery) {
            m_drawings.emplace_back(new CPanelBenchComment(all[static_cast<size_t>(i)], i));
        }
        m_summary = XPtr<CPanelBenchSummary>(new CPanelBenchSummary);
        for (int id = 1; id <= kSummaryLines; ++id) {
            m_summary->m_items.emplace_back(new CPanelBenchItem(id));
        }
    }
    bool GetAnchoredDrawings(XPtr<XIterator>& out) override
    {
        // The list is built again on each call, so a caller also pays for copying it, which grows
        // with the number of comments.
        XPtr<CStdListIterator> list(new CStdListIterator);
        for (const XPtr<CPanelBenchComment>& drawing : m_drawings) {
            list->Add(drawing.Get());
        }
        list->Reset();
        out = XPtr<XIterator>(list.Get());
        return true;
    }
    int32_t GetSummary(XPtr<XChSummary>& out) override
    {
        // The same summary is shared on each call; no copy is made.
        out = XPtr<XChSummary>(m_summary.Get());
        return 1;
    }
    // Depth first, pre-order, with an explicit stack, as the chart walks its boxes.
    void WalkPositions(PositionVisitor visitor, void* context, bool onlyKinds2to4, bool) override
    {
        std::vector<CPanelBenchBox*> stack{m_root.Get()};
        while (!stack.empty()) {
            CPanelBenchBox* box = stack.back();
            stack.pop_back();
            // The filter decides only whether the visitor is called. Children of a skipped box are
            // still walked, which is needed here because the root has kind 1 and the boxes above
            // the last one have kind 7.
            if (!onlyKinds2to4 || (box->m_kind >= 2 && box->m_kind <= 4)) {
                visitor(box, context);
            }
            // Children are pushed last to first so that the first one is on top of the stack and
            // comes out next.
            for (auto it = box->m_children.rbegin(); it != box->m_children.rend(); ++it) {
                stack.push_back(it->Get());
            }
        }
    }
    XPtr<CPanelBenchBox> m_root;
    std::vector<XPtr<CPanelBenchComment>> m_drawings;
    XPtr<CPanelBenchSummary> m_summary;
};

// It ignores sink registration, so the panel hears of changes only when a benchmark calls its
// OnChange directly.
class CPanelBenchApp final : public CObj, public XChartApp {
public:
    XLocaleInfo* GetLocaleInfoIf() override { return nullptr; }
    XUserInfo* GetUserInfoIf() override { return nullptr; }
    CQVView* GetActiveChartView() override { return m_view; }
    void AddNotifySink(INotifyElement*, bool) override {}
    void RemoveNotifySink(INotifyElement*) override {}
    bool HasNotifySink(INotifyElement*) override { return false; }
    CQVView* m_view = nullptr;
};

class CPanelBenchView final : public CQVView {
public:
    XChart* GetChartObject() override { return m_chart; }
    CProject* GetChartProject() override { return nullptr; }
    XChart* m_chart = nullptr;
};

// An edit's record that changed persons only, or objects of no listed type.
class CPanelBenchUpdate final : public CObj, public XUpdator {
public:
    // The project is borrowed and must outlive the update.
    CPanelBenchUpdate(XObj* project, int32_t changedType) : m_project(project), m_type(changedType)
    {
    }
    uint32_t GetFlags(XObj*) override { return 0; }
    bool Enumerate(int32_t kind, int32_t typeCode, XPtr<XIterator>* out) override
    {
        // These three kinds are answered with true and an empty list whatever the type, so no
        // object counts as created or deleted. For another kind the result only says whether the
        // type is the changed one, and out isn't touched.
        const bool listing = kind == static_cast<int32_t>(kUpdateCreated) ||
                             kind == static_cast<int32_t>(kUpdateDeleted) ||
                             kind == static_cast<int32_t>(kUpdateKind8);
        if (listing && out) {
            *out = XPtr<XIterator>(new CStdListIterator);
        }
        return listing || typeCode == m_type;
    }
    XObj* GetProject() override { return m_project; }
    bool HasUpdates() override { return true; }
    bool GetTypeChanges(TypeChangeMap&) override { return false; }
    int32_t GetScope() override { return 0; }
    CDataFactory* GetDataFactory() override { return nullptr; }
    int32_t GetHint() override { return 0; }
    void GetUpdateRect(SUpdateRect&) override {}
    // Does nothing, so one update can be sent again in each pass with the same content.
    void Reset() override {}

private:
    XObj* m_project;
    int32_t m_type;
};

// The Comments list of a chart of n boxes, filled once.
struct SCommentBench {
    // The project and chart are set before the refill that reads them. This first refill belongs
    // to the set-up, so the timed passes start from a filled grid.
    explicit SCommentBench(int boxes) : chart(new CPanelBenchChart(boxes))
    {
        RichTextStartup(true);
        // The panel has no parent widget, so the destructor has to delete it. The grid is borrowed
        // from the panel and must not be deleted separately.
        panel = new CCommentPanel(nullptr);
        panel->Create(&app, nullptr);
        panel->resize(800, 600);
        grid = panel->GetGrid();
        grid->SetProject(project.Get());
        grid->SetChart(chart.Get());
        grid->Refill();
    }
    // The panel goes here, while the app, project and chart it was given still exist; members are
    // destroyed only after this body.
    ~SCommentBench() { delete panel; }

    CPanelBenchApp app;
    XPtr<CPanelBenchProject> project{new CPanelBenchProject};
    XPtr<CPanelBenchChart> chart;
    CCommentPanel* panel = nullptr;
    CCommentControlNew* grid = nullptr;
};

// Widgets need a widget application; a run that made a plain GUI application first skips.
bool WidgetsAvailable(benchmark::State& state)
{
    if (qvbench::EnsureWidgetApplication()) {
        return true;
    }
    state.SkipWithError("a plain GUI application was made first; run with a filter");
    return false;
}

void BM_CommentPanelRefill(benchmark::State& state)
{
    if (!WidgetsAvailable(state)) {
        return;
    }
    SCommentBench bench(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // Nothing changes between passes, so each one refills the grid from the same chart.
        bench.grid->Refill();
        benchmark::DoNotOptimize(bench.grid->GetRowCount());
    }
    state.counters["rows"] = bench.grid->GetRowCount();
    state.counters["measures"] = bench.grid->GetMeasureCount();
    qvbench::ReportChartBoxes(state);
}
BENCHMARK(BM_CommentPanelRefill)->Apply(qvbench::ChartScales);

void BM_CommentPanelPersonChange(benchmark::State& state)
{
    if (!WidgetsAvailable(state)) {
        return;
    }
    SCommentBench bench(static_cast<int>(state.range(0)));
    // The update names the grid's own project and the person type, which is what sets it apart
    // from the unrelated changes below.
    CPanelBenchUpdate update(bench.project.Get(), kTypePerson);
    for (auto _ : state) {
        bench.panel->OnChange(update);
    }
    qvbench::ReportChartBoxes(state);
}
BENCHMARK(BM_CommentPanelPersonChange)->Apply(qvbench::ChartScales);

void BM_CommentPanelUnrelatedChange(benchmark::State& state)
{
    if (!WidgetsAvailable(state)) {
        return;
    }
    SCommentBench bench(static_cast<int>(state.range(0)));
    XPtr<CPanelBenchProject> other(new CPanelBenchProject);
    // Each update differs from the person change in one respect: this one has the right type but
    // another project, the next has the right project but another type. One pass sends both, so
    // the reported time covers two calls.
    CPanelBenchUpdate elsewhere(other.Get(), kTypePerson);
    CPanelBenchUpdate unlisted(bench.project.Get(), kTypeFieldDef);
    for (auto _ : state) {
        bench.panel->OnChange(elsewhere);
        bench.panel->OnChange(unlisted);
    }
    qvbench::ReportChartBoxes(state);
}
BENCHMARK(BM_CommentPanelUnrelatedChange)->Apply(qvbench::ChartScales);

void BM_SummaryPanelPositionSearch(benchmark::State& state)
{
    XPtr<CPanelBenchChart> chart(new CPanelBenchChart(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        // The search is a static function on the chart and makes no widget, so this benchmark
        // needs no widget application.
        benchmark::DoNotOptimize(CSummaryPanel::FindSummaryPosition(chart.Get()));
    }
    qvbench::ReportChartBoxes(state);
}
BENCHMARK(BM_SummaryPanelPositionSearch)->Apply(qvbench::ChartScales);

void BM_SummaryPanelFillValues(benchmark::State& state)
{
    if (!WidgetsAvailable(state)) {
        return;
    }
    XPtr<CPanelBenchChart> chart(new CPanelBenchChart(static_cast<int>(state.range(0))));
    CSummaryGrid grid;
    grid.Setup();
    // The rows are built once, outside the timing; the loop only writes values into them.
    grid.BuildRows(chart->m_summary.Get());
    for (auto _ : state) {
        // The search is part of the timed pass, so the result grows with the chart. Compare it
        // with BM_SummaryPanelPositionSearch to see the share of the fill.
        const XPtr<XChPosition> box = CSummaryPanel::FindSummaryPosition(chart.Get());
        grid.FillValues(box.Get());
        benchmark::DoNotOptimize(grid.GetRowCount());
    }
    qvbench::ReportChartBoxes(state);
}
BENCHMARK(BM_SummaryPanelFillValues)->Apply(qvbench::ChartScales);

}  // namespace
