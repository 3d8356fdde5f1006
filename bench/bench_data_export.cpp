// The chart view's data export of every position to a comma-separated file: the walk of the
// chart's tree, the table text built once, the quoting and separators, and the file written.
// Each position is visited and read once, so the run should grow near-linearly with the chart.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <map>
#include <memory>
#include <string>

#include "BenchOpenChart.h"
#include "BenchScales.h"
#include "app/DataExport.h"
#include "core/CProject.h"
#include "entities/XChSubChart.h"
#include "model/XChart.h"
#include "print/export/CCopyTableInfo.h"
#include "util/ui/FileDialogRunner.h"

namespace {

// Field 1 is the name, field 2 the title, and 3 to 6 are plain text.
constexpr int kDataExportFields = 6;
constexpr int kDataExportChildren = 5;
// The comma-separated entry of the save dialog's types (after the workbook).
constexpr int kCommaSeparatedFilter = 1;

// Writes the whole chart document as one string: styles, field definitions, a layout, the people
// and then the hierarchy. The ids tie the parts together, so a FieldDef number used in a person's
// values must be among those defined above.
std::string DataExportChartXml(int persons)
{
    std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<qvml:chart xmlns:qvml=\"urn:yarrowmede:qvml\"><qvml:styles>"
        "<qvml:texts defaultInfoRef=\"TextInfo_1\"><qvml:textInfo id=\"TextInfo_1\"/></qvml:texts>"
        "<qvml:boxes defaultInfoRef=\"BoxInfo_1\"><qvml:boxInfo id=\"BoxInfo_1\"/></qvml:boxes>"
        "</qvml:styles><qvml:fieldDefs>";
    for (int f = 1; f <= kDataExportFields; ++f) {
        const char* type = f == 1 ? "name" : (f == 2 ? "title" : "text");
        text += "<qvml:fieldDef id=\"FieldDef_" + std::to_string(f) + "\" uid=\"" +
                std::to_string(f) + "\" type=\"" + type + "\">Field " + std::to_string(f) +
                "</qvml:fieldDef>";
    }
    text +=
        "</qvml:fieldDefs><qvml:layouts defaultInfoRef=\"LayoutInfo_1\">"
        "<qvml:boxLayout id=\"LayoutInfo_1\"><qvml:boxLabels>"
        "<qvml:labelRow><qvml:labelCell fieldDefRef=\"FieldDef_1\"/></qvml:labelRow>"
        "</qvml:boxLabels></qvml:boxLayout></qvml:layouts><qvml:people>";
    // Numbered from 1, so ids run from Person_1 up to and including the count.
    for (int p = 1; p <= persons; ++p) {
        const std::string n = std::to_string(p);
        text += "<qvml:person id=\"Person_" + n + "\"><qvml:fieldValues>";
        text += "<qvml:fieldTextValue fieldDefRef=\"FieldDef_1\">Person " + n +
                "</qvml:fieldTextValue>";
        // The entities become real quote marks once the XML is read, which gives the export's
        // quoting something to do. Person 100 gets the title "3" in quotes, as 100 % 97 is 3.
        text += "<qvml:fieldTextValue fieldDefRef=\"FieldDef_2\">Title &quot;" +
                std::to_string(p % 97) + "&quot;</qvml:fieldTextValue>";
        // The comma inside each value, as in "Text 3, 100", would split the column if the export
        // did not quote it.
        for (int f = 3; f <= kDataExportFields; ++f) {
            text += "<qvml:fieldTextValue fieldDefRef=\"FieldDef_" + std::to_string(f) +
                    "\">Text " + std::to_string(f) + ", " + n + "</qvml:fieldTextValue>";
        }
        text += "</qvml:fieldValues></qvml:person>";
    }
    text += "</qvml:people>";
    qvbench::AppendBenchHierarchy(text, persons, kDataExportChildren);
    text += "</qvml:chart>\n";
    return text;
}

// Opens the chart of a given size once and hands out a plain pointer that the map owns. The result
// is null when the project or its main sub-chart is missing.
qvbench::SBenchOpenChart* DataExportChart(int persons)
{
    // Kept to the end of the run: projects outlive the model's registries if destroyed at exit.
    static auto& charts = *new std::map<int, std::unique_ptr<qvbench::SBenchOpenChart>>;
    auto known = charts.find(persons);
    if (known != charts.end()) {
        return known->second.get();
    }
    auto chart = std::make_unique<qvbench::SBenchOpenChart>(qvbench::OpenBenchChart(
        QStringLiteral("qv_bench_data_export_%1.qvml").arg(persons), DataExportChartXml(persons)));
    if (!chart->project || !chart->main) {
        chart.reset();
    }
    // A failed open is stored as null too, so later calls for that size return null without trying
    // again.
    return charts.emplace(persons, std::move(chart)).first->second.get();
}

// Every field to a comma-separated file, without dialogs.
class CBenchDataExport final : public ywx::CDataExport {
public:
    CBenchDataExport(const SSource& source, QString path)
        : CDataExport(source), m_path(std::move(path))
    {
    }

protected:
    // Stands in for the user: picks all available fields and a file as the target, then returns 1
    // to accept.
    int RunFieldDialog(CCopyTableInfo& settings) override
    {
        settings.m_exportedFields = settings.AvailableFields();
        settings.m_exportType = CCopyTableInfo::kTypeFile;
        return 1;
    }
    // Answers the save dialog with the fixed path and the comma-separated type; true confirms it.
    bool RunSaveDialog(ywx::FileDialogRequest& request) override
    {
        request.fileBuffer = m_path;
        request.chosenFilter = kCommaSeparatedFilter;
        request.chosenOption = 0;
        return true;
    }
    // Drops messages, since a message box would stop the run until someone closed it.
    void ShowMessage(const QString&, QMessageBox::Icon) override {}

private:
    QString m_path;
};

}  // namespace

static void BM_DataExportEveryPositionToCsv(benchmark::State& state)
{
    // Opened outside the timing. The library may call this function several times while it settles
    // the number of passes, and the cache spares opening the chart again.
    qvbench::SBenchOpenChart* chart = DataExportChart(static_cast<int>(state.range(0)));
    ywx::XPtr<ywx::XChart> model;
    // The null test comes first, as the rest of the condition reads through chart.
    if (chart == nullptr || !chart->main->GetChart(&model) || !model) {
        state.SkipWithError("the generated chart did not open");
        return;
    }
    ywx::CDataExport::SSource source;
    // The source takes plain pointers; the cached chart and the local model reference keep the
    // objects alive through the loop.
    source.project = chart->project.Get();
    source.chart = model.Get();
    source.entry = chart->main.Get();
    const QString path = QDir::temp().filePath(QStringLiteral("qv_bench_data_export.csv"));
    for (auto _ : state) {
        // A new exporter for each pass, all writing to the same path, so one file is left at the
        // end.
        CBenchDataExport exporter(source, path);
        if (!exporter.ExportData(ywx::CDataExport::kChosenInDialog, false)) {
            state.SkipWithError("the export failed");
            // Leaves only the loop, so the file is still removed below after a failure.
            break;
        }
    }
    // Read before the file is removed; a file that does not exist counts as 0 bytes.
    state.counters["bytes"] = static_cast<double>(QFile(path).size());
    QFile::remove(path);
    qvbench::ReportChartBoxes(state);
}
BENCHMARK(BM_DataExportEveryPositionToCsv)->Apply(qvbench::ChartScales);
