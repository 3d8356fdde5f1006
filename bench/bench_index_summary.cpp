#include <benchmark/benchmark.h>

#include <vector>

#include "BenchProject.h"
#include "BenchScales.h"
#include "core/CProject.h"
#include "core/ModelStartup.h"
#include "core/ResultCodes.h"
#include "definitions/CIndex.h"
#include "definitions/XChFieldDef.h"
#include "reports/CIndexItem.h"
#include "reports/CSummary.h"
#include "reports/CSummaryItem.h"
#include "styles/CIndexItemStyle.h"
#include "styles/CSummaryItemStyle.h"
#include "undo/XAction.h"

using namespace ywx;

namespace {

// Counts what objects write.
class CCountingWriter final : public XAction {
public:
    void OnReference(CDataUnknown*) override { ++m_count; }
    void OnProperty(int32_t, const void*, int32_t) override { ++m_count; }
    int64_t m_count = 0;
};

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

// A summary and the index of every field with one line or column per field: attaching them
// all, reading each one's own style, writing them all, then deleting every field in one edit
// (which takes the lines and columns along), undone and redone. Linear in the fields: an item
// is found and placed through the id index, and a deleted field costs one look-up per index
// and summary.
void BM_IndexAndSummaryItemsOverFields(benchmark::State& state)
{
    StartModel();
    qvbench::CBenchProjects projects;
    const auto count = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        XPtr<CProject> project = projects.Make();
        std::vector<XPtr<CDataUnknown>> fields = MakeFields(*project, count);
        XPtr<XChIndex> index;
        project->GetBuiltInIndex2(&index, true);
        auto* columns = dynamic_cast<CIndex*>(index.Get());
        state.ResumeTiming();

        XPtr<XChSummary> made;
        project->CreateSummary(&made);
        auto* summary = dynamic_cast<CSummary*>(made.Get());
        project->BeginDoing(0, 0, true);
        for (const XPtr<CDataUnknown>& field : fields) {
            summary->InsertItem(nullptr, field->GetId(), nullptr);
            columns->CreateItem(nullptr, field->GetId(), nullptr);
        }
        project->EndDoing(kResultOk, false);

        int64_t read = 0;
        for (CSummaryItem* line : summary->Items().Items()) {
            CSummaryItemStyle style(0);
            read += line->GetSummaryItemStyle(style) ? 1 : 0;
        }
        for (CIndexItem* column : columns->Items().Items()) {
            CIndexItemStyle style(0);
            read += column->GetIndexItemStyle(style) ? 1 : 0;
        }
        CCountingWriter writer;
        summary->AcceptAction(writer);
        for (CSummaryItem* line : summary->Items().Items()) {
            line->AcceptAction(writer);
        }
        for (CIndexItem* column : columns->Items().Items()) {
            column->AcceptAction(writer);
        }
        benchmark::DoNotOptimize(read + writer.m_count);

        project->BeginDoing(0, 0, true);
        for (const XPtr<CDataUnknown>& field : fields) {
            project->DeleteObject(field.Get());
        }
        project->EndDoing(kResultOk, false);
        project->UndoRedoCommand(-1);
        project->UndoRedoCommand(1);
        benchmark::DoNotOptimize(summary->Items().Size() + columns->Items().Size());

        state.PauseTiming();
        fields.clear();
        index.ResetObjectPtr();
        made.ResetObjectPtr();
        project.ResetObjectPtr();
        state.ResumeTiming();
    }
    qvbench::ReportChartBoxes(state);
}
BENCHMARK(BM_IndexAndSummaryItemsOverFields)->Apply(qvbench::ChartScales);

}  // namespace
