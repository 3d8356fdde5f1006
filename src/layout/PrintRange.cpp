#include "layout/PrintRange.h"

#include <algorithm>

namespace ywx {

namespace {

// One stretch of selected pages, walked from first to last by step +1 or -1; empty when the
// count is 0.
struct SStretch {
    int64_t first = 0;
    int64_t count = 0;
    int step = 1;
};

// Walks the page list once and hands every stretch it selects to visit, in print order, until
// visit answers false. Ranges are counted, never stepped through, so that a typed range of
// two billion pages costs no more than one page; pages outside 1..lastPage are never selected.
template <typename Visit>
void WalkStretches(const std::vector<int32_t>& list, int lastPage, Visit&& visit)
{
    const int64_t last = lastPage;
    // Pages low..high ascending or descending, clipped to the pages that exist.
    auto emit = [&](int64_t from, int64_t to) {
        SStretch stretch;
        if (from <= to) {
            const int64_t low = std::max<int64_t>(from, 1);
            const int64_t high = std::min(to, last);
            stretch = {low, std::max<int64_t>(high - low + 1, 0), 1};
        } else {
            const int64_t high = std::min(from, last);
            const int64_t low = std::max<int64_t>(to, 1);
            stretch = {high, std::max<int64_t>(high - low + 1, 0), -1};
        }
        return stretch.count == 0 || visit(stretch);
    };

    int64_t previous = -1;
    const size_t n = list.size();
    for (size_t i = 0; i < n; ++i) {
        const int64_t entry = list[i];
        if (entry >= 0) {
            if (!emit(entry, entry)) {
                return;
            }
            previous = entry;
            continue;
        }
        if (entry != PrintRange::kRangeMarker) {
            continue;  // no page number and no marker: nothing to select
        }
        if (i + 1 == n) {
            // A range to the last page.
            if (previous >= 0) {
                emit(previous + 1, last);
            }
            return;
        }
        const int64_t q = list[++i];
        if (q < 0 || previous < 0) {
            continue;
        }
        if (previous < q) {
            if (!emit(previous + 1, std::min(q, last))) {
                return;
            }
            // A further range ("1-5-8") goes on from where this one stopped.
            previous = std::min(q, last);
        } else if (q < previous) {
            // The upper end was selected as its own entry.
            if (!emit(previous - 1, q)) {
                return;
            }
        }
    }
}

}  // namespace

int PrintRange::CountPages(int lastPage) const
{
    if (allPages) {
        return lastPage;
    }
    int64_t count = 0;
    WalkStretches(pageList, lastPage, [&](const SStretch& stretch) {
        count += stretch.count;
        return true;
    });
    return static_cast<int>(std::min<int64_t>(count, INT32_MAX));
}

int PrintRange::GetPageAt(int lastPage, int position) const
{
    if (allPages) {
        return position;
    }
    if (position < 1) {
        return -1;
    }
    int64_t remaining = position;
    int64_t page = -1;
    WalkStretches(pageList, lastPage, [&](const SStretch& stretch) {
        if (remaining > stretch.count) {
            remaining -= stretch.count;
            return true;
        }
        page = stretch.first + stretch.step * (remaining - 1);
        return false;
    });
    return static_cast<int>(page);
}

}  // namespace ywx
