#pragma once

#include <QRect>
#include <cstdint>
#include <vector>

#include "scene/PackedRectTree.h"
#include "util/CDRect.h"

namespace ywx {

// A grid over a growing list of rectangles, so that a drawing consults only the rectangles
// near what it draws instead of all of them. The list it follows only grows while a drawing
// runs; a list found shorter than what was indexed is indexed again from the start.
//
// The answers are those of a uniform grid (every rectangle whose cells meet the area's cells),
// but the cell spans are kept in packed trees, so that a query costs about log n plus what it
// finds, also for the long thin areas of a line drawn far zoomed out, which a grid answers one
// cell (or one occupied cell) at a time. Appended rectangles gather in a short list and are
// packed in blocks that merge as they grow, so a list that keeps growing between queries is
// packed O(log n) times per rectangle, not once per query.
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
    struct SBlock {
        std::vector<CDRect> spans;  // cell spans, in cell units, edges included
        std::vector<int> ids;
        CPackedRectTree tree;  // over spans: item i is ids[i]
    };

    void Add(int index, double left, double top, double right, double bottom);
    void Pack();
    bool CellRange(double left, double top, double right, double bottom, int64_t& x0, int64_t& y0,
                   int64_t& x1, int64_t& y1) const;

    double m_cellSize;
    size_t m_indexed = 0;
    // Packed blocks, larger ones first, and the rectangles not packed yet.
    std::vector<SBlock> m_blocks;
    std::vector<CDRect> m_pendingSpans;
    std::vector<int> m_pendingIds;
    // Rectangles too large or too odd for the grid; every query returns them.
    std::vector<int> m_wide;
    mutable std::vector<uint32_t> m_found;
};

}  // namespace ywx
