#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <deque>
#include <set>
#include <thread>
#include <vector>

#include "core/FixedBlockPool.h"

namespace {

using ywx::CFixedBlockPool;

struct SPoolTaken {
    void* object;
    std::size_t bytes;
};

// Fills an object with a pattern of its own, so that two objects that overlap show.
void FillPoolObject(const SPoolTaken& taken, int seed)
{
    std::memset(taken.object, seed & 0xFF, taken.bytes);
}

bool PoolObjectHolds(const SPoolTaken& taken, int seed)
{
    const auto* bytes = static_cast<const unsigned char*>(taken.object);
    for (std::size_t i = 0; i < taken.bytes; ++i) {
        if (bytes[i] != static_cast<unsigned char>(seed & 0xFF)) {
            return false;
        }
    }
    return true;
}

TEST(DataObjectPool, ObjectsOfManySlabsAreDistinctAlignedAndComeBack)
{
    CFixedBlockPool pool;
    // Sizes of the model's objects and the edges of the pooled range; enough of each to fill
    // several slabs.
    const std::size_t sizes[] = {1, 16, 17, 72, 128, 632, CFixedBlockPool::kLargest};
    std::vector<SPoolTaken> taken;
    for (std::size_t bytes : sizes) {
        const std::size_t count = 3 * CFixedBlockPool::kSlabBytes / ((bytes + 15) / 16 * 16) + 5;
        for (std::size_t i = 0; i < count; ++i) {
            taken.push_back({pool.Allocate(bytes), bytes});
        }
    }
    std::set<void*> distinct;
    for (size_t i = 0; i < taken.size(); ++i) {
        ASSERT_NE(taken[i].object, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(taken[i].object) % CFixedBlockPool::kGrain, 0u);
        distinct.insert(taken[i].object);
        FillPoolObject(taken[i], static_cast<int>(i));
    }
    EXPECT_EQ(distinct.size(), taken.size());
    for (size_t i = 0; i < taken.size(); ++i) {
        ASSERT_TRUE(PoolObjectHolds(taken[i], static_cast<int>(i))) << "object " << i;
    }
    EXPECT_EQ(pool.LiveObjects(), taken.size());
    EXPECT_GE(pool.SlabBytes(), 3 * std::size(sizes) * CFixedBlockPool::kSlabBytes);

    // Every other object back first, then the rest: slabs with room are taken from again, and
    // only one empty slab per size stays.
    for (size_t i = 0; i < taken.size(); i += 2) {
        pool.Free(taken[i].object, taken[i].bytes);
    }
    for (size_t i = 1; i < taken.size(); i += 2) {
        ASSERT_TRUE(PoolObjectHolds(taken[i], static_cast<int>(i))) << "object " << i;
    }
    for (size_t i = 1; i < taken.size(); i += 2) {
        pool.Free(taken[i].object, taken[i].bytes);
    }
    EXPECT_EQ(pool.LiveObjects(), 0u);
    // 1 and 16 bytes share a size: six sizes in all.
    EXPECT_LE(pool.SlabBytes(), 6 * CFixedBlockPool::kSlabBytes);

    // Slabs given back serve the next ones, of another size too.
    std::vector<SPoolTaken> again;
    for (std::size_t i = 0; i < taken.size() / 2; ++i) {
        again.push_back({pool.Allocate(48), 48});
        FillPoolObject(again.back(), static_cast<int>(i));
    }
    for (size_t i = 0; i < again.size(); ++i) {
        ASSERT_TRUE(PoolObjectHolds(again[i], static_cast<int>(i))) << "object " << i;
        pool.Free(again[i].object, again[i].bytes);
    }
    EXPECT_EQ(pool.LiveObjects(), 0u);
}

// With the fine grain a size is rounded up only to the fine grain: blocks of sizes that the
// default grain does not divide sit that close together, while sizes it divides keep its
// alignment. Objects come back by size and without it.
TEST(DataObjectPool, AFineGrainPoolPacksOddSizesAndKeepsEvenOnesAligned)
{
    CFixedBlockPool pool(CFixedBlockPool::kFineGrain);
    struct SSizeCase {
        std::size_t bytes;
        std::size_t step;       // distance between blocks taken one after another
        std::size_t alignment;  // that every block keeps
    };
    const SSizeCase cases[] = {
        {1, 8, 8},
        {8, 8, 8},
        {20, 24, 8},
        {72, 72, 8},
        {96, 96, CFixedBlockPool::kGrain},
        {536, 536, 8},
        {CFixedBlockPool::kLargest, CFixedBlockPool::kLargest, CFixedBlockPool::kGrain},
    };
    std::vector<SPoolTaken> taken;
    for (const SSizeCase& sizeCase : cases) {
        SCOPED_TRACE(sizeCase.bytes);
        void* first = pool.Allocate(sizeCase.bytes);
        void* second = pool.Allocate(sizeCase.bytes);
        EXPECT_EQ(
            reinterpret_cast<std::uintptr_t>(second) - reinterpret_cast<std::uintptr_t>(first),
            sizeCase.step);
        taken.push_back({first, sizeCase.bytes});
        taken.push_back({second, sizeCase.bytes});
        // Enough more to fill a few slabs.
        const std::size_t count = 3 * CFixedBlockPool::kSlabBytes / sizeCase.step;
        for (std::size_t i = 0; i < count; ++i) {
            taken.push_back({pool.Allocate(sizeCase.bytes), sizeCase.bytes});
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(taken.back().object) % sizeCase.alignment,
                      0u);
        }
    }
    std::set<void*> distinct;
    for (size_t i = 0; i < taken.size(); ++i) {
        distinct.insert(taken[i].object);
        FillPoolObject(taken[i], static_cast<int>(i));
    }
    EXPECT_EQ(distinct.size(), taken.size());
    for (size_t i = 0; i < taken.size(); ++i) {
        ASSERT_TRUE(PoolObjectHolds(taken[i], static_cast<int>(i))) << "object " << i;
        if (i % 2 == 0) {
            pool.Free(taken[i].object, taken[i].bytes);
        } else {
            pool.FreeUnsized(taken[i].object);
        }
    }
    EXPECT_EQ(pool.LiveObjects(), 0u);
    // One empty slab per size stays.
    EXPECT_LE(pool.SlabBytes(), std::size(cases) * CFixedBlockPool::kSlabBytes);
}

TEST(DataObjectPool, AGivenBackObjectIsTakenAgainAndLargeOnesBypassThePool)
{
    CFixedBlockPool pool;
    void* first = pool.Allocate(72);
    void* second = pool.Allocate(72);
    pool.Free(first, 72);
    EXPECT_EQ(pool.Allocate(72), first);
    // Another size has a list of its own.
    void* other = pool.Allocate(128);
    EXPECT_NE(other, first);
    EXPECT_NE(other, second);
    EXPECT_EQ(pool.LiveObjects(), 3u);

    const std::size_t slabs = pool.SlabBytes();
    void* large = pool.Allocate(CFixedBlockPool::kLargest + 1);
    ASSERT_NE(large, nullptr);
    std::memset(large, 0x5A, CFixedBlockPool::kLargest + 1);
    EXPECT_EQ(pool.LiveObjects(), 3u);
    EXPECT_EQ(pool.SlabBytes(), slabs);
    pool.Free(large, CFixedBlockPool::kLargest + 1);

    pool.Free(first, 72);
    pool.Free(second, 72);
    pool.Free(other, 128);
    pool.Free(nullptr, 72);
    EXPECT_EQ(pool.LiveObjects(), 0u);

    // Without the size: a slab's object goes back to its slab, any other to the heap.
    void* small = pool.Allocate(72);
    void* big = pool.Allocate(CFixedBlockPool::kLargest + 16);
    EXPECT_EQ(pool.LiveObjects(), 1u);
    pool.FreeUnsized(small);
    pool.FreeUnsized(big);
    pool.FreeUnsized(nullptr);
    EXPECT_EQ(pool.LiveObjects(), 0u);
    EXPECT_EQ(pool.Allocate(72), small);
    pool.Free(small, 72);
}

TEST(DataObjectPool, RegionsThatEmptyAreCutAgain)
{
    CFixedBlockPool pool;
    // More slabs of one size than a region holds, given back in two orders, and taken again.
    constexpr std::size_t kBytes = CFixedBlockPool::kLargest;
    const std::size_t perSlab = CFixedBlockPool::kSlabBytes / kBytes - 1;
    const std::size_t count = 150 * perSlab;
    for (bool backwards : {false, true}) {
        std::vector<SPoolTaken> taken;
        for (std::size_t i = 0; i < count; ++i) {
            taken.push_back({pool.Allocate(kBytes), kBytes});
            FillPoolObject(taken.back(), static_cast<int>(i));
        }
        EXPECT_GE(pool.SlabBytes(), 150 * CFixedBlockPool::kSlabBytes);
        for (std::size_t n = 0; n < count; ++n) {
            const std::size_t i = backwards ? count - 1 - n : n;
            ASSERT_TRUE(PoolObjectHolds(taken[i], static_cast<int>(i))) << "object " << i;
            pool.Free(taken[i].object, kBytes);
        }
        EXPECT_EQ(pool.LiveObjects(), 0u);
        EXPECT_LE(pool.SlabBytes(), CFixedBlockPool::kSlabBytes);
    }
}

TEST(DataObjectPool, ThreadsTakeAndGiveBackAtOnce)
{
    CFixedBlockPool pool;
    constexpr int kThreads = 4;
    constexpr int kRounds = 20000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&pool, t] {
            std::deque<SPoolTaken> mine;
            for (int i = 0; i < kRounds; ++i) {
                const std::size_t bytes = 16 * static_cast<std::size_t>(1 + (i + t) % 8);
                mine.push_back({pool.Allocate(bytes), bytes});
                FillPoolObject(mine.back(), t);
                // Give back some on the way, so that slabs empty and fill while others work.
                if (i % 3 == 2) {
                    pool.Free(mine.front().object, mine.front().bytes);
                    mine.pop_front();
                }
            }
            for (const SPoolTaken& taken : mine) {
                EXPECT_TRUE(PoolObjectHolds(taken, t));
                pool.Free(taken.object, taken.bytes);
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(pool.LiveObjects(), 0u);
}

// A pool that grows through many regions (mapped several at a time) hands out every object
// once, and once all are back it serves as many again from the slabs it holds.
TEST(DataObjectPool, APoolGrownThroughManyRegionsServesItsSlabsAgain)
{
    CFixedBlockPool pool;
    constexpr std::size_t kBytes = CFixedBlockPool::kLargest;
    // About 48 MB: a dozen regions of 4 MB, more than the first few mappings hold.
    constexpr std::size_t kCount = (std::size_t(48) << 20) / kBytes;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        std::vector<SPoolTaken> taken;
        taken.reserve(kCount);
        for (std::size_t i = 0; i < kCount; ++i) {
            taken.push_back({pool.Allocate(kBytes), kBytes});
            FillPoolObject(taken.back(), static_cast<int>(i));
        }
        const std::size_t held = pool.SlabBytes();
        EXPECT_GE(held, kCount * kBytes);
        for (std::size_t i = 0; i < kCount; ++i) {
            ASSERT_TRUE(PoolObjectHolds(taken[i], static_cast<int>(i))) << "object " << i;
        }
        for (const SPoolTaken& t : taken) {
            pool.Free(t.object, t.bytes);
        }
        EXPECT_EQ(pool.LiveObjects(), 0u);
        EXPECT_LE(pool.SlabBytes(), CFixedBlockPool::kSlabBytes);
    }
}

}  // namespace
