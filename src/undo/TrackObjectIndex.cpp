/*
 * Keeps two maps in step, objects to entries and doings to objects, so that either side can be
 * found or removed through the other. Insert fills both, and EraseDoing follows the doing's object
 * list to take its entries out again. The references inside the entries keep the raw object
 * pointers in the other entry maps valid. Change matches live in a second pair of maps that holds
 * no references and does not count towards the size.
 */
#include "undo/TrackObjectIndex.h"

#include <algorithm>

#include "core/CDataUnknown.h"
#include "core/TypeCodes.h"

namespace ywx {

void CTrackObjectIndex::Insert(CDataUnknown* object, int32_t code, int32_t recordKind,
                               CTrackDoing* doing)
{
    if (!object || !doing) {
        return;
    }
    std::vector<SEntry>& entries = m_byObject[object];
    // An empty list means the object is new to the index, so a box goes under its id once, however
    // many entries follow.
    if (entries.empty() && object->GetTypeCode() == kTypePosition) {
        m_positions[object->GetId()].push_back(object);
    }
    // Must be worked out before the push below: the new entry would match itself, and the object
    // would never reach the doing's list.
    const bool firstOfDoing = std::none_of(entries.begin(), entries.end(),
                                           [doing](const SEntry& e) { return e.doing == doing; });
    entries.push_back(SEntry{XPtr<CDataUnknown>(object), code, recordKind, doing});
    if (firstOfDoing) {
        m_byDoing[doing].push_back(object);
    }
    ++m_size;
}

void CTrackObjectIndex::EraseDoing(CTrackDoing* doing)
{
    // Runs ahead of the early return, so a doing with change matches but no entries is cleared
    // too.
    EraseChangeMatches(doing);
    auto own = m_byDoing.find(doing);
    if (own == m_byDoing.end()) {
        return;
    }
    const std::vector<CDataUnknown*> objects = std::move(own->second);
    m_byDoing.erase(own);
    for (CDataUnknown* object : objects) {
        auto found = m_byObject.find(object);
        if (found == m_byObject.end()) {
            continue;
        }
        std::vector<SEntry>& entries = found->second;
        const size_t before = entries.size();
        // The entries go before their references do: the last one may free the object.
        std::vector<SEntry> erased;
        // The entries that stay keep their order, which decides what Find returns. With entries of
        // doings A, B, A, erasing A leaves B and takes 2 off the size.
        auto kept = std::stable_partition(entries.begin(), entries.end(),
                                          [doing](const SEntry& e) { return e.doing != doing; });
        std::move(kept, entries.end(), std::back_inserter(erased));
        entries.erase(kept, entries.end());
        m_size -= before - entries.size();
        if (entries.empty()) {
            // The object can still be asked here because the erased entries hold it until the end
            // of this pass. Its id has to be the one it had at Insert for the box to be found.
            if (object->GetTypeCode() == kTypePosition) {
                auto byId = m_positions.find(object->GetId());
                if (byId != m_positions.end()) {
                    std::erase(byId->second, object);
                    if (byId->second.empty()) {
                        m_positions.erase(byId);
                    }
                }
            }
            m_byObject.erase(found);
        }
    }
}

void CTrackObjectIndex::Clear()
{
    // The references are released on return, when every map is already empty and the size is 0.
    std::unordered_map<CDataUnknown*, std::vector<SEntry>> taken;
    taken.swap(m_byObject);
    m_byDoing.clear();
    m_matches.clear();
    m_matchesByDoing.clear();
    m_positions.clear();
    m_size = 0;
}

const std::vector<CTrackObjectIndex::SEntry>* CTrackObjectIndex::EntriesOf(
    CDataUnknown* object) const
{
    auto found = m_byObject.find(object);
    return found == m_byObject.end() ? nullptr : &found->second;
}

std::vector<CDataUnknown*> CTrackObjectIndex::ObjectsOf(CTrackDoing* doing) const
{
    auto found = m_byDoing.find(doing);
    return found == m_byDoing.end() ? std::vector<CDataUnknown*>{} : found->second;
}

std::vector<CTrackDoing*> CTrackObjectIndex::IndexedDoings() const
{
    std::vector<CTrackDoing*> doings;
    doings.reserve(m_byDoing.size());
    for (const auto& [doing, objects] : m_byDoing) {
        doings.push_back(doing);
    }
    return doings;
}

// The result points into the object's entry vector, so a later Insert for that object or an erase
// can invalidate it.
const CTrackObjectIndex::SEntry* CTrackObjectIndex::Find(CDataUnknown* object, int32_t recordKind,
                                                         int32_t code) const
{
    const std::vector<SEntry>* entries = EntriesOf(object);
    if (!entries) {
        return nullptr;
    }
    for (const SEntry& entry : *entries) {
        if (entry.recordKind == recordKind && entry.code == code) {
            return &entry;
        }
    }
    return nullptr;
}

CDataUnknown* CTrackObjectIndex::FindPosition(int32_t id) const
{
    auto found = m_positions.find(id);
    return found == m_positions.end() || found->second.empty() ? nullptr : found->second.front();
}

void CTrackObjectIndex::InsertChangeMatch(int32_t kind, CDataUnknown* object, CTrackDoing* doing,
                                          int32_t doingId)
{
    if (!object || !doing) {
        return;
    }
    const SMatchKey key{kind, object};
    // Repeats are kept: inserting id 7 twice for one key stores 7, 7 here and two pairs under the
    // doing.
    m_matches[key].push_back(doingId);
    m_matchesByDoing[doing].emplace_back(key, doingId);
}

const std::vector<int32_t>* CTrackObjectIndex::ChangeMatchesOf(int32_t kind,
                                                               const CDataUnknown* object) const
{
    auto found = m_matches.find(SMatchKey{kind, object});
    return found == m_matches.end() ? nullptr : &found->second;
}

void CTrackObjectIndex::EraseChangeMatches(CTrackDoing* doing)
{
    auto own = m_matchesByDoing.find(doing);
    if (own == m_matchesByDoing.end()) {
        return;
    }
    for (const auto& [key, doingId] : own->second) {
        auto found = m_matches.find(key);
        if (found == m_matches.end()) {
            continue;
        }
        std::vector<int32_t>& ids = found->second;
        // Removes one occurrence per recorded pair, so repeated inserts are undone one by one.
        if (auto at = std::find(ids.begin(), ids.end(), doingId); at != ids.end()) {
            ids.erase(at);
        }
        if (ids.empty()) {
            m_matches.erase(found);
        }
    }
    m_matchesByDoing.erase(own);
}

}  // namespace ywx
