/*
 * Times copying a loaded chart into a new project by three routes: the whole project, the chart,
 * or a selection of its boxes. The benchmarks at the end only pick a route and a source shape;
 * RunCopy does the work for all of them. It takes the source text from a cache, loads it once into
 * a source project, lists the boxes and then repeats the copy, with only the copying inside the
 * timing. Each route reports through one result code, where 0 means success.
 */
#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "../tests/storage/xml/ContentChartBuilder.h"
#include "BenchChartLoad.h"
#include "BenchProject.h"
#include "BenchScales.h"
#include "ChartXmlGenerator.h"
#include "core/CProject.h"
#include "core/XIterator.h"
#include "entities/XChSubChart.h"
#include "model/CPosition.h"
#include "storage/CSerializer.h"
#include "storage/FileResult.h"
#include "storage/ReadFilter.h"
#include "storage/SaveServices.h"
#include "storage/XReadBytes.h"
#include "storage/copy/CCopyChart.h"
#include "storage/copy/CCopySelection.h"
#include "storage/copy/CProjectCopy.h"
#include "storage/xml/CReader.h"
#include "storage/xml/CSerializerModule.h"
#include "storage/zdx/CLoadStorage.h"

namespace {

enum class ECopyShape { kGenerated, kChain };

// Makes the text for a size and shape once and serves later calls from the map. The returned
// reference stays valid when more texts are added, because std::map does not move its elements.
const std::string& CopySourceText(int persons, ECopyShape shape)
{
    static std::map<std::pair<int, ECopyShape>, std::string> texts;
    auto it = texts.find({persons, shape});
    if (it == texts.end()) {
        std::string text = shape == ECopyShape::kChain
                               ? qvtest::CContentChartBuilder::DeepChain(persons)
                               : qvbench::CChartXmlGenerator(42).Generate(persons);
        it = texts.emplace(std::make_pair(persons, shape), std::move(text)).first;
    }
    return it->second;
}

// The boxes of the main chart, in a walk from the root.
std::vector<ywx::CPosition*> BoxesOf(ywx::CProject& project)
{
    std::vector<ywx::CPosition*> out;
    ywx::XPtr<ywx::XChSubChart> subChart;
    if (!project.GetMainSubChart(&subChart) || !subChart) {
        return out;
    }
    // An explicit stack in place of recursion, so a chain of 100,000 boxes needs no call depth.
    // The cast gives null for a root of another type, and the loop skips null entries.
    std::vector<ywx::CPosition*> pending = {
        dynamic_cast<ywx::CPosition*>(subChart->GetRootPosition())};
    while (!pending.empty()) {
        ywx::CPosition* position = pending.back();
        pending.pop_back();
        if (!position) {
            continue;
        }
        // The root is popped first and so always leads the result, which RunCopy relies on when it
        // drops the first entry. Below it the last child pushed comes out first: children A, B are
        // listed as B, A.
        out.push_back(position);
        for (ywx::CPosition* child : position->Children()) {
            pending.push_back(child);
        }
    }
    return out;
}

// The selection of a view: boxes of the main sub-chart.
class CBenchSelection final : public ywx::CObj, public ywx::XSelection {
public:
    ywx::XObj* GetRootSubChart() override { return m_root.Get(); }
    // Hands out no list: RunCopy passes the boxes to CopyObject one at a time instead.
    void GetSelectedObjects(ywx::XPtr<ywx::XIterator>& out) override { out = nullptr; }
    int32_t GetDrawingFlags(ywx::XObj*, bool) override { return 0; }
    void GetDrawingRect(ywx::SDrawingRect& out, ywx::XObj*, bool) override { out = {}; }
    bool CanCopy(ywx::XObj*) override { return true; }
    // Set by RunCopy before the selection is given to the copy; the reference held here backs the
    // plain pointer that GetRootSubChart returns.
    ywx::XPtr<ywx::XObj> m_root;
};

// kThousandBoxes caps the selection, so that its cost can be set against the size of the chart
// around it.
enum class ECopyKind { kProject, kChart, kAllBoxes, kThousandBoxes };

// One copy of a generated project (or of a chain as deep as it is long) into a new project:
// one marking and one writing pass over what is reached.
void RunCopy(benchmark::State& state, ECopyKind kind, ECopyShape shape)
{
    // Declared before the source project, so it is destroyed after it.
    qvbench::CBenchProjects projects;
    ywx::XPtr<ywx::CProject> source = projects.Make();
    if (!qvbench::LoadChartText(*source, CopySourceText(static_cast<int>(state.range(0)), shape))) {
        state.SkipWithError("the chart did not load");
        return;
    }
    ywx::XPtr<ywx::XChSubChart> main;
    source->GetMainSubChart(&main);
    std::vector<ywx::CPosition*> boxes = BoxesOf(*source);
    // Selections leave out the sub-chart's root, which no view selects.
    if (!boxes.empty()) {
        boxes.erase(boxes.begin());
    }
    // Keeps the first 1,000 boxes of the walk. A shorter list is copied whole.
    if (kind == ECopyKind::kThousandBoxes && boxes.size() > 1000) {
        boxes.resize(1000);
    }
    for (auto _ : state) {
        ywx::XPtr<ywx::CProject> target;
        int32_t result = 0;
        if (kind == ECopyKind::kProject) {
            // This route writes into a target made beforehand; the other two receive theirs from
            // Finish.
            target = projects.Make();
            result = ywx::CProjectCopy(*target).CopyFromProject(*source);
        } else if (kind == ECopyKind::kChart) {
            ywx::XPtr<ywx::CCopyChart> copy(
                new ywx::CCopyChart(static_cast<ywx::CDataFactory*>(source.Get())));
            // The chart is reached as the owner of the main sub-chart's data object.
            copy->CopyObject(main ? main->AsDataObject()->GetOwner() : nullptr);
            result = copy->Finish(&target);
        } else {
            ywx::XPtr<CBenchSelection> selection(new CBenchSelection);
            selection->m_root = ywx::XPtr<ywx::XObj>(main.Get());
            ywx::XPtr<ywx::CCopySelection> copy(new ywx::CCopySelection(
                static_cast<ywx::CDataFactory*>(source.Get()), *selection, nullptr));
            // All boxes are handed over first, and Finish is called once after the last.
            for (ywx::CPosition* box : boxes) {
                copy->CopyObject(box);
            }
            result = copy->Finish(&target);
        }
        // SkipWithError does not leave the loop by itself, hence the break.
        if (result != 0) {
            state.SkipWithError("the copy failed");
            break;
        }
        // Lets go of the target with the clock stopped, so that taking down a large project is not
        // counted as copying.
        state.PauseTiming();
        target = {};
        state.ResumeTiming();
    }
    qvbench::ReportChartBoxes(state);
}

}  // namespace

static void BM_CopyFromProject(benchmark::State& state)
{
    RunCopy(state, ECopyKind::kProject, ECopyShape::kGenerated);
}
// One pass per size, so the reported time is that of a single copy and not an average.
BENCHMARK(BM_CopyFromProject)->Apply(qvbench::ChartScales)->Iterations(1);

static void BM_CopyChart(benchmark::State& state)
{
    RunCopy(state, ECopyKind::kChart, ECopyShape::kGenerated);
}
BENCHMARK(BM_CopyChart)->Apply(qvbench::ChartScales)->Iterations(1);

static void BM_CopySelectionAllBoxes(benchmark::State& state)
{
    RunCopy(state, ECopyKind::kAllBoxes, ECopyShape::kGenerated);
}
BENCHMARK(BM_CopySelectionAllBoxes)->Apply(qvbench::ChartScales)->Iterations(1);

static void BM_CopySelectionThousandBoxes(benchmark::State& state)
{
    RunCopy(state, ECopyKind::kThousandBoxes, ECopyShape::kGenerated);
}
BENCHMARK(BM_CopySelectionThousandBoxes)->Apply(qvbench::ChartScales)->Iterations(1);

static void BM_CopyChainProject(benchmark::State& state)
{
    RunCopy(state, ECopyKind::kProject, ECopyShape::kChain);
}
// Here depth is the load: each box hangs below the previous one, so work that recursed per level
// would go 100,000 calls deep.
BENCHMARK(BM_CopyChainProject)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

static void BM_CopyChainChart(benchmark::State& state)
{
    RunCopy(state, ECopyKind::kChart, ECopyShape::kChain);
}
BENCHMARK(BM_CopyChainChart)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

static void BM_CopyChainSelection(benchmark::State& state)
{
    RunCopy(state, ECopyKind::kAllBoxes, ECopyShape::kChain);
}
BENCHMARK(BM_CopyChainSelection)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
