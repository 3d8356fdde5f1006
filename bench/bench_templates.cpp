/*
 * Times building design, box design and branch templates from a loaded chart, and then making a
 * new project from a branch template. The first six benchmarks each pass a kind and a shape to
 * RunTemplate, which loads the chart before the timed loop, builds from its root box and drops the
 * result with the clock stopped. Chart texts are cached for the whole process, so a size used by
 * several benchmarks is generated once. The last benchmark builds its branch template once and
 * times only the use of it.
 */
#include <benchmark/benchmark.h>

#include <QString>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "../tests/storage/xml/ContentChartBuilder.h"
#include "BenchChartLoad.h"
#include "BenchGui.h"
#include "BenchProject.h"
#include "BenchScales.h"
#include "ChartXmlGenerator.h"
#include "core/CProject.h"
#include "core/DefaultProject.h"
#include "core/ResultCodes.h"
#include "entities/XChSubChart.h"
#include "model/XChPosition.h"
#include "storage/templates/CBoxDsnTemplateBuilder.h"
#include "storage/templates/CBranchTemplateApplier.h"
#include "storage/templates/CBranchTemplateBuilder.h"
#include "storage/templates/TemplateBuilding.h"

namespace {

// The shape picks the generator of the source text, the kind picks the builder under test.
enum class ETemplateShape { kWide, kChain };
enum class ETemplateKind { kDesign, kBoxDesign, kBranch };

// The returned reference stays valid as the cache grows, because std::map does not move its
// entries on insertion. The key holds the shape beside the count, since the same count gives a
// different text for a chain and for a wide chart.
const std::string& TemplateSourceText(int boxes, ETemplateShape shape)
{
    static std::map<std::pair<int, ETemplateShape>, std::string> texts;
    auto it = texts.find({boxes, shape});
    if (it == texts.end()) {
        std::string text = shape == ETemplateShape::kChain
                               ? qvtest::CContentChartBuilder::DeepChain(boxes)
                               : qvbench::CChartXmlGenerator(7).Generate(boxes);
        it = texts.emplace(std::make_pair(boxes, shape), std::move(text)).first;
    }
    return it->second;
}

// Returns null when there is no main sub-chart. The result is a raw pointer and the local XPtr is
// gone on return, so use it only while the project lives.
ywx::XChPosition* RootBox(ywx::CProject& project)
{
    ywx::XPtr<ywx::XChSubChart> subChart;
    return project.GetMainSubChart(&subChart) && subChart ? subChart->GetRootPosition() : nullptr;
}

// One template of the kind from a generated chart: the design template copies the whole
// sub-chart and drops its persons, the box design template looks for its box among them all,
// the branch template walks them all (and renders its preview, whose size is fixed).
void RunTemplate(benchmark::State& state, ETemplateKind kind, ETemplateShape shape)
{
    // Declared before the projects it makes, so it is destroyed after them; two of the builders
    // also take their host from it.
    qvbench::CBenchProjects projects;
    ywx::XPtr<ywx::CProject> source = projects.Make();
    const int boxes = static_cast<int>(state.range(0));
    // Each run loads a project of its own; only the text is shared between runs.
    if (!qvbench::LoadChartText(*source, TemplateSourceText(boxes, shape))) {
        state.SkipWithError("the chart did not load");
        return;
    }
    ywx::XChPosition* root = RootBox(*source);
    if (!root) {
        state.SkipWithError("the chart has no boxes");
        return;
    }
    for (auto _ : state) {
        // Starts null on each pass, so the check below cannot be met by the result of an earlier
        // one.
        ywx::XPtr<ywx::CProject> made;
        int32_t result = 0;
        switch (kind) {
            case ETemplateKind::kDesign:
                // Without a backing every path gives a design template; no path saves nothing.
                result = ywx::CreateTemplateFromBox(root, QString(), &made);
                break;
            case ETemplateKind::kBoxDesign:
                result = ywx::CBoxDsnTemplateBuilder(projects.Host())
                             .Build(&made, root, ywx::CBoxDsnTemplateBuilder::kWithFieldDefs);
                break;
            case ETemplateKind::kBranch:
                result = ywx::CBranchTemplateBuilder(projects.Host()).Build(&made, root);
                break;
        }
        // Success takes both a zero code and a project. SkipWithError does not leave the loop by
        // itself, hence the break.
        if (result != 0 || !made) {
            state.SkipWithError("the template was not built");
            break;
        }
        // The built project is released here with the clock stopped; left to the end of the loop
        // body, its release would count as building time.
        state.PauseTiming();
        made = {};
        state.ResumeTiming();
    }
    qvbench::ReportChartBoxes(state);
}

}  // namespace

static void BM_DesignTemplate(benchmark::State& state)
{
    RunTemplate(state, ETemplateKind::kDesign, ETemplateShape::kWide);
}
// One pass per size: without Iterations the library would repeat the build until it had run long
// enough.
BENCHMARK(BM_DesignTemplate)->Apply(qvbench::ChartScales)->Iterations(1);

static void BM_BoxDesignTemplate(benchmark::State& state)
{
    RunTemplate(state, ETemplateKind::kBoxDesign, ETemplateShape::kWide);
}
BENCHMARK(BM_BoxDesignTemplate)->Apply(qvbench::ChartScales)->Iterations(1);

static void BM_BranchTemplate(benchmark::State& state)
{
    RunTemplate(state, ETemplateKind::kBranch, ETemplateShape::kWide);
}
BENCHMARK(BM_BranchTemplate)->Apply(qvbench::ChartScales)->Iterations(1);

static void BM_DesignTemplateChain(benchmark::State& state)
{
    RunTemplate(state, ETemplateKind::kDesign, ETemplateShape::kChain);
}
// A single size, so the chain gives one time to set beside the wide chart and no curve of growth.
BENCHMARK(BM_DesignTemplateChain)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

static void BM_BoxDesignTemplateChain(benchmark::State& state)
{
    RunTemplate(state, ETemplateKind::kBoxDesign, ETemplateShape::kChain);
}
BENCHMARK(BM_BoxDesignTemplateChain)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

static void BM_BranchTemplateChain(benchmark::State& state)
{
    RunTemplate(state, ETemplateKind::kBranch, ETemplateShape::kChain);
}
BENCHMARK(BM_BranchTemplateChain)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

// A new project made from a branch template, and the template's preview: both build the small
// sample chart, whatever the chart the template came from.
static void BM_NewProjectFromBranchTemplate(benchmark::State& state)
{
    qvbench::EnsureGuiApplication();
    qvbench::CBenchProjects projects;
    ywx::XPtr<ywx::CProject> source = projects.Make();
    ywx::XPtr<ywx::CProject> branch;
    // The || stops at a failed load, so no template is built from a project that did not load. All
    // of this is setup and is not timed.
    if (!qvbench::LoadChartText(*source, TemplateSourceText(1000, ETemplateShape::kWide)) ||
        ywx::CBranchTemplateBuilder(projects.Host()).Build(&branch, RootBox(*source)) != 0) {
        state.SkipWithError("the template was not built");
        return;
    }
    for (auto _ : state) {
        ywx::XPtr<ywx::CProject> made;
        // Only a failure code ends the run here, while the builder above has to return exactly 0.
        if (ywx::IsFailureCode(
                ywx::CreateDefaultProject(&made, projects.Host(), true, branch.Get()))) {
            state.SkipWithError("the project was not made");
            break;
        }
        std::vector<uint8_t> picture;
        int32_t bytes = 0;
        int32_t width = 0;
        int32_t height = 0;
        // Timed together with the creation of the project, so the reported time is the sum of
        // both.
        ywx::CBranchTemplateApplier(static_cast<ywx::XProject*>(branch.Get()))
            .RenderPreview(picture, bytes, width, height, false);
        benchmark::DoNotOptimize(bytes);
        state.PauseTiming();
        // Only the new project is dropped; branch stays, and each pass starts from the same
        // template.
        made = {};
        state.ResumeTiming();
    }
}
// With no argument the source chart stays at 1,000 boxes, and with no Iterations the library
// chooses the number of passes.
BENCHMARK(BM_NewProjectFromBranchTemplate)->Unit(benchmark::kMillisecond);
