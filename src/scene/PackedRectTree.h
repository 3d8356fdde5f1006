#pragma once

#include <cstdint>
#include <vector>

#include "util/CDRect.h"

namespace ywx {

// A tree of rectangles packed once (sort-tile-recursive) for many area queries against a set
// that does not change while it is asked. A query costs about the depth of the tree plus what
// lies near the area, also for the long thin areas of a line's legs that a uniform grid answers
// one cell at a time.
class CPackedRectTree {
public:
    // Replaces the contents: rectangle i is found as i. The rectangles are taken as given (not
    // normalised); one with a coordinate that is not a number is never found.
    void Build(const std::vector<CDRect>& rects);
    // Appends to out, in no particular order and once each, the rectangles that meet the area
    // (edges included, CDRect::Meets).
    void Query(const CDRect& area, std::vector<uint32_t>& out) const;
    size_t GetCount() const { return m_ids.size(); }

private:
    struct SNode {
        CDRect box;
        uint32_t first = 0;  // first child in the level below, or first item for a leaf
        uint32_t count = 0;
    };

    // Orders the boxes into runs of the fan-out that lie close together.
    static void TileOrder(const std::vector<CDRect>& boxes, std::vector<uint32_t>& order);

    std::vector<uint32_t> m_ids;  // item ids in leaf order
    std::vector<CDRect> m_rects;  // their rectangles, in the same order
    // m_levels[0] are the leaves; the last level is the top.
    std::vector<std::vector<SNode>> m_levels;
    mutable std::vector<std::pair<uint32_t, uint32_t>> m_stack;  // (level, node)
};

}  // namespace ywx
