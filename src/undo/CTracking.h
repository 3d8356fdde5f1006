#pragma once

#include <bitset>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/ObjectContainers.h"
#include "undo/CDataHolded.h"
#include "undo/CDoing.h"
#include "undo/TrackObjectIndex.h"
#include "undo/XChTracking.h"
#include "undo/XChangeRecorder.h"
#include "undo/XDoingGroups.h"
#include "undo/XTrackItemProcessor.h"

namespace ywx {

class CPosition;
class ITrackDoingsCollector;
class CTrackDoing;
class CTrackItem;
class CTrackingStyle;
class XChTrackItem;

namespace Utils {
class IFixedOperation;
}

// The project's Track Changes object (type -6). While tracking is on, every change made inside
// a user action is recorded a second time, into the pending doing; each doing-group boundary
// flushes the pending doing into the action's doings, and the outermost end of the action
// turns them into one track item with one track doing per group. It keeps the item and doing
// lists (newest first) and the tracking options.
class CTracking final : public XChTracking,
                        public XChangeRecorder,
                        public XTrackItemProcessor,
                        public XDoingGroups,
                        public CDataHolded {
public:
    class CUndoComparer;
    class CItemUndoComparer;
    // Tracked deletions (TrackDeletion.h).
    class CUndoer;
    class CUndoerOpen;
    class CUndoerSave;
    class CPostUndoAction;
    class CResurectHandler;
    // Accept and reject (TrackAcceptReject.h).
    using IDoingsCollector = ITrackDoingsCollector;
    class CRejectSearch;
    class CAcceptSearch;
    class IDependEnumer;
    class CDependEnumer;
    class CRejectCollector;
    class CAcceptCollector;
    class CRejectApplier;
    class CAcceptApplier;
    class CObjectCollector;
    class CObjectDelCollector;
    // Change information (HumanInfo.h).
    class CDelHumInfo;
    // Item inspection (ItemInspector.h).
    class CItemInspector;

    // What ClassifyFix finds in a track doing.
    enum EFixKind : int32_t { kFixNone = 0, kFixDelete = 1, kFixMove = 2 };
    // Fix modes of MakeFixerFor: the undo or the redo variant of a fixer.
    static constexpr int32_t kFixModeUndo = 0;
    static constexpr int32_t kFixModeRedo = 1;

    using ItemFilter = std::function<bool(XChTrackItem*)>;

    static bool Creator(CDataUnknown* owner, int32_t id, XPtr<CDataUnknown>& out);
    // Binds the creators of the tracking object, its items and its doings.
    static void BindCreators();

    CTracking(CDataUnknown* owner, int32_t id);

    // XChTracking
    bool IsSuspended() override { return m_suspendCount != 0; }
    void Suspend(bool on) override;
    bool SetReadFileMode(bool on) override;
    bool IsNotReadingFile() override { return !m_readingFile; }
    bool IsBusy() override { return m_busy; }
    void BeginAction(int32_t code) override { OpenAction(code); }
    bool OpenAction(int32_t code) override;
    void EndAction() override;
    void EnumerateItemsOrdered(XPtr<XIterator>& out) override;
    bool SelectItems(const std::vector<CTrackDoing*>& doings, std::vector<CTrackDoing*>& found,
                     ITrackDoingsCollector& search) override;

    // XDoingGroups
    void BeginDoingGroup(int32_t tag) override { OpenDoingGroup(tag); }
    bool OpenDoingGroup(int32_t tag) override;
    void EndDoingGroup() override;

    // XChangeRecorder: each writes into the pending doing only while tracking is on, not
    // suspended and inside an action.
    void RecordValueChange(CDataUnknown* object, int32_t propertyId, const void* oldValue,
                           const void* newValue, int32_t oldLength, int32_t newLength) override;
    void RecordValueBefore(CDataUnknown* object, int32_t propertyId, const void* oldValue,
                           int32_t oldLength) override;
    void RecordValueAfter(CDataUnknown* object, int32_t propertyId, const void* newValue,
                          int32_t length) override;
    void RecordReferenceChange(CDataUnknown* object, int32_t propertyId, CDataUnknown* oldObject,
                               CDataUnknown* newObject) override;
    void RecordReferenceBefore(CDataUnknown* object, int32_t propertyId,
                               CDataUnknown* oldObject) override;
    void RecordReferenceAfter(CDataUnknown* object, int32_t propertyId,
                              CDataUnknown* newObject) override;
    void RecordReferenceChangeNewFirst(CDataUnknown* object, int32_t propertyId,
                                       CDataUnknown* newObject, CDataUnknown* oldObject) override;
    void RecordStructure(CDataUnknown* object, int32_t code, CDataUnknown* linked,
                         int32_t flag) override;
    // Tracked steps are stored with the project: a callback, which names a routine of the
    // running program, is never tracked.
    int32_t RecordCallbackChange(CDataUnknown*, int32_t, int32_t, int64_t) override { return 1; }

    // XTrackItemProcessor: newest first, detached items passed over; code 1 rejects.
    void ProcessItems(int32_t code, XIterator& items) override;

    // Object
    bool HasName() override { return false; }
    void GetDisplayName(QString& out) override { out = QStringLiteral("--Tracking--"); }

    // Data object
    int32_t GetTypeCode() override;
    bool GetStyle(XProperty& property, uint8_t flag) override;
    void SetStyle(XProperty& property) override;
    using CDataUnknown::SetStyle;
    void GetObjects(int32_t typeCode, XPtr<XIterator>& out) override;
    bool FindObject(int32_t typeCode, int32_t id, XPtr<CDataUnknown>& out) override;
    using CDataUnknown::FindObject;
    using CDataUnknown::GetObjects;
    int32_t SetPropertyById(int32_t propertyId, const void* value, int32_t extra) override;
    bool Attach() override;
    void unComplete() override;
    bool AttachChild(CDataUnknown* child) override;
    void DetachChild(CDataUnknown* child) override;
    void WriteProperties(XAction& action) override;
    void WriteChildren(XAction& action) override;

    // The items, newest first, as a fresh iterator.
    void EnumerateItems(XPtr<XIterator>& out);
    bool FindItem(int32_t id, XPtr<XChTrackItem>& out);
    bool IsEmpty() const { return m_items.Empty(); }
    bool IsTrackingOn() const { return m_enabled != 0; }
    // Switches tracking on with a value, or off with -1 (which first discards every item).
    bool SetTracking(int32_t value);
    bool GetTrackingStyle(CTrackingStyle& record);
    // Rejects the items the filter selects and accepts the rest; false when there are none.
    bool ProcessAll(const ItemFilter& filter);
    // Removes every doing, then every item; answers whether there were no items.
    bool DiscardAll();
    void FlushPendingChanges();
    // Whether the item can be rejected by itself: no other item has to be rejected with it.
    bool CanRejectItem(CTrackItem* item);
    // Whether the item can be accepted by itself; out lists the items that would have to go
    // with it.
    bool CanAcceptItem(CTrackItem* item, std::vector<XPtr<CTrackItem>>& out);
    // Undoes the item's change, after rejecting the items that need it undone first.
    bool RejectItem(CTrackItem* item);
    // Keeps the item's change and drops the item, after accepting the items it ends.
    bool AcceptItem(CTrackItem* item);
    // The object index of the doings: every object a doing's records name.
    bool IndexDoing(CTrackDoing* doing);
    // Erases the doing's entries; every entry when none is given.
    bool UnindexDoing(CTrackDoing* doing);
    const CTrackObjectIndex& ObjectIndex() const { return m_index; }
    // The hierarchy whose structural changes are tracked.
    int32_t TrackedHierarchyId() const { return m_value; }
    CItemInspector& Inspector();
    // The first indexed box of the id (its record's id); null for none.
    CPosition* FindHashedPosition(int32_t id) const;
    // The item inspector's tag, which box moves and deletions are stamped with.
    int32_t GetInspectorTag() const { return m_inspectorTag; }
    void SetInspectorTag(int32_t tag) { m_inspectorTag = tag; }
    // Whether changes of objects of the type code are followed (-64 to -1).
    bool IsTrackedType(int32_t typeCode) const;

    // Keeps a deletion reversible: replays the item's doings backwards, stores the bodies of
    // the objects that come back on their doings, and replays them forwards again.
    void CaptureDeletion(CTrackItem* item);
    // The deleted or moved position of a doing and the position it belongs under.
    static EFixKind ClassifyFix(CTrackDoing* doing, XPtr<CPosition>& first,
                                XPtr<CPosition>& second);
    // The relation fixer of a doing's replay; null when the doing classifies as neither.
    static std::unique_ptr<Utils::IFixedOperation> MakeFixerFor(int32_t fixMode,
                                                                CTrackDoing* doing);
    // Keeps a reference to the object (once) for as long as the tracking lives.
    void AddKeptObject(CDataUnknown* object);
    const std::vector<XPtr<CDataUnknown>>& KeptObjects() const { return m_kept; }

    // Makes a track doing for a recorded step under the group tag; false when none was made.
    bool CreateTrackDoing(XPtr<CTrackDoing>& out, int32_t tag, const CDoing& step);

    const CIdList<CTrackItem>& Items() const { return m_items; }
    const CIdList<CTrackDoing>& Doings() const { return m_doings; }
    int32_t GetActionDepth() const { return m_actionDepth; }
    int32_t GetGroupDepth() const { return m_groupDepth; }
    int32_t GetGroupTag() const { return m_groupTag; }
    // The doings flushed inside the open action, with their group tags.
    const std::vector<std::pair<int32_t, std::shared_ptr<CDoing>>>& ActionDoings() const
    {
        return m_actionDoings;
    }

private:
    ~CTracking() override;

    bool Records() const;
    void RestartPending();
    void EmptyPending();
    void SetOption(int32_t propertyId, int32_t& field, const void* value);
    template <class T>
    void MoveInList(CIdList<T>& list, int32_t propertyId, const void* value);
    void RemoveAllThroughFactory();

    void ReopenTrackedChanges();
    // Visits the item after every item it depends on, each once.
    void Process(CTrackItem* item, IDependEnumer& walker);
    void RejectDoing(CTrackDoing* doing);
    // For an assignment: whether the box still shows what the assignment left.
    bool CanRejectAssignment(CTrackItem* item);

    CTrackObjectIndex m_index;
    std::unique_ptr<CItemInspector> m_inspector;
    std::vector<XPtr<CDataUnknown>> m_kept;
    std::unordered_set<CDataUnknown*> m_keptSet;
    bool m_busy = false;
    int32_t m_actionDepth = 0;
    int32_t m_groupDepth = 0;
    int32_t m_suspendCount = 0;
    bool m_readingFile = false;
    uint16_t m_actionCode = 0;
    int32_t m_inspectorTag = 0;
    std::bitset<64> m_trackedTypes;
    CIdList<CTrackItem> m_items;
    CIdList<CTrackDoing> m_doings;
    int32_t m_enabled = 0;
    int32_t m_option36 = -2;
    int32_t m_option52 = -2;
    int32_t m_option68 = -2;
    int32_t m_value = 0;
    std::vector<std::pair<int32_t, std::shared_ptr<CDoing>>> m_actionDoings;
    // The doing the open group records into; none while tracking is off.
    std::unique_ptr<CDoing> m_pending;
    int32_t m_groupTag = 0;
};

}  // namespace ywx
