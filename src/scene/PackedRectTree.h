#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "util/CDRect.h"

namespace ywx {

// A tree of rectangles packed once (sort-tile-recursive) for many area queries against a set
// that does not change while it is asked. A query costs about the depth of the tree plus what
// lies near the area, also for the long thin areas of a line's legs that a uniform grid answers
// one cell at a time.
//
// A tree built again keeps the storage of the last build, so that a set packed on every layout
// pass costs no fresh pages from the system after the first.
class CPackedRectTree {
public:
    // Replaces the contents: rectangle i is found as i. The rectangles are taken as given (not
    // normalised); one with a coordinate that is not a number is never found.
    void Build(const std::vector<CDRect>& rects);
    // The same for count rectangles stride bytes apart, such as a member of an array of
    // records, without copying them out first.
    void Build(const CDRect* first, size_t count, size_t stride);
    // Appends to out, in no particular order and once each, the rectangles that meet the area
    // (edges included, CDRect::Meets).
    void Query(const CDRect& area, std::vector<uint32_t>& out) const;
    size_t GetCount() const { return m_ids.size(); }
    // Empties the tree and gives its storage back.
    void Release();

private:
    struct SNode {
        CDRect box;
        uint32_t first = 0;  // first child in the level below, or first item for a leaf
        uint32_t count = 0;
    };
    // What the tiling sorts: the middle of a box and its place.
    struct SKey {
        double x;
        double y;
        uint32_t at;
    };

    // Orders the keys into runs of the fan-out that lie close together.
    static void TileOrder(std::vector<SKey>& keys);
    // Groups the top level's nodes, tiled, into parents until one run is left.
    void BuildUpperLevels();
    // Calls take(place) for every rectangle that meets the area.
    template <class F>
    void Visit(const CDRect& area, F take) const;

    std::vector<uint32_t> m_ids;  // item ids in leaf order
    std::vector<CDRect> m_rects;  // their rectangles, in the same order
    // m_levels[0] are the leaves; the last used level (m_levelCount - 1) is the top. Levels
    // beyond the count are kept empty for the next build.
    std::vector<std::vector<SNode>> m_levels;
    size_t m_levelCount = 0;
    std::vector<SKey> m_keys;                                    // scratch of the tiling
    std::vector<SNode> m_scratch;                                // scratch of a level's reordering
    mutable std::vector<std::pair<uint32_t, uint32_t>> m_stack;  // (level, node)
};

}  // namespace ywx
