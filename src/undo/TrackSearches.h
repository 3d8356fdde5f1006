#pragma once

#include <cstdint>

#include "core/XPtr.h"
#include "undo/BufObjEnumer.h"
#include "undo/CTracking.h"

namespace ywx {

class CDataUnknown;
class CTrackDoing;
class CTrackItem;

// Hands every record of a step held in memory to the enumerator, last record first. False
// for no buffer or a size that is not positive.
bool WalkRecords(Utils::IBufObjEnumer& enumerator, const uint8_t* buffer, int32_t size);
// Walks the records of a track doing's live step.
void EnumerateTrackDoingRecords(CTrackDoing* doing, Utils::IBufObjEnumer& enumerator);

// What a change of an item is about: the object a record of the item's kind names, with the
// record's property id and kind.
struct SUndoMatch {
    int32_t propertyId = 0;
    XPtr<CDataUnknown> object;
    int32_t recordKind = 0;
};

// Tells whether another item changes the same thing as the comparer's change code and match.
class CTracking::CUndoComparer {
public:
    // The object the records of a step change for a change kind: the last record that fits.
    class CCmp final : public Utils::IBufObjEnumer {
    public:
        explicit CCmp(int32_t code) : m_kind(code & kChangeKindBits) {}
        int32_t GetRecordMask() override { return kRecordMaskBothSides; }
        bool Visit(CDataUnknown* object, int32_t propertyId, int32_t recordKind,
                   int32_t role) override;
        bool Found() const { return m_found; }
        const SUndoMatch& Result() const { return m_result; }

    private:
        int32_t m_kind;
        bool m_found = false;
        SUndoMatch m_result;
    };

    explicit CUndoComparer(int16_t code) : m_code(code) {}
    virtual ~CUndoComparer() = default;
    bool operator()(CTrackItem* other) const;
    bool HasMatch() const { return m_found; }
    const SUndoMatch& Match() const { return m_result; }

protected:
    static constexpr int32_t kChangeKindBits = 0x7;
    static constexpr int32_t kRecordMaskBothSides = 0x3;

    int16_t m_code;
    bool m_found = false;
    SUndoMatch m_result;
};

// The comparer of one item: it finds what the item's first matching doing changes, and
// answers for other items of the same kind (edits and moves only).
class CTracking::CItemUndoComparer final : public CTracking::CUndoComparer {
public:
    explicit CItemUndoComparer(CTrackItem* item);
    bool operator()(CTrackItem* other) const;

private:
    XPtr<CTrackItem> m_item;
};

// The newest item that changes what the item changes; none when there is none or the item's
// own doings show nothing to compare. Found through the object index.
XPtr<CTrackItem> FindUndoneItem(CTracking& tracking, CTrackItem* item);
// The same answer from a comparison with every item in the list.
XPtr<CTrackItem> FindUndoneItemByScan(CTracking& tracking, CTrackItem* item);

}  // namespace ywx
