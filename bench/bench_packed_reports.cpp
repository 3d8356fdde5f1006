/*
 * Times packing a project's reports into a byte array and unpacking them into another project, at
 * 100 to 10,000 fields with the number of reports held at 100. Both benchmarks get their source
 * from MakeReports, which has MakeFields create the fields and then attaches levels, summaries,
 * columns and sort keys to them. Packing runs again and again on one project, while unpacking gets
 * a new project with equally numbered fields for each iteration, made outside the timed part. Each
 * batch of changes to a project sits between BeginEdit and EndEdit.
 */
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <vector>

#include "BenchProject.h"
#include "boxes/ChartStartup.h"
#include "core/CProject.h"
#include "core/StructureValues.h"
#include "definitions/XChFieldDef.h"
#include "expressions/IFieldMap.h"
#include "reports/PackedReports.h"
#include "reports/ReportProperties.h"
#include "reports/XChRepSummary.h"
#include "reports/XChReport.h"

using namespace ywx;

namespace {

constexpr int32_t kReports = 100;
constexpr int32_t kLevels = 10;
constexpr int32_t kColumns = 50;
constexpr int32_t kSortKeys = 20;
constexpr int32_t kSummedFields = 20;

// Maps a field to its own id, so the ids need no translation between the packing and the unpacking
// project. A null field gives -1.
class CIdFieldMap final : public expression::IFieldMap {
public:
    int32_t GetFieldId(XChFieldDef* field) override { return field ? field->GetId() : -1; }
};

// Creates fields numbered 1 to count. If fields is given, it gets one entry per number, null where
// no field came back, so entry i stays the field numbered i + 1.
XPtr<CProject> MakeFields(qvbench::CBenchProjects& projects, int32_t count,
                          std::vector<XPtr<CDataUnknown>>* fields)
{
    XPtr<CProject> project = projects.Make();
    project->BeginEdit();
    for (int32_t id = 1; id <= count; ++id) {
        XPtr<XChFieldDef> field;
        project->CreateFieldDef(&field, id);
        if (fields) {
            fields->emplace_back(field ? field->AsDataObject() : nullptr);
        }
    }
    project->EndEdit();
    return project;
}

// 100 reports of 10 levels, 50 columns and 20 sort keys, each level's four summaries over 20
// fields; report r starts at field r, so the reports differ.
XPtr<CProject> MakeReports(qvbench::CBenchProjects& projects, int32_t fieldCount)
{
    std::vector<XPtr<CDataUnknown>> fields;
    XPtr<CProject> project = MakeFields(projects, fieldCount, &fields);
    project->BeginEdit();
    // Wraps around the field list, as the smallest run has fewer fields than the reports reach
    // for: report 99 asks for column 49 at index 148, which with 100 fields becomes index 48.
    auto fieldAt = [&](int32_t i) { return fields[static_cast<size_t>(i % fieldCount)]; };
    for (int32_t r = 0; r < kReports; ++r) {
        XPtr<XChReport> report;
        project->CreateReport(&report);
        for (int32_t i = 0; i < kLevels; ++i) {
            XPtr<XChRepGroupItem> level;
            report->InsertGroupItem(fieldAt(r + i)->GetId(), level, nullptr);
            for (int32_t kind = kSummaryTotals; kind < kSummaryKindCount; ++kind) {
                XPtr<XChRepSummary> summary;
                level->GetSummary(kind, summary);
                for (int32_t j = 0; j < kSummedFields; ++j) {
                    // Runs 20 times for each kind on each level; the four kinds and 10 levels make
                    // 800 links per report and 80,000 in the project.
                    summary.Root()->AsDataObject()->SetPropertyById(kStructureLink,
                                                                    fieldAt(r + i + j).Get(), 0);
                }
            }
        }
        for (int32_t i = 0; i < kColumns; ++i) {
            XPtr<XChRepSelItem> column;
            report->InsertSelItem(fieldAt(r + i)->GetId(), column, nullptr);
        }
        for (int32_t i = 0; i < kSortKeys; ++i) {
            XPtr<XChRepSortItem> key;
            report->InsertSortItem(fieldAt(r + i)->GetId(), key, nullptr);
        }
    }
    project->EndEdit();
    return project;
}

void BM_PackReports(benchmark::State& state)
{
    StartChartLayer();
    qvbench::CBenchProjects projects;
    const auto fieldCount = static_cast<int32_t>(state.range(0));
    XPtr<CProject> project = MakeReports(projects, fieldCount);
    CIdFieldMap map;
    int64_t bytes = 0;
    for (auto _ : state) {
        const QByteArray packed = PackReports(*project, map, nullptr);
        bytes = packed.size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    state.SetItemsProcessed(state.iterations() * kReports);
}
BENCHMARK(BM_PackReports)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Unpacking on opening a chart: every report read and applied to a project of as many fields.
void BM_UnpackAndApplyReports(benchmark::State& state)
{
    StartChartLayer();
    qvbench::CBenchProjects projects;
    const auto fieldCount = static_cast<int32_t>(state.range(0));
    CIdFieldMap map;
    // The loop needs only the packed bytes, so the source project is a temporary here.
    const QByteArray packed = PackReports(*MakeReports(projects, fieldCount), map, nullptr);
    for (auto _ : state) {
        state.PauseTiming();
        XPtr<CProject> project = MakeFields(projects, fieldCount, nullptr);
        state.ResumeTiming();
        project->BeginEdit();
        UnpackReports(*project, packed, nullptr, nullptr);
        project->EndEdit();
        // The project is dropped by hand while the clock stands still. Left to the end of the
        // scope, its release would come after ResumeTiming and be counted as unpacking.
        state.PauseTiming();
        project.ResetObjectPtr();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kReports);
}
BENCHMARK(BM_UnpackAndApplyReports)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
