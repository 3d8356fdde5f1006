#include <benchmark/benchmark.h>

#include <vector>

#include "BenchProject.h"
#include "BenchScales.h"
#include "core/CProject.h"
#include "core/ModelStartup.h"
#include "core/ResultCodes.h"
#include "definitions/XChFieldDef.h"
#include "reports/CProfile.h"
#include "reports/CProfileItem.h"

using namespace ywx;

namespace {

constexpr int32_t kSubProfiles = 1000;

std::vector<XPtr<CDataUnknown>> MakeFields(CProject& project, int32_t count)
{
    std::vector<XPtr<CDataUnknown>> fields;
    fields.reserve(static_cast<size_t>(count));
    project.BeginEdit();
    for (int32_t i = 0; i < count; ++i) {
        XPtr<XChFieldDef> field;
        project.CreateFieldDef(&field, -1);
        fields.emplace_back(field ? field->AsDataObject() : nullptr);
    }
    project.EndEdit();
    return fields;
}

XPtr<CProfile> MakeProfile(CProject& project)
{
    XPtr<XChProfile> made;
    project.CreateProfile(&made);
    return XPtr<CProfile>(dynamic_cast<CProfile*>(made.Get()));
}

// A profile with one item per field definition, beside a composite of a thousand profiles:
// inserting every item, moving each one to the front, deleting every field in one edit (which
// every profile hears of), then undoing and redoing that edit. Each step is linear in the
// fields: attaching, finding and moving an item use the list's id index, and a deleted field
// reaches only the items that show it or refer to it.
void BM_ProfileItemsOverFields(benchmark::State& state)
{
    StartModel();
    qvbench::CBenchProjects projects;
    const auto count = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        XPtr<CProject> project = projects.Make();
        std::vector<XPtr<CDataUnknown>> fields = MakeFields(*project, count);
        state.ResumeTiming();

        XPtr<CProfile> composite = MakeProfile(*project);
        project->BeginDoing(0, 0, true);
        for (int32_t i = 0; i < kSubProfiles; ++i) {
            XPtr<CProfile> sub = MakeProfile(*project);
            composite->AddSubProfile(false, sub.Get());
        }
        XPtr<CProfile> profile = MakeProfile(*project);
        for (const XPtr<CDataUnknown>& field : fields) {
            profile->InsertItem(nullptr, field->GetId(), nullptr);
        }
        project->EndDoing(kResultOk, false);

        project->BeginDoing(0, 0, true);
        for (const XPtr<CDataUnknown>& field : fields) {
            XPtr<XChProfileItem> first(profile->Items().Front());
            profile->InsertItem(nullptr, field->GetId(), first.Get());
        }
        project->EndDoing(kResultOk, false);

        project->BeginDoing(0, 0, true);
        for (const XPtr<CDataUnknown>& field : fields) {
            project->DeleteObject(field.Get());
        }
        project->EndDoing(kResultOk, false);
        project->UndoRedoCommand(-1);
        project->UndoRedoCommand(1);
        benchmark::DoNotOptimize(profile->Items().Size());

        state.PauseTiming();
        fields.clear();
        profile.ResetObjectPtr();
        composite.ResetObjectPtr();
        project.ResetObjectPtr();
        state.ResumeTiming();
    }
    qvbench::ReportChartBoxes(state);
}
BENCHMARK(BM_ProfileItemsOverFields)->Apply(qvbench::ChartScales);

}  // namespace
