// The find window's pages as the user works them: one keystroke in "Find what" while several
// charts' find settings are alive (each chart's first row takes the text and rebuilds its
// criteria), and the four rows' field boxes and "Replace in" filled from a chart of many field
// definitions. Both should grow linearly.
#include <benchmark/benchmark.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <memory>
#include <vector>

#include "BenchFindFakes.h"
#include "BenchGui.h"
#include "BenchProject.h"
#include "core/CProject.h"
#include "core/ModelStartup.h"
#include "find/FindPageDlg.h"
#include "find/FindProcessors.h"
#include "find/FindSettings.h"

namespace {

using namespace nsFind;

// One typed letter, as the keyboard delivers it.
void TypeLetterInFindWhat(QLineEdit& edit)
{
    // sendEvent delivers at once, so the edit has handled the press before the release is made.
    // The text "a" carried by the event is what QLineEdit inserts.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QCoreApplication::sendEvent(&edit, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QCoreApplication::sendEvent(&edit, &release);
}

// The timed work is a key press and release sent to a real page; making the settings and the page
// stays outside the loop. state.range(0) is the number of settings objects built on the one
// container.common.
void BM_FindWindowKeystroke(benchmark::State& state)
{
    if (!qvbench::EnsureWidgetApplication()) {
        state.SkipWithError("no widget application");
        return;
    }
    qvbench::CBenchFindSettings container(true);
    // The vector keeps each settings object alive through the loop; the first is made current, so
    // the count must be at least 1.
    std::vector<std::shared_ptr<FindInfoSettings>> charts;
    for (int64_t i = 0; i < state.range(0); ++i) {
        charts.push_back(std::make_shared<FindInfoSettings>(container.common));
    }
    container.common->CurrentSettings.Set(charts.front());
    container.common->Mode.Set(kModeFind);
    CFProcFind processor(&container);
    std::shared_ptr<QDialog> page = processor.CreatePage(nullptr);
    auto* edit = page->findChild<QLineEdit*>(FindControlName(12928));
    if (edit == nullptr) {
        state.SkipWithError("no Find what edit");
        return;
    }
    for (auto _ : state) {
        // Each pass adds a letter, so without a cap the cost would drift with the number of
        // passes. At 32 letters one more is typed; the next pass finds 33 and empties both the
        // edit and the stored text with the clock stopped.
        if (edit->text().size() > 32) {
            state.PauseTiming();
            edit->clear();
            container.common->FindWhat.Set(QString());
            state.ResumeTiming();
        }
        TypeLetterInFindWhat(*edit);
    }
    // A stored text that differs from the edit turns the run into an error, so keys that went
    // nowhere are not reported as fast ones.
    if (container.common->FindWhat.Get() != edit->text()) {
        state.SkipWithError("the keystroke did not reach the settings");
    }
    // The page goes while the processor and the container it was made from still exist; then the
    // container lets go of the first settings.
    page.reset();
    container.common->CurrentSettings.Set(nullptr);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_FindWindowKeystroke)->Arg(1)->Arg(10)->Arg(50)->Complexity();

void BM_FindWindowFieldLists(benchmark::State& state)
{
    if (!qvbench::EnsureWidgetApplication()) {
        state.SkipWithError("no widget application");
        return;
    }
    ywx::StartModel();
    qvbench::CBenchProjects projects;
    ywx::XPtr<ywx::CProject> project = projects.Make();
    const auto count = static_cast<int32_t>(state.range(0));
    project->BeginEdit();
    for (int32_t i = 0; i < count; ++i) {
        ywx::XPtr<ywx::XChFieldDef> field;
        project->CreateFieldDef(&field, -1);
    }
    project->EndEdit();

    qvbench::CBenchFindSettings container(true);
    auto settings = std::make_shared<FindInfoSettings>(container.common);
    container.common->CurrentSettings.Set(settings);
    CFProcReplace replace(&container);
    CFProcAdvFind advanced(&container);
    std::shared_ptr<QDialog> replacePage = replace.CreatePage(nullptr);
    std::shared_ptr<QDialog> advancedPage = advanced.CreatePage(nullptr);
    auto* replaceIn = replacePage->findChild<QComboBox*>(FindControlName(12918));
    for (auto _ : state) {
        // A new list, as a change of the chart's fields brings.
        settings->FieldDefs.Set(std::make_shared<CProviderFieldDefs>(project.Get()));
    }
    // findChild gives null when the page has no such box, so that is tested before count(); an
    // empty list also makes the run an error.
    if (replaceIn == nullptr || replaceIn->count() < 1) {
        state.SkipWithError("Replace in was not filled");
    }
    advancedPage.reset();
    replacePage.reset();
    container.common->CurrentSettings.Set(nullptr);
    settings.reset();
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FindWindowFieldLists)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace
