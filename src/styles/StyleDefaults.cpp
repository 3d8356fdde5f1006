/*
 * Fills style records with starting values, for new properties and for report texts.
 * SetDefaultPropertyValues marks the property's fields as defined, then picks a helper by kind;
 * the helper asks RecordOf for its record type and returns false, before writing a value, when it
 * gets none. A profile item goes back through the same entry for its nested image styles and
 * shadows. Each helper ends by setting the record's own mask, which tells the fields that count as
 * set. Report texts take a separate path through SetDefaultTextStyle, which writes to a record
 * directly.
 */
#include "styles/StyleDefaults.h"

#include <QString>

#include "styles/CBoxStyle.h"
#include "styles/CIndexItemStyle.h"
#include "styles/CProfileItemStyle.h"
#include "styles/CQvImageStyle.h"
#include "styles/CShadowStyle.h"
#include "styles/CSummaryItemStyle.h"
#include "styles/CTextStyle.h"
#include "styles/EXProperty.h"
#include "styles/XProperty.h"

namespace ywx {

namespace {

constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kBlack = 0;
constexpr COLORREF kDefaultFrameColor = 0x666666;
// A COLORREF keeps red in the low byte and blue in the third, so this is pure blue, not red. In
// the same way 0xECE6DB below is red 0xDB, green 0xE6 and blue 0xEC.
constexpr COLORREF kLinkTextColor = 0xFF0000;
constexpr COLORREF kItemBackgroundColor = 0xEBEBEB;
constexpr COLORREF kIndexItemBackgroundColor = 0xECE6DB;
// The option code of an index item's first background: left aligned.
constexpr uint8_t kIndexItemBackgroundOption = 24;

// A picture shown at its own size: a scale of 100 percent both ways.
constexpr double kFullScale = 100.0;

// Four points.
constexpr double kDefaultShadowOffset = 4.0 / 72;
// The size of a picture or texture tile until one is known: 20 by 25 points.
constexpr CSizeD kDefaultPictureSize{20.0 / 72, 25.0 / 72};

// Font heights are held negative: character heights in points.
constexpr int32_t kDefaultTextHeight = -9;
constexpr int32_t kReportSmallHeight = -8;
constexpr int32_t kReportLargeHeight = -10;

// Alignment of report texts: the bottom-left corner.
constexpr uint8_t kTextAlignBottomLeft = 8;

// Type codes of the report objects that own text styles.
enum EReportOwner : int {
    // SetDefaultTextStyle compares its ownerTypeCode with these values, and only for
    // kPropTextStyle.
    kOwnerReport = -11,
    kOwnerRepSummary = -55,
    kOwnerRepSelItem = -56,
    kOwnerRepGroupItem = -58,
};

bool SetBoxDefaults(XProperty* property)
{
    auto* box = RecordOf<CBoxStyle>(property);
    if (!box) {
        return false;
    }
    box->frameStyle = CBoxStyle::kFrameSingle;
    box->lineColor = kDefaultFrameColor;
    box->lineStyle = kPenSolid;
    box->pixelFrame = 0;
    // Shape and fill stay unset: they come from the object.
    box->mask = CBoxStyle::kMaskFrameStyle | CBoxStyle::kMaskLineColor | CBoxStyle::kMaskLineStyle |
                CBoxStyle::kMaskPixelFrame;
    return true;
}

bool SetShadowDefaults(XProperty* property)
{
    auto* shadow = RecordOf<CShadowStyle>(property);
    if (!shadow) {
        return false;
    }
    // The style is none, yet offsets, direction and colours get values too, because the all-fields
    // mask below declares every one of them set.
    shadow->style = CShadowStyle::kShadowNone;
    // 4/72 is about 0.056 inch, well above the one-point minimum in ShadowOffset, so the default
    // passes through it unchanged as (0.056, 0.056).
    shadow->offsetX = kDefaultShadowOffset;
    shadow->offsetY = kDefaultShadowOffset;
    shadow->direction = CShadowStyle::kDirectionBothPositive;
    shadow->shadowColor = kBlack;
    shadow->hiliteColor = kWhite;
    shadow->mask = CShadowStyle::kAllFieldsMask;
    return true;
}

bool SetTextDefaults(XProperty* property, bool linkStyle, bool numericAlign)
{
    auto* text = RecordOf<CTextStyle>(property);
    if (!text) {
        return false;
    }
    // Zeroing the whole structure first clears the members that are not assigned below, such as
    // strikeout, width and escapement.
    text->logFont = LOGFONTW{};
    text->SetFaceName(u"Arial");
    text->logFont.lfHeight = kDefaultTextHeight;
    text->logFont.lfWeight = kFontWeightNormal;
    // A link field differs from a plain one in three ways: italic, underlined and blue. Alignment
    // is decided apart from that, by numericAlign.
    text->logFont.lfItalic = linkStyle ? 1 : 0;
    text->logFont.lfUnderline = linkStyle ? 1 : 0;
    text->color = linkStyle ? kLinkTextColor : kBlack;
    text->wordWrap = 0;
    text->align = numericAlign ? kTextAlignRight : kTextAlignLeft;
    text->mask = CTextStyle::kAllFieldsMask;
    return true;
}

bool SetImageDefaults(XProperty* property, const CFieldDefaultsInfo* field)
{
    auto* image = RecordOf<CQvImageStyle>(property);
    if (!image) {
        return false;
    }
    image->sizeMode = CQvImageStyle::kSizeStandard;
    image->scaleX = kFullScale;
    image->scaleY = kFullScale;
    // The frame starts at the origin and takes the default picture size, about 0.278 by 0.347
    // inch.
    image->frame = CQuadD{0, 0, kDefaultPictureSize.width, kDefaultPictureSize.height};
    image->imageSwitch1 = 1;
    image->imageSwitch2 = 0;
    image->align = CQvImageStyle::kAlignCenter;
    image->frameStyle = CBoxStyle::kFrameNone;
    image->lineColor = kBlack;
    image->lineStyle = kPenSolid;
    // InitBackground does not touch the picture member, so the project's picture is assigned
    // separately, and only when a field definition is given.
    InitBackground(image->background, CBackgroundValue::kNone);
    if (field) {
        // A picture field shows its project's default picture until it has one of its own.
        image->background.picture = nullptr;
        image->background.picture = field->defaultPicture;
    }
    image->mask = CQvImageStyle::kAllFieldsMask;
    return true;
}

bool SetProfileItemDefaults(XProperty* property, uint32_t typeWord, const CFieldDefaultsInfo* field)
{
    auto* item = RecordOf<CProfileItemStyle>(property);
    if (!item) {
        return false;
    }
    // Without a field the type word is kTypeWordNoField, which the caller puts in place of a null
    // field, so no null test is needed here.
    item->itemSwitch = IsPictureKind(typeWord) ? 1 : 0;
    item->itemValue = 0;
    // InitBackground resets the colour to white, so the item's own colour must be assigned after
    // it. The second background keeps the white.
    InitBackground(item->firstBackground, CBackgroundValue::kSimpleColor);
    item->firstBackground.color = kItemBackgroundColor;
    InitBackground(item->secondBackground, CBackgroundValue::kSimpleColor);
    item->firstText = XVariant::InitString(QString());
    item->secondText = XVariant::InitString(QString());
    item->firstPicture = nullptr;
    item->secondPicture = nullptr;
    // The nested styles are properties of their own, so they go through the public entry, which
    // also sets their field marks and masks. The recursion is one level deep, as the image and
    // shadow helpers don't call back. A null nested property only makes that call return false;
    // the item still gets the rest of its defaults.
    for (XProperty* image : {static_cast<XProperty*>(item->firstImageStyle.Get()),
                             static_cast<XProperty*>(item->secondImageStyle.Get())}) {
        SetDefaultPropertyValues(image, kPropImageStyle, field);
    }
    for (XProperty* shadow : {static_cast<XProperty*>(item->firstShadow.Get()),
                              static_cast<XProperty*>(item->secondShadow.Get())}) {
        // The field is passed along but has no effect on a shadow, whose defaults are the same for
        // all fields.
        SetDefaultPropertyValues(shadow, kPropPictureShadow, field);
    }
    item->mask = CProfileItemStyle::kAllFieldsMask;
    return true;
}

bool SetIndexItemDefaults(XProperty* property, uint32_t typeWord)
{
    auto* item = RecordOf<CIndexItemStyle>(property);
    if (!item) {
        return false;
    }
    item->indexItemValue = IsPictureKind(typeWord) ? 1 : 0;
    InitBackground(item->itemBackground1, CBackgroundValue::kSimpleColor);
    item->itemBackground1.color = kIndexItemBackgroundColor;
    // Only the option code in the low byte changes. InitBackground leaves placement alone for a
    // simple colour, so the higher bits stay as they were.
    SetBackgroundOptionByte(item->itemBackground1, kIndexItemBackgroundOption);
    InitBackground(item->itemBackground2, CBackgroundValue::kSimpleColor);
    item->mask = CIndexItemStyle::kAllFieldsMask;
    return true;
}

bool SetSummaryItemDefaults(XProperty* property)
{
    auto* item = RecordOf<CSummaryItemStyle>(property);
    if (!item) {
        return false;
    }
    item->itemFlag = 0;
    // The fills match those of a profile item: the first background is the light grey 0xEBEBEB,
    // the second stays white.
    InitBackground(item->background1, CBackgroundValue::kSimpleColor);
    item->background1.color = kItemBackgroundColor;
    InitBackground(item->background2, CBackgroundValue::kSimpleColor);
    item->caption = XVariant::InitString(QString());
    item->mask = CSummaryItemStyle::kAllFieldsMask;
    return true;
}

}  // namespace

bool SetDefaultPropertyValues(XProperty* property, int kind, const CFieldDefaultsInfo* field)
{
    if (!property) {
        return false;
    }
    // Clearing before adding makes the marks exactly the record's full set. This happens before
    // the kind is examined, so a call that returns false for an unsuitable kind has still changed
    // the marks.
    property->ClearFieldMask(~0u);
    property->OrFieldMask(property->GetAllFieldsMask());

    const uint32_t typeWord = field ? field->typeWord : kTypeWordNoField;
    // The second text style of an object never takes the field's look.
    const bool linkStyle = field && field->isLinkField && kind != kPropTextStyle2;
    // For a numeric field, kPropTextStyle therefore comes out right aligned and kPropTextStyle2
    // left aligned.
    const bool numericAlign = IsNumericTypeWord(typeWord) && kind != kPropTextStyle2;

    switch (kind) {
        case kPropBoxStyle:
            return SetBoxDefaults(property);
        // The four shadow kinds hold the same record type, so one helper serves them all.
        case kPropBoxShadow:
        case kPropTextShadow:
        case kPropPictureShadow:
        case kPropTextShadow2:
            return SetShadowDefaults(property);
        case kPropTextStyle:
        case kPropTextStyle2:
            return SetTextDefaults(property, linkStyle, numericAlign);
        case kPropImageStyle:
            return SetImageDefaults(property, field);
        case kPropProfileItemStyle:
            return SetProfileItemDefaults(property, typeWord, field);
        case kPropIndexItemStyle:
            return SetIndexItemDefaults(property, typeWord);
        case kPropSummaryItemStyle:
            return SetSummaryItemDefaults(property);
        default:
            return false;
    }
}

bool SetDefaultTextStyle(CTextStyle& record, int kind, int ownerTypeCode)
{
    // Works on the bare record, so no property marks are touched here; only the record's own mask
    // is set, at the end.
    record.logFont = LOGFONTW{};
    record.SetFaceName(u"Verdana");
    record.logFont.lfWeight = kFontWeightNormal;
    record.color = kBlack;
    record.wordWrap = 0;
    record.align = kTextAlignBottomLeft;

    // These values stay for a kind or an owner without a case below. A height of 0 in a LOGFONT
    // asks for the font's default height.
    int32_t height = 0;
    int32_t weight = kFontWeightNormal;
    switch (kind) {
        case kPropTextStyle:
            // The owner matters for this kind alone. Owner -58 gets height -8 in bold, -56 and -11
            // get -8 in normal weight, and -55 gets -10 in bold.
            switch (ownerTypeCode) {
                case kOwnerRepGroupItem:
                    height = kReportSmallHeight;
                    weight = kFontWeightBold;
                    break;
                case kOwnerRepSelItem:
                case kOwnerReport:
                    height = kReportSmallHeight;
                    break;
                case kOwnerRepSummary:
                    height = kReportLargeHeight;
                    weight = kFontWeightBold;
                    break;
                default:
                    break;
            }
            break;
        case kPropTextStyle2:
            // The second text style is large and bold whatever the owner is.
            height = kReportLargeHeight;
            weight = kFontWeightBold;
            break;
        case kPropReportTextStyle1:
        case kPropReportTextStyle2:
        case kPropReportTextStyle3:
        case kPropReportTextStyle4:
            height = kReportSmallHeight;
            break;
        default:
            break;
    }
    record.logFont.lfHeight = height;
    record.logFont.lfWeight = weight;
    record.mask = CTextStyle::kAllFieldsMask;
    return true;
}

void InitBackground(CBackgroundValue& background, uint32_t kind)
{
    // White is the starting colour for every kind, and kNone replaces it. Only the members that a
    // kind uses are reset: a simple colour leaves placement and size alone, and no kind clears the
    // picture.
    background.color = kWhite;
    background.kind = kind;
    switch (kind) {
        case CBackgroundValue::kNone:
            background.color = kNoColor;
            break;
        case CBackgroundValue::kSimpleColor:
            break;
        case CBackgroundValue::kGradient:
            background.gradStyle = CBackgroundValue::kGradientHorizontal;
            background.gradType = CBackgroundValue::kGradientSingle;
            background.gradVar = 0;
            background.gradColor2 = kBlack;
            break;
        case CBackgroundValue::kTexture:
            // A texture is both tiled and centred, while a picture below is only centred; both
            // begin with the 20 by 25 point size until a real one is stored.
            background.placement =
                CBackgroundValue::kPlacementTile | CBackgroundValue::kPlacementCenter;
            background.size = kDefaultPictureSize;
            break;
        case CBackgroundValue::kPicture:
            background.placement = CBackgroundValue::kPlacementCenter;
            background.size = kDefaultPictureSize;
            background.rectFlags = 0;
            background.rect = RECT{};
            break;
        default:
            // The unknown value was already stored above and has to be overwritten; the white
            // colour set at the start then serves as the fill.
            background.kind = CBackgroundValue::kSimpleColor;
            break;
    }
    background.flags = 0;
}

void SetBackgroundOptionByte(CBackgroundValue& background, uint8_t optionByte)
{
    // The old option code is masked out before the new one goes in, as OR alone would mix the two.
    // A placement of 0x0305 with option 24 (0x18) becomes 0x0318.
    background.placement =
        (background.placement & ~static_cast<uint32_t>(CBackgroundValue::kPlacementAlignMask)) |
        optionByte;
}

}  // namespace ywx
