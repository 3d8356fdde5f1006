/*
 * Calls RunClaimedRuns with a few sizes while the callback records indexes, ranges and threads,
 * then compares the records with what count and take imply. The records are read without the lock,
 * so the call must return only after its last callback has ended.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "platform/ClaimedRuns.h"

namespace {

// Every index is run once, in runs of the size asked for (the last one shorter), however many
// threads share them; with fewer runs than threads, no more threads than runs take part.
TEST(ClaimedRuns, EveryIndexRunsOnceInRunsOfTheSizeAsked)
{
    struct SCase {
        std::size_t count;
        std::size_t take;
        unsigned threads;
    };
    // Ten indexes by 4 give 0-4, 4-8 and 8-10; no indexes give no call; nine by 4 give three runs
    // for eight threads.
    const SCase cases[] = {{0, 4, 4}, {1, 4, 4}, {10, 4, 1}, {1000, 7, 4}, {9, 4, 8}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.count);
        std::vector<std::atomic<int>> runs(c.count);
        std::mutex lock;
        std::set<std::thread::id> threads;
        std::vector<std::pair<std::size_t, std::size_t>> ranges;
        qvplatform::RunClaimedRuns(c.count, c.take, c.threads,
                                   [&](std::size_t first, std::size_t end) {
                                       for (std::size_t i = first; i < end; ++i) {
                                           // Counted outside the lock, so the counters have to be
                                           // atomic.
                                           ++runs[i];
                                       }
                                       const std::lock_guard<std::mutex> guard(lock);
                                       threads.insert(std::this_thread::get_id());
                                       ranges.emplace_back(first, end);
                                   });
        for (std::size_t i = 0; i < c.count; ++i) {
            ASSERT_EQ(1, runs[i].load()) << i;
        }
        // Rounds up: (9 + 3) / 4 is 3, and (0 + 3) / 4 is 0.
        const std::size_t expectedRuns = (c.count + c.take - 1) / c.take;
        EXPECT_EQ(expectedRuns, ranges.size());
        for (const auto& [first, end] : ranges) {
            EXPECT_EQ(0u, first % c.take);
            EXPECT_EQ(std::min(c.count, first + c.take), end);
        }
        // An upper bound, since one quick thread may claim several runs.
        EXPECT_LE(threads.size(), std::min<std::size_t>(c.threads, expectedRuns));
    }
}

}  // namespace
