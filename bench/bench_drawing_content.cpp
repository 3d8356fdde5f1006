#include <benchmark/benchmark.h>

#include <vector>

#include "BenchChartModel.h"
#include "BenchScales.h"
#include "core/CProject.h"
#include "core/StructureValues.h"
#include "entities/CDrawing.h"
#include "entities/CDrawingLegend.h"
#include "entities/CDrawingTable.h"
#include "entities/CStagingAreaItem.h"
#include "model/CChart.h"
#include "model/CHierarchy.h"

using namespace ywx;

namespace {

constexpr int32_t kShapeId = 1;

struct SContentChart {
    XPtr<CProject> project;
    qvbench::SBenchChartFrame frame;
    CDrawing* shape = nullptr;
};

// A chart with one shape hosting the content of the kind asked for.
SContentChart BuildShape(qvbench::CBenchProjects& projects, int16_t hosted)
{
    SContentChart built;
    built.project = projects.Make();
    built.project->BeginEdit();
    built.frame = qvbench::MakeBenchChartFrame(*built.project);
    if (built.frame.chart) {
        built.shape = dynamic_cast<CDrawing*>(
            built.project->CreateObject(built.frame.chart, kTypeDrawing, kShapeId, nullptr));
    }
    if (built.shape) {
        const int16_t kind = kDrawingShape;
        built.shape->SetPropertyById(kDrawingPropKind, &kind, 0);
        built.shape->SetPropertyById(kDrawingPropHosted, &hosted, 0);
    }
    built.project->EndEdit();
    return built;
}

// A table grown from 1 x 1 to n x n in one undoable edit (the columns, then the rows, each new
// cell moved into the list), then shrunk back in another. Each resize costs the cells it adds
// or removes, so the whole grows with n x n.
void BM_DrawingTableGrows(benchmark::State& state)
{
    qvbench::CBenchChartModel model;
    const auto size = static_cast<int16_t>(state.range(0));
    SContentChart built = BuildShape(model.Projects(), kHostedTable);
    auto* table =
        built.shape ? dynamic_cast<CDrawingTable*>(built.shape->ContentObject()) : nullptr;
    if (!table) {
        state.SkipWithError("no table");
        return;
    }
    CProject& project = *built.project;
    const int16_t one = 1;
    for (auto _ : state) {
        project.BeginDoing(0, 0, true);
        table->SetPropertyById(kTablePropColumnCount, &size, 0);
        table->SetPropertyById(kTablePropRowCount, &size, 0);
        project.EndDoing(kResultOk, false);
        benchmark::DoNotOptimize(table->Cells().size());
        project.BeginDoing(0, 0, true);
        table->SetPropertyById(kTablePropRowCount, &one, 0);
        table->SetPropertyById(kTablePropColumnCount, &one, 0);
        project.EndDoing(kResultOk, false);
    }
    state.SetComplexityN(static_cast<int64_t>(size) * size);
    state.SetItemsProcessed(state.iterations() * size * size);
}
BENCHMARK(BM_DrawingTableGrows)
    ->Arg(100)
    ->Arg(316)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// Every column of a 100 x 100 table moved one place left, and every row one place up, each move
// its own undoable edit: a move costs the cells of that column or row.
void BM_DrawingTableMoves(benchmark::State& state)
{
    qvbench::CBenchChartModel model;
    const auto size = static_cast<int16_t>(state.range(0));
    SContentChart built = BuildShape(model.Projects(), kHostedTable);
    auto* table =
        built.shape ? dynamic_cast<CDrawingTable*>(built.shape->ContentObject()) : nullptr;
    if (!table) {
        state.SkipWithError("no table");
        return;
    }
    CProject& project = *built.project;
    project.BeginEdit();
    table->SetPropertyById(kTablePropColumnCount, &size, 0);
    table->SetPropertyById(kTablePropRowCount, &size, 0);
    project.EndEdit();
    for (auto _ : state) {
        for (int32_t i = 1; i < size; ++i) {
            project.BeginDoing(0, 0, true);
            table->MoveColumn(i, i - 1);
            project.EndDoing(kResultOk, false);
        }
        for (int32_t i = 1; i < size; ++i) {
            project.BeginDoing(0, 0, true);
            table->MoveRow(i, i - 1);
            project.EndDoing(kResultOk, false);
        }
    }
    state.SetItemsProcessed(state.iterations() * 2 * (size - 1));
}
BENCHMARK(BM_DrawingTableMoves)->Arg(100)->Unit(benchmark::kMillisecond);

// Entries appended to a legend one by one, then each moved to the front in its own undoable
// edit, then removed: renumbering runs from the changed place on.
void BM_DrawingLegendEntries(benchmark::State& state)
{
    qvbench::CBenchChartModel model;
    const auto count = static_cast<int32_t>(state.range(0));
    SContentChart built = BuildShape(model.Projects(), kHostedLegend);
    auto* legend =
        built.shape ? dynamic_cast<CDrawingLegend*>(built.shape->ContentObject()) : nullptr;
    if (!legend) {
        state.SkipWithError("no legend");
        return;
    }
    CProject& project = *built.project;
    for (auto _ : state) {
        project.BeginDoing(0, 0, true);
        for (int32_t i = 0; i < count; ++i) {
            XPtr<XChDrawingLegendItem> entry;
            legend->AddItem(entry);
        }
        project.EndDoing(kResultOk, false);
        for (int32_t i = 0; i < count; i += count / 100) {
            project.BeginDoing(0, 0, true);
            SObjectPair move{legend->Entries().back(), legend->Entries().front()};
            legend->SetPropertyById(kStructureBefore, &move, kTypeDrawingLegendItem);
            project.EndDoing(kResultOk, false);
        }
        project.BeginDoing(0, 0, true);
        while (legend->EntryCount() > 0) {
            XPtr<XChDrawingLegendItem> last;
            if (!legend->FindItem(static_cast<int32_t>(legend->EntryCount()) - 1, last) ||
                !legend->RemoveItem(last.Get())) {
                break;
            }
        }
        project.EndDoing(kResultOk, false);
    }
    state.SetComplexityN(count);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_DrawingLegendEntries)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// Staging items made under one item, or at the top of the hierarchy, in one undoable edit,
// then deleted in another: each attach checks the child against its siblings by id.
void RunStagingItems(benchmark::State& state, bool underOneItem)
{
    qvbench::CBenchChartModel model;
    const auto count = static_cast<int32_t>(state.range(0));
    SContentChart built = BuildShape(model.Projects(), kHostedTable);
    auto* hierarchy = dynamic_cast<CHierarchy*>(built.frame.hierarchy);
    if (!hierarchy) {
        state.SkipWithError("no hierarchy");
        return;
    }
    CProject& project = *built.project;
    std::vector<CDataUnknown*> made(static_cast<size_t>(count));
    for (auto _ : state) {
        project.BeginDoing(0, 0, true);
        XPtr<CDataUnknown> top;
        hierarchy->CreateStagingAreaItem(top);
        auto* parent = dynamic_cast<CStagingAreaItem*>(top.Get());
        if (!parent) {
            state.SkipWithError("no staging item");
            return;
        }
        for (int32_t i = 0; i < count; ++i) {
            if (underOneItem) {
                XPtr<XChStagingAreaItem> child;
                parent->CreateChild(child);
                made[static_cast<size_t>(i)] = child->AsDataObject();
            } else {
                XPtr<CDataUnknown> item;
                hierarchy->CreateStagingAreaItem(item);
                made[static_cast<size_t>(i)] = item.Get();
            }
        }
        project.EndDoing(kResultOk, false);
        project.BeginDoing(0, 0, true);
        if (underOneItem) {
            project.RemoveObject(parent);
        } else {
            for (CDataUnknown* item : made) {
                project.RemoveObject(item);
            }
            project.RemoveObject(parent);
        }
        project.EndDoing(kResultOk, false);
    }
    state.SetComplexityN(count);
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_StagingItemsUnderOneItem(benchmark::State& state)
{
    RunStagingItems(state, true);
}
BENCHMARK(BM_StagingItemsUnderOneItem)->Apply(qvbench::ChartScales);

void BM_StagingItemsUnderTheHierarchy(benchmark::State& state)
{
    RunStagingItems(state, false);
}
BENCHMARK(BM_StagingItemsUnderTheHierarchy)->Apply(qvbench::ChartScales);

}  // namespace
