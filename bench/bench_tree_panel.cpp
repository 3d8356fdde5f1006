// The Tree panel on charts of 1,000 to 100,000 boxes, wide (eight to a manager) and as one deep
// chain: the whole rebuild after a change, "Level 1" and "Level 3", the spreadsheet text and a
// box selected in the chart view.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <memory>
#include <vector>

#include "../tests/panels/tree/TreeFakes.h"
#include "BenchGui.h"
#include "model/PositionCodes.h"

namespace {

using qvtree::CTrChart;
using qvtree::CTrPosition;

// A generated chart and a shown Tree panel over it.
class CTreeBenchSetup {
public:
    CTreeBenchSetup(int64_t n, bool chain)
    {
        m_settings->AddField(1);
        m_settings->AddField(2);
        m_chart = ywx::XPtr<CTrChart>(new CTrChart);
        constexpr size_t kFanOut = 8;
        m_all.push_back(m_chart->Add(ywx::kLinkSubordinate, nullptr));
        for (size_t parent = 0; static_cast<int64_t>(m_all.size()) < n; ++parent) {
            const size_t children = chain ? 1 : kFanOut;
            for (size_t k = 0; k < children && static_cast<int64_t>(m_all.size()) < n; ++k) {
                CTrPosition* child = m_chart->Add(ywx::kLinkSubordinate, m_all[parent]);
                child->m_values[2] = QStringLiteral("Title %1").arg(child->m_id);
                m_all.push_back(child);
            }
        }
        m_frame = std::make_unique<qvtree::CTrFrame>(m_settings);
        m_frame->Create(nullptr, nullptr);
        m_frame->RecordShownState(true);
        m_side.m_chart = m_chart.Get();
        m_frame->m_side = &m_side;
        m_frame->OnActivate(true);
    }
    ~CTreeBenchSetup()
    {
        m_frame.reset();
        // A deep chain is let go box by box, not by a release that runs down the chain.
        std::vector<ywx::XPtr<CTrPosition>> held(m_all.begin(), m_all.end());
        for (CTrPosition* position : m_all) {
            position->m_children.clear();
        }
        m_chart->m_top.ResetObjectPtr();
    }

    ywx::CTreeView& Grid() { return *m_frame->GetGrid(); }

    std::shared_ptr<qvtree::STrSettings> m_settings = std::make_shared<qvtree::STrSettings>();
    ywx::XPtr<CTrChart> m_chart;
    std::vector<CTrPosition*> m_all;
    qvtree::CTrSide m_side;
    std::unique_ptr<qvtree::CTrFrame> m_frame;
};

bool EnsureTreeBenchApp(benchmark::State& state)
{
    if (!qvbench::EnsureWidgetApplication()) {
        state.SkipWithError("a GUI application without widgets is running");
        return false;
    }
    return true;
}

void BM_TreeRebuild(benchmark::State& state)
{
    if (!EnsureTreeBenchApp(state)) {
        return;
    }
    CTreeBenchSetup setup(state.range(0), state.range(1) != 0);
    for (auto _ : state) {
        setup.Grid().Rebuild();
        benchmark::DoNotOptimize(setup.Grid().GetRowCount());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_TreeApplyLevel(benchmark::State& state)
{
    if (!EnsureTreeBenchApp(state)) {
        return;
    }
    CTreeBenchSetup setup(state.range(0), state.range(1) != 0);
    QComboBox* box = setup.m_frame->GetLevelBox();
    const int level = std::min(static_cast<int>(state.range(2)), box->count()) - 1;
    for (auto _ : state) {
        // From all open to the chosen level each time, so that every pass changes rows.
        box->setCurrentIndex(box->count() - 1);
        setup.m_frame->ApplySelectedLevel();
        box->setCurrentIndex(level);
        setup.m_frame->ApplySelectedLevel();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_TreeExportText(benchmark::State& state)
{
    if (!EnsureTreeBenchApp(state)) {
        return;
    }
    CTreeBenchSetup setup(state.range(0), state.range(1) != 0);
    for (auto _ : state) {
        setup.Grid().BuildExportText();
        benchmark::DoNotOptimize(setup.Grid().GetExportText().size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_TreeSelectFromView(benchmark::State& state)
{
    if (!EnsureTreeBenchApp(state)) {
        return;
    }
    CTreeBenchSetup setup(state.range(0), state.range(1) != 0);
    // The first box and the last one made, the deepest of the chain, in turn.
    ywx::XChPosition* ends[] = {setup.m_all.front(), setup.m_all.back()};
    size_t next = 1;
    for (auto _ : state) {
        setup.m_side.m_selected = ends[next];
        setup.m_frame->OnViewNotify(&setup.m_side);
        next ^= 1;
    }
    state.SetItemsProcessed(state.iterations());
}

void TreeSizes(benchmark::internal::Benchmark* b)
{
    for (const int64_t chain : {0, 1}) {
        for (const int64_t n : {1000, 10000, 100000}) {
            b->Args({n, chain});
        }
    }
    b->ArgNames({"boxes", "chain"})->Unit(benchmark::kMillisecond);
}

void TreeLevelSizes(benchmark::internal::Benchmark* b)
{
    for (const int64_t level : {1, 3}) {
        for (const int64_t chain : {0, 1}) {
            for (const int64_t n : {1000, 10000, 100000}) {
                b->Args({n, chain, level});
            }
        }
    }
    b->ArgNames({"boxes", "chain", "level"})->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK(BM_TreeRebuild)->Apply(TreeSizes);
BENCHMARK(BM_TreeApplyLevel)->Apply(TreeLevelSizes);
BENCHMARK(BM_TreeExportText)->Apply(TreeSizes);
BENCHMARK(BM_TreeSelectFromView)->Apply(TreeSizes);
