#pragma once

#include <cstddef>
#include <functional>

namespace qvplatform {

// Runs run(first, end) over 0..count in runs of `take` indexes, which the calling thread and up
// to threads - 1 more, started for the call, claim in order from a shared counter: a thread that
// ends its run takes the next one left. Fewer threads start when the runs are fewer, or when no
// more can be had. Returns once every run has ended. run must not throw.
void RunClaimedRuns(std::size_t count, std::size_t take, unsigned threads,
                    const std::function<void(std::size_t first, std::size_t end)>& run);

}  // namespace qvplatform
