#include "scene/SceneIndex.h"

#include <algorithm>
#include <cmath>

#include "scene/CQVElement.h"

namespace ywx {

namespace {

// Gap between the order keys of a bulk load; insertions halve it.
constexpr uint64_t kOrderStep = uint64_t{1} << 24;
// An element covering more cells than this is kept apart.
constexpr int64_t kMaxCellsPerEntry = 64;
// Cell coordinates stay well inside 32 bits; anything beyond is kept apart.
constexpr double kMaxCellCoordinate = 1e9;
// The cell size is a few typical elements wide, never below this (inches).
constexpr double kMinCellSize = 0.05;
constexpr double kCellsPerElement = 2.0;

bool IsUsable(const CDRect& r)
{
    return std::isfinite(r.left) && std::isfinite(r.top) && std::isfinite(r.right) &&
           std::isfinite(r.bottom);
}

CDRect Normalized(CDRect r)
{
    r.Normalize();
    return r;
}

}  // namespace

uint64_t CSceneIndex::CellKey(int64_t x, int64_t y)
{
    return (static_cast<uint64_t>(static_cast<uint32_t>(x)) << 32) | static_cast<uint32_t>(y);
}

void CSceneIndex::Clear()
{
    m_entries.clear();
    m_free.clear();
    m_ids.clear();
    m_byOrder.clear();
    m_cells.clear();
    m_wide.clear();
    m_stamps.clear();
    m_stamp = 0;
    ++m_generation;
}

void CSceneIndex::BulkLoad(const std::vector<SItem>& items)
{
    Clear();
    // The median of the larger side of the elements sets the cell size.
    std::vector<double> sides;
    sides.reserve(items.size());
    for (const SItem& item : items) {
        const CDRect r = Normalized(item.rect);
        if (IsUsable(r)) {
            sides.push_back(std::max(r.Width(), r.Height()));
        }
    }
    m_cellSize = 1.0;
    if (!sides.empty()) {
        auto middle = sides.begin() + static_cast<std::ptrdiff_t>(sides.size() / 2);
        std::nth_element(sides.begin(), middle, sides.end());
        m_cellSize = std::max(kMinCellSize, *middle * kCellsPerElement);
    }
    m_entries.reserve(items.size());
    m_stamps.reserve(items.size());
    m_ids.reserve(items.size());
    m_cells.reserve(items.size());
    uint64_t order = 0;
    for (const SItem& item : items) {
        if (item.element == nullptr || m_ids.count(item.element) != 0) {
            continue;
        }
        order += kOrderStep;
        NewEntry(item.element, item.rect, order);
    }
}

uint32_t CSceneIndex::NewEntry(CQVElement* element, const CDRect& rect, uint64_t order)
{
    uint32_t id;
    if (!m_free.empty()) {
        id = m_free.back();
        m_free.pop_back();
    } else {
        id = static_cast<uint32_t>(m_entries.size());
        m_entries.emplace_back();
        m_stamps.push_back(0);
    }
    SEntry& entry = m_entries[id];
    entry.element = element;
    entry.rect = Normalized(rect);
    entry.order = order;
    entry.kind = element->GetKind();
    entry.live = true;
    m_ids.emplace(element, id);
    // A bulk load comes in rising order: the end is the place of each new key.
    m_byOrder.emplace_hint(m_byOrder.end(), order, id);
    Place(id);
    ++m_generation;
    return id;
}

bool CSceneIndex::RangeOf(const CDRect& rect, SCellRange& range) const
{
    if (!IsUsable(rect)) {
        return false;
    }
    const double x0 = std::floor(rect.left / m_cellSize);
    const double y0 = std::floor(rect.top / m_cellSize);
    const double x1 = std::floor(rect.right / m_cellSize);
    const double y1 = std::floor(rect.bottom / m_cellSize);
    if (std::fabs(x0) > kMaxCellCoordinate || std::fabs(y0) > kMaxCellCoordinate ||
        std::fabs(x1) > kMaxCellCoordinate || std::fabs(y1) > kMaxCellCoordinate) {
        return false;
    }
    range = {static_cast<int64_t>(x0), static_cast<int64_t>(y0), static_cast<int64_t>(x1),
             static_cast<int64_t>(y1)};
    return true;
}

void CSceneIndex::Place(uint32_t id)
{
    SEntry& entry = m_entries[id];
    SCellRange range{};
    if (!RangeOf(entry.rect, range) ||
        (range.x1 - range.x0 + 1) * (range.y1 - range.y0 + 1) > kMaxCellsPerEntry) {
        entry.wide = true;
        m_wide.push_back(id);
        return;
    }
    entry.wide = false;
    for (int64_t x = range.x0; x <= range.x1; ++x) {
        for (int64_t y = range.y0; y <= range.y1; ++y) {
            m_cells[CellKey(x, y)].push_back(id);
        }
    }
}

void CSceneIndex::Unplace(uint32_t id)
{
    SEntry& entry = m_entries[id];
    const auto drop = [id](std::vector<uint32_t>& list) {
        const auto it = std::find(list.begin(), list.end(), id);
        if (it != list.end()) {
            *it = list.back();
            list.pop_back();
        }
    };
    if (entry.wide) {
        drop(m_wide);
        return;
    }
    SCellRange range{};
    if (!RangeOf(entry.rect, range)) {
        return;
    }
    for (int64_t x = range.x0; x <= range.x1; ++x) {
        for (int64_t y = range.y0; y <= range.y1; ++y) {
            const auto cell = m_cells.find(CellKey(x, y));
            if (cell == m_cells.end()) {
                continue;
            }
            drop(cell->second);
            if (cell->second.empty()) {
                m_cells.erase(cell);
            }
        }
    }
}

void CSceneIndex::Renumber()
{
    std::map<uint64_t, uint32_t> renumbered;
    uint64_t order = 0;
    for (const auto& [old, id] : m_byOrder) {
        order += kOrderStep;
        m_entries[id].order = order;
        renumbered.emplace_hint(renumbered.end(), order, id);
    }
    m_byOrder.swap(renumbered);
}

uint64_t CSceneIndex::OrderAfter(const CQVElement* after)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        uint64_t low = 0;
        const auto found = after != nullptr ? m_ids.find(after) : m_ids.end();
        if (found != m_ids.end()) {
            low = m_entries[found->second].order;
        }
        const auto next = m_byOrder.upper_bound(low);
        const uint64_t high = next != m_byOrder.end() ? next->first : low + 2 * kOrderStep;
        if (high - low >= 2) {
            return low + (high - low) / 2;
        }
        // No gap left between the two neighbours: spread the keys out again.
        Renumber();
    }
    return m_byOrder.empty() ? kOrderStep : m_byOrder.rbegin()->first + kOrderStep;
}

void CSceneIndex::InsertAfter(CQVElement* element, const CDRect& rect, const CQVElement* after)
{
    if (element == nullptr || Update(element, rect)) {
        return;
    }
    NewEntry(element, rect, OrderAfter(after));
}

void CSceneIndex::Append(CQVElement* element, const CDRect& rect)
{
    if (element == nullptr || Update(element, rect)) {
        return;
    }
    const uint64_t order = m_byOrder.empty() ? kOrderStep : m_byOrder.rbegin()->first + kOrderStep;
    NewEntry(element, rect, order);
}

bool CSceneIndex::Remove(const CQVElement* element)
{
    const auto found = m_ids.find(element);
    if (found == m_ids.end()) {
        return false;
    }
    const uint32_t id = found->second;
    Unplace(id);
    m_byOrder.erase(m_entries[id].order);
    m_ids.erase(found);
    m_entries[id] = SEntry();
    m_free.push_back(id);
    ++m_generation;
    return true;
}

bool CSceneIndex::Update(const CQVElement* element, const CDRect& rect)
{
    const auto found = m_ids.find(element);
    if (found == m_ids.end()) {
        return false;
    }
    const uint32_t id = found->second;
    const CDRect normal = Normalized(rect);
    SEntry& entry = m_entries[id];
    if (entry.rect.left == normal.left && entry.rect.top == normal.top &&
        entry.rect.right == normal.right && entry.rect.bottom == normal.bottom) {
        return true;
    }
    Unplace(id);
    entry.rect = normal;
    Place(id);
    return true;
}

bool CSceneIndex::GetRect(const CQVElement* element, CDRect& rect) const
{
    const auto found = m_ids.find(element);
    if (found == m_ids.end()) {
        return false;
    }
    rect = m_entries[found->second].rect;
    return true;
}

void CSceneIndex::Query(const CDRect& area, int kindMask, bool reverse,
                        std::vector<CQVElement*>& out) const
{
    out.clear();
    const CDRect probe = Normalized(area);
    if (!IsUsable(probe) || m_ids.empty()) {
        return;
    }
    if (++m_stamp == 0) {
        std::fill(m_stamps.begin(), m_stamps.end(), 0);
        m_stamp = 1;
    }
    std::vector<std::pair<uint64_t, CQVElement*>> found;
    const auto take = [&](uint32_t id) {
        if (m_stamps[id] == m_stamp) {
            return;
        }
        m_stamps[id] = m_stamp;
        const SEntry& entry = m_entries[id];
        if ((kindMask == 0 || (entry.kind & kindMask) != 0) && entry.rect.Meets(probe)) {
            found.emplace_back(entry.order, entry.element);
        }
    };
    for (uint32_t id : m_wide) {
        take(id);
    }
    SCellRange range{};
    if (!RangeOf(probe, range) || static_cast<double>(range.x1 - range.x0 + 1) *
                                          static_cast<double>(range.y1 - range.y0 + 1) >
                                      static_cast<double>(m_cells.size())) {
        // An area wider than the occupied cells: visiting those is cheaper.
        for (const auto& [key, ids] : m_cells) {
            for (uint32_t id : ids) {
                take(id);
            }
        }
    } else {
        for (int64_t x = range.x0; x <= range.x1; ++x) {
            for (int64_t y = range.y0; y <= range.y1; ++y) {
                const auto cell = m_cells.find(CellKey(x, y));
                if (cell == m_cells.end()) {
                    continue;
                }
                for (uint32_t id : cell->second) {
                    take(id);
                }
            }
        }
    }
    if (reverse) {
        std::sort(found.begin(), found.end(),
                  [](const auto& a, const auto& b) { return a.first > b.first; });
    } else {
        std::sort(found.begin(), found.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
    }
    out.reserve(found.size());
    for (const auto& item : found) {
        out.push_back(item.second);
    }
}

void CSceneIndex::QueryPoint(const CDPoint& point, double tolerance, int kindMask, bool reverse,
                             std::vector<CQVElement*>& out) const
{
    const double t = std::fabs(tolerance);
    Query(CDRect(point.x - t, point.y - t, point.x + t, point.y + t), kindMask, reverse, out);
}

}  // namespace ywx
