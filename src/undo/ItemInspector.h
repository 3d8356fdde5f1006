#pragma once

#include <array>
#include <cstdint>

#include "core/XObj.h"
#include "core/XPtr.h"
#include "undo/CTracking.h"

namespace ywx {

class CTrackItem;

// Looks at every new Track Changes item: folds a box and record addition or deletion into one
// item, settles repeated edits and moves of one thing, and drops structural items of a
// hierarchy the tracking does not follow.
class CTracking::CItemInspector {
public:
    // Result bits of an inspector.
    static constexpr int16_t kRelease = 0x01;
    static constexpr int16_t kStop = 0x02;
    static constexpr int16_t kTakeItem = 0x10;
    static constexpr int32_t kEntryMerge = 0;
    static constexpr int32_t kEntryCreator = 1;
    static constexpr int32_t kEntryEditMove = 2;

    class IBitInspect : public CObj {
    public:
        virtual int16_t Inspect(CTrackItem* item) = 0;
        virtual CTrackItem* GetItem() = 0;

    protected:
        ~IBitInspect() override = default;
    };
    class CPositionRecordMergeCreator;
    class CPositionRecordMerge;
    class CEditMoveMerge;

    explicit CItemInspector(CTracking& tracking);
    ~CItemInspector();
    CItemInspector(const CItemInspector&) = delete;
    CItemInspector& operator=(const CItemInspector&) = delete;

    // An occupied entry keeps its inspector.
    void InstallInspector(IBitInspect* inspector, int32_t entry);
    // The item that stands for the new one after merging; none when it waits for its partner,
    // was folded away or was dropped.
    CTrackItem* InspectItem(CTrackItem* item);
    // Whether a structural change of the item lies outside the tracked hierarchy.
    bool IsOutsideTrackedHierarchy(CTrackItem* item);
    // Drops the pending merge (all entries are kept otherwise).
    void DropPendingMerge();
    CTrackItem* PendingMergeTarget();

private:
    CTracking& m_tracking;
    std::array<XPtr<IBitInspect>, 3> m_entries;
};

// Whether every bit of the mask is set in the value (any: whether one is).
bool TestBits16(int32_t value, int32_t mask, bool any);

}  // namespace ywx
