// Printing of linked documents and of plain text: gathering the documents a chart links to
// (one link field on every box, the documents shared among boxes), the test whether a project
// offers linked documents at all, and a 10,000-line tree printed to a PDF file. The gathering
// looks every box's link value up once, so it should grow linearly with the chart.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QPrinter>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BenchOpenChart.h"
#include "BenchScales.h"
#include "model/XChart.h"
#include "print/CSimpleTextPrinter.h"
#include "print/LinkedDocuments.h"

namespace {

constexpr int kLinkChildrenPerBox = 5;
// Boxes share their documents: this many distinct ones.
constexpr int kDistinctDocuments = 200;

// A chart of the size with a name field and a link field whose value names a document.
std::string LinkChartXml(int persons)
{
    std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<qvml:chart xmlns:qvml=\"urn:yarrowmede:qvml\"><qvml:styles>"
        "<qvml:texts defaultInfoRef=\"TextInfo_1\"><qvml:textInfo id=\"TextInfo_1\"/></qvml:texts>"
        "<qvml:boxes defaultInfoRef=\"BoxInfo_1\"><qvml:boxInfo id=\"BoxInfo_1\"/></qvml:boxes>"
        "</qvml:styles><qvml:fieldDefs>"
        "<qvml:fieldDef id=\"FieldDef_1\" uid=\"1\" type=\"name\">Name</qvml:fieldDef>"
        "<qvml:fieldDef id=\"FieldDef_2\" uid=\"2\" type=\"link\">Document</qvml:fieldDef>"
        "</qvml:fieldDefs><qvml:layouts defaultInfoRef=\"LayoutInfo_1\">"
        "<qvml:boxLayout id=\"LayoutInfo_1\"><qvml:boxLabels>"
        "<qvml:labelRow><qvml:labelCell fieldDefRef=\"FieldDef_1\"/></qvml:labelRow>"
        "</qvml:boxLabels></qvml:boxLayout></qvml:layouts><qvml:people>";
    for (int p = 1; p <= persons; ++p) {
        const std::string n = std::to_string(p);
        text += "<qvml:person id=\"Person_" + n + "\"><qvml:fieldValues>";
        text += "<qvml:fieldTextValue fieldDefRef=\"FieldDef_1\">Person " + n +
                "</qvml:fieldTextValue>";
        text += "<qvml:fieldTextValue fieldDefRef=\"FieldDef_2\">Plan: docs/plan" +
                std::to_string(p % kDistinctDocuments) + ".pdf</qvml:fieldTextValue>";
        text += "</qvml:fieldValues></qvml:person>";
    }
    text += "</qvml:people>";
    qvbench::AppendBenchHierarchy(text, persons, kLinkChildrenPerBox);
    text += "</qvml:chart>\n";
    return text;
}

struct SLinkChart {
    qvbench::SBenchOpenChart opened;
    ywx::XPtr<ywx::XChart> chart;
};

SLinkChart* LinkChart(int persons)
{
    // Kept to the end of the run: projects outlive the model's registries if destroyed at exit.
    static auto& charts = *new std::map<int, std::unique_ptr<SLinkChart>>;
    auto known = charts.find(persons);
    if (known != charts.end()) {
        return known->second.get();
    }
    auto chart = std::make_unique<SLinkChart>();
    chart->opened = qvbench::OpenBenchChart(QStringLiteral("qv_bench_links_%1.qvml").arg(persons),
                                            LinkChartXml(persons));
    if (!chart->opened.project || !chart->opened.main->GetChart(&chart->chart) || !chart->chart) {
        chart.reset();
    }
    return charts.emplace(persons, std::move(chart)).first->second.get();
}

}  // namespace

static void BM_GatherLinkedDocuments(benchmark::State& state)
{
    SLinkChart* chart = LinkChart(static_cast<int>(state.range(0)));
    if (chart == nullptr) {
        state.SkipWithError("the generated chart did not open");
        return;
    }
    const std::vector<ywx::SPrintedChart> printed = {{chart->chart.Get(), nullptr}};
    qsizetype documents = 0;
    for (auto _ : state) {
        const QStringList list = ywx::GatherLinkedDocuments(printed, QStringLiteral("/charts"));
        documents = list.size();
        benchmark::DoNotOptimize(documents);
    }
    state.counters["documents"] = static_cast<double>(documents);
    qvbench::ReportChartBoxes(state);
}
BENCHMARK(BM_GatherLinkedDocuments)->Apply(qvbench::ChartScales);

static void BM_HasPrintableLinks(benchmark::State& state)
{
    SLinkChart* chart = LinkChart(static_cast<int>(state.range(0)));
    if (chart == nullptr) {
        state.SkipWithError("the generated chart did not open");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(ywx::HasPrintableLinks(chart->opened.project.Get()));
    }
    qvbench::ReportChartBoxes(state);
}
BENCHMARK(BM_HasPrintableLinks)->Apply(qvbench::ChartScales);

namespace {

class CBenchTextPrinter final : public ywx::CSimpleTextPrinter {
public:
    bool PrintText(const QString&) override { return false; }
};

}  // namespace

static void BM_PrintTreeTextToPdf(benchmark::State& state)
{
    qvbench::EnsureGuiApplication();
    QString text;
    for (int64_t line = 0; line < state.range(0); ++line) {
        text += QString(static_cast<qsizetype>(line % 6), QLatin1Char('\t')) +
                QStringLiteral("Sub-chart %1\r\n").arg(line);
    }
    const QString path = QDir::temp().filePath(QStringLiteral("qv_bench_tree.pdf"));
    CBenchTextPrinter printer;
    for (auto _ : state) {
        QPrinter pdf(QPrinter::HighResolution);
        pdf.setOutputFormat(QPrinter::PdfFormat);
        pdf.setOutputFileName(path);
        if (!printer.PrintTextOn(text, pdf, QString())) {
            state.SkipWithError("the text did not print");
            break;
        }
    }
    QFile::remove(path);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PrintTreeTextToPdf)->Arg(10000)->Unit(benchmark::kMillisecond);
