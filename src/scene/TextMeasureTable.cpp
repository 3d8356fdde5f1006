#include "scene/TextMeasureTable.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

#include "scene/TextHash.h"

namespace ywx {

namespace {

// Spreads a hash's high bits over the slot number: its low bits are the slot's tag.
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

// A coordinate's bits, with the two zeros as one: the rectangles compare by value.
uint64_t CoordinateBits(double value)
{
    return value == 0 ? 0 : std::bit_cast<uint64_t>(value);
}

// The key's hash, eight text units a step (see TextHashUnits).
uint64_t HashKey(uint32_t font, uint32_t format, const QRectF& rect, QStringView text)
{
    uint64_t state = TextHashMix(static_cast<uint64_t>(text.size()),
                                 (uint64_t(font) << 32) | format, CoordinateBits(rect.x()));
    state = TextHashUnits(state, text);
    state = TextHashMix(state, CoordinateBits(rect.y()), CoordinateBits(rect.width()));
    return TextHashMix(state, CoordinateBits(rect.height()), 0);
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
    hash = HashKey(font, format, rect, text);
}

// ---- One generation ----

bool CTextMeasureTable::CGeneration::HasRoom(size_t capacity, size_t textLength) const
{
    return m_count < capacity &&
           (textLength <= kInlineText || m_text.size() + textLength <= kTextRoom);
}

uint32_t CTextMeasureTable::CGeneration::Add(const STextMeasureKey& key,
                                             const SKeptTextMeasure& measure)
{
    if (m_count == m_blocks.size() * kBlockEntries) {
        m_blocks.push_back(std::make_unique<SEntry[]>(kBlockEntries));
    }
    SEntry& entry = m_blocks[m_count / kBlockEntries][m_count % kBlockEntries];
    const auto length = static_cast<size_t>(key.text.size());
    entry.hash = key.hash;
    entry.font = key.font;
    entry.format = key.format;
    entry.textLength = static_cast<uint32_t>(length);
    entry.textAt = 0;
    entry.rect = key.rect;
    entry.bounds = measure.bounds;
    entry.lines = measure.lines;
    if (length <= kInlineText) {
        std::copy(key.text.utf16(), key.text.utf16() + length, entry.text);
    } else {
        entry.textAt = static_cast<uint32_t>(m_text.size());
        m_text.insert(m_text.end(), key.text.utf16(), key.text.utf16() + length);
    }
    return static_cast<uint32_t>(m_count++);
}

bool CTextMeasureTable::CGeneration::Matches(uint32_t index, const STextMeasureKey& key) const
{
    const SEntry& entry = At(index);
    if (entry.hash != key.hash || entry.font != key.font || entry.format != key.format ||
        entry.textLength != static_cast<size_t>(key.text.size()) ||
        !SameRect(entry.rect, key.rect)) {
        return false;
    }
    const char16_t* kept =
        entry.textLength <= kInlineText ? entry.text : m_text.data() + entry.textAt;
    return std::equal(kept, kept + entry.textLength, key.text.utf16());
}

void CTextMeasureTable::CGeneration::Clear()
{
    // The room stays: the next generation fills it again.
    m_count = 0;
    m_text.clear();
}

// ---- The two generations ----

CTextMeasureTable::CTextMeasureTable(size_t generation)
    : m_generation(std::max<size_t>(generation, 1))
{
}

size_t CTextMeasureTable::Search(const STextMeasureKey& key) const
{
    const size_t mask = m_slots.size() - 1;
    const uint32_t tag = TagOf(key.hash);
    for (size_t i = SlotOf(key.hash, mask);; i = (i + 1) & mask) {
        const SSlot slot = m_slots[i];
        if (slot.entry == 0) {
            return i;
        }
        if (slot.tag == tag) {
            const size_t generation = (slot.entry & kGenerationBit) != 0 ? 1 : 0;
            if (m_generations[generation].Matches((slot.entry & ~kGenerationBit) - 1, key)) {
                return i;
            }
        }
    }
}

bool CTextMeasureTable::Find(const STextMeasureKey& key, SKeptTextMeasure& out)
{
    if (m_slots.empty()) {
        return false;
    }
    const size_t at = Search(key);
    const uint32_t found = m_slots[at].entry;
    if (found == 0) {
        return false;
    }
    const size_t generation = (found & kGenerationBit) != 0 ? 1 : 0;
    const SEntry& entry =
        std::as_const(m_generations[generation]).At((found & ~kGenerationBit) - 1);
    out.bounds = entry.bounds;
    out.lines = entry.lines;
    if (generation == m_young) {
        return true;
    }
    // Back to the young generation: its slot takes the young copy, unless making room drops
    // the old generation (the entry with it) and places the slots again.
    const auto length = static_cast<size_t>(key.text.size());
    if (Young().HasRoom(m_generation, length)) {
        const uint32_t index = Young().Add(key, out);
        m_slots[at].entry = (m_young != 0 ? kGenerationBit : 0u) | (index + 1);
    } else {
        Rotate();
        AddYoung(key, out);
    }
    return true;
}

void CTextMeasureTable::Keep(const STextMeasureKey& key, const SKeptTextMeasure& measure)
{
    const auto length = static_cast<size_t>(key.text.size());
    if (length > kLongestKeptText) {
        return;
    }
    if (!Young().HasRoom(m_generation, length)) {
        Rotate();
    }
    AddYoung(key, measure);
}

void CTextMeasureTable::AddYoung(const STextMeasureKey& key, const SKeptTextMeasure& measure)
{
    GrowSlots();
    const uint32_t index = Young().Add(key, measure);
    Place((m_young != 0 ? kGenerationBit : 0u) | (index + 1), key.hash);
}

void CTextMeasureTable::Rotate()
{
    Old().Clear();
    m_young = 1 - m_young;
    if (!m_slots.empty()) {
        std::fill(m_slots.begin(), m_slots.end(), SSlot{});
        PlaceAll();
    }
}

void CTextMeasureTable::GrowSlots()
{
    // At most half the slots are taken, so a search always meets an empty one. The slots grow
    // with the entries: a small chart does not clear the room of a large one.
    const size_t count = GetCount();
    if ((count + 1) * 2 <= m_slots.size()) {
        return;
    }
    const size_t most = std::bit_ceil(std::max<size_t>(m_generation, 1) * 4);
    std::vector<SSlot> before(std::min(most, std::max(kFirstSlots, m_slots.size() * 2)));
    before.swap(m_slots);
    // The slots taken are placed again, not the entries: an old entry whose slot went to its
    // young copy stays out of the search.
    for (const SSlot slot : before) {
        if (slot.entry != 0) {
            const size_t generation = (slot.entry & kGenerationBit) != 0 ? 1 : 0;
            const CGeneration& entries = m_generations[generation];
            Place(slot.entry, entries.At((slot.entry & ~kGenerationBit) - 1).hash);
        }
    }
}

void CTextMeasureTable::PlaceAll()
{
    // Every entry: called when the old generation was just dropped, so none has a copy.
    for (size_t generation = 0; generation < 2; ++generation) {
        const CGeneration& entries = m_generations[generation];
        const uint32_t bit = generation != 0 ? kGenerationBit : 0u;
        for (size_t index = 0; index < entries.GetCount(); ++index) {
            Place(bit | static_cast<uint32_t>(index + 1), entries.At(index).hash);
        }
    }
}

void CTextMeasureTable::Place(uint32_t ref, uint64_t hash)
{
    const size_t mask = m_slots.size() - 1;
    size_t i = SlotOf(hash, mask);
    while (m_slots[i].entry != 0) {
        i = (i + 1) & mask;
    }
    m_slots[i] = SSlot{ref, TagOf(hash)};
}

void CTextMeasureTable::Clear()
{
    m_generations[0].Clear();
    m_generations[1].Clear();
    std::fill(m_slots.begin(), m_slots.end(), SSlot{});
}

size_t CTextMeasureTable::GetCount() const
{
    return m_generations[0].GetCount() + m_generations[1].GetCount();
}

}  // namespace ywx
