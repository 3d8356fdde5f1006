#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "boxes/content/CQVBoxLayoutInfo.h"
#include "boxes/content/ContentPool.h"

namespace {

using namespace ywx;

TEST(ContentPool, ObjectsComeBackBySizeAndTheBlocksGoWithTheLast)
{
    ASSERT_EQ(CountContentObjects(), 0u);
    // Objects of one size do not overlap and keep what is written into them.
    std::vector<void*> small;
    for (int i = 0; i < 500; ++i) {
        void* p = AllocateContentObject(40);
        std::memset(p, i & 0xff, 40);
        small.push_back(p);
    }
    for (int i = 0; i < 500; ++i) {
        EXPECT_EQ(static_cast<unsigned char*>(small[static_cast<size_t>(i)])[39], i & 0xff);
    }
    EXPECT_GT(ContentPoolBytes(), 500u * 40u);
    // A freed object is taken again for its size, not for another.
    void* freed = small.back();
    small.pop_back();
    FreeContentObject(freed, 40);
    void* other = AllocateContentObject(200);
    EXPECT_NE(other, freed);
    EXPECT_EQ(AllocateContentObject(33), freed);
    small.push_back(freed);
    // Larger objects come from the general heap and go back to it.
    void* large = AllocateContentObject(4096);
    std::memset(large, 1, 4096);
    FreeContentObject(large, 4096);
    EXPECT_EQ(CountContentObjects(), 501u);

    FreeContentObject(other, 200);
    for (void* p : small) {
        FreeContentObject(p, 40);
    }
    EXPECT_EQ(CountContentObjects(), 0u);
    EXPECT_EQ(ContentPoolBytes(), 0u);
}

TEST(ContentPool, SizesGoUpInStepsOfTheAlignment)
{
    ASSERT_EQ(CountContentObjects(), 0u);
    // Sizes one step apart take slots of their own, each aligned for the pooled classes.
    void* a = AllocateContentObject(40);
    void* b = AllocateContentObject(48);
    void* c = AllocateContentObject(41);
    for (void* p : {a, b, c}) {
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % kContentAlignment, 0u);
    }
    std::memset(a, 1, 40);
    std::memset(b, 2, 48);
    std::memset(c, 3, 41);
    EXPECT_EQ(static_cast<unsigned char*>(a)[39], 1);
    EXPECT_EQ(static_cast<unsigned char*>(b)[0], 2);
    FreeContentObject(a, 40);
    // A freed slot goes to its own size again, not to the next step.
    void* d = AllocateContentObject(48);
    EXPECT_NE(d, a);
    EXPECT_EQ(AllocateContentObject(36), a);
    FreeContentObject(a, 36);
    FreeContentObject(b, 48);
    FreeContentObject(c, 41);
    FreeContentObject(d, 48);
    EXPECT_EQ(CountContentObjects(), 0u);
}

TEST(ContentPool, ThreadsWithStoresOfTheirOwnTakeObjectsThatDoNotOverlap)
{
    ASSERT_EQ(CountContentObjects(), 0u);
    // More objects than a block holds, on threads that take them side by side, runs at a time.
    constexpr int kThreads = 3;
    constexpr size_t kObjects = 3000;
    constexpr size_t kBytes = 40;
    std::vector<std::vector<void*>> taken(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&taken, t] {
            const CContentThreadCache store;
            std::vector<void*>& mine = taken[static_cast<size_t>(t)];
            for (size_t i = 0; i < kObjects; ++i) {
                void* p = AllocateContentObject(kBytes);
                std::memset(p, t + 1, kBytes);
                mine.push_back(p);
                // Some go back at once and are taken again.
                if (i % 3 == 0) {
                    FreeContentObject(mine.back(), kBytes);
                    mine.pop_back();
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    std::vector<std::uintptr_t> addresses;
    for (int t = 0; t < kThreads; ++t) {
        for (void* p : taken[static_cast<size_t>(t)]) {
            const auto* bytes = static_cast<const unsigned char*>(p);
            EXPECT_EQ(bytes[0], t + 1);
            EXPECT_EQ(bytes[kBytes - 1], t + 1);
            addresses.push_back(reinterpret_cast<std::uintptr_t>(p));
        }
    }
    std::sort(addresses.begin(), addresses.end());
    for (size_t i = 1; i < addresses.size(); ++i) {
        ASSERT_GE(addresses[i] - addresses[i - 1], kBytes);
    }
    EXPECT_EQ(CountContentObjects(), addresses.size());
    for (const std::vector<void*>& mine : taken) {
        for (void* p : mine) {
            FreeContentObject(p, kBytes);
        }
    }
    EXPECT_EQ(CountContentObjects(), 0u);
    EXPECT_EQ(ContentPoolBytes(), 0u);
}

TEST(ContentPool, AStoresRoomOutlivesOthersGivingBackAndServesTheNextStore)
{
    ASSERT_EQ(CountContentObjects(), 0u);
    void* kept = nullptr;
    {
        const CContentThreadCache store;
        kept = AllocateContentObject(40);
        std::memset(kept, 7, 40);
        // A thread without a store takes the last object and gives it back: the blocks stay,
        // since this thread's store still carves from one.
        std::thread([] {
            void* p = AllocateContentObject(40);
            FreeContentObject(p, 40);
        }).join();
        EXPECT_GT(ContentPoolBytes(), 0u);
        void* more = AllocateContentObject(40);
        std::memset(more, 8, 40);
        EXPECT_EQ(static_cast<unsigned char*>(kept)[39], 7);
        FreeContentObject(more, 40);
    }
    EXPECT_EQ(CountContentObjects(), 1u);
    const size_t bytes = ContentPoolBytes();
    {
        // The next store carves from what the last one left, not from a new block.
        const CContentThreadCache store;
        void* p = AllocateContentObject(200);
        std::memset(p, 9, 200);
        EXPECT_EQ(ContentPoolBytes(), bytes);
        FreeContentObject(p, 200);
    }
    EXPECT_EQ(CountContentObjects(), 1u);
    FreeContentObject(kept, 40);
    EXPECT_EQ(CountContentObjects(), 0u);
    EXPECT_EQ(ContentPoolBytes(), 0u);
}

TEST(ContentPool, ArrangementsAndTheirElementsLiveInThePool)
{
    ASSERT_EQ(CountContentObjects(), 0u);
    auto arranger = std::make_unique<CQVBoxLayoutInfo>();
    EXPECT_EQ(CountContentObjects(), 1u);
    arranger.reset();
    EXPECT_EQ(CountContentObjects(), 0u);
}

}  // namespace
