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
#include "BenchGui.h"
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

// The settings of a find window without the window.
class CBenchFindSettings final : public IFindSettingsContainer {
public:
    IFindHolder* GetHolder() override { return nullptr; }
    std::shared_ptr<CommonSettings> GetCommonSettings() override { return common; }
    std::shared_ptr<ReplaceSettings> GetReplaceSettings() override { return replace; }
    std::shared_ptr<AdvancedSettings> GetAdvancedSettings() override { return nullptr; }
    void SetHeight(int /*height*/) override {}

    std::shared_ptr<CommonSettings> common = std::make_shared<CommonSettings>();
    std::shared_ptr<ReplaceSettings> replace = std::make_shared<ReplaceSettings>(common);
};

// A view that walks its sub-chart for every area and keeps the found boxes as a set would.
class CBenchFindView final : public IFindCallback {
public:
    explicit CBenchFindView(ywx::XChSubChart* shown) : m_shown(shown) {}
    ywx::XChSubChart* GetSearchChart() override { return m_shown; }
    void ShowMatch(ywx::XObj* /*match*/, int /*first*/, int /*second*/) override { ++shown; }
    void GoToPosition(ywx::XChPosition* /*position*/) override { ++shown; }
    void ResetFound() override { m_found.clear(); }
    void AddFound(ywx::XChPosition* position) override { m_found.emplace(position); }
    void SelectFound() override
    {
        selected = m_found.size();
        m_found.clear();
    }
    void BeginEditGroup() override {}
    void EndEditGroup() override {}
    bool AskUser(int /*question*/) override { return false; }
    void ForEachPosition(int /*area*/, const PositionFunction& function) override
    {
        ywx::VisitIfMember(
            m_shown,
            [](ywx::XChPosition* position, void* context) {
                (*static_cast<const PositionFunction*>(context))(position);
            },
            const_cast<PositionFunction*>(&function));
    }

    size_t shown = 0;
    size_t selected = 0;

private:
    ywx::XChSubChart* m_shown;
    std::unordered_set<ywx::XChPosition*> m_found;
};

// The generated chart of the size, opened once and kept for every benchmark of this file.
struct SFindChart {
    ywx::XPtr<ywx::CQuorvinReaderApp> app;
    ywx::XPtr<ywx::CProject> project;
    ywx::XPtr<ywx::XChSubChart> subChart;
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
    qvbench::EnsureGuiApplication();
    ywx::StartApplication(nullptr);
    const QString path =
        QDir::temp().filePath(QStringLiteral("qv_bench_find_%1.qvml").arg(persons));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        const std::string text = qvtest::CContentChartBuilder(42).Generate(persons);
        file.write(text.data(), static_cast<qint64>(text.size()));
        file.close();
    }
    auto chart = std::make_unique<SFindChart>();
    chart->app = ywx::XPtr<ywx::CQuorvinReaderApp>(
        new ywx::CQuorvinReaderApp(QLocale::c(), QDir::tempPath()));
    const int32_t result =
        ywx::LoadProjectFromFile(&chart->project, chart->app.Get(), &path, ywx::kFormatAny, -1);
    if (!ywx::IsFileSuccess(result) || !chart->project ||
        !chart->project->GetMainSubChart(&chart->subChart) || !chart->subChart) {
        chart.reset();
    } else {
        ywx::XPtr<ywx::XIterator> fields;
        chart->project->GetFieldDefs(&fields);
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
    CBenchFindSettings settings;
    CBenchFindView view(chart->subChart.Get());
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
