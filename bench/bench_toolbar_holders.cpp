// The groups box: filling and sizing its list on opening at 100 to 10,000 groups, and the
// change notices every edit sends it.
#include <benchmark/benchmark.h>

#include "BenchGui.h"

#include <QApplication>
#include <QComboBox>
#include <memory>

#include "BenchProject.h"
#include "core/CProject.h"
#include "core/ModelStartup.h"
#include "core/TypeCodes.h"
#include "core/XIterator.h"
#include "core/XUpdator.h"
#include "definitions/CDataTNamed.h"
#include "definitions/CRefGroup.h"
#include "definitions/XChCriteria.h"
#include "model/XChart.h"
#include "ui/toolbars/CGroupsHolder.h"
#include "undo/CDataHolded.h"

using namespace ywx;

namespace {

// Returns false after marking the run as skipped; the caller must then return without entering its
// timing loop.
bool EnsureHolderBenchApp(benchmark::State& state)
{
    if (!qvbench::EnsureWidgetApplication()) {
        state.SkipWithError("a GUI application without widgets is running");
        return false;
    }
    return true;
}

// A chart of the project whose current group is the one given.
class CHolderBenchChart final : public CDataHolded, public XChart {
public:
    CHolderBenchChart(CDataUnknown* owner, int32_t id) : CDataHolded(owner, id) {}
    int32_t GetTypeCode() override { return kTypeChart; }
    int32_t GetId() override { return CDataUnknown::GetId(); }
    int64_t GetStorageKey() override { return kNoStorageKey; }
    bool HasName() override { return false; }
    void GetDisplayName(QString& out) override { out.clear(); }
    // Assigns the group to out even when it is null, so that a pointer the caller held before is
    // replaced; the id is -1 in that case.
    int32_t GetRefGroup(XPtr<XChExpGroup>& out) override
    {
        out = m_group;
        return m_group ? m_group->GetId() : -1;
    }
    // A counted reference of the chart's own, which the project's holder below has to clear before
    // it lets the project go.
    XPtr<XChExpGroup> m_group;
};

// An edit that changed the reference groups.
class CHolderBenchUpdate final : public CObj, public XUpdator {
public:
    uint32_t GetFlags(XObj*) override { return 0; }
    // Says yes for reference groups alone and hands out no iterator, so a receiver learns that
    // groups changed but not which ones.
    bool Enumerate(int32_t, int32_t typeCode, XPtr<XIterator>* out) override
    {
        if (out) {
            out->ResetObjectPtr();
        }
        return typeCode == kTypeRefGroup;
    }
    XObj* GetProject() override { return m_project; }
    bool HasUpdates() override { return true; }
    bool GetTypeChanges(TypeChangeMap&) override { return false; }
    int32_t GetScope() override { return 0; }
    CDataFactory* GetDataFactory() override { return nullptr; }
    int32_t GetHint() override { return 0; }
    void GetUpdateRect(SUpdateRect&) override {}
    void Reset() override {}
    // Not owned: the project has to outlive the update, which the benchmark ensures by declaring
    // its project data first.
    XObj* m_project = nullptr;
};

// A project of count groups, every other one listed, and a chart of it.
struct SGroupsProject {
    // Fills the project inside one edit. Each group comes about through a criteria object, and the
    // even-numbered ones get the shown flag: with count = 100 these are 0, 2 and so on to 98, and
    // last ends as group 98.
    explicit SGroupsProject(int count)
    {
        StartModel();
        project = projects.Make();
        project->BeginEdit();
        for (int i = 0; i < count; ++i) {
            XPtr<XChCriteria> criteria;
            project->CreateCriteria(&criteria, -1);
            if (!criteria) {
                continue;
            }
            const QString name = QStringLiteral("Group %1").arg(i);
            // A text property takes its length in UTF-16 units, while the flags further down go in
            // as the address of a 32-bit value with length 0.
            criteria->AsDataObject()->SetProperty(kPropIdName, name.utf16(),
                                                  static_cast<int32_t>(name.size()));
            XPtr<XChExpGroup> group;
            // Creating the criteria does not hand back its group, so the group is looked up by the
            // id of the criteria's data object.
            project->FindRefGroup(criteria->AsDataObject()->GetId(), &group);
            if (group && i % 2 == 0) {
                const int32_t shown = kGroupShown;
                group->AsDataObject()->SetProperty(kGroupPropFlags, &shown, 0);
                last = group;
            }
        }
        project->EndEdit();
        chart = XPtr<CHolderBenchChart>(new CHolderBenchChart(project.Get(), 1));
        // The last listed group becomes the chart's current one; with no listed group this stays
        // null and the chart answers -1.
        chart->m_group = last;
    }
    // Drops the references to the groups and the chart before the one to the project, starting
    // with the group that the chart itself holds.
    ~SGroupsProject()
    {
        chart->m_group.ResetObjectPtr();
        last.ResetObjectPtr();
        chart.ResetObjectPtr();
        project.ResetObjectPtr();
    }

    // Declared first and therefore destroyed last, after the pointers to what it made.
    qvbench::CBenchProjects projects;
    XPtr<CProject> project;
    XPtr<XChExpGroup> last;
    XPtr<CHolderBenchChart> chart;
};

void BM_GroupsBoxOpening(benchmark::State& state)
{
    if (!EnsureHolderBenchApp(state)) {
        return;
    }
    SGroupsProject data(static_cast<int>(state.range(0)));
    nmQVUI::ToolBar::CGroupsHolder holder(nullptr, 32800, nullptr);
    holder.OnActiveChartChanged(data.chart.Get());
    QComboBox box;
    for (auto _ : state) {
        // The same combo box is used in every pass, so from the second pass on the list is filled
        // over the rows of the pass before.
        holder.FillList(box);
        // Set afresh each time, so that whatever GetListSize leaves in it cannot carry over to the
        // next pass.
        QSize size(100, 100000);
        holder.GetListSize(box, size);
        benchmark::DoNotOptimize(size);
    }
    // These two show whether the run did real work: the row count of the last filling, and the
    // current row, which is -1 if none is selected.
    state.counters["rows"] = box.count();
    state.counters["selected"] = box.currentIndex();
}
BENCHMARK(BM_GroupsBoxOpening)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_GroupsBoxNotifications(benchmark::State& state)
{
    if (!EnsureHolderBenchApp(state)) {
        return;
    }
    SGroupsProject data(10000);
    nmQVUI::ToolBar::CGroupsHolder holder(nullptr, 32800, nullptr);
    holder.OnActiveChartChanged(data.chart.Get());
    CHolderBenchUpdate update;
    update.m_project = data.project.Get();
    for (auto _ : state) {
        // One iteration stands for 10,000 notices, so a reported 5 ms means half a microsecond for
        // each notice.
        for (int i = 0; i < 10000; ++i) {
            holder.OnChange(update);
        }
    }
    state.counters["shown"] = holder.GetText().isEmpty() ? 0 : 1;
}
BENCHMARK(BM_GroupsBoxNotifications)->Unit(benchmark::kMillisecond);

}  // namespace
