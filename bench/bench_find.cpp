// The find engine on a generated chart: Find All and the first Find Next, each building the
// result list anew (the search over every box of the sub-chart) over all the fields the boxes
// show, over one field, and with whole words. Each should grow linearly with the chart.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QString>
#include <map>
#include <memory>
#include <string>
#include <unordered_set>

#include "../tests/storage/xml/ContentChartBuilder.h"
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
#include "find/FindInfo.h"
#include "find/FindProcessors.h"
#include "find/IFindSettingsContainer.h"
#include "panels/common/ModelAccess.h"
#include "storage/FileResult.h"
#include "storage/FormatIds.h"
#include "storage/ProjectEntries.h"

namespace {

using namespace nsFind;

// The generated chart of the size, opened once and kept for every benchmark of this file.
struct SFindChart {
    qvbench::SBenchOpenChart opened;
    ywx::XChFieldDef* name = nullptr;
};

SFindChart* FindChart(int persons)
{
    // Never destroyed: torn down at exit, after the application object is gone, the charts
    // would release model objects into a closed application.
    static auto& charts = *new std::map<int, std::unique_ptr<SFindChart>>;
    auto known = charts.find(persons);
    if (known != charts.end()) {
        return known->second.get();
    }
    auto chart = std::make_unique<SFindChart>();
    chart->opened = qvbench::OpenBenchChart(QStringLiteral("qv_bench_find_%1.qvml").arg(persons),
                                            qvtest::CContentChartBuilder(42).Generate(persons));
    if (!chart->opened.project) {
        chart.reset();
    } else {
        ywx::XPtr<ywx::XIterator> fields;
        chart->opened.project->GetFieldDefs(&fields);
        ywx::XPtr<ywx::XObj> first;
        if (fields && fields->Next(first) && first) {
            chart->name = first->AsFieldDef();
        }
    }
    return charts.emplace(persons, std::move(chart)).first->second.get();
}

enum class EFindBench { kAllFields, kOneField, kWholeWord };

void RunFind(benchmark::State& state, bool findAll, EFindBench kind)
{
    SFindChart* chart = FindChart(static_cast<int>(state.range(0)));
    if (chart == nullptr) {
        state.SkipWithError("the generated chart did not open");
        return;
    }
    qvbench::CBenchFindSettings settings;
    qvbench::CBenchFindView view(chart->opened.main.Get());
    CFProcFind find(&settings);
    CFProcReplace replace(&settings);
    FindInfo info(&view, settings.common, settings.replace);
    auto perChart = std::make_shared<FindInfoSettings>(settings.common);
    settings.common->CurrentSettings.Set(perChart);
    settings.common->FindWhat.Set(QStringLiteral("person 1"));
    settings.common->SearchType.Set(findAll ? kSearchSelectAll : kSearchOneByOne);
    settings.replace->SearchArea.Set(kAreaEntireChart);
    IFindProcessor* processor = &find;
    if (kind == EFindBench::kOneField) {
        perChart->FieldDef.Set(chart->name);
        processor = &replace;
    }
    settings.common->WholeWord.Set(kind == EFindBench::kWholeWord ? 1 : 0);
    for (auto _ : state) {
        // A new search: the list is built again before the command runs.
        processor->AttachFindState(&info, true);
        benchmark::DoNotOptimize(info.Execute(0));
    }
    state.counters["matches"] = static_cast<double>(info.GetMatchCount());
    qvbench::ReportChartBoxes(state);
    settings.common->CurrentSettings.Set(nullptr);
}

}  // namespace

static void BM_FindAllAllFields(benchmark::State& state)
{
    RunFind(state, true, EFindBench::kAllFields);
}
BENCHMARK(BM_FindAllAllFields)->Apply(qvbench::ChartScales);

static void BM_FindAllOneField(benchmark::State& state)
{
    RunFind(state, true, EFindBench::kOneField);
}
BENCHMARK(BM_FindAllOneField)->Apply(qvbench::ChartScales);

static void BM_FindAllWholeWord(benchmark::State& state)
{
    RunFind(state, true, EFindBench::kWholeWord);
}
BENCHMARK(BM_FindAllWholeWord)->Apply(qvbench::ChartScales);

static void BM_FindNextAllFields(benchmark::State& state)
{
    RunFind(state, false, EFindBench::kAllFields);
}
BENCHMARK(BM_FindNextAllFields)->Apply(qvbench::ChartScales);

static void BM_FindNextOneField(benchmark::State& state)
{
    RunFind(state, false, EFindBench::kOneField);
}
BENCHMARK(BM_FindNextOneField)->Apply(qvbench::ChartScales);

static void BM_FindNextWholeWord(benchmark::State& state)
{
    RunFind(state, false, EFindBench::kWholeWord);
}
BENCHMARK(BM_FindNextWholeWord)->Apply(qvbench::ChartScales);
