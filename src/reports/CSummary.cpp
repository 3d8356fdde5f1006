/*
 * Keeps a summary as an ordered list of item lines plus a flags byte. Flag changes and moves
 * arrive in SetPropertyById, which has them recorded, applies them and sends the change notice;
 * SetStyle and InsertItem go that way instead of touching the members. An item carries the id of
 * the field definition it stands for, which is how the field notices find the line to refresh or
 * remove. Attach takes defaults outside a replay, and unComplete removes the items before the base
 * class tears the summary down.
 */
#include "reports/CSummary.h"

#include <cstring>

#include "core/CDataUnknownTyped.h"
#include "core/DataCreators.h"
#include "core/ExactCast.h"
#include "core/RecordedMoves.h"
#include "core/StructureValues.h"
#include "definitions/HeldRecords.h"
#include "definitions/XChFieldDef.h"
#include "model/ModelSupport.h"
#include "reports/CSummaryItem.h"
#include "styles/CSummaryStyle.h"
#include "styles/XPropT.h"
#include "undo/XAction.h"
#include "util/StringTable.h"

namespace ywx {

namespace {

// Resource id of the name a summary made while a file is read gets.
constexpr int kStrDefaultSummaryName = 7037;
constexpr uint8_t kSummaryFlagBit = 0x01;
// Summaries are written from this version on.
constexpr int32_t kVersionSummaries = 0x000800F2;

// Copies the bytes out, so the pointer needs no particular alignment. A null pointer yields zero,
// which for the flags property clears every bit.
template <class T>
T Load(const void* value)
{
    T out{};
    if (value) {
        std::memcpy(&out, value, sizeof(T));
    }
    return out;
}

}  // namespace

bool CSummary::Create(CDataUnknown* owner, int32_t id, XPtr<CDataUnknown>& out)
{
    out = XPtr<CDataUnknown>(new CSummary(owner, id));
    return true;
}

void CSummary::BindCreators()
{
    BindCreateFunction(kTypeSummary, &CSummary::Create);
    BindCreateFunction(kTypeSummaryItem, &CSummaryItem::Create);
}

CSummary::CSummary(CDataUnknown* owner, int32_t id) : CDataTNamed(owner, id) {}

CSummary::~CSummary()
{
    // The list holds plain pointers, so the reference on each item has to be given back by hand.
    for (CSummaryItem* item : m_items.TakeAll()) {
        item->Release();
    }
}

int64_t CSummary::GetStorageKey()
{
    // The type code fills the upper half and the id the lower one: type -7 with id 5 gives
    // 0xFFFFFFF900000005. The id goes through uint32_t because a negative one would otherwise be
    // sign-extended over the type bits.
    constexpr int kKeyTypeShift = 32;
    return (static_cast<int64_t>(kTypeSummary) << kKeyTypeShift) |
           static_cast<uint32_t>(CDataUnknown::GetId());
}

// ---- Properties and styles ----

int32_t CSummary::SetPropertyById(int32_t propertyId, const void* value, int32_t extra)
{
    switch (propertyId) {
        case kSummaryPropFlags: {
            const auto flags = Load<uint8_t>(value);
            if (flags != m_flags) {
                // Recording comes before the assignment because m_flags is passed as the old
                // value. Without a factory the change is still made, just not recorded.
                if (CDataFactory* factory = GetDataFactory()) {
                    factory->RecordValueChange(this, propertyId, &m_flags, &flags, 0, 0);
                }
                m_flags = flags;
                ywx::NotifyChanged(this, kSummaryChanged);
            }
            return 0;
        }
        // Here extra is the type code of the object to move, and the pair names that object and
        // its new neighbour. A move that MoveInListRecorded turns down sends no notice.
        case kStructureBefore:
        case kStructureAfter: {
            const auto* pair = static_cast<const SObjectPair*>(value);
            if (extra == kTypeSummaryItem && pair &&
                MoveInListRecorded(m_items, GetDataFactory(), propertyId, pair->object,
                                   pair->reference)) {
                ywx::NotifyChanged(this, kSummaryChanged);
            }
            return 0;
        }
        default: {
            const int32_t answer = CDataTNamed::SetPropertyById(propertyId, value, extra);
            if (answer != 0) {
                ywx::NotifyChanged(this, static_cast<uint32_t>(answer));
            }
            return 0;
        }
    }
}

bool CSummary::GetStyle(XProperty& property, uint8_t /*flag*/)
{
    auto* style = RecordOf<CSummaryStyle>(property);
    if (!style || property.GetPropId() != kPropSummaryStyle) {
        return false;
    }
    // An empty mask asks for every field. The mask is then cleared and rebuilt, so on return it
    // names just what was filled in.
    const uint32_t asked = property.GetMask() ? property.GetMask() : property.GetAllFieldsMask();
    property.SetMask(0);
    if (asked & CSummaryStyle::kMaskSummaryFlag) {
        style->summaryFlag = (m_flags & kSummaryFlagBit) != 0 ? 1 : 0;
        property.SetMask(CSummaryStyle::kMaskSummaryFlag);
    }
    property.ClearFieldMask(~0U);
    property.OrFieldMask(CSummaryStyle::kMaskSummaryFlag);
    return true;
}

void CSummary::SetStyle(XProperty& property)
{
    auto* style = RecordOf<CSummaryStyle>(property);
    if (!style || property.GetPropId() != kPropSummaryStyle ||
        (property.GetMask() & CSummaryStyle::kMaskSummaryFlag) == 0) {
        return;
    }
    // With m_flags at 0x05 and a zero summaryFlag this gives 0x04: the other bits survive. Going
    // through SetProperty leaves comparing, recording and notifying to SetPropertyById.
    const uint8_t flags = static_cast<uint8_t>((m_flags & ~kSummaryFlagBit) |
                                               (style->summaryFlag ? kSummaryFlagBit : 0));
    SetProperty(kSummaryPropFlags, &flags, 0);
}

bool CSummary::GetSummaryStyle(CSummaryStyle& style)
{
    return GetRecordStyle(style, kPropSummaryStyle, 0);
}

// ---- Items ----

void CSummary::GetItems(XPtr<XIterator>& out)
{
    GetChildList(kTypeSummaryItem, out);
}

void CSummary::GetObjects(int32_t typeCode, XPtr<XIterator>& out)
{
    if (typeCode != kTypeSummaryItem) {
        out.ResetObjectPtr();
        return;
    }
    MakeListIterator(static_cast<XChSummary*>(this), m_items, out);
}

bool CSummary::FindObject(int32_t typeCode, int32_t id, XPtr<CDataUnknown>& out)
{
    CSummaryItem* found = typeCode == kTypeSummaryItem ? m_items.FindById(id) : nullptr;
    out = XPtr<CDataUnknown>(found);
    return found != nullptr;
}

bool CSummary::InsertItem(XPtr<XChSummaryItem>* out, int32_t id, XChSummaryItem* before)
{
    // Cleared first so that the caller finds null after either failure return.
    if (out) {
        out->ResetObjectPtr();
    }
    CDataFactory* factory = GetDataFactory();
    if (!factory) {
        return false;
    }
    CDoingScope doing(factory);
    XPtr<CDataUnknown> pin(this);
    // An id already in the list reuses its line, so the call moves that line instead of adding a
    // second one for the same field. With kNextFreeId the search is skipped and a new item is
    // made.
    XPtr<CSummaryItem> item(id == kNextFreeId ? nullptr : m_items.FindById(id));
    if (!item) {
        CreateObjectTyped(kTypeSummaryItem, item, id);
    }
    if (!item) {
        return false;
    }
    SObjectPair pair{item.Get(),
                     before ? ExactCast<CSummaryItem>(before->AsDataObject()) : nullptr};
    SetProperty(kStructureBefore, &pair, kTypeSummaryItem);
    if (out) {
        *out = XPtr<XChSummaryItem>(item.Get());
    }
    return true;
}

bool CSummary::AttachChild(CDataUnknown* child)
{
    auto* item = ExactCast<CSummaryItem>(child);
    if (!item) {
        return false;
    }
    ywx::NotifyChanged(this, kSummaryChanged);
    return AttachToList(m_items, item);
}

void CSummary::DetachChild(CDataUnknown* child)
{
    auto* item = ExactCast<CSummaryItem>(child);
    if (!item) {
        return;
    }
    ywx::NotifyChanged(this, kSummaryChanged);
    DetachFromList(m_items, item);
}

void CSummary::RemoveItemOf(int32_t fieldId)
{
    CSummaryItem* item = m_items.FindById(fieldId);
    // Removal goes through the factory, not straight through the list. An unknown id or a missing
    // factory makes this a no-op.
    if (CDataFactory* factory = GetDataFactory(); item && factory) {
        factory->RemoveObject(item);
    }
}

// ---- Life ----

bool CSummary::Attach()
{
    CStructureRecordOnExit record(this);
    if (!IsReplayingAny(this)) {
        if (IsRecordingSuspended(this)) {
            static const QString name = LoadResString(kStrDefaultSummaryName);
            CDataTNamed::SetPropertyById(kPropIdName, name.utf16(),
                                         static_cast<int32_t>(name.size()));
        }
        XPropAuto<CPropT<CSummaryStyle, kPropSummaryStyle>> style(CSummaryStyle::kMaskSummaryFlag);
        if (ReadProjectDefault(this, style)) {
            // Written straight to the member, so no value change is recorded and no notice is
            // sent. The whole byte is replaced, leaving 0 or 1.
            m_flags = (style.mask & CSummaryStyle::kMaskSummaryFlag) && style.summaryFlag ? 1 : 0;
        }
    }
    return CDataTNamed::Attach();
}

void CSummary::unComplete()
{
    CDataFactory* factory = GetDataFactory();
    if (factory && !IsReplayingAny(this)) {
        XPtr<CDataUnknown> pin(this);
        if (CDataUnknown* owner = GetOwner()) {
            // The move is requested from the owner first, before the items go and before the base
            // class runs; the pin keeps this object alive meanwhile.
            SObjectPair pair{this, nullptr};
            owner->SetProperty(kStructureBefore, &pair, kTypeSummary);
        }
        while (CSummaryItem* last = m_items.Back()) {
            const size_t before = m_items.Size();
            factory->RemoveObject(last);
            if (m_items.Size() == before) {
                break;  // an item that will not go would otherwise hold the loop
            }
        }
    }
    CStructureRecordOnEntry record(this);
    CDataTNamed::unComplete();
}

// ---- Notices ----

void CSummary::OnObjectDeleted(CDataUnknown* object)
{
    if (object && object->GetTypeCode() == kTypeFieldDef) {
        XPtr<CDataUnknown> hold(object);
        RemoveItemOf(object->GetId());
    }
}

void CSummary::OnFieldWordChanged(XChFieldDef* fieldDef, uint32_t oldWord)
{
    CDataUnknown* field = fieldDef ? fieldDef->AsDataObject() : nullptr;
    if (CSummaryItem* item = field ? m_items.FindById(field->GetId()) : nullptr) {
        item->OnFieldWordChanged(fieldDef, oldWord);
    }
}

// What counts is the change away from the formula kind; a field that becomes a formula field gets
// no line here.
void CSummary::OnFieldTypeChanged(XChFieldDef* fieldDef, int32_t oldKind)
{
    // A field that stops being a formula field leaves the summary.
    if (fieldDef && oldKind == kFieldDefKindFormula &&
        fieldDef->GetKind() != kFieldDefKindFormula) {
        RemoveItemOf(fieldDef->GetId());
    }
}

// ---- Writing ----

void CSummary::WriteProperties(XAction& action)
{
    // An older target gets nothing from here, not even the base class properties: version
    // 0x000800F1 is skipped, 0x000800F2 is written.
    if (WriteVersionOf(action) < kVersionSummaries) {
        return;
    }
    action.OnProperty(kSummaryPropFlags, &m_flags, 0);
    CDataTNamed::WriteProperties(action);
}

void CSummary::WriteChildren(XAction& action)
{
    ForEachInListIf(m_items, action, nullptr, nullptr);
    CDataTNamed::WriteChildren(action);
}

}  // namespace ywx
