#include <benchmark/benchmark.h>

#include "BenchChartModel.h"
#include "BenchScales.h"
#include "core/CProject.h"
#include "entities/CFieldFmt.h"
#include "model/CChart.h"
#include "model/CPosition.h"

using namespace ywx;

namespace {

constexpr int32_t kFieldCount = 20;
constexpr int32_t kFirstFieldId = 5000;
constexpr int32_t kFirstBoxId = 100;
// Boxes per manager: a broad, a few levels deep chart, as real ones are.
constexpr int32_t kSpan = 10;

void AddFieldDefs(CProject& project, int32_t first, int32_t count)
{
    for (int32_t i = 0; i < count; ++i) {
        project.CreateObject(&project, kTypeFieldDef, first + i, nullptr);
    }
}

// count boxes, each under the box kSpan places before it, so that levels grow slowly.
std::vector<CPosition*> AddBoxes(CProject& project, const qvbench::SBenchChartFrame& frame,
                                 int32_t count)
{
    std::vector<CPosition*> boxes;
    boxes.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        CDataUnknown* owner = i < kSpan ? static_cast<CDataUnknown*>(frame.root)
                                        : boxes[static_cast<size_t>(i / kSpan - 1)];
        boxes.push_back(qvbench::AddBenchBox(project, frame, owner, kFirstBoxId + i));
    }
    return boxes;
}

// Attaching boxes to a project of 20 fields: every box makes 7 connectors and 20 field formats,
// each taking its look from its level's design. Each object costs a constant.
void BM_AttachBoxesWithFields(benchmark::State& state)
{
    qvbench::CBenchChartModel model;
    const auto count = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        XPtr<CProject> project = model.Projects().Make();
        project->BeginEdit();
        AddFieldDefs(*project, kFirstFieldId, kFieldCount);
        const qvbench::SBenchChartFrame frame = qvbench::MakeBenchChartFrame(*project);
        if (!frame.root) {
            state.SkipWithError("no chart");
            return;
        }
        const std::vector<CPosition*> boxes = AddBoxes(*project, frame, count);
        XPtr<XChField> format;
        if (!boxes.back() || !boxes.back()->FindFieldFormat(kFirstFieldId, &format)) {
            state.SkipWithError("no field format");
            return;
        }
        project->EndEdit();
        state.PauseTiming();
        project.ResetObjectPtr();
        state.ResumeTiming();
    }
    state.SetComplexityN(count);
}
BENCHMARK(BM_AttachBoxesWithFields)->Apply(qvbench::ChartScales);

// Adding one field definition to a chart of count boxes: the definition and a field format
// per box (what each box does when it hears of the new definition), undone and redone.
void BM_AddFieldDefinition(benchmark::State& state)
{
    qvbench::CBenchChartModel model;
    const auto count = static_cast<int32_t>(state.range(0));
    XPtr<CProject> project = model.Projects().Make();
    project->BeginEdit();
    AddFieldDefs(*project, kFirstFieldId, kFieldCount);
    const qvbench::SBenchChartFrame frame = qvbench::MakeBenchChartFrame(*project);
    if (!frame.root) {
        state.SkipWithError("no chart");
        return;
    }
    const std::vector<CPosition*> boxes = AddBoxes(*project, frame, count);
    project->EndEdit();
    int32_t fieldId = kFirstFieldId + kFieldCount;
    for (auto _ : state) {
        project->BeginDoing(0, 0, true);
        project->CreateObject(project.Get(), kTypeFieldDef, fieldId, nullptr);
        for (CPosition* box : boxes) {
            project->CreateObject(box, kTypeFieldFmt, fieldId, nullptr);
        }
        project->EndDoing(kResultOk, false);
        ++fieldId;
    }
    state.SetComplexityN(count);
}
BENCHMARK(BM_AddFieldDefinition)->Apply(qvbench::ChartScales);

}  // namespace
