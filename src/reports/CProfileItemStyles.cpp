// The profile item as style properties, the rules applied for a target, and what of it a file
// keeps.

#include <tuple>

#include "core/XProject.h"
#include "definitions/HeldRecords.h"
#include "definitions/XChFieldDef.h"
#include "model/PositionLevel.h"
#include "reports/CProfile.h"
#include "reports/CProfileItem.h"
#include "styles/CBoxStyle.h"
#include "styles/CProfileItemStyle.h"
#include "styles/CQvImageStyle.h"
#include "styles/CShadowStyle.h"
#include "styles/CTextStyle.h"
#include "styles/XPropT.h"
#include "undo/DependentItems.h"
#include "undo/XAction.h"

namespace ywx {

namespace {

// Translates between a profile item's stored records and the style properties that callers read
// and set. GetStyle saves the requested mask, clears it and lets ReadKindStyle fill the property
// from the slots; SetStyle goes the other way and turns one property into several numbered
// property changes. Both depend on IsPictureValue, because the three value slots hold different
// records for a text value and a picture value. The per-look getters pass through QueryRecord and
// QueryStyle, which lay the profile's rules over the stored look when a suitable target is given.
// WriteProperties and WriteReferences walk the same slots under the same kind and version
// conditions, so a change to one needs the matching change in the other.
constexpr uint32_t kFontFields = 0x41;
// One text style is stored in two records, so the masks must not overlap: 0x41 and 0x3BE share no
// bit and together make 0x3FF. A field in both masks would be filled twice on reading and stored
// twice on setting.
constexpr uint32_t kTextFormatFields = 0x3BE;
constexpr uint32_t kShadowFields = CShadowStyle::kAllFieldsMask;
// An image style is split over three records in the same way: 0x10E, 0x80 and 0x70 are disjoint
// and together cover 0x1FE.
constexpr uint32_t kPictureFormatFields = 0x10E;
constexpr uint32_t kImageBackgroundFields = 0x80;
constexpr uint32_t kImageBoxFields = 0x70;
constexpr uint32_t kImageFields = CQvImageStyle::kAllFieldsMask;
constexpr uint32_t kBackgroundFields = CBoxStyle::kMaskBackground;

// Versions are compared as plain numbers. 0x000710F2 is above 0x000700F2, so a version that takes
// the link also takes everything written for a full item.
constexpr int32_t kVersionFullItem = 0x000700F2;
constexpr int32_t kVersionLink = 0x000710F2;
// Stands for no reference wherever an id has to be set or written.
constexpr int32_t kNoId = -1;

using CImageProp = CProfileItemStyle::CImageStyleProp;
using CShadowProp = CProfileItemStyle::CShadowProp;

// Accepts null and answers false for it, so callers handle an absent reference in the same branch
// as a field definition.
bool IsPicture(CDataUnknown* object)
{
    return object && object->GetTypeCode() == kTypePictureUrl;
}

// Narrows the request to the fields this record is responsible for and skips the record when none
// of them is asked. This lets several records fill one property in turn without touching each
// other's fields.
void Fill(const XPtr<CDataCached>& record, XProperty& property, uint32_t asked, uint32_t fields)
{
    if (asked & fields) {
        FillFromRecord(record, property, asked & fields);
    }
}

// A background record's value, read through a box style that holds only its background.
bool ReadBackground(const XPtr<CDataCached>& record, CBackgroundValue& out)
{
    // The box starts with an empty mask, so a background bit found afterwards can only come from
    // the record.
    XPropAuto<CPropT<CBoxStyle, kPropBoxStyle>> box(0);
    FillFromRecord(record, box, kBackgroundFields);
    // With no background in the record, out keeps the value it had before the call.
    if ((box.mask & kBackgroundFields) == 0) {
        return false;
    }
    out = box.background;
    return true;
}

// The image style sub-record of an item style, made when missing; an empty mask asks for all.
CImageProp* ImageSubRecord(XPtr<CImageProp>& slot)
{
    if (!slot) {
        slot = XPtr<CImageProp>(new CImageProp);
    }
    // A mask that is already set is a narrower request from the caller and is kept; ReadItemStyle
    // reads it back to decide which fields to fill.
    if (slot->GetMask() == 0) {
        slot->SetMask(kImageFields);
    }
    return slot.Get();
}

// Follows the same rule as the image sub-record: create if missing, and treat an empty mask as a
// request for the whole shadow.
CShadowProp* ShadowSubRecord(XPtr<CShadowProp>& slot)
{
    if (!slot) {
        slot = XPtr<CShadowProp>(new CShadowProp);
    }
    if (slot->GetMask() == 0) {
        slot->SetMask(kShadowFields);
    }
    return slot.Get();
}

// Reports the complete field set as present, including fields that no record filled. It has to run
// after the Fill calls, since those take their request from a mask this changes.
void MarkAll(XProperty& property)
{
    property.ClearFieldMask(~0U);
    property.OrFieldMask(property.GetAllFieldsMask());
}

}  // namespace

// Fills a combined item style field by field and returns false only when the property carries no
// such record. GetStyle has already emptied the property's mask, so the request arrives in asked
// and the answer is gathered in given.
bool CProfileItem::ReadItemStyle(XProperty& property, uint32_t asked)
{
    auto* style = RecordOf<CProfileItemStyle>(property);
    if (!style) {
        return false;
    }
    uint32_t given = 0;
    // Tests and records in one step: a field counts as given as soon as it is asked for, even if
    // its slot turns out to hold nothing. For example, asking for the first background of an item
    // without one still sets that bit.
    auto want = [&](uint32_t field) {
        if ((asked & field) == 0) {
            return false;
        }
        given |= field;
        return true;
    };
    if (want(CProfileItemStyle::kMaskItemSwitch)) {
        // The stored flag may be any integer; the style sees only 0 or 1.
        style->itemSwitch = m_flag != 0 ? 1 : 0;
    }
    if (want(CProfileItemStyle::kMaskItemValue)) {
        style->itemValue = m_number;
    }
    if (want(CProfileItemStyle::kMaskFirstBackground)) {
        ReadBackground(m_slots[kSlotLabelBackground], style->firstBackground);
    }
    if (want(CProfileItemStyle::kMaskSecondBackground)) {
        ReadBackground(m_slots[kSlotValueBackground], style->secondBackground);
    }
    if (want(CProfileItemStyle::kMaskFirstText)) {
        style->firstText = XVariant::InitString(m_staticText);
    }
    if (want(CProfileItemStyle::kMaskSecondText)) {
        style->secondText = XVariant::InitString(m_link);
    }
    // Gathers what differs between the two references so that one loop can serve both. The
    // pointers lead into the style and this item, so the table must not outlive the call.
    struct SSide {
        uint32_t pictureField;
        uint32_t imageField;
        uint32_t shadowField;
        XPtr<XObj>* picture;
        XPtr<CImageProp>* image;
        XPtr<CShadowProp>* shadow;
        const XPtr<CDataUnknown>* reference;
        ESlot first;
    };
    const SSide sides[] = {
        {CProfileItemStyle::kMaskFirstPicture, CProfileItemStyle::kMaskFirstImageStyle,
         CProfileItemStyle::kMaskFirstShadow, &style->firstPicture, &style->firstImageStyle,
         &style->firstShadow, &m_references[0], kSlotFirstImagePicture},
        {CProfileItemStyle::kMaskSecondPicture, CProfileItemStyle::kMaskSecondImageStyle,
         CProfileItemStyle::kMaskSecondShadow, &style->secondPicture, &style->secondImageStyle,
         &style->secondShadow, &m_references[1], kSlotSecondImagePicture},
    };
    // The offsets from side.first rely on the order in ESlot: picture format, background, box
    // format, shadow. Reordering those slots would put records into the wrong fields without a
    // compile error.
    for (const SSide& side : sides) {
        if (want(side.pictureField)) {
            CDataUnknown* reference = side.reference->Get();
            *side.picture = reference ? XPtr<XObj>(static_cast<XObj*>(reference)) : XPtr<XObj>();
        }
        if (want(side.imageField)) {
            CImageProp* image = ImageSubRecord(*side.image);
            // Taken once before filling, so all three records are asked against the same request
            // whatever the fills do to the mask.
            const uint32_t fields = image->GetMask();
            Fill(m_slots[side.first], *image, fields, kPictureFormatFields);
            Fill(m_slots[side.first + 1], *image, fields, kImageBackgroundFields);
            Fill(m_slots[side.first + 2], *image, fields, kImageBoxFields);
            MarkAll(*image);
        }
        if (want(side.shadowField)) {
            CShadowProp* shadow = ShadowSubRecord(*side.shadow);
            Fill(m_slots[side.first + 3], *shadow, shadow->GetMask(), kShadowFields);
            MarkAll(*shadow);
        }
    }
    if (want(CProfileItemStyle::kMaskItemFlag)) {
        // The item stores nothing for this field, so the answer is a constant 0.
        style->itemFlag = 0;
    }
    // The mask is set last and holds only fields this method knows; other requested bits are
    // dropped.
    property.SetMask(given);
    return true;
}

// Chooses the slots for each kind of style property. False means the property does not apply to
// this item, and the caller then finds the empty mask that GetStyle left.
bool CProfileItem::ReadKindStyle(XProperty& property, uint32_t asked)
{
    const bool picture = IsPictureValue();
    switch (property.GetPropId()) {
        case kPropTextStyle:
            // For a picture value, slots A and B hold a background and a box format, so reading
            // them as font and text format would use records of the wrong type.
            if (picture) {
                return false;
            }
            Fill(m_slots[kSlotValueA], property, asked, kFontFields);
            Fill(m_slots[kSlotValueB], property, asked, kTextFormatFields);
            return true;
        case kPropTextShadow:
            if (picture) {
                return false;
            }
            Fill(m_slots[kSlotValueShadow], property, asked, kShadowFields);
            return true;
        case kPropImageStyle:
            if (!picture) {
                return false;
            }
            Fill(m_slots[kSlotPictureFormat], property, asked, kPictureFormatFields);
            Fill(m_slots[kSlotValueA], property, asked, kImageBackgroundFields);
            Fill(m_slots[kSlotValueB], property, asked, kImageBoxFields);
            // Unlike the text styles, which report just what the records supplied, an image style
            // is always handed back as complete.
            MarkAll(property);
            return true;
        // Label looks have slots of their own, so they can be read for text and picture values
        // alike.
        case kPropTextStyle2:
            Fill(m_slots[kSlotLabelFont], property, asked, kFontFields);
            Fill(m_slots[kSlotLabelTextFormat], property, asked, kTextFormatFields);
            return true;
        case kPropPictureShadow:
            if (!picture) {
                return false;
            }
            Fill(m_slots[kSlotValueShadow], property, asked, kShadowFields);
            MarkAll(property);
            return true;
        case kPropTextShadow2:
            Fill(m_slots[kSlotLabelShadow], property, asked, kShadowFields);
            return true;
        case kPropProfileItemStyle:
            return ReadItemStyle(property, asked);
        default:
            return false;
    }
}

bool CProfileItem::GetStyle(XProperty& property, uint8_t /*flag*/)
{
    // An empty mask asks for everything. The request must be saved before the clearing below,
    // because from then on the mask describes the answer.
    const uint32_t asked = property.GetMask() ? property.GetMask() : property.GetAllFieldsMask();
    property.ClearFieldMask(~0U);
    property.SetMask(0);
    return ReadKindStyle(property, asked);
}

// Applies only the fields in the property's mask, going through property ids instead of assigning
// the members. Fields outside the mask leave the item as it is.
void CProfileItem::ApplyItemStyle(XProperty& property)
{
    auto* style = RecordOf<CProfileItemStyle>(property);
    if (!style) {
        return;
    }
    const uint32_t given = property.GetMask();
    if (given & CProfileItemStyle::kMaskItemSwitch) {
        // Reduced to 0 or 1, the same form in which ReadItemStyle reports it.
        const int32_t flag = style->itemSwitch ? 1 : 0;
        SetProperty(kItemPropFlag, &flag, 0);
    }
    if (given & CProfileItemStyle::kMaskItemValue) {
        SetProperty(kItemPropNumber, &style->itemValue, 0);
    }
    struct SBackground {
        uint32_t field;
        const CBackgroundValue* value;
        ESlot slot;
        int32_t propertyId;
    };
    for (const SBackground& background :
         {SBackground{CProfileItemStyle::kMaskFirstBackground, &style->firstBackground,
                      kSlotLabelBackground, kItemPropLabelBackground},
          SBackground{CProfileItemStyle::kMaskSecondBackground, &style->secondBackground,
                      kSlotValueBackground, kItemPropValueBackground}}) {
        if (given & background.field) {
            // The box carries the background field alone, so the rest of a box style takes no part
            // in the change.
            XPropAuto<CPropT<CBoxStyle, kPropBoxStyle>> box(kBackgroundFields);
            box.background = *background.value;
            SetInternedProperty(&box, m_slots[background.slot].Get(), background.propertyId,
                                kTypeBckFmt, kBackgroundFields);
        }
    }
    for (const auto& [field, text, propertyId] :
         {std::tuple{CProfileItemStyle::kMaskFirstText, &style->firstText, kItemPropStaticText},
          std::tuple{CProfileItemStyle::kMaskSecondText, &style->secondText, kItemPropLink}}) {
        if (given & field) {
            // The string must live until SetProperty returns, since only a pointer to its
            // characters is passed. The count is in UTF-16 units, and an empty text goes through
            // with count 0, unlike in WriteProperties, which leaves empty texts out.
            QString value;
            text->GetString(value);
            SetProperty(propertyId, value.utf16(), static_cast<int32_t>(value.size()));
        }
    }
    struct SSide {
        uint32_t pictureField;
        uint32_t imageField;
        uint32_t shadowField;
        XObj* picture;
        CImageProp* image;
        CShadowProp* shadow;
        int32_t pictureProperty;
        int32_t fieldProperty;
        ESlot first;
        int32_t firstImageProperty;
    };
    const SSide sides[] = {
        {CProfileItemStyle::kMaskFirstPicture, CProfileItemStyle::kMaskFirstImageStyle,
         CProfileItemStyle::kMaskFirstShadow, style->firstPicture.Get(),
         style->firstImageStyle.Get(), style->firstShadow.Get(), kItemPropFirstPicture,
         kItemPropFirstField, kSlotFirstImagePicture, kItemPropFirstImagePicture},
        {CProfileItemStyle::kMaskSecondPicture, CProfileItemStyle::kMaskSecondImageStyle,
         CProfileItemStyle::kMaskSecondShadow, style->secondPicture.Get(),
         style->secondImageStyle.Get(), style->secondShadow.Get(), kItemPropSecondPicture,
         kItemPropSecondField, kSlotSecondImagePicture, kItemPropSecondImagePicture},
    };
    // The image properties follow one another sixteen apart: picture, background, box, shadow.
    constexpr int32_t kImagePropertyStep = 16;
    for (const SSide& side : sides) {
        // One style field can hold a picture, a field definition or nothing, while the item has a
        // separate property id for pictures and for fields. The object's type decides which id is
        // used.
        if (given & side.pictureField) {
            CDataUnknown* data = side.picture ? side.picture->AsDataObject() : nullptr;
            if (IsPicture(data)) {
                // A picture of another project is interned into this one first.
                const int32_t id =
                    IdInFactory(XPtr<CDataCached>(dynamic_cast<CDataCached*>(data)), this);
                SetProperty(side.pictureProperty, &id, 0);
            } else {
                XChFieldDef* field = side.picture ? side.picture->AsFieldDef() : nullptr;
                // Null, or an object that is neither a picture nor a field definition, ends up
                // here as id -1 sent through the field property.
                const int32_t id = field ? field->GetId() : kNoId;
                SetProperty(side.fieldProperty, &id, 0);
            }
        }
        // The field bit alone is not enough: without a sub-record there is nothing to apply and
        // the stored image style stays.
        if ((given & side.imageField) && side.image) {
            // One sub-record feeds three properties, each taking its own part of the mask. For the
            // second reference the ids run 394, 394 + 16 = 410 and 394 + 32 = 426, and the shadow
            // below follows at 442.
            SetInternedProperty(side.image, m_slots[side.first].Get(), side.firstImageProperty,
                                kTypePictureFmt, kPictureFormatFields);
            SetInternedProperty(side.image, m_slots[side.first + 1].Get(),
                                side.firstImageProperty + kImagePropertyStep, kTypeBckFmt,
                                kImageBackgroundFields);
            SetInternedProperty(side.image, m_slots[side.first + 2].Get(),
                                side.firstImageProperty + 2 * kImagePropertyStep, kTypeBoxFmt,
                                kImageBoxFields);
        }
        if ((given & side.shadowField) && side.shadow) {
            SetInternedProperty(side.shadow, m_slots[side.first + 3].Get(),
                                side.firstImageProperty + 3 * kImagePropertyStep, kTypeShadow,
                                kShadowFields);
        }
    }
}

// Mirrors ReadKindStyle slot for slot, but a style that does not fit the value's kind is ignored
// silently because there is no result to return.
void CProfileItem::SetStyle(XProperty& property)
{
    const bool picture = IsPictureValue();
    switch (property.GetPropId()) {
        case kPropTextStyle:
            if (!picture) {
                SetInternedProperty(&property, m_slots[kSlotValueA].Get(), kItemPropValueFont,
                                    kTypeLogFont, kFontFields);
                SetInternedProperty(&property, m_slots[kSlotValueB].Get(), kItemPropValueTextFormat,
                                    kTypeTextFmt, kTextFormatFields);
            }
            return;
        case kPropTextShadow:
            if (!picture) {
                SetInternedProperty(&property, m_slots[kSlotValueShadow].Get(),
                                    kItemPropValueShadow, kTypeShadow, kShadowFields);
            }
            return;
        case kPropImageStyle:
            // The picture format slot decides the kind, so setting an image style on a text value
            // does nothing and cannot turn it into a picture value.
            if (picture) {
                SetInternedProperty(&property, m_slots[kSlotPictureFormat].Get(),
                                    kItemPropPictureFormat, kTypePictureFmt, kPictureFormatFields);
                SetInternedProperty(&property, m_slots[kSlotValueA].Get(), kItemPropValueBackdrop,
                                    kTypeBckFmt, kImageBackgroundFields);
                SetInternedProperty(&property, m_slots[kSlotValueB].Get(), kItemPropValueBoxFormat,
                                    kTypeBoxFmt, kImageBoxFields);
            }
            return;
        case kPropTextStyle2:
            SetInternedProperty(&property, m_slots[kSlotLabelFont].Get(), kItemPropLabelFont,
                                kTypeLogFont, kFontFields);
            SetInternedProperty(&property, m_slots[kSlotLabelTextFormat].Get(),
                                kItemPropLabelTextFormat, kTypeTextFmt, kTextFormatFields);
            return;
        case kPropPictureShadow:
            if (picture) {
                SetInternedProperty(&property, m_slots[kSlotValueShadow].Get(),
                                    kItemPropPictureShadow, kTypeShadow, kShadowFields);
            }
            return;
        // Needs no check of the kind, as the label's shadow has its own slot.
        case kPropTextShadow2:
            SetInternedProperty(&property, m_slots[kSlotLabelShadow].Get(), kItemPropLabelShadow,
                                kTypeShadow, kShadowFields);
            return;
        case kPropProfileItemStyle:
            ApplyItemStyle(property);
            return;
        default:
            return;
    }
}

// ---- The item's looks for a target ----

bool CProfileItem::QueryStyle(XProperty& property, bool label, XChPosition* target)
{
    // The stored look comes first and the rules are laid over it. A style that does not apply to
    // this item fails here, before any rule is consulted.
    if (!GetStyle(property, 0)) {
        return false;
    }
    CProfile* profile = Profile();
    CDataUnknown* rules =
        profile ? (label ? profile->LabelRules() : profile->ValueRules()) : nullptr;
    // Rules need a profile that has them and a target accepted by IsKindCode2To4; otherwise the
    // stored look is returned unchanged and the call still succeeds.
    if (rules && target && IsKindCode2To4(target)) {
        // The item's own id is passed along with the rules, since one rules object of the profile
        // serves its items.
        Utils::UpdateDependentItems(property, target, rules, CDataUnknown::GetId());
    }
    return true;
}

// Bridges a plain style record and the property interface. The record's mask is the request on
// entry, with 0 asking for all fields, and tells on return what was given; on failure it is 0 and
// the other members are untouched.
template <class R>
bool CProfileItem::QueryRecord(R& record, int32_t kind, bool label, XChPosition* target)
{
    // Owns the temporary property; typed is only a view of it and must not be used after it is
    // released.
    XPtr<XProperty> property;
    auto* typed = CreateProperty(&property, kind) ? PropertyOver<R>(property.Get()) : nullptr;
    if (!typed) {
        record.mask = 0;
        return false;
    }
    typed->SetMask(record.mask);
    if (!QueryStyle(*property, label, target)) {
        record.mask = 0;
        return false;
    }
    record.CopyFrom(typed->GetRecord());
    return true;
}

// A combined style covers both label and value, but its rules are looked up on the value side.
bool CProfileItem::GetItemStyle(CProfileItemStyle& style, XChPosition* target)
{
    return QueryRecord(style, kPropProfileItemStyle, false, target);
}

// Here label only selects which rules apply: the shadow comes from the value's slot in both cases,
// and a text value gives false.
bool CProfileItem::GetPictureShadowStyle(bool label, CShadowStyle& style, XChPosition* target)
{
    return QueryRecord(style, kPropPictureShadow, label, target);
}

// As with the picture shadow, label changes the rules and not the stored look, and only a picture
// value has an answer.
bool CProfileItem::GetImageStyle(bool label, CQvImageStyle& style, XChPosition* target)
{
    return QueryRecord(style, kPropImageStyle, label, target);
}

// Label selects both the stored shadow and the rules. The value's shadow is refused for a picture
// value, while the label's is available for either kind.
bool CProfileItem::GetShadowStyle(bool label, CShadowStyle& style, XChPosition* target)
{
    return QueryRecord(style, label ? kPropTextShadow2 : kPropTextShadow, label, target);
}

// Asking for the value's text style of a picture value returns false with an empty mask; the
// label's text style does not depend on the kind.
bool CProfileItem::GetTextStyle(bool label, CTextStyle& style, XChPosition* target)
{
    return QueryRecord(style, label ? kPropTextStyle2 : kPropTextStyle, label, target);
}

// ---- Writing ----

void CProfileItem::WriteProperties(XAction& action)
{
    const int32_t version = WriteVersionOf(action);
    action.OnProperty(kItemPropFlag, &m_flag, 0);
    action.OnProperty(kItemPropNumber, &m_number, 0);
    WriteRecordSlot(action, kItemPropLabelBackground, m_slots[kSlotLabelBackground]);
    WriteRecordSlot(action, kItemPropValueBackground, m_slots[kSlotValueBackground]);
    WriteRecordSlot(action, kItemPropLabelFont, m_slots[kSlotLabelFont]);
    WriteRecordSlot(action, kItemPropLabelTextFormat, m_slots[kSlotLabelTextFormat]);
    if (!m_staticText.isEmpty()) {
        action.OnProperty(kItemPropStaticText, m_staticText.utf16(),
                          static_cast<int32_t>(m_staticText.size()));
    }
    // Older versions get the basic records only: label shadow, value shadow, the picture's
    // background and box, and both image styles are held back.
    const bool full = version >= kVersionFullItem;
    // The same slot goes out under a different id for each kind: slot A is written as 90 for a
    // text value and as 282 for a picture value. Writing the wrong branch would label a background
    // as a font.
    if (!IsPictureValue()) {
        WriteRecordSlot(action, kItemPropValueFont, m_slots[kSlotValueA]);
        WriteRecordSlot(action, kItemPropValueTextFormat, m_slots[kSlotValueB]);
        if (full) {
            WriteRecordSlot(action, kItemPropLabelShadow, m_slots[kSlotLabelShadow]);
            WriteRecordSlot(action, kItemPropValueShadow, m_slots[kSlotValueShadow]);
        }
    } else {
        // Written for older versions too, because this record is what marks the value as a
        // picture.
        WriteRecordSlot(action, kItemPropPictureFormat, m_slots[kSlotPictureFormat]);
        if (full) {
            WriteRecordSlot(action, kItemPropLabelShadow, m_slots[kSlotLabelShadow]);
            WriteRecordSlot(action, kItemPropValueBackdrop, m_slots[kSlotValueA]);
            WriteRecordSlot(action, kItemPropValueBoxFormat, m_slots[kSlotValueB]);
            WriteRecordSlot(action, kItemPropPictureShadow, m_slots[kSlotValueShadow]);
        }
    }
    for (bool second : {false, true}) {
        CDataUnknown* reference = m_references[second ? 1 : 0].Get();
        // A reference is written under either its picture id or its field id. An empty one is
        // still written, as -1 under the field id, so having no reference is stated explicitly.
        if (IsPicture(reference)) {
            const int32_t id = reference->GetId();
            action.OnProperty(second ? kItemPropSecondPicture : kItemPropFirstPicture, &id, 0);
        } else {
            const int32_t id = reference ? reference->GetId() : kNoId;
            action.OnProperty(second ? kItemPropSecondField : kItemPropFirstField, &id, 0);
        }
    }
    if (full) {
        // Slots and property ids run in step, so the id can be computed. The second reference's
        // background is five slots after the start: 330 + 16 * 5 = 410. Both enums must keep this
        // order and spacing.
        for (int slot = kSlotFirstImagePicture; slot <= kSlotSecondImageShadow; ++slot) {
            constexpr int32_t kImagePropertyStep = 16;
            WriteRecordSlot(
                action,
                kItemPropFirstImagePicture + kImagePropertyStep * (slot - kSlotFirstImagePicture),
                m_slots[slot]);
        }
    }
    // The link needs the later version; for an earlier one it is left out even when the item has
    // it.
    if (version >= kVersionLink && !m_link.isEmpty()) {
        action.OnProperty(kItemPropLink, m_link.utf16(), static_cast<int32_t>(m_link.size()));
    }
    CDataTNamed::WriteProperties(action);
}

// Reports the objects whose ids WriteProperties writes. The conditions on kind and version have to
// match there, or an id could be written for an object that was not reported.
void CProfileItem::WriteReferences(XAction& action)
{
    const int32_t version = WriteVersionOf(action);
    const bool full = version >= kVersionFullItem;
    // The item stands for a field definition through its own id, so that definition is reported
    // although no property above names it. An id without a definition is simply passed over.
    if (XPtr<XChFieldDef> field = FieldDef()) {
        if (CDataUnknown* data = field->AsDataObject()) {
            action.OnReference(data);
        }
    }
    for (ESlot slot :
         {kSlotLabelBackground, kSlotValueBackground, kSlotLabelFont, kSlotLabelTextFormat}) {
        ReferRecordSlot(action, m_slots[slot]);
    }
    // Slots A and B are basic for a text value but belong to the full version for a picture value,
    // so the two branches cannot be merged.
    if (!IsPictureValue()) {
        ReferRecordSlot(action, m_slots[kSlotValueA]);
        ReferRecordSlot(action, m_slots[kSlotValueB]);
        if (full) {
            ReferRecordSlot(action, m_slots[kSlotLabelShadow]);
            ReferRecordSlot(action, m_slots[kSlotValueShadow]);
        }
    } else {
        ReferRecordSlot(action, m_slots[kSlotPictureFormat]);
        if (full) {
            for (ESlot slot : {kSlotLabelShadow, kSlotValueA, kSlotValueB, kSlotValueShadow}) {
                ReferRecordSlot(action, m_slots[slot]);
            }
        }
    }
    // The two references are reported for every version, just as their ids are written for every
    // version; an empty one has no object to report.
    for (const XPtr<CDataUnknown>& reference : m_references) {
        if (reference) {
            action.OnReference(reference.Get());
        }
    }
    if (full) {
        for (int slot = kSlotFirstImagePicture; slot <= kSlotSecondImageShadow; ++slot) {
            ReferRecordSlot(action, m_slots[slot]);
        }
    }
    CDataTNamed::WriteReferences(action);
}

}  // namespace ywx
