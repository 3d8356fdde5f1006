#pragma once

#include <utility>
#include <vector>

#include "styles/Win32Values.h"

namespace ywx {

class CQVGridWnd;

// The selection areas of a grid as they were when the snapshot was taken, each normalised.
class CGridSelectionSnapshot {
public:
    explicit CGridSelectionSnapshot(CQVGridWnd& grid);

    // Selects only the grid's focus cell.
    void ResetToFocus();
    // Every cell of every area as (row, column), area by area, rows outer.
    void GetCells(std::vector<std::pair<int, int>>& cells) const;
    // The distinct rows of all areas, ascending; their count.
    int GetRows(std::vector<int>& rows) const;

    const std::vector<RECT>& Areas() const { return m_areas; }

private:
    CQVGridWnd& m_grid;
    std::vector<RECT> m_areas;
};

}  // namespace ywx
