#pragma once

#include <cstdint>
#include <map>
#include <unordered_map>
#include <vector>

#include "util/CDPoint.h"
#include "util/CDRect.h"

namespace ywx {

class CQVElement;

// A spatial index of the elements of a chart scene: each element by the rectangle it may
// paint or be hit in, with its kind and its place in the order of the scene's full walk.
// Painting a view and hit testing ask it for what meets a rectangle or a point, in walk order
// or its reverse, instead of walking the tree.
//
// A uniform grid whose cell size follows the elements' typical size; an element that would
// cover too many cells is kept apart and checked on every query. Order keys leave gaps so
// that an element inserted between two others takes a key between theirs.
class CSceneIndex {
public:
    CSceneIndex() = default;
    CSceneIndex(const CSceneIndex&) = delete;
    CSceneIndex& operator=(const CSceneIndex&) = delete;

    struct SItem {
        CQVElement* element;
        CDRect rect;
    };

    void Clear();
    // Replaces the contents by the items, in walk order; repeated elements keep the first.
    void BulkLoad(const std::vector<SItem>& items);
    // Adds an element after another in walk order (at the start when after is null or not
    // indexed); an element already indexed only moves to the new rectangle.
    void InsertAfter(CQVElement* element, const CDRect& rect, const CQVElement* after);
    // Adds an element at the end of the walk order.
    void Append(CQVElement* element, const CDRect& rect);
    bool Remove(const CQVElement* element);
    // Moves an indexed element to a new rectangle; false when it is not indexed.
    bool Update(const CQVElement* element, const CDRect& rect);
    bool Contains(const CQVElement* element) const { return m_ids.count(element) != 0; }
    size_t GetCount() const { return m_ids.size(); }
    // The indexed rectangle of an element; false when it is not indexed.
    bool GetRect(const CQVElement* element, CDRect& rect) const;

    // The elements whose rectangles meet the area (edges included) and whose kind has a bit of
    // the mask (0: every kind), in walk order or its reverse.
    void Query(const CDRect& area, int kindMask, bool reverse, std::vector<CQVElement*>& out) const;
    // The same for the square around a point.
    void QueryPoint(const CDPoint& point, double tolerance, int kindMask, bool reverse,
                    std::vector<CQVElement*>& out) const;

    double GetCellSize() const { return m_cellSize; }
    // Changes whenever an element comes in or goes out (not when one only moves), so that
    // what is derived from the set of indexed elements can tell when to build itself anew.
    uint64_t GetGeneration() const { return m_generation; }

private:
    struct SEntry {
        CQVElement* element = nullptr;
        CDRect rect;
        uint64_t order = 0;
        int kind = 0;
        bool wide = false;
        bool live = false;
    };
    struct SCellRange {
        int64_t x0, y0, x1, y1;
    };

    uint32_t NewEntry(CQVElement* element, const CDRect& rect, uint64_t order);
    void Place(uint32_t id);
    void Unplace(uint32_t id);
    bool RangeOf(const CDRect& rect, SCellRange& range) const;
    uint64_t OrderAfter(const CQVElement* after);
    void Renumber();
    static uint64_t CellKey(int64_t x, int64_t y);

    double m_cellSize = 1.0;
    std::vector<SEntry> m_entries;
    std::vector<uint32_t> m_free;
    std::unordered_map<const CQVElement*, uint32_t> m_ids;
    std::map<uint64_t, uint32_t> m_byOrder;
    std::unordered_map<uint64_t, std::vector<uint32_t>> m_cells;
    std::vector<uint32_t> m_wide;
    // Marks of the last query, so that an element met in several cells is taken once.
    mutable std::vector<uint32_t> m_stamps;
    mutable uint32_t m_stamp = 0;
    uint64_t m_generation = 0;
};

}  // namespace ywx
