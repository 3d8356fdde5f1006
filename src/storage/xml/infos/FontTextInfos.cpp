/*
 * Turns one text style into separate font, shadow and text records and writes each as an XML
 * element. The text record refers to the other two by id, so their ids must be known before it is
 * constructed. What is compared exactly goes into the hashes; shadow offsets, compared with a
 * tolerance, do not. The text record also keeps the charset from which the code page for encoding
 * its texts is derived.
 */
#include <cstdlib>

#include "storage/xml/XmlValues.h"
#include "storage/xml/infos/CXmlWriteContext.h"
#include "storage/xml/infos/ChCqvFontInfo.h"
#include "storage/xml/infos/ChCqvShadowInfo.h"
#include "storage/xml/infos/ChCqvTextInfo.h"
#include "storage/xml/infos/InfoWords.h"
#include "styles/CShadowStyle.h"
#include "styles/CTextStyle.h"

namespace QV4_WRITE {

namespace {

using ywx::CShadowStyle;

// The lightest weight that counts as bold: 500 does not, 600 and 700 do.
constexpr int32_t kBoldWeight = 600;

constexpr SInfoWord kShadowWords[] = {
    {CShadowStyle::kShadowNone, u"none"},     {CShadowStyle::kShadowDrop, u"drop"},
    {CShadowStyle::kShadowCont, u"cont"},     {CShadowStyle::kShadowDiff, u"diff"},
    {CShadowStyle::kShadowPoint, u"point"},   {CShadowStyle::kShadowRLine, u"rline"},
    {CShadowStyle::kShadowSLine, u"sline"},   {CShadowStyle::kShadowRaised, u"raised"},
    {CShadowStyle::kShadowSunken, u"sunken"}, {CShadowStyle::kShadowLine, u"line"},
};

}  // namespace

// Takes only the face and the charset. Size, weight and the other emphasis go into the text info,
// so texts that differ only in those can share one font info.
ChCqvFontInfo::ChCqvFontInfo(const ywx::CTextStyle& style)
    : faceName(style.FaceName()), charset(style.logFont.lfCharSet)
{
}

bool ChCqvFontInfo::SameValues(const ChCqvFontInfo& other) const
{
    return charset == other.charset && faceName == other.faceName;
}

bool ChCqvFontInfo::IsSameAs(const ChCqv& other) const
{
    return SameKindValues(*this, other);
}

size_t ChCqvFontInfo::ExactHash() const
{
    size_t seed = 0;
    HashText(seed, faceName);
    HashInt(seed, charset);
    return seed;
}

bool ChCqvFontInfo::Write(QV4::CXmlWriteContext& writer, Element parent, QStringView indent)
{
    const Element element = BeginElement(writer, "fontInfo", parent, indent);
    // SetAttribute gets an empty string in place of a null one. The two compare equal as QStrings,
    // so SameValues already treats them as the same face.
    writer.SetAttribute(element, "faceName", faceName.isNull() ? QStringLiteral("") : faceName);
    const Element word = writer.CreateElement("winCharset");
    writer.SetText(word, QStringView(QVML::XmlWordOfCharset(charset)));
    // The charset word is placed with an indent of its own, the element's indent plus one step.
    QString deeper = indent.toString();
    deeper += OwnIndent();
    writer.AppendChild(element, word, deeper);
    return true;
}

ChCqvShadowInfo::ChCqvShadowInfo(const ywx::CShadowStyle& shadow)
{
    // Offsets and colours left over in a switched-off shadow would otherwise make different
    // records of shadows that look the same.
    if (shadow.style == CShadowStyle::kShadowNone) {
        return;
    }
    style = shadow.style;
    offsetX = shadow.offsetX;
    offsetY = shadow.offsetY;
    direction = shadow.direction;
    shadowColor = shadow.shadowColor;
    hiliteColor = shadow.hiliteColor;
}

bool ChCqvShadowInfo::SameValues(const ChCqvShadowInfo& other) const
{
    return style == other.style && direction == other.direction &&
           shadowColor == other.shadowColor && hiliteColor == other.hiliteColor &&
           NearlyEqual(offsetX, other.offsetX) && NearlyEqual(offsetY, other.offsetY);
}

bool ChCqvShadowInfo::IsSameAs(const ChCqv& other) const
{
    return SameKindValues(*this, other);
}

size_t ChCqvShadowInfo::ExactHash() const
{
    // The offsets are left out because SameValues compares them with a tolerance; shadows that
    // differ only in offset share a hash and are told apart there.
    size_t seed = 0;
    HashInt(seed, style);
    HashInt(seed, direction);
    HashInt(seed, shadowColor);
    HashInt(seed, hiliteColor);
    return seed;
}

bool ChCqvShadowInfo::Write(QV4::CXmlWriteContext& writer, Element parent, QStringView indent)
{
    const Element element = BeginElement(writer, "shadowInfo", parent, indent);
    writer.SetAttribute(element, "style", InfoWord(kShadowWords, style, u"none"));
    writer.AppendDirect(element, writer.SetColorAttribute("shadowColor", shadowColor));
    writer.AppendDirect(element, writer.SetColorAttribute("hiliteColor", hiliteColor));
    // The record keeps magnitudes; the direction gives the quadrant and so the signs.
    const bool negateX = direction == CShadowStyle::kDirectionXNegated ||
                         direction == CShadowStyle::kDirectionBothNegated;
    const bool negateY = direction == CShadowStyle::kDirectionBothNegated ||
                         direction == CShadowStyle::kDirectionYNegated;
    // Offsets of 2 and 3 are written as -2 and 3 for kDirectionXNegated, and as -2 and -3 for
    // kDirectionBothNegated.
    const Element offset = writer.CreateElement("offset");
    writer.SetRealAttribute(offset, "x", negateX ? -offsetX : offsetX);
    writer.SetRealAttribute(offset, "y", negateY ? -offsetY : offsetY);
    writer.AppendDirect(element, offset);
    return true;
}

// A font height may be negative, and only its magnitude is kept: -12 and 12 both give size 12.
// INT32_MIN has no positive counterpart in 32 bits, so std::abs would overflow on it; INT32_MAX
// stands in. The charset comes from the argument, not from the style, and the alignment keeps only
// the bits of kInfoAlignMask.
ChCqvTextInfo::ChCqvTextInfo(const ywx::CTextStyle& style, const QString& font,
                             const QString& shadow, int32_t fontCharset, bool label)
    : fontRef(font),
      shadowRef(shadow),
      size(style.logFont.lfHeight == INT32_MIN ? INT32_MAX : std::abs(style.logFont.lfHeight)),
      colour(style.color),
      wordWrap(style.wordWrap != 0),
      alignment(style.align & kInfoAlignMask),
      showLabel(label),
      charset(fontCharset)
{
    // Each emphasis has a bit of its own, so they combine freely: bold and underlined gives 1 + 4
    // = 5.
    if (style.logFont.lfWeight >= kBoldWeight) {
        emphasis |= kBold;
    }
    if (style.logFont.lfItalic != 0) {
        emphasis |= kItalic;
    }
    if (style.logFont.lfUnderline != 0) {
        emphasis |= kUnderline;
    }
    if (style.logFont.lfStrikeOut != 0) {
        emphasis |= kStrikeOut;
    }
}

bool ChCqvTextInfo::SameValues(const ChCqvTextInfo& other) const
{
    return emphasis == other.emphasis && size == other.size && colour == other.colour &&
           wordWrap == other.wordWrap && alignment == other.alignment &&
           showLabel == other.showLabel && charset == other.charset && fontRef == other.fontRef &&
           shadowRef == other.shadowRef;
}

bool ChCqvTextInfo::IsSameAs(const ChCqv& other) const
{
    return SameKindValues(*this, other);
}

size_t ChCqvTextInfo::ExactHash() const
{
    // All nine fields are compared exactly, so all of them can be hashed.
    size_t seed = 0;
    HashInt(seed, emphasis);
    HashText(seed, fontRef);
    HashText(seed, shadowRef);
    HashInt(seed, size);
    HashInt(seed, colour);
    HashInt(seed, wordWrap);
    HashInt(seed, alignment);
    HashInt(seed, showLabel);
    HashInt(seed, charset);
    return seed;
}

int ChCqvTextInfo::GetCodePage() const
{
    // Write does not store the charset in the element, so whoever writes a text under this info
    // has to encode it with the code page from here.
    return QVML::CodePageOfXmlCharset(charset);
}

bool ChCqvTextInfo::Write(QV4::CXmlWriteContext& writer, Element parent, QStringView indent)
{
    const Element element = BeginElement(writer, "textInfo", parent, indent);
    writer.AppendDirect(element, writer.SetColorAttribute("color", colour));
    if (!fontRef.isEmpty()) {
        writer.SetAttribute(element, "fontInfoRef", fontRef);
    }
    if (!shadowRef.isEmpty()) {
        writer.SetAttribute(element, "shadowInfoRef", shadowRef);
    }
    writer.SetIntAttribute(element, "size", size);
    writer.SetAttribute(element, "align", AlignWord(alignment));
    if (emphasis != 0) {
        QString words;
        // Adds a word if its bit is set, with a space before each word but the first. The calls
        // below fix the order, so an emphasis of 5 always gives "bold underline".
        const auto add = [&](int32_t bit, QStringView word) {
            if ((emphasis & bit) != 0) {
                if (!words.isEmpty()) {
                    words += u' ';
                }
                words += word;
            }
        };
        add(kBold, u"bold");
        add(kItalic, u"italic");
        add(kUnderline, u"underline");
        add(kStrikeOut, u"strikethrough");
        writer.SetAttribute(element, "style", words);
    }
    // Written only when set, as is showLabel below, so a missing attribute stands for false.
    if (wordWrap) {
        writer.SetBoolAttribute(element, "wordWrap", true);
    }
    if (showLabel) {
        writer.SetBoolAttribute(element, "showLabel", true);
    }
    return true;
}

}  // namespace QV4_WRITE
