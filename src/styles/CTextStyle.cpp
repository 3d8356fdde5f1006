#include "styles/CTextStyle.h"

#include <algorithm>
#include <cstdlib>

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
    return std::llabs(static_cast<long long>(a)) == std::llabs(static_cast<long long>(b));
}

}  // namespace

CTextStyle::CTextStyle(uint32_t initialMask) : mask(initialMask & kAllFieldsMask), logFont{}
{
    logFont.lfOutPrecision = kOutPrecisionTrueTypeOnly;
}

QString CTextStyle::FaceName() const
{
    return FaceView(logFont).toString();
}

void CTextStyle::SetFaceName(QStringView face)
{
    std::fill(std::begin(logFont.lfFaceName), std::end(logFont.lfFaceName), u'\0');
    const qsizetype n = std::min<qsizetype>(face.size(), kLogFontFaceSize - 1);
    std::copy_n(face.utf16(), n, logFont.lfFaceName);
}

CTextStyle& CTextStyle::CopyFrom(const CTextStyle& src)
{
    StyleOps::CopyFrom(*this, src);
    return *this;
}

CTextStyle& CTextStyle::FillFrom(const CTextStyle& src)
{
    const uint32_t add = src.mask & ~mask;
    if (add & kMaskFaceName) {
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

CTextStyle& CTextStyle::IntersectWith(const CTextStyle& src)
{
    mask &= src.mask & kAllFieldsMask;
    uint32_t differing =
        DifferingFontBits(logFont, src.logFont, mask) | kTextFields.Differing(*this, src, mask);
    // Face names match as names: without regard to letter case, up to the terminator.
    if ((mask & kMaskFaceName) &&
        FaceView(logFont).compare(FaceView(src.logFont), Qt::CaseInsensitive) != 0) {
        differing |= kMaskFaceName;
    }
    if ((mask & kMaskHeight) && logFont.lfHeight != src.logFont.lfHeight) {
        differing |= kMaskHeight;
    }
    mask &= ~differing;
    return *this;
}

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
    RegisterPropertyKinds<CTextStyle, kPropTextStyle, kPropTextStyle2, kPropReportTextStyle1,
                          kPropReportTextStyle2, kPropReportTextStyle3, kPropReportTextStyle4>();
}

}  // namespace ywx
