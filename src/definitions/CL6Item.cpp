/*
 * Implements one item of a layout cell: a field item with an optional label, or a static item
 * showing a text, a field's name or a picture. Its look lives in m_refs, references to records
 * shared through the project's CDataCacher; TakeDefaults fills them and RecordOrDefault covers
 * gaps. GetStyle merges these records into a property, and SetStyle splits a property back into
 * records by groups of fields. Stored properties arrive through SetPropertyById, whose helpers
 * report a change to the factory before they make it. AcceptAction writes the same properties out.
 */
#include "definitions/CL6Item.h"

#include <typeinfo>
#include <utility>

#include "core/CDataCacher.h"
#include "core/CDataFactory.h"
#include "core/XRefMapper.h"
#include "core/XStyleDefaultsSource.h"
#include "definitions/StyleDefaultsRegistry.h"
#include "definitions/XChFieldDef.h"
#include "styles/CBoxStyle.h"
#include "styles/CL6ItemStyle.h"
#include "styles/CLineStyle.h"
#include "styles/CQvImageStyle.h"
#include "styles/CShadowStyle.h"
#include "styles/CTextStyle.h"
#include "styles/EXProperty.h"
#include "styles/ILSCell.h"
#include "styles/LayoutCellKeys.h"
#include "styles/Win32Values.h"
#include "styles/XPropT.h"
#include "undo/XAction.h"

namespace ywx {

namespace {

// The version word of the current file format, and the first ones that know the picture
// formats of an item and its criteria.
constexpr int32_t kCurrentVersion = 0x000B00F2;
constexpr int32_t kPictureFormatsVersion = 0x000700F2;
// Versions are compared as plain integers. A file of version 0x000700F2 passes the check for
// picture formats but stays below 0x000800F2, so it gets no criteria.
constexpr int32_t kCriteriaVersion = 0x000800F2;

// Only the high option bits come with property 20; 212 carries the whole word.
constexpr uint32_t kHighFlagsMask = 0xF000;
// The line pattern of a legacy separator that draws nothing.
constexpr uint32_t kNoLinePattern = 5;
constexpr int32_t kFrameSingleLine = 2;
constexpr COLORREF kNoColour = 0xFF000000;
constexpr uint32_t kSolidPen = 0x12000;

// The project's default records for layout items, made once and shared by every item.
enum ESharedDefault : int {
    // The values are indexes into the cacher's SharedRecord slots, so each default needs a number
    // of its own.
    kDefaultFont,
    kDefaultTextFmt,
    kDefaultBoxFmt,
    kDefaultBackground,
    kDefaultShadow,
    kDefaultPictureFmt,
    kDefaultPictureBck,
    kDefaultPictureFrame,
    kDefaultPictureShadow,
};

// The style kinds an item answers, in the order it lists them.
constexpr int32_t kItemStyleKinds[] = {kPropL6ItemStyle,  kPropBoxStyle,   kPropBoxShadow,
                                       kPropTextStyle,    kPropTextShadow, kPropImageStyle,
                                       kPropPictureShadow};

// Field groups of the box style: the background alone, and the shape with the frame.
constexpr uint32_t kBackgroundGroup = CBoxStyle::kMaskBackground;
constexpr uint32_t kFrameFields = 0x3C;
// The frame fields 0x3C plus bit 0; the background bit is left to its own record.
constexpr uint32_t kBorderGroup = 0x3D;
constexpr uint32_t kShadowGroup = 0x3F;
// This mask and kTextFmtGroup have no bit in common and together make 0x3FF, so each of these ten
// text fields belongs to exactly one of the two records.
constexpr uint32_t kFontGroup = 0x41;
constexpr uint32_t kTextFmtGroup = 0x3BE;

// The item options a CL6ItemStyle carries: its field bit and the item's flag bit.
constexpr std::pair<uint32_t, uint32_t> kOptionFlags[] = {
    {CL6ItemStyle::kMaskShowLabel, kL6ItemShowLabel},
    {CL6ItemStyle::kMaskOption2000, kL6ItemPicture},
    {CL6ItemStyle::kMaskOption1000, kL6ItemOption1000},
    {CL6ItemStyle::kMaskOption8000, kL6ItemOption8000},
    {CL6ItemStyle::kMaskOption10000, kL6ItemNoSeparator},
};

// Indexed by side minus 1, in step with the consecutive references from kRefBorder1 on.
constexpr int32_t kBorderProperties[] = {kL6ItemPropBorder1, kL6ItemPropBorder2, kL6ItemPropBorder3,
                                         kL6ItemPropBorder4};

// The cast is not checked: it relies on the factory of a layout item being a CDataCacher. Null
// comes back when there is no object or no factory.
CDataCacher* CacherOf(CDataUnknown* object)
{
    return object ? static_cast<CDataCacher*>(object->GetDataFactory()) : nullptr;
}

// The source is optional. An owner that does not offer the interface gives null, which
// DefaultsOfKind passes on.
XStyleDefaultsSource* DefaultsSourceOf(CDataUnknown* object)
{
    CDataFactory* factory = object ? object->GetDataFactory() : nullptr;
    return factory ? dynamic_cast<XStyleDefaultsSource*>(factory->GetOwnerInterface()) : nullptr;
}

// A new property of the kind, filled with the project's defaults; null if the kind cannot be
// created.
XPtr<XProperty> DefaultsOfKind(CDataUnknown* object, int32_t kind)
{
    XPtr<XProperty> property;
    if (!CreateProperty(&property, kind)) {
        return {};
    }
    ApplyStyleDefaults(property.Get(), DefaultsSourceOf(object));
    return property;
}

// Stores the interned record in a shared slot. One property can be interned under several type
// codes, as TakeDefaults does with the image style. A null property leaves the slot as it was.
void Intern(CDataCacher& cacher, XProperty* property, int32_t typeCode, int index)
{
    if (property) {
        cacher.SharedRecord(index) = XPtr<CDataCached>(cacher.InternValue(property, typeCode));
    }
}

bool IsFieldDefObject(XObj* object)
{
    return object && object->AsFieldDef() != nullptr;
}

QString DisplayNameOf(XObj* object)
{
    QString name;
    if (CDataUnknown* data = object ? object->AsDataObject() : nullptr) {
        data->GetDisplayName(name);
    }
    return name;
}

// The action receives the address of the parameter, which is good only during the call.
void WriteInt(XAction& action, int32_t id, int32_t value)
{
    action.OnProperty(id, &value, 0);
}

// The length goes along in UTF-16 units, the same unit in which SetText takes its count.
void WriteText(XAction& action, int32_t id, const QString& text)
{
    action.OnProperty(id, text.utf16(), static_cast<int32_t>(text.size()));
}

}  // namespace

// The item is not attached yet; that is left to the caller. Passing a field definition makes it a
// field item, passing null a static one.
XPtr<CL6Item> CL6Item::Create(CDataUnknown* owner, int32_t id, XObj* fieldDef)
{
    return XPtr<CL6Item>(new CL6Item(owner, id, fieldDef));
}

CL6Item::CL6Item(CDataUnknown* owner, int32_t id, XObj* fieldDef)
    : CDataUnknown(owner, id),
      m_kind(fieldDef ? kKindField : kKindStatic),
      m_flags(id == kPictureItemId ? kInitialPictureFlags : kInitialFlags)
{
    if (fieldDef) {
        m_source.SetObject(fieldDef);
    } else {
        m_source.SetString(QString());
    }
    // Comes last, because the choice of defaults depends on the kind and the cacher is reached
    // through the owner.
    TakeDefaults();
}

// Points the references at the project's default records. The first item of a project to need a
// default creates it, and later items share the record. Without a cacher the references stay
// empty.
void CL6Item::TakeDefaults()
{
    CDataCacher* cacher = CacherOf(this);
    if (!cacher) {
        return;
    }
    // Has to come before the box default, which puts this picture record into its background
    // value.
    Ref(kRefPicture) = XPtr<CDataUnknown>(cacher->FindCachedRecord(kTypePictureUrl, 0));
    // The four picture defaults are made together, so testing one slot stands for all of them.
    if (!cacher->SharedRecord(kDefaultPictureFmt)) {
        XPtr<XProperty> image = DefaultsOfKind(this, kPropImageStyle);
        // One image style feeds three records: picture format, background and frame.
        Intern(*cacher, image.Get(), kTypePictureFmt, kDefaultPictureFmt);
        Intern(*cacher, image.Get(), kTypeBckFmt, kDefaultPictureBck);
        Intern(*cacher, image.Get(), kTypeBoxFmt, kDefaultPictureFrame);
        XPtr<XProperty> shadow = DefaultsOfKind(this, kPropPictureShadow);
        Intern(*cacher, shadow.Get(), kTypeShadow, kDefaultPictureShadow);
    }
    Ref(kRefPictureFmt) = cacher->SharedRecord(kDefaultPictureFmt);
    Ref(kRefPictureBck) = cacher->SharedRecord(kDefaultPictureBck);
    Ref(kRefPictureFrame) = cacher->SharedRecord(kDefaultPictureFrame);
    Ref(kRefPictureShadow) = cacher->SharedRecord(kDefaultPictureShadow);
    // Field items store no text records; GetStyle answers their text style and text shadow from
    // the project's defaults.
    if (IsStatic()) {
        if (!cacher->SharedRecord(kDefaultTextFmt) || !cacher->SharedRecord(kDefaultFont)) {
            XPtr<XProperty> text = DefaultsOfKind(this, kPropTextStyle);
            Intern(*cacher, text.Get(), kTypeLogFont, kDefaultFont);
            Intern(*cacher, text.Get(), kTypeTextFmt, kDefaultTextFmt);
        }
        if (!cacher->SharedRecord(kDefaultShadow)) {
            XPtr<XProperty> shadow = DefaultsOfKind(this, kPropTextShadow);
            Intern(*cacher, shadow.Get(), kTypeShadow, kDefaultShadow);
        }
        Ref(kRefFont) = cacher->SharedRecord(kDefaultFont);
        Ref(kRefTextFmt) = cacher->SharedRecord(kDefaultTextFmt);
        Ref(kRefTextShadow) = cacher->SharedRecord(kDefaultShadow);
    }
    if (!cacher->SharedRecord(kDefaultBoxFmt) || !cacher->SharedRecord(kDefaultBackground)) {
        XPtr<XProperty> box;
        if (CreateProperty(&box, kPropBoxStyle)) {
            // This default does not come from the project's defaults but is set field by field: no
            // background, no frame and no line colour.
            CBoxStyle& style = *RecordOf<CBoxStyle>(box.Get());
            style.mask = CBoxStyle::kAllFieldsMask;
            style.shape = 1;
            style.background = CBackgroundValue();
            style.background.kind = CBackgroundValue::kNone;
            style.background.color = kNoColour;
            style.background.picture = XPtr<XObj>(Ref(kRefPicture).Get());
            style.frameStyle = 0;
            style.lineColor = kNoColour;
            style.lineStyle = kSolidPen;
            style.pixelFrame = 0;
            Intern(*cacher, box.Get(), kTypeBoxFmt, kDefaultBoxFmt);
            Intern(*cacher, box.Get(), kTypeBckFmt, kDefaultBackground);
        }
    }
    // All four sides start with the same shared record, which SetBorder can later replace side by
    // side.
    for (ERef side : {kRefBorder1, kRefBorder2, kRefBorder3, kRefBorder4}) {
        Ref(side) = cacher->SharedRecord(kDefaultBoxFmt);
    }
    Ref(kRefBackground) = cacher->SharedRecord(kDefaultBackground);
    // A static item has filled this slot above, so this makes the record when a field item comes
    // first. The box shadow and the text shadow start from the same default.
    if (!cacher->SharedRecord(kDefaultShadow)) {
        XPtr<XProperty> shadow = DefaultsOfKind(this, kPropTextShadow);
        Intern(*cacher, shadow.Get(), kTypeShadow, kDefaultShadow);
    }
    Ref(kRefShadow) = cacher->SharedRecord(kDefaultShadow);
}

// Gives the item's own record, or the project's default when the reference is empty. The result is
// null without a cacher and for a reference that has no default, so callers have to test it.
// SetReference relies on the second case when it looks for a default.
CDataUnknown* CL6Item::RecordOrDefault(ERef which)
{
    if (Ref(which)) {
        return Ref(which).Get();
    }
    CDataCacher* cacher = CacherOf(this);
    if (!cacher) {
        return nullptr;
    }
    switch (which) {
        case kRefPicture:
            return cacher->FindCachedRecord(kTypePictureUrl, 0);
        case kRefPictureFmt:
            return cacher->SharedRecord(kDefaultPictureFmt).Get();
        case kRefPictureBck:
            return cacher->SharedRecord(kDefaultPictureBck).Get();
        case kRefPictureFrame:
            return cacher->SharedRecord(kDefaultPictureFrame).Get();
        case kRefPictureShadow:
            return cacher->SharedRecord(kDefaultPictureShadow).Get();
        case kRefFont:
            return cacher->SharedRecord(kDefaultFont).Get();
        case kRefTextFmt:
            return cacher->SharedRecord(kDefaultTextFmt).Get();
        case kRefTextShadow:
        case kRefShadow:
            return cacher->SharedRecord(kDefaultShadow).Get();
        case kRefBorder1:
        case kRefBorder2:
        case kRefBorder3:
        case kRefBorder4:
            return cacher->SharedRecord(kDefaultBoxFmt).Get();
        case kRefBackground:
            return cacher->SharedRecord(kDefaultBackground).Get();
        // The profile and the criteria end here: they are optional and have no default record.
        default:
            return nullptr;
    }
}

// Drops the profile if it is the given object, and tells whether it did. The comparison uses the
// root object, because the same object can be reached through different interface pointers.
bool CL6Item::ClearProfileIf(XObj* profile)
{
    if (!profile || !Ref(kRefProfile) || Ref(kRefProfile).Root() != profile) {
        return false;
    }
    // -1 is the id for none. Going through the property instead of clearing the reference directly
    // takes the route on which SetReference records the change.
    const int32_t none = -1;
    SetProperty(kL6ItemPropProfile, &none, 0);
    return true;
}

// Does for the criteria what ClearProfileIf does for the profile.
bool CL6Item::ClearCriteriaIf(XObj* criteria)
{
    if (!criteria || !Ref(kRefCriteria) || Ref(kRefCriteria).Root() != criteria) {
        return false;
    }
    const int32_t none = -1;
    SetProperty(kL6ItemPropCriteria, &none, 0);
    return true;
}

// ---- node interfaces ----

bool CL6Item::IsEmpty()
{
    XPtr<ywxl6::ILSCell> cell;
    // An item outside a cell counts as empty. So does the placeholder, as long as its cell has no
    // items.
    return !GetParentCell(&cell) || cell->IsEmpty();
}

bool CL6Item::IsEditable()
{
    // An item that waits in the layout and is not in a cell cannot be changed.
    if (!GetParentCell()) {
        return false;
    }
    ywxl6::ILSInfo* top = ywxl6::GetTopLayoutNode(this);
    return top && top != this && top->IsEditable();
}

// The format references are compared as references, not by the contents of their records. The
// position in the cell plays no part.
bool CL6Item::IsEqual(ywxl6::ILSInfo* other)
{
    auto* item = dynamic_cast<CL6Item*>(other);
    if (!item) {
        return false;
    }
    if (item == this) {
        return true;
    }
    return m_kind == item->m_kind && m_flags == item->m_flags && m_refs == item->m_refs &&
           m_source.IsEqual(item->m_source) && m_customLabel == item->m_customLabel;
}

// Takes over flags, references, source and label, but not the kind: a field item stays a field
// item. Both items share the records afterwards.
bool CL6Item::AssignFrom(ywxl6::ILSInfo* other)
{
    auto* item = dynamic_cast<CL6Item*>(other);
    if (!item || !IsEditable()) {
        return false;
    }
    if (item == this) {
        return true;
    }
    m_flags = item->m_flags;
    m_refs = item->m_refs;
    m_source = item->m_source;
    m_customLabel = item->m_customLabel;
    return true;
}

namespace {

// Whether the record is an object of exactly class T and the kind is the one that holds it.
template <class T>
bool IsExactly(const CStyle& record, int32_t kind, int32_t wanted)
{
    return kind == wanted && typeid(record) == typeid(T);
}

}  // namespace

// Reads one style kind into a record by way of a property. False means the kind cannot be created
// or does not hold this class of record; true with a mask of 0 means that nothing was filled.
bool CL6Item::GetStyleOfKind(int32_t kind, CStyle& record)
{
    XPtr<XProperty> property;
    if (!CreateProperty(&property, kind)) {
        return false;
    }
    auto copyOut = [&](auto* typedRecord) {
        using T = std::remove_pointer_t<decltype(typedRecord)>;
        // Null when the property holds another class than the record, as with a text style asked
        // for under a shadow kind.
        T* answer = RecordOf<T>(property.Get());
        if (!answer) {
            return false;
        }
        // The caller's mask is handed on as the request before GetStyle runs; 0 asks for all
        // fields.
        property->SetMask(typedRecord->mask);
        if (!GetStyle(*property, 0)) {
            typedRecord->mask = 0;
            return true;
        }
        *typedRecord = *answer;
        return true;
    };
    // A record of exactly the class the kind holds is the common case: it is known at once,
    // where each failed cast of the chain below compares type names.
    if (IsExactly<CBoxStyle>(record, kind, kPropBoxStyle)) {
        return copyOut(dynamic_cast<CBoxStyle*>(&record));
    }
    if (IsExactly<CTextStyle>(record, kind, kPropTextStyle)) {
        return copyOut(dynamic_cast<CTextStyle*>(&record));
    }
    if (IsExactly<CL6ItemStyle>(record, kind, kPropL6ItemStyle)) {
        return copyOut(dynamic_cast<CL6ItemStyle*>(&record));
    }
    if (IsExactly<CShadowStyle>(record, kind, kPropTextShadow) ||
        IsExactly<CShadowStyle>(record, kind, kPropPictureShadow) ||
        IsExactly<CShadowStyle>(record, kind, kPropBoxShadow)) {
        return copyOut(dynamic_cast<CShadowStyle*>(&record));
    }
    if (IsExactly<CQvImageStyle>(record, kind, kPropImageStyle)) {
        return copyOut(dynamic_cast<CQvImageStyle*>(&record));
    }
    // Records of a derived class arrive here, as do records that do not fit the kind; copyOut
    // answers false for the latter.
    if (auto* itemStyle = dynamic_cast<CL6ItemStyle*>(&record)) {
        return copyOut(itemStyle);
    }
    if (auto* textStyle = dynamic_cast<CTextStyle*>(&record)) {
        return copyOut(textStyle);
    }
    if (auto* shadowStyle = dynamic_cast<CShadowStyle*>(&record)) {
        return copyOut(shadowStyle);
    }
    if (auto* imageStyle = dynamic_cast<CQvImageStyle*>(&record)) {
        return copyOut(imageStyle);
    }
    if (auto* boxStyle = dynamic_cast<CBoxStyle*>(&record)) {
        return copyOut(boxStyle);
    }
    return false;
}

// The writing twin of GetStyleOfKind. It reports nothing: a record that does not fit the kind
// leaves the item as it was.
void CL6Item::SetStyleOfKind(int32_t kind, const CStyle& record)
{
    XPtr<XProperty> property;
    if (!CreateProperty(&property, kind)) {
        return;
    }
    auto copyIn = [&](const auto* typedRecord) {
        using T = std::remove_cv_t<std::remove_pointer_t<decltype(typedRecord)>>;
        if (T* target = RecordOf<T>(property.Get())) {
            *target = *typedRecord;
            SetStyle(*property);
        }
    };
    if (const auto* itemStyle = dynamic_cast<const CL6ItemStyle*>(&record)) {
        copyIn(itemStyle);
    } else if (const auto* textStyle = dynamic_cast<const CTextStyle*>(&record)) {
        copyIn(textStyle);
    } else if (const auto* shadowStyle = dynamic_cast<const CShadowStyle*>(&record)) {
        copyIn(shadowStyle);
    } else if (const auto* imageStyle = dynamic_cast<const CQvImageStyle*>(&record)) {
        copyIn(imageStyle);
    } else if (const auto* boxStyle = dynamic_cast<const CBoxStyle*>(&record)) {
        copyIn(boxStyle);
    }
}

// Finds the kind from the class of the record. Box and image styles are not answered here and give
// false; they have methods of their own.
bool CL6Item::GetStyle(CStyle& style)
{
    // The two exact type tests come first because they are cheaper than the casts below, which are
    // still needed for derived classes.
    if (typeid(style) == typeid(CL6ItemStyle)) {
        return GetStyleOfKind(kPropL6ItemStyle, style);
    }
    if (typeid(style) == typeid(CTextStyle)) {
        return GetStyleOfKind(kPropTextStyle, style);
    }
    if (dynamic_cast<CL6ItemStyle*>(&style)) {
        return GetStyleOfKind(kPropL6ItemStyle, style);
    }
    if (dynamic_cast<CTextStyle*>(&style)) {
        return GetStyleOfKind(kPropTextStyle, style);
    }
    // One shadow class serves three kinds, and here it means the text shadow. GetBoxShadow and
    // GetPictureShadow read the other two.
    if (dynamic_cast<CShadowStyle*>(&style)) {
        return GetStyleOfKind(kPropTextShadow, style);
    }
    return false;
}

// True means the class of the record was recognised, even if the item cannot be edited and nothing
// changed.
bool CL6Item::SetStyle(const CStyle& style)
{
    if (dynamic_cast<const CL6ItemStyle*>(&style)) {
        SetStyleOfKind(kPropL6ItemStyle, style);
        return true;
    }
    if (dynamic_cast<const CTextStyle*>(&style)) {
        SetStyleOfKind(kPropTextStyle, style);
        return true;
    }
    if (dynamic_cast<const CShadowStyle*>(&style)) {
        SetStyleOfKind(kPropTextShadow, style);
        return true;
    }
    return false;
}

ywxl6::ILSInfo* CL6Item::GetParent()
{
    CDataUnknown* owner = GetOwner();
    return owner ? owner->AsLayoutInfo() : nullptr;
}

// Answers the id of the field behind the source, or -1, and sets out to null if there is none. A
// static item captioned by a field answers that field too, so a caller that needs a field item has
// to ask for the kind as well.
int32_t CL6Item::GetFieldDef(XPtr<XChFieldDef>* out)
{
    XObj* object = m_source.GetObject();
    XChFieldDef* fieldDef = object ? object->AsFieldDef() : nullptr;
    if (out) {
        *out = XPtr<XChFieldDef>(fieldDef);
    }
    CDataUnknown* data = fieldDef ? object->AsDataObject() : nullptr;
    return data ? data->GetId() : -1;
}

int32_t CL6Item::GetProfile(XPtr<XObj>* out)
{
    CDataUnknown* profile = Ref(kRefProfile).Get();
    // A reference to an object of another type is treated as no profile.
    if (profile && profile->GetTypeCode() != kTypeProfile) {
        profile = nullptr;
    }
    if (out) {
        *out = XPtr<XObj>(profile);
    }
    return profile ? profile->GetId() : -1;
}

void CL6Item::GetPictureShadow(CShadowStyle& style)
{
    GetStyleOfKind(kPropPictureShadow, style);
}

void CL6Item::SetPictureShadow(const CShadowStyle& style)
{
    SetStyleOfKind(kPropPictureShadow, style);
}

void CL6Item::GetImageStyle(CQvImageStyle& style)
{
    GetStyleOfKind(kPropImageStyle, style);
}

void CL6Item::SetImageStyle(const CQvImageStyle& style)
{
    SetStyleOfKind(kPropImageStyle, style);
}

// Reads the frame fields of one side, numbered 1 to 4. Any other side, or a mask without frame
// fields, gives a mask of 0. A mask of 0 on entry asks for all frame fields.
void CL6Item::GetBorder(int32_t side, CBoxStyle& style)
{
    const uint32_t wanted = style.mask ? style.mask : CBoxStyle::kAllFieldsMask;
    XPtr<XProperty> property;
    if ((wanted & kFrameFields) == 0 || side < 1 || side > 4 ||
        !CreateProperty(&property, kPropBoxStyle)) {
        style.mask = 0;
        return;
    }
    property->SetMask(wanted & kFrameFields);
    // Side 1 maps to kRefBorder1 and side 3 to kRefBorder1 + 2, so the four border references must
    // stay consecutive in the enumeration.
    FillFrom(static_cast<ERef>(kRefBorder1 + side - 1), *property);
    style = *RecordOf<CBoxStyle>(property.Get());
}

// Replaces the record of one side; the other sides keep theirs even if they shared it. A wrong
// side or a mask without frame fields changes nothing.
void CL6Item::SetBorder(int32_t side, const CBoxStyle& style)
{
    XPtr<XProperty> property;
    if ((style.mask & kFrameFields) == 0 || side < 1 || side > 4 ||
        !CreateProperty(&property, kPropBoxStyle)) {
        return;
    }
    *RecordOf<CBoxStyle>(property.Get()) = style;
    // Narrowed after the copy, because assigning the record brings the caller's full mask along
    // and the background is not part of a border.
    property->SetMask(style.mask & kFrameFields);
    const auto which = static_cast<ERef>(kRefBorder1 + side - 1);
    SetInternedProperty(property.Get(), RecordOrDefault(which), kBorderProperties[side - 1],
                        kTypeBoxFmt, kBorderGroup);
}

bool CL6Item::GetBackground(CBackgroundValue& background)
{
    // Only the background bit is asked for, and its absence in the answer means that the item has
    // none to give.
    CBoxStyle style(kBackgroundGroup);
    if (!GetStyleOfKind(kPropBoxStyle, style) || (style.mask & kBackgroundGroup) == 0) {
        return false;
    }
    background = style.background;
    return true;
}

void CL6Item::SetBackground(const CBackgroundValue& background)
{
    CBoxStyle style(kBackgroundGroup);
    style.background = background;
    SetStyleOfKind(kPropBoxStyle, style);
}

void CL6Item::GetBoxShadow(CShadowStyle& style)
{
    GetStyleOfKind(kPropBoxShadow, style);
}

void CL6Item::SetBoxShadow(const CShadowStyle& style)
{
    SetStyleOfKind(kPropBoxShadow, style);
}

// The id is a position only while the item is in a cell; elsewhere it means something different,
// so the answer is -1.
int32_t CL6Item::GetIndexInCell()
{
    return GetParentCell() ? GetId() : -1;
}

// Relies on the id being the current position. RemoveItem checks whether the cell can be edited,
// so false can also mean a refusal.
bool CL6Item::RemoveFromCell()
{
    XPtr<ywxl6::ILSCell> cell;
    return GetParentCell(&cell) && cell->RemoveItem(GetId());
}

// Chooses the text in this order: the name of the picture for a static picture item, the name of
// the field, then the plain text.
QString CL6Item::CaptionText()
{
    if (IsStatic() && (m_flags & kL6ItemPicture) && Ref(kRefPicture)) {
        QString name;
        Ref(kRefPicture)->GetDisplayName(name);
        // A picture without a name falls through to the other sources.
        if (!name.isEmpty()) {
            return name;
        }
    }
    if (XObj* object = m_source.GetObject()) {
        if (!IsFieldDefObject(object)) {
            return {};
        }
        QString name = DisplayNameOf(object);
        // A field named City reads City: as a static caption, but plain City in a field item,
        // whose colon is added by DefaultLabel.
        if (IsStatic()) {
            name += QLatin1Char(':');
        }
        return name;
    }
    QString text;
    m_source.GetString(text);
    return text;
}

// Meant for field items, where CaptionText adds no colon itself.
QString CL6Item::DefaultLabel()
{
    return CaptionText() + QLatin1Char(':');
}

void CL6Item::GetDisplayText(XVariant& out)
{
    out.SetString(CaptionText());
}

// The trailing space separates the label from the value: field City without a label of its own
// gives "City: ". With the label switched off, the text is empty and the result false.
bool CL6Item::GetLabelText(XVariant& out)
{
    if ((m_flags & kL6ItemShowLabel) == 0) {
        out.SetString(QString());
        return false;
    }
    const QString label = m_customLabel.isEmpty() ? DefaultLabel() : m_customLabel;
    out.SetString(label + QLatin1Char(' '));
    return true;
}

// Answers the default label when the item has none of its own, so an answer from here does not
// prove that a custom label is set. Static items have no label and give an empty text.
void CL6Item::GetCustomLabel(XVariant& out)
{
    if (IsStatic()) {
        out.SetString(QString());
        return;
    }
    out.SetString(m_customLabel.isEmpty() ? DefaultLabel() : m_customLabel);
}

// Null, an empty text or the default label all clear the custom label, so that the label keeps
// following the field's name. Static items ignore the call.
void CL6Item::SetCustomLabel(const QString* label)
{
    if (IsStatic() || !IsEditable()) {
        return;
    }
    QString wanted;
    // The default label is no label of the item's own: it stays cleared.
    if (label && *label != DefaultLabel()) {
        wanted = *label;
    }
    // An unchanged label returns early, so no change is recorded for it.
    if (wanted == m_customLabel) {
        return;
    }
    SetProperty(kL6ItemPropText, wanted.utf16(), static_cast<int32_t>(wanted.size()));
}

// ---- styles by kind ----

void CL6Item::FillFrom(ERef which, XProperty& property)
{
    // An item without a cacher can lack a record; the property then keeps what it has.
    CDataUnknown* record = RecordOrDefault(which);
    if (!record) {
        return;
    }
    // A record hands over its values through GetName: the variant carries the property in, and the
    // record fills that object.
    XVariant target = XVariant::InitObject(&property);
    record->GetName(target);
}

// Fills the property for one style kind. The mask is the request on entry and the answer on
// return. An unknown kind gives false with a mask of 0.
bool CL6Item::GetStyle(XProperty& property, uint8_t /*flag*/)
{
    const int32_t kind = property.GetPropId();
    // The request is saved before the mask is cleared, because the mask is reused for the answer.
    // A request of 0 becomes all bits.
    const uint32_t wanted = property.GetMask() ? property.GetMask() : ~0u;
    property.SetMask(0);
    auto allOf = [&]() { return property.GetAllFieldsMask() & wanted; };
    // Stands in for the text records a field item does not have.
    auto mergeDefaults = [&]() {
        XPtr<XProperty> defaults = DefaultsOfKind(this, kind);
        if (defaults) {
            property.Merge(defaults.Get(), wanted & defaults->GetMask());
        }
    };
    switch (kind) {
        case kPropBoxStyle:
            // The shape and frame come from the project's default box format; the borders are
            // read side by side.
            property.SetMask(allOf());
            if (CDataCacher* cacher = CacherOf(this)) {
                if (CDataUnknown* box = cacher->SharedRecord(kDefaultBoxFmt).Get()) {
                    XVariant target = XVariant::InitObject(&property);
                    box->GetName(target);
                }
            }
            // Comes after the default box format and brings in the background from the item's own
            // record.
            FillFrom(kRefBackground, property);
            return true;
        case kPropBoxShadow:
            property.SetMask(allOf());
            FillFrom(kRefShadow, property);
            return true;
        case kPropTextStyle:
            if (IsStatic()) {
                property.SetMask(allOf());
                // Font and text format are separate records that fill different fields of the same
                // text style.
                FillFrom(kRefFont, property);
                FillFrom(kRefTextFmt, property);
            } else {
                mergeDefaults();
            }
            return true;
        case kPropTextShadow:
            if (IsStatic()) {
                property.SetMask(allOf());
                FillFrom(kRefTextShadow, property);
            } else {
                mergeDefaults();
            }
            return true;
        case kPropImageStyle:
            property.SetMask(allOf());
            // Three records together make up one image style, the reverse of the split in
            // SetStyle.
            FillFrom(kRefPictureFmt, property);
            FillFrom(kRefPictureBck, property);
            FillFrom(kRefPictureFrame, property);
            return true;
        case kPropPictureShadow:
            property.SetMask(allOf());
            FillFrom(kRefPictureShadow, property);
            return true;
        case kPropL6ItemStyle: {
            CL6ItemStyle* style = RecordOf<CL6ItemStyle>(&property);
            if (!style) {
                return false;
            }
            const uint32_t fields = CL6ItemStyle::kAllFieldsMask & wanted;
            // The record's flag word carries the item's bits of the options asked for.
            uint32_t flagBits = 0;
            // Only the options asked for get into the flag word. A request for the label alone
            // yields at most the kL6ItemShowLabel bit, whatever else m_flags holds.
            for (const auto& [field, flag] : kOptionFlags) {
                if (fields & field) {
                    flagBits |= flag;
                }
            }
            style->itemFlags = m_flags & flagBits;
            if (fields & CL6ItemStyle::kMaskItemFormat) {
                style->itemFormat = XPtr<XObj>(Ref(kRefPicture).Get());
            }
            if (fields & CL6ItemStyle::kMaskItemObject1) {
                style->itemObject1 = XPtr<XObj>(Ref(kRefProfile).Get());
            }
            if (fields & CL6ItemStyle::kMaskItemObject2) {
                style->itemObject2 = XPtr<XObj>(Ref(kRefCriteria).Get());
            }
            style->mask = fields;
            return true;
        }
        default:
            return false;
    }
}

// Applies a property to the item, whose records are replaced rather than changed in place because
// other items share them. Nothing happens unless the item is in a cell that can be edited.
void CL6Item::SetStyle(XProperty& property)
{
    if (!IsEditable()) {
        return;
    }
    switch (property.GetPropId()) {
        case kPropBoxStyle: {
            // The mask is narrowed to the background for this call and then put back, so the
            // caller's property keeps its mask. Frame fields are not taken here; they are set side
            // by side through SetBorder.
            const uint32_t saved = property.GetMask();
            property.SetMask(saved & kBackgroundGroup);
            SetInternedProperty(&property, RecordOrDefault(kRefBackground), kL6ItemPropBackground,
                                kTypeBckFmt, kBackgroundGroup);
            property.SetMask(saved);
            break;
        }
        case kPropBoxShadow:
            SetInternedProperty(&property, RecordOrDefault(kRefShadow), kL6ItemPropShadow,
                                kTypeShadow, kShadowGroup);
            break;
        case kPropTextStyle:
            // Field items store no text formats, so a text style given to one has no effect. The
            // text shadow below is treated the same way.
            if (IsStatic()) {
                SetInternedProperty(&property, RecordOrDefault(kRefFont), kL6ItemPropFont,
                                    kTypeLogFont, kFontGroup);
                SetInternedProperty(&property, RecordOrDefault(kRefTextFmt), kL6ItemPropTextFmt,
                                    kTypeTextFmt, kTextFmtGroup);
            }
            break;
        case kPropTextShadow:
            if (IsStatic()) {
                SetInternedProperty(&property, RecordOrDefault(kRefTextShadow),
                                    kL6ItemPropTextShadow, kTypeShadow, kShadowGroup);
            }
            break;
        case kPropImageStyle:
            // The image style is split into its three records, each taking the fields of its own
            // mask.
            SetInternedProperty(&property, RecordOrDefault(kRefPictureFmt), kL6ItemPropPictureFmt,
                                kTypePictureFmt, CQvImageStyle::kPictureFormatMask);
            SetInternedProperty(&property, RecordOrDefault(kRefPictureBck), kL6ItemPropPictureBck,
                                kTypeBckFmt, CQvImageStyle::kBackgroundFormatMask);
            SetInternedProperty(&property, RecordOrDefault(kRefPictureFrame),
                                kL6ItemPropPictureFrame, kTypeBoxFmt,
                                CQvImageStyle::kBoxFormatMask);
            break;
        case kPropPictureShadow:
            SetInternedProperty(&property, RecordOrDefault(kRefPictureShadow),
                                kL6ItemPropPictureShadow, kTypeShadow, kShadowGroup);
            break;
        case kPropL6ItemStyle: {
            const CL6ItemStyle* style = RecordOf<CL6ItemStyle>(&property);
            if (!style) {
                break;
            }
            const uint32_t fields = style->mask;
            // Touches a flag only when the record carries its field, so options left out keep
            // their value. A flag that is not allowed is switched off even when the record asks
            // for it.
            auto take = [&](uint32_t field, uint32_t flag, bool allowed) {
                if (fields & field) {
                    const bool on = allowed && (style->itemFlags & flag) != 0;
                    m_flags = on ? (m_flags | flag) : (m_flags & ~flag);
                }
            };
            // A label belongs to a field, so a static item cannot have this flag on.
            take(CL6ItemStyle::kMaskShowLabel, kL6ItemShowLabel, m_kind == kKindField);
            take(CL6ItemStyle::kMaskOption2000, kL6ItemPicture, true);
            take(CL6ItemStyle::kMaskOption1000, kL6ItemOption1000, true);
            take(CL6ItemStyle::kMaskOption8000, kL6ItemOption8000, true);
            take(CL6ItemStyle::kMaskOption10000, kL6ItemNoSeparator, true);
            if (fields & CL6ItemStyle::kMaskItemFormat) {
                auto record = XPtr<CDataCached>::Cast(style->itemFormat.Root());
                // The picture record may belong to another project, so it is looked up again by an
                // id that is valid for this item. If there is none, the present picture stays.
                const int32_t id = IdInFactory(record, this);
                CDataCacher* cacher = CacherOf(this);
                CDataUnknown* picture =
                    cacher && id >= 0 ? cacher->FindCachedRecord(kTypePictureUrl, id) : nullptr;
                if (picture) {
                    Ref(kRefPicture) = XPtr<CDataUnknown>(picture);
                }
            }
            if (fields & CL6ItemStyle::kMaskItemObject1) {
                // A null object in the record clears the reference, which is how
                // CopyItemOptionsAcross drops a profile the target project lacks. The criteria
                // work alike.
                Ref(kRefProfile) = XPtr<CDataUnknown>::Cast(style->itemObject1.Root());
            }
            if (fields & CL6ItemStyle::kMaskItemObject2) {
                Ref(kRefCriteria) = XPtr<CDataUnknown>::Cast(style->itemObject2.Root());
            }
            break;
        }
        default:
            break;
    }
}

int32_t CL6Item::GetPropIds(const int32_t** kinds)
{
    if (kinds) {
        *kinds = kItemStyleKinds;
    }
    return static_cast<int32_t>(std::size(kItemStyleKinds));
}

// ---- data object ----

void CL6Item::OnFinalRelease()
{
    // The records and the source are let go before the base class finishes the release.
    for (XPtr<CDataUnknown>& ref : m_refs) {
        ref.ResetObjectPtr();
    }
    m_source.Clear();
    CDataUnknown::OnFinalRelease();
}

// The name of an item is its source: a text or a field definition object. CopyCellContent reads
// captions this way.
bool CL6Item::GetName(XVariant& out)
{
    out = m_source;
    return true;
}

// For static items only. A field definition is stored by its id as the caption property, anything
// else as text; both go through SetProperty.
void CL6Item::SetName(const XVariant& value)
{
    if (!IsStatic() || !IsEditable()) {
        return;
    }
    if (XObj* object = value.GetObject(); IsFieldDefObject(object)) {
        const int32_t id = object->AsDataObject() ? object->AsDataObject()->GetId() : -1;
        SetProperty(kL6ItemPropCaption, &id, 0);
        return;
    }
    QString text;
    value.GetString(text);
    SetProperty(kL6ItemPropText, text.utf16(), static_cast<int32_t>(text.size()));
}

int32_t CL6Item::SetFlags(uint32_t flags)
{
    if (flags == m_flags) {
        return 0;
    }
    if (CDataFactory* factory = GetDataFactory()) {
        // Must come before the assignment, because the old value is passed by the address of
        // m_flags.
        factory->RecordValueChange(this, kL6ItemPropFlags, &m_flags, &flags, 0, 0);
    }
    m_flags = flags;
    return 0;
}

// Points one reference at the record with the given id. Formats fall back to the project's default
// if there is no such record, while the profile and the criteria become null. The result is 0 in
// each case.
int32_t CL6Item::SetReference(ERef which, int32_t propertyId, int32_t typeCode, int32_t id)
{
    XPtr<CDataUnknown> found;
    if (CDataFactory* factory = GetDataFactory()) {
        // Types the cacher manages are looked up there. Others are searched for in the factory,
        // where a negative id means none and skips the search.
        if (CDataCacher* cacher = CacherOf(this); cacher && cacher->HasCachedType(typeCode)) {
            found = XPtr<CDataUnknown>(cacher->FindCachedRecord(typeCode, id));
        } else if (id >= 0) {
            factory->FindObject(typeCode, id, &found);
        }
        // An id that leads to an object of another type counts as not found.
        if (found && found->GetTypeCode() != typeCode) {
            found.ResetObjectPtr();
        }
    }
    // A file that names no record leaves the format the item had from construction, so that
    // every format reference holds a record.
    const bool optional = which == kRefProfile || which == kRefCriteria;
    if (!found && !optional) {
        // RecordOrDefault prefers the item's own record, so the reference is emptied for the
        // moment to make it answer the default. It is restored at once, because the comparison and
        // the change record below need the old value.
        const XPtr<CDataUnknown> saved = Ref(which);
        Ref(which).ResetObjectPtr();
        found = XPtr<CDataUnknown>(RecordOrDefault(which));
        Ref(which) = saved;
    }
    if (found == Ref(which)) {
        return 0;
    }
    if (CDataFactory* factory = GetDataFactory()) {
        // Recorded before the reference changes, so that both the old and the new object are at
        // hand.
        factory->RecordReferenceChange(this, propertyId, Ref(which).Get(), found.Get());
    }
    Ref(which) = found;
    return 0;
}

// Stores the text property, which means the caption for a static item and the custom label for a
// field item. Null gives an empty text.
int32_t CL6Item::SetText(const char16_t* text, int32_t count)
{
    QString value;
    if (text) {
        // A count of 0 or less means the text ends with a terminator. An empty QString passed by
        // SetCustomLabel arrives this way: its count is 0, and utf16 still supplies the
        // terminator.
        value = count > 0 ? QString::fromUtf16(text, count) : QString::fromUtf16(text);
    }
    if (IsStatic()) {
        QString old;
        // A source that holds a field is not a text, so setting a text equal to what it shows
        // still replaces the field.
        const bool wasText = m_source.GetString(old) && !m_source.GetObject();
        if (wasText && old == value) {
            return 0;
        }
        if (CDataFactory* factory = GetDataFactory()) {
            factory->RecordValueChange(this, kL6ItemPropText, old.utf16(), value.utf16(),
                                       static_cast<int32_t>(old.size()),
                                       static_cast<int32_t>(value.size()));
        }
        m_source.SetString(value);
        return 0;
    }
    if (value == m_customLabel) {
        return 0;
    }
    if (CDataFactory* factory = GetDataFactory()) {
        factory->RecordValueChange(this, kL6ItemPropText, m_customLabel.utf16(), value.utf16(),
                                   static_cast<int32_t>(m_customLabel.size()),
                                   static_cast<int32_t>(value.size()));
    }
    m_customLabel = value;
    return 0;
}

// Makes a static item show the name of a field. Field items ignore the property.
int32_t CL6Item::SetCaptionSource(int32_t fieldId)
{
    if (!IsStatic()) {
        return 0;
    }
    XPtr<CDataUnknown> fieldDef;
    if (CDataFactory* factory = GetDataFactory()) {
        factory->FindObject(kTypeFieldDef, fieldId, &fieldDef);
    }
    XObj* current = m_source.GetObject();
    if (fieldDef && fieldDef->GetTypeCode() == kTypeFieldDef) {
        // The same field is set already, so nothing is recorded.
        if (current == static_cast<XObj*>(fieldDef.Get())) {
            return 0;
        }
        if (CDataFactory* factory = GetDataFactory()) {
            factory->RecordReferenceChange(this, kL6ItemPropCaption,
                                           current ? current->AsDataObject() : nullptr,
                                           fieldDef.Get());
        }
        m_source.SetObject(fieldDef.Get());
        return 0;
    }
    // No such field: the item shows nothing rather than a name that no longer applies.
    m_source.SetString(QString());
    return 0;
}

// Turns a separator line of an older format into borders: side 3 of this item and side 1 of the
// next item in the cell. A missing line record, or a pattern that draws nothing, leaves both items
// alone.
void CL6Item::ApplySeparator(int32_t lineFormatId)
{
    CDataCacher* cacher = CacherOf(this);
    CDataUnknown* line = cacher ? cacher->FindCachedRecord(kTypeLineFmt, lineFormatId) : nullptr;
    XPtr<XProperty> lineStyle;
    if (!line || !CreateProperty(&lineStyle, kPropLineStyle)) {
        return;
    }
    // Only the line style is needed to tell whether the separator draws anything.
    lineStyle->SetMask(CLineStyle::kMaskStyle);
    XVariant target = XVariant::InitObject(lineStyle.Get());
    line->GetName(target);
    const CLineStyle* pattern = RecordOf<CLineStyle>(lineStyle.Get());
    // The mask is checked again after the read, because a style the record did not fill in says
    // nothing.
    if (!pattern || (lineStyle->GetMask() & CLineStyle::kMaskStyle) == 0 ||
        pattern->style == kNoLinePattern) {
        return;
    }
    CBoxStyle border(kFrameFields);
    border.frameStyle = kFrameSingleLine;
    border.lineColor = kNoColour;
    border.lineStyle = kSolidPen;
    border.pixelFrame = 0;
    // The no-separator option would contradict the new border, so it is cleared on both items.
    SetFlags(m_flags & ~kL6ItemNoSeparator);
    SetBorder(3, border);
    XPtr<ywxl6::ILSCell> cell;
    XPtr<ywxl6::ILSItem> next;
    // The id is the position, so id + 1 is the item after this one. For the last item there is
    // none, and only its own border is set.
    if (GetParentCell(&cell) && cell->GetItem(GetId() + 1, &next)) {
        if (auto* item = dynamic_cast<CL6Item*>(next.Get())) {
            item->SetFlags(item->m_flags & ~kL6ItemNoSeparator);
            item->SetBorder(1, border);
        }
    }
}

// Entry point for stored properties. Most properties carry a record or object id and go to
// SetReference with the type that id must have. Unknown properties are ignored.
int32_t CL6Item::SetPropertyById(int32_t propertyId, const void* value, int32_t extra)
{
    // Null is meaningful for the text alone, where it stands for an empty one.
    if (!value && propertyId != kL6ItemPropText) {
        return 0;
    }
    const int32_t number = value ? *static_cast<const int32_t*>(value) : 0;
    switch (propertyId) {
        // This replaces the whole flag word by its high bits. AcceptAction writes the full word
        // right after it, which brings the rest back: 0x5003 first becomes 0x5000 and then 0x5003
        // again.
        case kL6ItemPropFlagsHigh:
            return SetFlags(static_cast<uint32_t>(number) & kHighFlagsMask);
        case kL6ItemPropFlags:
            return SetFlags(static_cast<uint32_t>(number));
        case kL6ItemPropPictureFmt:
            return SetReference(kRefPictureFmt, propertyId, kTypePictureFmt, number);
        case kL6ItemPropPicture:
            return SetReference(kRefPicture, propertyId, kTypePictureUrl, number);
        case kL6ItemPropSeparator:
            // Stored as borders at once; the separator itself is not kept, and AcceptAction does
            // not write it.
            ApplySeparator(number);
            return 0;
        case kL6ItemPropTextShadow:
            return SetReference(kRefTextShadow, propertyId, kTypeShadow, number);
        case kL6ItemPropFont:
            return SetReference(kRefFont, propertyId, kTypeLogFont, number);
        case kL6ItemPropTextFmt:
            return SetReference(kRefTextFmt, propertyId, kTypeTextFmt, number);
        case kL6ItemPropText:
            return SetText(static_cast<const char16_t*>(value), extra);
        case kL6ItemPropCaption:
            return SetCaptionSource(number);
        case kL6ItemPropProfile:
            return SetReference(kRefProfile, propertyId, kTypeProfile, number);
        case kL6ItemPropBackground:
            return SetReference(kRefBackground, propertyId, kTypeBckFmt, number);
        case kL6ItemPropShadow:
            return SetReference(kRefShadow, propertyId, kTypeShadow, number);
        case kL6ItemPropBorder1:
            return SetReference(kRefBorder1, propertyId, kTypeBoxFmt, number);
        case kL6ItemPropBorder2:
            return SetReference(kRefBorder2, propertyId, kTypeBoxFmt, number);
        case kL6ItemPropBorder3:
            return SetReference(kRefBorder3, propertyId, kTypeBoxFmt, number);
        case kL6ItemPropBorder4:
            return SetReference(kRefBorder4, propertyId, kTypeBoxFmt, number);
        case kL6ItemPropPictureBck:
            return SetReference(kRefPictureBck, propertyId, kTypeBckFmt, number);
        case kL6ItemPropPictureFrame:
            return SetReference(kRefPictureFrame, propertyId, kTypeBoxFmt, number);
        case kL6ItemPropPictureShadow:
            return SetReference(kRefPictureShadow, propertyId, kTypeShadow, number);
        case kL6ItemPropCriteria:
            return SetReference(kRefCriteria, propertyId, kTypeCriteria, number);
        default:
            return 0;
    }
}

// Shows the item to an action: first the objects it refers to, then its properties, then the end
// mark. The format version decides which properties are written, so new ones need a version check
// like those here.
void CL6Item::AcceptAction(XAction& action)
{
    const int32_t* versionWord = action.GetFormatVersion();
    // An action without a version word gets the current format.
    const int32_t version = versionWord ? *versionWord : kCurrentVersion;
    const bool pictureFormats = version >= kPictureFormatsVersion;
    // The profile and the criteria have no default and are announced only if set; other references
    // fall back to the default record.
    auto announce = [&](ERef which) {
        if (CDataUnknown* record = which == kRefProfile || which == kRefCriteria
                                       ? Ref(which).Get()
                                       : RecordOrDefault(which)) {
            action.OnReference(record);
        }
    };
    XObj* sourceObject = m_source.GetObject();
    // The field behind a field item or a field caption is announced as a reference as well.
    if (CDataUnknown* object = sourceObject ? sourceObject->AsDataObject() : nullptr) {
        action.OnReference(object);
    }
    announce(kRefPicture);
    announce(kRefPictureFmt);
    // Older formats do not know these three records, so neither the references nor the ids below
    // are passed on.
    if (pictureFormats) {
        announce(kRefPictureBck);
        announce(kRefPictureFrame);
        announce(kRefPictureShadow);
    }
    if (IsStatic()) {
        announce(kRefFont);
        announce(kRefTextFmt);
        announce(kRefTextShadow);
    }
    announce(kRefProfile);
    for (ERef side : {kRefBorder1, kRefBorder2, kRefBorder3, kRefBorder4}) {
        announce(side);
    }
    announce(kRefBackground);
    announce(kRefShadow);
    announce(kRefCriteria);

    // Writes the id of the record in effect, the default included, and 0 if there is no record.
    auto idOf = [&](ERef which) {
        CDataUnknown* record = RecordOrDefault(which);
        return record ? record->GetId() : 0;
    };
    const auto flags = static_cast<int32_t>(m_flags);
    // The full word is passed under both properties. On reading, the first is cut down to its high
    // bits and the second carries everything, so their order matters.
    WriteInt(action, kL6ItemPropFlagsHigh, flags);
    WriteInt(action, kL6ItemPropFlags, flags);
    WriteInt(action, kL6ItemPropPicture, idOf(kRefPicture));
    WriteInt(action, kL6ItemPropPictureFmt, idOf(kRefPictureFmt));
    if (pictureFormats) {
        WriteInt(action, kL6ItemPropPictureBck, idOf(kRefPictureBck));
        WriteInt(action, kL6ItemPropPictureFrame, idOf(kRefPictureFrame));
        WriteInt(action, kL6ItemPropPictureShadow, idOf(kRefPictureShadow));
    }
    // Written only if criteria are set and the format knows them; a missing property leaves the
    // reference empty on reading.
    if (version >= kCriteriaVersion && Ref(kRefCriteria)) {
        WriteInt(action, kL6ItemPropCriteria, Ref(kRefCriteria)->GetId());
    }
    if (IsStatic()) {
        WriteInt(action, kL6ItemPropFont, idOf(kRefFont));
        WriteInt(action, kL6ItemPropTextFmt, idOf(kRefTextFmt));
        WriteInt(action, kL6ItemPropTextShadow, idOf(kRefTextShadow));
        if (IsFieldDefObject(sourceObject)) {
            // The name goes out as text before the field id. Read back in this order, the id then
            // replaces the text with the field.
            WriteText(action, kL6ItemPropText, DisplayNameOf(sourceObject));
            WriteInt(action, kL6ItemPropCaption, sourceObject->AsDataObject()->GetId());
        } else {
            QString text;
            m_source.GetString(text);
            WriteText(action, kL6ItemPropText, text);
        }
    } else {
        // For a field item the text property carries the custom label, which is empty while the
        // default label applies.
        WriteText(action, kL6ItemPropText, m_customLabel);
    }
    if (Ref(kRefProfile)) {
        WriteInt(action, kL6ItemPropProfile, Ref(kRefProfile)->GetId());
    }
    for (int side = 0; side < 4; ++side) {
        // Index 0 is side 1, matching the order of kBorderProperties.
        WriteInt(action, kBorderProperties[side], idOf(static_cast<ERef>(kRefBorder1 + side)));
    }
    WriteInt(action, kL6ItemPropBackground, idOf(kRefBackground));
    WriteInt(action, kL6ItemPropShadow, idOf(kRefShadow));
    action.OnProperty(XAction::kEndOfProperties, nullptr, 0);
}

// Exchanges the picture, and for static items the font and text format, for the objects the mapper
// names. Other references are not touched here.
void CL6Item::RemapReferences(XRefMapper& mapper)
{
    auto remap = [&](ERef which) {
        if (Ref(which)) {
            // Null from the mapper means there is no replacement, and the item keeps its record.
            if (XPtr<CDataUnknown> mapped = mapper.MapObject(Ref(which).Get())) {
                Ref(which) = mapped;
            }
        }
    };
    remap(kRefPicture);
    if (IsStatic()) {
        remap(kRefFont);
        remap(kRefTextFmt);
    }
}

}  // namespace ywx
