#include "scene/TextMeasureTable.h"

#include <QHashFunctions>
#include <algorithm>
#include <bit>
#include <utility>

namespace ywx {

namespace {

// Spreads a hash's bits over the slot number: the combined hash's low bits follow its last
// parts (the rectangle) more than its text.
size_t SlotOf(uint64_t hash, size_t mask)
{
    constexpr uint64_t kGolden = 0x9E3779B97F4A7C15ull;
    const uint64_t mixed = (hash ^ (hash >> 29)) * kGolden;
    return static_cast<size_t>(mixed >> 32) & mask;
}

// The part of a hash a slot keeps, so that a search reads an entry only when it very likely
// holds the key.
uint32_t TagOf(uint64_t hash)
{
    return static_cast<uint32_t>(hash);
}

bool SameRect(const QRectF& a, const QRectF& b)
{
    // Exactly the same numbers: a rectangle a hair wider may wrap differently.
    return a.x() == b.x() && a.y() == b.y() && a.width() == b.width() && a.height() == b.height();
}

}  // namespace

STextMeasureKey::STextMeasureKey(uint32_t fontNumber, uint32_t formatBits, const QRectF& layoutRect,
                                 QStringView measuredText)
    : font(fontNumber), format(formatBits), rect(layoutRect), text(measuredText)
{
    const size_t seed = qHash(text);
    hash = qHashMulti(seed, font, format, rect.x(), rect.y(), rect.width(), rect.height());
}

// ---- One generation ----

bool CTextMeasureTable::CGeneration::Matches(const SEntry& entry, const STextMeasureKey& key) const
{
    if (entry.hash != key.hash || entry.font != key.font || entry.format != key.format ||
        entry.textLength != static_cast<size_t>(key.text.size()) ||
        !SameRect(entry.rect, key.rect)) {
        return false;
    }
    const char16_t* kept = m_text.data() + entry.textAt;
    return std::equal(kept, kept + entry.textLength, key.text.utf16());
}

const CTextMeasureTable::SEntry* CTextMeasureTable::CGeneration::Find(
    const STextMeasureKey& key) const
{
    if (m_slots.empty()) {
        return nullptr;
    }
    const size_t mask = m_slots.size() - 1;
    const uint32_t tag = TagOf(key.hash);
    for (size_t i = SlotOf(key.hash, mask);; i = (i + 1) & mask) {
        const SSlot slot = m_slots[i];
        if (slot.entry == 0) {
            return nullptr;
        }
        if (slot.tag == tag) {
            const SEntry& entry = At(slot.entry - 1);
            if (Matches(entry, key)) {
                return &entry;
            }
        }
    }
}

bool CTextMeasureTable::CGeneration::HasRoom(size_t capacity, size_t textLength) const
{
    return m_count < capacity && m_text.size() + textLength <= kTextRoom;
}

void CTextMeasureTable::CGeneration::Add(size_t capacity, const STextMeasureKey& key,
                                         const SKeptTextMeasure& measure)
{
    // At most half the slots are taken, so a search always meets an empty one. The slots grow
    // with the entries: a small chart does not clear the room of a large one.
    if ((m_count + 1) * 2 > m_slots.size()) {
        Grow(capacity);
    }
    if (m_count == m_blocks.size() * kBlockEntries) {
        m_blocks.push_back(std::make_unique<SEntry[]>(kBlockEntries));
    }
    const auto textAt = static_cast<uint32_t>(m_text.size());
    m_text.insert(m_text.end(), key.text.utf16(), key.text.utf16() + key.text.size());
    const auto textLength = static_cast<uint32_t>(key.text.size());
    At(m_count) = {key.hash, key.font, key.format, key.rect, measure, textAt, textLength};
    ++m_count;
    Place(m_count - 1);
}

void CTextMeasureTable::CGeneration::Grow(size_t capacity)
{
    const size_t most = std::bit_ceil(std::max<size_t>(capacity, 1) * 2);
    m_slots.assign(std::min(most, std::max(kFirstSlots, m_slots.size() * 2)), SSlot{});
    for (size_t index = 0; index < m_count; ++index) {
        Place(index);
    }
}

void CTextMeasureTable::CGeneration::Place(size_t index)
{
    const uint64_t hash = At(index).hash;
    const size_t mask = m_slots.size() - 1;
    size_t i = SlotOf(hash, mask);
    while (m_slots[i].entry != 0) {
        i = (i + 1) & mask;
    }
    m_slots[i] = SSlot{static_cast<uint32_t>(index + 1), TagOf(hash)};
}

void CTextMeasureTable::CGeneration::Clear()
{
    // The room stays: the next generation fills it again.
    m_count = 0;
    m_text.clear();
    std::fill(m_slots.begin(), m_slots.end(), SSlot{});
}

// ---- The two generations ----

CTextMeasureTable::CTextMeasureTable(size_t generation)
    : m_generation(std::max<size_t>(generation, 1))
{
}

bool CTextMeasureTable::Find(const STextMeasureKey& key, SKeptTextMeasure& out)
{
    if (const SEntry* entry = m_young.Find(key)) {
        out = entry->measure;
        return true;
    }
    const SEntry* entry = m_old.Find(key);
    if (entry == nullptr) {
        return false;
    }
    // Copied out first: making room in the young generation drops the old one.
    out = entry->measure;
    Keep(key, out);
    return true;
}

void CTextMeasureTable::Keep(const STextMeasureKey& key, const SKeptTextMeasure& measure)
{
    const auto length = static_cast<size_t>(key.text.size());
    if (length > kLongestKeptText) {
        return;
    }
    MakeRoom(length);
    m_young.Add(m_generation, key, measure);
}

void CTextMeasureTable::MakeRoom(size_t textLength)
{
    if (m_young.HasRoom(m_generation, textLength)) {
        return;
    }
    std::swap(m_young, m_old);
    m_young.Clear();
}

void CTextMeasureTable::Clear()
{
    m_young.Clear();
    m_old.Clear();
}

size_t CTextMeasureTable::GetCount() const
{
    return m_young.GetCount() + m_old.GetCount();
}

}  // namespace ywx
