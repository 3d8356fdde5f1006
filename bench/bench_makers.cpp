// The tree layout end to end on generated outlines (build the maker tree, arrange, connect,
// place, route, free) at 1,000 to 100,000 boxes, for the arrangements in rows and columns:
// - multi-column and banding branches holding a tenth of the boxes (or the whole chart) in a tree
//   of fan-out 4, and every tenth box free-form;
// - one column, box lists and assistants' groups holding a tenth of the boxes, the rest a tree
//   whose branches cycle through the one-column, box-list and tree arrangements, every seventh
//   box with an assistants' group;
// - a chain of nested free-form boxes, each the only child of the one before.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "../tests/layout/FakeOutline.h"
#include "BenchContourTree.h"
#include "layout/makers/CLayoutMaker.h"

using qvtest::CFakeContour;
using qvtest::CFakeOutline;

namespace {

using CBenchTree = qvbench::CBenchContourTree;

void Run(benchmark::State& state, CBenchTree& tree)
{
    CFakeOutline outline;
    outline.root = tree.root.get();
    // One run before timing: the first run of a size pays the page faults of its pool.
    nsLayout::RunLayout(&outline, true, nullptr).reset();
    tree.ClearSegments();
    tree.TimeLayouts(state, outline);
}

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

// columnCode: the arrangement of the long column (an assistant code makes it the root's
// assistants' group).
std::unique_ptr<CBenchTree> BuildChart(int count, int columnCode)
{
    auto chart = std::make_unique<CBenchTree>();
    chart->root = std::make_unique<CFakeContour>(1.5, 0.5);
    CFakeContour* root = chart->root.get();
    root->spacing.topSpacing = 0.1;
    root->spacing.bottomSpacing = 0.1;
    root->spacing.horizSpacing = 0.2;
    root->spacing.vertSpacing = 0.1;
    root->spacing.grpDistance = 0.2;
    root->groupFrameThickness = 2.0 / 144;
    chart->boxes.push_back(root);
    const bool assistants = (columnCode & 0x1F) == 21;
    CFakeContour* column = root->Add(assistants ? 0.0 : 1.0, assistants ? 0.0 : 0.5);
    column->group = assistants;
    column->code = columnCode;
    chart->boxes.push_back(column);
    int made = 2;
    for (; made < count / 10; ++made) {
        chart->boxes.push_back(column->Add(made % 2 == 0 ? 1.0 : 1.4, 0.5));
    }
    const int codes[] = {10, 13, 16, 18, 0, 11, 19, 23, 14};
    const int assistantCodes[] = {21, 53, 85, 117, 149, 181, 213, 245};
    std::vector<CFakeContour*> open{root};
    size_t next = 0;
    int branch = 0;
    while (made < count && next < open.size()) {
        CFakeContour* parent = open[next++];
        parent->code = parent == root ? 0 : codes[branch % 9];
        if (branch % 7 == 3 && made + 3 <= count) {
            CFakeContour* group = parent->Add(0, 0);
            group->group = true;
            group->code = assistantCodes[branch % 8];
            chart->boxes.push_back(group);
            for (int i = 0; i < 2; ++i) {
                chart->boxes.push_back(group->Add(1.0, 0.5));
            }
            made += 3;
        }
        ++branch;
        for (int i = 0; i < 5 && made < count; ++i, ++made) {
            CFakeContour* c = parent->Add(i % 2 == 0 ? 1.0 : 1.6, 0.5);
            chart->boxes.push_back(c);
            open.push_back(c);
        }
    }
    return chart;
}

void BM_Arrangements(benchmark::State& state, int columnCode)
{
    auto chart = BuildChart(int(state.range(0)), columnCode);
    Run(state, *chart);
}

// The column's arrangement: one column, box list, superior box, and the root's assistants in one
// column, in a box list, in two columns and beside the root on its line.
#define QV_COLUMN_BENCH(name, code)                \
    BENCHMARK_CAPTURE(BM_Arrangements, name, code) \
        ->RangeMultiplier(10)                      \
        ->Range(1000, 100000)                      \
        ->Unit(benchmark::kMillisecond)            \
        ->Complexity(benchmark::oN)
QV_COLUMN_BENCH(one_column, 10);
QV_COLUMN_BENCH(box_list, 16);
QV_COLUMN_BENCH(superior_box, 19);
QV_COLUMN_BENCH(assistants_one_column, 53);
QV_COLUMN_BENCH(assistants_box_list, 117);
QV_COLUMN_BENCH(assistants_two_columns, 85);
QV_COLUMN_BENCH(line_assistants, 149);

// count free-form boxes nested in one chain below the root.
std::unique_ptr<CBenchTree> BuildFreeFormChain(int count)
{
    auto tree = std::make_unique<CBenchTree>();
    tree->root = std::make_unique<CFakeContour>(1.0, 0.5);
    nsLayout::BranchSpacing& s = tree->root->spacing;
    s.topSpacing = 0.1;
    s.bottomSpacing = 0.1;
    s.horizSpacing = 0.2;
    s.vertSpacing = 0.1;
    tree->boxes.reserve(size_t(count));
    tree->boxes.push_back(tree->root.get());
    while (int(tree->boxes.size()) < count) {
        CFakeContour* c = tree->boxes.back()->Add(1.0, 0.5);
        c->freeForm = true;
        tree->boxes.push_back(c);
    }
    return tree;
}

void BM_NestedFreeFormChain(benchmark::State& state)
{
    auto tree = BuildFreeFormChain(int(state.range(0)));
    Run(state, *tree);
}
BENCHMARK(BM_NestedFreeFormChain)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace
