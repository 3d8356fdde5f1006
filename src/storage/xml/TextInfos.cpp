/*
 * Fills shadow, font and text records from the elements of a chart document. Each record notes in
 * its mask which fields have a value; a record without an element takes built-in values instead,
 * and one with an element reads its attributes and then merges in the entry its table gives for an
 * empty id. A text record draws on the other two kinds: it looks up its shadow, and merges a font
 * into its own font fields before it merges the default text. That order ranks the sources, with
 * the element first, the font next and the default text last.
 */
#include <QString>
#include <array>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "storage/xml/CFnt.h"
#include "storage/xml/CShd.h"
#include "storage/xml/CTxt.h"
#include "storage/xml/CXmlReadContext.h"
#include "storage/xml/InfoAccess.h"
#include "storage/xml/XmlValues.h"
#include "styles/Win32Values.h"

namespace QV4 {

namespace {

using ywx::CShadowStyle;
using ywx::CTextStyle;

// Offsets beyond this magnitude are no offsets; the preset lies beyond it too.
constexpr double kMaxShadowOffset = 100.0;
constexpr double kShadowOffsetPreset = 101.0;
constexpr double kDefaultShadowOffset = 1.0 / 18.0;
// Preset of a colour that the document may replace.
constexpr uint32_t kColorUnset = 0x80000000u;
constexpr ywx::COLORREF kWhite = 0xFFFFFF;

constexpr int32_t kDefaultTextHeight = -10;
// Alignment codes: the baseline flag with left, right or centre.
constexpr uint8_t kAlignLeft = 24;
constexpr uint8_t kAlignRight = 26;
// This is 24 + 6, and kAlignRight is 24 + 2, so the centre code contains the bit of the right
// code. Compare whole values: a test of bit 2 alone would take centred text for right-aligned.
constexpr uint8_t kAlignCenter = 30;
constexpr uint32_t kTextDefaultFields = 0x3BE;
constexpr uint32_t kFontDefaultFields = CTextStyle::kMaskFaceName | CTextStyle::kMaskCharSet;
// A single @style attribute decides all four, so they enter the mask together: "bold" also states
// that the text is not italic, underlined or struck out.
constexpr uint32_t kStyleFields = CTextStyle::kMaskWeight | CTextStyle::kMaskItalic |
                                  CTextStyle::kMaskUnderline | CTextStyle::kMaskStrikeOut;

struct SWordCode {
    const char16_t* word;
    int32_t code;
};

constexpr std::array<SWordCode, 10> kShadowKinds{{
    {u"none", CShadowStyle::kShadowNone},
    {u"drop", CShadowStyle::kShadowDrop},
    {u"cont", CShadowStyle::kShadowCont},
    {u"diff", CShadowStyle::kShadowDiff},
    {u"point", CShadowStyle::kShadowPoint},
    {u"rline", CShadowStyle::kShadowRLine},
    {u"sline", CShadowStyle::kShadowSLine},
    {u"raised", CShadowStyle::kShadowRaised},
    {u"sunken", CShadowStyle::kShadowSunken},
    {u"line", CShadowStyle::kShadowLine},
}};

// Name formats; the upper-case last name adds 7 to its mixed-case form.
constexpr std::array<SWordCode, 22> kNameFormats{{
    {u"First Middle Last", 1},
    {u"First M. Last", 2},
    {u"First Last", 3},
    {u"F. M. Last", 4},
    {u"F. Last", 5},
    {u"First Middle LAST", 8},
    {u"First M. LAST", 9},
    {u"First LAST", 10},
    {u"F. M. LAST", 11},
    {u"F. LAST", 12},
    {u"Last, First Middle", 15},
    {u"Last, First M.", 16},
    {u"Last, First", 17},
    {u"Last, F. M.", 18},
    {u"Last, F.", 19},
    {u"Last", 21},
    {u"LAST, First Middle", 22},
    {u"LAST, First M.", 23},
    {u"LAST, First", 24},
    {u"LAST, F. M.", 25},
    {u"LAST, F.", 26},
    {u"LAST", 28},
}};

// Compares whole words and respects case, which the name formats depend on: "First Last" gives 3
// and "First LAST" gives 10. On a miss the code keeps what the caller put there, so callers preset
// it with the value for unknown words.
template <size_t N>
bool FindWord(const std::array<SWordCode, N>& table, const QString& word, int32_t& code)
{
    for (const SWordCode& row : table) {
        if (word == QStringView(row.word)) {
            code = row.code;
            return true;
        }
    }
    return false;
}

// An offset as read: beyond the limit (the preset included) it becomes the standard offset
// with the sign it had.
double NormalisedOffset(double value)
{
    if (std::fabs(value) > kMaxShadowOffset) {
        return std::copysign(kDefaultShadowOffset, value);
    }
    return value;
}

// The record being filled may itself be the one the empty id finds; the pointer comparison keeps
// it from being merged into itself.
template <class Info>
void FillFromDefault(Info& info, QVML::CXmlReadContext& context, QVML::EInfoTable table)
{
    if (Info* fallback = QVML::LookupInfo<Info>(context.Table(table), QString(), true)) {
        if (fallback != &info) {
            info.Merge(fallback, 0);
        }
    }
}

}  // namespace

void CShd::ReadInfo(QVML::CXmlReadContext& context)
{
    // With no element to read, every field gets a value and the mask claims them all, so no merge
    // follows.
    if (!HasElement()) {
        mask = CShadowStyle::kAllFieldsMask;
        style = kShadowNone;
        offsetX = kDefaultShadowOffset;
        offsetY = kDefaultShadowOffset;
        direction = kDirectionBothPositive;
        shadowColor = 0;
        hiliteColor = kWhite;
        return;
    }
    const Node node = GetNode();
    mask = 0;
    QString word;
    if (context.ReadAttr(node, "@style", word)) {
        int32_t kind = kShadowNone;
        // An unknown word leaves the kind at none, and the field still counts as set, just as if
        // the document had said "none".
        FindWord(kShadowKinds, word, kind);
        style = kind;
        mask |= kMaskStyle;
    }
    double x = kShadowOffsetPreset;
    double y = kShadowOffsetPreset;
    context.ReadNumber(node, "qvml:offset/@x", x);
    context.ReadNumber(node, "qvml:offset/@y", y);
    // A missing coordinate still holds 101 here and becomes +1/18. A value of -250 becomes -1/18,
    // which is then stored as 1/18 with a negated direction, while -3 stays within the limit and
    // is stored as 3, negated.
    x = NormalisedOffset(x);
    y = NormalisedOffset(y);
    // The record keeps magnitudes; the direction says which were negative.
    if (x < 0 && y < 0) {
        direction = kDirectionBothNegated;
    } else if (x < 0) {
        direction = kDirectionXNegated;
    } else if (y < 0) {
        direction = kDirectionYNegated;
    } else {
        direction = kDirectionBothPositive;
    }
    offsetX = std::fabs(x);
    offsetY = std::fabs(y);
    // Marked even when the document has no offset, because the standard one has been put in by
    // now. The direction goes with the magnitudes, which have lost their sign.
    mask |= kMaskOffsetX | kMaskOffsetY | kMaskDirection;
    uint32_t color = kColorUnset;
    if (context.ReadColor(node, "qvml:shadowColor", color) && color != kColorUnset) {
        shadowColor = color;
        mask |= kMaskShadowColor;
    }
    // The preset has to be restored: the variable may still hold the shadow colour, and the
    // comparison below could then no longer tell that no highlight colour was given.
    color = kColorUnset;
    if (context.ReadColor(node, "qvml:hiliteColor", color) && color != kColorUnset) {
        hiliteColor = color;
        mask |= kMaskHiliteColor;
    }
    FillFromDefault(*this, context, QVML::kTableShadows);
}

void CFnt::ReadInfo(QVML::CXmlReadContext& context)
{
    // Clears any earlier name, so an element without @faceName starts from an empty name whose
    // mask bit is off.
    SetFaceName(u"");
    if (!HasElement()) {
        SetFaceName(u"Arial");
        logFont.lfCharSet = 0;
        mask = kFontDefaultFields;
        return;
    }
    const Node node = GetNode();
    mask = 0;
    QString text;
    if (context.ReadAttr(node, "@faceName", text)) {
        SetFaceName(text);
        mask |= kMaskFaceName;
    }
    if (context.ReadAttr(node, "qvml:winCharset", text)) {
        // A word missing from the charset table gives 0, the same as "ansi", and is marked as set
        // all the same.
        logFont.lfCharSet = QVML::CharsetOfXmlWord(text);
        mask |= kMaskCharSet;
    }
    FillFromDefault(*this, context, QVML::kTableFonts);
}

// ReadInfo does not call this. A call after it replaces the format taken from the default text,
// and does so with 0 when the attribute is missing or its word is unknown.
void CTxt::ReadNameFormat(QVML::CXmlReadContext& context)
{
    QString word;
    int32_t code = 0;
    if (context.ReadAttr(GetNode(), "@typeFormat", word)) {
        FindWord(kNameFormats, word, code);
    }
    nameFormat = code;
}

// Depends on the character set, which may come from a merged font or default text, so the answer
// is only final after ReadInfo. For example, set 204 gives code page 1251, and a set without a row
// gives 0.
int CTxt::CodePage() const
{
    return QVML::CodePageOfXmlCharset(logFont.lfCharSet);
}

void CTxt::ReadInfo(QVML::CXmlReadContext& context)
{
    auto* fonts = &context.Table(QVML::kTableFonts);
    if (!HasElement()) {
        shadow = ywx::XPtr<CShd>(
            QVML::LookupInfo<CShd>(context.Table(QVML::kTableShadows), QString(), true));
        mask = kTextDefaultFields;
        logFont.lfHeight = kDefaultTextHeight;
        logFont.lfWeight = ywx::kFontWeightNormal;
        logFont.lfItalic = 0;
        logFont.lfUnderline = 0;
        logFont.lfStrikeOut = 0;
        color = 0;
        align = kAlignCenter;
        wordWrap = 0;
        nameFormat = 0;
        showLabel = false;
        // Face name and character set are not assigned in this branch; they are left to the
        // default font.
        if (CFnt* font = QVML::LookupInfo<CFnt>(*fonts, QString(), true)) {
            Merge(font, 0);
        }
        return;
    }
    const Node node = GetNode();
    CTxt* fallback = QVML::LookupInfo<CTxt>(context.Table(QVML::kTableTexts), QString(), true);
    // When this record is the default text itself, it has nothing to fall back on.
    if (fallback == this) {
        fallback = nullptr;
    }
    // Neither field has a mask bit set for it here, so both are copied by hand first. An
    // @showLabel attribute can then still override the copy.
    nameFormat = fallback ? fallback->nameFormat : 0;
    showLabel = fallback ? fallback->showLabel : false;
    mask = 0;

    QString text;
    // Without the attribute the text stays empty, and the lookup uses the same empty id as the
    // default lookups.
    context.ReadAttr(node, "@shadowInfoRef", text);
    shadow =
        ywx::XPtr<CShd>(QVML::LookupInfo<CShd>(context.Table(QVML::kTableShadows), text, true));

    int32_t size = INT_MAX;
    // Both 12 and -12 end up as -12. INT_MIN is passed through because it has no positive
    // counterpart and std::abs would overflow on it; INT_MAX means that no size was read.
    if (context.ReadInt(node, "@size", size) && size != INT_MAX) {
        // Heights are kept negative: the size of the characters, not of the cells.
        logFont.lfHeight = size == INT_MIN ? INT_MIN : -std::abs(size);
        mask |= kMaskHeight;
    }
    if (context.ReadAttr(node, "@style", text)) {
        // Searches for substrings, so one attribute can name several styles in any order, as in
        // "bold italic".
        logFont.lfWeight = text.contains(u"bold") ? ywx::kFontWeightBold : ywx::kFontWeightNormal;
        logFont.lfItalic = text.contains(u"italic") ? 1 : 0;
        logFont.lfUnderline = text.contains(u"underline") ? 1 : 0;
        logFont.lfStrikeOut = text.contains(u"strikethrough") ? 1 : 0;
        mask |= kStyleFields;
    }
    if (context.ReadAttr(node, "@showLabel", text)) {
        // Only the exact word "true" switches this on; any other value, "1" included, switches it
        // off. The same holds for @wordWrap.
        showLabel = text == u"true";
    }
    if (context.ReadAttr(node, "@wordWrap", text)) {
        wordWrap = text == u"true" ? 1 : 0;
        mask |= kMaskWordWrap;
    }
    if (context.ReadAttr(node, "@align", text)) {
        // An unknown word gives no alignment rather than an undefined one.
        if (text == u"left") {
            align = kAlignLeft;
            mask |= kMaskAlign;
        } else if (text == u"right") {
            align = kAlignRight;
            mask |= kMaskAlign;
        } else if (text == u"center") {
            align = kAlignCenter;
            mask |= kMaskAlign;
        }
    }
    uint32_t textColor = ywx::kNoColor;
    if (context.ReadColor(node, "qvml:color", textColor) && textColor != ywx::kNoColor) {
        color = textColor;
        mask |= kMaskColor;
    }
    // The condition matters here: the variable is shared by the attributes above and may still
    // hold one of their values, which must not be looked up as a font id.
    if (context.ReadAttr(node, "@fontInfoRef", text)) {
        if (CFnt* font = QVML::LookupInfo<CFnt>(*fonts, text, true)) {
            Merge(font, 0);
        }
    }
    if (fallback) {
        Merge(fallback, 0);
    }
}

}  // namespace QV4
