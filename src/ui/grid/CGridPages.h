#pragma once

#include <QSize>
#include <cstdint>
#include <vector>

namespace ywx {

// A run of rows or columns that one page shows; offset is how far the band is shifted right to
// centre it on the page (columns only).
struct SGridBand {
    int first = 0;
    int last = 0;
    int offset = 0;
};

// A grid cut into printed pages: the extents the pages were cut from and the bands of rows and
// columns. Pages go across first. Only the bands are kept; a page is drawn when it is asked for.
class CGridPages {
public:
    // More pages than this is not a job anyone can print.
    static constexpr int64_t kMostPages = 65535;

    QSize pageSize;  // in screen pixels, printed one to one
    uint32_t paintFlags = 0;
    int leftHeaderWidth = 0;
    int topHeaderHeight = 0;
    std::vector<int> columnWidths;  // data columns; a column wider than the page narrowed to it
    std::vector<int> rowHeights;    // data rows; 0 for a hidden row
    std::vector<SGridBand> columnBands;
    std::vector<SGridBand> rowBands;

    void Clear() { *this = CGridPages(); }
    int PageCount() const { return static_cast<int>(columnBands.size() * rowBands.size()); }
    const SGridBand& RowBandOfPage(int page) const
    {
        return rowBands[static_cast<size_t>(page) / columnBands.size()];
    }
    const SGridBand& ColumnBandOfPage(int page) const
    {
        return columnBands[static_cast<size_t>(page) % columnBands.size()];
    }

    // Cuts the extents into bands for the page size. False, with no bands, when the headers
    // leave no room, there is nothing to print or the pages would be too many.
    bool Plan();
};

// Rows into bands no taller than usable: a row taller than that stands alone (and is cut at the
// page edge); no band is empty.
std::vector<SGridBand> SplitRowBands(const std::vector<int>& heights, int usable);
// Columns likewise, after narrowing every column to usable; each band records the offset that
// centres it.
std::vector<SGridBand> SplitColumnBands(std::vector<int>& widths, int usable);

}  // namespace ywx
