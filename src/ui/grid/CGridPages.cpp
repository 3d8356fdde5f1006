/*
 * Cuts a grid's rows and columns into the bands that printed pages show. Plan subtracts the
 * headers from the page, splits both directions with the same greedy cut and keeps the bands only
 * if the page count is acceptable.
 */
#include "ui/grid/CGridPages.h"

#include <algorithm>

namespace ywx {

namespace {

// The common cut; with centre set each band records half the room it leaves.
std::vector<SGridBand> SplitBands(const std::vector<int>& extents, int usable, bool centre)
{
    std::vector<SGridBand> bands;
    const int count = static_cast<int>(extents.size());
    auto close = [&](int first, int last, int64_t used) {
        SGridBand band{first, last, 0};
        if (centre) {
            // Columns totalling 70 in a width of 100 get an offset of 15; a band wider than the
            // page gets 0.
            band.offset = static_cast<int>(std::max<int64_t>((usable - used) / 2, 0));
        }
        bands.push_back(band);
    };
    int first = 0;
    int64_t running = 0;
    for (int i = 0; i < count; ++i) {
        const int64_t extent = std::max(extents[static_cast<size_t>(i)], 0);
        running += extent;
        if (running <= usable) {
            continue;
        }
        if (i == first) {
            // Alone and still too big: it gets a band of its own.
            close(first, i, running);
            first = i + 1;
            running = 0;
        } else {
            // The extent that overflowed opens the next band. Heights 40, 70, 20 with 100 usable
            // give rows 0 to 0 and 1 to 2.
            close(first, i - 1, running - extent);
            first = i;
            running = extent;
        }
    }
    if (first < count) {
        close(first, count - 1, running);
    }
    return bands;
}

}  // namespace

std::vector<SGridBand> SplitRowBands(const std::vector<int>& heights, int usable)
{
    return SplitBands(heights, usable, false);
}

std::vector<SGridBand> SplitColumnBands(std::vector<int>& widths, int usable)
{
    // The caller's widths are narrowed in place, so they match the bands cut from them.
    for (int& width : widths) {
        width = std::min(width, usable);
    }
    return SplitBands(widths, usable, true);
}

bool CGridPages::Plan()
{
    // Cleared first so that a failed plan can't leave bands of an earlier one.
    columnBands.clear();
    rowBands.clear();
    const int usableWidth = pageSize.width() - leftHeaderWidth;
    const int usableHeight = pageSize.height() - topHeaderHeight;
    if (usableWidth < 1 || usableHeight < 1 || columnWidths.empty() || rowHeights.empty()) {
        return false;
    }
    rowBands = SplitRowBands(rowHeights, usableHeight);
    columnBands = SplitColumnBands(columnWidths, usableWidth);
    // Counted in 64 bits before the limit is applied, which also keeps PageCount within an int.
    const auto pages =
        static_cast<int64_t>(rowBands.size()) * static_cast<int64_t>(columnBands.size());
    if (pages < 1 || pages > kMostPages) {
        columnBands.clear();
        rowBands.clear();
        return false;
    }
    return true;
}

}  // namespace ywx
