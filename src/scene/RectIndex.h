#pragma once

#include <QRect>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "util/CDRect.h"

namespace ywx {

// A grid over a growing list of rectangles, so that a drawing consults only the rectangles
// near what it draws instead of all of them. The list it follows only grows while a drawing
// runs; a list found shorter than what was indexed is indexed again from the start.
class CRectIndex {
public:
    explicit CRectIndex(double cellSize) : m_cellSize(cellSize > 0 ? cellSize : 1.0) {}

    // Takes in the rectangles appended since the last call.
    void Sync(const std::vector<CDRect>& rects);
    // Device rectangles run from (x, y) to (x + width, y + height).
    void Sync(const std::vector<QRect>& rects);

    // The indices, ascending and without repeats, of the indexed rectangles whose cells meet
    // the area (left, top, right, bottom): a superset of those that meet it.
    void Query(double left, double top, double right, double bottom, std::vector<int>& out) const;

    void Clear();

private:
    void Add(int index, double left, double top, double right, double bottom);
    bool CellRange(double left, double top, double right, double bottom, int64_t& x0, int64_t& y0,
                   int64_t& x1, int64_t& y1) const;

    double m_cellSize;
    size_t m_indexed = 0;
    std::unordered_map<uint64_t, std::vector<int>> m_cells;
    // Rectangles too large or too odd for the grid; every query returns them.
    std::vector<int> m_wide;
};

}  // namespace ywx
