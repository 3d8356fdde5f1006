// Layouts of an opened chart after its first one: a layout of the unchanged chart (which keeps
// what the first one computed), a full layout that runs every pass regardless, and the layout
// after one person's value changed. Generated charts of 1,000, 10,000 and 100,000 persons (mixed
// arrangements, fields, groups, free objects and auxiliary lines, fixed seed), opened as the
// program opens a file.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <map>
#include <memory>
#include <string>

#include "BenchContentChart.h"
#include "BenchGui.h"
#include "BenchScales.h"
#include "app/AppStartup.h"
#include "app/CQuorvinReaderApp.h"
#include "boxes/CQVBox.h"
#include "core/CDataFactory.h"
#include "core/CProject.h"
#include "core/CurrentChart.h"
#include "entities/XChFieldVal.h"
#include "layout/CLayoutInfo.h"
#include "model/XChPerson.h"
#include "model/XChPosition.h"
#include "model/XChRecord.h"
#include "model/XChart.h"
#include "scene/CQVChart.h"
#include "storage/FileResult.h"
#include "storage/FormatIds.h"
#include "storage/ProjectEntries.h"

namespace {

using namespace ywx;

// The project of the generated chart and its laid-out scene.
struct SOpenedChart {
    XPtr<CQuorvinReaderApp> app;
    XPtr<CProject> project;
    XPtr<XChart> model;
    std::unique_ptr<CQVChart> chart;
};

bool OpenForReuse(int persons, SOpenedChart& out)
{
    qvbench::EnsureGuiApplication();
    StartApplication(nullptr);
    out.app = XPtr<CQuorvinReaderApp>(new CQuorvinReaderApp(QLocale::c(), QDir::tempPath()));
    const QString& path = qvbench::MixedContentChartFile(persons);
    const int32_t code = LoadProjectFromFile(&out.project, out.app.Get(), &path, kFormatAny, -1);
    if (IsFailureCode(code) || !out.project || !GetCurrentChart(*out.project, &out.model)) {
        return false;
    }
    out.chart = std::make_unique<CQVChart>(out.model.Get());
    out.chart->Rebuild();
    return true;
}

void BM_LayoutUnchanged(benchmark::State& state)
{
    SOpenedChart opened;
    if (!OpenForReuse(static_cast<int>(state.range(0)), opened)) {
        state.SkipWithError("the chart did not open");
        return;
    }
    for (auto _ : state) {
        opened.chart->Layout(CLayoutInfo());
    }
    state.counters["kept"] = opened.chart->KeptLastLayout() ? 1 : 0;
    qvbench::ReportChartBoxes(state);
}
BENCHMARK(BM_LayoutUnchanged)->Apply(qvbench::ChartScales);

void BM_LayoutFull(benchmark::State& state)
{
    SOpenedChart opened;
    if (!OpenForReuse(static_cast<int>(state.range(0)), opened)) {
        state.SkipWithError("the chart did not open");
        return;
    }
    for (auto _ : state) {
        opened.chart->LayoutFull(CLayoutInfo());
    }
    qvbench::ReportChartBoxes(state);
}
BENCHMARK(BM_LayoutFull)->Apply(qvbench::ChartScales);

// One person's name, alternately longer and shorter, then the layout a view asks for.
void BM_LayoutAfterValueEdit(benchmark::State& state)
{
    SOpenedChart opened;
    if (!OpenForReuse(static_cast<int>(state.range(0)), opened)) {
        state.SkipWithError("the chart did not open");
        return;
    }
    XPtr<XChFieldVal> value;
    CQVBoxList boxes;
    opened.chart->CollectBoxes(boxes, false);
    for (CQVBox* box : boxes) {
        XPtr<XChRecord> record;
        XPtr<XChPerson> person;
        if (box->GetPosition() != nullptr && box->GetPosition()->GetRecord(&record) && record &&
            record->GetPerson(person) && person &&
            person->FindFieldValue(qvtest::CContentChartBuilder::kFieldName, value) && value) {
            break;
        }
        value = nullptr;
    }
    if (!value) {
        state.SkipWithError("no box shows a name");
        return;
    }
    bool longer = false;
    for (auto _ : state) {
        state.PauseTiming();
        longer = !longer;
        {
            CDoingScope doing(opened.project.Get());
            value->AsDataObject()->SetName(XVariant::InitString(
                longer ? QStringLiteral("A much longer name than before") : QStringLiteral("A")));
        }
        state.ResumeTiming();
        opened.chart->Layout(CLayoutInfo());
    }
    qvbench::ReportChartBoxes(state);
}
BENCHMARK(BM_LayoutAfterValueEdit)->Apply(qvbench::ChartScales);

}  // namespace
