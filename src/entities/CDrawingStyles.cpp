/*
 * Reads and writes a drawing's styles, translating between style properties and up to six records
 * kept in slots A to F. What a slot holds depends on the drawing kind: slot A is a line's start
 * arrow but a box's or picture's shadow, so the reading and writing branches for a kind must name
 * the same slots. The typed getters go through FillRecord into GetStyle, while SetStyle stores
 * most fields through InternInto, which completes a partial style when a slot is empty. Kinds with
 * formatted text also carry formatting inside m_text, so their text style is worked out by loading
 * that text into the XRichText service. Kind, flags, bounds and texts are members rather than slot
 * records and are mostly written through SetPropertyById.
 */
#include <algorithm>
#include <cmath>

#include <tuple>
#include "core/CProject.h"
#include "core/ProjectDates.h"
#include "core/XCommand.h"
#include "core/XStyleDefaultsSource.h"
#include "definitions/StyleDefaultsRegistry.h"
#include "entities/CDrawing.h"
#include "model/ModelSupport.h"
#include "model/XChart.h"
#include "styles/CBoxStyle.h"
#include "styles/CDateTimeStyle.h"
#include "styles/CDrawingStyle.h"
#include "styles/CLineLabelStyle.h"
#include "styles/CLineStyle.h"
#include "styles/CQvImageStyle.h"
#include "styles/CShadowStyle.h"
#include "styles/CTextStyle.h"
#include "styles/EXProperty.h"
#include "styles/IPUPicture.h"
#include "styles/PropertyFields.h"
#include "styles/XPropT.h"
#include "text/XRichText.h"
#include "undo/CreateLabel.h"
#include "util/IQvImage.h"
#include "util/XLocaleInfo.h"

namespace ywx {

namespace {

constexpr uint32_t kShadowFields = 0x3F;
// Leaves out bit 0x02 of the low six. The background is read and stored separately in slot B,
// while these fields go to slot C.
constexpr uint32_t kBoxFormatFields = 0x3D;
// The font and text format masks do not overlap and together make 0x3FF. A text style is therefore
// split between slots E and F with no field going to both; a new text field has to be added to
// exactly one of them.
constexpr uint32_t kFontFields = 0x41;
constexpr uint32_t kTextFormatFields = 0x3BE;
constexpr uint32_t kLinePenFields = 0x0F;
constexpr uint32_t kLineUsedFields = 63;
constexpr uint32_t kLabelUsedFields = 3;
constexpr uint32_t kImageUsedFields = 0x1F6;
constexpr uint32_t kImagePictureFields = 0x104;
// Adds 0x02 and 0x08 to the fields a caller can set (0x104). An empty slot F is completed over
// this wider set, so those two come from the defaults.
constexpr uint32_t kImagePictureRecordFields = 0x10E;
constexpr uint32_t kImageBoxFields = 0xF0;
constexpr uint32_t kBoundsFields = 0xF0;
// The vertical bits of a text alignment. In formatted text kinds they come from the drawing's own
// record, whereas the horizontal bits below (0x06) come from the text.
constexpr uint32_t kTextFlagBits34 = 0x18;
constexpr uint32_t kTextFlagBits12 = 0x06;
// A comment's box always draws its shape as this.
constexpr int32_t kCommentShape = 100;
constexpr uint32_t kPlainBackgroundFlags = 128;
constexpr uint8_t kImageAlignCentered = 30;
constexpr int32_t kImageModeRect = 0;
constexpr int32_t kImageModeScaled = 1;
// The low byte of m_flags holds two separate four-bit codes, and the high one is handed out
// unshifted. With m_flags 0x0C35, flagsLow is 0x05, flagsHigh is 0x30, and bits 10 and 11 are both
// on.
constexpr int32_t kFlagCodeLow = 0x0F;
constexpr int32_t kFlagCodeHigh = 0xF0;
constexpr int kFlag10Shift = 10;
constexpr int kFlag11Shift = 11;
constexpr double kPercent = 100.0;
constexpr int32_t kLineLabelBinding = 4096;

// The kinds that have a text style and a text shadow, and so use slots D, E and F for text. A kind
// accepted by IsRichTextKind must be accepted here too, since the text branches test this first.
bool InTextGroup(int32_t kind)
{
    return kind == kDrawingTextBox || kind == kDrawingRichTextBox || kind == kDrawingDateBox ||
           kind == kDrawingComment || kind == kDrawingLineLabel;
}

// The kinds whose m_text carries its own formatting. The other text kinds take their whole look
// from slots E and F.
bool IsRichTextKind(int32_t kind)
{
    return kind == kDrawingRichTextBox || kind == kDrawingComment || kind == kDrawingLineLabel;
}

// Fills a caller's record through a property of its kind, as the drawing interface hands out
// its styles.
template <class T, int Kind>
bool FillRecord(CDataUnknown& object, T& record)
{
    // The record's mask is the request, and zero asks for everything because GetStyle treats it
    // so. GetStyle then replaces the mask with what it delivered, and that result is copied back
    // to the caller.
    XPropAuto<CPropT<T, Kind>> property(record.mask);
    if (!object.GetStyle(property, 0)) {
        // A caller that ignores the return value still sees that no field was filled.
        record.mask = 0;
        return false;
    }
    record.CopyFrom(property.GetRecord());
    return true;
}

}  // namespace

// ---- The drawing interface's style getters ----

bool CDrawing::GetDrawingStyle(CDrawingStyle& style)
{
    return FillRecord<CDrawingStyle, kPropDrawingStyle>(*this, style);
}
bool CDrawing::GetLineShadowStyle(CShadowStyle& style)
{
    return FillRecord<CShadowStyle, kPropLineShadow>(*this, style);
}
bool CDrawing::GetLineStyle(CLineStyle& style)
{
    return FillRecord<CLineStyle, kPropLineStyle>(*this, style);
}
bool CDrawing::GetBoxShadowStyle(CShadowStyle& style)
{
    return FillRecord<CShadowStyle, kPropBoxShadow>(*this, style);
}
bool CDrawing::GetBoxStyle(CBoxStyle& style)
{
    return FillRecord<CBoxStyle, kPropBoxStyle>(*this, style);
}
bool CDrawing::GetTextShadowStyle(CShadowStyle& style)
{
    return FillRecord<CShadowStyle, kPropTextShadow>(*this, style);
}
bool CDrawing::GetTextStyle(CTextStyle& style)
{
    return FillRecord<CTextStyle, kPropTextStyle>(*this, style);
}
bool CDrawing::GetPictureShadowStyle(CShadowStyle& style)
{
    return FillRecord<CShadowStyle, kPropPictureShadow>(*this, style);
}
bool CDrawing::GetImageStyle(CQvImageStyle& style)
{
    return FillRecord<CQvImageStyle, kPropImageStyle>(*this, style);
}
bool CDrawing::GetDateTimeStyle(CDateTimeStyle& style)
{
    return FillRecord<CDateTimeStyle, kPropDateTimeFormat>(*this, style);
}

// Reads slots E and F directly and ignores formatting inside m_text, unlike GetTextStyle. It must
// not be routed through GetStyle: for formatted text kinds, GetStyle calls GetRichTextStyle, which
// calls this method, and the two would recurse without end.
bool CDrawing::GetStoredTextStyle(CTextStyle& style)
{
    if (!InTextGroup(m_kind)) {
        style.mask = 0;
        return false;
    }
    // A zero mask asks for all fields here as well; the expansion is repeated because this path
    // bypasses GetStyle.
    const uint32_t asked = style.mask ? style.mask : CTextStyle::kAllFieldsMask;
    XPropAuto<CPropT<CTextStyle, kPropTextStyle>> property(0);
    ExportRecordFields(Slot(kSlotE), property, asked & kFontFields);
    ExportRecordFields(Slot(kSlotF), property, asked & kTextFormatFields);
    style.CopyFrom(property.GetRecord());
    return true;
}

// ---- Texts ----

bool CDrawing::GetRichText(XVariant& out, int32_t option)
{
    return TextOut(out, option, true);
}

bool CDrawing::GetPlainText(XVariant& out, int32_t option)
{
    return TextOut(out, option, false);
}

// Both public text getters end here. The text is loaded into the service with the stored style,
// then read back either as formatted text or as plain text. A kind without text clears the output
// and returns false.
bool CDrawing::TextOut(XVariant& out, int32_t /*option*/, bool rich)
{
    XRichText& service = DrawingRichText();
    CTextStyle style(CTextStyle::kAllFieldsMask);
    const auto result = [&](const QString& text, bool load) {
        if (load) {
            // These two kinds supply unformatted text, so the style has to come along with it. The
            // other kinds supply formatted text, for which the stored style is the base.
            if (m_kind == kDrawingTextBox || m_kind == kDrawingDateBox) {
                service.SetText(text, style);
            } else {
                service.SetFormattedText(style, text, nullptr);
            }
        }
        QString made;
        if (rich) {
            CTextStyle read(0);
            service.GetRtf(read, made);
        } else {
            service.GetPlainText(made);
        }
        out.SetString(made);
    };
    switch (m_kind) {
        case kDrawingTextBox:
            // An empty text box still counts as success, but the output stays as the caller passed
            // it. The date box below instead writes an empty string when it has no text.
            if (!m_text.isEmpty()) {
                GetStoredTextStyle(style);
                result(m_text, true);
            }
            return true;
        case kDrawingDateBox: {
            QString text;
            double date = 0;
            XProject* project = ProjectOf(this);
            // m_number selects which project date is shown. If there is no project, date or locale
            // service, the text stays empty and the empty branch below handles it.
            if (project && GetProjectDate(*project, m_number, date)) {
                XPropAuto<CPropT<CDateTimeStyle, kPropDateTimeFormat>> format(
                    CDateTimeStyle::kMaskFormat);
                // Only the format field is requested, which brings back m_dateFormat.
                GetStyle(format, 0);
                QString pattern;
                format.format.GetString(pattern);
                XProject* host = ProjectOf(this);
                XIFHolder* services = host ? host->GetApplicationServices() : nullptr;
                XLocaleInfo* formats = services ? services->GetLocaleInfoIf() : nullptr;
                if (formats) {
                    formats->FormatDate(text, date, pattern);
                }
            }
            if (!text.isEmpty()) {
                GetStoredTextStyle(style);
                result(text, true);
            } else {
                out.SetString(text);
            }
            return true;
        }
        case kDrawingRichTextBox:
        case kDrawingComment:
        case kDrawingLineLabel:
            GetStoredTextStyle(style);
            result(m_text, true);
            return true;
        default:
            out.Clear();
            return false;
    }
}

// Stores the given fields of a style as the record of one slot. A filled slot, or a style with
// none of these fields, is passed straight on with the present holder. An empty slot first gets a
// full style: defaults, then the caller's fields on top. For example, a shadow given with mask
// 0x01 for an empty slot is stored with all of 0x3F, one field from the caller and five from the
// defaults.
void CDrawing::InternInto(XProperty& property, int slot, int32_t propertyId, int32_t typeCode,
                          uint32_t fields)
{
    CDataUnknown* holder = Slot(slot);
    if (holder || (property.GetMask() & fields) == 0) {
        SetInternedProperty(&property, holder, propertyId, typeCode, fields);
        return;
    }
    // Records take whole styles only: an empty slot is completed from the kind's defaults.
    XPtr<XProperty> complete;
    if (!CreateProperty(&complete, property.GetPropId())) {
        // Without a property of this kind there is nothing to complete, so the slot stays empty
        // and the edit is dropped silently.
        return;
    }
    CDataFactory* factory = GetDataFactory();
    ApplyStyleDefaults(
        complete.Get(),
        factory ? dynamic_cast<XStyleDefaultsSource*>(factory->GetOwnerInterface()) : nullptr);
    // The merge has to follow the defaults, otherwise they would overwrite what the caller asked
    // for. The mask is then widened so that the defaulted fields are stored too.
    complete->Merge(&property, property.GetMask());
    complete->SetMask(complete->GetMask() | fields);
    SetInternedProperty(complete.Get(), nullptr, propertyId, typeCode, fields);
}

void CDrawing::InternText(XProperty& property)
{
    // Whole records: the fields a text style leaves out keep the held record's values (an
    // interned text format or font refuses a partial record, and that refusal fails the edit).
    InternInto(property, kSlotE, kDrawingPropSlotE, kTypeLogFont, kFontFields);
    InternInto(property, kSlotF, kDrawingPropSlotF, kTypeTextFmt, kTextFormatFields);
}

// ---- GetStyle ----

bool CDrawing::GetStyle(XProperty& property, uint8_t /*flag*/)
{
    const int kind = property.GetPropId();
    // The request has to be saved before the mask is cleared, because the same mask reports the
    // result. Clearing comes before the switch so that early returns do not leave old bits behind.
    uint32_t asked = property.GetMask();
    if (asked == 0) {
        asked = ~0U;
    }
    property.SetMask(0);
    property.ClearFieldMask(~0U);
    // A range test, so it depends on the order of the kind values: a kind placed between these two
    // gains a box style and a box shadow.
    const bool boxGroup = m_kind >= kDrawingShape && m_kind <= kDrawingLineLabel;
    const bool line = m_kind == kDrawingLine;
    switch (kind) {
        case kPropBoxStyle: {
            auto* style = RecordOf<CBoxStyle>(property);
            if (!boxGroup || !style) {
                return false;
            }
            const uint32_t fields = asked & CBoxStyle::kAllFieldsMask;
            ExportRecordFields(Slot(kSlotB), property, fields & CBoxStyle::kMaskBackground);
            ExportRecordFields(Slot(kSlotC), property, fields & kBoxFormatFields);
            if ((style->mask & CBoxStyle::kMaskBackground) &&
                (style->background.kind == CBackgroundValue::kNone ||
                 style->background.kind == CBackgroundValue::kSimpleColor)) {
                // For no background or a plain colour, the flags from the record are replaced by
                // this fixed value. Other background kinds keep theirs.
                style->background.flags = kPlainBackgroundFlags;
            }
            SetDefinedFields(property, CBoxStyle::kAllFieldsMask);
            if (m_kind == kDrawingComment) {
                // The shape of a comment is fixed by SetStyle, so it is withdrawn from the fields
                // reported as defined.
                property.ClearFieldMask(CBoxStyle::kMaskShape);
            }
            return true;
        }
        case kPropBoxShadow:
        case kPropLineShadow:
        case kPropTextShadow:
        case kPropPictureShadow: {
            // Each shadow property fits only certain kinds. A text drawing in the box range has
            // two shadows at once, which is why the text shadow needs a slot of its own.
            const bool fits = (kind == kPropBoxShadow && boxGroup) ||
                              (kind == kPropLineShadow && line) ||
                              (kind == kPropTextShadow && InTextGroup(m_kind)) ||
                              (kind == kPropPictureShadow && m_kind == kDrawingPicture);
            if (!fits || !RecordOf<CShadowStyle>(property)) {
                return false;
            }
            // Slot A is already taken when these two are asked for: it holds the start arrow on a
            // line and the box shadow on a text drawing. Their shadow therefore lives in slot D.
            const bool slotD = kind == kPropLineShadow || kind == kPropTextShadow;
            ExportRecordFields(Slot(slotD ? kSlotD : kSlotA), property, asked & kShadowFields);
            SetDefinedFields(property, kShadowFields);
            return true;
        }
        case kPropLineStyle: {
            auto* style = RecordOf<CLineStyle>(property);
            if (!line || !style) {
                return false;
            }
            ExportRecordFields(Slot(kSlotA), property, asked & CLineStyle::kMaskStartArrow);
            ExportRecordFields(Slot(kSlotB), property, asked & CLineStyle::kMaskEndArrow);
            ExportRecordFields(Slot(kSlotC), property, asked & kLinePenFields);
            if (asked & CLineStyle::kMaskLineMode) {
                style->lineMode = 0;
            }
            // The mask is assigned rather than extended, so it names every known field that was
            // asked for, including ones whose slot gave no value.
            style->mask = asked & CLineStyle::kAllFieldsMask;
            SetDefinedFields(property, kLineUsedFields);
            return true;
        }
        case kPropTextStyle: {
            if (!InTextGroup(m_kind) || !RecordOf<CTextStyle>(property)) {
                return false;
            }
            if (IsRichTextKind(m_kind)) {
                // The records alone are not enough here, because formatting inside the text can
                // override them.
                return GetRichTextStyle(property, asked);
            }
            ExportRecordFields(Slot(kSlotE), property, asked & kFontFields);
            ExportRecordFields(Slot(kSlotF), property, asked & kTextFormatFields);
            SetDefinedFields(property, CTextStyle::kAllFieldsMask);
            return true;
        }
        case kPropImageStyle:
            return m_kind == kDrawingPicture && RecordOf<CQvImageStyle>(property) &&
                   GetImageStyleFields(property, asked);
        case kPropDrawingStyle:
            return RecordOf<CDrawingStyle>(property) && GetDrawingStyleFields(property, asked);
        case kPropDateTimeFormat: {
            auto* style = RecordOf<CDateTimeStyle>(property);
            if (m_kind != kDrawingDateBox || !style) {
                return false;
            }
            if (asked & CDateTimeStyle::kMaskFormat) {
                style->format.SetString(m_dateFormat);
                style->mask |= CDateTimeStyle::kMaskFormat;
            }
            SetDefinedFields(property, CDateTimeStyle::kAllFieldsMask);
            return true;
        }
        case kPropLineLabelStyle:
            return line && RecordOf<CLineLabelStyle>(property) &&
                   GetLineLabelFields(property, asked);
        default:
            return false;
    }
}

// Works out the text style of a formatted text by loading it over the stored style and asking the
// service for its common format. Vertical alignment and word wrap belong to the drawing, so these
// are taken from the stored record instead.
bool CDrawing::GetRichTextStyle(XProperty& property, uint32_t asked)
{
    auto* style = RecordOf<CTextStyle>(property);
    const uint32_t fields = asked & CTextStyle::kAllFieldsMask;
    CTextStyle stored(CTextStyle::kAllFieldsMask);
    GetStoredTextStyle(stored);
    XRichText& service = DrawingRichText();
    service.SetFormattedText(stored, m_text, nullptr);
    CTextStyle read(0);
    service.GetCommonFormat(read);
    const uint32_t align = read.mask & CTextStyle::kMaskAlign;
    const int32_t readAlign = read.align;
    style->CopyFrom(read);
    style->mask = read.mask & fields;
    if (fields & CTextStyle::kMaskAlign) {
        // The vertical part of the alignment is the drawing's own; the horizontal, the text's.
        style->align = static_cast<int32_t>((stored.align & kTextFlagBits34) |
                                            (align ? (readAlign & kTextFlagBits12) : 0));
        style->mask |= CTextStyle::kMaskAlign;
    }
    if (fields & CTextStyle::kMaskWordWrap) {
        style->wordWrap = stored.wordWrap;
        // The bit is copied together with the value, so word wrap is reported only when the stored
        // record supplied it.
        style->mask = (style->mask & ~static_cast<uint32_t>(CTextStyle::kMaskWordWrap)) |
                      (stored.mask & CTextStyle::kMaskWordWrap);
    }
    SetDefinedFields(property, CTextStyle::kAllFieldsMask);
    return true;
}

// Builds a picture's image style from three sources: the drawing's own box style, the picture
// record in slot F, and a placement derived from the bounds.
bool CDrawing::GetImageStyleFields(XProperty& property, uint32_t asked)
{
    auto* style = RecordOf<CQvImageStyle>(property);
    if (asked & kImageBoxFields) {
        XPropAuto<CPropT<CBoxStyle, kPropBoxStyle>> box(0);
        GetStyle(box, 0);
        // A field is handed over only if the caller asked for it and the box style really
        // delivered it; otherwise its bit stays off and the caller's value is untouched.
        const auto copy = [&](uint32_t imageBit, uint32_t boxBit, auto&& assign) {
            if ((asked & imageBit) && (box.mask & boxBit)) {
                assign();
                style->mask |= imageBit;
            }
        };
        copy(CQvImageStyle::kMaskFrameStyle, CBoxStyle::kMaskFrameStyle,
             [&] { style->frameStyle = box.frameStyle; });
        copy(CQvImageStyle::kMaskLineColor, CBoxStyle::kMaskLineColor,
             [&] { style->lineColor = box.lineColor; });
        copy(CQvImageStyle::kMaskLineStyle, CBoxStyle::kMaskLineStyle,
             [&] { style->lineStyle = box.lineStyle; });
        copy(CQvImageStyle::kMaskBackground, CBoxStyle::kMaskBackground,
             [&] { style->background = box.background; });
    }
    ExportRecordFields(Slot(kSlotF), property, asked & kImagePictureFields);
    if (asked & CQvImageStyle::kMaskPlacement) {
        style->sizeMode = kImageModeRect;
        // The frame is relative to the drawing, so only the size matters. Bounds from (2,1) to
        // (5,3) give a frame from (0,0) to (3,2). SetImageStyleFields reads rectangle mode the
        // same way, so writing back a style just read keeps the size.
        style->frame = CQuadD{0, 0, m_bounds.right - m_bounds.left, m_bounds.bottom - m_bounds.top};
        style->mask |= CQvImageStyle::kMaskPlacement;
    }
    if (asked & CQvImageStyle::kMaskAlign) {
        style->align = kImageAlignCentered;
        style->mask |= CQvImageStyle::kMaskAlign;
    }
    SetDefinedFields(property, kImageUsedFields);
    return true;
}

// Gives the image's own size. Both outputs are zeroed first, and false comes back when there is no
// picture object, no image, or no size to be had from it.
bool CDrawing::NaturalPictureSize(double& width, double& height)
{
    width = 0;
    height = 0;
    auto* picture = m_object ? dynamic_cast<ywxpu::IPUPicture*>(m_object.Get()) : nullptr;
    IQvImage* image = picture ? picture->GetImage() : nullptr;
    return image && image->GetSizeInches(width, height);
}

// Answers from the drawing's members instead of slot records, apart from one picture switch in
// slot F that affects the bounds.
bool CDrawing::GetDrawingStyleFields(XProperty& property, uint32_t asked)
{
    auto* style = RecordOf<CDrawingStyle>(property);
    uint32_t mask = 0;
    if (asked & CDrawingStyle::kMaskDrawingKind) {
        style->drawingKind = m_kind;
        mask |= CDrawingStyle::kMaskDrawingKind;
    }
    if (asked & CDrawingStyle::kMaskFlagsLow) {
        style->flagsLow = m_flags & kFlagCodeLow;
        mask |= CDrawingStyle::kMaskFlagsLow;
    }
    if (asked & CDrawingStyle::kMaskFlagsHigh) {
        style->flagsHigh = m_flags & kFlagCodeHigh;
        mask |= CDrawingStyle::kMaskFlagsHigh;
    }
    if (asked & CDrawingStyle::kMaskAnchor) {
        GetAnchorFields(property);
        mask |= CDrawingStyle::kMaskAnchor;
    }
    if (asked & kBoundsFields) {
        CDRect bounds = m_bounds;
        double w = 0;
        double h = 0;
        XPropAuto<CPropT<CQvImageStyle, kPropImageStyle>> image(0x6);
        ExportRecordFields(Slot(kSlotF), image, 0x4);
        // A picture that keeps its proportions keeps the drawing's area in the picture's shape.
        if (m_kind == kDrawingPicture && (image.mask & CQvImageStyle::kMaskImageSwitch1) &&
            image.imageSwitch1 && NaturalPictureSize(w, h) && w > 0 && h > 0) {
            // Keeps the left top corner and the area but takes the picture's proportions. An 8 by
            // 2 drawing with a 2 by 2 picture has area 16, so the scale is sqrt(16 / 4) = 2 and
            // the reported size is 4 by 4. Only the local copy changes; m_bounds stays as stored.
            const double area = (bounds.right - bounds.left) * (bounds.bottom - bounds.top);
            const double scale = std::sqrt(std::abs(area) / (w * h));
            bounds.right = bounds.left + w * scale;
            bounds.bottom = bounds.top + h * scale;
        }
        const std::pair<uint32_t, std::pair<double*, double>> edges[] = {
            {CDrawingStyle::kMaskTop, {&style->top, bounds.top}},
            {CDrawingStyle::kMaskLeft, {&style->left, bounds.left}},
            {CDrawingStyle::kMaskRight, {&style->right, bounds.right}},
            {CDrawingStyle::kMaskBottom, {&style->bottom, bounds.bottom}},
        };
        for (const auto& [bit, edge] : edges) {
            if (asked & bit) {
                *edge.first = edge.second;
                mask |= bit;
            }
        }
    }
    if (asked & CDrawingStyle::kMaskFlag10) {
        style->flag10 = static_cast<uint8_t>((m_flags >> kFlag10Shift) & 1);
        mask |= CDrawingStyle::kMaskFlag10;
    }
    if (asked & CDrawingStyle::kMaskFlag11) {
        style->flag11 = static_cast<uint8_t>((m_flags >> kFlag11Shift) & 1);
        mask |= CDrawingStyle::kMaskFlag11;
    }
    if (asked & CDrawingStyle::kMaskText1) {
        style->text1.SetString(m_text1);
        mask |= CDrawingStyle::kMaskText1;
    }
    if (asked & CDrawingStyle::kMaskText2) {
        style->text2.SetString(m_text2);
        mask |= CDrawingStyle::kMaskText2;
    }
    // The mask is assigned, so the list gathered here decides what is reported, whatever
    // GetAnchorFields may have left in the record.
    style->mask = mask;
    SetDefinedFields(property, CDrawingStyle::kAllFieldsMask);
    return true;
}

// Returns the first line label in the order of BoundDrawings, or null. Reading, changing and
// deleting a label all go through this, so they act on the same one when several are bound.
CDrawing* CDrawing::FirstLabel()
{
    for (XChDrawing* bound : BoundDrawings()) {
        auto* label = dynamic_cast<CDrawing*>(bound);
        if (label && label->m_kind == kDrawingLineLabel) {
            return label;
        }
    }
    return nullptr;
}

bool CDrawing::GetLineLabelFields(XProperty& property, uint32_t asked)
{
    auto* style = RecordOf<CLineLabelStyle>(property);
    CDrawing* label = FirstLabel();
    if (asked & CLineLabelStyle::kMaskHasLabel) {
        style->hasLabel = label != nullptr;
        style->mask |= CLineLabelStyle::kMaskHasLabel;
    }
    if (asked & CLineLabelStyle::kMaskLabelText) {
        // The text is reported even without a label, as an empty string with its bit set. With a
        // label it is the plain text, although the label keeps formatted text.
        style->labelText.clear();
        if (label) {
            XVariant text;
            label->GetPlainText(text, 0);
            text.GetString(style->labelText);
        }
        style->mask |= CLineLabelStyle::kMaskLabelText;
    }
    SetDefinedFields(property, kLabelUsedFields);
    return true;
}

// ---- SetStyle ----

void CDrawing::SetStyle(XProperty& property)
{
    const uint32_t mask = property.GetMask();
    const bool boxGroup = m_kind >= kDrawingShape && m_kind <= kDrawingLineLabel;
    const bool line = m_kind == kDrawingLine;
    switch (property.GetPropId()) {
        case kPropBoxStyle: {
            auto* style = RecordOf<CBoxStyle>(property);
            if (!boxGroup || !style) {
                return;
            }
            // The field set is narrowed to what the caller gave, so it is zero when no background
            // was passed.
            InternInto(property, kSlotB, kDrawingPropSlotB, kTypeBckFmt,
                       mask & CBoxStyle::kMaskBackground);
            if (m_kind == kDrawingComment && (mask & CBoxStyle::kMaskShape)) {
                // A comment keeps its own shape; the caller's style is left as it was.
                XPtr<XProperty> copy;
                if (property.Clone(&copy)) {
                    RecordOf<CBoxStyle>(*copy)->shape = kCommentShape;
                    InternInto(*copy.Get(), kSlotC, kDrawingPropSlotC, kTypeBoxFmt,
                               kBoxFormatFields);
                }
                return;
            }
            InternInto(property, kSlotC, kDrawingPropSlotC, kTypeBoxFmt, kBoxFormatFields);
            return;
        }
        case kPropBoxShadow:
            if (boxGroup) {
                InternInto(property, kSlotA, kDrawingPropSlotA, kTypeShadow, kShadowFields);
            }
            return;
        case kPropPictureShadow:
            if (m_kind == kDrawingPicture) {
                InternInto(property, kSlotA, kDrawingPropSlotA, kTypeShadow, kShadowFields);
            }
            return;
        case kPropLineStyle:
            if (line) {
                // The two arrows are separate records of one type, each written with its own field
                // bit. Changing one end therefore does not touch the other.
                InternInto(property, kSlotA, kDrawingPropSlotA, kTypeArrowFmt,
                           mask & CLineStyle::kMaskStartArrow);
                InternInto(property, kSlotB, kDrawingPropSlotB, kTypeArrowFmt,
                           mask & CLineStyle::kMaskEndArrow);
                InternInto(property, kSlotC, kDrawingPropSlotC, kTypeLineFmt, kLinePenFields);
            }
            return;
        case kPropLineShadow:
            if (line) {
                InternInto(property, kSlotD, kDrawingPropSlotD, kTypeShadow, kShadowFields);
            }
            return;
        case kPropTextShadow:
            if (InTextGroup(m_kind)) {
                InternInto(property, kSlotD, kDrawingPropSlotD, kTypeShadow, kShadowFields);
            }
            return;
        case kPropTextStyle:
            if (!InTextGroup(m_kind) || !RecordOf<CTextStyle>(property)) {
                return;
            }
            if (IsRichTextKind(m_kind)) {
                SetRichTextStyle(property);
            } else {
                InternText(property);
            }
            return;
        case kPropImageStyle:
            if (m_kind == kDrawingPicture && RecordOf<CQvImageStyle>(property)) {
                SetImageStyleFields(property);
            }
            return;
        case kPropDrawingStyle:
            if (RecordOf<CDrawingStyle>(property)) {
                SetDrawingStyleFields(property);
            }
            return;
        case kPropDateTimeFormat: {
            auto* style = RecordOf<CDateTimeStyle>(property);
            if (m_kind == kDrawingDateBox && style && (mask & CDateTimeStyle::kMaskFormat)) {
                QString text;
                style->format.GetString(text);
                // For text values the last argument is the length in UTF-16 units; fixed-size
                // values pass 0. The pointer belongs to the local string, so that string must stay
                // alive and unchanged until the call returns.
                SetPropertyById(kDrawingPropDateFormat, text.utf16(),
                                static_cast<int32_t>(text.size()));
            }
            return;
        }
        case kPropLineLabelStyle:
            if (line) {
                SetLineLabelFields(property);
            }
            return;
        default:
            return;
    }
}

// Applies a style to formatted text. The text is loaded over its stored style, the given fields
// are applied, and both outcomes are kept: the resulting style in slots E and F, the rewritten
// text in m_text's property. Storing only one would leave the base style and the formatting in the
// text out of step.
void CDrawing::SetRichTextStyle(XProperty& property)
{
    auto* given = RecordOf<CTextStyle>(property);
    CTextStyle stored(CTextStyle::kAllFieldsMask);
    GetStoredTextStyle(stored);
    XRichText& service = DrawingRichText();
    service.SetFormattedText(stored, m_text, nullptr);
    service.ApplyStyle(*given);
    XPropAuto<CPropT<CTextStyle, kPropTextStyle>> result(0);
    QString rtf;
    service.GetRtf(result, rtf);
    if (result.mask & CTextStyle::kMaskAlign) {
        // The vertical bits come from the caller if an alignment was given, otherwise from the
        // stored record. With a result of 0x02, no given alignment and 0x10 stored, the outcome is
        // 0x12.
        const int32_t source = (given->mask & CTextStyle::kMaskAlign) ? given->align : stored.align;
        result.align = (result.align & ~static_cast<int32_t>(kTextFlagBits34)) |
                       (source & static_cast<int32_t>(kTextFlagBits34));
    }
    // Word wrap is likewise carried past the service, straight from the caller's style.
    if (given->mask & CTextStyle::kMaskWordWrap) {
        result.wordWrap = given->wordWrap;
        result.mask |= CTextStyle::kMaskWordWrap;
    }
    InternText(result);
    SetPropertyById(kDrawingPropText, rtf.utf16(), static_cast<int32_t>(rtf.size()));
}

// Splits an image style into box fields, size and picture fields, the same three parts
// GetImageStyleFields joins. The first two go back through SetStyle so that they follow the
// ordinary box and bounds rules.
void CDrawing::SetImageStyleFields(XProperty& property)
{
    auto* style = RecordOf<CQvImageStyle>(property);
    const uint32_t mask = style->mask;
    if (mask & kImageBoxFields) {
        XPropAuto<CPropT<CBoxStyle, kPropBoxStyle>> box(0);
        if (mask & CQvImageStyle::kMaskFrameStyle) {
            box.frameStyle = style->frameStyle;
            box.mask |= CBoxStyle::kMaskFrameStyle;
        }
        if (mask & CQvImageStyle::kMaskLineColor) {
            box.lineColor = style->lineColor;
            box.mask |= CBoxStyle::kMaskLineColor;
        }
        if (mask & CQvImageStyle::kMaskLineStyle) {
            box.lineStyle = style->lineStyle;
            box.mask |= CBoxStyle::kMaskLineStyle;
        }
        if (mask & CQvImageStyle::kMaskBackground) {
            box.background = style->background;
            box.mask |= CBoxStyle::kMaskBackground;
        }
        SetStyle(box);
    }
    if (mask & CQvImageStyle::kMaskPlacement) {
        const double width = m_bounds.right - m_bounds.left;
        const double height = m_bounds.bottom - m_bounds.top;
        double naturalW = 0;
        double naturalH = 0;
        // Without a known picture size, scaling works from the drawing's current size.
        if (!NaturalPictureSize(naturalW, naturalH)) {
            naturalW = width;
            naturalH = height;
        }
        const double h = style->scaleX / kPercent;
        const double v = style->scaleY / kPercent;
        const double frameW = style->frame.right - style->frame.left;
        const double frameH = style->frame.bottom - style->frame.top;
        // A factor of zero means no scaling, not a size of zero. A 4 by 2 picture with scaleX 50
        // and scaleY 0 becomes 2 by 2.
        const auto scaled = [](double natural, double factor) {
            return IsNearlyEqual(factor, 0) ? natural : natural * factor;
        };
        double newW = width;
        double newH = height;
        if (style->sizeMode == kImageModeScaled) {
            newW = scaled(naturalW, h);
            newH = scaled(naturalH, v);
        } else if (style->sizeMode == kImageModeRect) {
            // A frame side of zero counts as not given. Rectangle mode then keeps the current
            // side; in modes other than these two, a given frame side wins and a missing one is
            // scaled from the picture.
            newW = IsNearlyEqual(frameW, 0) ? width : frameW;
            newH = IsNearlyEqual(frameH, 0) ? height : frameH;
        } else {
            newW = IsNearlyEqual(frameW, 0) ? scaled(naturalW, h) : frameW;
            newH = IsNearlyEqual(frameH, 0) ? scaled(naturalH, v) : frameH;
        }
        // A picture of no size, or a drawing of no area, keeps its rectangle.
        if (newW > 0 && newH > 0) {
            // The left top corner stays put and only the frame's size is used, not its position.
            XPropAuto<CPropT<CDrawingStyle, kPropDrawingStyle>> place(kBoundsFields);
            place.left = m_bounds.left;
            place.top = m_bounds.top;
            place.right = m_bounds.left + newW;
            place.bottom = m_bounds.top + newH;
            SetStyle(place);
        }
    }
    // The mask is narrowed for the call so that box and placement bits don't reach the picture
    // record. It is restored afterwards because the style belongs to the caller.
    style->mask = mask & kImagePictureFields;
    InternInto(property, kSlotF, kDrawingPropSlotF, kTypePictureFmt, kImagePictureRecordFields);
    style->mask = mask;
}

void CDrawing::SetDrawingStyleFields(XProperty& property)
{
    auto* style = RecordOf<CDrawingStyle>(property);
    const uint32_t mask = style->mask;
    if (mask & CDrawingStyle::kMaskDrawingKind) {
        const int16_t kind = static_cast<int16_t>(style->drawingKind);
        SetPropertyById(kDrawingPropKind, &kind, 0);
    }
    if (mask & CDrawingStyle::kMaskAnchor) {
        ApplyAnchorFields(property);
    }
    if (mask & (CDrawingStyle::kMaskFlagsLow | CDrawingStyle::kMaskFlagsHigh)) {
        // Each code replaces only its own four bits and the high byte is carried over. With
        // m_flags 0x0C35 and only flagsLow 0x02 given, the new value is 0x0C32.
        uint16_t low = m_flags & 0xFF;
        if (mask & CDrawingStyle::kMaskFlagsLow) {
            low = static_cast<uint16_t>((low & ~kFlagCodeLow) | (style->flagsLow & kFlagCodeLow));
        }
        if (mask & CDrawingStyle::kMaskFlagsHigh) {
            low =
                static_cast<uint16_t>((low & ~kFlagCodeHigh) | (style->flagsHigh & kFlagCodeHigh));
        }
        const uint16_t flags = static_cast<uint16_t>((m_flags & 0xFF00) | low);
        SetPropertyById(kDrawingPropFlags, &flags, 0);
    }
    if (mask & kBoundsFields) {
        // Edges not given keep their present value, and the pairs are then sorted so the rectangle
        // is never inverted. A left of 5 against a right of 3 is stored as 3 to 5.
        double left = (mask & CDrawingStyle::kMaskLeft) ? style->left : m_bounds.left;
        double top = (mask & CDrawingStyle::kMaskTop) ? style->top : m_bounds.top;
        double right = (mask & CDrawingStyle::kMaskRight) ? style->right : m_bounds.right;
        double bottom = (mask & CDrawingStyle::kMaskBottom) ? style->bottom : m_bounds.bottom;
        const double bounds[] = {std::min(left, right), std::min(top, bottom),
                                 std::max(left, right), std::max(top, bottom)};
        SetPropertyById(kDrawingPropBounds, bounds, 0);
    }
    // Unlike the codes above, these switches are written to m_flags directly, so the change notice
    // has to be sent here. It goes out for each switch given, even when its value is the same as
    // before.
    const auto setBit = [&](uint32_t maskBit, int shift, uint8_t on) {
        if (!(mask & maskBit)) {
            return;
        }
        const uint16_t bit = static_cast<uint16_t>(1U << shift);
        m_flags = on ? static_cast<uint16_t>(m_flags | bit) : static_cast<uint16_t>(m_flags & ~bit);
        NotifyDrawingChanged();
    };
    setBit(CDrawingStyle::kMaskFlag11, kFlag11Shift, style->flag11);
    setBit(CDrawingStyle::kMaskFlag10, kFlag10Shift, style->flag10);
    for (const auto& [bit, id, text] :
         {std::tuple<uint32_t, int32_t, const XVariant*>{CDrawingStyle::kMaskText1,
                                                         kDrawingPropText1, &style->text1},
          std::tuple<uint32_t, int32_t, const XVariant*>{CDrawingStyle::kMaskText2,
                                                         kDrawingPropText2, &style->text2}}) {
        if (mask & bit) {
            QString value;
            text->GetString(value);
            SetPropertyById(id, value.utf16(), static_cast<int32_t>(value.size()));
        }
    }
}

// Creates, rewrites or removes the label of a line. Removal needs an explicit hasLabel of false; a
// style that leaves the field out counts as wanting a label, so passing just a text is enough to
// create one.
void CDrawing::SetLineLabelFields(XProperty& property)
{
    auto* style = RecordOf<CLineLabelStyle>(property);
    const bool wanted =
        !style || !(style->mask & CLineLabelStyle::kMaskHasLabel) || style->hasLabel;
    CDrawing* label = FirstLabel();
    if (wanted) {
        if (!label) {
            // A new label needs a chart to be placed in. Without one the label stays null and the
            // text step is skipped.
            if (CDataUnknown* chart = GetChart() ? GetChart()->AsDataObject() : nullptr) {
                label = dynamic_cast<CDrawing*>(ywxutils::CreateLabel(
                    static_cast<XChDrawing*>(this), kLineLabelBinding, chart));
            }
        }
        if (style && label && (style->mask & CLineLabelStyle::kMaskLabelText)) {
            label->SetLabelText(style->labelText);
        }
        return;
    }
    if (label) {
        label->DeleteByCommand();
    }
}

// Replaces the whole text but keeps its look: the current style is read while m_text still holds
// the old text, then applied to the new plain text. The result is converted to formatted text
// because that is what a label stores.
void CDrawing::SetLabelText(const QString& text)
{
    CTextStyle textStyle(CTextStyle::kAllFieldsMask);
    GetTextStyle(textStyle);
    XRichText& service = DrawingRichText();
    service.SetText(text, textStyle);
    CTextStyle read(0);
    QString rtf;
    service.GetRtf(read, rtf);
    SetNameFromValue(XVariant::InitString(rtf));
}

// Deletes through a project command instead of removing the object directly. A drawing without a
// project is left as it is.
void CDrawing::DeleteByCommand()
{
    if (auto* project = dynamic_cast<CProject*>(ProjectOf(this))) {
        project->ExecuteCommand(XCommand::InitKind4ForObject(AsDataObject()));
    }
}

}  // namespace ywx
