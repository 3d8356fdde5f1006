// The memory of a layout run: makers and contour segments come from one pool that lasts as long
// as anything taken from it, reuses freed chunks within the run and is gone with the last one.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "layout/FakeOutline.h"
#include "layout/makers/CEmptyMaker.h"
#include "layout/makers/CLayoutMaker.h"
#include "layout/makers/CLayoutRects.h"
#include "layout/makers/CVTreeMaker.h"
#include "layout/makers/MakerPool.h"

using namespace nsLayout;
using qvtest::CFakeContour;
using qvtest::CFakeOutline;

namespace {

std::unique_ptr<CLayoutMaker> LayOut(CFakeContour& root)
{
    CFakeOutline outline;
    outline.root = &root;
    return RunLayout(&outline, true, nullptr);
}

TEST(MakerPoolTest, PoolOutlivesItsRunUntilTheLastObjectGoes)
{
    const size_t before = CMakerPool::LivePools();
    CFakeContour box;
    // A maker made outside any run lives on the general heap and can join a pooled tree.
    auto outsider = std::make_unique<CVTreeMaker>(&box, 0);
    std::unique_ptr<CLayoutMaker> kept;
    {
        const CMakerPool::CScope scope;
        CMakerPool* pool = scope.Get();
        EXPECT_EQ(CMakerPool::Current(), pool);
        EXPECT_EQ(CMakerPool::LivePools(), before + 1);
        kept = std::make_unique<CVTreeMaker>(&box, 0);
        const size_t withKept = pool->LiveCount();
        auto dropped = std::make_unique<CVTreeMaker>(&box, 0);
        EXPECT_GT(pool->LiveCount(), withKept);
        const void* freed = dropped.get();
        dropped.reset();
        EXPECT_EQ(pool->LiveCount(), withKept);
        // The freed chunk is the next one of its size.
        auto again = std::make_unique<CVTreeMaker>(&box, 0);
        EXPECT_EQ(static_cast<const void*>(again.get()), freed);
        kept->AddChild(std::move(outsider));
        kept->AddChild(std::move(again));
    }
    EXPECT_EQ(CMakerPool::Current(), nullptr);
    // The run is closed; the tree it made still holds its pool.
    EXPECT_EQ(CMakerPool::LivePools(), before + 1);
    kept.reset();
    EXPECT_EQ(CMakerPool::LivePools(), before);
}

TEST(MakerPoolTest, ScopesNest)
{
    const CMakerPool::CScope outer;
    {
        const CMakerPool::CScope inner;
        EXPECT_EQ(CMakerPool::Current(), inner.Get());
        EXPECT_NE(inner.Get(), outer.Get());
    }
    EXPECT_EQ(CMakerPool::Current(), outer.Get());
}

// A contour made during a run keeps the run's pool, even empty and after every maker is gone;
// a copy lives on the default resource.
TEST(MakerPoolTest, ContoursHoldTheirPool)
{
    const size_t before = CMakerPool::LivePools();
    std::unique_ptr<CLayoutRects> empty;
    std::unique_ptr<CLayoutRects> filled;
    {
        const CMakerPool::CScope scope;
        empty = std::make_unique<CLayoutRects>();
        filled = std::make_unique<CLayoutRects>();
        filled->AddRect(CRect{0, 0, 10, 10});
    }
    EXPECT_EQ(CMakerPool::LivePools(), before + 1);
    const CLayoutRects copy(*filled);
    CLayoutRects moved(std::move(*filled));
    filled.reset();
    empty->AddRect(CRect{0, 0, 5, 5});
    empty->AddRect(CRect{0, 5, 8, 20});
    moved.MergeShifted(*empty, 20, 0, true);
    empty.reset();
    EXPECT_EQ(CMakerPool::LivePools(), before + 1);
    EXPECT_EQ(moved.GetRect(), (CRect{0, 0, 28, 20}));
    EXPECT_EQ(copy.GetRect(), (CRect{0, 0, 10, 10}));
    moved = CLayoutRects();
    moved.Reset();
    EXPECT_EQ(CMakerPool::LivePools(), before + 1);  // moved still holds it
}

// Every size and alignment a container may ask for: chunks are aligned, distinct and fully
// usable, whether they come from the blocks or, when large or over-aligned, from the heap.
TEST(MakerPoolTest, AllocationsOfEverySizeAndAlignment)
{
    const CMakerPool::CScope scope;
    std::pmr::memory_resource* pool = scope.Get();
    struct CChunk {
        void* p;
        size_t bytes;
        size_t alignment;
    };
    std::vector<CChunk> chunks;
    for (size_t bytes : {size_t(0), size_t(1), size_t(16), size_t(17), size_t(48), size_t(1024),
                         size_t(1025), size_t(100000)}) {
        for (size_t alignment : {size_t(1), size_t(8), size_t(16), size_t(64)}) {
            for (int copy = 0; copy < 3; ++copy) {
                void* p = pool->allocate(bytes, alignment);
                ASSERT_NE(p, nullptr);
                EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % alignment, 0u);
                std::memset(p, int(chunks.size() & 0xFF), bytes);
                chunks.push_back({p, bytes, alignment});
            }
        }
    }
    for (size_t i = 0; i < chunks.size(); ++i) {
        const auto* bytes = static_cast<const unsigned char*>(chunks[i].p);
        for (size_t k = 0; k < chunks[i].bytes; ++k) {
            ASSERT_EQ(bytes[k], i & 0xFF) << "chunk " << i << " overwritten";
        }
    }
    EXPECT_EQ(scope.Get()->LiveCount(), chunks.size() + 1);
    for (const CChunk& chunk : chunks) {
        pool->deallocate(chunk.p, chunk.bytes, chunk.alignment);
    }
    EXPECT_EQ(scope.Get()->LiveCount(), 1u);
}

// A maker's child list keeps its makers in order through growth and removal, inside a run (its
// array from the pool, given back with the tree) and outside one (from the general heap).
TEST(MakerPoolTest, ChildListsKeepOrderThroughGrowthAndRemoval)
{
    CFakeContour box;
    std::vector<CFakeContour> childBoxes(40);
    for (const bool inRun : {true, false}) {
        SCOPED_TRACE(inRun ? "in a run" : "outside a run");
        std::unique_ptr<CMakerPool::CScope> scope;
        if (inRun) {
            scope = std::make_unique<CMakerPool::CScope>();
        }
        const size_t live = inRun ? scope->Get()->LiveCount() : 0;
        auto parent = std::make_unique<CVTreeMaker>(&box, 0);
        for (CFakeContour& child : childBoxes) {
            parent->AddChild(std::make_unique<CEmptyMaker>(&child, 0));
        }
        // Out of the middle, then the first and the last.
        std::vector<CFakeContour*> expected;
        for (CFakeContour& child : childBoxes) {
            expected.push_back(&child);
        }
        for (const int index : {17, 0, 37}) {
            std::unique_ptr<CLayoutMaker> taken = parent->ReleaseChildAt(index);
            EXPECT_EQ(taken->GetContour(), expected[size_t(index)]);
            expected.erase(expected.begin() + index);
        }
        ASSERT_EQ(parent->GetChildCount(), int(expected.size()));
        for (int i = 0; i < parent->GetChildCount(); ++i) {
            EXPECT_EQ(parent->GetChild(i)->GetContour(), expected[size_t(i)]);
            EXPECT_EQ(parent->GetChild(i)->GetIndex(), i);
        }
        EXPECT_EQ(CMakerPool::OwnerOf(parent.get()), inRun ? scope->Get() : nullptr);
        parent.reset();
        if (inRun) {
            EXPECT_EQ(scope->Get()->LiveCount(), live);
        }
    }
}

// Runs one after another reuse nothing stale: each tree has its own pool, gone with the tree,
// and a branch taken out of a tree keeps its memory after the rest is destroyed.
TEST(MakerPoolTest, RepeatedRunsAndADetachedBranch)
{
    const size_t before = CMakerPool::LivePools();
    CFakeContour root(1.0, 0.5);
    root.spacing.horizSpacing = 0.5;
    root.Add()->Add();
    root.Add();
    std::vector<double> first;
    for (int run = 0; run < 3; ++run) {
        auto maker = LayOut(root);
        ASSERT_NE(maker, nullptr);
        EXPECT_EQ(CMakerPool::LivePools(), before + 1);
        std::vector<double> rects;
        for (const auto& child : root.children) {
            rects.insert(rects.end(), child->rect, child->rect + 4);
        }
        if (run == 0) {
            first = rects;
        }
        EXPECT_EQ(rects, first);
        for (CFakeContour* b : {&root, root.children[0].get(), root.children[1].get()}) {
            b->segments.clear();
        }
    }
    EXPECT_EQ(CMakerPool::LivePools(), before);
    // The blocks of the finished runs wait for the next one, which takes them.
    const size_t spare = CMakerPool::SpareBytes();
    EXPECT_GT(spare, 0u);
    EXPECT_LE(spare, CMakerPool::kSpareLimit);

    auto maker = LayOut(root);
    EXPECT_LT(CMakerPool::SpareBytes(), spare);
    std::unique_ptr<CLayoutMaker> branch = maker->ReleaseChildAt(0);
    const CRect box = branch->GetBoxRect();
    maker.reset();
    EXPECT_EQ(CMakerPool::LivePools(), before + 1);
    EXPECT_EQ(branch->GetBoxRect(), box);
    EXPECT_EQ(branch->GetChildCount(), 1);
    EXPECT_FALSE(branch->GetChild(0)->GetBoxBounds().IsEmpty());
    // The last pool to go leaves exactly its own blocks.
    const size_t used = CMakerPool::OwnerOf(branch.get())->ReservedBytes();
    branch.reset();
    EXPECT_EQ(CMakerPool::LivePools(), before);
    EXPECT_EQ(CMakerPool::SpareBytes(), used);
}

// A chart's layout is an annotation run followed by a larger arranging run: the blocks that
// the smaller run leaves untaken wait for the next run, and go back only when a second run in a
// row does without them (a small chart after a large one).
TEST(MakerPoolTest, SpareBlocksOutlastOneSmallerRun)
{
    CFakeContour small(1.0, 0.5);
    CFakeContour big(1.0, 0.5);
    std::vector<CFakeContour*> boxes{&big};
    for (size_t i = 1; i < 3000; ++i) {
        boxes.push_back(boxes[(i - 1) / 4]->Add());
    }
    auto reservedBy = [&](CFakeContour& root) {
        auto maker = LayOut(root);
        const size_t bytes = CMakerPool::OwnerOf(maker.get())->ReservedBytes();
        maker.reset();
        for (CFakeContour* b : boxes) {
            b->segments.clear();
        }
        return bytes;
    };
    // Whatever earlier runs left goes after two small runs.
    reservedBy(small);
    reservedBy(small);
    const size_t smallBytes = reservedBy(small);
    EXPECT_EQ(CMakerPool::SpareBytes(), smallBytes);
    const size_t bigBytes = reservedBy(big);
    ASSERT_GT(bigBytes, smallBytes);
    EXPECT_EQ(CMakerPool::SpareBytes(), bigBytes);
    EXPECT_EQ(reservedBy(small), smallBytes);
    EXPECT_EQ(CMakerPool::SpareBytes(), bigBytes);
    // All of it from the spares, which may be more than it needs: a run on fresh blocks takes
    // each next one before it needs it.
    EXPECT_LE(reservedBy(big), bigBytes);
    EXPECT_EQ(reservedBy(small), smallBytes);
    EXPECT_EQ(reservedBy(small), smallBytes);
    EXPECT_EQ(CMakerPool::SpareBytes(), smallBytes);
    // Given back on request, the spares leave a next run to take fresh blocks.
    CMakerPool::ReleaseSpares();
    EXPECT_EQ(CMakerPool::SpareBytes(), 0u);
    EXPECT_EQ(reservedBy(big), bigBytes);
}

// A run that fills fresh blocks of every size takes each next block ahead of its use: every chunk
// still holds what was written to it, the blocks taken ahead are used, not piled up, and the
// finished run leaves all of them for the next.
TEST(MakerPoolTest, FreshBlocksTakenAheadAreUsedInTurn)
{
    CMakerPool::ReleaseSpares();
    std::vector<std::pair<unsigned char*, size_t>> chunks;
    size_t used = 0;
    size_t reserved = 0;
    {
        const CMakerPool::CScope scope;
        std::pmr::memory_resource* pool = scope.Get();
        for (size_t i = 0; used < (size_t(24) << 20); ++i) {
            const size_t bytes = 16 * (1 + i % 64);
            auto* p = static_cast<unsigned char*>(pool->allocate(bytes, 16));
            std::memset(p, int(i & 0xFF), bytes);
            chunks.emplace_back(p, bytes);
            used += bytes;
        }
        for (size_t i = 0; i < chunks.size(); ++i) {
            ASSERT_EQ(chunks[i].first[0], i & 0xFF) << "chunk " << i;
            ASSERT_EQ(chunks[i].first[chunks[i].second - 1], i & 0xFF) << "chunk " << i;
        }
        reserved = scope.Get()->ReservedBytes();
        // At most the current block's unused end and one block ahead (4 MiB each) beyond use.
        EXPECT_LT(reserved, used + (size_t(8) << 20));
        // Every block after the first ones large enough to be handed out a half at a time was
        // made ready ahead, the ones taken ahead included: none is touched first by the run.
        const CMakerPool& made = *scope.Get();
        EXPECT_GE(made.BlockCount(), 8u);
        EXPECT_GE(made.BlocksTakenAhead() + 4, made.BlockCount());
        for (const auto& [p, bytes] : chunks) {
            pool->deallocate(p, bytes, 16);
        }
    }
    EXPECT_EQ(CMakerPool::SpareBytes(), reserved);
    CMakerPool::ReleaseSpares();
}

}  // namespace
