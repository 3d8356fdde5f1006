// The chart view's Select commands (All, Branch of the root, Lowest Level), the hit test and
// cursor of one mouse move, and a relayout hint handled with every box selected, over charts of
// 1,000 to 100,000 boxes. The commands and the hint should grow linearly (membership goes
// through the selection's hash and lookups through the scene's object map); the mouse move
// should stay near-flat (the scene's index finds the few boxes under the point).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QScrollBar>
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "BenchChartLoad.h"
#include "BenchGridChart.h"
#include "BenchProject.h"
#include "BenchScales.h"
#include "BenchStyledModel.h"
#include "ChartXmlGenerator.h"
#include "app/CQVEditChartBase.h"
#include "boxes/CQVBox.h"
#include "core/CProject.h"
#include "core/CurrentChart.h"
#include "core/XIterator.h"
#include "core/XUpdator.h"
#include "entities/XChSubChart.h"
#include "scene/CQVChart.h"
#include "scene/CQVSelection.h"
#include "storage/CSerializer.h"
#include "storage/FileResult.h"
#include "storage/ReadFilter.h"
#include "storage/XReadBytes.h"
#include "storage/xml/CReader.h"
#include "storage/xml/CSerializerModule.h"
#include "storage/zdx/CLoadStorage.h"
#include "view/CQVView.h"
#include "view/ChartUpdateHint.h"
#include "view/SelectKinds.h"

namespace {

using namespace ywx;

void EnsureWidgetApp()
{
    if (QApplication::instance() != nullptr) {
        return;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    static int argc = 1;
    static char name[] = "qv-bench-view-selection";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
}

// Boxes in a square grid, drawable without a project.
class CSelectScene final : public qvbench::CBenchGridChart {
public:
    using CBenchGridChart::CBenchGridChart;
    bool IsReadyToDraw() const override { return true; }
    void Layout(const CLayoutInfo& info) override
    {
        CBenchGridChart::Layout(info);
        SetExtent(CDRect(0, 0, 0, 0));
        RebuildIndex();
    }
};

class CSelectView final : public CQVView {
protected:
    CQVChart* CreateScene(XChart* chart, const CQVChartAttr* options) override
    {
        return new CSelectScene(chart, options, nullptr);
    }
};

// A change record of one project that flags one object.
class CBenchChange final : public CObj, public XUpdator {
public:
    CBenchChange(XObj* project, XObj* object, uint32_t flags)
        : m_project(project), m_object(object), m_flags(flags)
    {
    }
    uint32_t GetFlags(XObj* object) override { return object == m_object ? m_flags : 0; }
    bool Enumerate(int32_t, int32_t, XPtr<XIterator>* out) override
    {
        *out = XPtr<XIterator>();
        return false;
    }
    XObj* GetProject() override { return m_project; }
    bool HasUpdates() override { return true; }
    bool GetTypeChanges(TypeChangeMap&) override { return false; }
    int32_t GetScope() override { return 0; }
    CDataFactory* GetDataFactory() override { return nullptr; }
    int32_t GetHint() override { return 0; }
    void GetUpdateRect(SUpdateRect& out) override { out = {}; }
    void Reset() override {}

private:
    XObj* m_project;
    XObj* m_object;
    uint32_t m_flags;
};

struct SAppFirst {
    SAppFirst() { EnsureWidgetApp(); }
};

struct SSelectFixture {
    explicit SSelectFixture(int64_t boxes) : model(qvbench::MakeStyledModel(boxes))
    {
        view.resize(1280, 800);
        view.OnInitialUpdate();
        view.ShowChart(model.Get(), nullptr, nullptr);
        view.SetZoomMode(kZoomFree);
        view.ZoomToFactorAtCentre(1.0f);
    }
    SAppFirst app;
    XPtr<qvbench::CStyledModel> model;
    CSelectView view;
};

void SelectByKind(benchmark::State& state, int kind)
{
    SSelectFixture f(state.range(0));
    auto* root = dynamic_cast<CQVBox*>(f.view.GetChart()->GetRootGroupBox());
    for (auto _ : state) {
        if (kind == kSelectBranch && root != nullptr) {
            state.PauseTiming();
            f.view.SelectElement(root, true, false, false, false);
            state.ResumeTiming();
        }
        f.view.SelectByKind(kind);
        benchmark::DoNotOptimize(f.view.GetSelection()->Count());
    }
    qvbench::ReportChartBoxes(state);
}

void BM_ViewSelectAll(benchmark::State& state)
{
    SelectByKind(state, kSelectAll);
}
BENCHMARK(BM_ViewSelectAll)->Apply(qvbench::ChartScales);

void BM_ViewSelectBranchOfRoot(benchmark::State& state)
{
    SelectByKind(state, kSelectBranch);
}
BENCHMARK(BM_ViewSelectBranchOfRoot)->Apply(qvbench::ChartScales);

void BM_ViewSelectLowestLevel(benchmark::State& state)
{
    SelectByKind(state, kSelectLowestLevel);
}
BENCHMARK(BM_ViewSelectLowestLevel)->Apply(qvbench::ChartScales);

// The hit test and cursor of one mouse move in the middle of the chart.
void BM_ViewMouseMove(benchmark::State& state)
{
    SSelectFixture f(state.range(0));
    const QPoint limit = f.view.GetDeviceScrollLimit();
    f.view.ScrollToPosition(limit.x() / 2, limit.y() / 2);
    const QPoint centre = f.view.viewport()->rect().center();
    int step = 0;
    for (auto _ : state) {
        // A different point each time: the tooltip memo would answer a repeated one.
        const QPoint point = centre + QPoint(step % 64, (step / 64) % 64);
        ++step;
        benchmark::DoNotOptimize(f.view.UpdateCursorAt(point, Qt::NoModifier));
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ViewMouseMove)->Apply(qvbench::ChartScales);

// A generated chart document opened as a project, its chart shown by a view on the shared
// scene that follows the project's changes, as a document shows it.
struct SProjectFixture {
    explicit SProjectFixture(int64_t persons)
    {
        project = projects.Make();
        const std::string text =
            qvbench::CChartXmlGenerator(42).Generate(static_cast<int>(persons));
        XPtr<XChart> chart;
        if (!qvbench::LoadChartText(*project, text) || !GetCurrentChart(*project, &chart) ||
            !chart) {
            return;
        }
        scene = std::make_unique<CQVEditChartBase>(chart.Get(), nullptr);
        scene->Rebuild();
        view.resize(1280, 800);
        view.ShowSharedScene(scene.get());
        view.SetZoomMode(kZoomFree);
        view.SetZoomFactor(1.0f);
        view.RefreshScrollSizes(false);
    }
    ~SProjectFixture()
    {
        if (scene) {
            scene->RemoveView(&view);
        }
    }
    bool Ready() const { return scene != nullptr && scene->GetChartData() != nullptr; }

    SAppFirst app;
    qvbench::CBenchProjects projects;
    XPtr<CProject> project;
    std::unique_ptr<CQVEditChartBase> scene;
    CQVView view;
};

// A committed change that asks for a new layout of the chart, handled with every box
// selected: the views put the selection aside by model object, the scene lays the chart out
// again, and the views take the selection back through the scene's object map and keep the
// selected box in place.
void BM_ViewRelayoutHintAllSelected(benchmark::State& state)
{
    SProjectFixture f(state.range(0));
    if (!f.Ready()) {
        state.SkipWithError("the generated chart did not open");
        return;
    }
    f.view.SelectByKind(kSelectAll);
    const int selected = f.view.GetSelection()->Count();
    // The change flags the chart the scene shows as laid out anew (update level 64).
    XPtr<XChSubChart> shown;
    XObj* chartObject = f.scene->GetSubChart(shown) && shown
                            ? static_cast<XObj*>(shown.Get())
                            : static_cast<XObj*>(f.scene->GetModelChart());
    XPtr<CBenchChange> change(new CBenchChange(static_cast<XObj*>(f.project.Get()), chartObject,
                                               ChartUpdateHint::kChartRelayoutOnly));
    for (auto _ : state) {
        f.scene->OnModelChange(change.Get());
        if (f.view.GetSelection()->Count() != selected) {
            state.SkipWithError("the selection was not kept across the relayout");
            break;
        }
    }
    state.counters["selected"] = selected;
    qvbench::ReportChartBoxes(state);
}
BENCHMARK(BM_ViewRelayoutHintAllSelected)->Apply(qvbench::ChartScales);

}  // namespace
