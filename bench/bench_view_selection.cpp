// The chart view's Select commands (All, Branch of the root, Lowest Level), the hit test and
// cursor of one mouse move, and a relayout hint handled with every box selected, over charts of
// 1,000 to 100,000 boxes. The commands and the hint should grow linearly (membership goes
// through the selection's hash and lookups through the scene's object map); the mouse move
// should stay near-flat (the scene's index finds the few boxes under the point).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QScrollBar>
#include <map>

#include "BenchGridChart.h"
#include "BenchScales.h"
#include "BenchStyledModel.h"
#include "boxes/CQVBox.h"
#include "core/XIterator.h"
#include "core/XUpdator.h"
#include "scene/CQVChart.h"
#include "scene/CQVSelection.h"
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

// A change record that flags one object.
class CBenchChange final : public CObj, public XUpdator {
public:
    CBenchChange(XObj* object, uint32_t flags) : m_object(object), m_flags(flags) {}
    uint32_t GetFlags(XObj* object) override { return object == m_object ? m_flags : 0; }
    bool Enumerate(int32_t, int32_t, XPtr<XIterator>* out) override
    {
        *out = XPtr<XIterator>();
        return false;
    }
    XObj* GetProject() override { return nullptr; }
    bool HasUpdates() override { return true; }
    bool GetTypeChanges(TypeChangeMap&) override { return false; }
    int32_t GetScope() override { return 0; }
    CDataFactory* GetDataFactory() override { return nullptr; }
    int32_t GetHint() override { return 0; }
    void GetUpdateRect(SUpdateRect& out) override { out = {}; }
    void Reset() override {}

private:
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

// A relayout hint with every box selected: the selection is put aside by model object, taken
// back through the scene's object map, and the anchor box kept in place.
void BM_ViewRelayoutHintAllSelected(benchmark::State& state)
{
    SSelectFixture f(state.range(0));
    f.view.SelectByKind(kSelectAll);
    CQVChart* scene = f.view.GetChart();
    XPtr<CBenchChange> change(new CBenchChange(scene->GetData(), 0x100));
    for (auto _ : state) {
        ChartUpdateHint hint(scene, change.Get());
        f.view.OnModelChanging(hint);
        f.view.OnModelChanged(hint);
        benchmark::DoNotOptimize(f.view.GetSelection()->Count());
    }
    qvbench::ReportChartBoxes(state);
}
BENCHMARK(BM_ViewRelayoutHintAllSelected)->Apply(qvbench::ChartScales);

}  // namespace
