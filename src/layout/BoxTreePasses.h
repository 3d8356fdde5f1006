#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <vector>

namespace ywx {

class IContentArranger;

// The vertical offset of content h high in a box t high: alignment 0 at the top, 8 at the
// bottom, any other centred; shapes whose inner area sits lower take a smaller share.
double LevelContentOffset(int32_t alignment, int32_t shape, bool shapeSwitch, double t, double h);

// Raises the target's shared column widths to the source's: column by column the larger width,
// columns the target does not have yet appended.
void MergeColumnWidths(IContentArranger& target, const IContentArranger& source);

// The widest entry of each column over a set of sibling arrangers, kept up to date as single
// siblings change. Merging every sibling into each sharing sibling gives the same widths at
// the cost of one pass over all siblings per sharing sibling.
class CColumnWidthIndex {
public:
    // Sibling slots are numbered from 0; each starts without columns.
    explicit CColumnWidthIndex(std::size_t siblings);
    // Replaces a sibling's column widths.
    void Set(std::size_t sibling, const std::vector<double>& widths);
    // Per column, the widest entry of the siblings that have that column.
    std::vector<double> Widest() const;

private:
    std::vector<std::vector<double>> m_widths;
    std::vector<std::multiset<double>> m_columns;
};

}  // namespace ywx
