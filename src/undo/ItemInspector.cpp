/*
 * Sifts tracked changes as they arrive and picks which stored ones are listed. InspectItem passes
 * an item through the entries in index order: a pending merge, then the creator that may start
 * one, then the settling of edits and moves. The bits an entry returns decide whether the walk
 * stops, whether that entry is emptied and which item is carried on. The merge entry lasts from
 * one call to the next, so the order in which items arrive matters. EnumerateItemsOrdered works
 * apart from this: it changes no item and only filters the list.
 */
#include "undo/ItemInspector.h"

#include <map>
#include <set>
#include <unordered_map>

#include "core/CDataFactory.h"
#include "core/StructureValues.h"
#include "core/TypeCodes.h"
#include "core/XIterator.h"
#include "model/CHierarchy.h"
#include "model/CPosition.h"
#include "undo/CTrackDoing.h"
#include "undo/CTrackItem.h"
#include "undo/ChangeRecordFormat.h"
#include "undo/TrackCodes.h"
#include "undo/TrackInfo.h"
#include "undo/TrackSearches.h"

namespace ywx {

namespace {

constexpr int32_t kLevelMask = ~kChangeKindMask;
constexpr int32_t kBoxOrRecord = kChangeOnBoxes | kChangeOnRecords;

// Drops the kind bits and all bits above the low 16. A comparison with one level constant
// therefore holds only if no other level bit is set.
int32_t LevelOf(int32_t flags)
{
    return flags & kLevelMask & 0xFFFF;
}

// Finds the object of one type that a record of one property and kind names in role 1.
class CKeeperSearch final : public Utils::IBufObjEnumer {
public:
    CKeeperSearch(int32_t typeCode, int32_t propertyId, int32_t recordKind)
        : m_typeCode(typeCode), m_propertyId(propertyId), m_recordKind(recordKind)
    {
    }
    int32_t GetRecordMask() override { return 0x1; }
    bool Visit(CDataUnknown* object, int32_t propertyId, int32_t recordKind, int32_t role) override
    {
        // Type, property and kind must all agree. The first match is kept and answered with false,
        // anything else with true.
        if (role == Utils::kRoleObject && object && object->GetTypeCode() == m_typeCode &&
            propertyId == m_propertyId && recordKind == m_recordKind) {
            m_found = XPtr<CDataUnknown>(object);
            return false;
        }
        return true;
    }
    CDataUnknown* Found() const { return m_found.Get(); }

private:
    int32_t m_typeCode;
    int32_t m_propertyId;
    int32_t m_recordKind;
    XPtr<CDataUnknown> m_found;
};

// Null, detached and factory-less objects are left alone, so callers need no checks of their own.
void RemoveThroughFactory(CDataUnknown* object)
{
    CDataFactory* factory = object ? object->GetDataFactory() : nullptr;
    if (factory && !object->IsDetached()) {
        factory->RemoveObject(object);
    }
}

// Compares the box pointers themselves; a missing info on either side counts as different.
bool SameBoxOfInfos(nmTrack::IHumanInfo* parent, nmTrack::IHumanInfo* former)
{
    return parent && former && parent->GetPosition(nullptr) == former->GetPosition(nullptr);
}

}  // namespace

// Both numbers are cut to 16 bits first. With value 0x5 and mask 0x6 the common bits are 0x4, so
// the any test holds and the full test fails. An empty mask fails the any test and passes the full
// one.
bool TestBits16(int32_t value, int32_t mask, bool any)
{
    const auto v = static_cast<uint16_t>(value);
    const auto m = static_cast<uint16_t>(mask);
    return any ? (v & m) != 0 : (v & m) == m;
}

// ---- the inspectors ----

class CTracking::CItemInspector::CPositionRecordMerge final : public IBitInspect {
public:
    // Waits with one half of a box and record change until an item arrives that can be its other
    // half. Returning 0 leaves both the new item and the wait untouched.
    explicit CPositionRecordMerge(CTrackItem* target) : m_target(target) {}
    CTrackItem* GetItem() override { return m_target.Get(); }
    int16_t Inspect(CTrackItem* item) override
    {
        CTrackItem* target = m_target.Get();
        // The target may have left the list since the wait began, and an item must not be folded
        // into itself, because the folded item is removed below.
        if (!item || !target || target->IsDetached() || item == target) {
            return 0;
        }
        const int32_t next = item->GetFlags();
        const int32_t old = target->GetFlags();
        if (LevelOf(next) == kChangeOnData) {
            return 0;
        }
        const int32_t kind = ChangeKindOf(next);
        const bool levels =
            TestBits16(next, kBoxOrRecord, true) && TestBits16(old, kBoxOrRecord, true);
        // The common bits must be exactly the kind. A box addition and a record addition share
        // only the addition bit and pass; two box additions also share the box level and fail.
        if ((kind != kChangeAdd && kind != kChangeDelete) || (next & old & 0xFFFF) != kind ||
            !levels) {
            return 0;
        }
        // A merged addition is marked as a box addition whichever half came first.
        // CAddedBoxClearer in RejectRepair.cpp compares against exactly those flags. A merged
        // deletion keeps the flags of its first half.
        if (kind == kChangeAdd && (old & kChangeOnRecords) != 0) {
            const auto flags = static_cast<int16_t>((old & ~kChangeOnRecords) | kChangeOnBoxes);
            target->SetPropertyById(kItemPropFlags, &flags, sizeof(flags));
        }
        // The doings are gathered before any is changed, so the enumeration does not run over a
        // set that is being re-pointed.
        CTrackItem::CDoingCollector collector(false);
        item->EnumerateDoings(&collector);
        const int32_t targetId = target->GetId();
        for (CTrackDoing* doing : collector.Doings()) {
            doing->SetPropertyById(kDoingPropItem, &targetId, 0);
        }
        // The emptied item goes only after its doings name the target; removed earlier, it would
        // leave them naming an item that is gone.
        RemoveThroughFactory(item);
        // Release frees the merge entry, so a target takes one partner at most. Stop keeps the
        // creator from starting a new wait for the folded item, and take makes the target the
        // result.
        return kRelease | kStop | kTakeItem;
    }

private:
    XPtr<CTrackItem> m_target;
};

// Starts the wait: a box or record addition or deletion that found no partner becomes the target
// of a new merge.
class CTracking::CItemInspector::CPositionRecordMergeCreator final : public IBitInspect {
public:
    explicit CPositionRecordMergeCreator(CItemInspector& inspector) : m_inspector(inspector) {}
    // Being null is what tells InspectItem, together with the take bit, that there is no item to
    // hand back yet.
    CTrackItem* GetItem() override { return nullptr; }
    int16_t Inspect(CTrackItem* item) override
    {
        if (!item || LevelOf(item->GetFlags()) == kChangeOnData) {
            return 0;
        }
        const int32_t kind = ChangeKindOf(item->GetFlags());
        if (kind != kChangeDelete && kind != kChangeAdd) {
            return 0;
        }
        XPtr<IBitInspect> merge(new CPositionRecordMerge(item));
        // The merge entry lies before this one, so the new merge first runs for the next item. If
        // another target is still waiting, the entry is occupied and that target stays.
        m_inspector.InstallInspector(merge.Get(), kEntryMerge);
        return kStop | kTakeItem;
    }

private:
    CItemInspector& m_inspector;
};

// Settles a new edit or move against the earlier item that FindUndoneItem gives for it. Without an
// earlier item the new one passes through unchanged.
class CTracking::CItemInspector::CEditMoveMerge final : public IBitInspect {
public:
    explicit CEditMoveMerge(CTracking& tracking) : m_tracking(tracking) {}
    CTrackItem* GetItem() override { return nullptr; }
    int16_t Inspect(CTrackItem* item) override
    {
        const int32_t kind = item ? ChangeKindOf(item->GetFlags()) : 0;
        if (kind != kChangeEdit && kind != kChangeMove) {
            return 0;
        }
        XPtr<CTrackItem> earlier = FindUndoneItem(m_tracking, item);
        if (!earlier) {
            return 0;
        }
        // Accepting or removing below may drop other references to the item, which is still used
        // afterwards.
        XPtr<CTrackItem> pin(item);
        XPtr<XObj> info;
        const int32_t earlierKind = earlier->GetChangeKind();
        if (earlierKind == kChangeEdit) {
            if (earlier->GetEditInfo(&info)) {
                auto edit = XPtr<nmTrack::IEditInfo>::Cast(info.Get());
                XVariant before;
                XVariant now;
                // Both values come from the earlier item. If an edit changed 5 to 7 and the value
                // is now 5 again, before and now are equal and nothing of the earlier edit is left
                // to track.
                if (edit && edit->GetOldValue(before) && edit->GetNewValue(now) && before == now) {
                    // The object has its value from before the earlier edit again.
                    m_tracking.AcceptItem(earlier.Get());
                }
            }
            // The new edit is accepted in either case, so at most the earlier one goes on standing
            // for the change.
            m_tracking.AcceptItem(item);
        } else if (earlierKind == kChangeMove) {
            if (earlier->GetMoveInfo(&info)) {
                auto move = XPtr<nmTrack::IInfoBase>::Cast(info.Get());
                XPtr<nmTrack::IHumanInfo> parent;
                XPtr<nmTrack::IHumanInfo> former;
                if (move && move->GetParentInfo(parent) && move->GetFormerParentInfo(former) &&
                    SameBoxOfInfos(parent.Get(), former.Get())) {
                    // The box is back under its former parent.
                    m_tracking.AcceptItem(earlier.Get());
                }
            }
            // A repeated move is taken out rather than accepted: its doings are collected, removed
            // one by one, and then the item itself follows.
            CTrackItem::CDoingCollector collector(false);
            item->EnumerateDoings(&collector);
            for (CTrackDoing* doing : collector.Doings()) {
                RemoveThroughFactory(doing);
            }
            RemoveThroughFactory(item);
        }
        // Without the take bit InspectItem keeps the new item as its result, and answers none if
        // it was detached here.
        return kStop;
    }

private:
    CTracking& m_tracking;
};

// ---- the inspector ----

CTracking::CItemInspector::CItemInspector(CTracking& tracking) : m_tracking(tracking)
{
    // The merge entry starts out empty; the creator fills it when the first structural addition or
    // deletion comes by.
    InstallInspector(XPtr<IBitInspect>(new CPositionRecordMergeCreator(*this)).Get(),
                     kEntryCreator);
    InstallInspector(XPtr<IBitInspect>(new CEditMoveMerge(tracking)).Get(), kEntryEditMove);
}

CTracking::CItemInspector::~CItemInspector() = default;

// A bad index or a null inspector is ignored. To replace an inspector its entry must be emptied
// first, by the release bit or by DropPendingMerge.
void CTracking::CItemInspector::InstallInspector(IBitInspect* inspector, int32_t entry)
{
    if (entry < 0 || entry >= static_cast<int32_t>(m_entries.size()) || !inspector) {
        return;
    }
    XPtr<IBitInspect>& slot = m_entries[static_cast<size_t>(entry)];
    if (!slot) {
        slot = XPtr<IBitInspect>(inspector);
    }
}

void CTracking::CItemInspector::DropPendingMerge()
{
    m_entries[kEntryMerge].ResetObjectPtr();
}

CTrackItem* CTracking::CItemInspector::PendingMergeTarget()
{
    IBitInspect* pending = m_entries[kEntryMerge].Get();
    return pending ? pending->GetItem() : nullptr;
}

CTrackItem* CTracking::CItemInspector::InspectItem(CTrackItem* item)
{
    // A pending merge whose item was accepted, rejected, discarded or undone waits no more.
    if (CTrackItem* target = PendingMergeTarget(); target && target->IsDetached()) {
        DropPendingMerge();
    }
    // Inspectors may remove the item from its factory, so it is held until the final checks are
    // done.
    XPtr<CTrackItem> pin(item);
    XPtr<CTrackItem> current(item);
    for (XPtr<IBitInspect>& entry : m_entries) {
        if (!entry) {
            continue;
        }
        // Held apart from the entry, so that the inspector outlives its turn even if the entry is
        // emptied.
        XPtr<IBitInspect> inspector = entry;
        const int16_t result = inspector->Inspect(item);
        if (result & kTakeItem) {
            // May become null, which is how a waiting item is told from one that passes.
            current = XPtr<CTrackItem>(inspector->GetItem());
        }
        if (result & kRelease) {
            entry.ResetObjectPtr();
        }
        if (result & kStop) {
            break;
        }
    }
    // An item that waits for its partner is checked too: one of another hierarchy must not
    // stay in the list because its partner never comes.
    XPtr<CTrackItem> checked = current ? current : XPtr<CTrackItem>(item);
    if (checked && IsOutsideTrackedHierarchy(checked.Get())) {
        // The item about to be removed may be the one that waits. Its merge has to go too, or the
        // next partner would meet a removed target.
        if (PendingMergeTarget() == checked.Get()) {
            DropPendingMerge();
        }
        RemoveThroughFactory(checked.Get());
        return nullptr;
    }
    return current && !current->IsDetached() ? current.Get() : nullptr;
}

// Judges by the item's first doing alone. Whatever cannot be determined, such as a missing box,
// owner or hierarchy, counts as inside, so that an item is dropped only on positive proof.
bool CTracking::CItemInspector::IsOutsideTrackedHierarchy(CTrackItem* item)
{
    if (!item || item->IsDetached()) {
        return false;
    }
    CTrackItem::CDoingCollector collector(false);
    item->EnumerateDoings(&collector);
    if (collector.Doings().empty()) {
        return false;
    }
    CTrackDoing* first = collector.Doings().front();
    const int32_t state = first->GetState();
    const auto structure = static_cast<int32_t>(kRecordStructure);
    const auto reference = static_cast<int32_t>(kRecordReference);
    int32_t type = 0;
    int32_t property = 0;
    int32_t recordKind = 0;
    switch (item->GetChangeKind()) {
        case kChangeAdd:
        case kChangeDelete:
            // An added object is looked up in the structure after the change, a deleted one in the
            // structure before it.
            property = item->GetChangeKind() == kChangeAdd ? kStructureAfter : kStructureBefore;
            recordKind = structure;
            // Records are tested first, so a doing that carries both levels is judged by its
            // record.
            if (state & kChangeOnRecords) {
                type = kTypeRecord;
            } else if (state & kChangeOnBoxes) {
                type = kTypePosition;
            }
            break;
        case kChangeMove:
            type = kTypePosition;
            property = kStructureOwner;
            recordKind = reference;
            break;
        case kChangeAssign:
            type = kTypeRecord;
            property = XChRecord::kPropPersonId;
            recordKind = reference;
            break;
        default:
            break;
    }
    // Edits and other kinds that name no box or record are not judged.
    if (type == 0) {
        return false;
    }
    CKeeperSearch search(type, property, recordKind);
    EnumerateTrackDoingRecords(first, search);
    CDataUnknown* found = search.Found();
    if (!found) {
        return false;
    }
    const int32_t tracked = m_tracking.TrackedHierarchyId();
    // A box is asked for its hierarchy, while a record is judged by its owner, which must itself
    // be a hierarchy.
    if (type == kTypePosition) {
        auto* box = dynamic_cast<CPosition*>(found);
        XPtr<XChHierarchy> hierarchy;
        if (!box || !box->GetHierarchy(&hierarchy) || !hierarchy) {
            return false;
        }
        CDataUnknown* data = hierarchy->AsDataObject();
        return data && data->GetId() != tracked;
    }
    CDataUnknown* owner = found->GetOwner();
    return owner && owner->GetTypeCode() == kTypeHierarchy && owner->GetId() != tracked;
}

// ---- ordered listing ----

namespace {

// What an item is about: the person id and the box id, with -1 for a key that could not be read.
struct SItemKeys {
    int32_t subject = -1;
    int32_t box = -1;
};

int32_t BoxIdOf(nmTrack::IHumanInfo* info)
{
    XChPosition* box = info ? info->GetPosition(nullptr) : nullptr;
    return box ? box->GetId() : -1;
}

SItemKeys KeysOf(CTrackItem* item)
{
    SItemKeys keys;
    XPtr<XObj> info;
    if (!item->GetTrackInfo(&info)) {
        return keys;
    }
    auto base = XPtr<nmTrack::IInfoBase>::Cast(info.Get());
    XPtr<nmTrack::IHumanInfo> subject;
    if (base && base->GetSubjectInfo(subject) && subject) {
        keys.subject = subject->GetPersonId();
        keys.box = BoxIdOf(subject.Get());
    }
    return keys;
}

// The assignment's box key and its assignment type (1: a box was left).
int32_t AssignmentOf(CTrackItem* item, int32_t& boxKey)
{
    // Set first, so that a failed read leaves no key from an earlier use.
    boxKey = -1;
    XPtr<XObj> info;
    if (!item->GetTrackInfo(&info)) {
        return 0;
    }
    auto base = XPtr<nmTrack::IInfoBase>::Cast(info.Get());
    XPtr<nmTrack::IHumanInfo> human;
    const int32_t type = base ? base->GetAssignmentInfo(human) : 0;
    boxKey = BoxIdOf(human.Get());
    return type;
}

}  // namespace

// Works in two passes. The first goes from oldest to newest and collects items that cancel out or
// are covered by others; the second keeps the stored order and adds what is left.
void CTracking::EnumerateItemsOrdered(XPtr<XIterator>& out)
{
    constexpr int32_t kBoxLeft = 1;
    const std::vector<CTrackItem*>& items = m_items.Items();
    std::unordered_map<CTrackItem*, SItemKeys> keys;
    keys.reserve(items.size());
    // Deletions not yet answered by an addition. Box-level ones are keyed by box id in the second
    // map, all others by person id here.
    std::map<int32_t, CTrackItem*> otherDeletions;
    std::map<int32_t, CTrackItem*> deletedBoxes;
    std::map<int32_t, CTrackItem*> assignments;
    std::unordered_map<CTrackItem*, int32_t> assignBoxes;
    std::set<CTrackItem*> hidden;
    std::set<int32_t> addedData;
    std::set<int32_t> addedStructure;
    // Oldest first: the list is newest first.
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        CTrackItem* item = *it;
        // The keys are read once per item here; the later steps look them up in this map.
        const SItemKeys& own = keys.emplace(item, KeysOf(item)).first->second;
        const int32_t level = LevelOf(item->GetFlags());
        switch (item->GetChangeKind()) {
            case kChangeEdit:
                // An edit that follows a still open deletion of the same person is hidden behind
                // it.
                if (own.subject != -1 && otherDeletions.count(own.subject) != 0) {
                    hidden.insert(item);
                }
                break;
            case kChangeAdd:
            case kChangeDelete: {
                const bool boxes = level == kChangeOnBoxes;
                const int32_t key = boxes ? own.box : own.subject;
                auto& map = boxes ? deletedBoxes : otherDeletions;
                if (key == -1) {
                    break;
                }
                if (item->GetChangeKind() == kChangeDelete) {
                    // emplace keeps the older deletion if the key is already there.
                    map.emplace(key, item);
                    break;
                }
                (level == kChangeOnData ? addedData : addedStructure).insert(key);
                // A deletion followed by an addition of the same key cancels out. For box 7
                // deleted, moved and added again, all three are hidden. Erasing the key lets a
                // later deletion of box 7 show up again.
                if (auto found = map.find(key); found != map.end()) {
                    hidden.insert(found->second);
                    hidden.insert(item);
                    map.erase(found);
                }
                break;
            }
            case kChangeMove:
                if (own.box != -1 && deletedBoxes.count(own.box) != 0) {
                    hidden.insert(item);
                }
                break;
            case kChangeAssign: {
                int32_t box = -1;
                AssignmentOf(item, box);
                assignBoxes[item] = box;
                if (box == -1) {
                    break;
                }
                // The first assignment of a box stays in the map after a match, so a third one for
                // box 4 finds it and is hidden like the first two.
                if (auto found = assignments.find(box); found != assignments.end()) {
                    hidden.insert(found->second);
                    hidden.insert(item);
                } else {
                    assignments.emplace(box, item);
                }
                break;
            }
            default:
                break;
        }
    }
    // The keys of the hidden additions and deletions, which hide the assignments they name.
    std::set<int32_t> hiddenSubjects;
    std::set<int32_t> hiddenBoxes;
    for (CTrackItem* each : hidden) {
        const int32_t kind = each->GetChangeKind();
        if (kind == kChangeAdd || kind == kChangeDelete) {
            const SItemKeys& theirs = keys[each];
            // Missing keys stay out of the sets; a stored -1 would match every assignment whose
            // own key could not be read.
            if (theirs.subject != -1) {
                hiddenSubjects.insert(theirs.subject);
            }
            if (theirs.box != -1) {
                hiddenBoxes.insert(theirs.box);
            }
        }
    }
    // An assignment goes if it is hidden itself or if its person or box belongs to a hidden
    // addition or deletion.
    auto matchesHidden = [&](CTrackItem* assign) {
        const SItemKeys& own = keys[assign];
        return hidden.count(assign) != 0 || hiddenSubjects.count(own.subject) != 0 ||
               hiddenBoxes.count(own.box) != 0;
    };
    XPtr<CStdListIterator> list(new CStdListIterator);
    for (CTrackItem* item : items) {
        const SItemKeys& own = keys[item];
        bool stays = hidden.count(item) == 0;
        switch (item->GetChangeKind()) {
            case kChangeEdit:
                // An edit of a person whose data was added within the list is covered by that
                // addition, whichever of the two came first.
                stays = stays && addedData.count(own.subject) == 0;
                break;
            case kChangeMove:
                stays = stays && addedStructure.count(own.box) == 0;
                break;
            case kChangeAssign: {
                int32_t box = -1;
                stays = !matchesHidden(item) &&
                        (item->CanReject() || AssignmentOf(item, box) == kBoxLeft);
                break;
            }
            default:
                break;
        }
        if (stays) {
            list->Add(static_cast<XChTrackItem*>(item));
        }
    }
    list->Reset();
    out = XPtr<XIterator>(list.Get());
}

}  // namespace ywx
