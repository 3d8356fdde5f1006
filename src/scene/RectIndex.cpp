#include "scene/RectIndex.h"

#include <algorithm>
#include <cmath>

namespace ywx {

namespace {

// A rectangle over more cells than this is kept aside instead of in every cell.
constexpr int64_t kMaxCellsPerRect = 256;
// Cell coordinates are kept within this range so that their key never overflows.
constexpr double kMaxCell = 1e9;

uint64_t CellKey(int64_t x, int64_t y)
{
    return (static_cast<uint64_t>(static_cast<uint32_t>(x)) << 32) | static_cast<uint32_t>(y);
}

}  // namespace

void CRectIndex::Clear()
{
    m_indexed = 0;
    m_cells.clear();
    m_wide.clear();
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
    if (!CellRange(left, top, right, bottom, x0, y0, x1, y1) ||
        (x1 - x0 + 1) * (y1 - y0 + 1) > kMaxCellsPerRect) {
        m_wide.push_back(index);
        return;
    }
    for (int64_t y = y0; y <= y1; ++y) {
        for (int64_t x = x0; x <= x1; ++x) {
            m_cells[CellKey(x, y)].push_back(index);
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

void CRectIndex::Query(double left, double top, double right, double bottom,
                       std::vector<int>& out) const
{
    out.clear();
    out.insert(out.end(), m_wide.begin(), m_wide.end());
    int64_t x0, y0, x1, y1;
    if (!CellRange(left, top, right, bottom, x0, y0, x1, y1)) {
        // An area the grid cannot hold: every rectangle is a candidate.
        for (const auto& cell : m_cells) {
            out.insert(out.end(), cell.second.begin(), cell.second.end());
        }
    } else if ((x1 - x0 + 1) * (y1 - y0 + 1) > static_cast<int64_t>(m_cells.size())) {
        // Fewer occupied cells than cells in the area: walk the occupied ones.
        for (const auto& cell : m_cells) {
            const int64_t x = static_cast<int32_t>(cell.first >> 32);
            const int64_t y = static_cast<int32_t>(cell.first & 0xffffffffu);
            if (x >= x0 && x <= x1 && y >= y0 && y <= y1) {
                out.insert(out.end(), cell.second.begin(), cell.second.end());
            }
        }
    } else {
        for (int64_t y = y0; y <= y1; ++y) {
            for (int64_t x = x0; x <= x1; ++x) {
                const auto it = m_cells.find(CellKey(x, y));
                if (it != m_cells.end()) {
                    out.insert(out.end(), it->second.begin(), it->second.end());
                }
            }
        }
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
}

}  // namespace ywx
