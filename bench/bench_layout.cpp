// The tree layout end to end on generated outlines: build the maker tree, arrange, connect,
// place and free it, at 1,000 to 100,000 boxes for fan-outs 1 (one deep chain) to 8, the tree,
// the staggered tree and co-managers, top down and left to right; and a 100,000-deep chain of
// alternating widths. poolMB is the memory of the makers and contours of one run.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "../tests/layout/FakeOutline.h"
#include "BenchContourTree.h"
#include "layout/makers/CLayoutMaker.h"
#include "layout/makers/MakerPool.h"

using qvtest::CFakeContour;
using qvtest::CFakeOutline;

namespace {

using CBenchTree = qvbench::CBenchContourTree;

// count boxes, breadth first, each with up to fanOut children; widths alternate.
std::unique_ptr<CBenchTree> BuildTree(int count, int fanOut, int code)
{
    auto tree = std::make_unique<CBenchTree>();
    tree->root = std::make_unique<CFakeContour>(1.0, 0.5);
    tree->root->spacing.topSpacing = 0.1;
    tree->root->spacing.bottomSpacing = 0.1;
    tree->root->spacing.horizSpacing = 0.2;
    tree->root->spacing.vertSpacing = 0.1;
    tree->boxes.reserve(size_t(count));
    tree->boxes.push_back(tree->root.get());
    size_t parent = 0;
    for (int i = 1; i < count; ++i) {
        if (int(tree->boxes[parent]->children.size()) == fanOut) {
            ++parent;
        }
        tree->boxes.push_back(tree->boxes[parent]->Add(i % 2 == 0 ? 1.0 : 1.6, 0.5));
    }
    for (CFakeContour* b : tree->boxes) {
        b->code = code;
    }
    return tree;
}

void Run(benchmark::State& state, CBenchTree& tree, int orientation)
{
    CFakeOutline outline;
    outline.root = tree.root.get();
    outline.orientation = orientation;
    // One run first, untimed: the figures are those of a chart laid out again, not of the
    // process's first touch of its memory (page faults cost more than the layout on some hosts).
    double poolBytes = 0;
    {
        std::unique_ptr<nsLayout::CLayoutMaker> maker =
            nsLayout::RunLayout(&outline, true, nullptr);
        poolBytes = double(nsLayout::CMakerPool::OwnerOf(maker.get())->ReservedBytes());
        maker.reset();
        tree.ClearSegments();
    }
    tree.TimeLayouts(state, outline);
    state.counters["poolMB"] = poolBytes / (1 << 20);
}

// Arguments: boxes, fan-out, arrangement code, orientation.
void BM_LayoutRun(benchmark::State& state)
{
    auto tree = BuildTree(int(state.range(0)), int(state.range(1)), int(state.range(2)));
    Run(state, *tree, int(state.range(3)));
}
BENCHMARK(BM_LayoutRun)
    ->ArgsProduct({{1000, 10000, 100000}, {1, 2, 4, 8}, {0, 3, 20}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

void BM_LayoutDeepChain(benchmark::State& state)
{
    auto tree = BuildTree(int(state.range(0)), 1, 0);
    Run(state, *tree, 0);
}
BENCHMARK(BM_LayoutDeepChain)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace
