// The box tree at 1,000 to 100,000 boxes: building it, walking every box, moving the whole tree
// and deleting it, for fan-outs 1 (one deep chain) to 8; and bringing 100,000 children whose
// model order was reversed back into order.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "boxes/CQVBox.h"
#include "core/XIterator.h"
#include "model/PositionCodes.h"
#include "model/XChPosition.h"

using namespace ywx;

namespace {

// A position with only what the tree reads: its kind and its children in model order.
class CBenchPosition final : public CObj, public XChPosition {
public:
    int AddRef() override { return CObj::AddRef(); }
    int Release() override { return CObj::Release(); }
    int32_t GetLinkKind() override { return kLinkSubordinate; }
    // Builds a new list on each call, so a caller sees the order children has at that moment;
    // BM_BoxTreeSyncReversedChildren relies on this when it swaps the vector.
    void GetChildren(XPtr<XIterator>& out) override
    {
        XPtr<CStdListIterator> list(new CStdListIterator);
        for (const XPtr<CBenchPosition>& child : children) {
            list->Add(static_cast<XChPosition*>(child.Get()));
        }
        list->Reset();
        out = XPtr<XIterator>::Cast(list.Root());
    }
    std::vector<XPtr<CBenchPosition>> children;
};

// count boxes, breadth first, each with up to fanOut children; fan-out 1 is a chain.
std::unique_ptr<CQVGroupBox> BuildTree(int count, int fanOut)
{
    // Neither chart nor position is given, so the tree benchmarks run without a model behind the
    // boxes.
    auto root = std::make_unique<CQVBox>(nullptr, nullptr, nullptr, 1);
    std::vector<CQVGroupBox*> boxes{root.get()};
    boxes.reserve(static_cast<size_t>(count));
    size_t parent = 0;
    for (int i = 1; i < count; ++i) {
        // parent only moves forward, which fills the tree level by level: with a fan-out of 2,
        // boxes 1 and 2 go under box 0, and 3 and 4 under box 1.
        if (boxes[parent]->GetChildCount() == fanOut) {
            ++parent;
        }
        boxes.push_back(new CQVBox(nullptr, boxes[parent], nullptr, 1));
    }
    return root;
}

// The context must point to an int64_t, as the cast cannot check it; the caller sets it to zero
// before each walk.
void Count(CQVGroupBox*, void* context)
{
    ++*static_cast<int64_t*>(context);
}

void BM_BoxTreeBuild(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const int fanOut = static_cast<int>(state.range(1));
    for (auto _ : state) {
        std::unique_ptr<CQVGroupBox> root = BuildTree(count, fanOut);
        benchmark::DoNotOptimize(root.get());
        state.PauseTiming();
        // Deleting is kept out of the build time; BM_BoxTreeDelete times it on its own.
        root.reset();
        state.ResumeTiming();
    }
    state.SetComplexityN(count);
}

void BM_BoxTreeForEachBox(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const std::unique_ptr<CQVGroupBox> root = BuildTree(count, static_cast<int>(state.range(1)));
    for (auto _ : state) {
        int64_t visited = 0;
        root->ForEachBox(&Count, kWalkHidden | kWalkCollapsed | kWalkInner, &visited);
        benchmark::DoNotOptimize(visited);
    }
    state.SetComplexityN(count);
}

void BM_BoxTreeOffsetBy(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const std::unique_ptr<CQVGroupBox> root = BuildTree(count, static_cast<int>(state.range(1)));
    for (auto _ : state) {
        // The same tree moves on with every iteration, by 500 and -250 after 1,000 of them. Both
        // steps are exact binary fractions, so rounding does not creep in over such distances.
        root->OffsetBy(0.5, -0.25);
    }
    state.SetComplexityN(count);
}

void BM_BoxTreeDelete(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const int fanOut = static_cast<int>(state.range(1));
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<CQVGroupBox> root = BuildTree(count, fanOut);
        state.ResumeTiming();
        // Leaves root empty, so the end of the loop body has nothing more to delete.
        root.reset();
    }
    state.SetComplexityN(count);
}

void TreeArgs(benchmark::internal::Benchmark* benchmark)
{
    // Every size is paired with every fan-out, 12 runs in all; range(0) is the box count and
    // range(1) the fan-out.
    benchmark->ArgsProduct({{1000, 10000, 100000}, {1, 2, 4, 8}})
        ->ArgNames({"boxes", "fanOut"})
        ->Unit(benchmark::kMillisecond);
}

void BM_BoxTreeSyncReversedChildren(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    XPtr<CBenchPosition> parent(new CBenchPosition);
    parent->children.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        parent->children.emplace_back(new CBenchPosition);
    }
    // Declared after parent, so the boxes are gone before the positions they point to are
    // released.
    CQVBox root(nullptr, nullptr, parent.Get(), 1);
    for (const XPtr<CBenchPosition>& child : parent->children) {
        new CQVBox(nullptr, &root, child.Get(), 2);
    }
    for (auto _ : state) {
        state.PauseTiming();
        // Reverses the current order each time, so every timed call finds the children fully out
        // of order: 1 2 3 becomes 3 2 1, then 1 2 3 again. Reversing only once before the loop
        // would leave later iterations with nothing to sort.
        std::vector<XPtr<CBenchPosition>> reversed(parent->children.rbegin(),
                                                   parent->children.rend());
        parent->children = reversed;
        state.ResumeTiming();
        root.SyncChildOrder();
    }
    state.SetComplexityN(count);
}

}  // namespace

BENCHMARK(BM_BoxTreeBuild)->Apply(TreeArgs);
BENCHMARK(BM_BoxTreeForEachBox)->Apply(TreeArgs);
BENCHMARK(BM_BoxTreeOffsetBy)->Apply(TreeArgs);
BENCHMARK(BM_BoxTreeDelete)->Apply(TreeArgs);
// Complexity() fits the times of the three sizes against the count passed to SetComplexityN, which
// shows whether the cost grows faster than the number of children.
BENCHMARK(BM_BoxTreeSyncReversedChildren)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
