/*
 * Keeps one recorded change step as a set of properties. Values come in through SetPropertyById,
 * whose setters here compare the new value with the current one and, on a difference, record both
 * with the data factory and replace it; an equal value leaves no trace. The undo keeper holds the
 * snapshot and the stored step, and the step may change only between UnregisterFromIndex and
 * RegisterWithIndex. The item lists its doings, so SetItem keeps the doing's pointer and the
 * item's list in step. ReserveIds and RestoreIds hand the soul block to CSoulManager, which does
 * the parsing.
 */
#include "undo/CTrackDoing.h"

#include <algorithm>
#include <cstring>

#include "core/CDataCached.h"
#include "core/CProject.h"
#include "core/StructureValues.h"
#include "core/TypeCodes.h"
#include "model/ModelSupport.h"
#include "undo/CTrackItem.h"
#include "undo/CTracking.h"
#include "undo/ChangeRecordFormat.h"
#include "undo/TrackCodes.h"
#include "undo/XAction.h"

namespace ywx {

namespace {

constexpr size_t kKeptEntrySize = 8;
// No project keeps this many format records; a count above it is damage.
constexpr int32_t kMaxKeptObjects = 1 << 24;

// Null and empty count as equal, and memcmp is not reached with a zero length, where either
// pointer may be null.
bool SameBytes(const uint8_t* a, size_t aLength, const uint8_t* b, size_t bLength)
{
    return aLength == bLength && (aLength == 0 || std::memcmp(a, b, aLength) == 0);
}

int32_t ReadInt(const void* value)
{
    int32_t read = 0;
    if (value) {
        std::memcpy(&read, value, sizeof(read));
    }
    return read;
}

// The old bytes point into the storage that is about to be replaced, so callers record first and
// assign afterwards. Without a data factory nothing is recorded, and the caller still makes its
// change.
void RecordBytes(CDataUnknown* object, int32_t propertyId, const uint8_t* oldBytes,
                 size_t oldLength, const uint8_t* newBytes, size_t newLength)
{
    if (CDataFactory* factory = object->GetDataFactory()) {
        factory->RecordValueChange(object, propertyId, oldBytes, newBytes,
                                   static_cast<int32_t>(oldLength),
                                   static_cast<int32_t>(newLength));
    }
}

// Keeps the cached records an object refers to.
class CKeptCollector final : public XAction {
public:
    explicit CKeptCollector(std::vector<XPtr<CDataUnknown>>& kept) : m_kept(kept) {}
    void OnReference(CDataUnknown* object) override
    {
        if (!dynamic_cast<CDataCached*>(object)) {
            return;
        }
        const bool known = std::any_of(m_kept.begin(), m_kept.end(),
                                       [object](const auto& kept) { return kept.Get() == object; });
        if (!known) {
            m_kept.emplace_back(object);
        }
    }

private:
    std::vector<XPtr<CDataUnknown>>& m_kept;
};

}  // namespace

bool CTrackDoing::Creator(CDataUnknown* owner, int32_t id, XPtr<CDataUnknown>& out)
{
    out = XPtr<CDataUnknown>(new CTrackDoing(owner, id));
    return true;
}

CTrackDoing::CTrackDoing(CDataUnknown* owner, int32_t id)
    : CDataHolded(owner, id), m_keeper(ProjectOf(this))
{
}

int32_t CTrackDoing::GetTypeCode()
{
    return kTypeTrackDoing;
}

CTracking* CTrackDoing::Tracking() const
{
    return dynamic_cast<CTracking*>(GetOwner());
}

int32_t CTrackDoing::SetPropertyById(int32_t propertyId, const void* value, int32_t extra)
{
    const auto* bytes = static_cast<const uint8_t*>(value);
    // A null value always has length 0 and a negative length becomes 0, so the setters can cast
    // the length to size_t without it turning huge.
    const int32_t length = bytes ? std::max(extra, 0) : 0;
    CDataFactory* factory = GetDataFactory();
    switch (propertyId) {
        case kDoingPropState:
        case kDoingPropStamp: {
            if (!value) {
                break;
            }
            int32_t& field = propertyId == kDoingPropState ? m_state : m_stamp;
            const int32_t next = ReadInt(value);
            if (next != field) {
                if (factory) {
                    factory->RecordValueChange(this, propertyId, &field, &next, 0, 0);
                }
                field = next;
            }
            break;
        }
        case kDoingPropSnapshot:
        case kDoingPropRecords: {
            // Both name objects by their handles in this process: a file can bring neither.
            CTracking* tracking = Tracking();
            // A null value passes even while a file is read, so clearing is not refused.
            if (bytes && tracking && !tracking->IsNotReadingFile()) {
                break;
            }
            if (propertyId == kDoingPropSnapshot) {
                SetSnapshot(bytes, length);
            } else {
                ExportRecords(bytes, length);
            }
            break;
        }
        case kDoingPropStoredData:
            SetStoredData(bytes, length);
            break;
        case kDoingPropItem:
            if (value) {
                SetItem(ReadInt(value));
            }
            break;
        case kDoingPropSouls:
            SetSouls(bytes, length);
            break;
        case kDoingPropKeptObjects:
            SetKeptObjects(bytes, length);
            break;
        default:
            CDataHolded::SetPropertyById(propertyId, value, extra);
            break;
    }
    return 0;
}

void CTrackDoing::SetSnapshot(const uint8_t* bytes, int32_t length)
{
    std::shared_ptr<CUndoBuf> current;
    // The keeper writes its snapshot out to be compared, and current keeps those bytes alive until
    // the change has been recorded.
    const int32_t currentLength = m_keeper.SaveUnidCache(current);
    const uint8_t* currentBytes = currentLength > 0 ? current->GetBytes() : nullptr;
    const size_t oldLength = currentLength > 0 ? static_cast<size_t>(currentLength) : 0;
    if (SameBytes(currentBytes, oldLength, bytes, static_cast<size_t>(length))) {
        return;
    }
    RecordBytes(this, kDoingPropSnapshot, currentBytes, oldLength, bytes,
                static_cast<size_t>(length));
    m_keeper.LoadUnidCache(bytes, length);
}

void CTrackDoing::ExportRecords(const uint8_t* bytes, int32_t length)
{
    std::shared_ptr<CUndoBuf> stored;
    std::shared_ptr<CUndoBuf> snapshot;
    if (m_keeper.ExportDoing(stored, snapshot, bytes, length) <= 0) {
        return;
    }
    // The snapshot is in place before SetStoredData, which asks the keeper for its live doing when
    // it registers with the index. An export that answers 0 or less has left both untouched.
    SetSnapshot(snapshot->GetBytes(), static_cast<int32_t>(snapshot->GetSize()));
    SetStoredData(stored->GetBytes(), static_cast<int32_t>(stored->GetSize()));
}

void CTrackDoing::SetStoredData(const uint8_t* bytes, int32_t length)
{
    // Bytes that are no whole stored step are never kept: the doing is left without a step.
    if (bytes && !CUndoKeeper::IsSoundStoredData(bytes, length)) {
        bytes = nullptr;
        length = 0;
    }
    // Damaged bytes arrive here as null with length 0, so a doing that has no step yet is left
    // alone and one that has a step loses it, with the loss recorded.
    const std::shared_ptr<CUndoBuf>& current = m_keeper.GetStoredData();
    const uint8_t* currentBytes = current ? current->GetBytes() : nullptr;
    const size_t currentLength = current ? current->GetSize() : 0;
    if (SameBytes(currentBytes, currentLength, bytes, static_cast<size_t>(length))) {
        return;
    }
    RecordBytes(this, kDoingPropStoredData, currentBytes, currentLength, bytes,
                static_cast<size_t>(length));
    // The old entries go while the old step is still in the keeper, and the new step is indexed
    // only once it is there. In another order the index could describe a step the keeper no longer
    // holds.
    UnregisterFromIndex();
    m_keeper.SetStoredData(bytes, length);
    RegisterWithIndex();
}

void CTrackDoing::SetItem(int32_t itemId)
{
    XPtr<CTrackItem> next;
    // -1 stands for no item. An id that the owner does not find, or finds as another class, ends
    // the same way: the doing leaves its present item and gets none.
    if (itemId != -1) {
        if (CDataUnknown* owner = GetOwner()) {
            XPtr<CDataUnknown> found;
            owner->FindObject(kTypeTrackItem, itemId, &found);
            next = XPtr<CTrackItem>(dynamic_cast<CTrackItem*>(found.Get()));
        }
    }
    if (next.Get() == m_item.Get()) {
        return;
    }
    // Going from item 5 to item 7, item 5 drops the doing, the change from 5 to 7 is recorded, and
    // item 7 lists it. The local pointer holds item 5 until then, since m_item is already cleared
    // when the change is recorded.
    XPtr<CTrackItem> old = m_item;
    if (old) {
        old->RemoveDoing(this);
        m_item.ResetObjectPtr();
    }
    if (CDataFactory* factory = GetDataFactory()) {
        factory->RecordReferenceChange(this, kDoingPropItem, old.Get(), next.Get());
    }
    if (next) {
        m_item = next;
        next->AddDoing(this);
    }
}

void CTrackDoing::SetSouls(const uint8_t* bytes, int32_t length)
{
    if (SameBytes(m_souls.data(), m_souls.size(), bytes, static_cast<size_t>(length))) {
        return;
    }
    RecordBytes(this, kDoingPropSouls, m_souls.data(), m_souls.size(), bytes,
                static_cast<size_t>(length));
    // The block is taken as it is; it is parsed when ReserveIds or RestoreIds uses it. Null comes
    // with length 0 here, which makes an empty range and clears the souls.
    m_souls.assign(bytes, bytes + length);
}

std::vector<uint8_t> CTrackDoing::SerializeKeptObjects() const
{
    std::vector<uint8_t> out;
    // Two records take 4 + 8 * 2 = 20 bytes. An empty list still has its four-byte count.
    out.reserve(4 + kKeptEntrySize * m_kept.size());
    AppendRecordWord(out, static_cast<uint32_t>(m_kept.size()));
    for (const XPtr<CDataUnknown>& kept : m_kept) {
        AppendRecordWord(out, static_cast<uint32_t>(kept->GetId()));
        AppendRecordWord(out, static_cast<uint32_t>(kept->GetTypeCode()));
    }
    return out;
}

void CTrackDoing::SetKeptObjects(const uint8_t* bytes, int32_t length)
{
    int32_t count = 0;
    if (bytes) {
        // The list is taken only when it is whole: a count that fits its pairs exactly.
        if (length < 4) {
            return;
        }
        count = static_cast<int32_t>(ReadRecordWord(bytes));
        // A count of 2 needs exactly 20 bytes. The limit is tested first, so the product stays
        // small. A list that fails leaves the kept objects as they were.
        if (count < 0 || count > kMaxKeptObjects ||
            static_cast<size_t>(length) != 4 + kKeptEntrySize * static_cast<size_t>(count)) {
            return;
        }
    }
    const std::vector<uint8_t> current = SerializeKeptObjects();
    // Clearing is tested on the list itself: its serialised form is four bytes even when empty and
    // would not equal null.
    if (bytes ? SameBytes(current.data(), current.size(), bytes, static_cast<size_t>(length))
              : m_kept.empty()) {
        return;
    }
    RecordBytes(this, kDoingPropKeptObjects, current.data(), current.size(), bytes,
                static_cast<size_t>(length));
    std::vector<XPtr<CDataUnknown>> kept;
    CDataFactory* factory = GetDataFactory();
    CDataUnknown* project = factory ? factory->GetRootObject() : nullptr;
    for (int32_t i = 0; i < count && project; ++i) {
        const uint8_t* pair = bytes + 4 + kKeptEntrySize * static_cast<size_t>(i);
        const auto id = static_cast<int32_t>(ReadRecordWord(pair));
        const auto typeCode = static_cast<int32_t>(ReadRecordWord(pair + 4));
        XPtr<CDataUnknown> found;
        // A pair whose object the project cannot find is dropped, so the list can end up shorter
        // than the bytes that were recorded.
        if (project->FindObject(typeCode, id, &found) && found) {
            kept.push_back(found);
        }
    }
    m_kept.swap(kept);
}

bool CTrackDoing::Attach()
{
    // Locals go in reverse order: the structure record first, then the lock, then the two
    // pointers, so the tracking and this doing outlive the work done in those destructors.
    XPtr<CDataUnknown> pin(this);
    XPtr<XChTracking> tracking(Tracking());
    CUndoLocker locker(tracking.Get());
    CStructureRecordOnExit record(this);
    return CDataHolded::Attach();
}

void CTrackDoing::unComplete()
{
    XPtr<CDataUnknown> pin(this);
    XPtr<XChTracking> tracking(Tracking());
    CUndoLocker locker(tracking.Get());
    CDataFactory* factory = GetDataFactory();
    // The owner hears of the removal while the doing still has its contents. During a replay this
    // notice is left out.
    if (factory && !factory->IsReplaying()) {
        if (CDataUnknown* owner = GetOwner()) {
            SObjectPair pair{this, nullptr};
            owner->SetPropertyById(kStructureBefore, &pair, kTypeTrackDoing);
        }
    }
    CStructureRecordOnEntry record(this);
    // The contents are cleared through the property setters, not directly, so that each old value
    // is recorded, the item drops its listing and the index its entries. This has to come before
    // the base class takes the doing down.
    const int32_t none = -1;
    SetPropertyById(kDoingPropItem, &none, 0);
    SetPropertyById(kDoingPropStoredData, nullptr, 0);
    SetPropertyById(kDoingPropSnapshot, nullptr, 0);
    SetPropertyById(kDoingPropSouls, nullptr, 0);
    SetPropertyById(kDoingPropKeptObjects, nullptr, 0);
    CDataHolded::unComplete();
}

void CTrackDoing::WriteReferences(XAction& action)
{
    if (GetEffectiveKind() == kChangeDelete) {
        for (const XPtr<CDataUnknown>& kept : m_kept) {
            action.OnReference(kept.Get());
        }
    }
    CDataHolded::WriteReferences(action);
}

void CTrackDoing::WriteProperties(XAction& action)
{
    const int32_t* version = action.GetFormatVersion();
    // Without a version the property is written; a format older than the first that knows it gets
    // the rest alone.
    if (!version || *version >= kFirstVersionWithKeptObjects) {
        const std::vector<uint8_t> kept = SerializeKeptObjects();
        action.OnProperty(kDoingPropKeptObjects, kept.data(), static_cast<int32_t>(kept.size()));
    }
    action.OnProperty(kDoingPropState, &m_state, 0);
    const int32_t itemId = m_item ? m_item->GetId() : -1;
    action.OnProperty(kDoingPropItem, &itemId, 0);
    const std::shared_ptr<CUndoBuf>& stored = m_keeper.GetStoredData();
    action.OnProperty(kDoingPropStoredData, stored ? stored->GetBytes() : nullptr,
                      stored ? static_cast<int32_t>(stored->GetSize()) : 0);
    action.OnProperty(kDoingPropSouls, m_souls.empty() ? nullptr : m_souls.data(),
                      static_cast<int32_t>(m_souls.size()));
    action.OnProperty(kDoingPropStamp, &m_stamp, 0);
    CDataHolded::WriteProperties(action);
}

int32_t CTrackDoing::GetEffectiveKind() const
{
    const int32_t own = ChangeKindOf(m_state);
    if (own != 0 || !m_item) {
        return own;
    }
    return ChangeKindOf(m_item->GetFlags());
}

void CTrackDoing::RegisterWithIndex()
{
    CTracking* tracking = Tracking();
    // Nothing is indexed while a file is being read, nor for a doing without a live step.
    if (tracking && tracking->IsNotReadingFile() && m_keeper.GetLiveDoing()) {
        tracking->IndexDoing(this);
    }
}

void CTrackDoing::UnregisterFromIndex()
{
    // Whatever the doing's state or the tracking's mode, its entries go now: one left behind
    // would name a doing that may be gone, or a later doing that takes its address.
    if (CTracking* tracking = Tracking()) {
        tracking->UnindexDoing(this);
    }
}

bool CTrackDoing::ReplayUndo()
{
    m_keeper.ReplayLive(CDoing::kReplayUndo);
    return true;
}

bool CTrackDoing::ReplayRedo()
{
    m_keeper.ReplayLive(CDoing::kReplayRedo);
    return true;
}

int32_t CTrackDoing::CollectKeptObjects(const std::vector<CDataUnknown*>& objects)
{
    const int32_t kind = GetEffectiveKind();
    if (kind != kChangeDelete) {
        return kind;
    }
    std::vector<XPtr<CDataUnknown>> kept;
    CKeptCollector collector(kept);
    for (CDataUnknown* object : objects) {
        if (object) {
            object->AcceptAction(collector);
        }
    }
    // The list goes through the property in the layout of SerializeKeptObjects, so it is compared
    // and recorded like any other change. SetKeptObjects then looks every pair up again in the
    // project; the local list holds the records until that is done.
    std::vector<uint8_t> bytes;
    AppendRecordWord(bytes, static_cast<uint32_t>(kept.size()));
    for (const XPtr<CDataUnknown>& object : kept) {
        AppendRecordWord(bytes, static_cast<uint32_t>(object->GetId()));
        AppendRecordWord(bytes, static_cast<uint32_t>(object->GetTypeCode()));
    }
    SetPropertyById(kDoingPropKeptObjects, bytes.data(), static_cast<int32_t>(bytes.size()));
    return kind;
}

}  // namespace ywx

namespace ywx {

void CTrackDoing::ReserveIds()
{
    CDataFactory* factory = GetDataFactory();
    auto* project = factory ? dynamic_cast<CProject*>(factory) : nullptr;
    if (project && !m_souls.empty()) {
        CSoulManager::ReserveSoulIds(project, m_souls.data(), static_cast<int32_t>(m_souls.size()));
    }
}

void CTrackDoing::RestoreIds(CSoulManager::IResurrectHandler* handler)
{
    CDataFactory* factory = GetDataFactory();
    auto* project = factory ? dynamic_cast<CProject*>(factory) : nullptr;
    if (project && !m_souls.empty()) {
        // The block is copied: reading the souls may change this doing's properties.
        const std::vector<uint8_t> souls = m_souls;
        CSoulManager::ResurrectSouls(project, souls.data(), static_cast<int32_t>(souls.size()),
                                     handler);
    }
}

}  // namespace ywx
