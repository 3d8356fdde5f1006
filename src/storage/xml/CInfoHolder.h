#pragma once

#include <QString>
#include <QStringView>
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/XPtr.h"
#include "storage/xml/CBlockArena.h"
#include "storage/xml/CXml.h"

namespace QVML {

// One list of infos of a read: the infos by their id text (the first of an id wins) and the
// list's default, which references fall back to where a reader allows it.
//
// A chart's lists hold an info per person and per box, each entered and looked up by its id
// while the file is read. The ids are kept one after the other in one buffer and found through
// an open-addressed index, so that an entry costs no allocation of its own; the readers hand
// ids over as the document's UTF-8 bytes, which need no string to be made. Only the rare walk
// over a whole list needs the id order.
class CInfoHolder {
public:
    bool Contains(QStringView id) const { return Find(id, Hash(id)) != kNoEntry; }
    bool ContainsUtf8(std::string_view id) const;
    // Enters the info; false, entering nothing, for an empty id or one already taken.
    bool Insert(QStringView id, QV4::CXml* info);
    bool InsertUtf8(std::string_view id, QV4::CXml* info);
    // The info under the id; when there is none, the default if useDefault is set, else null.
    QV4::CXml* Lookup(QStringView id, bool useDefault) const;
    QV4::CXml* LookupUtf8(std::string_view id, bool useDefault) const;
    // Makes room for the given number of infos in all, for a list whose size is known ahead.
    void Reserve(size_t count);
    QV4::CXml* GetDefault() const { return m_default.Get(); }
    void SetDefault(QV4::CXml* info) { m_default = ywx::XPtr<QV4::CXml>(info); }
    size_t Size() const { return m_entries.size(); }

    // Calls f(id, info) in id order.
    template <class F>
    void ForEach(F f) const
    {
        std::vector<std::pair<QString, QV4::CXml*>> sorted;
        sorted.reserve(m_entries.size());
        for (const SEntry& entry : m_entries) {
            sorted.emplace_back(KeyOf(entry).toString(), entry.info.Get());
        }
        std::sort(sorted.begin(), sorted.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [id, info] : sorted) {
            f(id, info);
        }
    }

private:
    static constexpr uint32_t kNoEntry = UINT32_MAX;

    // An entry per person and per box: kept small. Its hash is not kept; the index slot holds
    // half of it, and the rare rehash works the rest out again from the id.
    struct SEntry {
        uint32_t offset;
        uint32_t length;
        ywx::XPtr<QV4::CXml> info;
    };

    // An id in UTF-16 for the index, made from the document's bytes without an allocation when
    // it is short ASCII, as ids are.
    class CUtf16Id {
    public:
        explicit CUtf16Id(std::string_view utf8);
        QStringView View() const { return m_view; }

    private:
        static constexpr size_t kInline = 64;
        char16_t m_inline[kInline];
        QString m_decoded;
        QStringView m_view;
    };

    // Style lists hold a handful of ids, each named by thousands of elements. While a list is
    // that small, the ids it last found are remembered as the document's bytes, so that a
    // repeat is matched without being decoded and hashed again. Only found ids are kept, and
    // entries never change once entered, so a remembered answer stays right.
    static constexpr size_t kMemoSlots = 8;
    static constexpr size_t kMemoBytes = 27;
    static constexpr size_t kMemoMaxEntries = 64;
    struct SMemo {
        uint32_t index = kNoEntry;
        uint8_t length = 0;
        char bytes[kMemoBytes] = {};
    };

    static size_t Hash(QStringView id);
    // The entry of an id given as bytes, kNoEntry for none; the id is not empty.
    uint32_t FindUtf8(std::string_view id) const;
    QStringView KeyOf(const SEntry& entry) const
    {
        return QStringView(reinterpret_cast<const char16_t*>(m_keys.At(entry.offset)),
                           static_cast<qsizetype>(entry.length));
    }
    // The entry of the id, kNoEntry for none.
    uint32_t Find(QStringView id, size_t hash) const;
    void Rehash(size_t slotCount);
    static uint64_t SlotOf(uint32_t index, size_t hash)
    {
        return (static_cast<uint64_t>(hash >> 32) << 32) | (index + uint64_t{1});
    }
    static bool SameTag(uint64_t slot, size_t hash) { return (slot >> 32) == (hash >> 32); }

    std::vector<SEntry> m_entries;
    // Each slot holds an entry's index plus one in its low half, 0 for a free slot, and the
    // high half of the entry's hash in its high half, so that a probe past another id need not
    // fetch that id's entry. Its size is a power of two kept at least twice the number of
    // entries.
    std::vector<uint64_t> m_slots;
    // The ids in UTF-16, each whole; blocks rather than one string that is copied as it grows.
    CBlockArena<14> m_keys;
    ywx::XPtr<QV4::CXml> m_default;
    mutable std::array<SMemo, kMemoSlots> m_memo{};
    // The entry after the one an id given as bytes found last.
    mutable uint32_t m_nextGuess = 0;
};

}  // namespace QVML
