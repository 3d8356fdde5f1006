// The multi-column, banding and free-form arrangements end to end on generated outlines: build
// the maker tree, arrange, connect, place, route and free it, at 1,000 to 100,000 boxes. One
// branch holds a tenth of the boxes in rows of columns or in bands; the rest is a tree of
// fan-out 4. The free-form case makes every tenth box free-form.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "../tests/layout/FakeOutline.h"
#include "layout/makers/CLayoutMaker.h"

using qvtest::CFakeContour;
using qvtest::CFakeOutline;

namespace {

struct CBenchTree {
    std::unique_ptr<CFakeContour> root;
    std::vector<CFakeContour*> boxes;

    ~CBenchTree()
    {
        for (size_t i = boxes.size(); i-- > 1;) {
            boxes[i]->children.clear();
        }
    }
};

enum EKind { kColumns, kBands, kFreeForm, kWholeBranch };

// count boxes: the root's first child holds a tenth of them with the given code (in bands of
// five for the banding codes); the others form a breadth-first tree of fan-out 4.
std::unique_ptr<CBenchTree> BuildTree(int count, int code, EKind kind)
{
    auto tree = std::make_unique<CBenchTree>();
    tree->root = std::make_unique<CFakeContour>(1.0, 0.5);
    nsLayout::BranchSpacing& s = tree->root->spacing;
    s.topSpacing = 0.1;
    s.bottomSpacing = 0.1;
    s.horizSpacing = 0.2;
    s.vertSpacing = 0.1;
    s.grpDistance = 0.1;
    tree->boxes.reserve(size_t(count));
    tree->boxes.push_back(tree->root.get());
    CFakeContour* branch = tree->root->Add(1.2, 0.5);
    tree->boxes.push_back(branch);
    if (kind != kFreeForm) {
        branch->code = code;
        const int members = kind == kWholeBranch ? count - 2 : count / 10;
        for (int i = 0; i < members; ++i) {
            CFakeContour* c = branch->Add(i % 3 == 0 ? 1.6 : 1.0, i % 2 == 0 ? 0.5 : 0.7);
            c->band = i / 5;
            tree->boxes.push_back(c);
        }
    }
    size_t parent = 0;
    while (int(tree->boxes.size()) < count) {
        CFakeContour* p = tree->boxes[parent];
        if (p == branch && kind != kFreeForm) {
            ++parent;
            continue;
        }
        if (p->children.size() >= 4) {
            ++parent;
            continue;
        }
        const int i = int(tree->boxes.size());
        CFakeContour* c = p->Add(i % 2 == 0 ? 1.0 : 1.6, 0.5);
        if (kind == kFreeForm && i % 10 == 0) {
            c->freeForm = true;
        }
        tree->boxes.push_back(c);
    }
    return tree;
}

void Run(benchmark::State& state, CBenchTree& tree)
{
    CFakeOutline outline;
    outline.root = tree.root.get();
    for (auto _ : state) {
        std::unique_ptr<nsLayout::CLayoutMaker> maker =
            nsLayout::RunLayout(&outline, true, nullptr);
        benchmark::DoNotOptimize(maker.get());
        maker->ReleasePass();
        maker.reset();
        state.PauseTiming();
        for (CFakeContour* b : tree.boxes) {
            b->segments.clear();
        }
        state.ResumeTiming();
    }
    state.SetComplexityN(int64_t(tree.boxes.size()));
}

// Arguments: boxes, arrangement code of the big branch.
void BM_MultiColumnBranch(benchmark::State& state)
{
    auto tree = BuildTree(int(state.range(0)), int(state.range(1)), kColumns);
    Run(state, *tree);
}
BENCHMARK(BM_MultiColumnBranch)
    ->ArgsProduct({{1000, 10000, 100000}, {8, 9, 22 + (3 << 16), 278 + (3 << 16)}})
    ->Unit(benchmark::kMillisecond);

void BM_BandingBranch(benchmark::State& state)
{
    auto tree = BuildTree(int(state.range(0)), int(state.range(1)), kBands);
    Run(state, *tree);
}
// The whole chart in one branch: the arrangement's own growth, without the tree around it.
void BM_WholeBranch(benchmark::State& state)
{
    auto tree = BuildTree(int(state.range(0)), int(state.range(1)), kWholeBranch);
    Run(state, *tree);
}
BENCHMARK(BM_WholeBranch)
    ->ArgsProduct({{1000, 10000, 100000}, {8, 9, 534 + (3 << 16), 790 + (3 << 16)}})
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_BandingBranch)
    ->ArgsProduct({{1000, 10000, 100000}, {534 + (3 << 16), 790 + (3 << 16)}})
    ->Unit(benchmark::kMillisecond);

void BM_FreeFormBoxes(benchmark::State& state)
{
    auto tree = BuildTree(int(state.range(0)), 0, kFreeForm);
    Run(state, *tree);
}
BENCHMARK(BM_FreeFormBoxes)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace
