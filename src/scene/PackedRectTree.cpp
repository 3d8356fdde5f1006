#include "scene/PackedRectTree.h"

#include <algorithm>
#include <cmath>

namespace ywx {

namespace {

constexpr uint32_t kFanOut = 16;

bool HasNaN(const CDRect& r)
{
    return std::isnan(r.left) || std::isnan(r.top) || std::isnan(r.right) || std::isnan(r.bottom);
}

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

// The hull of a rectangle that may be inverted, so that a box always spans what it holds.
CDRect Hull(const CDRect& r)
{
    return CDRect(std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
                  std::max(r.top, r.bottom));
}

}  // namespace

void CPackedRectTree::TileOrder(const std::vector<CDRect>& boxes, std::vector<uint32_t>& order)
{
    const size_t n = boxes.size();
    order.resize(n);
    std::vector<double> cx(n);
    std::vector<double> cy(n);
    for (size_t i = 0; i < n; ++i) {
        order[i] = static_cast<uint32_t>(i);
        cx[i] = Middle(boxes[i].left, boxes[i].right);
        cy[i] = Middle(boxes[i].top, boxes[i].bottom);
    }
    const auto byX = [&](uint32_t a, uint32_t b) {
        return cx[a] < cx[b] || (cx[a] == cx[b] && a < b);
    };
    const auto byY = [&](uint32_t a, uint32_t b) {
        return cy[a] < cy[b] || (cy[a] == cy[b] && a < b);
    };
    std::sort(order.begin(), order.end(), byX);
    const size_t nodes = (n + kFanOut - 1) / kFanOut;
    const auto slices = static_cast<size_t>(std::ceil(std::sqrt(static_cast<double>(nodes))));
    const size_t perSlice = std::max<size_t>(1, slices) * kFanOut;
    for (size_t start = 0; start < n; start += perSlice) {
        const size_t end = std::min(n, start + perSlice);
        std::sort(order.begin() + static_cast<std::ptrdiff_t>(start),
                  order.begin() + static_cast<std::ptrdiff_t>(end), byY);
    }
}

void CPackedRectTree::Build(const std::vector<CDRect>& rects)
{
    m_ids.clear();
    m_rects.clear();
    m_levels.clear();
    std::vector<CDRect> kept;
    std::vector<uint32_t> keptIds;
    kept.reserve(rects.size());
    keptIds.reserve(rects.size());
    for (size_t i = 0; i < rects.size(); ++i) {
        if (!HasNaN(rects[i])) {
            kept.push_back(rects[i]);
            keptIds.push_back(static_cast<uint32_t>(i));
        }
    }
    if (kept.empty()) {
        return;
    }
    std::vector<uint32_t> order;
    std::vector<CDRect> hulls(kept.size());
    std::transform(kept.begin(), kept.end(), hulls.begin(), Hull);
    TileOrder(hulls, order);
    m_ids.reserve(order.size());
    m_rects.reserve(order.size());
    for (const uint32_t at : order) {
        m_ids.push_back(keptIds[at]);
        m_rects.push_back(kept[at]);
    }
    // Leaves over runs of items, then levels over runs of nodes until one run is left.
    std::vector<SNode> level;
    for (uint32_t first = 0; first < m_rects.size(); first += kFanOut) {
        SNode node;
        node.first = first;
        node.count = std::min<uint32_t>(kFanOut, static_cast<uint32_t>(m_rects.size()) - first);
        node.box = Hull(m_rects[first]);
        for (uint32_t i = 1; i < node.count; ++i) {
            node.box = Union(node.box, Hull(m_rects[first + i]));
        }
        level.push_back(node);
    }
    m_levels.push_back(std::move(level));
    while (m_levels.back().size() > kFanOut) {
        // Tile the level's nodes, then group them into parents in that order.
        std::vector<SNode> below = m_levels.back();
        std::vector<CDRect> boxes(below.size());
        std::transform(below.begin(), below.end(), boxes.begin(),
                       [](const SNode& node) { return node.box; });
        TileOrder(boxes, order);
        std::vector<SNode> tiled(below.size());
        for (size_t i = 0; i < order.size(); ++i) {
            tiled[i] = below[order[i]];
        }
        m_levels.back() = tiled;
        std::vector<SNode> above;
        for (uint32_t first = 0; first < tiled.size(); first += kFanOut) {
            SNode node;
            node.first = first;
            node.count = std::min<uint32_t>(kFanOut, static_cast<uint32_t>(tiled.size()) - first);
            node.box = tiled[first].box;
            for (uint32_t i = 1; i < node.count; ++i) {
                node.box = Union(node.box, tiled[first + i].box);
            }
            above.push_back(node);
        }
        m_levels.push_back(std::move(above));
    }
}

void CPackedRectTree::Query(const CDRect& area, std::vector<uint32_t>& out) const
{
    if (m_levels.empty() || HasNaN(area)) {
        return;
    }
    // A box meets the hull of the area whenever an item inside it can meet the area itself.
    const CDRect probe = Hull(area);
    m_stack.clear();
    const auto top = static_cast<uint32_t>(m_levels.size() - 1);
    for (uint32_t i = 0; i < m_levels[top].size(); ++i) {
        m_stack.emplace_back(top, i);
    }
    while (!m_stack.empty()) {
        const auto [depth, at] = m_stack.back();
        m_stack.pop_back();
        const SNode& node = m_levels[depth][at];
        if (!node.box.Meets(probe)) {
            continue;
        }
        if (depth == 0) {
            for (uint32_t i = node.first; i < node.first + node.count; ++i) {
                if (m_rects[i].Meets(area)) {
                    out.push_back(m_ids[i]);
                }
            }
            continue;
        }
        for (uint32_t i = node.first; i < node.first + node.count; ++i) {
            m_stack.emplace_back(depth - 1, i);
        }
    }
}

}  // namespace ywx
