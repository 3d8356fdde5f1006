/*
 * Keeps one line of a summary: its backgrounds, label look and value look sit in slots that point
 * to cached records, beside a flag and a text of its own. GetStyle assembles the styles a caller
 * sees from those slots, and SetStyle splits a style back into record and property changes.
 * SetPropertyById applies changes by property id, and flag and text changes are reported to the
 * owning summary. The field definition is not stored but looked up by the item's own id. Outside a
 * replay, Attach fills the slots from project defaults and the field before the base class
 * attaches the item.
 */
#include "reports/CSummaryItem.h"

#include <cstring>
#include <tuple>

#include "core/CDataFactory.h"
#include "core/StructureValues.h"
#include "core/XProject.h"
#include "definitions/HeldRecords.h"
#include "definitions/XChFieldDef.h"
#include "model/ModelSupport.h"
#include "reports/CSummary.h"
#include "styles/CBoxStyle.h"
#include "styles/CSummaryItemStyle.h"
#include "styles/CTextStyle.h"
#include "styles/XPropT.h"
#include "undo/XAction.h"

namespace ywx {

namespace {

// The style kinds an item answers to. GetPropIds hands out a pointer to this array, so it must
// keep static storage, and TakeDefaults passes the same list to ApplyDefaultKinds.
constexpr int32_t kItemKinds[] = {kPropSummaryItemStyle, kPropTextStyle2, kPropTextStyle};

// A text style is stored as two records, and these masks say which record supplies which field
// bits. They must not overlap: 0x41 and 0x3BE share no bit and together make 0x3FF.
constexpr uint32_t kFontFields = 0x41;
constexpr uint32_t kTextFormatFields = 0x3BE;
constexpr uint32_t kBackgroundFields = CBoxStyle::kMaskBackground;

// Summary items are written from this version on.
constexpr int32_t kVersionSummaries = 0x000800F2;

struct SSlotProperty {
    int32_t propertyId;
    CSummaryItem::ESlot slot;
    int32_t typeCode;
};

// SetPropertyById finds the slot and the record type of a property here. A new slot needs a row in
// this table and also its own entries in WriteProperties and WriteReferences, which list the slots
// separately.
constexpr SSlotProperty kSlotProperties[] = {
    {kSummaryItemPropFirstBackground, CSummaryItem::kSlotFirstBackground, kTypeBckFmt},
    {kSummaryItemPropSecondBackground, CSummaryItem::kSlotSecondBackground, kTypeBckFmt},
    {kSummaryItemPropLabelFont, CSummaryItem::kSlotLabelFont, kTypeLogFont},
    {kSummaryItemPropLabelTextFormat, CSummaryItem::kSlotLabelTextFormat, kTypeTextFmt},
    {kSummaryItemPropValueFont, CSummaryItem::kSlotValueFont, kTypeLogFont},
    {kSummaryItemPropValueTextFormat, CSummaryItem::kSlotValueTextFormat, kTypeTextFmt},
};

// Null means that the property is not kept as a record; SetPropertyById then goes on to its
// switch.
const SSlotProperty* SlotPropertyOf(int32_t propertyId)
{
    for (const SSlotProperty& entry : kSlotProperties) {
        if (entry.propertyId == propertyId) {
            return &entry;
        }
    }
    return nullptr;
}

template <class T>
T Load(const void* value)
{
    T out{};
    if (value) {
        std::memcpy(&out, value, sizeof(T));
    }
    return out;
}

// Passes on just the asked fields that this record can supply: asked 0x43 gives 0x41 for the font
// record and 0x02 for the text-format record. With no overlap the record is not consulted.
void Fill(const XPtr<CDataCached>& record, XProperty& property, uint32_t asked, uint32_t fields)
{
    if (asked & fields) {
        FillFromRecord(record, property, asked & fields);
    }
}

bool ReadBackground(const XPtr<CDataCached>& record, CBackgroundValue& out)
{
    // The box starts with an empty mask, so a background bit found afterwards must come from the
    // record. When it is missing, out stays untouched and the caller leaves the field out of its
    // own mask.
    XPropAuto<CPropT<CBoxStyle, kPropBoxStyle>> box(0);
    FillFromRecord(record, box, kBackgroundFields);
    if ((box.mask & kBackgroundFields) == 0) {
        return false;
    }
    out = box.background;
    return true;
}

}  // namespace

bool CSummaryItem::Create(CDataUnknown* owner, int32_t id, XPtr<CDataUnknown>& out)
{
    out = XPtr<CDataUnknown>(new CSummaryItem(owner, id));
    return true;
}

CSummaryItem::CSummaryItem(CDataUnknown* owner, int32_t id) : CDataTNamed(owner, id) {}

XPtr<XChFieldDef> CSummaryItem::FieldDef()
{
    XPtr<XChFieldDef> field;
    // Looked up afresh on each call, so no pointer to a field definition can go stale in the item.
    // The result is null when the item has no project, and callers test for that.
    if (XProject* project = ProjectOf(this)) {
        project->FindFieldDef(CDataUnknown::GetId(), &field);
    }
    return field;
}

void CSummaryItem::TellOwner()
{
    // The notice is raised on the owning summary with the summary's own change flag, not on the
    // item.
    ywx::NotifyChanged(GetOwner(), kSummaryChanged);
}

void CSummaryItem::GetDisplayName(QString& out)
{
    // A name of the item's own wins over the field's. With neither a name nor a field, out stays
    // empty.
    out = Name();
    if (!out.isEmpty()) {
        return;
    }
    if (XPtr<XChFieldDef> field = FieldDef()) {
        field->GetDisplayName(out);
    }
}

int32_t CSummaryItem::GetPropIds(const int32_t** kinds)
{
    // A caller that wants just the count may pass null.
    if (kinds) {
        *kinds = kItemKinds;
    }
    return static_cast<int32_t>(std::size(kItemKinds));
}

bool CSummaryItem::GetSummaryItemStyle(CSummaryItemStyle& style)
{
    return GetRecordStyle(style, kPropSummaryItemStyle, 0);
}

// ---- Properties and styles ----

int32_t CSummaryItem::SetPropertyById(int32_t propertyId, const void* value, int32_t extra)
{
    // Slot properties carry the id of a record as an int32, not the record itself, and are dealt
    // with before the switch.
    if (const SSlotProperty* entry = SlotPropertyOf(propertyId)) {
        SetRecordSlot(this, m_slots[entry->slot], propertyId, entry->typeCode,
                      Load<int32_t>(value));
        return 0;
    }
    CDataFactory* factory = GetDataFactory();
    switch (propertyId) {
        case kSummaryItemPropFlag: {
            const auto flag = Load<uint8_t>(value);
            if (flag != m_flag) {
                // The old value is read from m_flag, so recording has to come before the
                // assignment. An equal value is neither recorded nor reported.
                if (factory) {
                    factory->RecordValueChange(this, propertyId, &m_flag, &flag, 0, 0);
                }
                m_flag = flag;
                TellOwner();
            }
            return 0;
        }
        case kSummaryItemPropText: {
            const auto* text = static_cast<const char16_t*>(value);
            QString given;
            if (text) {
                // A positive extra is the character count; otherwise the text runs to its
                // terminating zero. A null pointer gives an empty text.
                given = extra > 0 ? QString::fromUtf16(text, extra) : QString::fromUtf16(text);
            }
            if (given != m_text) {
                if (factory) {
                    factory->RecordValueChange(this, propertyId, m_text.utf16(), given.utf16(),
                                               static_cast<int32_t>(m_text.size()),
                                               static_cast<int32_t>(given.size()));
                }
                m_text = given;
                TellOwner();
            }
            return 0;
        }
        default: {
            // The base answer serves as a yes or no here: any non-zero value is reported to the
            // owner as kSummaryChanged.
            if (CDataTNamed::SetPropertyById(propertyId, value, extra) != 0) {
                TellOwner();
            }
            return 0;
        }
    }
}

bool CSummaryItem::GetStyle(XProperty& property, uint8_t /*flag*/)
{
    // An empty mask asks for every field. Clearing it before the switch matters because the
    // filling steps add the bits they really supply.
    const uint32_t asked = property.GetMask() ? property.GetMask() : property.GetAllFieldsMask();
    property.SetMask(0);
    switch (property.GetPropId()) {
        case kPropTextStyle:
            // The plain text style is the value's look and the second text style the label's;
            // SetStyle keeps the same pairing.
            Fill(m_slots[kSlotValueFont], property, asked, kFontFields);
            Fill(m_slots[kSlotValueTextFormat], property, asked, kTextFormatFields);
            return true;
        case kPropTextStyle2:
            Fill(m_slots[kSlotLabelFont], property, asked, kFontFields);
            Fill(m_slots[kSlotLabelTextFormat], property, asked, kTextFormatFields);
            return true;
        case kPropSummaryItemStyle: {
            auto* style = RecordOf<CSummaryItemStyle>(property);
            if (!style) {
                return false;
            }
            // Collects the bits actually delivered. A background without a usable record is left
            // out, while the flag and the caption are given whenever asked for, even if zero or
            // empty.
            uint32_t given = 0;
            if ((asked & CSummaryItemStyle::kMaskBackground1) &&
                ReadBackground(m_slots[kSlotFirstBackground], style->background1)) {
                given |= CSummaryItemStyle::kMaskBackground1;
            }
            if ((asked & CSummaryItemStyle::kMaskBackground2) &&
                ReadBackground(m_slots[kSlotSecondBackground], style->background2)) {
                given |= CSummaryItemStyle::kMaskBackground2;
            }
            if (asked & CSummaryItemStyle::kMaskItemFlag) {
                style->itemFlag = m_flag != 0 ? 1 : 0;
                given |= CSummaryItemStyle::kMaskItemFlag;
            }
            if (asked & CSummaryItemStyle::kMaskCaption) {
                style->caption = XVariant::InitString(m_text);
                given |= CSummaryItemStyle::kMaskCaption;
            }
            property.SetMask(given);
            return true;
        }
        default:
            return false;
    }
}

void CSummaryItem::SetStyle(XProperty& property)
{
    switch (property.GetPropId()) {
        case kPropTextStyle:
            // The same property is offered to both records, each with its own field mask. The
            // slot's present record goes along, and the slot itself is not assigned here.
            SetInternedProperty(&property, m_slots[kSlotValueFont].Get(), kSummaryItemPropValueFont,
                                kTypeLogFont, kFontFields);
            SetInternedProperty(&property, m_slots[kSlotValueTextFormat].Get(),
                                kSummaryItemPropValueTextFormat, kTypeTextFmt, kTextFormatFields);
            return;
        case kPropTextStyle2:
            SetInternedProperty(&property, m_slots[kSlotLabelFont].Get(), kSummaryItemPropLabelFont,
                                kTypeLogFont, kFontFields);
            SetInternedProperty(&property, m_slots[kSlotLabelTextFormat].Get(),
                                kSummaryItemPropLabelTextFormat, kTypeTextFmt, kTextFormatFields);
            return;
        case kPropSummaryItemStyle: {
            auto* style = RecordOf<CSummaryItemStyle>(property);
            if (!style) {
                return;
            }
            // Unlike in GetStyle, an empty mask is not widened to all fields here: it changes
            // nothing.
            const uint32_t given = property.GetMask();
            for (const auto& [field, background, slot, propertyId] :
                 {std::tuple{CSummaryItemStyle::kMaskBackground2, &style->background2,
                             kSlotSecondBackground, kSummaryItemPropSecondBackground},
                  std::tuple{CSummaryItemStyle::kMaskBackground1, &style->background1,
                             kSlotFirstBackground, kSummaryItemPropFirstBackground}}) {
                if (given & field) {
                    // A background is interned as a box style in which the background is the one
                    // field set, the form that ReadBackground expects when reading it back.
                    XPropAuto<CPropT<CBoxStyle, kPropBoxStyle>> box(kBackgroundFields);
                    box.background = *background;
                    SetInternedProperty(&box, m_slots[slot].Get(), propertyId, kTypeBckFmt,
                                        kBackgroundFields);
                }
            }
            if (given & CSummaryItemStyle::kMaskItemFlag) {
                // Reduced to 0 or 1, so an itemFlag of 5 is stored as 1 and does not count as a
                // change when the flag is already 1.
                const uint8_t flag = style->itemFlag != 0 ? 1 : 0;
                SetProperty(kSummaryItemPropFlag, &flag, 0);
            }
            if (given & CSummaryItemStyle::kMaskCaption) {
                QString text;
                style->caption.GetString(text);
                // An empty caption passes a count of 0, so SetPropertyById reads up to the
                // terminator and again gets an empty text.
                SetProperty(kSummaryItemPropText, text.utf16(), static_cast<int32_t>(text.size()));
            }
            return;
        }
        default:
            return;
    }
}

// ---- Life ----

void CSummaryItem::TakeDefaults()
{
    // Defaults go straight into the members, without value records or notices from this method.
    // That is why Attach calls it before the base class attach and skips it during a replay.
    XPropAuto<CPropT<CSummaryItemStyle, kPropSummaryItemStyle>> item(
        CSummaryItemStyle::kAllFieldsMask);
    if (ReadProjectDefault(this, item)) {
        for (const auto& [field, background, slot] :
             {std::tuple{CSummaryItemStyle::kMaskBackground1, &item.background1,
                         kSlotFirstBackground},
              std::tuple{CSummaryItemStyle::kMaskBackground2, &item.background2,
                         kSlotSecondBackground}}) {
            // A background that the project default does not supply leaves its slot as it was.
            if (item.mask & field) {
                XPropAuto<CPropT<CBoxStyle, kPropBoxStyle>> box(kBackgroundFields);
                box.background = *background;
                m_slots[slot] = InternBackground(this, box);
            }
        }
        if (item.mask & CSummaryItemStyle::kMaskItemFlag) {
            m_flag = item.itemFlag != 0 ? 1 : 0;
        }
    }
    XPropAuto<CPropT<CTextStyle, kPropTextStyle2>> label(CTextStyle::kAllFieldsMask);
    if (ReadProjectDefault(this, label)) {
        // One label style yields two records, a font and a text format, matching the split that
        // GetStyle reads back.
        m_slots[kSlotLabelFont] = InternRecord(this, label, kTypeLogFont);
        m_slots[kSlotLabelTextFormat] = InternRecord(this, label, kTypeTextFmt);
    }
    XPtr<XChFieldDef> field = FieldDef();
    if (field) {
        const SFieldRecords records = FieldRecordsOf(field.Get());
        m_slots[kSlotValueFont] = records.first;
        m_slots[kSlotValueTextFormat] = records.second;
    } else {
        // Without a field definition the value takes the label's look. Both slots then point to
        // the same records, so the label slots must be filled before this point.
        m_slots[kSlotValueFont] = m_slots[kSlotLabelFont];
        m_slots[kSlotValueTextFormat] = m_slots[kSlotLabelTextFormat];
    }
    ApplyDefaultKinds(*this, kItemKinds, static_cast<int32_t>(std::size(kItemKinds)), field.Get());
}

bool CSummaryItem::Attach()
{
    CStructureRecordOnExit record(this);
    if (!IsReplayingAny(this)) {
        TakeDefaults();
    }
    return CDataTNamed::Attach();
}

void CSummaryItem::unComplete()
{
    if (GetDataFactory() && !IsReplayingAny(this)) {
        if (CDataUnknown* owner = GetOwner()) {
            // Keeps the item alive while the owner handles the move, which is requested before the
            // base class teardown starts.
            XPtr<CDataUnknown> pin(this);
            SObjectPair pair{this, nullptr};
            owner->SetProperty(kStructureBefore, &pair, kTypeSummaryItem);
        }
    }
    CStructureRecordOnEntry record(this);
    CDataTNamed::unComplete();
}

// ---- Writing ----

void CSummaryItem::WriteProperties(XAction& action)
{
    // For an older target the item writes no properties, those of the base class included. The
    // limit has the same value as the one in CSummary.cpp, and the two must stay equal for a
    // summary and its lines to be written together.
    if (WriteVersionOf(action) < kVersionSummaries) {
        return;
    }
    WriteRecordSlot(action, kSummaryItemPropSecondBackground, m_slots[kSlotSecondBackground]);
    WriteRecordSlot(action, kSummaryItemPropFirstBackground, m_slots[kSlotFirstBackground]);
    WriteRecordSlot(action, kSummaryItemPropLabelFont, m_slots[kSlotLabelFont]);
    WriteRecordSlot(action, kSummaryItemPropLabelTextFormat, m_slots[kSlotLabelTextFormat]);
    WriteRecordSlot(action, kSummaryItemPropValueFont, m_slots[kSlotValueFont]);
    WriteRecordSlot(action, kSummaryItemPropValueTextFormat, m_slots[kSlotValueTextFormat]);
    action.OnProperty(kSummaryItemPropFlag, &m_flag, 0);
    // An empty text is left out, which matches the empty m_text of a new item. The flag above is
    // written even when it is 0.
    if (!m_text.isEmpty()) {
        action.OnProperty(kSummaryItemPropText, m_text.utf16(),
                          static_cast<int32_t>(m_text.size()));
    }
    CDataTNamed::WriteProperties(action);
}

void CSummaryItem::WriteReferences(XAction& action)
{
    // The field definition is reported along with the slot records, because the item depends on it
    // through its id alone and holds no pointer that would show the link.
    if (XPtr<XChFieldDef> field = FieldDef()) {
        if (CDataUnknown* data = field->AsDataObject()) {
            action.OnReference(data);
        }
    }
    for (ESlot slot : {kSlotFirstBackground, kSlotSecondBackground, kSlotLabelFont,
                       kSlotLabelTextFormat, kSlotValueFont, kSlotValueTextFormat}) {
        ReferRecordSlot(action, m_slots[slot]);
    }
    CDataTNamed::WriteReferences(action);
}

}  // namespace ywx
