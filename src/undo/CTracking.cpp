/*
 * Turns the edits of a user action into track items that can later be accepted or rejected.
 * Between OpenAction and the outermost EndAction the Record methods write into m_pending; a group
 * boundary flushes it with its tag into m_actionDoings, and the last end makes the item and its
 * track doings from what was flushed, then has the item inspected and its deletion captured.
 * Options and list order change through SetPropertyById, which reports them to the factory's
 * recorder. ProcessAll, ProcessItems and DiscardAll work on the finished items.
 */
#include "undo/CTracking.h"

#include <algorithm>
#include <cstring>

#include "core/CDataUnknownTyped.h"
#include "core/DataCreators.h"
#include "core/StructureValues.h"
#include "core/TypeCodes.h"
#include "model/ModelSupport.h"
#include "styles/CTrackingStyle.h"
#include "styles/XPropT.h"
#include "undo/CTrackDoing.h"
#include "undo/CTrackItem.h"
#include "undo/ChangeRecordFormat.h"
#include "undo/ItemInspector.h"
#include "undo/TrackCodes.h"
#include "undo/XChTrackItem.h"

namespace ywx {

namespace {

// Type codes -64 to -1 map onto the tracked-type flags.
constexpr int32_t kTrackedTypeOffset = 64;
constexpr int32_t kTrackedTypesAtStart[] = {kTypeFieldVal, kTypeFieldFmt, kTypeRecord,
                                            kTypePosition, kTypePerson,   kTypeDrawing};

// The change codes whose doings carry the inspector's stamp: box moves and deletions.
constexpr int32_t kStampedMoveCode = kChangeOnBoxes | kChangeMove;
constexpr int32_t kStampedDeleteCode = kChangeOnBoxes | kChangeDelete;

// The value read from a property setter's 32-bit value.
int32_t ReadInt(const void* value)
{
    // Copying the bytes puts no alignment demand on the setter's pointer. The pointer must not be
    // null; SetOption tests that before it calls here.
    int32_t read = 0;
    std::memcpy(&read, value, sizeof(read));
    return read;
}

// Removes the list's first element through the factory until the list is empty; one that
// does not leave is taken out here, so that the loop ends.
template <class T>
void RemoveEveryListed(CDataFactory* factory, CIdList<T>& list)
{
    while (!list.Empty()) {
        // The reference keeps the removed object alive through the comparison below, so its
        // address cannot be reused by another object that has meanwhile become the front.
        XPtr<CDataUnknown> first(list.Front());
        factory->RemoveObject(first.Get());
        if (!list.Empty() && list.Front() == first.Get()) {
            T* stuck = list.Front();
            list.Remove(stuck);
            // Gives back the reference the list held, as DetachChild does for a child that leaves
            // the normal way.
            stuck->Release();
        }
    }
}

// Releases a flushed doing's records before the doing goes.
std::shared_ptr<CDoing> SelfDestroying(std::unique_ptr<CDoing> doing)
{
    return std::shared_ptr<CDoing>(doing.release(), [](CDoing* held) {
        held->Replay(CDoing::kReplayRelease);
        delete held;
    });
}

}  // namespace

bool CTracking::Creator(CDataUnknown* owner, int32_t id, XPtr<CDataUnknown>& out)
{
    out = XPtr<CDataUnknown>(new CTracking(owner, id));
    return true;
}

void CTracking::BindCreators()
{
    BindCreateFunction(kTypeTracking, &CTracking::Creator);
    BindCreateFunction(kTypeTrackItem, &CTrackItem::Creator);
    BindCreateFunction(kTypeTrackDoing, &CTrackDoing::Creator);
}

// Tracking starts switched off and without a pending doing: m_enabled is 0, and m_pending is first
// made when kTrackingPropEnabled is set to a nonzero value.
CTracking::CTracking(CDataUnknown* owner, int32_t id) : CDataHolded(owner, id)
{
    for (int32_t typeCode : kTrackedTypesAtStart) {
        m_trackedTypes.set(static_cast<size_t>(typeCode + kTrackedTypeOffset));
    }
}

CTracking::~CTracking()
{
    // The inspector was built on this object and the index has entries for the doings, so both go
    // before the lists give up their references.
    m_inspector.reset();
    m_index.Clear();
    EmptyPending();
    m_actionDoings.clear();
    for (CTrackDoing* doing : m_doings.TakeAll()) {
        doing->Release();
    }
    for (CTrackItem* item : m_items.TakeAll()) {
        item->Release();
    }
}

int32_t CTracking::GetTypeCode()
{
    return kTypeTracking;
}

// Code -64 tests bit 0 and code -1 tests bit 63. The range check has to come first, because
// bitset::test throws for a position past the end.
bool CTracking::IsTrackedType(int32_t typeCode) const
{
    if (typeCode < -kTrackedTypeOffset || typeCode > -1) {
        return false;
    }
    return m_trackedTypes.test(static_cast<size_t>(typeCode + kTrackedTypeOffset));
}

// Suspensions nest: two calls with true need two with false before recording resumes. A surplus
// false is ignored, so the count does not fall below zero.
void CTracking::Suspend(bool on)
{
    if (on) {
        ++m_suspendCount;
    } else if (m_suspendCount > 0) {
        --m_suspendCount;
    }
}

bool CTracking::SetReadFileMode(bool on)
{
    const bool changed = on != m_readingFile;
    const bool wasReading = m_readingFile;
    // The new mode is stored before the reopening below, so whatever that calls already sees the
    // read as finished.
    m_readingFile = on;
    // Only the end of a read brings its doings back to life: a second end (a copy ends twice)
    // must not resurrect or replay again.
    if (!on && wasReading) {
        ReopenTrackedChanges();
    }
    return changed;
}

// The gate of the Record methods; its last test also protects their use of m_pending. An open
// group is not required: changes made outside one are recorded too and get flushed under tag 0.
bool CTracking::Records() const
{
    return m_enabled != 0 && m_suspendCount == 0 && m_actionDepth != 0 && m_pending;
}

// ---- actions and groups ----

bool CTracking::OpenAction(int32_t code)
{
    if (m_enabled == 0 || m_suspendCount != 0) {
        return false;
    }
    // The outermost action names the change; nested ones just deepen the count. The code is cut to
    // 16 bits, so 0x12345 would be kept as 0x2345, and EndAction hands it to the item as its
    // flags.
    if (m_actionDepth == 0) {
        m_actionCode = static_cast<uint16_t>(code);
    }
    ++m_actionDepth;
    return true;
}

void CTracking::EndAction()
{
    // These tests mirror OpenAction, so a begin ignored under suspension is matched by an end
    // ignored under it. The suspension state therefore has to be the same at both ends of an
    // action.
    if (m_enabled == 0 || m_suspendCount != 0 || m_actionDepth == 0) {
        return;
    }
    if (--m_actionDepth != 0) {
        return;
    }
    // Collects what was recorded since the last group boundary. Without this the changes after the
    // last group, or those of an action with no groups, would be missing from the item.
    FlushPendingChanges();
    if (m_actionDoings.empty()) {
        return;
    }
    XPtr<CDataUnknown> pin(this);
    CUndoLocker locker(this);
    CDataFactory* factory = GetDataFactory();
    std::vector<std::pair<int32_t, std::shared_ptr<CDoing>>> doings;
    // Swapping empties the member before any object is created, so the next action starts with no
    // leftovers. It also means that the early returns below destroy the doings with the local
    // vector, and their deleter releases the records.
    doings.swap(m_actionDoings);
    if (!factory) {
        return;
    }
    // The item and its doings join the undo step of the edit that made them.
    CDoingScope step(factory);
    // The front is read before the new item joins the list, because it is the reference the item
    // is moved in front of; that keeps the list newest first. It is null when this is the first
    // item.
    CTrackItem* first = m_items.Front();
    XPtr<CTrackItem> item;
    const int32_t itemId = CreateObjectTyped(kTypeTrackItem, item, kNextFreeId);
    if (itemId == kNextFreeId || !item) {
        return;
    }
    SObjectPair pair{item.Get(), first};
    SetPropertyById(kStructureBefore, &pair, kTypeTrackItem);
    const auto flags = static_cast<int16_t>(m_actionCode);
    item->SetPropertyById(kItemPropFlags, &flags, sizeof(flags));
    for (auto& [tag, doing] : doings) {
        // Moving the doing out of the vector ends it with its own turn of the loop, after
        // CreateTrackDoing has passed its buffer on. A step that yields no track doing is skipped
        // and the others still join the item.
        std::shared_ptr<CDoing> taken = std::move(doing);
        XPtr<CTrackDoing> trackDoing;
        if (taken && CreateTrackDoing(trackDoing, tag, *taken)) {
            trackDoing->SetPropertyById(kDoingPropItem, &itemId, 0);
        }
    }
    // A deletion that waits for its partner is captured as it stands: its partner, if one
    // comes, is captured with it once merged, and one that never comes must not leave the
    // deletion without the bodies of what it deleted.
    XPtr<CTrackItem> answered(Inspector().InspectItem(item.Get()));
    // The inspector may answer with a different item than the one just made. With no answer the
    // new item is captured instead, unless the inspection has detached it.
    if (!answered && !item->IsDetached()) {
        answered = item;
    }
    if (answered && !answered->IsDetached()) {
        CaptureDeletion(answered.Get());
    }
}

bool CTracking::OpenDoingGroup(int32_t tag)
{
    // A group with a nonzero tag refuses inner groups, whose changes then stay in the outer doing;
    // under tag 0 inner groups are counted. A refused opening does not raise the depth, so an end
    // is due only after an opening that answered true.
    if (m_suspendCount != 0 || m_actionDepth == 0 || m_groupTag != 0) {
        return false;
    }
    if (m_groupDepth == 0) {
        // The flush must come before the tag is set: it files earlier changes under the old tag
        // and then resets the tag to 0. Opening a group with tag 5 after a loose change files that
        // change under 0 and what follows under 5.
        FlushPendingChanges();
        m_groupTag = tag;
    }
    ++m_groupDepth;
    return true;
}

void CTracking::EndDoingGroup()
{
    if (m_suspendCount != 0 || m_actionDepth == 0 || m_groupDepth == 0) {
        return;
    }
    // Inner ends flush nothing, so the changes of nested groups share one doing. The outermost end
    // files it under the group's tag, which the flush then clears.
    if (--m_groupDepth == 0) {
        FlushPendingChanges();
    }
}

void CTracking::FlushPendingChanges()
{
    // A doing that is not recording, or whose stream does not detach, is not filed; RestartPending
    // releases it. For a filed one the move leaves m_pending null, so its records are not released
    // there. Either way a fresh doing with tag 0 follows.
    if (m_pending && m_pending->IsRecording() && m_pending->DetachStream()) {
        std::unique_ptr<CDoing> flushed = std::move(m_pending);
        m_actionDoings.emplace_back(m_groupTag, SelfDestroying(std::move(flushed)));
    }
    RestartPending();
}

void CTracking::RestartPending()
{
    EmptyPending();
    m_pending = std::make_unique<CDoing>(QString(), QString());
    m_groupTag = 0;
}

void CTracking::EmptyPending()
{
    // The records are released by a replay before the object is destroyed, the same step
    // SelfDestroying builds into the deleter of a flushed doing. Calling this with nothing pending
    // does nothing.
    if (m_pending) {
        m_pending->DetachStream();
        m_pending->Replay(CDoing::kReplayRelease);
        m_pending.reset();
    }
}

// ---- recording ----

void CTracking::RecordValueChange(CDataUnknown* object, int32_t propertyId, const void* oldValue,
                                  const void* newValue, int32_t oldLength, int32_t newLength)
{
    if (Records()) {
        m_pending->WritePropertyRecord(kSidesBoth, object, propertyId, oldValue, oldLength,
                                       newValue, newLength);
    }
}

void CTracking::RecordValueBefore(CDataUnknown* object, int32_t propertyId, const void* oldValue,
                                  int32_t oldLength)
{
    // A one-sided record: the missing new value is passed as null with length 0. RecordValueAfter
    // writes the opposite side.
    if (Records()) {
        m_pending->WritePropertyRecord(kSideOld, object, propertyId, oldValue, oldLength, nullptr,
                                       0);
    }
}

void CTracking::RecordValueAfter(CDataUnknown* object, int32_t propertyId, const void* newValue,
                                 int32_t length)
{
    if (Records()) {
        m_pending->WritePropertyRecord(kSideNew, object, propertyId, nullptr, 0, newValue, length);
    }
}

void CTracking::RecordReferenceChange(CDataUnknown* object, int32_t propertyId,
                                      CDataUnknown* oldObject, CDataUnknown* newObject)
{
    if (Records()) {
        m_pending->WriteReferenceRecord(kSidesBoth, object, propertyId, oldObject, newObject);
    }
}

void CTracking::RecordReferenceBefore(CDataUnknown* object, int32_t propertyId,
                                      CDataUnknown* oldObject)
{
    if (Records()) {
        m_pending->WriteReferenceRecord(kSideOld, object, propertyId, oldObject, nullptr);
    }
}

void CTracking::RecordReferenceAfter(CDataUnknown* object, int32_t propertyId,
                                     CDataUnknown* newObject)
{
    if (Records()) {
        m_pending->WriteReferenceRecord(kSideNew, object, propertyId, nullptr, newObject);
    }
}

void CTracking::RecordReferenceChangeNewFirst(CDataUnknown* object, int32_t propertyId,
                                              CDataUnknown* newObject, CDataUnknown* oldObject)
{
    // Writes the same record as RecordReferenceChange; just the order of the last two arguments
    // differs, so a caller that mixes the two up would swap the old and new object.
    RecordReferenceChange(object, propertyId, oldObject, newObject);
}

void CTracking::RecordStructure(CDataUnknown* object, int32_t code, CDataUnknown* linked,
                                int32_t flag)
{
    if (Records()) {
        m_pending->WriteStructureRecord(object, code, linked, flag);
    }
}

// ---- items and doings ----

bool CTracking::CreateTrackDoing(XPtr<CTrackDoing>& out, int32_t tag, const CDoing& step)
{
    // Cleared first, so that every failure below leaves the caller with a null doing beside the
    // false answer.
    out.ResetObjectPtr();
    CDataFactory* factory = GetDataFactory();
    if (!factory) {
        return false;
    }
    CDoingScope scope(factory);
    // Same placement as for an item in EndAction: the old front is read before the creation and
    // the new doing is then moved ahead of it.
    CTrackDoing* first = m_doings.Front();
    if (CreateObjectTyped(kTypeTrackDoing, out, kNextFreeId) < 0 || !out) {
        out.ResetObjectPtr();
        return false;
    }
    SObjectPair pair{out.Get(), first};
    SetPropertyById(kStructureBefore, &pair, kTypeTrackDoing);
    out->SetPropertyById(kDoingPropState, &tag, sizeof(tag));
    out->SetPropertyById(kDoingPropRecords, step.GetBuffer(), step.GetBufferLength());
    // All bits of a combined code must be present. A tag with the bits of kChangeMove but not
    // those of kChangeOnBoxes gets no stamp, which a plain nonzero test would have let through.
    if ((tag & kStampedMoveCode) == kStampedMoveCode ||
        (tag & kStampedDeleteCode) == kStampedDeleteCode) {
        out->SetPropertyById(kDoingPropStamp, &m_inspectorTag, sizeof(m_inspectorTag));
    }
    return !out.IsNull();
}

void CTracking::EnumerateItems(XPtr<XIterator>& out)
{
    // The iterator is filled from the list as it stands now; items that join later do not appear
    // in it.
    XPtr<CStdListIterator> list(new CStdListIterator);
    for (CTrackItem* item : m_items.Items()) {
        list->Add(static_cast<XChTrackItem*>(item));
    }
    list->Reset();
    out = XPtr<XIterator>(list.Get());
}

bool CTracking::FindItem(int32_t id, XPtr<XChTrackItem>& out)
{
    CTrackItem* item = m_items.FindById(id);
    out = XPtr<XChTrackItem>(item);
    return item != nullptr;
}

bool CTracking::SetTracking(int32_t value)
{
    const bool on = value != CTrackingStyle::kTrackingSwitchedOff;
    if (!on) {
        DiscardAll();
    }
    // The mask names two fields, so SetStyle leaves the three identifying fields alone. Switching
    // off stores the switched-off value in trackingValue as well as 0 in trackingOn.
    XPropAuto<CPropT<CTrackingStyle, kPropTrackingStyle>> style(CTrackingStyle::kMaskTrackingOn |
                                                                CTrackingStyle::kMaskTrackingValue);
    style.trackingOn = on ? 1 : 0;
    style.trackingValue = value;
    SetStyle(static_cast<XProperty&>(style));
    return true;
}

bool CTracking::GetTrackingStyle(CTrackingStyle& record)
{
    return GetRecordStyle(record, kPropTrackingStyle, 0);
}

bool CTracking::GetStyle(XProperty& property, uint8_t /*flag*/)
{
    if (property.GetPropId() != kPropTrackingStyle) {
        return false;
    }
    // The property id alone does not prove the record type, so a property with the right id but
    // another record is refused before its fields are touched.
    auto* typed = dynamic_cast<XPropT<CTrackingStyle>*>(&property);
    if (!typed) {
        return false;
    }
    CTrackingStyle& style = typed->GetRecord();
    // A zero mask asks for every field. Otherwise the fields not asked for keep what the caller
    // had in them, and the returned mask names just those filled in here.
    const uint32_t asked = style.mask != 0 ? style.mask : CTrackingStyle::kAllFieldsMask;
    uint32_t mask = 0;
    if (asked & CTrackingStyle::kMaskTrackingOn) {
        style.trackingOn = (m_enabled & 1) != 0 ? 1 : 0;
        mask |= CTrackingStyle::kMaskTrackingOn;
    }
    if (asked & CTrackingStyle::kMaskFirstIdentifyingField) {
        style.firstIdentifyingField = m_option36;
        mask |= CTrackingStyle::kMaskFirstIdentifyingField;
    }
    if (asked & CTrackingStyle::kMaskSecondIdentifyingField) {
        style.secondIdentifyingField = m_option52;
        mask |= CTrackingStyle::kMaskSecondIdentifyingField;
    }
    if (asked & CTrackingStyle::kMaskThirdIdentifyingField) {
        style.thirdIdentifyingField = m_option68;
        mask |= CTrackingStyle::kMaskThirdIdentifyingField;
    }
    if (asked & CTrackingStyle::kMaskTrackingValue) {
        style.trackingValue = m_value;
        mask |= CTrackingStyle::kMaskTrackingValue;
    }
    typed->SetMask(mask);
    property.ClearFieldMask(~0U);
    property.OrFieldMask(CTrackingStyle::kAllFieldsMask);
    return true;
}

void CTracking::SetStyle(XProperty& property)
{
    if (property.GetPropId() != kPropTrackingStyle) {
        return;
    }
    auto* typed = dynamic_cast<XPropT<CTrackingStyle>*>(&property);
    if (!typed) {
        return;
    }
    const CTrackingStyle& style = typed->GetRecord();
    const uint32_t mask = typed->GetMask();
    if (mask & CTrackingStyle::kMaskTrackingOn) {
        // Only bit 0 of the flag word is the switch; the other bits stay as they are.
        const int32_t enabled = (m_enabled & ~1) | (style.trackingOn != 0 ? 1 : 0);
        SetPropertyById(kTrackingPropEnabled, &enabled, 0);
    }
    // Pairs each mask bit with its property id and new value. The values go through
    // SetPropertyById instead of straight into the fields, so that a change is recorded and
    // announced; a field outside the mask is not written.
    const std::pair<uint32_t, std::pair<int32_t, int32_t>> options[] = {
        {CTrackingStyle::kMaskFirstIdentifyingField,
         {kTrackingPropOption36, style.firstIdentifyingField}},
        {CTrackingStyle::kMaskSecondIdentifyingField,
         {kTrackingPropOption52, style.secondIdentifyingField}},
        {CTrackingStyle::kMaskThirdIdentifyingField,
         {kTrackingPropOption68, style.thirdIdentifyingField}},
        {CTrackingStyle::kMaskTrackingValue, {kTrackingPropValue, style.trackingValue}},
    };
    for (const auto& [bit, option] : options) {
        if (mask & bit) {
            SetPropertyById(option.first, &option.second, 0);
        }
    }
}

void CTracking::GetObjects(int32_t typeCode, XPtr<XIterator>& out)
{
    if (typeCode == kTypeTrackItem) {
        MakeListIterator(this, m_items, out);
    } else if (typeCode == kTypeTrackDoing) {
        MakeListIterator(this, m_doings, out);
    } else {
        out.ResetObjectPtr();
    }
}

bool CTracking::FindObject(int32_t typeCode, int32_t id, XPtr<CDataUnknown>& out)
{
    if (typeCode == kTypeTrackItem) {
        return FindObjectInListById(m_items, id, &out);
    }
    if (typeCode == kTypeTrackDoing) {
        return FindObjectInListById(m_doings, id, &out);
    }
    out.ResetObjectPtr();
    return false;
}

void CTracking::SetOption(int32_t propertyId, int32_t& field, const void* value)
{
    if (!value) {
        return;
    }
    const int32_t next = ReadInt(value);
    // An equal value leaves no record and sends no notification.
    if (next == field) {
        return;
    }
    if (CDataFactory* factory = GetDataFactory()) {
        // Must run before the assignment: the old value is passed as the address of the field
        // itself, which would already show the new value afterwards.
        factory->RecordValueChange(this, propertyId, &field, &next, 0, 0);
    }
    field = next;
    NotifyChanged(this, kTrackChangedFlag);
}

// Moves an object within its list. The value is an SObjectPair: the object to move and the
// neighbour it goes before or after, depending on the property id.
template <class T>
void CTracking::MoveInList(CIdList<T>& list, int32_t propertyId, const void* value)
{
    if (!value) {
        return;
    }
    const auto* pair = static_cast<const SObjectPair*>(value);
    T* object = dynamic_cast<T*>(pair->object);
    T* reference = dynamic_cast<T*>(pair->reference);
    XPtr<CDataUnknown> previous;
    const bool moved = propertyId == kStructureBefore
                           ? MoveBefore(list, object, reference, &previous)
                           : MoveAfter(list, object, reference, &previous);
    if (!moved) {
        return;
    }
    if (CDataFactory* factory = GetDataFactory()) {
        // The previous neighbour reported by the move is recorded as the old value and the
        // requested reference as the new one, so the record holds both places. A move that did not
        // happen returned above and leaves no record.
        factory->RecordReferenceChangeNewFirst(object, propertyId, reference, previous.Get());
    }
    NotifyChanged(this, kTrackChangedFlag);
}

// Handles the options and the order of the two lists, and passes other ids to the base class. The
// answer is 0 in every case, so callers cannot learn from it whether anything changed.
int32_t CTracking::SetPropertyById(int32_t propertyId, const void* value, int32_t extra)
{
    switch (propertyId) {
        case kTrackingPropEnabled:
            SetOption(kTrackingPropEnabled, m_enabled, value);
            // Switching on, even to the same value, starts a fresh pending doing; switching
            // off drops what it held.
            if (m_enabled != 0) {
                RestartPending();
            } else {
                EmptyPending();
            }
            break;
        case kTrackingPropOption36:
            SetOption(propertyId, m_option36, value);
            break;
        case kTrackingPropOption52:
            SetOption(propertyId, m_option52, value);
            break;
        case kTrackingPropOption68:
            SetOption(propertyId, m_option68, value);
            break;
        case kTrackingPropValue:
            SetOption(propertyId, m_value, value);
            break;
        // Accepted without effect, and kept from reaching the base class.
        case kTrackingPropIgnored:
            break;
        case kStructureBefore:
        case kStructureAfter:
            // For a structure change extra carries the type code that picks the list; with any
            // other type code nothing moves.
            if (extra == kTypeTrackItem) {
                MoveInList(m_items, propertyId, value);
            } else if (extra == kTypeTrackDoing) {
                MoveInList(m_doings, propertyId, value);
            }
            break;
        default:
            CDataHolded::SetPropertyById(propertyId, value, extra);
            break;
    }
    return 0;
}

bool CTracking::Attach()
{
    // Holds a reference for the length of the call, so the object outlives whatever the base class
    // does to its other references.
    XPtr<CDataUnknown> pin(this);
    return CDataHolded::Attach();
}

void CTracking::RemoveAllThroughFactory()
{
    CDataFactory* factory = GetDataFactory();
    if (!factory) {
        return;
    }
    XPtr<CDataUnknown> pin(this);
    // Doings go before items because an item lists its doings by plain pointer; this way the item
    // leaves after the doings it points to. Without a factory nothing is removed.
    RemoveEveryListed(factory, m_doings);
    RemoveEveryListed(factory, m_items);
}

void CTracking::unComplete()
{
    XPtr<CDataUnknown> pin(this);
    CDataFactory* factory = GetDataFactory();
    // While the factory replays, the owner's order and the two lists are left alone. Outside a
    // replay the children are removed here, before the object itself leaves.
    if (factory && !factory->IsReplaying()) {
        if (CDataUnknown* owner = GetOwner()) {
            SObjectPair pair{this, nullptr};
            owner->SetPropertyById(kStructureBefore, &pair, kTypeTracking);
        }
        RemoveAllThroughFactory();
    }
    CStructureRecordOnEntry record(this);
    // The set holds plain pointers to the objects m_kept refers to, so the two are emptied
    // together. A pointer left behind could match a later object at the same address.
    m_kept.clear();
    m_keptSet.clear();
    CDataHolded::unComplete();
}

bool CTracking::AttachChild(CDataUnknown* child)
{
    NotifyChanged(this, kTrackChangedFlag);
    if (!child) {
        return false;
    }
    switch (child->GetTypeCode()) {
        case kTypeTrackItem:
            return AttachToList(m_items, child);
        case kTypeTrackDoing:
            return AttachToList(m_doings, child);
        default:
            return false;
    }
}

void CTracking::DetachChild(CDataUnknown* child)
{
    NotifyChanged(this, kTrackChangedFlag);
    if (!child) {
        return;
    }
    auto take = [](auto& list, auto* typed) {
        // The test makes a second detach harmless: a child already out of the list is not released
        // again, which would give back a reference the list no longer has.
        if (typed && list.Holds(typed)) {
            list.Remove(typed);
            typed->Release();
        }
    };
    if (child->GetTypeCode() == kTypeTrackItem) {
        take(m_items, dynamic_cast<CTrackItem*>(child));
    } else if (child->GetTypeCode() == kTypeTrackDoing) {
        auto* doing = dynamic_cast<CTrackDoing*>(child);
        // A doing out of the list is out of the index too, by whatever road it left.
        if (doing) {
            // Comes before the doing is taken from the list, since that may drop its last
            // reference and leave the index call with a dead pointer.
            m_index.EraseDoing(doing);
        }
        take(m_doings, doing);
    }
}

void CTracking::WriteProperties(XAction& action)
{
    // The ids match the cases of SetPropertyById, so a new option needs an entry in both places.
    // Each entry passes the address of the live field.
    action.OnProperty(kTrackingPropEnabled, &m_enabled, 0);
    action.OnProperty(kTrackingPropOption36, &m_option36, 0);
    action.OnProperty(kTrackingPropOption52, &m_option52, 0);
    action.OnProperty(kTrackingPropOption68, &m_option68, 0);
    action.OnProperty(kTrackingPropValue, &m_value, 0);
    CDataHolded::WriteProperties(action);
}

void CTracking::WriteChildren(XAction& action)
{
    // A child's visit may change the lists; the walk goes over copies.
    const std::vector<XPtr<CDataUnknown>> items(m_items.Items().begin(), m_items.Items().end());
    const std::vector<XPtr<CDataUnknown>> doings(m_doings.Items().begin(), m_doings.Items().end());
    // The copies hold references, so a child that an earlier visit removed is still alive, and
    // still visited, when its turn comes.
    for (const XPtr<CDataUnknown>& item : items) {
        action.OnChild(item.Get());
    }
    for (const XPtr<CDataUnknown>& doing : doings) {
        action.OnChild(doing.Get());
    }
    CDataHolded::WriteChildren(action);
}

// ---- accepting and rejecting ----

CTracking::CItemInspector& CTracking::Inspector()
{
    // Made on first use and kept until the destructor. Code that must not create one, such as
    // DiscardAll, tests m_inspector itself.
    if (!m_inspector) {
        m_inspector = std::make_unique<CItemInspector>(*this);
    }
    return *m_inspector;
}

bool CTracking::DiscardAll()
{
    if (m_inspector) {
        // A merge still waiting for its partner is dropped before the removal takes its items
        // away.
        m_inspector->DropPendingMerge();
    }
    // Read before the removal, because afterwards the list no longer tells whether there was
    // anything to discard.
    const bool wasEmpty = m_items.Empty();
    RemoveAllThroughFactory();
    return wasEmpty;
}

bool CTracking::ProcessAll(const ItemFilter& filter)
{
    if (m_items.Empty()) {
        return false;
    }
    bool rejected = true;
    while (rejected) {
        rejected = false;
        // The copied pointers serve for one rejection: RejectItem can take other items with it, so
        // the walk breaks off and starts again on a fresh copy. With items 3 and 1 selected, the
        // first pass rejects 3, the second 1, and the third finds nothing and ends the loop.
        for (CTrackItem* item : std::vector<CTrackItem*>(m_items.Items())) {
            // An empty filter selects nothing, so all items are accepted. A selected item that
            // cannot be rejected yet is asked again in the next pass, as a rejection may have
            // freed it; if it stays blocked, it is accepted with the rest.
            if (filter && filter(item) && item->CanReject()) {
                RejectItem(item);
                rejected = true;
                break;
            }
        }
    }
    // What was not rejected stays in the model: dropping the items accepts it.
    RemoveAllThroughFactory();
    return true;
}

void CTracking::ProcessItems(int32_t code, XIterator& items)
{
    // Everything is collected with a reference before the first item is processed, since accepting
    // or rejecting changes the lists the iterator may come from. Entries that are not track items
    // are left out.
    std::vector<XPtr<CTrackItem>> collected;
    XPtr<XObj> next;
    items.Reset();
    while (items.Next(next)) {
        if (auto* item = dynamic_cast<CTrackItem*>(next.Get())) {
            collected.emplace_back(item);
        }
    }
    // Highest id first, so that later changes are handled before the earlier ones they may build
    // on: ids 4, 9, 7 are processed as 9, 7, 4.
    std::stable_sort(collected.begin(), collected.end(),
                     [](const XPtr<CTrackItem>& a, const XPtr<CTrackItem>& b) {
                         return a->GetId() > b->GetId();
                     });
    constexpr int32_t kReject = 1;
    for (const XPtr<CTrackItem>& item : collected) {
        // An earlier turn may already have accepted or rejected this item along with its own. The
        // reference keeps it valid to ask, but it must not be processed twice.
        if (item->IsDetached()) {
            continue;
        }
        // Code 1 rejects; any other code accepts.
        if (code == kReject) {
            RejectItem(item.Get());
        } else {
            AcceptItem(item.Get());
        }
    }
}

}  // namespace ywx
