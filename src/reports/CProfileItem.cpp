/*
 * Holds one entry of a profile: flags, texts, two references and the shared look records for its
 * label, value and images. The entry's own id doubles as the id of the field definition it shows,
 * and that field decides whether the value looks like text or a picture. Property changes go
 * through SetPropertyById to helpers that skip equal values, record old and new with the data
 * factory, store, then notify. Attach fills in defaults unless a replay is running, and unComplete
 * tells the owner and clears the references before the base class takes over. When the field
 * crosses between text and picture, the value slots are emptied and refilled.
 */
#include "reports/CProfileItem.h"

#include <cstring>

#include "core/CDataFactory.h"
#include "core/ExactCast.h"
#include "core/StructureValues.h"
#include "core/XProject.h"
#include "core/XRefMapper.h"
#include "definitions/HeldRecords.h"
#include "definitions/XChFieldDef.h"
#include "model/ModelSupport.h"
#include "reports/CProfile.h"
#include "styles/CBoxStyle.h"
#include "styles/CProfileItemStyle.h"
#include "styles/CQvImageStyle.h"
#include "styles/CShadowStyle.h"
#include "styles/CTextStyle.h"
#include "styles/FieldTypeWord.h"
#include "styles/XPropT.h"

namespace ywx {

namespace {

// Both lists share their first two kinds and differ in the last two, which depend on whether the
// field is text or a picture. They must stay equally long, because a single count is returned for
// either.
constexpr int32_t kTextKinds[] = {kPropProfileItemStyle, kPropTextStyle2, kPropTextStyle,
                                  kPropTextShadow};
constexpr int32_t kPictureKinds[] = {kPropProfileItemStyle, kPropTextStyle2, kPropImageStyle,
                                     kPropPictureShadow};
// Taken from the text list but also used for the picture list, so a kind added to one needs a
// partner in the other.
constexpr int32_t kKindCount = static_cast<int32_t>(std::size(kTextKinds));
// The kinds a field's change between text and picture refreshes: the last two of each list.
constexpr int32_t kValueKindsFirst = 2;
// First index plus count must not pass the end of either list: 2 + 2 = 4, the current length.
constexpr int32_t kValueKindCount = 2;

constexpr int32_t kNoId = -1;

// Ties a property id to the slot it fills and to the type of record its id value refers to.
struct SSlotProperty {
    int32_t propertyId;
    CProfileItem::ESlot slot;
    int32_t typeCode;
};

// Some slots appear twice with different properties: kSlotValueA holds a font for a text value and
// a background for a picture, and kSlotValueB a text format or a box format. The property id
// therefore says which sort is meant; the slot alone does not.
constexpr SSlotProperty kSlotProperties[] = {
    {kItemPropLabelBackground, CProfileItem::kSlotLabelBackground, kTypeBckFmt},
    {kItemPropValueBackground, CProfileItem::kSlotValueBackground, kTypeBckFmt},
    {kItemPropLabelFont, CProfileItem::kSlotLabelFont, kTypeLogFont},
    {kItemPropLabelTextFormat, CProfileItem::kSlotLabelTextFormat, kTypeTextFmt},
    {kItemPropLabelShadow, CProfileItem::kSlotLabelShadow, kTypeShadow},
    {kItemPropPictureFormat, CProfileItem::kSlotPictureFormat, kTypePictureFmt},
    {kItemPropValueFont, CProfileItem::kSlotValueA, kTypeLogFont},
    {kItemPropValueBackdrop, CProfileItem::kSlotValueA, kTypeBckFmt},
    {kItemPropValueTextFormat, CProfileItem::kSlotValueB, kTypeTextFmt},
    {kItemPropValueBoxFormat, CProfileItem::kSlotValueB, kTypeBoxFmt},
    {kItemPropValueShadow, CProfileItem::kSlotValueShadow, kTypeShadow},
    {kItemPropPictureShadow, CProfileItem::kSlotValueShadow, kTypeShadow},
    {kItemPropFirstImagePicture, CProfileItem::kSlotFirstImagePicture, kTypePictureFmt},
    {kItemPropFirstImageBackground, CProfileItem::kSlotFirstImageBackground, kTypeBckFmt},
    {kItemPropFirstImageBox, CProfileItem::kSlotFirstImageBox, kTypeBoxFmt},
    {kItemPropFirstImageShadow, CProfileItem::kSlotFirstImageShadow, kTypeShadow},
    {kItemPropSecondImagePicture, CProfileItem::kSlotSecondImagePicture, kTypePictureFmt},
    {kItemPropSecondImageBackground, CProfileItem::kSlotSecondImageBackground, kTypeBckFmt},
    {kItemPropSecondImageBox, CProfileItem::kSlotSecondImageBox, kTypeBoxFmt},
    {kItemPropSecondImageShadow, CProfileItem::kSlotSecondImageShadow, kTypeShadow},
};

// Null means the property does not fill a record slot, and SetPropertyById then goes on to its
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

// Copies the bytes, so the value needs no particular alignment. A null value gives a zeroed T,
// which for an int is 0 and not the -1 that means no id.
template <class T>
T Load(const void* value)
{
    T out{};
    if (value) {
        std::memcpy(&out, value, sizeof(T));
    }
    return out;
}

// Null counts as no picture, so an empty reference is treated as belonging to the field side when
// SetReference compares sorts.
bool IsPicture(CDataUnknown* object)
{
    return object && object->GetTypeCode() == kTypePictureUrl;
}

// The field-definition id a reference holds; -1 for a picture or nothing.
int32_t FieldIdOf(CDataUnknown* object)
{
    return object && object->GetTypeCode() == kTypeFieldDef ? object->GetId() : kNoId;
}

// A background value as a box-style property, for interning.
XPtr<CDataCached> InternBackgroundValue(CDataUnknown* holder, const CBackgroundValue& background)
{
    // The mask names just the background, so the other box fields, which are not filled here, are
    // not offered as values.
    XPropAuto<CPropT<CBoxStyle, kPropBoxStyle>> box(CBoxStyle::kMaskBackground);
    box.background = background;
    return InternBackground(holder, box);
}

}  // namespace

bool CProfileItem::Create(CDataUnknown* owner, int32_t id, XPtr<CDataUnknown>& out)
{
    out = XPtr<CDataUnknown>(new CProfileItem(owner, id));
    return true;
}

CProfileItem::CProfileItem(CDataUnknown* owner, int32_t id) : CDataTNamed(owner, id) {}

// The callers here test the result for null before using it.
CProfile* CProfileItem::Profile() const
{
    return ExactCast<CProfile>(GetOwner());
}

// Looks up the item's own id, not one of its two references. The result is empty without a project
// or without a field of that id.
XPtr<XChFieldDef> CProfileItem::FieldDef()
{
    XPtr<XChFieldDef> field;
    if (XProject* project = ProjectOf(this)) {
        project->FindFieldDef(CDataUnknown::GetId(), &field);
    }
    return field;
}

// An item whose field definition cannot be found counts as text.
bool CProfileItem::IsPictureField()
{
    XPtr<XChFieldDef> field = FieldDef();
    return field && IsPictureKind(field->GetTypeWord());
}

void CProfileItem::Changed()
{
    ywx::NotifyChanged(this, kProfileChanged);
}

// The item's own name wins over the field's display name. With neither, the result stays empty.
void CProfileItem::GetDisplayName(QString& out)
{
    out = Name();
    if (!out.isEmpty()) {
        return;
    }
    if (XPtr<XChFieldDef> field = FieldDef()) {
        field->GetDisplayName(out);
    }
}

int32_t CProfileItem::GetPropIds(const int32_t** kinds)
{
    if (kinds) {
        *kinds = IsPictureField() ? kPictureKinds : kTextKinds;
    }
    return kKindCount;
}

// ---- Properties ----

int32_t CProfileItem::SetPropertyById(int32_t propertyId, const void* value, int32_t extra)
{
    // Slot properties are tried first, then the item's own values, then the base class. The answer
    // is 0 on every path because changes are notified from here; a nonzero answer from the base is
    // passed on as the change flags.
    if (const SSlotProperty* entry = SlotPropertyOf(propertyId)) {
        if (SetRecordSlot(this, m_slots[entry->slot], propertyId, entry->typeCode,
                          Load<int32_t>(value))) {
            Changed();
        }
        return 0;
    }
    switch (propertyId) {
        case kItemPropFlag:
            SetInt(propertyId, m_flag, Load<int32_t>(value));
            return 0;
        case kItemPropNumber:
            SetInt(propertyId, m_number, Load<int32_t>(value));
            return 0;
        case kItemPropStaticText:
            SetText(propertyId, m_staticText, static_cast<const char16_t*>(value), extra);
            return 0;
        case kItemPropLink:
            SetText(propertyId, m_link, static_cast<const char16_t*>(value), extra);
            return 0;
        case kItemPropFirstField:
        case kItemPropSecondField:
        case kItemPropFirstPicture:
        case kItemPropSecondPicture:
            // A null value means no reference, so it becomes -1 here; Load alone would turn it
            // into id 0.
            SetReference(propertyId, value ? Load<int32_t>(value) : kNoId);
            return 0;
        default: {
            const int32_t answer = CDataTNamed::SetPropertyById(propertyId, value, extra);
            if (answer != 0) {
                ywx::NotifyChanged(this, static_cast<uint32_t>(answer));
            }
            return 0;
        }
    }
}

void CProfileItem::SetInt(int32_t propertyId, int32_t& member, int32_t value)
{
    if (value == member) {
        return;
    }
    // Recorded before the assignment, since the address of the member is handed over as the old
    // value.
    if (CDataFactory* factory = GetDataFactory()) {
        factory->RecordValueChange(this, propertyId, &member, &value, 0, 0);
    }
    member = value;
    Changed();
}

void CProfileItem::SetText(int32_t propertyId, QString& member, const char16_t* text, int32_t count)
{
    // A positive count takes that many characters; otherwise the text is read up to its
    // terminating zero. With "abcdef", count 3 gives "abc" and count 0 gives all six. Null text
    // gives an empty string, which equals an already empty member and so changes nothing.
    QString given;
    if (text) {
        given = count > 0 ? QString::fromUtf16(text, count) : QString::fromUtf16(text);
    }
    if (given == member) {
        return;
    }
    // The old text is passed as a pointer into member's buffer, so this has to come before the
    // assignment below.
    if (CDataFactory* factory = GetDataFactory()) {
        factory->RecordValueChange(this, propertyId, member.utf16(), given.utf16(),
                                   static_cast<int32_t>(member.size()),
                                   static_cast<int32_t>(given.size()));
    }
    member = given;
    Changed();
}

// Each of the two references holds either a field definition or a picture, so setting one sort
// replaces the other. The property id tells both which reference is meant and which sort the id
// names.
void CProfileItem::SetReference(int32_t propertyId, int32_t id)
{
    const bool second = propertyId == kItemPropSecondField || propertyId == kItemPropSecondPicture;
    const bool picture =
        propertyId == kItemPropFirstPicture || propertyId == kItemPropSecondPicture;
    XPtr<CDataUnknown> given;
    if (picture) {
        given = XPtr<CDataUnknown>(FindRecordFor(this, kTypePictureUrl, id).Get());
    } else if (id != kNoId) {
        // An id that finds no field leaves the new value empty, which clears the reference just as
        // -1 does.
        XPtr<XChFieldDef> field;
        if (XProject* project = ProjectOf(this); project && project->FindFieldDef(id, &field)) {
            given = XPtr<CDataUnknown>(field ? field->AsDataObject() : nullptr);
        }
    }
    XPtr<CDataUnknown>& held = m_references[second ? 1 : 0];
    if (given.Get() == held.Get()) {
        return;
    }
    if (CDataFactory* factory = GetDataFactory()) {
        // A change between the sorts is recorded under the property of each side.
        if (IsPicture(held.Get()) == picture) {
            factory->RecordReferenceChange(this, propertyId, held.Get(), given.Get());
        } else {
            // For example, a first reference holding a picture and given a field records the
            // picture as the old value of kItemPropFirstPicture and the field as the new value of
            // kItemPropFirstField. An empty reference given a picture has its empty old value
            // recorded under the field property.
            const int32_t heldProperty =
                IsPicture(held.Get()) ? (second ? kItemPropSecondPicture : kItemPropFirstPicture)
                                      : (second ? kItemPropSecondField : kItemPropFirstField);
            factory->RecordReferenceBefore(this, heldProperty, held.Get());
            factory->RecordReferenceAfter(this, propertyId, given.Get());
        }
    }
    // The profile's index by field id must follow the reference. The old id is dropped before held
    // is overwritten, as it can no longer be read afterwards.
    CProfile* profile = Profile();
    if (profile) {
        profile->DropFieldReference(this, FieldIdOf(held.Get()));
    }
    held = std::move(given);
    // Pictures and empty references have no field id and are not entered in the index.
    if (profile && FieldIdOf(held.Get()) != kNoId) {
        profile->AddFieldReference(this, FieldIdOf(held.Get()));
    }
    Changed();
}

// ---- Life ----

void CProfileItem::TakeDefaults()
{
    // All fields are asked for; the mask bits tested below tell which ones to take, and a slot or
    // value whose bit is clear is left as it was.
    XPropAuto<CPropT<CProfileItemStyle, kPropProfileItemStyle>> item(
        CProfileItemStyle::kAllFieldsMask);
    if (ReadProjectDefault(this, item)) {
        if (item.mask & CProfileItemStyle::kMaskItemSwitch) {
            m_flag = item.itemSwitch ? 1 : 0;
        }
        if (item.mask & CProfileItemStyle::kMaskItemValue) {
            m_number = item.itemValue;
        }
        if (item.mask & CProfileItemStyle::kMaskFirstBackground) {
            m_slots[kSlotLabelBackground] = InternBackgroundValue(this, item.firstBackground);
        }
        if (item.mask & CProfileItemStyle::kMaskSecondBackground) {
            m_slots[kSlotValueBackground] = InternBackgroundValue(this, item.secondBackground);
        }
        // Lets both images share one loop. The loop fills first, first + 1, first + 2 and first +
        // 3 with picture, background, box and shadow, so the ESlot values of each image must stay
        // consecutive and in that order.
        struct SImage {
            uint32_t imageField;
            uint32_t shadowField;
            XProperty* image;
            XProperty* shadow;
            ESlot first;
        };
        const SImage images[] = {
            {CProfileItemStyle::kMaskFirstImageStyle, CProfileItemStyle::kMaskFirstShadow,
             item.firstImageStyle.Get(), item.firstShadow.Get(), kSlotFirstImagePicture},
            {CProfileItemStyle::kMaskSecondImageStyle, CProfileItemStyle::kMaskSecondShadow,
             item.secondImageStyle.Get(), item.secondShadow.Get(), kSlotSecondImagePicture},
        };
        for (const SImage& image : images) {
            if ((item.mask & image.imageField) && image.image) {
                // One image style yields three records, each interned under its own type.
                m_slots[image.first] = InternRecord(this, *image.image, kTypePictureFmt);
                m_slots[image.first + 1] = InternRecord(this, *image.image, kTypeBckFmt);
                m_slots[image.first + 2] = InternRecord(this, *image.image, kTypeBoxFmt);
            }
            if ((item.mask & image.shadowField) && image.shadow) {
                m_slots[image.first + 3] = InternRecord(this, *image.shadow, kTypeShadow);
            }
        }
    }
    XPropAuto<CPropT<CTextStyle, kPropTextStyle2>> label(CTextStyle::kAllFieldsMask);
    if (ReadProjectDefault(this, label)) {
        m_slots[kSlotLabelFont] = InternRecord(this, label, kTypeLogFont);
        m_slots[kSlotLabelTextFormat] = InternRecord(this, label, kTypeTextFmt);
    }
    XPropAuto<CPropT<CShadowStyle, kPropTextShadow2>> labelShadow(CShadowStyle::kAllFieldsMask);
    if (ReadProjectDefault(this, labelShadow)) {
        m_slots[kSlotLabelShadow] = InternRecord(this, labelShadow, kTypeShadow);
    }
    // Without a field definition the value shares the label's records, which is why the label
    // slots are filled first.
    XPtr<XChFieldDef> field = FieldDef();
    if (!field) {
        m_slots[kSlotValueA] = m_slots[kSlotLabelFont];
        m_slots[kSlotValueB] = m_slots[kSlotLabelTextFormat];
        m_slots[kSlotValueShadow] = m_slots[kSlotLabelShadow];
    } else {
        // The meaning of first and second follows the field: font and text format for text,
        // background and box format for a picture. The same slots take either pair.
        const SFieldRecords records = FieldRecordsOf(field.Get());
        if (IsPictureKind(field->GetTypeWord())) {
            m_slots[kSlotPictureFormat] = records.picture;
        }
        m_slots[kSlotValueA] = records.first;
        m_slots[kSlotValueB] = records.second;
        m_slots[kSlotValueShadow] = records.shadow;
    }
    // The kinds are chosen by the same text or picture test as the slots above, so the defaults
    // applied match the look just taken.
    const int32_t* kinds = nullptr;
    const int32_t count = GetPropIds(&kinds);
    ApplyDefaultKinds(*this, kinds, count, field.Get());
    for (XPtr<CDataUnknown>& reference : m_references) {
        reference.ResetObjectPtr();
    }
}

bool CProfileItem::Attach()
{
    {
        // The inner block ends the recorder's life after the defaults are in place and before the
        // base class attaches. During a replay the defaults are left out, so they cannot overwrite
        // replayed values.
        CStructureRecordOnExit record(this);
        if (!IsReplayingAny(this)) {
            TakeDefaults();
        }
    }
    return CDataTNamed::Attach();
}

void CProfileItem::unComplete()
{
    // Skipped during a replay, so that it does not record the removal steps a second time.
    if (GetDataFactory() && !IsReplayingAny(this)) {
        // Keeps the item alive while its owner and the property changes below are dealt with;
        // released at the end of this block.
        XPtr<CDataUnknown> pin(this);
        // The owner is told while the item still has its references, before they are cleared.
        if (CDataUnknown* owner = GetOwner()) {
            SObjectPair pair{this, nullptr};
            owner->SetProperty(kStructureBefore, &pair, kTypeProfileItem);
        }
        // Clearing through the properties has the loss recorded and the profile's index updated.
        // The field properties also clear a picture, since both sorts share the same reference.
        const int32_t none = kNoId;
        SetProperty(kItemPropFirstField, &none, 0);
        SetProperty(kItemPropSecondField, &none, 0);
    }
    // Created after the references are cleared and alive until the base class has finished.
    CStructureRecordOnEntry record(this);
    CDataTNamed::unComplete();
}

// ---- Notices ----

void CProfileItem::OnObjectDeleted(CDataUnknown* object)
{
    // Pictures and other objects are ignored; just a deleted field definition can empty a
    // reference here.
    if (!object || object->GetTypeCode() != kTypeFieldDef) {
        return;
    }
    const int32_t none = kNoId;
    if (m_references[0].Get() == object) {
        SetProperty(kItemPropFirstField, &none, 0);
    }
    // Tested separately and not as an alternative, because both references may hold the same
    // field.
    if (m_references[1].Get() == object) {
        SetProperty(kItemPropSecondField, &none, 0);
    }
}

void CProfileItem::OnFieldWordChanged(XChFieldDef* fieldDef, uint32_t oldWord)
{
    // Concerns the field the item shows, matched by the shared id, and not the fields its
    // references hold.
    if (!fieldDef || fieldDef->GetId() != CDataUnknown::GetId()) {
        return;
    }
    // Only a crossing between text and picture matters. A change from one text type to another
    // leaves the looks alone.
    const bool picture = IsPictureKind(fieldDef->GetTypeWord());
    if (picture == IsPictureKind(oldWord)) {
        return;
    }
    CDataFactory* factory = GetDataFactory();
    const SFieldRecords records = FieldRecordsOf(fieldDef);
    struct SStep {
        int32_t propertyId;
        ESlot slot;
        XPtr<CDataCached> record;
    };
    // Records each slot change and stores it directly, without a notice per step; the single
    // Changed at the end covers them all. An empty record in a step clears the slot.
    auto apply = [&](std::initializer_list<SStep> steps) {
        for (const SStep& step : steps) {
            XPtr<CDataCached>& slot = m_slots[step.slot];
            if (factory) {
                factory->RecordReferenceChange(this, step.propertyId, slot.Get(),
                                               step.record.Get());
            }
            slot = step.record;
        }
    };
    if (picture) {
        // The text look goes, then the picture look comes from the field definition.
        apply({{kItemPropValueFont, kSlotValueA, {}},
               {kItemPropValueTextFormat, kSlotValueB, {}},
               {kItemPropValueShadow, kSlotValueShadow, {}}});
        // Two passes keep each record under a property of its own type. If kSlotValueA held font F
        // and the field brings background B, the first pass records the value font going from F to
        // none, the second the value backdrop going from none to B. The picture format was not in
        // the first pass because text has no counterpart for it.
        apply({{kItemPropPictureFormat, kSlotPictureFormat, records.picture},
               {kItemPropValueBackdrop, kSlotValueA, records.first},
               {kItemPropValueBoxFormat, kSlotValueB, records.second},
               {kItemPropPictureShadow, kSlotValueShadow, records.shadow}});
    } else {
        // The reverse crossing has four slots to empty, since the picture format goes as well and
        // nothing in the text look refills it.
        apply({{kItemPropPictureFormat, kSlotPictureFormat, {}},
               {kItemPropValueBackdrop, kSlotValueA, {}},
               {kItemPropValueBoxFormat, kSlotValueB, {}},
               {kItemPropPictureShadow, kSlotValueShadow, {}}});
        apply({{kItemPropValueFont, kSlotValueA, records.first},
               {kItemPropValueTextFormat, kSlotValueB, records.second},
               {kItemPropValueShadow, kSlotValueShadow, records.shadow}});
    }
    // Skipping two entries leaves the last two kinds of the list, for a picture kPropImageStyle
    // and kPropPictureShadow. The item style and label kinds before them do not depend on the
    // crossing.
    const int32_t* kinds = picture ? kPictureKinds : kTextKinds;
    ApplyDefaultKinds(*this, kinds + kValueKindsFirst, kValueKindCount, fieldDef);
    Changed();
}

// Replaces held objects with those the mapper returns, directly, with no change recorded and no
// notice sent.
void CProfileItem::RemapReferences(XRefMapper& mapper)
{
    for (XPtr<CDataUnknown>& reference : m_references) {
        // Field definitions are kept as they are, so the profile's index by field id stays valid.
        if (IsPicture(reference.Get())) {
            reference = mapper.MapObject(reference.Get());
        }
    }
    // Empty slots are skipped. If the mapper returns nothing, or an object that is not a
    // CDataCached, the slot ends up empty.
    auto remap = [&](ESlot slot) {
        if (XPtr<CDataCached>& held = m_slots[slot]) {
            XPtr<CDataUnknown> mapped = mapper.MapObject(held.Get());
            held = XPtr<CDataCached>(dynamic_cast<CDataCached*>(mapped.Get()));
        }
    };
    remap(kSlotLabelFont);
    remap(kSlotLabelTextFormat);
    // For a text value these two slots hold a font and a text format, the same sorts as the label
    // slots above. For a picture they hold a background and a box format, which are not mapped.
    if (!IsPictureValue()) {
        remap(kSlotValueA);
        remap(kSlotValueB);
    }
}

}  // namespace ywx
