/*
 * Copies a grid's selection areas at construction, so that cells and rows can still be listed
 * after the live selection has changed. The grid is held by reference and must outlive any call to
 * ResetToFocus.
 */
#include "ui/grid/CGridSelectionSnapshot.h"

#include <algorithm>

#include "ui/grid/CQVGridWnd.h"

namespace ywx {

CGridSelectionSnapshot::CGridSelectionSnapshot(CQVGridWnd& grid)
    : m_grid(grid), m_areas(grid.GetSelectionAreas())
{
}

void CGridSelectionSnapshot::ResetToFocus()
{
    m_grid.clearSelection();
    int row = 0;
    int column = 0;
    // Without a focus cell the selection simply stays empty. The stored areas are not affected.
    if (m_grid.GetFocusCell(row, column)) {
        m_grid.selectionModel()->select(m_grid.model()->index(row, column),
                                        QItemSelectionModel::Select);
    }
    m_grid.Redraw();
}

void CGridSelectionSnapshot::GetCells(std::vector<std::pair<int, int>>& cells) const
{
    cells.clear();
    for (const RECT& area : m_areas) {
        // Area edges are inclusive, hence the added ones: rows 2 to 4 and columns 1 to 2 make 6
        // cells. Overlapping areas list their shared cells twice.
        const auto count = static_cast<size_t>(area.right - area.left + 1) *
                           static_cast<size_t>(area.bottom - area.top + 1);
        cells.reserve(cells.size() + count);
        for (int row = area.top; row <= area.bottom; ++row) {
            for (int column = area.left; column <= area.right; ++column) {
                cells.emplace_back(row, column);
            }
        }
    }
}

int CGridSelectionSnapshot::GetRows(std::vector<int>& rows) const
{
    rows.clear();
    for (const RECT& area : m_areas) {
        for (int row = area.top; row <= area.bottom; ++row) {
            rows.push_back(row);
        }
    }
    // Sorting must come first, because unique drops only neighbouring duplicates. Rows 3 to 5 and
    // 4 to 6 become 3, 4, 5, 6.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return static_cast<int>(rows.size());
}

}  // namespace ywx
