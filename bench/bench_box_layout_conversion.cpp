/*
 * Times ConvertBoxLayout in both directions between an older box layout and a grid layout, for 1
 * to 1,024 cells. RunConversion serves both benchmarks: it creates one field per item, fills an
 * older layout with them and, for the way back, first converts that into a grid to read from. The
 * older layout is the first argument of ConvertBoxLayout and the grid the second in either
 * direction; the flag tells which one is written. Making and releasing targets happens with the
 * clock paused.
 */
#include <benchmark/benchmark.h>

#include <vector>

#include "BenchProject.h"
#include "app/BoxLayoutConversion.h"
#include "boxes/BoxLayoutBuilding.h"
#include "boxes/CL6Root.h"
#include "boxes/ls/CBoxLayout.h"
#include "boxes/ls/CItemField.h"
#include "boxes/ls/CItemsRow.h"
#include "boxes/ls/CRowsCell.h"
#include "core/CProject.h"
#include "core/ModelStartup.h"
#include "definitions/XChFieldDef.h"

using namespace ywx;

namespace {

// RunConversion creates rows * columns * kItemsPerCell fields and MakeOlder takes them without a
// bounds check, so both must use this number. A 4 x 8 layout needs 96.
constexpr int32_t kItemsPerCell = 3;

// An older layout of rows x columns cells, each with one row of three fields (every field
// distinct, as a box content layout shows each field once).
XPtr<CBoxLayout> MakeOlder(CProject& project, int16_t rows, int16_t columns,
                           const std::vector<XPtr<XChFieldDef>>& fields)
{
    XPtr<ywxls::ILSBoxLayout> defaults = project.GetDefaultLegacyBoxLayout();
    XPtr<ywxls::ILSBoxLayout> built;
    // The sizes and rows below are written to a copy, because the project's default is cloned
    // again for each target of the grid-to-older run.
    defaults->Clone(&built);
    XPtr<CBoxLayout> layout = XPtr<CBoxLayout>::Cast(built.Root());
    layout->SetPropertyById(kLSLayoutPropRowCount, &rows, 0);
    layout->SetPropertyById(kLSLayoutPropColumnCount, &columns, 0);
    size_t next = 0;
    for (int32_t r = 0; r < rows; ++r) {
        for (int32_t c = 0; c < columns; ++c) {
            auto* row = dynamic_cast<CItemsRow*>(layout->CellAt(r, c)->MakeRow(0, 1));
            for (int32_t i = 0; i < kItemsPerCell; ++i) {
                // next runs on across cells, so no field is used twice: with 8 columns, the first
                // item of row 1 takes fields[24].
                const int32_t id = fields[next++]->GetId();
                row->MakeItem(i, 0)->SetPropertyById(kLSFieldPropFieldDef, &id, 0);
            }
        }
    }
    return layout;
}

void RunConversion(benchmark::State& state, bool toGrid)
{
    StartModel();
    StartBoxLayer();
    qvbench::CBenchProjects projects;
    const auto rows = static_cast<int16_t>(state.range(0));
    const auto columns = static_cast<int16_t>(state.range(1));
    XPtr<CProject> project = projects.Make();
    std::vector<XPtr<XChFieldDef>> fields;
    for (int32_t i = 0; i < rows * columns * kItemsPerCell; ++i) {
        XPtr<XChFieldDef> field;
        project->CreateFieldDef(&field, -1);
        fields.push_back(field);
    }
    CDataFactory::CQuietScope quiet(*project);
    XPtr<CBoxLayout> older = MakeOlder(*project, rows, columns, fields);
    XPtr<CL6Root> grid;
    if (!toGrid) {
        // The grid to read from is made once, from the same older layout, so both directions
        // handle the same content.
        CreateLayout(project.Get(), grid);
        ConvertBoxLayout(older.Get(), grid.Get(), true);
    }
    for (auto _ : state) {
        state.PauseTiming();
        XPtr<CL6Root> target;
        XPtr<ywxls::ILSBoxLayout> targetOlder;
        if (toGrid) {
            CreateLayout(project.Get(), target);
        } else {
            project->GetDefaultLegacyBoxLayout()->Clone(&targetOlder);
        }
        state.ResumeTiming();
        if (toGrid) {
            ConvertBoxLayout(older.Get(), target.Get(), true);
        } else {
            ConvertBoxLayout(targetOlder.Get(), grid.Get(), false);
        }
        state.PauseTiming();
        // Dropped while the clock is paused; left to the end of the loop body, the release would
        // be timed.
        target.ResetObjectPtr();
        targetOlder.ResetObjectPtr();
        state.ResumeTiming();
    }
    state.counters["cells"] = rows * columns;
    // Layouts go before the fields, and those before the project. Left to the end of the scope,
    // quiet would end before fields and project are released.
    grid.ResetObjectPtr();
    older.ResetObjectPtr();
    fields.clear();
    project.ResetObjectPtr();
}

void BM_ConvertOlderLayoutToGrid(benchmark::State& state)
{
    RunConversion(state, true);
}

void BM_ConvertGridLayoutToOlder(benchmark::State& state)
{
    RunConversion(state, false);
}

}  // namespace

BENCHMARK(BM_ConvertOlderLayoutToGrid)
    ->Args({1, 1})
    ->Args({4, 8})
    ->Args({16, 64})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ConvertGridLayoutToOlder)
    ->Args({1, 1})
    ->Args({4, 8})
    ->Args({16, 64})
    ->Unit(benchmark::kMicrosecond);
