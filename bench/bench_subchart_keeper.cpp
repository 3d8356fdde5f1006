/*
 * Times one small edit with its undo and redo on charts of growing size, with and without groups
 * that have sub-charts. Build makes the chart and empties the undo and redo lists; RunEditCycle
 * then applies the edit it is handed and steps back and forth over it. The two benchmarks differ
 * in the edit: one renames a person, the other puts a manager into a numbered group. A chart
 * without the box or person an edit needs is reported as skipped, not timed.
 */
#include <benchmark/benchmark.h>

#include <utility>
#include <vector>

#include "BenchProject.h"
#include "core/CProject.h"
#include "core/XCommand.h"
#include "entities/CScenario.h"
#include "model/CChart.h"
#include "model/CHierarchy.h"
#include "model/CPosition.h"
#include "model/XChPerson.h"
#include "storage/copy/CSubChartKeeper.h"

using namespace ywx;

namespace {

constexpr int32_t kTopId = 10;
constexpr int32_t kFirstTeamId = 100;
// Every team is a manager with four subordinates, so that a manager may be split.
constexpr int32_t kTeamSize = 5;

// A chart of count boxes in teams below one top box; groups split groups of two team managers
// each, every group with its sub-chart. Built once per size and kept for the whole run.
struct SKeeperChart {
    // Holds the project that the raw pointers below lead into, so it must outlive their use.
    XPtr<CProject> project;
    CHierarchy* hierarchy = nullptr;
    CPosition* renamed = nullptr;   // a subordinate whose person is renamed
    CPosition* splitted = nullptr;  // a manager outside every group
    CDataUnknown* person = nullptr;
};

XChPosition* Face(CPosition* position)
{
    return static_cast<detail::CPositionChAdaptor*>(position);
}

// A missing scenario, hierarchy, chart or root box does not stop the build: the later steps test
// for null and leave renamed, splitted and person null. Callers must check the one they use.
SKeeperChart Build(qvbench::CBenchProjects& projects, int32_t count, int32_t groups)
{
    SKeeperChart built;
    built.project = projects.Make();
    CProject& project = *built.project;
    project.BeginEdit();
    auto* scenario =
        dynamic_cast<CScenario*>(project.CreateObject(&project, kTypeScenario, 1, nullptr));
    XPtr<XChHierarchy> hierarchy;
    XPtr<XChart> chart;
    if (scenario) {
        scenario->CreateHierarchy(hierarchy);
    }
    built.hierarchy = dynamic_cast<CHierarchy*>(hierarchy.Get());
    if (built.hierarchy) {
        built.hierarchy->CreateChart(chart);
    }
    XChPosition* rootFace = chart ? chart->GetRootPosition() : nullptr;
    CDataUnknown* root = rootFace ? rootFace->AsDataObject() : nullptr;
    // A box and its record share one id, and the record is made first.
    auto add = [&](CDataUnknown* parent, int32_t id) {
        project.CreateObject(built.hierarchy, kTypeRecord, id, nullptr);
        return dynamic_cast<CPosition*>(project.CreateObject(parent, kTypePosition, id, nullptr));
    };
    CPosition* top = root ? add(root, kTopId) : nullptr;
    std::vector<CPosition*> managers;
    // The top box counts as number 0, so i starts at 1. With count = 1,000 the first team has ids
    // 101 to 105, and the last, at i = 996, gets three subordinates, because i + k must stay below
    // count.
    for (int32_t i = 1; top && i < count; i += kTeamSize) {
        const int32_t id = kFirstTeamId + i;
        CPosition* manager = add(top, id);
        managers.push_back(manager);
        for (int32_t k = 1; k < kTeamSize && i + k < count; ++k) {
            CPosition* member = add(manager, id + k);
            if (!built.renamed) {
                built.renamed = member;
            }
        }
    }
    project.EndEdit();
    // Group 0 takes managers 0 and 1, group 1 takes managers 2 and 3; the loop ends early when no
    // full pair is left.
    for (int32_t g = 0; g < groups && static_cast<size_t>(2 * g + 1) < managers.size(); ++g) {
        built.hierarchy->SetNumberedGroup(Face(managers[2 * g]), true, g);
        built.hierarchy->SetNumberedGroup(Face(managers[2 * g + 1]), true, g);
        CDoingScope doing(&project);
        XPtr<XObj> made;
        managers[2 * g]->CreateSubChart(&made, false);
    }
    built.splitted = managers.empty() ? nullptr : managers.back();
    // Declared outside the block, so the person is still at hand after the doing scope has closed.
    XPtr<XChPerson> person;
    if (scenario && built.renamed) {
        CDoingScope doing(&project);
        scenario->CreatePerson(person);
        XPtr<XChRecord> record;
        if (person && built.renamed->GetRecord(&record) && record) {
            XVariant link;
            link.SetObject(person.Get());
            record->AsDataObject()->SetNameFromValue(link);
        }
    }
    built.person = person ? person->AsDataObject() : nullptr;
    // With both lists empty, an undo in the timed cycle can reach only the edit under test, and
    // the check for a recorded step cannot be met by a step left from building.
    project.ClearUndoSteps();
    project.ClearRedoSteps();
    return built;
}

// One edit, its undo and its redo, then an undo that leaves the chart as it was.
template <class Edit>
void RunEditCycle(benchmark::State& state, SKeeperChart& chart, Edit edit)
{
    CProject& project = *chart.project;
    // An edit that leaves no step would time nothing of what is asked.
    edit();
    // Read before the undo, which steps back over what the trial edit recorded.
    const bool recorded = project.GetUndoSteps(nullptr);
    project.UndoRedoCommand(-1);
    if (!recorded) {
        state.SkipWithError("the edit left no undo step");
        return;
    }
    for (auto _ : state) {
        edit();
        project.UndoRedoCommand(-1);
        project.UndoRedoCommand(1);
        project.UndoRedoCommand(-1);
    }
    state.counters["groups"] = static_cast<double>(state.range(1));
}

void BM_KeeperOneBoxRename(benchmark::State& state)
{
    // Declared before the chart, so it is destroyed after it.
    qvbench::CBenchProjects projects;
    SKeeperChart chart =
        Build(projects, static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)));
    if (!chart.person) {
        state.SkipWithError("no person to rename");
        return;
    }
    int n = 0;
    RunEditCycle(state, chart, [&] {
        // A new number makes each call a real change of name: the trial edit uses 1, and the timed
        // passes start at 2.
        const QString name = QString::number(++n);
        chart.project->ExecuteCommand(XCommand::InitKind5WithText(name, chart.person));
    });
}

void BM_KeeperOneBoxSplit(benchmark::State& state)
{
    qvbench::CBenchProjects projects;
    SKeeperChart chart =
        Build(projects, static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)));
    if (!chart.splitted) {
        state.SkipWithError("no box to split");
        return;
    }
    // Build numbers its groups from 0 to at most 99 at these scales, so this number is none of
    // theirs.
    constexpr int32_t kBenchGroup = 100000;
    RunEditCycle(state, chart, [&] {
        chart.hierarchy->SetNumberedGroup(Face(chart.splitted), true, kBenchGroup);
    });
}

void KeeperScales(benchmark::internal::Benchmark* benchmark)
{
    // Six runs: three box counts, each with no groups as the base line and with 100.
    benchmark->ArgsProduct({{1000, 10000, 100000}, {0, 100}})->Unit(benchmark::kMicrosecond);
}

}  // namespace

BENCHMARK(BM_KeeperOneBoxRename)->Apply(KeeperScales);
BENCHMARK(BM_KeeperOneBoxSplit)->Apply(KeeperScales);
