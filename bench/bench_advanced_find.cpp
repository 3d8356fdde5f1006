// Advanced Find and chart links on a generated chart: two criteria rows joined by "and" (a
// text that contains a word, a number greater than a limit), one plain "contains" row, and a
// link with one field criterion. Each builds its result anew per iteration and should grow
// linearly with the chart.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QString>
#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "BenchFindFakes.h"
#include "BenchGui.h"
#include "BenchOpenChart.h"
#include "BenchScales.h"
#include "app/AppStartup.h"
#include "app/CQuorvinReaderApp.h"
#include "app/FindCallback.h"
#include "core/CProject.h"
#include "core/XIterator.h"
#include "definitions/XChFieldDef.h"
#include "entities/XChSubChart.h"
#include "find/AdvFindExpression.h"
#include "find/FindInfo.h"
#include "find/FindProcessors.h"
#include "find/IFindSettingsContainer.h"
#include "find/LinkParameters.h"
#include "panels/common/ModelAccess.h"
#include "storage/FileResult.h"
#include "storage/FormatIds.h"
#include "storage/ProjectEntries.h"

namespace {

using namespace nsFind;

// Children per box of the generated tree.
constexpr int kAdvBenchFanOut = 8;

// A chart of persons with a name, a department and a salary, in a tree of kAdvBenchFanOut
// children per box; every fifth person is in Sales.
std::string AdvancedBenchChart(int persons)
{
    // Persons, boxes and values refer to these definitions by id, so an id changed here must
    // change in the loops below as well. The order of the field definitions matters too:
    // RunAdvancedFind takes the second as the department and the third as the salary.
    std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<qvml:chart xmlns:qvml=\"urn:yarrowmede:qvml\"><qvml:styles>"
        "<qvml:amounts><qvml:amountInfo id=\"AmountInfo_1\" format=\"1F\" iDigits=\"2\" "
        "sDecimal=\".\" sThousand=\",\"/></qvml:amounts>"
        "<qvml:texts defaultInfoRef=\"TextInfo_1\"><qvml:textInfo id=\"TextInfo_1\"/></qvml:texts>"
        "<qvml:boxes defaultInfoRef=\"BoxInfo_1\"><qvml:boxInfo id=\"BoxInfo_1\"/></qvml:boxes>"
        "</qvml:styles><qvml:fieldDefs>"
        "<qvml:fieldDef id=\"FieldDef_1\" uid=\"1\" type=\"name\">Name</qvml:fieldDef>"
        "<qvml:fieldDef id=\"FieldDef_2\" uid=\"2\" type=\"title\">Dept</qvml:fieldDef>"
        "<qvml:fieldDef id=\"FieldDef_3\" uid=\"3\" type=\"amount\" "
        "valueInfoRef=\"AmountInfo_1\">Salary</qvml:fieldDef>"
        "</qvml:fieldDefs><qvml:layouts defaultInfoRef=\"LayoutInfo_1\">"
        "<qvml:boxLayout id=\"LayoutInfo_1\"><qvml:boxLabels>"
        "<qvml:labelRow><qvml:labelCell fieldDefRef=\"FieldDef_1\"/></qvml:labelRow>"
        "<qvml:labelRow><qvml:labelCell fieldDefRef=\"FieldDef_2\"/></qvml:labelRow>"
        "<qvml:labelRow><qvml:labelCell fieldDefRef=\"FieldDef_3\"/></qvml:labelRow>"
        "</qvml:boxLabels></qvml:boxLayout></qvml:layouts><qvml:people>";
    // Salaries run through 0 to 4999 by remainder, so the two criteria overlap without either
    // containing the other. Person 5 is in Sales with 185; person 70, with 2590, is the first in
    // Sales above 2500, so smaller charts have no match for both rows.
    for (int i = 1; i <= persons; ++i) {
        const std::string n = std::to_string(i);
        text += "<qvml:person id=\"Person_" + n +
                "\"><qvml:fieldValues>"
                "<qvml:fieldTextValue fieldDefRef=\"FieldDef_1\">Person " +
                n + "</qvml:fieldTextValue><qvml:fieldTextValue fieldDefRef=\"FieldDef_2\">" +
                (i % 5 == 0 ? "Sales" : "Support") +
                "</qvml:fieldTextValue><qvml:fieldTextValue fieldDefRef=\"FieldDef_3\" amount=\"" +
                std::to_string((i * 37) % 5000) + "\"/></qvml:fieldValues></qvml:person>";
    }
    text += "</qvml:people><qvml:hierarchy><qvml:company>";
    // Depth first without recursion: person p's children are p * fan-out + 1 onwards.
    std::vector<std::pair<int, int>> open;  // person (0-based), next child index
    // Writes the start of a box and puts it on the stack; its closing tag is written when the loop
    // below pops it. Ids count from 1 while person counts from 0.
    auto openBox = [&](int person) {
        const std::string n = std::to_string(person + 1);
        text += "<qvml:position id=\"Record_" + n + "\" personRef=\"Person_" + n +
                "\"><qvml:boxView boxLayoutRef=\"LayoutInfo_1\"/>";
        open.emplace_back(person, 0);
    };
    // Without persons the company stays empty, and the loop below does not run.
    if (persons > 0) {
        openBox(0);
    }
    while (!open.empty()) {
        auto& [person, next] = open.back();
        // Person 0 has children 1 to 8 and person 1 has 9 to 16. Child numbers rise with next, so
        // once one lies past the last person the rest do too and the box can be closed.
        const int child = person * kAdvBenchFanOut + 1 + next;
        if (next < kAdvBenchFanOut && child < persons) {
            // Must come before openBox, which appends to the vector and may move its elements,
            // leaving person and next dangling. The continue then binds them again to the new top.
            ++next;
            openBox(child);
            continue;
        }
        text += "</qvml:position>";
        open.pop_back();
    }
    text += "</qvml:company></qvml:hierarchy></qvml:chart>\n";
    return text;
}

// The field pointers are plain ones taken from the opened project, so both are kept together and
// live equally long.
struct SAdvBenchChart {
    qvbench::SBenchOpenChart opened;
    std::vector<ywx::XChFieldDef*> fields;
};

SAdvBenchChart* AdvBenchChart(int persons)
{
    // Kept to the end of the process and never torn down: the Qt application they need is gone
    // by the time statics are destroyed.
    static auto& charts = *new std::map<int, std::unique_ptr<SAdvBenchChart>>;
    // Opening a large chart is slow and the library may call a benchmark function several times
    // for one size, so a chart is opened once per size. A failed open is stored as null and is not
    // tried again.
    auto known = charts.find(persons);
    if (known != charts.end()) {
        return known->second.get();
    }
    auto chart = std::make_unique<SAdvBenchChart>();
    chart->opened = qvbench::OpenBenchChart(
        QStringLiteral("qv_bench_advanced_find_%1.qvml").arg(persons), AdvancedBenchChart(persons));
    if (!chart->opened.project) {
        chart.reset();
    } else {
        ywx::XPtr<ywx::XIterator> fields;
        chart->opened.project->GetFieldDefs(&fields);
        // A null iterator ends the loop at once; the list is then empty and the count check below
        // rejects the chart.
        for (ywx::XPtr<ywx::XObj> next; fields && fields->Next(next);) {
            chart->fields.push_back(next->AsFieldDef());
        }
        // RunAdvancedFind indexes this list without checking, so a chart with another number of
        // fields counts as failed.
        if (chart->fields.size() != 3) {
            chart.reset();
        }
    }
    // The map owns the chart through a pointer, so the address returned stays valid when more
    // sizes are added.
    return charts.emplace(persons, std::move(chart)).first->second.get();
}

// The first kind fills criteria rows in the settings of the chart, the second just the shared
// search text.
enum class EAdvBench { kTwoRowsAnd, kOnePlainRow };

void RunAdvancedFind(benchmark::State& state, EAdvBench kind)
{
    SAdvBenchChart* chart = AdvBenchChart(static_cast<int>(state.range(0)));
    if (chart == nullptr) {
        state.SkipWithError("the generated chart did not open");
        return;
    }
    qvbench::CBenchFindSettings settings(true);
    qvbench::CBenchFindView view(chart->opened.main.Get());
    // The inner scope ends the life of info before that of the view and settings it was built on.
    CFProcAdvFind advanced(&settings);
    {
        FindInfo info(&view, settings.common, settings.replace);
        FindInfoSettings& perChart = *info.GetSettings();
        settings.common->CurrentSettings.Set(info.GetSettings());
        settings.common->SearchType.Set(kSearchSelectAll);
        perChart.FieldDefs.Set(std::make_shared<CProviderFieldDefs>(chart->opened.project.Get()));
        if (kind == EAdvBench::kTwoRowsAnd) {
            // Row 0 is the department and row 1 the salary, and the operation that joins them is
            // set on the second row.
            perChart.GetRow(0)->Field.Set(chart->fields[1]);
            perChart.GetRow(0)->Contents.Set(QStringLiteral("Sales"));
            perChart.GetRow(1)->Operation.Set(kOperationAnd);
            perChart.GetRow(1)->Field.Set(chart->fields[2]);
            perChart.GetRow(1)->Condition.Set(kConditionGreater);
            perChart.GetRow(1)->Contents.Set(QStringLiteral("2500"));
        } else {
            // As a contained text this also finds Person 10 to 19, 100 and so on: a chart of 100
            // persons has 12 matches.
            settings.common->FindWhat.Set(QStringLiteral("Person 1"));
        }
        // Everything above is set up once, outside the measured time.
        for (auto _ : state) {
            // A new search: the list is built again before the command runs.
            advanced.AttachFindState(&info, true);
            benchmark::DoNotOptimize(info.Execute(0));
        }
        // Read while info still exists. It shows that the search really found something, which the
        // time alone would not.
        state.counters["matches"] = static_cast<double>(info.GetMatchCount());
        // settings outlives info, so its link to the settings of info is cut before the scope
        // ends.
        settings.common->CurrentSettings.Set(nullptr);
    }
    qvbench::ReportChartBoxes(state);
}

}  // namespace

static void BM_AdvancedFindTwoRowsAnd(benchmark::State& state)
{
    RunAdvancedFind(state, EAdvBench::kTwoRowsAnd);
}
BENCHMARK(BM_AdvancedFindTwoRowsAnd)->Apply(qvbench::ChartScales);

static void BM_AdvancedFindOnePlainRow(benchmark::State& state)
{
    RunAdvancedFind(state, EAdvBench::kOnePlainRow);
}
BENCHMARK(BM_AdvancedFindOnePlainRow)->Apply(qvbench::ChartScales);

// A link naming the last person by name: every box is tested before the one that matches.
static void BM_ChartLinkOneCriterion(benchmark::State& state)
{
    const int persons = static_cast<int>(state.range(0));
    SAdvBenchChart* chart = AdvBenchChart(persons);
    if (chart == nullptr) {
        state.SkipWithError("the generated chart did not open");
        return;
    }
    // arg replaces the lowest-numbered marker, here %1, and so leaves %20, the escaped space, as
    // it is. For 1000 persons the link reads Name=Person%201000. A second arg call would replace
    // the %20.
    const QString link = QStringLiteral("Name=Person%20%1").arg(persons);
    int landed = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(nmPars::OpenLinkParameters(link, nmPars::SSeparators(),
                                                            chart->opened.project.Get(),
                                                            [&landed](ywx::XObj*, ywx::XChart*) {
                                                                ++landed;
                                                                return true;
                                                            }));
    }
    // landed adds up over all iterations. Zero means the link did not reach a box, and the time
    // measured would then say nothing about a successful lookup, so the run is reported as an
    // error.
    if (landed == 0) {
        state.SkipWithError("the link landed nowhere");
    }
    qvbench::ReportChartBoxes(state);
}
BENCHMARK(BM_ChartLinkOneCriterion)->Apply(qvbench::ChartScales);
