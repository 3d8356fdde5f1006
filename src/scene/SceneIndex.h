#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "scene/PackedRectTree.h"
#include "util/CDPoint.h"
#include "util/CDRect.h"

namespace ywx {

class CQVElement;

// A spatial index of the elements of a chart scene: each element by the rectangle it may
// paint or be hit in, with its kind and its place in the order of the scene's full walk.
// Painting a view and hit testing ask it for what meets a rectangle or a point, in walk order
// or its reverse, instead of walking the tree.
//
// A layout pass loads the whole scene at once: the elements go into one array in walk order
// and a packed tree over it, both built in the storage of the last load, with no allocation
// per element. What changes between loads (elements added, moved or removed one by one) is
// kept beside them in a short list that every query also reads; when that list grows long,
// or many elements have gone, everything is packed again. Order keys leave gaps so that an
// element inserted between two others takes a key between theirs.
class CSceneIndex {
public:
    CSceneIndex() = default;
    CSceneIndex(const CSceneIndex&) = delete;
    CSceneIndex& operator=(const CSceneIndex&) = delete;

    struct SItem {
        CQVElement* element;
        CDRect rect;
    };

    void Clear();
    // Replaces the contents by the items, in walk order; repeated elements keep the first.
    void BulkLoad(const std::vector<SItem>& items);
    // The same, item by item: Begin, then Add in walk order, then End before any other call.
    void BeginBulkLoad(size_t expected);
    void AddBulk(CQVElement* element, const CDRect& rect);
    void EndBulkLoad();
    // Adds an element after another in walk order (at the start when after is null or not
    // indexed); an element already indexed only moves to the new rectangle.
    void InsertAfter(CQVElement* element, const CDRect& rect, const CQVElement* after);
    // Adds an element at the end of the walk order.
    void Append(CQVElement* element, const CDRect& rect);
    bool Remove(const CQVElement* element);
    // Moves an indexed element to a new rectangle; false when it is not indexed.
    bool Update(const CQVElement* element, const CDRect& rect);
    bool Contains(const CQVElement* element) const { return FindId(element) != kNoId; }
    size_t GetCount() const { return m_liveCount; }
    // The indexed rectangle of an element; false when it is not indexed.
    bool GetRect(const CQVElement* element, CDRect& rect) const;

    // The elements whose rectangles meet the area (edges included) and whose kind has a bit of
    // the mask (0: every kind), in walk order or its reverse.
    void Query(const CDRect& area, int kindMask, bool reverse, std::vector<CQVElement*>& out) const;
    // The same for the square around a point.
    void QueryPoint(const CDPoint& point, double tolerance, int kindMask, bool reverse,
                    std::vector<CQVElement*>& out) const;

    // Changes whenever an element comes in or goes out (not when one only moves), so that
    // what is derived from the set of indexed elements can tell when to build itself anew.
    uint64_t GetGeneration() const { return m_generation; }

private:
    static constexpr uint32_t kNoId = UINT32_MAX;

    enum EPlace : uint8_t {
        kGone,   // removed
        kTree,   // found through the packed tree, at the rectangle it was packed with
        kLoose,  // added or moved since the last packing: in the loose list
    };
    // An entry's order key is not kept in it: a packed entry's follows from its place (see
    // OrderOf), and the few added since keep theirs in m_addedOrders.
    struct SEntry {
        CQVElement* element = nullptr;
        CDRect rect;
        int kind = 0;
        EPlace place = kGone;
    };
    // One slot of the open-addressed table from element to entry: empty unless its stamp is
    // the table's, so that emptying the table is one increment.
    struct SSlot {
        const CQVElement* element = nullptr;
        uint32_t id = 0;
        uint32_t stamp = 0;
    };

    uint32_t FindId(const CQVElement* element) const;
    void InsertId(const CQVElement* element, uint32_t id);
    void EraseId(const CQVElement* element);
    void ClearIds();
    // Empties the entries, the ids and the order; the packed tree stays. The second keeps the
    // entries' storage as it is, for a load to write over, and the ids for the load to keep
    // or clear.
    void ForgetEntries();
    void ForgetAllButEntries();
    void GrowIds();
    // Makes room for count ids with the table no fuller than it may be; ResizeIds moves the ids
    // into a table of the size.
    void ReserveIds(size_t count);
    void ResizeIds(size_t size);
    // Enters the id of an element not entered yet, in a table with room; false for a repeat.
    bool InsertNewId(const CQVElement* element, uint32_t id);
    size_t HomeSlot(const CQVElement* element) const;
    bool IsUsedSlot(const SSlot& slot) const { return slot.stamp == m_stamp; }

    // Adds an element that is not indexed yet, outside the packed set.
    void AddLoose(CQVElement* element, const CDRect& rect, uint64_t order);
    void DropLoose(uint32_t id);
    uint64_t OrderAfter(const CQVElement* after);
    uint64_t LastOrder() const;
    // The order key of the entry at a place.
    uint64_t OrderOf(size_t id) const;
    // Packs every live element again, in walk order, with fresh order keys.
    void Repack();
    void RepackWhenWorthIt();
    void PackTree();
    // After a load of the rectangles the tree was packed with, give or take a few (the entries
    // the load marked loose): those few go to the loose list and the tree stays. False, with
    // the list empty, when there are too many.
    bool KeepTreeForFewMoves();
    // Enters the elements of a load of the same elements at the places whose element had gone;
    // false when one of them is entered already.
    bool EnterRefills();
    // The most loose entries the index keeps before it packs everything again.
    size_t LooseLimit() const;

    std::vector<SEntry> m_entries;
    // Entries [0, m_packedCount) came from the last packing and keep rising order keys, also
    // when they have moved or gone; later ones are listed by key in m_addedByOrder.
    size_t m_packedCount = 0;
    // The order keys of the entries after the packed ones, by place.
    std::vector<uint64_t> m_addedOrders;
    size_t m_liveCount = 0;
    size_t m_goneCount = 0;
    std::map<uint64_t, uint32_t> m_addedByOrder;
    std::vector<uint32_t> m_loose;
    CPackedRectTree m_tree;
    std::vector<SSlot> m_slots;
    size_t m_slotCount = 0;
    uint32_t m_stamp = 1;
    bool m_loading = false;
    // While loading: the entries written so far, and how many entries the tree was packed from.
    size_t m_loadCount = 0;
    size_t m_loadTreeCount = 0;
    // While loading: whether every element so far is the one the entry at its place had, so
    // that the ids may stand.
    bool m_loadSameElements = false;
    // The places, in such a load, whose element had gone and that the load fills again.
    std::vector<uint32_t> m_loadRefills;
    // Scratch of queries and packing.
    mutable std::vector<uint32_t> m_found;
    mutable std::vector<uint8_t> m_marks;
    uint64_t m_generation = 0;
};

}  // namespace ywx
