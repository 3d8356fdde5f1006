/*
 * Implements a text style whose mask says which members of a Windows font description, plus
 * colour, alignment and word wrap, are set. Plain members are driven by two tables, one for the
 * font and one for the rest, while face name and height are handled by hand because IntersectWith
 * and IsEqual judge them by different rules. The rich edit conversions translate between the
 * masked fields and the formats' own validity masks. A member whose bit is clear may still hold an
 * old value, so the mask has to be checked before it is used.
 */
#include "styles/CTextStyle.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "styles/StyleFields.h"
#include "styles/StylePropertyKinds.h"

namespace ywx {

namespace {

// The masked members with the plain rules; the face name and the height have rules of their own
// in the comparisons and are handled beside this list.
const CStyleFieldList kTextFields{
    CStyleField{CTextStyle::kMaskColor, &CTextStyle::color},
    CStyleField{CTextStyle::kMaskAlign, &CTextStyle::align},
    CStyleField{CTextStyle::kMaskWordWrap, &CTextStyle::wordWrap},
};

// Bits of the font members, other than face name and height, compared exactly everywhere.
struct CFontBit {
    // Exactly one of the two member pointers is set in each entry: wide for the 32-bit weight,
    // narrow for the byte members. The loops test wide and otherwise use narrow, so an entry with
    // neither would dereference a null member pointer.
    uint32_t bit;
    int32_t LOGFONTW::*wide;
    uint8_t LOGFONTW::*narrow;
};
constexpr CFontBit kFontBits[] = {
    {CTextStyle::kMaskWeight, &LOGFONTW::lfWeight, nullptr},
    {CTextStyle::kMaskItalic, nullptr, &LOGFONTW::lfItalic},
    {CTextStyle::kMaskUnderline, nullptr, &LOGFONTW::lfUnderline},
    {CTextStyle::kMaskStrikeOut, nullptr, &LOGFONTW::lfStrikeOut},
    {CTextStyle::kMaskCharSet, nullptr, &LOGFONTW::lfCharSet},
};

// The bits, among bits, of the font members (weight to character set) that differ.
uint32_t DifferingFontBits(const LOGFONTW& a, const LOGFONTW& b, uint32_t bits)
{
    uint32_t result = 0;
    for (const CFontBit& f : kFontBits) {
        if ((bits & f.bit) == 0) {
            continue;
        }
        const bool differ = f.wide ? a.*f.wide != b.*f.wide : a.*f.narrow != b.*f.narrow;
        if (differ) {
            result |= f.bit;
        }
    }
    return result;
}

// The search stops at the end of the buffer, so a name without a terminator yields
// kLogFontFaceSize instead of reading on.
size_t FaceLength(const LOGFONTW& font)
{
    const char16_t* begin = font.lfFaceName;
    return static_cast<size_t>(std::find(begin, begin + kLogFontFaceSize, u'\0') - begin);
}

QStringView FaceView(const LOGFONTW& font)
{
    return QStringView(font.lfFaceName, static_cast<qsizetype>(FaceLength(font)));
}

// Heights compared by size whatever their sign (a negative height is a character height).
bool SameSize(int32_t a, int32_t b)
{
    // Widened before the absolute value, since the most negative 32-bit height has no positive
    // 32-bit counterpart.
    return std::llabs(static_cast<long long>(a)) == std::llabs(static_cast<long long>(b));
}

}  // namespace

CTextStyle::CTextStyle(uint32_t initialMask) : mask(initialMask & kAllFieldsMask), logFont{}
{
    // The other font members start at zero. The output precision has no mask bit, so FillFrom,
    // IntersectWith and IsEqual pass over it.
    logFont.lfOutPrecision = kOutPrecisionTrueTypeOnly;
}

QString CTextStyle::FaceName() const
{
    return FaceView(logFont).toString();
}

QStringView CTextStyle::FaceNameView() const
{
    return FaceView(logFont);
}

// The buffer is cleared before the copy, so face must not be a view of this record's own name,
// such as FaceNameView returns.
void CTextStyle::SetFaceName(QStringView face)
{
    // IsEqual compares the whole buffer; remains of a longer earlier name would make equal names
    // differ.
    std::fill(std::begin(logFont.lfFaceName), std::end(logFont.lfFaceName), u'\0');
    const qsizetype n = std::min<qsizetype>(face.size(), kLogFontFaceSize - 1);
    std::copy_n(face.utf16(), n, logFont.lfFaceName);
}

CTextStyle& CTextStyle::CopyFrom(const CTextStyle& src)
{
    StyleOps::CopyFrom(*this, src);
    return *this;
}

// Takes from src just the fields not yet set here; fields already set win. With mask 0x03 and
// src.mask 0x06, add is 0x04: the weight is copied, the height stays, and the mask becomes 0x07.
CTextStyle& CTextStyle::FillFrom(const CTextStyle& src)
{
    const uint32_t add = src.mask & ~mask;
    if (add & kMaskFaceName) {
        // Copies the full buffer, including what follows the terminator, so that the names also
        // pass the strict comparison in IsEqual.
        std::copy(std::begin(src.logFont.lfFaceName), std::end(src.logFont.lfFaceName),
                  std::begin(logFont.lfFaceName));
    }
    if (add & kMaskHeight) {
        logFont.lfHeight = src.logFont.lfHeight;
    }
    for (const CFontBit& f : kFontBits) {
        if ((add & f.bit) == 0) {
            continue;
        }
        if (f.wide) {
            logFont.*f.wide = src.logFont.*f.wide;
        } else {
            logFont.*f.narrow = src.logFont.*f.narrow;
        }
    }
    kTextFields.Copy(*this, src, add);
    mask |= add & kAllFieldsMask;
    return *this;
}

// Keeps the bits set on both sides whose values agree. Masks 0x07 and 0x06 share 0x06; if the
// weights are 400 and 700, 0x04 is dropped and 0x02 remains, provided the heights match. Values
// are left in place, and only the mask shrinks.
CTextStyle& CTextStyle::IntersectWith(const CTextStyle& src)
{
    // Narrowed first, so that the comparisons below look at common fields alone.
    mask &= src.mask & kAllFieldsMask;
    uint32_t differing =
        DifferingFontBits(logFont, src.logFont, mask) | kTextFields.Differing(*this, src, mask);
    // Face names match as names: without regard to letter case, up to the terminator.
    if ((mask & kMaskFaceName) &&
        FaceView(logFont).compare(FaceView(src.logFont), Qt::CaseInsensitive) != 0) {
        differing |= kMaskFaceName;
    }
    // The sign counts here: 12 and -12 clear the height bit, though IsEqual takes them as the same
    // size.
    if ((mask & kMaskHeight) && logFont.lfHeight != src.logFont.lfHeight) {
        differing |= kMaskHeight;
    }
    mask &= ~differing;
    return *this;
}

// Masks must match exactly before values are looked at. The face name is stricter than in
// IntersectWith, so "Arial" and "arial" are unequal here, while the height is looser because its
// sign is ignored.
bool CTextStyle::IsEqual(const CTextStyle& src) const
{
    if (mask != src.mask) {
        return false;
    }
    if (DifferingFontBits(logFont, src.logFont, mask) != 0 ||
        kTextFields.Differing(*this, src, mask) != 0) {
        return false;
    }
    // Equality compares the whole face buffer, characters after the terminator included.
    if ((mask & kMaskFaceName) &&
        !std::equal(std::begin(logFont.lfFaceName), std::end(logFont.lfFaceName),
                    std::begin(src.logFont.lfFaceName))) {
        return false;
    }
    if ((mask & kMaskHeight) && !SameSize(logFont.lfHeight, src.logFont.lfHeight)) {
        return false;
    }
    return true;
}

void RegisterTextStyleKinds()
{
    // Six kinds share this record class; another text kind in EXProperty would have to be added to
    // this list.
    RegisterPropertyKinds<CTextStyle, kPropTextStyle, kPropTextStyle2, kPropReportTextStyle1,
                          kPropReportTextStyle2, kPropReportTextStyle3, kPropReportTextStyle4>();
}

namespace {
constexpr int32_t kTwipsPerPoint = 20;
// Horizontal alignment bits of the alignment code, and the vertical bits a style from rich text
// always carries.
constexpr uint8_t kAlignHorizontalBits = 0x06;
// The right pattern is contained in the centre pattern, so code must compare the masked value as a
// whole; testing bit 0x02 alone would take centred text for right-aligned.
constexpr uint8_t kAlignRightBits = 0x02;
constexpr uint8_t kAlignCentreBits = 0x06;
constexpr uint8_t kAlignVerticalBits = 0x18;
}  // namespace

void CTextStyle::ToRichEditFormats(qvplatform::ParaFormat& para,
                                   qvplatform::CharFormat& chars) const
{
    using qvplatform::CharFormat;
    using qvplatform::ParaFormat;
    para = ParaFormat();
    chars = CharFormat();
    // Marks the effect as valid even when it is off. The format can thus say "not bold", which
    // differs from leaving bold unstated.
    const auto setEffect = [&chars](uint32_t maskBit, uint32_t effect, bool on) {
        chars.mask |= maskBit;
        if (on) {
            chars.effects |= effect;
        }
    };
    if (mask & kMaskFaceName) {
        chars.mask |= CharFormat::CFM_FACE;
        // Leaves one place of the format's face size free for a terminator.
        chars.faceName = FaceName().left(CharFormat::kFaceSize - 1);
    }
    if (mask & kMaskCharSet) {
        chars.mask |= CharFormat::CFM_CHARSET;
        chars.charset = logFont.lfCharSet;
    }
    if (mask & kMaskHeight) {
        // Widened first: the most negative height has no positive 32-bit counterpart.
        const int64_t points = std::llabs(static_cast<int64_t>(logFont.lfHeight));
        chars.mask |= CharFormat::CFM_SIZE;
        // The height's size is taken as points: -12 gives 12 * 20 = 240 twips. The product is
        // formed in 64 bits and capped at the 32-bit maximum.
        chars.height = static_cast<int32_t>(
            std::min<int64_t>(points * kTwipsPerPoint, std::numeric_limits<int32_t>::max()));
    }
    if (mask & kMaskWeight) {
        // The format knows bold or not bold, so other weights are reduced to one of the two and do
        // not survive a round trip.
        setEffect(CharFormat::CFM_BOLD, CharFormat::CFE_BOLD, logFont.lfWeight >= kFontWeightBold);
    }
    if (mask & kMaskItalic) {
        setEffect(CharFormat::CFM_ITALIC, CharFormat::CFE_ITALIC, logFont.lfItalic != 0);
    }
    if (mask & kMaskUnderline) {
        setEffect(CharFormat::CFM_UNDERLINE, CharFormat::CFE_UNDERLINE, logFont.lfUnderline != 0);
    }
    if (mask & kMaskStrikeOut) {
        setEffect(CharFormat::CFM_STRIKEOUT, CharFormat::CFE_STRIKEOUT, logFont.lfStrikeOut != 0);
    }
    if (mask & kMaskColor) {
        chars.mask |= CharFormat::CFM_COLOR;
        chars.color = color;
    }
    if (mask & kMaskAlign) {
        para.mask |= ParaFormat::PFM_ALIGNMENT;
        const uint8_t horizontal = align & kAlignHorizontalBits;
        // Any horizontal pattern other than right or centre, including 0x04 alone, becomes left.
        para.alignment = horizontal == kAlignRightBits    ? ParaFormat::PFA_RIGHT
                         : horizontal == kAlignCentreBits ? ParaFormat::PFA_CENTER
                                                          : ParaFormat::PFA_LEFT;
    }
}

void CTextStyle::FromRichEditFormats(const qvplatform::ParaFormat& para,
                                     const qvplatform::CharFormat& chars)
{
    using qvplatform::CharFormat;
    using qvplatform::ParaFormat;
    // Must be read before the mask is cleared, because the entry mask is the request.
    const uint32_t wanted = mask == 0 ? kAllFieldsMask : mask;
    mask = 0;
    // Sets the field's bit as a side effect when the field is wanted and the format has it; the
    // caller then stores the value. Word wrap is never taken, so its bit is clear afterwards even
    // if it was requested.
    const auto take = [&](uint32_t field, uint32_t charBit) {
        if ((wanted & field) != 0 && chars.Has(charBit)) {
            mask |= field;
            return true;
        }
        return false;
    };
    if (take(kMaskFaceName, CharFormat::CFM_FACE)) {
        SetFaceName(chars.faceName);
    }
    if (take(kMaskCharSet, CharFormat::CFM_CHARSET)) {
        logFont.lfCharSet = chars.charset;
    }
    if (take(kMaskHeight, CharFormat::CFM_SIZE)) {
        // Whole points, stored as a negative character height: 240 twips give -12, and 250 also
        // give -12 because the division drops the remainder. Dividing first keeps the absolute
        // value within range.
        logFont.lfHeight = -std::abs(chars.height / kTwipsPerPoint);
    }
    if (take(kMaskWeight, CharFormat::CFM_BOLD)) {
        logFont.lfWeight = chars.IsSet(CharFormat::CFE_BOLD) ? kFontWeightBold : kFontWeightNormal;
    }
    if (take(kMaskItalic, CharFormat::CFM_ITALIC)) {
        logFont.lfItalic = chars.IsSet(CharFormat::CFE_ITALIC) ? 1 : 0;
    }
    if (take(kMaskUnderline, CharFormat::CFM_UNDERLINE)) {
        logFont.lfUnderline = chars.IsSet(CharFormat::CFE_UNDERLINE) ? 1 : 0;
    }
    if (take(kMaskStrikeOut, CharFormat::CFM_STRIKEOUT)) {
        logFont.lfStrikeOut = chars.IsSet(CharFormat::CFE_STRIKEOUT) ? 1 : 0;
    }
    if (take(kMaskColor, CharFormat::CFM_COLOR)) {
        color = chars.color;
    }
    if ((wanted & kMaskAlign) != 0 && para.Has(ParaFormat::PFM_ALIGNMENT)) {
        mask |= kMaskAlign;
        // Every alignment other than left and right is stored as centre. With the vertical bits
        // added, left gives 0x18, right 0x1A and centre 0x1E.
        const uint8_t horizontal = para.alignment == ParaFormat::PFA_LEFT    ? 0
                                   : para.alignment == ParaFormat::PFA_RIGHT ? kAlignRightBits
                                                                             : kAlignCentreBits;
        align = static_cast<uint8_t>(horizontal | kAlignVerticalBits);
    }
}

}  // namespace ywx
