/*
 * Times two parts of the sub-charts panel: refreshing its tree while checks are set, and
 * collecting the rows and text of an export. The refresh works on a real project, filled box by
 * box and shown in a panel without a parent window. The export needs no project: minimal record
 * and box classes answer the calls, and the boxes point at records kept in a separate vector. In
 * both, the setup lies outside the timed loop.
 */
#include <benchmark/benchmark.h>

#include <QString>
#include <memory>
#include <vector>

#include "BenchGui.h"
#include "BenchProject.h"
#include "BenchScales.h"
#include "core/CProject.h"
#include "core/DataCreators.h"
#include "core/ModelStartup.h"
#include "entities/CSubChart.h"
#include "model/CChart.h"
#include "model/PositionCodes.h"
#include "entities/XChScenario.h"
#include "model/XChHierarchy.h"
#include "model/XChPosition.h"
#include "model/XChRecord.h"
#include "panels/subcharts/CChartsViewCtrl.h"
#include "panels/subcharts/CSubChartTreeModel.h"
#include "panels/subcharts/SubChartExport.h"
#include "print/export/CCopyTableInfo.h"

using namespace ywx;

namespace {

// Boxes take ids from 100 up, and a sub-chart takes the id of its box: 100, 110, 120 and so on.
constexpr int32_t kFirstSubChartBoxId = 100;
constexpr int32_t kBoxesPerPanelSubChart = 10;

// A real chart whose main sub-chart holds ten boxes per sub-chart under its root, a sub-chart on
// every tenth box.
struct SPanelChart {
    XPtr<CProject> project;
    CChart* chart = nullptr;
    XPtr<XChSubChart> main;
};

// On failure the returned chart is null while project is still set. Both ways out call EndEdit, so
// the edit begun here is never left open.
SPanelChart BuildPanelChart(qvbench::CBenchProjects& projects, int32_t subCharts)
{
    SPanelChart built;
    built.project = projects.Make();
    CProject& project = *built.project;
    project.BeginEdit();
    CDataUnknown* scenario = project.CreateObject(&project, kTypeScenario, 1, nullptr);
    CDataUnknown* hierarchy =
        scenario ? project.CreateObject(scenario, kTypeHierarchy, 2, nullptr) : nullptr;
    built.chart =
        hierarchy ? dynamic_cast<CChart*>(project.CreateObject(hierarchy, kTypeChart, 3, nullptr))
                  : nullptr;
    XPtr<CDataUnknown> main;
    // The main sub-chart is looked up, not created, under the chart's own id, 3, so making the
    // chart must already have made it.
    if (!built.chart || !built.chart->FindObject(kTypeSubChart, 3, &main)) {
        project.EndEdit();
        built.chart = nullptr;
        return built;
    }
    built.main = XPtr<XChSubChart>::Cast(static_cast<XObj*>(main.Get()));
    XChPosition* rootPosition = built.main ? built.main->GetRootPosition() : nullptr;
    CDataUnknown* root = rootPosition ? rootPosition->AsDataObject() : nullptr;
    // 100 sub-charts give 1,000 boxes, with ids 100 to 1,099.
    const int32_t boxes = subCharts * kBoxesPerPanelSubChart;
    for (int32_t i = 0; root && i < boxes; ++i) {
        const int32_t id = kFirstSubChartBoxId + i;
        project.CreateObject(hierarchy, kTypeRecord, id, nullptr);
        project.CreateObject(root, kTypePosition, id, nullptr);
        if (i % kBoxesPerPanelSubChart == 0) {
            project.CreateObject(built.chart, kTypeSubChart, id, nullptr);
        }
    }
    project.EndEdit();
    return built;
}

// The panel rebuilds its tree after a change, keeping every other sub-chart checked: the checks
// are read, the tree is filled from the chart's list and the checks are put back.
void BM_SubChartsPanelRebuild(benchmark::State& state)
{
    // Qt ends the program when a widget is made without a QApplication, so this check comes before
    // the panel.
    if (!qvbench::EnsureWidgetApplication()) {
        state.SkipWithError("no widget application");
        return;
    }
    StartModel();
    qvbench::CBenchProjects projects;
    const auto count = static_cast<int32_t>(state.range(0));
    SPanelChart built = BuildPanelChart(projects, count);
    if (!built.chart || !built.main) {
        state.SkipWithError("no chart");
        return;
    }
    // Declared after built, so the panel is destroyed first, while its chart is still there.
    CChartsViewCtrl panel(nullptr, true, true);
    panel.Create(nullptr, nullptr);
    panel.PassShownState(true);
    panel.SetContext(built.chart, built.main.Get());
    // Fetched once and used after each Refresh, so Refresh must refill this model and not replace
    // it.
    CSubChartTreeModel* model = panel.GetTreeModel();
    if (model->ItemCount() < 2) {
        state.SkipWithError("no sub-charts listed");
        return;
    }
    // Checking items 0, 2, 4 and so on gives each refresh both checked and unchecked items to
    // carry over.
    for (int item = 0; item < model->ItemCount(); item += 2) {
        model->SetChecked(item, true);
    }
    for (auto _ : state) {
        panel.Refresh();
        benchmark::DoNotOptimize(model->CheckedCount());
    }
    // The fit uses the number of items listed, which need not equal the argument.
    state.SetComplexityN(model->ItemCount());
    state.SetItemsProcessed(state.iterations() * model->ItemCount());
}
BENCHMARK(BM_SubChartsPanelRebuild)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

// ---- Rows of an export ----

class CBenchRowRecord final : public CObj, public XChRecord {
public:
    // Resets out as well as returning false, so a caller is not left holding an earlier pointer.
    bool GetHierarchy(XPtr<XChHierarchy>& out) override
    {
        out.ResetObjectPtr();
        return false;
    }
    bool GetScenario(XPtr<XChScenario>& out) override
    {
        out.ResetObjectPtr();
        return false;
    }
};

// Gives fixed answers for link kind, state and record, so the row code sees a subordinate box with
// no chart behind it.
class CBenchRowBox final : public CObj, public XChPosition {
public:
    CBenchRowBox(CBenchRowRecord* record, uint32_t state) : m_record(record), m_state(state) {}
    int32_t GetLinkKind() override { return kLinkSubordinate; }
    uint32_t GetState(bool) override { return m_state; }
    bool GetRecord(XPtr<XChRecord>* out) override
    {
        *out = XPtr<XChRecord>(m_record);
        return true;
    }

private:
    // A raw pointer, so the records must outlive the boxes; the benchmark declares the records
    // vector first, and it is therefore destroyed last.
    CBenchRowRecord* m_record;
    uint32_t m_state;
};

// The rows of n boxes, every tenth a linked box of a record already met, then the table text
// as a comma-separated file gets it.
void BM_SubChartExportRows(benchmark::State& state)
{
    const auto count = static_cast<size_t>(state.range(0));
    std::vector<XPtr<CBenchRowRecord>> records;
    std::vector<XPtr<CBenchRowBox>> boxes;
    records.reserve(count);
    boxes.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const bool linked = i % 10 == 9;
        if (!linked) {
            records.emplace_back(new CBenchRowRecord);
        }
        // A linked box goes back to record i / 2: box 9 to record 4, box 19 to record 9. That
        // index exists, as nine in ten of the boxes so far have added a record. Other boxes take
        // the record just added.
        boxes.emplace_back(new CBenchRowBox(records[linked ? i / 2 : records.size() - 1].Get(),
                                            linked ? static_cast<uint32_t>(kStateTwin) : 0u));
    }
    QString table;
    for (size_t i = 0; i < count; ++i) {
        // arg fills all three %1 marks with the row number. The comma in the title belongs to the
        // text and is not a column break.
        table += QStringLiteral("Person %1\tTitle, %1\t%1\r\n").arg(i);
    }
    for (auto _ : state) {
        // New on each pass, so each one collects from empty.
        SExportRows rows;
        for (const XPtr<CBenchRowBox>& box : boxes) {
            AddExportPosition(box.Get(), rows);
        }
        QString text = table;
        // Escaping comes while tabs still part the columns. Once they are replaced by a comma, the
        // one in "Title, 7" could not be told from a separator. Working on a copy keeps table the
        // same for the next pass.
        EscapeExportCell(text, CCopyTableInfo::kTypeCommaSeparated);
        text.replace(QLatin1Char('\t'), CommaSeparator());
        benchmark::DoNotOptimize(rows.positions.GetCount());
        benchmark::DoNotOptimize(text.size());
    }
    qvbench::ReportChartBoxes(state);
}
BENCHMARK(BM_SubChartExportRows)->Apply(qvbench::ChartScales);

}  // namespace
