/*
 * Spreads an index range over threads that share one atomic counter; the caller works too, so the
 * range is finished even when no helper can be started.
 */
#include "platform/ClaimedRuns.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

namespace qvplatform {

void RunClaimedRuns(std::size_t count, std::size_t take, unsigned threads,
                    const std::function<void(std::size_t first, std::size_t end)>& run)
{
    if (count == 0) {
        return;
    }
    take = std::max<std::size_t>(take, 1);
    std::atomic<std::size_t> next{0};
    const auto claim = [&]() noexcept {
        for (;;) {
            // Relaxed order is enough: the addition alone makes each claim unique, and the joins
            // make the helpers' results visible to the caller.
            const std::size_t first = next.fetch_add(take, std::memory_order_relaxed);
            if (first >= count) {
                return;
            }
            run(first, std::min(count, first + take));
        }
    };
    // Rounded up: 10 indexes by 4 make 3 runs, so at most 2 helpers beside the caller.
    const std::size_t runs = (count + take - 1) / take;
    const std::size_t helpers = std::min<std::size_t>(std::max(threads, 1u) - 1, runs - 1);
    std::vector<std::thread> started;
    started.reserve(helpers);
    for (std::size_t n = 0; n < helpers; ++n) {
        try {
            started.emplace_back(claim);
        } catch (const std::system_error&) {
            // The threads there are take the rest.
            break;
        }
    }
    claim();
    for (std::thread& thread : started) {
        thread.join();
    }
}

}  // namespace qvplatform
