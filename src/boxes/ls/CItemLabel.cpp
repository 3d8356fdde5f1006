/*
 * Implements a row item with a fixed text, whose look is held in three cached records: font, text
 * format and shadow. The text style that callers see is one property, but it is stored in two of
 * those records, so reading fills it from both and writing splits it by field masks. Record ids
 * arrive through SetPropertyById and leave through AcceptAction, and both do nothing unless the
 * label stands in a row. Text takes its own route, because null and a length have a meaning for it
 * that they lack for the other properties.
 */
#include "boxes/ls/CItemLabel.h"

#include <iterator>

#include "boxes/ls/CBoxLayout.h"
#include "boxes/ls/CItemsRow.h"
#include "boxes/ls/LSStyleAccess.h"
#include "definitions/StyleDefaultsRegistry.h"
#include "styles/CShadowStyle.h"
#include "styles/CTextStyle.h"
#include "styles/EXProperty.h"
#include "undo/XAction.h"

namespace ywx {

namespace {

// The style kinds a label carries, in the order it lists them.
constexpr int32_t kLabelKinds[] = {kPropTextShadow, kPropTextStyle, kPropLSItemStyle,
                                   kPropItemLineStyle1, kPropItemLineStyle2};

// Field groups of the text style kept by the font and the text format, and of the shadow.
constexpr uint32_t kFontFields = 0x41;
// The font and format masks share no bit and together make 0x3FF (0x41 + 0x3BE), so each of these
// ten fields of a text style goes to exactly one of the two records. A field added to one mask
// must stay out of the other.
constexpr uint32_t kTextFormatFields = 0x3BE;
constexpr uint32_t kShadowFields = 0x3F;

// An empty pointer is written as -1, so a missing record still has a value in the output.
int32_t IdOf(const XPtr<CDataCached>& record)
{
    return record ? record->GetId() : -1;
}

void WriteInt(XAction& action, int32_t id, int32_t value)
{
    action.OnProperty(id, &value, 0);
}

}  // namespace

CItemLabel::CItemLabel(CDataUnknown* owner, int32_t id) : CLSItem(owner, id, true) {}

XPtr<CItemLabel> CItemLabel::Make(CDataUnknown* owner, int32_t id)
{
    XPtr<CItemLabel> label(new CItemLabel(owner, id));
    label->TakeDefaults();
    return label;
}

bool CItemLabel::Creator(CDataUnknown* owner, int32_t id, XPtr<CDataUnknown>& out)
{
    out = XPtr<CDataUnknown>(Make(owner, id).Get());
    return static_cast<bool>(out);
}

// One text property feeds two records: the font and the text format are both interned from it. If
// a property cannot be created, its records stay empty and the other part is still done.
void CItemLabel::TakeOwnDefaults(CDataUnknown& /*factoryObject*/)
{
    XStyleDefaultsSource* source = DefaultsSourceOf(*this);
    XPtr<XProperty> shadow;
    if (CreateProperty(&shadow, kPropTextShadow)) {
        ApplyStyleDefaults(shadow.Get(), source);
        InternValue(shadow.Get(), kTypeShadow, &m_shadow);
    }
    XPtr<XProperty> text;
    if (CreateProperty(&text, kPropTextStyle)) {
        ApplyStyleDefaults(text.Get(), source);
        InternValue(text.Get(), kTypeLogFont, &m_font);
        InternValue(text.Get(), kTypeTextFmt, &m_textFormat);
    }
}

// ---- interface ----------------------------------------------------------------------------

bool CItemLabel::IsEqual(ywxls::ILSInfo* other)
{
    auto* label = dynamic_cast<CItemLabel*>(other);
    return label && SameItem(*label);
}

bool CItemLabel::AssignFrom(ywxls::ILSInfo* other)
{
    auto* label = dynamic_cast<CItemLabel*>(other);
    return label && CopyItem(*label);
}

bool CItemLabel::SameItem(CLSItem& other)
{
    if (other.GetTypeCode() != kTypeItemLabel) {
        return false;
    }
    auto& label = static_cast<CItemLabel&>(other);
    // The cheap identity test comes first. After the common part, the three records are compared
    // as held pointers, without reading their fields, and the text by its content.
    return &label == this ||
           (SameCommon(label) && m_shadow == label.m_shadow && m_font == label.m_font &&
            m_textFormat == label.m_textFormat && m_text == label.m_text);
}

bool CItemLabel::CopyItem(CLSItem& other)
{
    if (other.GetTypeCode() != kTypeItemLabel) {
        return false;
    }
    auto& label = static_cast<CItemLabel&>(other);
    if (&label != this) {
        CopyCommon(label);
        // The records are shared with the source label, not duplicated: both labels hold the same
        // cached objects afterwards.
        m_shadow = label.m_shadow;
        m_font = label.m_font;
        m_textFormat = label.m_textFormat;
        m_text = label.m_text;
        NoteLayoutContentChanged(this);
    }
    return true;
}

void CItemLabel::GetText(XVariant& out)
{
    out.Clear();
    out.SetString(m_text);
}

bool CItemLabel::GetTextShadow(CShadowStyle& style)
{
    return GetStyleRecord(*this, kPropTextShadow, style);
}

bool CItemLabel::GetTextStyle(CTextStyle& style)
{
    return GetStyleRecord(*this, kPropTextStyle, style);
}

// ---- styles -------------------------------------------------------------------------------

bool CItemLabel::GetOwnStyle(XProperty& property, uint32_t wanted)
{
    switch (property.GetPropId()) {
        case kPropTextStyle:
            // The mask is set before the fills and again after them, so the property ends up with
            // just the wanted fields marked, whatever filling did to the mask. Both records are
            // read into the same property and complement each other.
            property.SetMask(wanted & CTextStyle::kAllFieldsMask);
            FillFromRecord(m_font.Get(), property);
            FillFromRecord(m_textFormat.Get(), property);
            property.SetMask(wanted & CTextStyle::kAllFieldsMask);
            return true;
        case kPropTextShadow:
            property.SetMask(wanted & CShadowStyle::kAllFieldsMask);
            FillFromRecord(m_shadow.Get(), property);
            property.SetMask(wanted & CShadowStyle::kAllFieldsMask);
            return true;
        default:
            return false;
    }
}

void CItemLabel::SetOwnStyle(XProperty& property)
{
    switch (property.GetPropId()) {
        case kPropTextStyle:
            // A text style is stored in two steps, each with its own property id, record type and
            // field mask. A change that touches just the font fields therefore concerns the font
            // record, and the format keeps its own fields.
            SetInternedProperty(&property, m_font.Get(), kLSLabelPropFont, kTypeLogFont,
                                kFontFields);
            SetInternedProperty(&property, m_textFormat.Get(), kLSLabelPropTextFmt, kTypeTextFmt,
                                kTextFormatFields);
            break;
        case kPropTextShadow:
            SetInternedProperty(&property, m_shadow.Get(), kLSLabelPropShadow, kTypeShadow,
                                kShadowFields);
            break;
        default:
            break;
    }
}

int32_t CItemLabel::GetPropIds(const int32_t** kinds)
{
    if (kinds) {
        *kinds = kLabelKinds;
    }
    return static_cast<int32_t>(std::size(kLabelKinds));
}

// ---- data object --------------------------------------------------------------------------

bool CItemLabel::GetName(XVariant& out)
{
    out.Clear();
    out.SetString(m_text);
    return true;
}

void CItemLabel::SetName(const XVariant& value)
{
    // A label outside a row or in a frozen layout keeps its text; free labels are given theirs by
    // SetTextDirectly.
    if (!ParentItemsRow() || IsFrozen()) {
        return;
    }
    // A value that is not text empties the label instead of being converted or refused: the
    // integer 5 gives an empty text, not "5".
    m_text = value.Kind() == kVarText ? value.Text() : QString();
    NoteLayoutContentChanged(this);
}

// A positive extra is the length in UTF-16 units, so "Total" with 3 gives "Tot". Zero or a
// negative extra reads up to the terminating zero, which must then be there. Null empties the
// text.
void CItemLabel::SetText(const char16_t* text, int32_t extra)
{
    if (!text) {
        m_text.clear();
    } else if (extra > 0) {
        m_text = QString::fromUtf16(text, extra);
    } else {
        m_text = QString::fromUtf16(text);
    }
}

int32_t CItemLabel::SetPropertyById(int32_t propertyId, const void* value, int32_t extra)
{
    if (!ParentItemsRow()) {
        return 0;
    }
    // Text is handled ahead of the null check because null is a valid value here and clears the
    // label, whereas for the other properties it goes to the base class.
    if (propertyId == kLSLabelPropText) {
        SetText(static_cast<const char16_t*>(value), extra);
        NoteLayoutContentChanged(this);
        return 0;
    }
    if (!value) {
        return CDataUnknown::SetPropertyById(propertyId, value, extra);
    }
    // Reading is put off until the case is known: the weight is one byte and the pair is read by
    // SetPair, so an integer cannot be loaded up front.
    const auto number = [value] { return LoadPropertyValue<int32_t>(value); };
    switch (propertyId) {
        case kLSItemPropWeight:
            SetWeight(LoadPropertyValue<int8_t>(value));
            break;
        case kLSItemPropLine1:
            SetCachedRecord(m_line1, kTypeLineFmt, number());
            break;
        case kLSItemPropLine2:
            SetCachedRecord(m_line2, kTypeLineFmt, number());
            break;
        case kLSLabelPropShadow:
            SetCachedRecord(m_shadow, kTypeShadow, number());
            break;
        case kLSLabelPropFont:
            SetCachedRecord(m_font, kTypeLogFont, number());
            break;
        case kLSLabelPropTextFmt:
            SetCachedRecord(m_textFormat, kTypeTextFmt, number());
            break;
        case kLSLabelPropFlags:
            // The flags travel as a signed integer and are cast back here, which keeps all 32
            // bits.
            m_flags = static_cast<uint32_t>(number());
            break;
        case kLSLabelPropPair:
            SetPair(value);
            break;
        case kLSLabelPropPictureObject:
            SetPictureObject(number());
            break;
        case kLSLabelPropPictureInt:
            SetPictureInt(number());
            break;
        default:
            return CDataUnknown::SetPropertyById(propertyId, value, extra);
    }
    NoteLayoutContentChanged(this);
    return 0;
}

void CItemLabel::AcceptAction(XAction& action)
{
    if (!ParentItemsRow()) {
        return;
    }
    // Reports the objects in use before the ids that name them, and skips empty ones, although
    // their ids are still written as -1 below.
    for (CDataCached* record :
         {m_line1.Get(), m_line2.Get(), m_font.Get(), m_textFormat.Get(), m_shadow.Get()}) {
        if (record) {
            action.OnReference(record);
        }
    }
    XObj* picture = m_picture.GetObject();
    if (CDataUnknown* object = picture ? picture->AsDataObject() : nullptr) {
        action.OnReference(object);
    }
    WriteInt(action, kLSItemPropLine1, IdOf(m_line1));
    WriteInt(action, kLSItemPropLine2, IdOf(m_line2));
    WriteInt(action, kLSLabelPropFont, IdOf(m_font));
    WriteInt(action, kLSLabelPropTextFmt, IdOf(m_textFormat));
    WriteInt(action, kLSLabelPropShadow, IdOf(m_shadow));
    WriteWeight(action);
    // An empty text is not written at all, which suits a reader that starts from a new label,
    // since its text is empty already. Otherwise the length goes along, so SetText does not have
    // to look for a terminating zero.
    if (!m_text.isEmpty()) {
        action.OnProperty(kLSLabelPropText, m_text.utf16(), static_cast<int32_t>(m_text.size()));
    }
    const double pair[2] = {m_pair.first, m_pair.second};
    action.OnProperty(kLSLabelPropPair, pair, 2);
    // The object form of the picture wins over the integer form, and a label without a picture
    // writes neither.
    if (PictureObjectId() >= 0) {
        WriteInt(action, kLSLabelPropPictureObject, PictureObjectId());
    } else if (m_picture.Kind() == kVarInt) {
        WriteInt(action, kLSLabelPropPictureInt, m_picture.GetInt());
    }
    WriteInt(action, kLSLabelPropFlags, static_cast<int32_t>(m_flags));
    action.OnProperty(XAction::kEndOfProperties, nullptr, 0);
}

void CItemLabel::OnFinalRelease()
{
    // The label lets go of its own records before the base class releases the common ones.
    m_shadow.ResetObjectPtr();
    m_font.ResetObjectPtr();
    m_textFormat.ResetObjectPtr();
    CLSItem::OnFinalRelease();
}

}  // namespace ywx
