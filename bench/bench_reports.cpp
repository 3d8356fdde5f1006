/*
 * Times building, writing and deleting from a report that grows with its project's fields.
 * MakeFields creates the fields and an empty report, and FillReport then adds the levels, keys,
 * columns and summary links that give the report its load. The build benchmark times the filling
 * itself, while the others fill outside the measured part and time a walk with the counting
 * writer, one deletion, or a mass deletion with undo and redo. Benchmarks that change the report
 * make a new project in each pass, since a changed report can't serve as the next pass's start.
 */
#include <benchmark/benchmark.h>

#include <vector>

#include "BenchProject.h"
#include "boxes/ChartStartup.h"
#include "core/CProject.h"
#include "core/ResultCodes.h"
#include "core/StructureValues.h"
#include "definitions/XChFieldDef.h"
#include "reports/CRepGroupItem.h"
#include "reports/CReport.h"
#include "reports/ReportProperties.h"
#include "reports/XChRepSummary.h"
#include "undo/XAction.h"

using namespace ywx;

namespace {

// Fields summed by each of a level's four summaries.
constexpr int32_t kSummedFields = 20;

// Counts what a writer is handed, as the object-stream writer walks a report.
class CCountingWriter final : public XAction {
public:
    // Adds one per reference or property handed over. An on-demand value isn't counted itself: it
    // gets this writer and adds whatever it writes back.
    void OnReference(CDataUnknown*) override { ++m_count; }
    void OnProperty(int32_t, const void*, int32_t) override { ++m_count; }
    void OnPropertyOnDemand(XOnDmnd& value) override { value.WriteTo(*this); }
    // A child isn't counted itself; its references, properties and children are. WriteChildren
    // leads back here for the next depth, so the walk covers nested objects. A null child, or one
    // that isn't a CDataHolded, fails the cast and is passed over.
    void OnChild(CDataUnknown* child) override
    {
        if (auto* held = dynamic_cast<CDataHolded*>(child)) {
            held->WriteReferences(*this);
            held->WriteProperties(*this);
            held->WriteChildren(*this);
        }
    }
    int64_t m_count = 0;
};

struct SReportProject {
    XPtr<CProject> project;
    std::vector<XPtr<CDataUnknown>> fields;
    XPtr<CReport> report;
};

// A field that couldn't be made still takes a null entry, so fields.size() equals count.
// FillReport calls GetId on the entries without a check and therefore needs them all to be
// present.
SReportProject MakeFields(qvbench::CBenchProjects& projects, int32_t count)
{
    SReportProject made;
    made.project = projects.Make();
    made.project->BeginEdit();
    for (int32_t i = 0; i < count; ++i) {
        XPtr<XChFieldDef> field;
        made.project->CreateFieldDef(&field, -1);
        made.fields.emplace_back(field ? field->AsDataObject() : nullptr);
    }
    XPtr<XChReport> report;
    made.project->CreateReport(&report);
    made.report = XPtr<CReport>(dynamic_cast<CReport*>(report.Get()));
    made.project->EndEdit();
    return made;
}

// A level, a sort key and a column per field, each level with four summaries over 20 fields,
// all through the report's insert operations in one edit.
void FillReport(SReportProject& made)
{
    CDoingScope edit(made.project.Get());
    const auto count = static_cast<int32_t>(made.fields.size());
    for (int32_t i = 0; i < count; ++i) {
        const int32_t id = made.fields[static_cast<size_t>(i)]->GetId();
        XPtr<XChRepGroupItem> level;
        made.report->InsertGroupItem(id, level, nullptr);
        XPtr<XChRepSortItem> key;
        made.report->InsertSortItem(id, key, nullptr);
        XPtr<XChRepSelItem> column;
        made.report->InsertSelItem(id, column, nullptr);
        for (int32_t kind = kSummaryTotals; kind < kSummaryKindCount; ++kind) {
            XPtr<XChRepSummary> summary;
            level->GetSummary(kind, summary);
            // A level without a summary of this kind leaves data null, which ends the inner loop
            // before its first step.
            CDataUnknown* data = summary ? summary.Root()->AsDataObject() : nullptr;
            for (int32_t j = 0; j < kSummedFields && data; ++j) {
                // Level i sums its own field and the 19 after it, wrapping at the end: with 100
                // fields, level 95 takes 95 to 99 and then 0 to 14. From 20 fields up, the links
                // of one summary are all different.
                const size_t summed = static_cast<size_t>(i + j) % made.fields.size();
                data->SetPropertyById(kStructureLink, made.fields[summed].Get(), 0);
            }
        }
    }
}

void BM_ReportBuild(benchmark::State& state)
{
    StartChartLayer();
    qvbench::CBenchProjects projects;
    const auto count = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        SReportProject made = MakeFields(projects, count);
        state.ResumeTiming();
        FillReport(made);
        state.PauseTiming();
        // Drops the project while the clock is stopped; left to the end of the loop body, its
        // release would count as build time.
        made = SReportProject();
        state.ResumeTiming();
    }
    state.SetComplexityN(count);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ReportBuild)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Writing leaves the report to be reused, so it is built once before the loop.
void BM_ReportWrite(benchmark::State& state)
{
    StartChartLayer();
    qvbench::CBenchProjects projects;
    const auto count = static_cast<int32_t>(state.range(0));
    SReportProject made = MakeFields(projects, count);
    FillReport(made);
    int64_t written = 0;
    for (auto _ : state) {
        // A new writer per pass starts at zero, so the counter shows one walk and not the sum over
        // the iterations.
        CCountingWriter writer;
        made.report->WriteReferences(writer);
        made.report->WriteProperties(writer);
        made.report->WriteChildren(writer);
        written = writer.m_count;
        benchmark::DoNotOptimize(written);
    }
    state.counters["written"] = static_cast<double>(written);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ReportWrite)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Deleting one field: the report visits its levels once, each summary answers at once.
void BM_ReportDeleteOneField(benchmark::State& state)
{
    StartChartLayer();
    qvbench::CBenchProjects projects;
    const auto count = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        SReportProject made = MakeFields(projects, count);
        FillReport(made);
        state.ResumeTiming();
        {
            // The inner block ends the edit scope before the clock stops, so the work of closing
            // the edit is measured along with the deletion.
            CDoingScope edit(made.project.Get());
            // Takes the middle field, which the same number of levels sum at each size: with 100
            // fields it is field 50, linked by levels 31 to 50, four summaries each, 80 links in
            // all.
            made.project->DeleteObject(made.fields[made.fields.size() / 2].Get());
        }
        state.PauseTiming();
        made = SReportProject();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReportDeleteOneField)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Every field deleted in one edit, then undone and redone.
void BM_ReportDeleteAllFieldsUndoRedo(benchmark::State& state)
{
    StartChartLayer();
    qvbench::CBenchProjects projects;
    const auto count = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        SReportProject made = MakeFields(projects, count);
        FillReport(made);
        state.ResumeTiming();
        // One BeginDoing and EndDoing pair encloses all the deletions, so the single undo and
        // single redo below cover them together. The pair has to be closed before UndoRedoCommand
        // is called.
        made.project->BeginDoing(0, 0, true);
        for (const XPtr<CDataUnknown>& field : made.fields) {
            made.project->DeleteObject(field.Get());
        }
        made.project->EndDoing(kResultOk, false);
        made.project->UndoRedoCommand(-1);
        made.project->UndoRedoCommand(1);
        state.PauseTiming();
        made = SReportProject();
        state.ResumeTiming();
    }
    state.SetComplexityN(count);
    // One item is one field taken through deletion, undo and redo, so the rate covers all three.
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ReportDeleteAllFieldsUndoRedo)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
