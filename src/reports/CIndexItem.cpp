/*
 * Keeps one item of an index: a value, a flag and a row of slots that hold shared formatting
 * records, for the field definition with the item's own id. Three slots serve two purposes, since
 * the value's font, text format and shadow of a text field give way to background, box and shadow
 * for a picture field. GetStyle gathers a style from the slots and SetStyle splits one back into
 * records, both by the same field masks. Attach fills the slots with defaults unless steps are
 * being replayed, and OnFieldWordChanged refills them when the field turns from text to picture or
 * back. For saving, WriteReferences names the records and WriteProperties writes the slots, under
 * the same version tests.
 */
#include "reports/CIndexItem.h"

#include <cstring>
#include <tuple>

#include "core/CDataFactory.h"
#include "core/DataCreators.h"
#include "core/StructureValues.h"
#include "core/XProject.h"
#include "core/XRefMapper.h"
#include "definitions/HeldRecords.h"
#include "definitions/XChFieldDef.h"
#include "model/ModelSupport.h"
#include "styles/CBoxStyle.h"
#include "styles/CIndexItemStyle.h"
#include "styles/CQvImageStyle.h"
#include "styles/CShadowStyle.h"
#include "styles/CTextStyle.h"
#include "styles/FieldTypeWord.h"
#include "styles/XPropT.h"
#include "undo/XAction.h"

namespace ywx {

namespace {

// The order counts: ApplyValueKinds skips the first two kinds, the item's own and the label's, and
// takes the last two as the value's.
constexpr int32_t kTextKinds[] = {kPropIndexItemStyle, kPropTextStyle2, kPropTextStyle,
                                  kPropTextShadow};
// Must stay as long as kTextKinds and in the same order, because kKindCount is taken from that
// list and returned for both.
constexpr int32_t kPictureKinds[] = {kPropIndexItemStyle, kPropTextStyle2, kPropImageStyle,
                                     kPropPictureShadow};
constexpr int32_t kKindCount = static_cast<int32_t>(std::size(kTextKinds));
// The value kinds among them: the last two.
constexpr int32_t kValueKindsFirst = 2;
constexpr int32_t kValueKindCount = 2;

// The masks split a style among its records without overlap. A text style asked for with mask 0x43
// takes 0x41 from the font record and 0x02 from the text format record. An image style is split
// three ways, by 0x10E, 0x80 and 0x70.
constexpr uint32_t kFontFields = 0x41;
constexpr uint32_t kTextFormatFields = 0x3BE;
constexpr uint32_t kShadowFields = CShadowStyle::kAllFieldsMask;
constexpr uint32_t kPictureFormatFields = 0x10E;
constexpr uint32_t kImageBackgroundFields = 0x80;
constexpr uint32_t kImageBoxFields = 0x70;
constexpr uint32_t kBackgroundFields = CBoxStyle::kMaskBackground;

// Versions after which a file keeps more of an item.
constexpr int32_t kVersionShadowsAfter = 0x000700F1;
// Both versions are tested with a strict greater-than: a file of exactly 0x000800F1 gets the
// shadows but not the flag.
constexpr int32_t kVersionFlagAfter = 0x000800F1;

// The built-in index whose columns start in small Verdana.
constexpr int32_t kSmallTextIndexId = -2;
// Negative as in a Windows LOGFONT, where it stands for the character height rather than the cell
// height.
constexpr int32_t kSmallTextHeight = -9;

constexpr uint32_t kOwnerChanged = 4;
constexpr int32_t kNoId = -1;

struct SSlotProperty {
    int32_t propertyId;
    CIndexItem::ESlot slot;
    int32_t typeCode;
};

// Two properties may share a slot: the value font and the picture background both live in
// kSlotValueA, with different type codes. The table is therefore searched by property id; a slot
// alone does not tell which kind of record it holds.
constexpr SSlotProperty kSlotProperties[] = {
    {kIndexItemPropLabelFont, CIndexItem::kSlotLabelFont, kTypeLogFont},
    {kIndexItemPropLabelTextFormat, CIndexItem::kSlotLabelTextFormat, kTypeTextFmt},
    {kIndexItemPropValueFont, CIndexItem::kSlotValueA, kTypeLogFont},
    {kIndexItemPropValueTextFormat, CIndexItem::kSlotValueB, kTypeTextFmt},
    {kIndexItemPropPictureFormat, CIndexItem::kSlotPictureFormat, kTypePictureFmt},
    {kIndexItemPropSecondBackground, CIndexItem::kSlotSecondBackground, kTypeBckFmt},
    {kIndexItemPropFirstBackground, CIndexItem::kSlotFirstBackground, kTypeBckFmt},
    {kIndexItemPropLabelShadow, CIndexItem::kSlotLabelShadow, kTypeShadow},
    {kIndexItemPropValueShadow, CIndexItem::kSlotValueShadow, kTypeShadow},
    {kIndexItemPropPictureBackground, CIndexItem::kSlotValueA, kTypeBckFmt},
    {kIndexItemPropPictureBox, CIndexItem::kSlotValueB, kTypeBoxFmt},
    {kIndexItemPropPictureShadow, CIndexItem::kSlotValueShadow, kTypeShadow},
};

// Null means that the property is not kept in a slot, and SetPropertyById then goes on to the
// plain values.
const SSlotProperty* SlotPropertyOf(int32_t propertyId)
{
    for (const SSlotProperty& entry : kSlotProperties) {
        if (entry.propertyId == propertyId) {
            return &entry;
        }
    }
    return nullptr;
}

// Copies the bytes instead of casting the pointer, so the value need not be aligned. A null
// pointer gives a zeroed result; for a record id that is 0 and not kNoId, so "no record" has to be
// passed as a pointer to -1.
template <class T>
T Load(const void* value)
{
    T out{};
    if (value) {
        std::memcpy(&out, value, sizeof(T));
    }
    return out;
}

int32_t IdOf(CDataCached* record)
{
    return record ? record->GetId() : kNoId;
}

// Takes from the record just the asked fields that it is responsible for, and leaves it alone when
// there are none: asked 0x02 against kFontFields gives 0 and no call.
void Fill(const XPtr<CDataCached>& record, XProperty& property, uint32_t asked, uint32_t fields)
{
    if (asked & fields) {
        FillFromRecord(record, property, asked & fields);
    }
}

// The box starts with an empty mask, so the background bit after the call shows whether the record
// supplied one. Without it the answer is false and the output keeps its old value.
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

bool CIndexItem::Create(CDataUnknown* owner, int32_t id, XPtr<CDataUnknown>& out)
{
    out = XPtr<CDataUnknown>(new CIndexItem(owner, id));
    return true;
}

void CIndexItem::BindCreator()
{
    BindCreateFunction(kTypeIndexItem, &CIndexItem::Create);
}

CIndexItem::CIndexItem(CDataUnknown* owner, int32_t id) : CDataTNamed(owner, id) {}

// The item holds no pointer to its field: the shared id is the only link, looked up in the project
// on each call. The result is null without a project or a matching field, so callers test it.
XPtr<XChFieldDef> CIndexItem::FieldDef()
{
    XPtr<XChFieldDef> field;
    if (XProject* project = ProjectOf(this)) {
        project->FindFieldDef(CDataUnknown::GetId(), &field);
    }
    return field;
}

void CIndexItem::TellOwner(uint32_t flags)
{
    ywx::NotifyChanged(GetOwner(), flags);
}

// The item's own name wins over the field's. With neither a name nor a field the output is empty,
// not left at its former text.
void CIndexItem::GetDisplayName(QString& out)
{
    out = Name();
    if (!out.isEmpty()) {
        return;
    }
    if (XPtr<XChFieldDef> field = FieldDef()) {
        field->GetDisplayName(out);
    }
}

// An item whose field cannot be found is treated as text. The list may be null when just the count
// is wanted, and the count is the same for both lists.
int32_t CIndexItem::GetPropIds(const int32_t** kinds)
{
    XPtr<XChFieldDef> field = FieldDef();
    if (kinds) {
        *kinds = field && IsPictureKind(field->GetTypeWord()) ? kPictureKinds : kTextKinds;
    }
    return kKindCount;
}

bool CIndexItem::GetIndexItemStyle(CIndexItemStyle& style)
{
    return GetRecordStyle(style, kPropIndexItemStyle, 0);
}

// ---- Properties ----

int32_t CIndexItem::SetPropertyById(int32_t propertyId, const void* value, int32_t extra)
{
    // For a slot property the value points to a record id, not to the record. The table supplies
    // the slot and the type code that belong to the property.
    if (const SSlotProperty* entry = SlotPropertyOf(propertyId)) {
        SetRecordSlot(this, m_slots[entry->slot], propertyId, entry->typeCode,
                      Load<int32_t>(value));
        return 0;
    }
    CDataFactory* factory = GetDataFactory();
    switch (propertyId) {
        case kIndexItemPropValue: {
            const auto given = Load<int32_t>(value);
            // Setting the value it already has records nothing and tells the owner nothing.
            // Otherwise the change has to be recorded before the assignment, because the recorder
            // is given the address of m_value as the old value.
            if (given != m_value) {
                if (factory) {
                    factory->RecordValueChange(this, propertyId, &m_value, &given, 0, 0);
                }
                m_value = given;
                TellOwner(kIndexItemChangedValue);
            }
            return 0;
        }
        case kIndexItemPropFlag: {
            const auto given = Load<uint8_t>(value);
            // Same order as for the value above, but on a single byte: the pointer must lead to a
            // uint8_t.
            if (given != m_flag) {
                if (factory) {
                    factory->RecordValueChange(this, propertyId, &m_flag, &given, 0, 0);
                }
                m_flag = given;
                TellOwner(kOwnerChanged);
            }
            return 0;
        }
        default: {
            // The base's answer only decides whether the owner is told; this method returns 0 on
            // all its paths.
            const int32_t answer = CDataTNamed::SetPropertyById(propertyId, value, extra);
            if (answer != 0) {
                TellOwner(kOwnerChanged);
            }
            return 0;
        }
    }
}

// Passes each record on by its id, with -1 for a null record, in the order of the list.
// OnFieldWordChanged depends on that order, since a slot may be named twice: once to be emptied
// and once to be filled.
void CIndexItem::SetRecordProperties(
    std::initializer_list<std::pair<int32_t, CDataCached*>> records)
{
    for (const auto& [propertyId, record] : records) {
        const int32_t id = IdOf(record);
        SetProperty(propertyId, &id, 0);
    }
}

// ---- Styles ----

bool CIndexItem::GetStyle(XProperty& property, uint8_t /*flag*/)
{
    // An empty mask asks for all fields. The request is saved before the mask is cleared, so that
    // afterwards the mask can tell what was really supplied rather than what was wanted.
    const uint32_t asked = property.GetMask() ? property.GetMask() : property.GetAllFieldsMask();
    property.SetMask(0);
    // False below means that the kind does not suit the item. A text style asked of a picture item
    // must stop there, because kSlotValueA and kSlotValueB then hold a background and a box
    // instead of a font and a text format. True does not promise that the records supplied any
    // field.
    const bool picture = IsPictureValue();
    switch (property.GetPropId()) {
        case kPropTextStyle:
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
            // One image style is put together from three records. With 0x90 asked, the picture
            // format gives nothing, the background gives 0x80 and the box gives 0x10.
            Fill(m_slots[kSlotPictureFormat], property, asked, kPictureFormatFields);
            Fill(m_slots[kSlotValueA], property, asked, kImageBackgroundFields);
            Fill(m_slots[kSlotValueB], property, asked, kImageBoxFields);
            return true;
        case kPropPictureShadow:
            if (!picture) {
                return false;
            }
            Fill(m_slots[kSlotValueShadow], property, asked, kShadowFields);
            return true;
        // The label kinds need no picture test: the label has slots of its own, whatever the
        // value's kind.
        case kPropTextStyle2:
            Fill(m_slots[kSlotLabelFont], property, asked, kFontFields);
            Fill(m_slots[kSlotLabelTextFormat], property, asked, kTextFormatFields);
            return true;
        case kPropTextShadow2:
            Fill(m_slots[kSlotLabelShadow], property, asked, kShadowFields);
            return true;
        case kPropIndexItemStyle: {
            auto* style = RecordOf<CIndexItemStyle>(property);
            if (!style) {
                return false;
            }
            // Collects the fields really supplied. The value and the flag are present whenever
            // asked for, while a background counts only if ReadBackground finds one.
            uint32_t given = 0;
            if (asked & CIndexItemStyle::kMaskIndexItemValue) {
                style->indexItemValue = m_value;
                given |= CIndexItemStyle::kMaskIndexItemValue;
            }
            if ((asked & CIndexItemStyle::kMaskItemBackground2) &&
                ReadBackground(m_slots[kSlotSecondBackground], style->itemBackground2)) {
                given |= CIndexItemStyle::kMaskItemBackground2;
            }
            if ((asked & CIndexItemStyle::kMaskItemBackground1) &&
                ReadBackground(m_slots[kSlotFirstBackground], style->itemBackground1)) {
                given |= CIndexItemStyle::kMaskItemBackground1;
            }
            if (asked & CIndexItemStyle::kMaskIndexItemFlag) {
                style->indexItemFlag = m_flag != 0 ? 1 : 0;
                given |= CIndexItemStyle::kMaskIndexItemFlag;
            }
            property.SetMask(given);
            return true;
        }
        default:
            return false;
    }
}

// The reverse of GetStyle: each part goes out with the record now in its slot, the property id
// that kSlotProperties maps to that slot, and the part's field mask. A value kind that does not
// suit the item is dropped without an error, so a text style cannot put a font where a picture
// keeps its background.
void CIndexItem::SetStyle(XProperty& property)
{
    const bool picture = IsPictureValue();
    switch (property.GetPropId()) {
        case kPropTextStyle:
            if (!picture) {
                SetInternedProperty(&property, m_slots[kSlotValueA].Get(), kIndexItemPropValueFont,
                                    kTypeLogFont, kFontFields);
                SetInternedProperty(&property, m_slots[kSlotValueB].Get(),
                                    kIndexItemPropValueTextFormat, kTypeTextFmt, kTextFormatFields);
            }
            return;
        case kPropTextShadow:
            if (!picture) {
                SetInternedProperty(&property, m_slots[kSlotValueShadow].Get(),
                                    kIndexItemPropValueShadow, kTypeShadow, kShadowFields);
            }
            return;
        case kPropImageStyle:
            if (picture) {
                SetInternedProperty(&property, m_slots[kSlotPictureFormat].Get(),
                                    kIndexItemPropPictureFormat, kTypePictureFmt,
                                    kPictureFormatFields);
                SetInternedProperty(&property, m_slots[kSlotValueA].Get(),
                                    kIndexItemPropPictureBackground, kTypeBckFmt,
                                    kImageBackgroundFields);
                SetInternedProperty(&property, m_slots[kSlotValueB].Get(), kIndexItemPropPictureBox,
                                    kTypeBoxFmt, kImageBoxFields);
            }
            return;
        case kPropPictureShadow:
            if (picture) {
                SetInternedProperty(&property, m_slots[kSlotValueShadow].Get(),
                                    kIndexItemPropPictureShadow, kTypeShadow, kShadowFields);
            }
            return;
        case kPropTextStyle2:
            SetInternedProperty(&property, m_slots[kSlotLabelFont].Get(), kIndexItemPropLabelFont,
                                kTypeLogFont, kFontFields);
            SetInternedProperty(&property, m_slots[kSlotLabelTextFormat].Get(),
                                kIndexItemPropLabelTextFormat, kTypeTextFmt, kTextFormatFields);
            return;
        case kPropTextShadow2:
            SetInternedProperty(&property, m_slots[kSlotLabelShadow].Get(),
                                kIndexItemPropLabelShadow, kTypeShadow, kShadowFields);
            return;
        case kPropIndexItemStyle: {
            auto* style = RecordOf<CIndexItemStyle>(property);
            if (!style) {
                return;
            }
            // Only fields marked in the mask are applied; the others in the style may hold
            // anything. The value and the flag go through SetProperty here, whereas TakeDefaults
            // writes the members directly.
            const uint32_t given = property.GetMask();
            if (given & CIndexItemStyle::kMaskIndexItemValue) {
                SetProperty(kIndexItemPropValue, &style->indexItemValue, 0);
            }
            struct SBackground {
                uint32_t field;
                const CBackgroundValue* value;
                ESlot slot;
                int32_t propertyId;
            };
            for (const SBackground& background :
                 {SBackground{CIndexItemStyle::kMaskItemBackground2, &style->itemBackground2,
                              kSlotSecondBackground, kIndexItemPropSecondBackground},
                  SBackground{CIndexItemStyle::kMaskItemBackground1, &style->itemBackground1,
                              kSlotFirstBackground, kIndexItemPropFirstBackground}}) {
                if (given & background.field) {
                    // A background record is made from the background field of a box style, so the
                    // value is wrapped in a temporary one that has just this field marked.
                    XPropAuto<CPropT<CBoxStyle, kPropBoxStyle>> box(kBackgroundFields);
                    box.background = *background.value;
                    SetInternedProperty(&box, m_slots[background.slot].Get(), background.propertyId,
                                        kTypeBckFmt, kBackgroundFields);
                }
            }
            if (given & CIndexItemStyle::kMaskIndexItemFlag) {
                // SetPropertyById compares and stores the byte as given, so it is brought to 0 or
                // 1 first; otherwise 1 and 2 would count as a change.
                const uint8_t flag = style->indexItemFlag != 0 ? 1 : 0;
                SetProperty(kIndexItemPropFlag, &flag, 0);
            }
            return;
        }
        default:
            return;
    }
}

// ---- Life ----

void CIndexItem::ApplyValueKinds(XChFieldDef* fieldDef, bool picture)
{
    // Skipping two entries leaves the image style and picture shadow for a picture, or the text
    // style and text shadow for a text. The item's own style and the label's are not part of the
    // request.
    const int32_t* kinds = picture ? kPictureKinds : kTextKinds;
    ApplyDefaultKinds(*this, kinds + kValueKindsFirst, kValueKindCount, fieldDef);
}

// Builds the starting look in layers, and the order decides what wins: project defaults for the
// item and its label, the field's records for the value, then the default kinds, and last the
// small text of one built-in index. The first two layers write members and slots directly instead
// of going through SetProperty.
void CIndexItem::TakeDefaults()
{
    XPtr<XChFieldDef> field = FieldDef();
    XPropAuto<CPropT<CIndexItemStyle, kPropIndexItemStyle>> item(CIndexItemStyle::kAllFieldsMask);
    if (ReadProjectDefault(this, item)) {
        if (item.mask & CIndexItemStyle::kMaskIndexItemValue) {
            m_value = item.indexItemValue;
        }
        if (item.mask & CIndexItemStyle::kMaskIndexItemFlag) {
            m_flag = item.indexItemFlag != 0 ? 1 : 0;
        }
        // Inside this loop "field" is a mask bit and hides the field definition of the same name,
        // which is needed again further down.
        for (const auto& [field, background, slot] :
             {std::tuple{CIndexItemStyle::kMaskItemBackground1, &item.itemBackground1,
                         kSlotFirstBackground},
              std::tuple{CIndexItemStyle::kMaskItemBackground2, &item.itemBackground2,
                         kSlotSecondBackground}}) {
            if (item.mask & field) {
                XPropAuto<CPropT<CBoxStyle, kPropBoxStyle>> box(kBackgroundFields);
                box.background = *background;
                m_slots[slot] = InternBackground(this, box);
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
    // Without a field the value's slots stay as they are. The first and second records are a font
    // and a text format for a text field, a background and a box for a picture field, which is why
    // they fit the shared slots either way.
    if (field) {
        const SFieldRecords records = FieldRecordsOf(field.Get());
        if (IsPictureKind(field->GetTypeWord())) {
            m_slots[kSlotPictureFormat] = records.picture;
        }
        m_slots[kSlotValueA] = records.first;
        m_slots[kSlotValueB] = records.second;
        m_slots[kSlotValueShadow] = records.shadow;
    }
    const int32_t* kinds = nullptr;
    const int32_t count = GetPropIds(&kinds);
    ApplyDefaultKinds(*this, kinds, count, field.Get());
    CDataUnknown* owner = GetOwner();
    // Comes after the defaults so that they cannot overwrite it. The label and the value are both
    // set; for a picture item SetStyle ignores the value's text style, so just the label changes.
    if (owner && owner->GetId() == kSmallTextIndexId) {
        for (int32_t kind : {kPropTextStyle2, kPropTextStyle}) {
            XPtr<XProperty> property;
            auto* text =
                CreateProperty(&property, kind) ? RecordOf<CTextStyle>(*property) : nullptr;
            if (!text) {
                continue;
            }
            text->SetFaceName(u"Verdana");
            text->logFont.lfHeight = kSmallTextHeight;
            // Only the face name and the height are marked, so the rest of this fresh text style
            // is not offered as a setting.
            property->SetMask(CTextStyle::kMaskFaceName | CTextStyle::kMaskHeight);
            SetStyle(*property);
        }
    }
}

bool CIndexItem::Attach()
{
    // A local object is destroyed after the return expression has been evaluated, so this guard
    // ends when the defaults are in place and the base has attached. Declared any later, it would
    // not span both.
    CStructureRecordOnExit record(this);
    // While steps are replayed the recorded values come back by themselves.
    if (!IsReplayingAny(this)) {
        TakeDefaults();
    }
    return CDataTNamed::Attach();
}

void CIndexItem::unComplete()
{
    // The owner hears of the removal before the base takes the item apart, and only when there is
    // a factory and no replay is running.
    if (GetDataFactory() && !IsReplayingAny(this)) {
        if (CDataUnknown* owner = GetOwner()) {
            // Holds a reference for the length of the owner's call, so the item cannot go away in
            // the middle of it if the owner lets go.
            XPtr<CDataUnknown> pin(this);
            SObjectPair pair{this, nullptr};
            owner->SetProperty(kStructureBefore, &pair, kTypeIndexItem);
        }
    }
    CStructureRecordOnEntry record(this);
    CDataTNamed::unComplete();
}

// The field already carries its new type word, so the old one has to come as a parameter. Only a
// move between text and picture matters: from one text type to another, both tests give the same
// answer and the records stay.
void CIndexItem::OnFieldWordChanged(XChFieldDef* fieldDef, uint32_t oldWord)
{
    if (!fieldDef || fieldDef->GetId() != CDataUnknown::GetId()) {
        return;
    }
    const bool picture = IsPictureKind(fieldDef->GetTypeWord());
    if (picture == IsPictureKind(oldWord)) {
        return;
    }
    const SFieldRecords records = FieldRecordsOf(fieldDef);
    if (picture) {
        // The old kind's properties are emptied before the new kind's are filled, because they
        // share slots. The value font and the picture background are both kSlotValueA: emptying
        // the font last would throw away the background just set.
        SetRecordProperties({{kIndexItemPropValueFont, nullptr},
                             {kIndexItemPropValueTextFormat, nullptr},
                             {kIndexItemPropValueShadow, nullptr},
                             {kIndexItemPropPictureFormat, records.picture.Get()},
                             {kIndexItemPropPictureBackground, records.first.Get()},
                             {kIndexItemPropPictureBox, records.second.Get()},
                             {kIndexItemPropPictureShadow, records.shadow.Get()}});
    } else {
        // The same order the other way round. The picture format has a slot of its own that no
        // text property reuses, so it has to be emptied by name.
        SetRecordProperties({{kIndexItemPropPictureFormat, nullptr},
                             {kIndexItemPropPictureBackground, nullptr},
                             {kIndexItemPropPictureBox, nullptr},
                             {kIndexItemPropPictureShadow, nullptr},
                             {kIndexItemPropValueFont, records.first.Get()},
                             {kIndexItemPropValueTextFormat, records.second.Get()},
                             {kIndexItemPropValueShadow, records.shadow.Get()}});
    }
    // Has to follow the exchange, as it works on the value kinds that the refilled slots now stand
    // for.
    ApplyValueKinds(fieldDef, picture);
}

void CIndexItem::RemapReferences(XRefMapper& mapper)
{
    auto remap = [&](ESlot slot) {
        if (XPtr<CDataCached>& held = m_slots[slot]) {
            // The slot takes whatever the mapper returns. A null result, or an object that is not
            // a CDataCached, leaves the slot empty.
            XPtr<CDataUnknown> mapped = mapper.MapObject(held.Get());
            held = XPtr<CDataCached>(dynamic_cast<CDataCached*>(mapped.Get()));
        }
    };
    remap(kSlotLabelFont);
    remap(kSlotLabelTextFormat);
    // In a text item these two slots hold a font and a text format, the same kinds of record as
    // the label's two above. In a picture item they hold a background and a box, which stay as
    // they are.
    if (!IsPictureValue()) {
        remap(kSlotValueA);
        remap(kSlotValueB);
    }
}

// ---- Writing ----

void CIndexItem::WriteProperties(XAction& action)
{
    const int32_t version = WriteVersionOf(action);
    action.OnProperty(kIndexItemPropValue, &m_value, 0);
    WriteRecordSlot(action, kIndexItemPropSecondBackground, m_slots[kSlotSecondBackground]);
    WriteRecordSlot(action, kIndexItemPropFirstBackground, m_slots[kSlotFirstBackground]);
    WriteRecordSlot(action, kIndexItemPropLabelFont, m_slots[kSlotLabelFont]);
    WriteRecordSlot(action, kIndexItemPropLabelTextFormat, m_slots[kSlotLabelTextFormat]);
    // The flag came with a later version than the shadows, so it has its own test; an older file
    // is written without it.
    if (version > kVersionFlagAfter) {
        action.OnProperty(kIndexItemPropFlag, &m_flag, 0);
    }
    const bool shadows = version > kVersionShadowsAfter;
    if (!IsPictureValue()) {
        WriteRecordSlot(action, kIndexItemPropValueFont, m_slots[kSlotValueA]);
        WriteRecordSlot(action, kIndexItemPropValueTextFormat, m_slots[kSlotValueB]);
        if (shadows) {
            WriteRecordSlot(action, kIndexItemPropLabelShadow, m_slots[kSlotLabelShadow]);
            WriteRecordSlot(action, kIndexItemPropValueShadow, m_slots[kSlotValueShadow]);
        }
    } else {
        // For a picture the shadow test also covers background and box. At version 0x000700F1 a
        // picture item writes its picture format alone, while a text item still writes its font
        // and text format and leaves out just the shadows.
        WriteRecordSlot(action, kIndexItemPropPictureFormat, m_slots[kSlotPictureFormat]);
        if (shadows) {
            WriteRecordSlot(action, kIndexItemPropLabelShadow, m_slots[kSlotLabelShadow]);
            WriteRecordSlot(action, kIndexItemPropPictureBackground, m_slots[kSlotValueA]);
            WriteRecordSlot(action, kIndexItemPropPictureBox, m_slots[kSlotValueB]);
            WriteRecordSlot(action, kIndexItemPropPictureShadow, m_slots[kSlotValueShadow]);
        }
    }
    CDataTNamed::WriteProperties(action);
}

// Names the objects that the written properties point to. The slots and the version test must
// match WriteProperties: a record slot written there without being named here would leave an id in
// the file with nothing announced for it.
void CIndexItem::WriteReferences(XAction& action)
{
    const bool shadows = WriteVersionOf(action) > kVersionShadowsAfter;
    // The field is the object this item finds by id, so it is named as well. Both the lookup and
    // AsDataObject may give null, and then nothing is named for it.
    if (XPtr<XChFieldDef> field = FieldDef()) {
        if (CDataUnknown* data = field->AsDataObject()) {
            action.OnReference(data);
        }
    }
    for (ESlot slot :
         {kSlotSecondBackground, kSlotFirstBackground, kSlotLabelFont, kSlotLabelTextFormat}) {
        ReferRecordSlot(action, m_slots[slot]);
    }
    if (!IsPictureValue()) {
        ReferRecordSlot(action, m_slots[kSlotValueA]);
        ReferRecordSlot(action, m_slots[kSlotValueB]);
        if (shadows) {
            ReferRecordSlot(action, m_slots[kSlotLabelShadow]);
            ReferRecordSlot(action, m_slots[kSlotValueShadow]);
        }
    } else {
        ReferRecordSlot(action, m_slots[kSlotPictureFormat]);
        if (shadows) {
            // The same four records that WriteProperties holds back from older files for a
            // picture; the two value slots are a background and a box here.
            for (ESlot slot : {kSlotLabelShadow, kSlotValueA, kSlotValueB, kSlotValueShadow}) {
                ReferRecordSlot(action, m_slots[slot]);
            }
        }
    }
    CDataTNamed::WriteReferences(action);
}

}  // namespace ywx
