/*
 * Measures building, copying and interning one older-style box layout per position, either with
 * layouts that repeat or with layouts that all differ. Both benchmarks call one routine and differ
 * in a flag. Each iteration makes a new project with its fields while the timer is paused, runs
 * the positions with the timer on, and pauses again to release everything. Since the project is
 * new each time, an iteration does not find layouts interned by the one before.
 */
#include <benchmark/benchmark.h>

#include <vector>

#include "BenchProject.h"
#include "BenchScales.h"
#include "boxes/BoxLayoutBuilding.h"
#include "boxes/ls/CBoxLayout.h"
#include "boxes/ls/CItemLabel.h"
#include "boxes/ls/CItemsRow.h"
#include "core/CProject.h"
#include "core/ModelStartup.h"
#include "definitions/XChFieldDef.h"
#include "styles/CL5PosStyle.h"
#include "styles/XPropT.h"

using namespace ywx;

namespace {

// SetPropertyById takes the address of this value, so its type has to match what the column count
// property reads.
constexpr int16_t kColumns = 4;
constexpr int32_t kFieldsPerLayout = 20;  // five rows of four
constexpr int32_t kDistinctLayouts = 100;

// Reading an older project with a layout per box: each position's layout is built through the
// interfaces from a copy of the default, copied once more and interned, which freezes it. With
// few distinct layouts nearly every intern finds its equal; with all distinct none does.
void RunLegacyLayouts(benchmark::State& state, bool allDistinct)
{
    StartModel();
    StartBoxLayer();
    qvbench::CBenchProjects projects;
    const auto positions = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        XPtr<CProject> project = projects.Make();
        std::vector<XPtr<XChFieldDef>> fields;
        // Makes 120 fields; the highest index used below is 99 + 19 = 118.
        for (int32_t i = 0; i < kDistinctLayouts + kFieldsPerLayout; ++i) {
            XPtr<XChFieldDef> field;
            project->CreateFieldDef(&field, -1);
            fields.push_back(field);
        }
        XPtr<ywxls::ILSBoxLayout> defaults = project->GetDefaultLegacyBoxLayout();
        std::vector<XPtr<CDataCached>> held;
        held.reserve(static_cast<size_t>(positions));
        state.ResumeTiming();

        CDataFactory::CQuietScope quiet(*project);
        for (int32_t position = 0; position < positions; ++position) {
            XPtr<ywxls::ILSBoxLayout> built;
            defaults->Clone(&built);
            auto* layout = dynamic_cast<CBoxLayout*>(built.Get());
            layout->SetPropertyById(kLSLayoutPropColumnCount, &kColumns, 0);
            // Shifts the window of twenty fields by one per variant: position 250 gives variant 50
            // and takes fields 50 to 69, the same as position 150.
            const int32_t variant = position % kDistinctLayouts;
            for (int32_t i = 0; i < kFieldsPerLayout; ++i) {
                layout->AddFieldItem(fields[static_cast<size_t>(variant + i)].Get());
            }
            if (allDistinct) {
                // The position number as label text sets each layout apart, even where the choice
                // of fields repeats after 100 positions.
                auto* row = dynamic_cast<CItemsRow*>(layout->CellAt(0, 0)->MakeRow(1, 1));
                const QString text = QString::number(position);
                row->MakeItem(0, 1)->SetPropertyById(kLSLabelPropText, text.utf16(),
                                                     static_cast<int32_t>(text.size()));
            }
            XPtr<ywxls::ILSBoxLayout> copy;
            layout->Clone(&copy);
            XPropAuto<CPropT<CL5PosStyle, kPropL5PositionStyle>> style(CL5PosStyle::kMaskBoxLayout);
            style.boxLayout = copy;
            // The results are held until the timer is paused, so releasing them is not part of the
            // measured time.
            held.emplace_back(project->InternValue(&style, kTypeBoxLayout));
            style.boxLayout.ResetObjectPtr();
        }
        benchmark::DoNotOptimize(held.data());

        state.PauseTiming();
        // Nothing of the project may outlive it.
        held.clear();
        fields.clear();
        defaults.ResetObjectPtr();
        project.ResetObjectPtr();
        // The timer has to run when an iteration ends, because the next one begins by pausing it.
        state.ResumeTiming();
    }
    qvbench::ReportChartBoxes(state);
}

void BM_LegacyLayoutsOfAHundredKinds(benchmark::State& state)
{
    RunLegacyLayouts(state, false);
}
BENCHMARK(BM_LegacyLayoutsOfAHundredKinds)->Apply(qvbench::ChartScales);

void BM_LegacyLayoutsAllDistinct(benchmark::State& state)
{
    RunLegacyLayouts(state, true);
}
BENCHMARK(BM_LegacyLayoutsAllDistinct)->Apply(qvbench::ChartScales);

}  // namespace
