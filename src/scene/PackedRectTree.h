#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/PagePrefault.h"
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
    // The same for count rectangles that rectAt(i) gives by value, such as ones made from
    // other data: nothing is copied out first. rectAt is called more than once per rectangle.
    template <class RectAt>
    void BuildFrom(size_t count, RectAt&& rectAt);
    // Appends to out, in no particular order and once each, the rectangles that meet the area
    // (edges included, CDRect::Meets).
    void Query(const CDRect& area, std::vector<uint32_t>& out) const;
    // Calls take(id) for every rectangle that meets the area, in no particular order and once
    // each: a caller that judges each find at once needs no list of them.
    template <class F>
    void VisitMeeting(const CDRect& area, F&& take) const
    {
        Visit(area, [&](uint32_t place) { take(m_ids[place]); });
    }
    // The same for the rectangles with an id below the bound only: a caller that wants the ids
    // before its own skips the rest unread.
    template <class F>
    void VisitBelow(const CDRect& area, uint32_t bound, F&& take) const
    {
        Visit(area, [&](uint32_t place) {
            const uint32_t id = m_ids[place];
            if (id < bound) {
                take(id);
            }
        });
    }
    // The same, calling take(place) with the rectangle's place in the tree's own order, which
    // LeafIds maps to ids: a caller that keeps what it reads of each item at that place reads
    // it next to the items a query tests, not scattered over the whole set.
    template <class F>
    void VisitPlaces(const CDRect& area, F&& take) const
    {
        Visit(area, take);
    }
    // Whether any rectangle meets the area (edges included): the search ends at the first.
    bool AnyMeets(const CDRect& area) const
    {
        bool found = false;
        VisitUntil(area, [&found](uint32_t) { return found = true; });
        return found;
    }
    // Whether every packed rectangle meets the area because the tree lies inside it (edges
    // included): a query of that area finds all of LeafIds. False for an empty tree.
    bool LiesWithin(const CDRect& area) const;
    // The ids of the packed rectangles by place.
    const std::vector<uint32_t>& LeafIds() const { return m_ids; }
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

    // Whether the last build was of the same rectangles at the same places (to the bit), which
    // would pack the same way again.
    template <class RectAt>
    bool HoldsSame(size_t count, RectAt& rectAt) const;
    // The keys of the tiling, shared by every tree the thread builds: a build uses them only
    // while it runs.
    static std::vector<SKey>& Keys();
    // Gives the keys' storage back after a build of a large set: kept, it would lie unused
    // beside whatever the caller builds next until the next large build.
    static void TrimKeys();
    // Packs the rectangles in the tiled order of the keys: leaves, then the levels above.
    void PackTiled(size_t count);
    // Orders the keys into runs of the fan-out that lie close together.
    static void TileOrder(std::vector<SKey>& keys);
    // Groups the top level's nodes, tiled, into parents until one run is left.
    void BuildUpperLevels();
    // A finite sort key for the middle of a span, whatever its ends (infinite ones included).
    static double Middle(double a, double b)
    {
        const double m = (a + b) / 2;
        if (std::isfinite(m)) {
            return m;
        }
        if (std::isfinite(a)) {
            return a;
        }
        if (std::isfinite(b)) {
            return b;
        }
        return 0.0;
    }
    static bool HasNaN(const CDRect& r)
    {
        return std::isnan(r.left) || std::isnan(r.top) || std::isnan(r.right) ||
               std::isnan(r.bottom);
    }
    // The hull of a rectangle that may be inverted, so that a box always spans what it holds.
    static CDRect Hull(const CDRect& r)
    {
        return CDRect(std::min(r.left, r.right), std::min(r.top, r.bottom),
                      std::max(r.left, r.right), std::max(r.top, r.bottom));
    }
    // Calls take(place) for every rectangle that meets the area, place being its leaf order.
    template <class F>
    void Visit(const CDRect& area, F&& take) const
    {
        VisitUntil(area, [&take](uint32_t place) {
            take(place);
            return false;
        });
    }
    // The same until take(place) answers true.
    template <class F>
    void VisitUntil(const CDRect& area, F&& take) const;

    std::vector<uint32_t> m_ids;  // item ids in leaf order
    std::vector<CDRect> m_rects;  // their rectangles, in the same order
    // m_levels[0] are the leaves; the last used level (m_levelCount - 1) is the top. Levels
    // beyond the count are kept empty for the next build.
    std::vector<std::vector<SNode>> m_levels;
    size_t m_levelCount = 0;
    // How many rectangles the last build was given, packable or not.
    size_t m_inputCount = 0;
    std::vector<SNode> m_scratch;                                // scratch of a level's reordering
    mutable std::vector<std::pair<uint32_t, uint32_t>> m_stack;  // (level, node)
};

template <class RectAt>
bool CPackedRectTree::HoldsSame(size_t count, RectAt& rectAt) const
{
    if (count != m_inputCount) {
        return false;
    }
    // Each packed rectangle again at its place, to the bit...
    for (size_t k = 0; k < m_ids.size(); ++k) {
        const CDRect r = rectAt(m_ids[k]);
        if (std::memcmp(&r, &m_rects[k], sizeof(CDRect)) != 0) {
            return false;
        }
    }
    // ...and no other that would be packed: the packed ones are all the others there are.
    size_t packable = 0;
    for (size_t i = 0; i < count; ++i) {
        if (!HasNaN(rectAt(i))) {
            ++packable;
        }
    }
    return packable == m_ids.size();
}

template <class RectAt>
void CPackedRectTree::BuildFrom(size_t count, RectAt&& rectAt)
{
    // A set packed on every layout pass is mostly the same set again: the packing depends on
    // the rectangles and their places alone, so the last one stands.
    if (HoldsSame(count, rectAt)) {
        return;
    }
    m_ids.clear();
    m_rects.clear();
    m_levelCount = 0;
    m_inputCount = count;
    std::vector<SKey>& keys = Keys();
    keys.clear();
    qvplatform::ReserveSoon(keys, count);
    qvplatform::ReserveSoon(m_ids, count);
    qvplatform::ReserveSoon(m_rects, count);
    for (size_t i = 0; i < count; ++i) {
        const CDRect r = rectAt(i);
        if (HasNaN(r)) {
            continue;
        }
        const CDRect hull = Hull(r);
        keys.push_back({Middle(hull.left, hull.right), Middle(hull.top, hull.bottom),
                        static_cast<uint32_t>(i)});
    }
    if (keys.empty()) {
        return;
    }
    TileOrder(keys);
    const size_t n = keys.size();
    m_ids.resize(n);
    m_rects.resize(n);
    for (size_t k = 0; k < n; ++k) {
        m_ids[k] = keys[k].at;
        m_rects[k] = rectAt(keys[k].at);
    }
    PackTiled(n);
    TrimKeys();
}

template <class F>
void CPackedRectTree::VisitUntil(const CDRect& area, F&& take) const
{
    if (m_levelCount == 0 || HasNaN(area)) {
        return;
    }
    // A box meets the hull of the area whenever an item inside it can meet the area itself.
    const CDRect probe = Hull(area);
    m_stack.clear();
    const auto top = static_cast<uint32_t>(m_levelCount - 1);
    // Children are judged before they go on the stack: a long thin area meets few of them.
    for (uint32_t i = 0; i < m_levels[top].size(); ++i) {
        if (m_levels[top][i].box.Meets(probe)) {
            m_stack.emplace_back(top, i);
        }
    }
    while (!m_stack.empty()) {
        const auto [depth, at] = m_stack.back();
        m_stack.pop_back();
        const SNode& node = m_levels[depth][at];
        if (depth == 0) {
            for (uint32_t i = node.first; i < node.first + node.count; ++i) {
                if (m_rects[i].Meets(area) && take(i)) {
                    m_stack.clear();
                    return;
                }
            }
            continue;
        }
        const std::vector<SNode>& below = m_levels[depth - 1];
        for (uint32_t i = node.first; i < node.first + node.count; ++i) {
            if (below[i].box.Meets(probe)) {
                m_stack.emplace_back(depth - 1, i);
            }
        }
    }
}

}  // namespace ywx
