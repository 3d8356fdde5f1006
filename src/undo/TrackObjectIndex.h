#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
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
    size_t Size() const { return m_size; }
    bool Empty() const { return m_size == 0; }

private:
    std::unordered_map<CDataUnknown*, std::vector<SEntry>> m_byObject;
    std::unordered_map<CTrackDoing*, std::vector<CDataUnknown*>> m_byDoing;
    std::unordered_map<int32_t, std::vector<CDataUnknown*>> m_positions;
    size_t m_size = 0;
};

}  // namespace ywx
