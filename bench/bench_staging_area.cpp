// The staging area at 1,000 to 100,000 nodes: the grid's rebuild over parked items and persons
// without a box (the tree, the orphan normalizing and the rows), taking a branch of 1,000 and
// 10,000 boxes into the staging area with its undo and redo, and deleting 1,000 parked items.
#include <benchmark/benchmark.h>

#include <vector>

#include "BenchChartModel.h"
#include "BenchGui.h"
#include "BenchScales.h"
#include "core/CProject.h"
#include "core/XVariant.h"
#include "definitions/XChIndex.h"
#include "entities/CStagingAreaItem.h"
#include "model/CPerson.h"
#include "model/CRecord.h"
#include "model/XChHierarchy.h"
#include "panels/info/CStagingAreaView.h"
#include "panels/info/StagingAreaWrap.h"
#include "reports/XChIndexItem.h"

namespace {

using namespace ywx;

// Persons held by parked items get ids from 1,000,000 and those without a box from 2,000,000. The
// two ranges stay apart as long as count is at most 1,000,000.
constexpr int32_t kStagingBenchPersonBase = 1000000;

class CStagingBenchIndexItem final : public CObj, public XChIndexItem {
public:
    int32_t GetId() override { return 1; }
    bool GetIndexItemStyle(CIndexItemStyle&) override { return false; }
};

// One column, the person's id as its text.
class CStagingBenchIndex final : public CObj, public XChIndex {
public:
    // Has to agree with GetItems, which lists exactly one item.
    int32_t GetItemCount() override { return 1; }
    void GetItems(XPtr<XIterator>& out) override
    {
        XPtr<CStdListIterator> list(new CStdListIterator);
        XPtr<CStagingBenchIndexItem> item(new CStagingBenchIndexItem);
        // The local reference ends with this function, so the item lives on only through the one
        // the list takes.
        list->Add(static_cast<XChIndexItem*>(item.Get()));
        list->Reset();
        out = XPtr<XIterator>(list.Get());
    }
};

class CStagingBenchView final : public CStagingAreaView {
public:
    using CStagingAreaView::CStagingAreaView;
    // Supplies the one-column index in place of stored settings, so the columns don't depend on a
    // user's set-up.
    bool GetTreeSettings(XPtr<XChIndex>& out) override
    {
        out = XPtr<XChIndex>(new CStagingBenchIndex);
        return true;
    }

protected:
    // The column is ignored, as there is only one. Ids are distinct, so each person's text is too.
    QString ReadPersonText(XChPerson* person, int32_t) const override
    {
        return QString::number(person->GetId());
    }
};

// A chart frame with count parked items (each holding a person) and count persons without a
// box, every second one linked below the one before.
struct SStagingBenchArea {
    // Declared before the frame because the constructor's body builds the frame in this project,
    // whose objects the frame points to.
    XPtr<CProject> project;
    qvbench::SBenchChartFrame frame;

    // Does everything in one edit. Without a hierarchy no objects are added, and callers that need
    // the chart test the frame. With orphans false the second loop is skipped, leaving parked
    // items only.
    SStagingBenchArea(qvbench::CBenchProjects& projects, int32_t count, bool orphans)
        : project(projects.Make())
    {
        project->BeginEdit();
        frame = qvbench::MakeBenchChartFrame(*project);
        CDataUnknown* scenario = frame.hierarchy ? frame.hierarchy->GetOwner() : nullptr;
        for (int32_t i = 0; scenario && i < count; ++i) {
            CDataUnknown* item =
                project->CreateObject(frame.hierarchy, kTypeStagingAreaItem, i + 1, nullptr);
            const int32_t held = kStagingBenchPersonBase + i;
            project->CreateObject(scenario, kTypePerson, held, nullptr);
            if (item) {
                // The item names its person by id, so the person is created first.
                item->SetPropertyById(kStagingPropPerson, &held, 0);
            }
        }
        CPerson* previous = nullptr;
        for (int32_t i = 0; orphans && scenario && i < count; ++i) {
            auto* person = dynamic_cast<CPerson*>(project->CreateObject(
                scenario, kTypePerson, 2 * kStagingBenchPersonBase + i, nullptr));
            // Links persons in pairs: 1 to 0, 3 to 2, while 0 and 2 stay unlinked. The rebuild
            // thus meets chains of two and no deeper ones. If the earlier person couldn't be made,
            // the later one stays unlinked.
            if (person && previous && i % 2 == 1) {
                XObj* target = static_cast<XChPerson*>(previous);
                person->SetPropertyById(kPersonLinkTarget, target, 0);
            }
            previous = person;
        }
        project->EndEdit();
    }
    XChHierarchy* Hierarchy() { return dynamic_cast<XChHierarchy*>(frame.hierarchy); }
};

void BM_StagingRebuild(benchmark::State& state)
{
    if (!qvbench::EnsureWidgetApplication()) {
        state.SkipWithError("no widget application");
        return;
    }
    qvbench::CBenchChartModel model;
    const auto count = static_cast<int32_t>(state.range(0));
    SStagingBenchArea area(model.Projects(), count, true);
    if (!area.frame.chart) {
        state.SkipWithError("the chart could not be built");
        return;
    }
    // The view is declared after the area and so is destroyed before the project it shows.
    CStagingBenchView view(nullptr);
    view.SetChart(static_cast<XChart*>(area.frame.chart), true);
    for (auto _ : state) {
        view.Rebuild();
        benchmark::DoNotOptimize(view.GetRowCount());
    }
    qvbench::ReportChartBoxes(state);
}
BENCHMARK(BM_StagingRebuild)->Apply(qvbench::ChartScales);

// Takes a branch of count boxes (a manager over rows of ten) with its persons into the staging
// area, then undoes and redoes it; building the chart is set-up.
void BM_StagingMovePositionsToStaging(benchmark::State& state)
{
    qvbench::CBenchChartModel model;
    const auto count = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        // The move changes the chart, so each pass needs a newly built one, and building it must
        // not be timed.
        state.PauseTiming();
        {
            XPtr<CProject> project = model.Projects().Make();
            project->BeginEdit();
            qvbench::SBenchChartFrame frame = qvbench::MakeBenchChartFrame(*project);
            CDataUnknown* scenario = frame.hierarchy ? frame.hierarchy->GetOwner() : nullptr;
            std::vector<CPosition*> boxes;
            for (int32_t i = 0; scenario && frame.root && i < count; ++i) {
                // Box i goes under box (i - 1) / 10: boxes 1 to 10 under box 0, box 11 under box
                // 1. The cast gives both branches of the conditional one common type.
                CDataUnknown* owner = i == 0 ? static_cast<CDataUnknown*>(frame.root)
                                             : boxes[static_cast<size_t>((i - 1) / 10)];
                const int32_t id = 10 + i;
                CPosition* box = qvbench::AddBenchBox(*project, frame, owner, id);
                const int32_t personId = kStagingBenchPersonBase + i;
                project->CreateObject(scenario, kTypePerson, personId, nullptr);
                XPtr<CDataUnknown> record;
                // The record is looked up under the box's own id, which is why the same id is used
                // for both.
                if (frame.hierarchy->FindObject(kTypeRecord, id, &record) && record) {
                    record->SetProperty(kRecordPerson, &personId, 0);
                }
                boxes.push_back(box);
            }
            project->EndEdit();
            if (boxes.empty() || !boxes.front()) {
                state.SkipWithError("the chart could not be built");
                break;
            }
            SAWrap::HierarchyHolder holder(dynamic_cast<XChHierarchy*>(frame.hierarchy));
            // The holder's tree is built before the clock starts, so only the move, the undo and
            // the redo are timed.
            holder.Rebuild();
            state.ResumeTiming();
            // Only the top box is passed; the boxes below it go along as its branch.
            holder.MovePositionsToStaging(nullptr, {static_cast<XChPosition*>(boxes.front())});
            project->UndoRedoCommand(-1);
            project->UndoRedoCommand(1);
            // The clock stops before the block closes, so destroying the holder and the project
            // isn't timed.
            state.PauseTiming();
        }
        // Timing has to run again at the end of a pass, because the next one begins by pausing it.
        state.ResumeTiming();
    }
    qvbench::ReportChartBoxes(state);
}
BENCHMARK(BM_StagingMovePositionsToStaging)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

void BM_StagingDeleteNodes(benchmark::State& state)
{
    qvbench::CBenchChartModel model;
    const auto count = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        {
            SStagingBenchArea area(model.Projects(), count, false);
            SAWrap::HierarchyHolder holder(area.Hierarchy());
            holder.Rebuild();
            // This is a copy of the child list: deleting the nodes changes the root's own list,
            // which must not be the one being worked through.
            const std::vector<SAWrap::ItemBase*> nodes = holder.GetRoot()->GetChildren();
            state.ResumeTiming();
            holder.DeleteNodes(nodes);
            // Reading the remaining children keeps the deletion's result in use; this small read
            // is inside the timing.
            benchmark::DoNotOptimize(holder.GetRoot()->GetChildren().size());
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    qvbench::ReportChartBoxes(state);
}
BENCHMARK(BM_StagingDeleteNodes)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
