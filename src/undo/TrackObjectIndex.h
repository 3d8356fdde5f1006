#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/XPtr.h"

namespace ywx {

class CDataUnknown;
class CTrackDoing;

// The Track Changes object index: from every object the track doings name to the doings that
// name it, with the code and record kind each record reports. Each entry holds a reference on
// its object. Kept per object and per doing, so that a doing's own entries and the entries of
// its objects are found without a walk over the whole index.
class CTrackObjectIndex {
public:
    struct SEntry {
        XPtr<CDataUnknown> object;
        int32_t code = 0;
        int32_t recordKind = 0;
        CTrackDoing* doing = nullptr;
    };

    void Insert(CDataUnknown* object, int32_t code, int32_t recordKind, CTrackDoing* doing);
    // Erases every entry of the doing.
    void EraseDoing(CTrackDoing* doing);
    void Clear();

    // The entries of an object in the order they were made; null when it has none.
    const std::vector<SEntry>* EntriesOf(CDataUnknown* object) const;
    // The objects a doing has entries for, in the order of their first entry.
    std::vector<CDataUnknown*> ObjectsOf(CTrackDoing* doing) const;
    // The first entry of the object with this record kind and code; null for none.
    const SEntry* Find(CDataUnknown* object, int32_t recordKind, int32_t code) const;
    // The first indexed box whose id is the id; null for none.
    CDataUnknown* FindPosition(int32_t id) const;
    // The doings that have entries, in no particular order.
    std::vector<CTrackDoing*> IndexedDoings() const;
    size_t Size() const { return m_size; }
    bool Empty() const { return m_size == 0; }

    // The object a doing's records change the way a change of the kind (an edit or a move)
    // does: finding the earlier item of the same change needs no walk over every item. Doings
    // are kept by id, so an entry outlives no doing unnoticed; the object is only a key.
    void InsertChangeMatch(int32_t kind, CDataUnknown* object, CTrackDoing* doing, int32_t doingId);
    // The ids of the doings that change the object that way; null for none.
    const std::vector<int32_t>* ChangeMatchesOf(int32_t kind, const CDataUnknown* object) const;

private:
    struct SMatchKey {
        int32_t kind = 0;
        const CDataUnknown* object = nullptr;
        bool operator==(const SMatchKey&) const = default;
    };
    struct SMatchKeyHash {
        size_t operator()(const SMatchKey& key) const
        {
            return std::hash<const CDataUnknown*>()(key.object) ^
                   static_cast<size_t>(static_cast<uint32_t>(key.kind));
        }
    };
    void EraseChangeMatches(CTrackDoing* doing);

    std::unordered_map<SMatchKey, std::vector<int32_t>, SMatchKeyHash> m_matches;
    std::unordered_map<CTrackDoing*, std::vector<std::pair<SMatchKey, int32_t>>> m_matchesByDoing;

    std::unordered_map<CDataUnknown*, std::vector<SEntry>> m_byObject;
    std::unordered_map<CTrackDoing*, std::vector<CDataUnknown*>> m_byDoing;
    std::unordered_map<int32_t, std::vector<CDataUnknown*>> m_positions;
    size_t m_size = 0;
};

}  // namespace ywx
