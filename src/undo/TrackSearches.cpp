/*
 * Finds the listed item that changes the same object as a given item. The records of a doing's
 * live step are walked from the last to the first, and the first one that fits the change kind
 * becomes the match. CItemUndoComparer takes such a match from its own item when constructed and
 * then compares it with the match of each candidate. The two search functions share that comparer
 * and differ only in where candidates come from: the whole list or the object index.
 */
#include "undo/TrackSearches.h"

#include <algorithm>
#include <vector>

#include "core/CDataFactory.h"
#include "core/StructureValues.h"
#include "core/TypeCodes.h"
#include "undo/CTrackDoing.h"
#include "undo/CTrackItem.h"
#include "undo/ChangeRecordFormat.h"
#include "undo/TrackCodes.h"

namespace ywx {

namespace {

// The property id whose edits count only against edits of the same property.
constexpr int32_t kDistinctEditProperty = 99;

bool IsRecordOrBox(int32_t typeCode)
{
    return typeCode == kTypeRecord || typeCode == kTypePosition;
}

}  // namespace

bool WalkRecords(Utils::IBufObjEnumer& enumerator, const uint8_t* buffer, int32_t size)
{
    if (!buffer || size <= 0) {
        return false;
    }
    Utils::CObjUndoEnumer records(enumerator);
    return CDoing::WalkRecordsBackward(buffer, size, records);
}

void EnumerateTrackDoingRecords(CTrackDoing* doing, Utils::IBufObjEnumer& enumerator)
{
    if (!doing) {
        return;
    }
    // The shared pointer keeps the step and its buffer alive during the walk. Without a live step
    // nothing is visited, so a comparer finds no match.
    if (const std::shared_ptr<CDoing> live = doing->Keeper().GetLiveDoing()) {
        WalkRecords(enumerator, live->GetBuffer(), live->GetBufferLength());
    }
}

bool CTracking::CUndoComparer::CCmp::Visit(CDataUnknown* object, int32_t propertyId,
                                           int32_t recordKind, int32_t role)
{
    // True lets the walk go on to the next record. Null objects are skipped here, so a match that
    // was found always has an object.
    if (role != Utils::kRoleObject || !object) {
        return true;
    }
    const int32_t typeCode = object->GetTypeCode();
    const auto structure = static_cast<int32_t>(kRecordStructure);
    bool fits = false;
    // The kind is compared as a whole value, so one that is none of these four fits no record.
    switch (m_kind) {
        case kChangeEdit:
            fits = typeCode == kTypeFieldVal;
            break;
        case kChangeAdd:
            fits =
                IsRecordOrBox(typeCode) && propertyId == kStructureAfter && recordKind == structure;
            break;
        case kChangeMove:
            fits = typeCode == kTypePosition && propertyId == kStructureOwner;
            break;
        case kChangeDelete:
            fits = IsRecordOrBox(typeCode) && propertyId == kStructureBefore &&
                   recordKind == structure;
            break;
        default:
            break;
    }
    if (!fits) {
        return true;
    }
    m_found = true;
    m_result = SUndoMatch{propertyId, XPtr<CDataUnknown>(object), recordKind};
    // Ends the walk, so that an earlier record cannot overwrite the match.
    return false;
}

bool CTracking::CUndoComparer::operator()(CTrackItem* other) const
{
    // One shared kind bit is enough here; CItemUndoComparer asks for equal kinds before it calls
    // this.
    if (!other || (other->GetChangeKind() & m_code & kChangeKindBits) == 0) {
        return false;
    }
    CTrackItem::CDoingCollector collector(false);
    other->EnumerateDoings(&collector);
    // An item with several doings, or none, never counts as the same change.
    if (collector.Doings().size() != 1) {
        return false;
    }
    CCmp compare(m_code);
    EnumerateTrackDoingRecords(collector.Doings().front(), compare);
    if (!compare.Found()) {
        return false;
    }
    const SUndoMatch& theirs = compare.Result();
    // Objects are compared by identity. A comparer without a match holds null and so equals no
    // candidate.
    if (theirs.object.Get() != m_result.object.Get()) {
        return false;
    }
    // Edits of one object match whatever their properties are, except for 99: 5 against 12
    // matches, 99 against 99 matches, 99 against 5 does not.
    if ((m_code & kChangeKindBits) == kChangeEdit &&
        (theirs.propertyId == kDistinctEditProperty ||
         m_result.propertyId == kDistinctEditProperty)) {
        return theirs.propertyId == m_result.propertyId;
    }
    return true;
}

CTracking::CItemUndoComparer::CItemUndoComparer(CTrackItem* item)
    : CUndoComparer(item ? item->GetFlags() : 0), m_item(item)
{
    if (!item) {
        return;
    }
    CTrackItem::CDoingCollector collector(false);
    item->EnumerateDoings(&collector);
    // Unlike a candidate, the item itself may have several doings; the first with a fitting record
    // supplies the match.
    for (CTrackDoing* doing : collector.Doings()) {
        CCmp compare(m_code);
        EnumerateTrackDoingRecords(doing, compare);
        if (compare.Found()) {
            m_found = true;
            m_result = compare.Result();
            break;
        }
    }
}

// This hides the base operator and is not virtual, so a call through a CUndoComparer reference
// would skip the checks for the item itself and for its kind.
bool CTracking::CItemUndoComparer::operator()(CTrackItem* other) const
{
    if (!other || !m_item || other == m_item.Get()) {
        return false;
    }
    const int32_t kind = m_item->GetChangeKind();
    if ((kind != kChangeEdit && kind != kChangeMove) || other->GetChangeKind() != kind) {
        return false;
    }
    return CUndoComparer::operator()(other);
}

XPtr<CTrackItem> FindUndoneItemByScan(CTracking& tracking, CTrackItem* item)
{
    const CTracking::CItemUndoComparer comparer(item);
    if (!comparer.HasMatch()) {
        return {};
    }
    // The first match in list order wins, and FindUndoneItem has to give the same answer.
    for (CTrackItem* candidate : tracking.Items().Items()) {
        if (comparer(candidate)) {
            return XPtr<CTrackItem>(candidate);
        }
    }
    return {};
}

XPtr<CTrackItem> FindUndoneItem(CTracking& tracking, CTrackItem* item)
{
    const CTracking::CItemUndoComparer comparer(item);
    if (!comparer.HasMatch()) {
        return {};
    }
    // Only an item whose one doing changes the same object can answer: the object index names
    // those doings, so a new edit does not compare itself with every item in the list. The
    // comparer still decides, and the list's order picks among several.
    const int32_t kind = item->GetChangeKind();
    const std::vector<int32_t>* doingIds =
        tracking.ObjectIndex().ChangeMatchesOf(kind, comparer.Match().object.Get());
    if (!doingIds) {
        return {};
    }
    std::vector<CTrackItem*> found;
    for (const int32_t doingId : *doingIds) {
        // An id may outlast its doing or be listed twice, so an id that is not found is skipped
        // and each item is collected once.
        CTrackDoing* doing = tracking.Doings().FindById(doingId);
        CTrackItem* candidate = doing ? doing->GetItem() : nullptr;
        if (candidate && tracking.Items().Holds(candidate) && comparer(candidate) &&
            std::find(found.begin(), found.end(), candidate) == found.end()) {
            found.push_back(candidate);
        }
    }
    if (found.size() <= 1) {
        return found.empty() ? XPtr<CTrackItem>() : XPtr<CTrackItem>(found.front());
    }
    // The ids come in insertion order, which need not be the list's, so with two or more
    // candidates the list is walked to pick the first.
    for (CTrackItem* candidate : tracking.Items().Items()) {
        if (std::find(found.begin(), found.end(), candidate) != found.end()) {
            return XPtr<CTrackItem>(candidate);
        }
    }
    return {};
}

}  // namespace ywx
