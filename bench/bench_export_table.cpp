// The data export on a generated chart: every position's 20 fields, sorted level by level and
// then by a text field, built into table text with the reporting columns (the manager's field
// text, and generated position numbers) and written as a comma-separated file. Each run reads
// every position's values once, so it should grow near-linearly with the chart.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QString>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BenchGui.h"
#include "BenchOpenChart.h"
#include "BenchScales.h"
#include "app/AppStartup.h"
#include "app/CQuorvinReaderApp.h"
#include "core/CProject.h"
#include "entities/XChSubChart.h"
#include "model/XChPosition.h"
#include "panels/common/ModelAccess.h"
#include "print/export/CCopyTableInfo.h"
#include "print/export/CStdioFileEx.h"
#include "storage/FileResult.h"
#include "storage/FormatIds.h"
#include "storage/ProjectEntries.h"

namespace {

constexpr int kExportFields = 20;
// Each person holds values for the first few fields; the others export as empty cells.
constexpr int kFilledFields = 6;
constexpr int kChildrenPerBox = 5;

// A chart of the size: 20 field definitions (a name, a title, a number and texts) and a tree
// of boxes with five subordinates each, written depth first without recursion.
std::string ExportChartXml(int persons)
{
    std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<qvml:chart xmlns:qvml=\"urn:yarrowmede:qvml\"><qvml:styles>"
        "<qvml:texts defaultInfoRef=\"TextInfo_1\"><qvml:textInfo id=\"TextInfo_1\"/></qvml:texts>"
        "<qvml:boxes defaultInfoRef=\"BoxInfo_1\"><qvml:boxInfo id=\"BoxInfo_1\"/></qvml:boxes>"
        "</qvml:styles><qvml:fieldDefs>";
    for (int f = 1; f <= kExportFields; ++f) {
        const char* type = f == 1 ? "name" : (f == 2 ? "title" : (f == 3 ? "amount" : "text"));
        text += "<qvml:fieldDef id=\"FieldDef_" + std::to_string(f) + "\" uid=\"" +
                std::to_string(f) + "\" type=\"" + type + "\">Field " + std::to_string(f) +
                "</qvml:fieldDef>";
    }
    text +=
        "</qvml:fieldDefs><qvml:layouts defaultInfoRef=\"LayoutInfo_1\">"
        "<qvml:boxLayout id=\"LayoutInfo_1\"><qvml:boxLabels>"
        "<qvml:labelRow><qvml:labelCell fieldDefRef=\"FieldDef_1\"/></qvml:labelRow>"
        "</qvml:boxLabels></qvml:boxLayout></qvml:layouts><qvml:people>";
    for (int p = 1; p <= persons; ++p) {
        const std::string n = std::to_string(p);
        text += "<qvml:person id=\"Person_" + n + "\"><qvml:fieldValues>";
        text += "<qvml:fieldTextValue fieldDefRef=\"FieldDef_1\">Person " + n + " Last" +
                std::to_string((p * 7919) % 1000) + "</qvml:fieldTextValue>";
        text += "<qvml:fieldTextValue fieldDefRef=\"FieldDef_2\">Title " +
                std::to_string((p * 31) % 97) + "</qvml:fieldTextValue>";
        text += "<qvml:fieldTextValue fieldDefRef=\"FieldDef_3\" amount=\"" +
                std::to_string(p * 13 % 100000) + "\"/>";
        for (int f = 4; f <= kFilledFields; ++f) {
            text += "<qvml:fieldTextValue fieldDefRef=\"FieldDef_" + std::to_string(f) +
                    "\">Text " + std::to_string(f) + ", " + n + "</qvml:fieldTextValue>";
        }
        text += "</qvml:fieldValues></qvml:person>";
    }
    text += "</qvml:people>";
    qvbench::AppendBenchHierarchy(text, persons, kChildrenPerBox);
    text += "</qvml:chart>\n";
    return text;
}

struct SExportChart {
    qvbench::SBenchOpenChart opened;
    std::vector<ywx::XPtr<ywx::XChPosition>> positions;
};

SExportChart* ExportChart(int persons)
{
    // Kept to the end of the run: projects outlive the model's registries if destroyed at exit.
    static auto& charts = *new std::map<int, std::unique_ptr<SExportChart>>;
    auto known = charts.find(persons);
    if (known != charts.end()) {
        return known->second.get();
    }
    auto chart = std::make_unique<SExportChart>();
    chart->opened = qvbench::OpenBenchChart(QStringLiteral("qv_bench_export_%1.qvml").arg(persons),
                                            ExportChartXml(persons));
    if (!chart->opened.project) {
        chart.reset();
    } else {
        std::vector<ywx::XChPosition*> all;
        ywx::VisitIfMember(
            chart->opened.main.Get(),
            [](ywx::XChPosition* position, void* context) {
                static_cast<std::vector<ywx::XChPosition*>*>(context)->push_back(position);
            },
            &all);
        for (ywx::XChPosition* position : all) {
            chart->positions.emplace_back(position);
        }
    }
    return charts.emplace(persons, std::move(chart)).first->second.get();
}

void RunExport(benchmark::State& state, int idMode)
{
    SExportChart* chart = ExportChart(static_cast<int>(state.range(0)));
    if (chart == nullptr) {
        state.SkipWithError("the generated chart did not open");
        return;
    }
    CCopyTableInfo settings(chart->opened.project.Get());
    settings.m_exportedFields = settings.AvailableFields();
    settings.m_relationshipField = QStringLiteral("Field 1");
    settings.m_idMode = idMode;
    settings.SetKey(0, QStringLiteral("<Level by Level>"), true);
    settings.SetKey(1, QStringLiteral("Field 2"), true);
    const QString path = QDir::temp().filePath(QStringLiteral("qv_bench_export.csv"));
    const QChar separator = TableRowBuilder().Separator();
    size_t bytes = 0;
    for (auto _ : state) {
        ywx::CXPositionList positions;
        for (const auto& position : chart->positions) {
            positions.AddHeld(position.Get());
        }
        settings.SortPositionList(positions);
        QString text;
        ExportTableText(settings, text, &positions, nullptr);
        EscapeExportCell(text, CCopyTableInfo::kTypeCommaSeparated);
        text.replace(QLatin1Char('\t'), separator);
        CStdioFileEx out(path, CStdioFileEx::kExportFlags);
        out.WriteString(text);
        out.Close();
        bytes = static_cast<size_t>(text.size());
    }
    QFile::remove(path);
    state.counters["fields"] = static_cast<double>(settings.m_exportedFields.size());
    state.counters["chars"] = static_cast<double>(bytes);
    qvbench::ReportChartBoxes(state);
}

}  // namespace

static void BM_ExportTableFieldColumn(benchmark::State& state)
{
    RunExport(state, CCopyTableInfo::kIdModeField);
}
BENCHMARK(BM_ExportTableFieldColumn)->Apply(qvbench::ChartScales);

static void BM_ExportTableGeneratedIds(benchmark::State& state)
{
    RunExport(state, CCopyTableInfo::kIdModeGenerated);
}
BENCHMARK(BM_ExportTableGeneratedIds)->Apply(qvbench::ChartScales);
