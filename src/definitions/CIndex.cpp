/*
 * Keeps an ordered list of columns, held as CIndexItem objects that share their id with a field
 * definition, plus two row backgrounds and a flag byte. Edits meet in SetPropertyById, which
 * records or delegates a change and then sends the change notice. SetStyle and CreateItem send
 * their work there through property ids, while Attach fills the members directly from the
 * project's defaults. Notices about deleted or changed fields drop the matching column, and two
 * built-in indexes then look for a replacement, at once or when the running edit ends. Much of
 * this is held back during replay, when recorded steps are being applied again.
 */
#include "definitions/CIndex.h"

#include <cstring>
#include <tuple>

#include "core/CDataUnknownTyped.h"
#include "core/CProject.h"
#include "core/DataCreators.h"
#include "core/ExactCast.h"
#include "core/RecordedMoves.h"
#include "core/StructureValues.h"
#include "core/XProject.h"
#include "definitions/HeldRecords.h"
#include "definitions/XChFieldDef.h"
#include "model/ModelSupport.h"
#include "reports/CIndexItem.h"
#include "styles/CBoxStyle.h"
#include "styles/CIndexStyle.h"
#include "styles/FieldTypeWord.h"
#include "styles/XPropT.h"
#include "undo/XAction.h"
#include "util/StringTable.h"

namespace ywx {

namespace {

constexpr int32_t kIndexKinds[] = {kPropIndexStyle};
// Resource id of the name an index made while a file is read gets.
constexpr int kStrDefaultIndexName = 7037;
constexpr uint32_t kBackgroundFields = CBoxStyle::kMaskBackground;
constexpr uint8_t kGridLinesBit = CIndexStyle::kIndexFlagGridLines;
// The built-in index that takes every kind of field, and those refilled when emptied.
constexpr int32_t kIndexAnyField = -2;
// Id -2 has two roles: it takes fields of every kind and it is refilled when emptied. Id -3 is
// refilled too but keeps the kind restriction, and -1 is not refilled.
constexpr int32_t kIndexRefilledFirst = -3;
constexpr int32_t kIndexRefilledSecond = -2;

// Copies bytes instead of casting the pointer, so the value may sit at any alignment. A null value
// reads as zero; otherwise the caller must supply at least sizeof(T) bytes.
template <class T>
T Load(const void* value)
{
    T out{};
    if (value) {
        std::memcpy(&out, value, sizeof(T));
    }
    return out;
}

// The property starts with an empty mask, so a background bit found after the fill came from the
// record. Without one the result is false and out keeps its earlier content.
bool ReadBackground(const XPtr<CDataCached>& record, CBackgroundValue& out)
{
    XPropAuto<CPropT<CBoxStyle, kPropBoxStyle>> box(0);
    FillFromRecord(record, box, kBackgroundFields);
    if ((box.mask & kBackgroundFields) == 0) {
        return false;
    }
    out = box.background;
    return true;
}

}  // namespace

bool CIndex::Create(CDataUnknown* owner, int32_t id, XPtr<CDataUnknown>& out)
{
    out = XPtr<CDataUnknown>(new CIndex(owner, id));
    return true;
}

void CIndex::BindCreator()
{
    BindCreateFunction(kTypeIndex, &CIndex::Create);
}

CIndex::CIndex(CDataUnknown* owner, int32_t id) : CDataTNamed(owner, id) {}

CIndex::~CIndex()
{
    // The list holds a reference on its items. TakeAll hands them over together, and each
    // reference is given back here.
    for (CIndexItem* item : m_items.TakeAll()) {
        item->Release();
    }
}

int64_t CIndex::GetStorageKey()
{
    constexpr int kKeyTypeShift = 32;
    // The type goes in the upper 32 bits and the id in the lower. The unsigned cast matters for
    // the negative built-in ids: -2 becomes 0xFFFFFFFE, whereas plain sign extension would set all
    // the upper bits and wipe out the type.
    return (static_cast<int64_t>(kTypeIndex) << kKeyTypeShift) |
           static_cast<uint32_t>(CDataUnknown::GetId());
}

int32_t CIndex::GetPropIds(const int32_t** kinds)
{
    if (kinds) {
        *kinds = kIndexKinds;
    }
    return static_cast<int32_t>(std::size(kIndexKinds));
}

// ---- Properties and styles ----

int32_t CIndex::SetPropertyById(int32_t propertyId, const void* value, int32_t extra)
{
    // Each branch sends its own change notice and returns 0, so the result does not tell a caller
    // whether anything changed.
    switch (propertyId) {
        case kIndexPropFirstBackground:
        case kIndexPropSecondBackground: {
            XPtr<CDataCached>& slot =
                propertyId == kIndexPropFirstBackground ? m_background1 : m_background2;
            if (SetRecordSlot(this, slot, propertyId, kTypeBckFmt, Load<int32_t>(value))) {
                ywx::NotifyChanged(this, kIndexChanged);
            }
            return 0;
        }
        case kIndexPropFlag: {
            const auto flag = Load<uint8_t>(value);
            // Setting the value already held leaves neither an undo record nor a notice.
            if (flag != m_flag) {
                if (CDataFactory* factory = GetDataFactory()) {
                    // Must come before the assignment below, because it is handed the address of
                    // m_flag as the old value.
                    factory->RecordValueChange(this, propertyId, &m_flag, &flag, 0, 0);
                }
                m_flag = flag;
                ywx::NotifyChanged(this, kIndexChanged);
            }
            return 0;
        }
        case kStructureBefore:
        case kStructureAfter: {
            const auto* pair = static_cast<const SObjectPair*>(value);
            // For the structure properties, extra carries the type of the moved child; a pair for
            // another type, or a null pair, is ignored.
            if (extra == kTypeIndexItem && pair &&
                MoveInListRecorded(m_items, GetDataFactory(), propertyId, pair->object,
                                   pair->reference)) {
                ywx::NotifyChanged(this, kIndexChanged);
            }
            return 0;
        }
        default: {
            // The base class answers with change flags. They are passed on as a notice here, and 0
            // means there is nothing to report.
            const int32_t answer = CDataTNamed::SetPropertyById(propertyId, value, extra);
            if (answer != 0) {
                ywx::NotifyChanged(this, static_cast<uint32_t>(answer));
            }
            return 0;
        }
    }
}

bool CIndex::GetStyle(XProperty& property, uint8_t /*flag*/)
{
    auto* style = RecordOf<CIndexStyle>(property);
    if (!style || property.GetPropId() != kPropIndexStyle) {
        return false;
    }
    // An empty mask asks for every field. SetStyle differs: there an empty mask changes nothing.
    const uint32_t asked = property.GetMask() ? property.GetMask() : property.GetAllFieldsMask();
    uint32_t given = 0;
    if ((asked & CIndexStyle::kMaskRowBackground1) &&
        ReadBackground(m_background1, style->rowBackground1)) {
        given |= CIndexStyle::kMaskRowBackground1;
    }
    if ((asked & CIndexStyle::kMaskRowBackground2) &&
        ReadBackground(m_background2, style->rowBackground2)) {
        given |= CIndexStyle::kMaskRowBackground2;
    }
    if (asked & CIndexStyle::kMaskGridLines) {
        style->gridLines = m_flag & kGridLinesBit;
        given |= CIndexStyle::kMaskGridLines;
    }
    // The mask now names what was really delivered, so a background without a record drops out
    // even if it was asked for.
    property.SetMask(given);
    // Clearing all bits first leaves exactly the index style's fields, whatever the caller had set
    // before.
    property.ClearFieldMask(~0U);
    property.OrFieldMask(CIndexStyle::kAllFieldsMask);
    return true;
}

void CIndex::SetStyle(XProperty& property)
{
    auto* style = RecordOf<CIndexStyle>(property);
    if (!style || property.GetPropId() != kPropIndexStyle) {
        return;
    }
    const uint32_t given = property.GetMask();
    for (const auto& [field, background, slot, propertyId] :
         {std::tuple{CIndexStyle::kMaskRowBackground1, &style->rowBackground1, &m_background1,
                     kIndexPropFirstBackground},
          std::tuple{CIndexStyle::kMaskRowBackground2, &style->rowBackground2, &m_background2,
                     kIndexPropSecondBackground}}) {
        if (given & field) {
            XPropAuto<CPropT<CBoxStyle, kPropBoxStyle>> box(kBackgroundFields);
            box.background = *background;
            SetInternedProperty(&box, slot->Get(), propertyId, kTypeBckFmt, kBackgroundFields);
        }
    }
    if (given & CIndexStyle::kMaskGridLines) {
        // Replaces the grid line bit and keeps the others: a flag of 6 becomes 7 with grid lines
        // on and stays 6 with them off.
        const auto flag = static_cast<uint8_t>((m_flag & ~kGridLinesBit) |
                                               (style->gridLines ? kGridLinesBit : 0));
        SetProperty(kIndexPropFlag, &flag, 0);
    }
}

bool CIndex::GetIndexStyle(CIndexStyle& style)
{
    return GetRecordStyle(style, kPropIndexStyle, 0);
}

// ---- Items ----

void CIndex::GetItems(XPtr<XIterator>& out)
{
    GetChildList(kTypeIndexItem, out);
}

void CIndex::GetObjects(int32_t /*typeCode*/, XPtr<XIterator>& out)
{
    // The type code is ignored here and in FindObject, since AttachChild admits nothing but
    // CIndexItem to this list.
    MakeListIterator(static_cast<XChIndex*>(this), m_items, out);
}

bool CIndex::FindObject(int32_t /*typeCode*/, int32_t id, XPtr<CDataUnknown>& out)
{
    CIndexItem* found = m_items.FindById(id);
    out = XPtr<CDataUnknown>(found);
    return found != nullptr;
}

// Because a column has its field's id, a field has at most one column: asking again moves the
// existing one to the new place. On failure a given out is left null.
bool CIndex::CreateItem(XPtr<XObj>* out, int32_t fieldDefId, XObj* before)
{
    if (out) {
        out->ResetObjectPtr();
    }
    CDataFactory* factory = GetDataFactory();
    XProject* project = ProjectOf(this);
    XPtr<XChFieldDef> field;
    if (!factory || !project || !project->FindFieldDef(fieldDefId, &field) || !field) {
        return false;
    }
    // Stays open until the return, so the creation and the move after it fall into the same scope.
    CDoingScope doing(factory);
    // Only stored fields become columns, except in the index that takes every field.
    if (field->GetKind() != kFieldDefKindPerson && CDataUnknown::GetId() != kIndexAnyField) {
        return false;
    }
    // Holds a reference on the index while creating and moving the column calls out to other code.
    XPtr<CDataUnknown> pin(this);
    XPtr<CIndexItem> item(m_items.FindById(fieldDefId));
    if (!item) {
        CreateObjectTyped(kTypeIndexItem, item, fieldDefId);
    }
    if (!item) {
        return false;
    }
    CDataUnknown* beforeData = before ? before->AsDataObject() : nullptr;
    SObjectPair pair{item.Get(), ExactCast<CIndexItem>(beforeData)};
    SetProperty(kStructureBefore, &pair, kTypeIndexItem);
    if (out) {
        *out = XPtr<XObj>(static_cast<XChIndexItem*>(item.Get()));
    }
    return true;
}

bool CIndex::AttachChild(CDataUnknown* child)
{
    auto* item = ExactCast<CIndexItem>(child);
    if (!item) {
        return false;
    }
    // Sent before the list changes, so a receiver that looks at the items at once still sees the
    // old list. DetachChild keeps the same order.
    ywx::NotifyChanged(this, kIndexChanged);
    return AttachToList(m_items, item);
}

void CIndex::DetachChild(CDataUnknown* child)
{
    auto* item = ExactCast<CIndexItem>(child);
    if (!item) {
        return;
    }
    ywx::NotifyChanged(this, kIndexChanged);
    DetachFromList(m_items, item);
}

// The column goes out through the factory and is not cut from m_items directly. A field without a
// column is simply passed over.
void CIndex::RemoveItemOf(int32_t fieldId)
{
    CIndexItem* item = m_items.FindById(fieldId);
    if (CDataFactory* factory = GetDataFactory(); item && factory) {
        factory->RemoveObject(item);
    }
}

// ---- Life ----

bool CIndex::Attach()
{
    // Declared first so that its destructor runs last, after the defaults are in place and the
    // base class has attached.
    CStructureRecordOnExit record(this);
    // In a replay the values come from the records, and defaults written here would overwrite
    // them.
    if (!IsReplayingAny(this)) {
        if (IsRecordingSuspended(this)) {
            static const QString name = LoadResString(kStrDefaultIndexName);
            CDataTNamed::SetPropertyById(kPropIdName, name.utf16(),
                                         static_cast<int32_t>(name.size()));
        }
        XPropAuto<CPropT<CIndexStyle, kPropIndexStyle>> style(CIndexStyle::kAllFieldsMask);
        if (ReadProjectDefault(this, style)) {
            for (const auto& [field, background, slot] :
                 {std::tuple{CIndexStyle::kMaskRowBackground1, &style.rowBackground1,
                             &m_background1},
                  std::tuple{CIndexStyle::kMaskRowBackground2, &style.rowBackground2,
                             &m_background2}}) {
                // The mask tells which fields the project default holds; the others keep their
                // initial values. The slots are filled directly, with no property record or
                // notice.
                if (style.mask & field) {
                    XPropAuto<CPropT<CBoxStyle, kPropBoxStyle>> box(kBackgroundFields);
                    box.background = *background;
                    *slot = InternBackground(this, box);
                }
            }
            if (style.mask & CIndexStyle::kMaskGridLines) {
                // Sets the whole byte, unlike SetStyle, which keeps the other bits.
                m_flag = style.gridLines ? kGridLinesBit : 0;
            }
        }
    }
    return CDataTNamed::Attach();
}

void CIndex::unComplete()
{
    CDataFactory* factory = GetDataFactory();
    // A replay skips this block, so neither the move in the owner nor the removal of columns is
    // issued a second time.
    if (factory && !IsReplayingAny(this)) {
        XPtr<CDataUnknown> pin(this);
        if (CDataUnknown* owner = GetOwner()) {
            SObjectPair pair{this, nullptr};
            owner->SetProperty(kStructureBefore, &pair, kTypeIndex);
        }
        // The front is read anew on each round because removing an item changes the list, which
        // would upset a running iterator.
        while (CIndexItem* first = m_items.Front()) {
            const size_t before = m_items.Size();
            factory->RemoveObject(first);
            if (m_items.Size() == before) {
                break;  // an item that will not go would otherwise hold the loop
            }
        }
    }
    // Made after the columns are gone and before the base class takes the index down, so the
    // index's own structure record follows the removal of its columns.
    CStructureRecordOnEntry record(this);
    CDataTNamed::unComplete();
}

// ---- Notices ----

void CIndex::OnObjectDeleted(CDataUnknown* object)
{
    if (!object || object->GetTypeCode() != kTypeFieldDef) {
        return;
    }
    XPtr<CDataUnknown> hold(object);
    RemoveItemOf(object->GetId());
    // A built-in index left without a column takes another field; the walk of the fields
    // happens only while it is empty.
    const int32_t id = CDataUnknown::GetId();
    // The test looks at the list as it is now, so an index that was already empty before this
    // deletion is refilled as well.
    if ((id == kIndexRefilledFirst || id == kIndexRefilledSecond) && m_items.Empty() &&
        !IsReplayingAny(this)) {
        RequestRefill(object);
    }
}

void CIndex::RequestRefill(CDataUnknown* deletedField)
{
    auto* project = dynamic_cast<CProject*>(ProjectOf(this));
    // Outside an edit there is no end to wait for, so the refill runs now. The deleted field is
    // passed along because it may still be in the project's field list.
    if (!project || project->GetDoingDepth() <= 0) {
        RefillAfter(deletedField);
        return;
    }
    // One queued action is enough for an edit: deleting five fields while the index stays empty
    // queues a single refill.
    if (m_refillQueued) {
        return;
    }
    m_refillQueued = true;
    // Found again by id when the edit ends: the queue must not keep a closed index alive.
    const int32_t id = CDataUnknown::GetId();
    project->AddPendingAction([id](CProject& owner) {
        XPtr<CDataUnknown> found;
        auto* index =
            owner.FindObject(kTypeIndex, id, &found) ? ExactCast<CIndex>(found.Get()) : nullptr;
        if (!index) {
            return;
        }
        // Cleared before the refill and even if none is needed, so that a later edit can queue
        // again.
        index->m_refillQueued = false;
        // Tested again because the rest of the edit may have added a column since the action was
        // queued.
        if (index->m_items.Empty() && !IsReplayingAny(index)) {
            index->RefillAfter(nullptr);
        }
    });
}

// Picks in a single pass, with kNextFreeId standing for "none found". With fields 5 (a plain
// non-picture kind), 7 (text) and 9 (text), other becomes 5 and text 7, and 7 is chosen; were 9 a
// person's name, it would win. If nothing suits, the index stays empty.
void CIndex::RefillAfter(CDataUnknown* deletedField)
{
    XProject* project = ProjectOf(this);
    XPtr<XIterator> fields;
    if (project) {
        project->GetFieldDefs(&fields);
    }
    // A person's name first, else a text, else anything that is no picture.
    int32_t text = kNextFreeId;
    int32_t other = kNextFreeId;
    int32_t chosen = kNextFreeId;
    for (const XPtr<XObj>& next : ItemsOf(fields.Get())) {
        XChFieldDef* field = next->AsFieldDef();
        if (!field || next->AsDataObject() == deletedField) {
            continue;
        }
        const uint32_t kind = ValueKindOfTypeWord(field->GetTypeWord());
        if (kind == kValueKindPersonName) {
            chosen = field->GetId();
            break;
        }
        if (kind == kValueKindText && text == kNextFreeId) {
            text = field->GetId();
        }
        // A text field lands here too, which does no harm because text is preferred over other
        // below.
        if (kind != kValueKindPicture && other == kNextFreeId) {
            other = field->GetId();
        }
    }
    if (chosen == kNextFreeId) {
        chosen = text != kNextFreeId ? text : other;
    }
    if (chosen != kNextFreeId) {
        CreateItem(nullptr, chosen, nullptr);
    }
}

void CIndex::OnFieldWordChanged(XChFieldDef* fieldDef, uint32_t oldWord)
{
    CDataUnknown* field = fieldDef ? fieldDef->AsDataObject() : nullptr;
    CIndexItem* item = field ? m_items.FindById(field->GetId()) : nullptr;
    if (!item) {
        return;
    }
    // Pictures are never columns.
    if (IsPictureKind(fieldDef->GetTypeWord())) {
        RemoveItemOf(field->GetId());
        return;
    }
    item->OnFieldWordChanged(fieldDef, oldWord);
}

void CIndex::OnFieldTypeChanged(XChFieldDef* fieldDef, int32_t /*oldKind*/)
{
    // Repeats the rule CreateItem applies on entry: a field that is no longer of the person kind
    // loses its column, except in index -2.
    if (fieldDef && fieldDef->GetKind() != kFieldDefKindPerson &&
        CDataUnknown::GetId() != kIndexAnyField) {
        RemoveItemOf(fieldDef->GetId());
    }
}

// ---- Writing ----

void CIndex::WriteReferences(XAction& action)
{
    // The second background precedes the first, as in WriteProperties, and the base class follows
    // the index's own data in all three write methods.
    ReferRecordSlot(action, m_background2);
    ReferRecordSlot(action, m_background1);
    CDataTNamed::WriteReferences(action);
}

void CIndex::WriteProperties(XAction& action)
{
    WriteRecordSlot(action, kIndexPropSecondBackground, m_background2);
    WriteRecordSlot(action, kIndexPropFirstBackground, m_background1);
    action.OnProperty(kIndexPropFlag, &m_flag, 0);
    CDataTNamed::WriteProperties(action);
}

void CIndex::WriteChildren(XAction& action)
{
    // Columns are passed on in list order, which is the order that moves through kStructureBefore
    // and kStructureAfter set up.
    ForEachInListIf(m_items, action, nullptr, nullptr);
    CDataTNamed::WriteChildren(action);
}

}  // namespace ywx
