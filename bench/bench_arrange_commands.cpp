/*
 * Times three edits that take the children away from a manager box or rearrange them, each
 * together with one undo and one redo. Every timed round builds its own CManagerChart while the
 * clock is paused, since the previous round ends with the edit redone and so leaves its chart
 * changed. RunEdit checks that the chart is complete, collects the children as a command target,
 * and only then starts the clock. The chart is torn down with the clock paused again.
 */
#include <benchmark/benchmark.h>

#include "BenchChartModel.h"
#include "BenchScales.h"
#include "core/CProject.h"
#include "core/XCommand.h"
#include "model/CPosition.h"
#include "model/ChartCommands.h"
#include "model/XChHierarchy.h"

using namespace ywx;

namespace {

constexpr int32_t kManagerId = 100;
constexpr int32_t kTargetId = 101;
// Child ids run upwards from here, clear of the manager's 100 and the target's 101, so 500
// children take 1000 to 1499.
constexpr int32_t kFirstChildId = 1000;
constexpr int32_t kMoveUnder = 2;
constexpr int32_t kAssistantsCode = 21;

// A chart whose root holds a manager with count children and a second box to move them to.
class CManagerChart {
public:
    CManagerChart(qvbench::CBenchProjects& projects, int32_t count) : m_project(projects.Make())
    {
        m_project->BeginEdit();
        const qvbench::SBenchChartFrame frame = qvbench::MakeBenchChartFrame(*m_project);
        m_manager = qvbench::AddBenchBox(*m_project, frame, frame.root, kManagerId);
        m_target = qvbench::AddBenchBox(*m_project, frame, frame.root, kTargetId);
        for (int32_t i = 0; m_manager && i < count; ++i) {
            qvbench::AddBenchBox(*m_project, frame, m_manager, kFirstChildId + i);
        }
        m_project->EndEdit();
        if (m_manager) {
            m_manager->GetHierarchy(&m_hierarchy);
        }
    }
    ~CManagerChart()
    {
        // The hierarchy reference goes before the project reference, so it is never the last thing
        // held of the chart.
        m_hierarchy.ResetObjectPtr();
        m_project.ResetObjectPtr();
    }
    CManagerChart(const CManagerChart&) = delete;
    CManagerChart& operator=(const CManagerChart&) = delete;

    // Must be true before the accessors below are used, because they dereference these pointers
    // unchecked. The hierarchy also stays null when the manager could not be added.
    bool IsComplete() const { return m_manager && m_target && m_hierarchy; }
    CProject& Project() { return *m_project; }
    XChHierarchy& Hierarchy() { return *m_hierarchy; }
    CPosition* Manager() const { return m_manager; }
    CPosition* Target() const { return m_target; }
    // The manager's children as a command's target.
    XPtr<XObj> Children() const
    {
        XPtr<CStdListIterator> list(new CStdListIterator);
        for (CPosition* child : m_manager->Children()) {
            list->Add(static_cast<XChPosition*>(child));
        }
        list->Reset();
        return XPtr<XObj>(list.Root());
    }

private:
    XPtr<CProject> m_project;
    // Plain pointers that hold no reference, usable only while m_project is held.
    CPosition* m_manager = nullptr;
    CPosition* m_target = nullptr;
    XPtr<XChHierarchy> m_hierarchy;
};

enum class EEdit { kDeleteManager, kMoveChildren, kArrangeAsAssistants };

// Times one edit on a manager of count children with its undo and redo; building the chart is
// set-up.
void RunEdit(benchmark::State& state, EEdit edit)
{
    qvbench::CBenchChartModel model;
    const auto count = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        {
            CManagerChart chart(model.Projects(), count);
            if (!chart.IsComplete()) {
                state.SkipWithError("the chart could not be built");
                break;
            }
            const XPtr<XObj> children = chart.Children();
            state.ResumeTiming();
            switch (edit) {
                case EEdit::kDeleteManager: {
                    // The deletion calls the hierarchy directly instead of going through
                    // ExecuteCommand, so it opens its own scope. The braces of this case end that
                    // scope before the undo below.
                    CDoingScope doing(&chart.Project());
                    chart.Hierarchy().DeletePositionEverywhere(chart.Manager());
                    break;
                }
                case EEdit::kMoveChildren:
                    chart.Project().ExecuteCommand(XCommand::InitKind14ForObjects(
                        static_cast<XChPosition*>(chart.Target()), kMoveUnder, children.Get()));
                    break;
                case EEdit::kArrangeAsAssistants:
                    chart.Project().ExecuteCommand(
                        XCommand::InitKind13WithInt(kAssistantsCode, children.Get()));
                    break;
            }
            chart.Project().UndoRedoCommand(-1);
            chart.Project().UndoRedoCommand(1);
            // Pausing before the closing brace keeps the release of the child list and the chart
            // out of the measurement.
            state.PauseTiming();
        }
        // The clock must run again here, because the next round begins by pausing it.
        state.ResumeTiming();
    }
    state.SetComplexityN(count);
    // Counts children rather than edits: 50 rounds on 1,000 children report 50,000 items.
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_DeleteManagerKeepingChildren(benchmark::State& state)
{
    RunEdit(state, EEdit::kDeleteManager);
}
BENCHMARK(BM_DeleteManagerKeepingChildren)->Apply(qvbench::ChartScales);

void BM_MoveAllChildrenOntoAnotherBox(benchmark::State& state)
{
    RunEdit(state, EEdit::kMoveChildren);
}
BENCHMARK(BM_MoveAllChildrenOntoAnotherBox)->Apply(qvbench::ChartScales);

void BM_ArrangeChildrenAsAssistants(benchmark::State& state)
{
    RunEdit(state, EEdit::kArrangeAsAssistants);
}
BENCHMARK(BM_ArrangeChildrenAsAssistants)->Apply(qvbench::ChartScales);

}  // namespace
