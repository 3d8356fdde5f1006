#include "scene/PackedRectTree.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ywx {

namespace {

constexpr uint32_t kFanOut = 16;

// A finite sort key for the middle of a span, whatever its ends (infinite ones included).
double Middle(double a, double b)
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
    std::sort(keys.begin(), keys.end(), byX);
    const size_t nodes = (n + kFanOut - 1) / kFanOut;
    const auto slices = static_cast<size_t>(std::ceil(std::sqrt(static_cast<double>(nodes))));
    const size_t perSlice = std::max<size_t>(1, slices) * kFanOut;
    for (size_t start = 0; start < n; start += perSlice) {
        const size_t end = std::min(n, start + perSlice);
        std::sort(keys.begin() + static_cast<std::ptrdiff_t>(start),
                  keys.begin() + static_cast<std::ptrdiff_t>(end), byY);
    }
}

void CPackedRectTree::Build(const std::vector<CDRect>& rects)
{
    Build(rects.data(), rects.size(), sizeof(CDRect));
}

bool CPackedRectTree::HoldsSame(const CDRect* first, size_t count, size_t stride) const
{
    if (count != m_inputCount) {
        return false;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(first);
    const auto rectAt = [bytes, stride](size_t i) -> const CDRect& {
        return *reinterpret_cast<const CDRect*>(bytes + i * stride);
    };
    // Each packed rectangle again at its place, to the bit...
    for (size_t k = 0; k < m_ids.size(); ++k) {
        if (std::memcmp(&rectAt(m_ids[k]), &m_rects[k], sizeof(CDRect)) != 0) {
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

void CPackedRectTree::Build(const CDRect* first, size_t count, size_t stride)
{
    // A set packed on every layout pass is mostly the same set again: the packing depends on
    // the rectangles and their places alone, so the last one stands.
    if (HoldsSame(first, count, stride)) {
        return;
    }
    m_ids.clear();
    m_rects.clear();
    m_keys.clear();
    m_levelCount = 0;
    m_inputCount = count;
    const auto* bytes = reinterpret_cast<const unsigned char*>(first);
    const auto rectAt = [bytes, stride](size_t i) -> const CDRect& {
        return *reinterpret_cast<const CDRect*>(bytes + i * stride);
    };
    for (size_t i = 0; i < count; ++i) {
        const CDRect& r = rectAt(i);
        if (HasNaN(r)) {
            continue;
        }
        const CDRect hull = Hull(r);
        m_keys.push_back({Middle(hull.left, hull.right), Middle(hull.top, hull.bottom),
                          static_cast<uint32_t>(i)});
    }
    if (m_keys.empty()) {
        return;
    }
    TileOrder(m_keys);
    const size_t n = m_keys.size();
    m_ids.resize(n);
    m_rects.resize(n);
    for (size_t k = 0; k < n; ++k) {
        m_ids[k] = m_keys[k].at;
        m_rects[k] = rectAt(m_keys[k].at);
    }
    // Leaves over runs of items, then levels over runs of nodes until one run is left.
    if (m_levels.empty()) {
        m_levels.emplace_back();
    }
    std::vector<SNode>& leaves = m_levels[0];
    leaves.clear();
    for (uint32_t at = 0; at < m_rects.size(); at += kFanOut) {
        SNode node;
        node.first = at;
        node.count = std::min<uint32_t>(kFanOut, static_cast<uint32_t>(m_rects.size()) - at);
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
        m_keys.clear();
        for (size_t i = 0; i < below.size(); ++i) {
            const CDRect& box = below[i].box;
            m_keys.push_back({Middle(box.left, box.right), Middle(box.top, box.bottom),
                              static_cast<uint32_t>(i)});
        }
        TileOrder(m_keys);
        m_scratch.resize(below.size());
        for (size_t i = 0; i < m_keys.size(); ++i) {
            m_scratch[i] = below[m_keys[i].at];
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
    m_keys = {};
    m_scratch = {};
    m_stack = {};
}

void CPackedRectTree::Query(const CDRect& area, std::vector<uint32_t>& out) const
{
    VisitMeeting(area, [&](uint32_t id) { out.push_back(id); });
}

}  // namespace ywx
