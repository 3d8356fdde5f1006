#include "scene/RectIndex.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace ywx {

namespace {

// A rectangle over more cells than this is kept aside instead of in the grid.
constexpr int64_t kMaxCellsPerRect = 256;
// Cell coordinates are kept within this range so that they stay exact and never overflow.
constexpr double kMaxCell = 1e9;
// Appended rectangles are looked through one by one until there are this many.
constexpr size_t kPendingLimit = 32;

}  // namespace

void CRectIndex::SLayer::Clear()
{
    blocks.clear();
    pendingSpans.clear();
    pendingIds.clear();
    all.clear();
}

void CRectIndex::Clear()
{
    m_indexed = 0;
    m_grid.Clear();
    m_wide.Clear();
    m_odd.clear();
}

bool CRectIndex::CellRange(double left, double top, double right, double bottom, int64_t& x0,
                           int64_t& y0, int64_t& x1, int64_t& y1) const
{
    const double l = std::min(left, right) / m_cellSize;
    const double r = std::max(left, right) / m_cellSize;
    const double t = std::min(top, bottom) / m_cellSize;
    const double b = std::max(top, bottom) / m_cellSize;
    if (!(std::isfinite(l) && std::isfinite(r) && std::isfinite(t) && std::isfinite(b))) {
        return false;
    }
    if (l < -kMaxCell || r > kMaxCell || t < -kMaxCell || b > kMaxCell) {
        return false;
    }
    x0 = static_cast<int64_t>(std::floor(l));
    x1 = static_cast<int64_t>(std::floor(r));
    y0 = static_cast<int64_t>(std::floor(t));
    y1 = static_cast<int64_t>(std::floor(b));
    return true;
}

void CRectIndex::Add(int index, double left, double top, double right, double bottom)
{
    int64_t x0, y0, x1, y1;
    if (!CellRange(left, top, right, bottom, x0, y0, x1, y1)) {
        m_odd.push_back(index);
        return;
    }
    // Whole cell numbers below 1e9 are exact as doubles: two spans meet (edges included)
    // exactly when the rectangles share a cell.
    const CDRect span(static_cast<double>(x0), static_cast<double>(y0), static_cast<double>(x1),
                      static_cast<double>(y1));
    SLayer& layer = (x1 - x0 + 1) * (y1 - y0 + 1) > kMaxCellsPerRect ? m_wide : m_grid;
    layer.Add(index, span);
}

void CRectIndex::SLayer::Add(int index, const CDRect& span)
{
    pendingSpans.push_back(span);
    pendingIds.push_back(index);
    all.push_back(index);
    if (pendingIds.size() >= kPendingLimit) {
        Pack();
    }
}

void CRectIndex::SLayer::Pack()
{
    SBlock block;
    block.spans.swap(pendingSpans);
    block.ids.swap(pendingIds);
    // Like a binary counter: a block joins the one before it while that one is no larger, so
    // there are O(log n) blocks and each rectangle is packed O(log n) times.
    while (!blocks.empty() && blocks.back().ids.size() <= block.ids.size()) {
        SBlock& last = blocks.back();
        last.spans.insert(last.spans.end(), block.spans.begin(), block.spans.end());
        last.ids.insert(last.ids.end(), block.ids.begin(), block.ids.end());
        block.spans.swap(last.spans);
        block.ids.swap(last.ids);
        blocks.pop_back();
    }
    block.tree.Build(block.spans);
    blocks.push_back(std::move(block));
}

void CRectIndex::SLayer::Find(const CDRect& area, std::vector<int>& out,
                              std::vector<uint32_t>& found) const
{
    for (const SBlock& block : blocks) {
        found.clear();
        block.tree.Query(area, found);
        for (const uint32_t i : found) {
            out.push_back(block.ids[i]);
        }
    }
    for (size_t i = 0; i < pendingSpans.size(); ++i) {
        if (pendingSpans[i].Meets(area)) {
            out.push_back(pendingIds[i]);
        }
    }
}

void CRectIndex::Sync(const std::vector<CDRect>& rects)
{
    if (rects.size() < m_indexed) {
        Clear();
    }
    for (; m_indexed < rects.size(); ++m_indexed) {
        const CDRect& r = rects[m_indexed];
        Add(static_cast<int>(m_indexed), r.left, r.top, r.right, r.bottom);
    }
}

void CRectIndex::Sync(const std::vector<QRect>& rects)
{
    if (rects.size() < m_indexed) {
        Clear();
    }
    for (; m_indexed < rects.size(); ++m_indexed) {
        const QRect& r = rects[m_indexed];
        Add(static_cast<int>(m_indexed), r.x(), r.y(), double(r.x()) + r.width(),
            double(r.y()) + r.height());
    }
}

void CRectIndex::Query(double left, double top, double right, double bottom, std::vector<int>& out,
                       const CDRect* wideArea) const
{
    out.clear();
    int64_t x0, y0, x1, y1;
    if (!CellRange(left, top, right, bottom, x0, y0, x1, y1)) {
        // An area the grid cannot hold: every rectangle is a candidate.
        out.resize(m_indexed);
        std::iota(out.begin(), out.end(), 0);
        return;
    }
    out.insert(out.end(), m_odd.begin(), m_odd.end());
    const CDRect area(static_cast<double>(x0), static_cast<double>(y0), static_cast<double>(x1),
                      static_cast<double>(y1));
    m_grid.Find(area, out, m_found);
    int64_t wx0, wy0, wx1, wy1;
    if (wideArea != nullptr && CellRange(wideArea->left, wideArea->top, wideArea->right,
                                         wideArea->bottom, wx0, wy0, wx1, wy1)) {
        m_wide.Find(CDRect(static_cast<double>(wx0), static_cast<double>(wy0),
                           static_cast<double>(wx1), static_cast<double>(wy1)),
                    out, m_found);
    } else {
        out.insert(out.end(), m_wide.all.begin(), m_wide.all.end());
    }
    // Every rectangle lies in one place only: ordering is all that is left to do.
    std::sort(out.begin(), out.end());
}

}  // namespace ywx
