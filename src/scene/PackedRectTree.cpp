#include "scene/PackedRectTree.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ywx {

namespace {

constexpr uint32_t kFanOut = 16;

CDRect Union(const CDRect& a, const CDRect& b)
{
    return CDRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                  std::max(a.bottom, b.bottom));
}

}  // namespace

void CPackedRectTree::TileOrder(std::vector<SKey>& keys)
{
    const size_t n = keys.size();
    // Ties go by place, so that the same rectangles always pack the same way.
    const auto byX = [](const SKey& a, const SKey& b) {
        return a.x < b.x || (a.x == b.x && a.at < b.at);
    };
    const auto byY = [](const SKey& a, const SKey& b) {
        return a.y < b.y || (a.y == b.y && a.at < b.at);
    };
    const size_t nodes = (n + kFanOut - 1) / kFanOut;
    const auto slices = static_cast<size_t>(std::ceil(std::sqrt(static_cast<double>(nodes))));
    const size_t perSlice = std::max<size_t>(1, slices) * kFanOut;
    // Each slice is the run of keys that a sort by x would put at its places, sorted by y: the
    // order is a strict one, so only which keys fall in a slice matters, and selecting the
    // slice bounds costs less than ordering every key by x.
    const auto at = [&keys](size_t i) { return keys.begin() + static_cast<std::ptrdiff_t>(i); };
    struct SRange {
        size_t first;  // in slices
        size_t last;
    };
    const size_t sliceCount = (n + perSlice - 1) / perSlice;
    std::vector<SRange> pending;
    if (sliceCount > 1) {
        pending.push_back({0, sliceCount});
    }
    while (!pending.empty()) {
        const SRange range = pending.back();
        pending.pop_back();
        const size_t middle = range.first + (range.last - range.first) / 2;
        std::nth_element(at(range.first * perSlice), at(middle * perSlice),
                         at(std::min(n, range.last * perSlice)), byX);
        if (middle - range.first > 1) {
            pending.push_back({range.first, middle});
        }
        if (range.last - middle > 1) {
            pending.push_back({middle, range.last});
        }
    }
    for (size_t start = 0; start < n; start += perSlice) {
        std::sort(at(start), at(std::min(n, start + perSlice)), byY);
    }
}

void CPackedRectTree::Build(const std::vector<CDRect>& rects)
{
    Build(rects.data(), rects.size(), sizeof(CDRect));
}

void CPackedRectTree::Build(const CDRect* first, size_t count, size_t stride)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(first);
    BuildFrom(count, [bytes, stride](size_t i) -> const CDRect& {
        return *reinterpret_cast<const CDRect*>(bytes + i * stride);
    });
}

std::vector<CPackedRectTree::SKey>& CPackedRectTree::Keys()
{
    thread_local std::vector<SKey> keys;
    return keys;
}

void CPackedRectTree::TrimKeys()
{
    // Small sets, the most frequent, keep reusing the storage.
    constexpr size_t kKeptKeys = size_t(1) << 16;
    std::vector<SKey>& keys = Keys();
    if (keys.capacity() > kKeptKeys) {
        std::vector<SKey>().swap(keys);
    }
}

void CPackedRectTree::PackTiled(size_t count)
{
    // Leaves over runs of items, then levels over runs of nodes until one run is left.
    if (m_levels.empty()) {
        m_levels.emplace_back();
    }
    std::vector<SNode>& leaves = m_levels[0];
    leaves.clear();
    const auto n = static_cast<uint32_t>(count);
    for (uint32_t at = 0; at < n; at += kFanOut) {
        SNode node;
        node.first = at;
        node.count = std::min<uint32_t>(kFanOut, n - at);
        node.box = Hull(m_rects[at]);
        for (uint32_t i = 1; i < node.count; ++i) {
            node.box = Union(node.box, Hull(m_rects[at + i]));
        }
        leaves.push_back(node);
    }
    m_levelCount = 1;
    BuildUpperLevels();
}

void CPackedRectTree::BuildUpperLevels()
{
    while (m_levels[m_levelCount - 1].size() > kFanOut) {
        // Tile the level's nodes, then group them into parents in that order.
        std::vector<SNode>& below = m_levels[m_levelCount - 1];
        std::vector<SKey>& keys = Keys();
        keys.clear();
        for (size_t i = 0; i < below.size(); ++i) {
            const CDRect& box = below[i].box;
            keys.push_back({Middle(box.left, box.right), Middle(box.top, box.bottom),
                            static_cast<uint32_t>(i)});
        }
        TileOrder(keys);
        m_scratch.resize(below.size());
        for (size_t i = 0; i < keys.size(); ++i) {
            m_scratch[i] = below[keys[i].at];
        }
        below.swap(m_scratch);
        if (m_levels.size() <= m_levelCount) {
            m_levels.emplace_back();
        }
        const std::vector<SNode>& tiled = m_levels[m_levelCount - 1];
        std::vector<SNode>& above = m_levels[m_levelCount];
        above.clear();
        for (uint32_t at = 0; at < tiled.size(); at += kFanOut) {
            SNode node;
            node.first = at;
            node.count = std::min<uint32_t>(kFanOut, static_cast<uint32_t>(tiled.size()) - at);
            node.box = tiled[at].box;
            for (uint32_t i = 1; i < node.count; ++i) {
                node.box = Union(node.box, tiled[at + i].box);
            }
            above.push_back(node);
        }
        ++m_levelCount;
    }
    // Levels a larger set used before stay allocated but hold nothing.
    for (size_t level = m_levelCount; level < m_levels.size(); ++level) {
        m_levels[level].clear();
    }
}

void CPackedRectTree::Release()
{
    m_ids = {};
    m_rects = {};
    m_levels = {};
    m_levelCount = 0;
    m_inputCount = 0;
    m_scratch = {};
    m_stack = {};
}

bool CPackedRectTree::LiesWithin(const CDRect& area) const
{
    // An area with its corners out of order meets less than its hull (not a number fails).
    if (m_levelCount == 0 || !(area.left <= area.right && area.top <= area.bottom)) {
        return false;
    }
    // A node's box is the hull of what it holds: a rectangle inside the area meets it, however
    // its own corners are ordered.
    const std::vector<SNode>& top = m_levels[m_levelCount - 1];
    return std::all_of(top.begin(), top.end(), [&area](const SNode& node) {
        return area.left <= node.box.left && node.box.right <= area.right &&
               area.top <= node.box.top && node.box.bottom <= area.bottom;
    });
}

void CPackedRectTree::Query(const CDRect& area, std::vector<uint32_t>& out) const
{
    VisitMeeting(area, [&](uint32_t id) { out.push_back(id); });
}

}  // namespace ywx
