#include "storage/xml/CInfoHolder.h"

#include <QHash>
#include <QHashSeed>
#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace QVML {

namespace {

constexpr size_t kFirstSlots = 16;

}  // namespace

CInfoHolder::CUtf16Id::CUtf16Id(std::string_view utf8)
{
    if (utf8.size() <= kInline) {
        size_t i = 0;
        for (; i < utf8.size(); ++i) {
            const auto byte = static_cast<unsigned char>(utf8[i]);
            if (byte >= 0x80) {
                break;
            }
            m_inline[i] = byte;
        }
        if (i == utf8.size()) {
            m_view = QStringView(m_inline, static_cast<qsizetype>(i));
            return;
        }
    }
    // The same decoding as every other text of the document gets.
    m_decoded = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    m_view = m_decoded;
}

size_t CInfoHolder::Hash(QStringView id)
{
    // Seeded per process, so that no document can choose ids that all land in one place.
    return qHash(id, QHashSeed::globalSeed());
}

uint32_t CInfoHolder::Find(QStringView id, size_t hash) const
{
    if (m_slots.empty()) {
        return kNoEntry;
    }
    const size_t mask = m_slots.size() - 1;
    for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const uint64_t held = m_slots[slot];
        if (held == 0) {
            return kNoEntry;
        }
        if (!SameTag(held, hash)) {
            continue;
        }
        const uint32_t index = static_cast<uint32_t>(held) - 1;
        const SEntry& entry = m_entries[index];
        if (KeyOf(entry) == id) {
            return index;
        }
    }
}

void CInfoHolder::Rehash(size_t slotCount)
{
    m_slots.assign(slotCount, 0);
    const size_t mask = slotCount - 1;
    for (size_t index = 0; index < m_entries.size(); ++index) {
        const size_t hash = Hash(KeyOf(m_entries[index]));
        size_t slot = hash & mask;
        while (m_slots[slot] != 0) {
            slot = (slot + 1) & mask;
        }
        m_slots[slot] = SlotOf(static_cast<uint32_t>(index), hash);
    }
}

void CInfoHolder::Reserve(size_t count)
{
    // A count from the document is only a hint: no more than the index can hold.
    count = std::min<size_t>(count, kNoEntry - 1);
    m_entries.reserve(count);
    size_t slotCount = m_slots.empty() ? kFirstSlots : m_slots.size();
    while (slotCount < count * 2) {
        slotCount *= 2;
    }
    if (slotCount != m_slots.size()) {
        Rehash(slotCount);
    }
}

bool CInfoHolder::Insert(QStringView id, QV4::CXml* info)
{
    if (id.isEmpty() || !info) {
        return false;
    }
    const size_t hash = Hash(id);
    if (Find(id, hash) != kNoEntry) {
        return false;
    }
    // Entry indexes are 32-bit; a document cannot come near it within the source cap.
    if (m_entries.size() >= kNoEntry - 1) {
        throw std::length_error("too many infos");
    }
    if ((m_entries.size() + 1) * 2 > m_slots.size()) {
        Rehash(m_slots.empty() ? kFirstSlots : m_slots.size() * 2);
    }
    // Ids come from a capped source, far below 32-bit offsets; the key blocks refuse a list
    // that outgrows them. Every key is a whole number of UTF-16 units, so each stays aligned.
    const uint32_t offset =
        m_keys.Append(std::string_view(reinterpret_cast<const char*>(id.utf16()),
                                       static_cast<size_t>(id.size()) * sizeof(char16_t)));
    const auto index = static_cast<uint32_t>(m_entries.size());
    m_entries.push_back(
        SEntry{offset, static_cast<uint32_t>(id.size()), ywx::XPtr<QV4::CXml>(info)});
    const size_t mask = m_slots.size() - 1;
    size_t slot = hash & mask;
    while (m_slots[slot] != 0) {
        slot = (slot + 1) & mask;
    }
    m_slots[slot] = SlotOf(index, hash);
    return true;
}

bool CInfoHolder::InsertUtf8(std::string_view id, QV4::CXml* info)
{
    if (id.empty()) {
        return false;
    }
    const CUtf16Id key(id);
    return Insert(key.View(), info);
}

uint32_t CInfoHolder::FindUtf8(std::string_view id) const
{
    SMemo* memo = nullptr;
    if (m_entries.size() <= kMemoMaxEntries && id.size() <= kMemoBytes) {
        memo = &m_memo[(id.size() + static_cast<unsigned char>(id.back())) % kMemoSlots];
        if (memo->index != kNoEntry && memo->length == id.size() &&
            std::memcmp(memo->bytes, id.data(), id.size()) == 0) {
            return memo->index;
        }
    }
    const CUtf16Id key(id);
    const QStringView view = key.View();
    if (view.isEmpty()) {
        return kNoEntry;
    }
    // A chart names its people in the order its boxes show them: the entry after the one
    // found last is tried first, from where the walk through the list already is, before the
    // index is asked. An id is entered once, so an entry whose id matches is the answer.
    const bool next = m_nextGuess < m_entries.size() && KeyOf(m_entries[m_nextGuess]) == view;
    const uint32_t found = next ? m_nextGuess : Find(view, Hash(view));
    if (found != kNoEntry) {
        m_nextGuess = found + 1;
    }
    if (memo && found != kNoEntry) {
        memo->index = found;
        memo->length = static_cast<uint8_t>(id.size());
        std::memcpy(memo->bytes, id.data(), id.size());
    }
    return found;
}

bool CInfoHolder::ContainsUtf8(std::string_view id) const
{
    if (id.empty()) {
        return false;
    }
    return FindUtf8(id) != kNoEntry;
}

QV4::CXml* CInfoHolder::Lookup(QStringView id, bool useDefault) const
{
    const uint32_t found = id.isEmpty() ? kNoEntry : Find(id, Hash(id));
    if (found != kNoEntry) {
        return m_entries[found].info.Get();
    }
    return useDefault ? m_default.Get() : nullptr;
}

QV4::CXml* CInfoHolder::LookupUtf8(std::string_view id, bool useDefault) const
{
    const uint32_t found = id.empty() ? kNoEntry : FindUtf8(id);
    if (found != kNoEntry) {
        return m_entries[found].info.Get();
    }
    return useDefault ? m_default.Get() : nullptr;
}

}  // namespace QVML
