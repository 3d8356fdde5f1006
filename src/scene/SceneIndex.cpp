#include "scene/SceneIndex.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "scene/CQVElement.h"

namespace ywx {

namespace {

// Gap between the order keys of a packing; insertions halve it.
constexpr uint64_t kOrderStep = uint64_t{1} << 24;
// The loose list may hold this many entries, and one more per so many live ones, before
// everything is packed again: a query reads the whole list, a packing costs n log n.
constexpr size_t kLooseLimit = 256;
constexpr size_t kLivePerLoose = 64;
// Removed entries are packed away once they outnumber the live ones (and this many more).
constexpr size_t kGoneLimit = 1024;
// A query that finds more than this share of the packed entries puts them in order by marks
// over the whole array instead of sorting them.
constexpr size_t kMarkShare = 8;
constexpr size_t kMinSlots = 64;
// The table from elements to entries is at most this full (tenths), so that probes stay short.
constexpr size_t kMaxFillTenths = 7;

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

bool SameRect(const CDRect& a, const CDRect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

// ---- Element to entry ----

namespace {

bool HasRoomFor(size_t count, size_t capacity)
{
    return count * 10 <= capacity * kMaxFillTenths;
}

}  // namespace

size_t CSceneIndex::HomeSlot(const CQVElement* element) const
{
    auto h = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(element));
    h *= 0x9E3779B97F4A7C15ull;
    h ^= h >> 32;
    return static_cast<size_t>(h) & (m_slots.size() - 1);
}

uint32_t CSceneIndex::FindId(const CQVElement* element) const
{
    if (m_slotCount == 0 || element == nullptr) {
        return kNoId;
    }
    const size_t mask = m_slots.size() - 1;
    for (size_t at = HomeSlot(element);; at = (at + 1) & mask) {
        const SSlot& slot = m_slots[at];
        if (!IsUsedSlot(slot)) {
            return kNoId;
        }
        if (slot.element == element) {
            return slot.id;
        }
    }
}

void CSceneIndex::GrowIds()
{
    ResizeIds(std::max(kMinSlots, m_slots.size() * 2));
}

void CSceneIndex::ReserveIds(size_t count)
{
    size_t size = std::max(kMinSlots, m_slots.size());
    while (!HasRoomFor(count, size)) {
        size *= 2;
    }
    if (size != m_slots.size()) {
        ResizeIds(size);
    }
}

void CSceneIndex::ResizeIds(size_t size)
{
    std::vector<SSlot> old;
    old.swap(m_slots);
    m_slots.assign(size, SSlot());
    const size_t mask = m_slots.size() - 1;
    for (const SSlot& slot : old) {
        if (!IsUsedSlot(slot)) {
            continue;
        }
        size_t at = HomeSlot(slot.element);
        while (IsUsedSlot(m_slots[at])) {
            at = (at + 1) & mask;
        }
        m_slots[at] = slot;
    }
}

void CSceneIndex::InsertId(const CQVElement* element, uint32_t id)
{
    if (!HasRoomFor(m_slotCount + 1, m_slots.size())) {
        GrowIds();
    }
    const size_t mask = m_slots.size() - 1;
    size_t at = HomeSlot(element);
    while (IsUsedSlot(m_slots[at])) {
        at = (at + 1) & mask;
    }
    m_slots[at] = {element, id, m_stamp};
    ++m_slotCount;
}

bool CSceneIndex::InsertNewId(const CQVElement* element, uint32_t id)
{
    const size_t mask = m_slots.size() - 1;
    size_t at = HomeSlot(element);
    for (; IsUsedSlot(m_slots[at]); at = (at + 1) & mask) {
        if (m_slots[at].element == element) {
            return false;
        }
    }
    m_slots[at] = {element, id, m_stamp};
    ++m_slotCount;
    return true;
}

void CSceneIndex::EraseId(const CQVElement* element)
{
    if (m_slotCount == 0) {
        return;
    }
    const size_t mask = m_slots.size() - 1;
    size_t at = HomeSlot(element);
    while (IsUsedSlot(m_slots[at]) && m_slots[at].element != element) {
        at = (at + 1) & mask;
    }
    if (!IsUsedSlot(m_slots[at])) {
        return;
    }
    // Shift back the slots after the hole that would no longer be reached from their home.
    size_t hole = at;
    for (size_t next = (hole + 1) & mask; IsUsedSlot(m_slots[next]); next = (next + 1) & mask) {
        const size_t home = HomeSlot(m_slots[next].element);
        if (((next - home) & mask) >= ((next - hole) & mask)) {
            m_slots[hole] = m_slots[next];
            hole = next;
        }
    }
    m_slots[hole].stamp = 0;
    --m_slotCount;
}

void CSceneIndex::ClearIds()
{
    m_slotCount = 0;
    if (++m_stamp == 0) {
        // After four billion clearings the old stamps could come back: wipe them once.
        std::fill(m_slots.begin(), m_slots.end(), SSlot());
        m_stamp = 1;
    }
}

// ---- Loading ----

void CSceneIndex::ForgetEntries()
{
    m_entries.clear();
    ForgetAllButEntries();
    ClearIds();
}

void CSceneIndex::ForgetAllButEntries()
{
    m_packedCount = 0;
    m_liveCount = 0;
    m_goneCount = 0;
    m_addedByOrder.clear();
    m_addedOrders.clear();
    m_loose.clear();
    ++m_generation;
}

void CSceneIndex::Clear()
{
    ForgetEntries();
    m_tree.Build(nullptr, 0, sizeof(SEntry));
    m_loading = false;
}

void CSceneIndex::BeginBulkLoad(size_t expected)
{
    // As Clear, but the tree stays until the load ends (no query reads it meanwhile), and so do
    // the entries it was packed from: each new entry is written over the old one at its place,
    // so that a load of the rectangles the tree holds, give or take a few, keeps the tree.
    m_loadTreeCount = m_packedCount;
    m_loadCount = 0;
    // The table from elements to entries holds every element of an entry under its place, and
    // nothing else: a load of the same elements in the same order (as a layout pass makes)
    // finds it right as it is.
    m_loadSameElements = true;
    m_loadRefills.clear();
    ForgetAllButEntries();
    m_entries.reserve(expected);
    m_loading = true;
}

void CSceneIndex::AddBulk(CQVElement* element, const CDRect& rect)
{
    if (element == nullptr) {
        return;
    }
    const CDRect normal = Normalized(rect);
    // Repeats are dropped when the load ends, when the table from elements to entries can be
    // sized once for them all. Until then the place says whether the tree holds the rectangle
    // at this place already: a packed entry keeps the tree's rectangle unless it moved since.
    bool packedAsIs = false;
    if (m_loadCount < m_entries.size()) {
        const SEntry& old = m_entries[m_loadCount];
        packedAsIs = m_loadCount < m_loadTreeCount && old.place != kLoose &&
                     std::memcmp(&old.rect, &normal, sizeof(CDRect)) == 0;
        if (old.element != element) {
            // A place whose element has gone may take one again, entered at the end.
            if (old.element == nullptr && m_loadSameElements) {
                m_loadRefills.push_back(static_cast<uint32_t>(m_loadCount));
            } else {
                m_loadSameElements = false;
            }
        }
    } else {
        m_entries.emplace_back();
        m_loadSameElements = false;
    }
    SEntry& entry = m_entries[m_loadCount++];
    entry.element = element;
    entry.rect = normal;
    entry.kind = element->GetKind();
    entry.place = packedAsIs ? kTree : kLoose;
}

void CSceneIndex::EndBulkLoad()
{
    m_loading = false;
    if (m_loadSameElements && m_loadCount == m_entries.size() && EnterRefills()) {
        // The elements the entries had, in their order, and some at places whose element had
        // gone: their ids stand, and all take the order keys of a packing.
        m_liveCount = m_loadCount;
        m_packedCount = m_loadCount;
        if (m_loadCount != m_loadTreeCount || !KeepTreeForFewMoves()) {
            for (SEntry& entry : m_entries) {
                entry.place = kTree;
            }
            PackTree();
        }
        ++m_generation;
        return;
    }
    ClearIds();
    m_entries.resize(m_loadCount);
    ReserveIds(m_loadCount);
    size_t kept = 0;
    for (size_t at = 0; at < m_loadCount; ++at) {
        // A repeated element keeps its first entry.
        if (!InsertNewId(m_entries[at].element, static_cast<uint32_t>(kept))) {
            continue;
        }
        if (kept != at) {
            m_entries[kept] = m_entries[at];
        }
        ++kept;
    }
    // Entries moved down past a repeat were compared with the tree at their old places.
    const bool comparedInPlace = kept == m_loadCount;
    m_entries.resize(kept);
    m_liveCount = kept;
    m_packedCount = kept;
    if (!comparedInPlace || kept != m_loadTreeCount || !KeepTreeForFewMoves()) {
        for (SEntry& entry : m_entries) {
            entry.place = kTree;
        }
        PackTree();
    }
    ++m_generation;
}

bool CSceneIndex::EnterRefills()
{
    if (m_loadRefills.empty()) {
        return true;
    }
    ReserveIds(m_slotCount + m_loadRefills.size());
    for (const uint32_t at : m_loadRefills) {
        // An element entered already is a repeat in this load: the whole table is made anew.
        if (!InsertNewId(m_entries[at].element, at)) {
            return false;
        }
    }
    return true;
}

bool CSceneIndex::KeepTreeForFewMoves()
{
    // A layout pass loads what the last one did, and mostly at the same places: the tree
    // answers for those, the loose list for the few placed afresh.
    const size_t limit = LooseLimit();
    for (size_t id = 0; id < m_packedCount; ++id) {
        if (m_entries[id].place == kTree) {
            continue;
        }
        if (m_loose.size() == limit) {
            // Too many for the list: everything is packed again.
            m_loose.clear();
            return false;
        }
        m_loose.push_back(static_cast<uint32_t>(id));
    }
    return true;
}

size_t CSceneIndex::LooseLimit() const
{
    return kLooseLimit + m_liveCount / kLivePerLoose;
}

void CSceneIndex::BulkLoad(const std::vector<SItem>& items)
{
    BeginBulkLoad(items.size());
    for (const SItem& item : items) {
        AddBulk(item.element, item.rect);
    }
    EndBulkLoad();
}

void CSceneIndex::PackTree()
{
    m_tree.Build(m_entries.empty() ? nullptr : &m_entries.front().rect, m_packedCount,
                 sizeof(SEntry));
}

void CSceneIndex::Repack()
{
    // The live entries in walk order: the packed ones keep rising keys, the added ones are
    // listed by key; merge the two.
    std::vector<SEntry> packed;
    packed.reserve(m_liveCount);
    auto added = m_addedByOrder.begin();
    const auto takeAddedBefore = [&](uint64_t order) {
        for (; added != m_addedByOrder.end() && added->first < order; ++added) {
            packed.push_back(m_entries[added->second]);
        }
    };
    for (size_t id = 0; id < m_packedCount; ++id) {
        const SEntry& entry = m_entries[id];
        if (entry.place == kGone) {
            continue;
        }
        takeAddedBefore(OrderOf(id));
        packed.push_back(entry);
    }
    takeAddedBefore(UINT64_MAX);
    ClearIds();
    for (size_t id = 0; id < packed.size(); ++id) {
        SEntry& entry = packed[id];
        entry.place = kTree;
        InsertId(entry.element, static_cast<uint32_t>(id));
    }
    m_entries.swap(packed);
    m_packedCount = m_entries.size();
    m_liveCount = m_entries.size();
    m_goneCount = 0;
    m_addedByOrder.clear();
    m_addedOrders.clear();
    m_loose.clear();
    PackTree();
}

void CSceneIndex::RepackWhenWorthIt()
{
    if (m_loading) {
        return;
    }
    if (m_loose.size() > LooseLimit() ||
        m_goneCount > kGoneLimit + m_liveCount) {
        Repack();
    }
}

// ---- Changes one by one ----

void CSceneIndex::AddLoose(CQVElement* element, const CDRect& rect, uint64_t order)
{
    const auto id = static_cast<uint32_t>(m_entries.size());
    m_addedOrders.reserve(m_addedOrders.size() + 1);
    SEntry& entry = m_entries.emplace_back();
    m_addedOrders.push_back(order);
    entry.element = element;
    entry.rect = Normalized(rect);
    entry.kind = element->GetKind();
    entry.place = kLoose;
    m_addedByOrder.emplace(order, id);
    m_loose.push_back(id);
    InsertId(element, id);
    ++m_liveCount;
    ++m_generation;
}

void CSceneIndex::DropLoose(uint32_t id)
{
    const auto it = std::find(m_loose.begin(), m_loose.end(), id);
    if (it != m_loose.end()) {
        *it = m_loose.back();
        m_loose.pop_back();
    }
}

uint64_t CSceneIndex::OrderOf(size_t id) const
{
    // A packing gives the entry at place i the key (i + 1) * step, and a load or packing is
    // the only way into the packed range.
    return id < m_packedCount ? (uint64_t{id} + 1) * kOrderStep : m_addedOrders[id - m_packedCount];
}

uint64_t CSceneIndex::LastOrder() const
{
    uint64_t last = m_packedCount > 0 ? OrderOf(m_packedCount - 1) : 0;
    if (!m_addedByOrder.empty()) {
        last = std::max(last, m_addedByOrder.rbegin()->first);
    }
    return last;
}

uint64_t CSceneIndex::OrderAfter(const CQVElement* after)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        uint64_t low = 0;
        const uint32_t found = FindId(after);
        if (found != kNoId) {
            low = OrderOf(found);
        }
        // The next key in use: among the packed entries (gone ones too, their keys rise with
        // their place, the first past low at the place low / step) and among the added ones.
        uint64_t high = UINT64_MAX;
        const uint64_t nextPacked = low / kOrderStep;
        if (nextPacked < m_packedCount) {
            high = OrderOf(static_cast<size_t>(nextPacked));
        }
        const auto nextAdded = m_addedByOrder.upper_bound(low);
        if (nextAdded != m_addedByOrder.end()) {
            high = std::min(high, nextAdded->first);
        }
        if (high == UINT64_MAX) {
            high = low + 2 * kOrderStep;
        }
        if (high - low >= 2) {
            return low + (high - low) / 2;
        }
        // No gap left between the two neighbours: spread the keys out again.
        Repack();
    }
    return LastOrder() + kOrderStep;
}

void CSceneIndex::InsertAfter(CQVElement* element, const CDRect& rect, const CQVElement* after)
{
    if (element == nullptr || Update(element, rect)) {
        return;
    }
    AddLoose(element, rect, OrderAfter(after));
    RepackWhenWorthIt();
}

void CSceneIndex::Append(CQVElement* element, const CDRect& rect)
{
    if (element == nullptr || Update(element, rect)) {
        return;
    }
    AddLoose(element, rect, LastOrder() + kOrderStep);
    RepackWhenWorthIt();
}

bool CSceneIndex::Remove(const CQVElement* element)
{
    const uint32_t id = FindId(element);
    if (id == kNoId) {
        return false;
    }
    SEntry& entry = m_entries[id];
    if (entry.place == kLoose) {
        DropLoose(id);
    }
    if (id >= m_packedCount) {
        m_addedByOrder.erase(OrderOf(id));
    }
    entry.place = kGone;
    entry.element = nullptr;
    EraseId(element);
    --m_liveCount;
    ++m_goneCount;
    ++m_generation;
    RepackWhenWorthIt();
    return true;
}

bool CSceneIndex::Update(const CQVElement* element, const CDRect& rect)
{
    const uint32_t id = FindId(element);
    if (id == kNoId) {
        return false;
    }
    const CDRect normal = Normalized(rect);
    SEntry& entry = m_entries[id];
    if (SameRect(entry.rect, normal)) {
        return true;
    }
    if (entry.place == kTree) {
        // The tree still holds the old rectangle: the entry is found through the list now.
        entry.place = kLoose;
        m_loose.push_back(id);
    }
    entry.rect = normal;
    RepackWhenWorthIt();
    return true;
}

bool CSceneIndex::GetRect(const CQVElement* element, CDRect& rect) const
{
    const uint32_t id = FindId(element);
    if (id == kNoId) {
        return false;
    }
    rect = m_entries[id].rect;
    return true;
}

// ---- Queries ----

void CSceneIndex::Query(const CDRect& area, int kindMask, bool reverse,
                        std::vector<CQVElement*>& out) const
{
    out.clear();
    const CDRect probe = Normalized(area);
    // A load under way answers nothing: its tree is not built yet.
    if (!IsUsable(probe) || m_liveCount == 0 || m_loading) {
        return;
    }
    const auto wanted = [kindMask](const SEntry& entry) {
        return kindMask == 0 || (entry.kind & kindMask) != 0;
    };
    m_found.clear();
    // A packed entry that moved or went is answered from the list, or not at all.
    const auto fromTree = [&](uint32_t id) {
        const SEntry& entry = m_entries[id];
        return entry.place == kTree && wanted(entry);
    };
    // An area around the whole tree (a view zoomed out to the whole chart) finds every packed
    // rectangle: marked by id, they are read in order, without a search and a sort.
    const bool all = m_tree.LiesWithin(probe);
    if (all) {
        m_marks.assign(m_packedCount, 0);
        for (const uint32_t id : m_tree.LeafIds()) {
            // Entries after the packed ones are never answered from the tree.
            if (id < m_packedCount) {
                m_marks[id] = 1;
            }
        }
        for (size_t id = 0; id < m_packedCount; ++id) {
            if (m_marks[id] != 0 && fromTree(static_cast<uint32_t>(id))) {
                m_found.push_back(static_cast<uint32_t>(id));
            }
        }
    } else {
        m_tree.Query(probe, m_found);
        size_t kept = 0;
        for (const uint32_t id : m_found) {
            if (fromTree(id)) {
                m_found[kept++] = id;
            }
        }
        m_found.resize(kept);
    }
    bool looseFound = false;
    for (const uint32_t id : m_loose) {
        const SEntry& entry = m_entries[id];
        if (wanted(entry) && entry.rect.Meets(probe)) {
            m_found.push_back(id);
            looseFound = true;
        }
    }
    if (looseFound) {
        std::sort(m_found.begin(), m_found.end(),
                  [this](uint32_t a, uint32_t b) { return OrderOf(a) < OrderOf(b); });
    } else if (all) {
        // In order already.
    } else if (m_found.size() > m_packedCount / kMarkShare) {
        // Packed entries only: their keys rise with their place, so a pass over marks puts
        // a large share of them in order in linear time.
        m_marks.assign(m_packedCount, 0);
        for (const uint32_t id : m_found) {
            m_marks[id] = 1;
        }
        m_found.clear();
        for (size_t id = 0; id < m_packedCount; ++id) {
            if (m_marks[id] != 0) {
                m_found.push_back(static_cast<uint32_t>(id));
            }
        }
    } else {
        std::sort(m_found.begin(), m_found.end());
    }
    out.reserve(m_found.size());
    if (reverse) {
        for (auto it = m_found.rbegin(); it != m_found.rend(); ++it) {
            out.push_back(m_entries[*it].element);
        }
    } else {
        for (const uint32_t id : m_found) {
            out.push_back(m_entries[id].element);
        }
    }
}

void CSceneIndex::QueryPoint(const CDPoint& point, double tolerance, int kindMask, bool reverse,
                             std::vector<CQVElement*>& out) const
{
    const double t = std::fabs(tolerance);
    Query(CDRect(point.x - t, point.y - t, point.x + t, point.y + t), kindMask, reverse, out);
}

}  // namespace ywx
