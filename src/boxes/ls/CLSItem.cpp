/*
 * Holds what label and field items share: two line records, a picture value with its pair, and a
 * flag word. Reads and writes of style arrive as a property and are sent on by its id to the line
 * helpers, to the item style record, or to the label or field class through GetOwnStyle and
 * SetOwnStyle. The weight and the weighted state are not kept here: the parent row holds them, and
 * the item asks for them with its own id as the index. An item outside an items row therefore
 * answers no style and takes none.
 */
#include "boxes/ls/CLSItem.h"

#include <cstring>

#include "boxes/ls/CBoxLayout.h"
#include "boxes/ls/CItemsRow.h"
#include "boxes/ls/LSStyleAccess.h"
#include "core/CDataCacher.h"
#include "core/CDataFactory.h"
#include "definitions/StyleDefaultsRegistry.h"
#include "styles/CLSItemStyle.h"
#include "styles/CLineStyle.h"
#include "styles/EXProperty.h"
#include "styles/IPUPicture.h"
#include "undo/XAction.h"

namespace ywx {

namespace {

using S = CLSItemStyle;

// A label never shows a caption: its settings offer every field but that one.
constexpr uint32_t kLabelMarkedFields = S::kAllFieldsMask & ~S::kMaskWord4000;
constexpr uint32_t kFieldMarkedFields = S::kAllFieldsMask;

}  // namespace

// The kind is fixed here. The lines and the picture stay empty until TakeDefaults runs.
CLSItem::CLSItem(CDataUnknown* owner, int32_t id, bool label)
    : CDataUnknown(owner, id), m_label(label)
{
}

// The type code is tested first and the class second, so an owner that merely carries the same
// code still gives null.
CItemsRow* CLSItem::ParentItemsRow() const
{
    CDataUnknown* owner = GetOwner();
    return owner && owner->GetTypeCode() == kTypeItemsRow ? dynamic_cast<CItemsRow*>(owner)
                                                          : nullptr;
}

bool CLSItem::IsFrozen() const
{
    return IsInFrozenLayout(const_cast<CLSItem*>(this));
}

// The order matters: the item style record is taken first, then the picture falls back if it is
// still empty, then the label or field adds its own defaults, and the two lines are interned last.
// When no item style property can be created, picture, pair and flags keep their initial values.
void CLSItem::TakeDefaults()
{
    XStyleDefaultsSource* source = DefaultsSourceOf(*this);
    XPtr<XProperty> settings;
    if (CreateProperty(&settings, kPropLSItemStyle)) {
        ApplyStyleDefaults(settings.Get(), source);
        if (const S* record = RecordOf<S>(settings.Get())) {
            m_picture = record->itemValue;
            m_pair = record->itemPair;
            // A new item stands in no weighted row, and only a field shows a caption.
            const uint32_t cleared = m_label ? (kFlagWeighted | kFlagShowCaption) : kFlagWeighted;
            // For example, a default word of 0xD000 leaves 0x1000 on a label (0xC000 cleared) and
            // 0x5000 on a field (0x8000 cleared).
            m_flags = record->itemWord & ~cleared;
        }
    }
    if (m_picture.Kind() == kVarEmpty) {
        // Without a default of the project's the item shows the picture store's empty picture.
        if (CDataCached* picture = FindCachedRecordOf(*this, kTypePictureUrl, 0)) {
            m_picture = XVariant::InitObject(static_cast<CDataUnknown*>(picture));
        }
    }
    TakeOwnDefaults(*this);
    m_line1 = InternDefaultLine(*this, kPropItemLineStyle1);
    m_line2 = InternDefaultLine(*this, kPropItemLineStyle2);
}

// The weight takes no part, since it belongs to the row; a caller that cares about weights must
// compare the rows. The pair is compared with a tolerance, the flag word bit for bit.
bool CLSItem::SameCommon(const CLSItem& other) const
{
    return m_line1 == other.m_line1 && m_line2 == other.m_line2 && m_flags == other.m_flags &&
           m_picture.IsEqual(other.m_picture) && IsNearlyEqual(m_pair.first, other.m_pair.first) &&
           IsNearlyEqual(m_pair.second, other.m_pair.second);
}

// Only references to the line records are taken over, so both items share them afterwards. The
// weight is not copied and no change notice is sent from here.
void CLSItem::CopyCommon(const CLSItem& other)
{
    m_line1 = other.m_line1;
    m_line2 = other.m_line2;
    m_picture = other.m_picture;
    m_pair = other.m_pair;
    m_flags = other.m_flags;
}

// ---- interface ----------------------------------------------------------------------------

bool CLSItem::GetLine1Style(CLineStyle& style)
{
    return GetStyleRecord(*this, kPropItemLineStyle1, style);
}

bool CLSItem::GetLine2Style(CLineStyle& style)
{
    return GetStyleRecord(*this, kPropItemLineStyle2, style);
}

bool CLSItem::GetItemStyle(CLSItemStyle& style)
{
    return GetStyleRecord(*this, kPropLSItemStyle, style);
}

bool CLSItem::GetParentRow(XPtr<ywxls::ILSItemsRow>* out)
{
    // A caller may pass null to ask only whether there is a row. Without a row, out is emptied and
    // the result is false.
    CItemsRow* row = ParentItemsRow();
    if (out) {
        *out = XPtr<ywxls::ILSItemsRow>(row);
    }
    return row != nullptr;
}

// ---- styles -------------------------------------------------------------------------------

bool CLSItem::GetItemStyleFields(XProperty& property, uint32_t wanted)
{
    // Fills just the wanted fields of the record and reports in its mask which ones were filled.
    S* record = RecordOf<S>(property);
    if (!record) {
        return false;
    }
    // The weighted state is read from the row, not from the item's flag word, so all items of a
    // row report the same state.
    CItemsRow* row = ParentItemsRow();
    const bool weighted = row && row->IsWeighted();
    uint32_t word = 0;
    uint32_t filled = 0;
    // A wanted field counts as filled even when its bit is off; that lets the reader tell "off"
    // from "not asked for".
    auto fillBit = [&](uint32_t field, uint32_t bit, bool on) {
        if (wanted & field) {
            word |= on ? bit : 0;
            filled |= field;
        }
    };
    fillBit(S::kMaskWord8000, S::kWordBit8000, weighted);
    fillBit(S::kMaskWord4000, S::kWordBit4000, !m_label && (m_flags & kFlagShowCaption) != 0);
    fillBit(S::kMaskWord2000, S::kWordBit2000, (m_flags & kFlag2000) != 0);
    fillBit(S::kMaskWord1000, S::kWordBit1000, (m_flags & kFlag1000) != 0);
    if (wanted & S::kMaskItemInt) {
        // Outside a weighted row an item reports the weight 1.
        record->itemInt = weighted ? row->GetItemWeight(GetId()) : 1;
        filled |= S::kMaskItemInt;
    }
    if (wanted & S::kMaskWordValue) {
        word |= m_flags & S::kWordValueMask;
        filled |= S::kMaskWordValue;
    }
    if (wanted & S::kMaskItemPair) {
        record->itemPair = m_pair;
        filled |= S::kMaskItemPair;
    }
    if (wanted & S::kMaskItemValue) {
        record->itemValue = m_picture;
        filled |= S::kMaskItemValue;
    }
    record->itemWord = word;
    record->mask = filled;
    // The marked fields depend on the kind of item alone, not on what was asked for.
    property.ClearFieldMask(property.GetMarkedMask());
    property.OrFieldMask(m_label ? kLabelMarkedFields : kFieldMarkedFields);
    return true;
}

bool CLSItem::GetStyle(XProperty& property, uint8_t /*flag*/)
{
    // An empty mask asks for every field. The request is read before the masks are cleared, so an
    // item in no row leaves the property with empty masks.
    const uint32_t wanted = property.GetMask() ? property.GetMask() : ~0u;
    property.SetMask(0);
    property.ClearFieldMask(property.GetMarkedMask());
    if (!ParentItemsRow()) {
        return false;
    }
    switch (property.GetPropId()) {
        case kPropItemLineStyle1:
        case kPropItemLineStyle2: {
            // The line helper gets no separate argument for the wanted fields, so they go back
            // into the property first.
            property.SetMask(wanted);
            CDataCached* line =
                property.GetPropId() == kPropItemLineStyle1 ? m_line1.Get() : m_line2.Get();
            return GetHeldLineStyle(property, line);
        }
        case kPropLSItemStyle:
            return GetItemStyleFields(property, wanted);
        default:
            return GetOwnStyle(property, wanted);
    }
}

void CLSItem::TakePictureValue(const XVariant& value)
{
    // A value without an object, such as a plain integer, is stored as it is.
    XObj* object = value.GetObject();
    if (!object) {
        m_picture = value;
        return;
    }
    // A picture of another project is taken over as a copy in this one; anything else that is
    // no picture becomes the picture store's.
    int32_t id = 0;
    if (dynamic_cast<ywxpu::IPUPicture*>(object)) {
        id = IdInFactory(XPtr<CDataCached>::Cast(object), this);
    }
    // An id still 0 here selects the store's fallback picture.
    SetPictureObject(id);
}

void CLSItem::SetItemStyleFields(XProperty& property)
{
    const S* record = RecordOf<S>(property);
    if (!record) {
        return;
    }
    // Only fields named in the record's mask are applied; the others keep their present values.
    const uint32_t fields = record->mask;
    auto takeBit = [&](uint32_t field, uint32_t recordBit, uint32_t flag) {
        if (fields & field) {
            m_flags = (record->itemWord & recordBit) ? (m_flags | flag) : (m_flags & ~flag);
        }
    };
    takeBit(S::kMaskWord2000, S::kWordBit2000, kFlag2000);
    takeBit(S::kMaskWord1000, S::kWordBit1000, kFlag1000);
    // A label drops the caption bit silently, so its flag word does not gain it this way.
    if (!m_label) {
        takeBit(S::kMaskWord4000, S::kWordBit4000, kFlagShowCaption);
    }
    // This step has to come before the weight below. A property that carries both turns the row
    // weighted first, and only then does the weight find a weighted row to go to. The switch
    // concerns the whole row, not just this item, and is skipped when the row is already in the
    // wanted state.
    if (fields & S::kMaskWord8000) {
        CItemsRow* row = ParentItemsRow();
        const uint8_t weighted = (record->itemWord & S::kWordBit8000) ? 1 : 0;
        if (row && row->IsWeighted() != (weighted != 0)) {
            row->SetPropertyById(kLSRowPropWeighted, &weighted, 0);
        }
    }
    if (fields & S::kMaskItemInt) {
        if (CItemsRow* row = ParentItemsRow(); row && row->IsWeighted()) {
            row->SetWeightAt(GetId(), record->itemInt);
        }
    }
    if (fields & S::kMaskWordValue) {
        // The option bits are replaced as a group and the flags above them stay: 0x2005 with new
        // options 0x012 becomes 0x2012.
        m_flags = (m_flags & ~kPictureOptionsMask) | (record->itemWord & S::kWordValueMask);
    }
    if (fields & S::kMaskItemPair) {
        m_pair = record->itemPair;
    }
    if (fields & S::kMaskItemValue) {
        TakePictureValue(record->itemValue);
    }
    // One notice covers all fields taken above.
    NoteLayoutContentChanged(this);
}

void CLSItem::SetStyle(XProperty& property)
{
    // Changes to an item in no row or in a frozen layout are dropped without an error. The test
    // stands before the dispatch, so the label and field kinds are covered by it too.
    if (!ParentItemsRow() || IsFrozen()) {
        return;
    }
    switch (property.GetPropId()) {
        case kPropItemLineStyle1:
            SetHeldLineStyle(*this, property, m_line1.Get(), kLSItemPropLine1);
            break;
        case kPropItemLineStyle2:
            SetHeldLineStyle(*this, property, m_line2.Get(), kLSItemPropLine2);
            break;
        case kPropLSItemStyle:
            SetItemStyleFields(property);
            break;
        default:
            SetOwnStyle(property);
            break;
    }
}

// ---- properties ---------------------------------------------------------------------------

void CLSItem::SetCachedRecord(XPtr<CDataCached>& slot, int32_t typeCode, int32_t id)
{
    // When the lookup finds nothing, the slot is emptied; the former record is not kept.
    slot = XPtr<CDataCached>(FindCachedRecordOf(*this, typeCode, id));
}

void CLSItem::SetPictureObject(int32_t id)
{
    // An id that is not found falls back to record 0, and if that is missing too the picture
    // becomes an empty value.
    CDataCached* picture = FindCachedRecordOf(*this, kTypePictureUrl, id);
    if (!picture) {
        picture = FindCachedRecordOf(*this, kTypePictureUrl, 0);
    }
    m_picture = picture ? XVariant::InitObject(static_cast<CDataUnknown*>(picture)) : XVariant();
}

void CLSItem::SetWeight(int32_t weight)
{
    // The weight goes straight to the row; for an item in no row the call does nothing.
    if (CItemsRow* row = ParentItemsRow()) {
        row->SetWeightAt(GetId(), weight);
    }
}

void CLSItem::SetPair(const void* value)
{
    // The value must point to two doubles in a row and must not be null. Copying the bytes puts no
    // demand on their alignment.
    double pair[2] = {0, 0};
    std::memcpy(pair, value, sizeof pair);
    m_pair = CPairD{pair[0], pair[1]};
}

int32_t CLSItem::PictureObjectId() const
{
    // An integer or empty picture gives -1, and so does an object that is no data object.
    XObj* object = m_picture.GetObject();
    CDataUnknown* data = object ? object->AsDataObject() : nullptr;
    return data ? data->GetId() : -1;
}

void CLSItem::WriteWeight(XAction& action)
{
    CItemsRow* row = ParentItemsRow();
    // A row without weights writes nothing at all, not even a weight of 1. The action gets the
    // address of a local, which is valid only during the call.
    if (row && row->IsWeighted()) {
        const auto weight = static_cast<int8_t>(row->GetItemWeight(GetId()));
        action.OnProperty(kLSItemPropWeight, &weight, 0);
    }
}

void CLSItem::OnFinalRelease()
{
    // The line records are let go before the base class finishes the release.
    m_line1.ResetObjectPtr();
    m_line2.ResetObjectPtr();
    CDataUnknown::OnFinalRelease();
}

}  // namespace ywx
