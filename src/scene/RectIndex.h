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
    // the area (left, top, right, bottom): a superset of those that meet it. Rectangles over
    // too many cells are found by every query, or with `wideArea` only by those whose cells
    // meet that area's: a caller that keeps only what meets an area of its own names it there,
    // and a long bar far off no longer comes back to every query along the way.
    void Query(double left, double top, double right, double bottom, std::vector<int>& out,
               const CDRect* wideArea = nullptr) const;

    void Clear();

private:
    struct SBlock {
        std::vector<CDRect> spans;  // cell spans, in cell units, edges included
        std::vector<int> ids;
        CPackedRectTree tree;  // over spans: item i is ids[i]
    };
    // Cell spans in packed blocks, larger ones first, and those not packed yet.
    struct SLayer {
        std::vector<SBlock> blocks;
        std::vector<CDRect> pendingSpans;
        std::vector<int> pendingIds;
        std::vector<int> all;  // every id, in the order added

        void Add(int index, const CDRect& span);
        void Pack();
        void Find(const CDRect& area, std::vector<int>& out, std::vector<uint32_t>& found) const;
        void Clear();
    };

    void Add(int index, double left, double top, double right, double bottom);
    bool CellRange(double left, double top, double right, double bottom, int64_t& x0, int64_t& y0,
                   int64_t& x1, int64_t& y1) const;

    double m_cellSize;
    size_t m_indexed = 0;
    SLayer m_grid;
    // Rectangles over too many cells: every query returns them unless it names a wide area.
    SLayer m_wide;
    // Rectangles too odd for cells (not a number, too far out); every query returns them.
    std::vector<int> m_odd;
    mutable std::vector<uint32_t> m_found;
};

}  // namespace ywx
