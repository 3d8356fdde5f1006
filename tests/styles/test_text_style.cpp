/*
 * Checks the text style record CTextStyle, both alone and inside properties. MakeText supplies a
 * fully set record; the tests change or mask single fields and watch how construction, comparison,
 * intersection, filling and copying treat them. The mask covers ten fields, 0x3FF, while other
 * font members such as width and pitch travel only with a whole copy. The last test sends a style
 * through the rich edit paragraph and character formats and back.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "core/XPtr.h"
#include "styles/CShadowStyle.h"
#include "styles/CTextStyle.h"
#include "styles/XPropT.h"

using namespace ywx;

namespace {

using CKindlessTextAuto = XPropAuto<XPropT<CTextStyle>>;

// Underline and strike-out are not assigned and keep their constructed values. The pitch is
// assigned although no mask bit covers it, which lets tests tell a whole copy from a fill by
// field.
CTextStyle MakeText()
{
    CTextStyle t(CTextStyle::kAllFieldsMask);
    t.SetFaceName(u"Arial");
    t.logFont.lfHeight = -10;
    t.logFont.lfWeight = kFontWeightNormal;
    t.logFont.lfItalic = 1;
    t.logFont.lfCharSet = 0;
    t.logFont.lfPitchAndFamily = 0x22;
    t.color = 0x0000FF;
    t.align = kTextAlignCenter;
    t.wordWrap = 1;
    return t;
}

}  // namespace

TEST(TextStyleTest, ConstructionClearsTheFontAndLimitsTheMask)
{
    const CTextStyle empty(0);
    EXPECT_EQ(0u, empty.mask);
    // The output precision is the member that does not start at zero in an otherwise cleared font.
    EXPECT_EQ(kOutPrecisionTrueTypeOnly, empty.logFont.lfOutPrecision);
    EXPECT_EQ(0, empty.logFont.lfHeight);
    EXPECT_TRUE(empty.FaceName().isEmpty());
    EXPECT_EQ(0x3FFu, CTextStyle(0xFFFF).mask);

    CKindlessTextAuto kindless(0xFFFF);
    EXPECT_EQ(0x3FFu, kindless.GetMask());
    // Without a kind the property reports -1, a value CreateProperty refuses, and it cannot be
    // cloned.
    EXPECT_EQ(-1, kindless.GetPropId());
    XPtr<XProperty> out;
    // Gives the destination something to hold, so the null check proves that a failed Clone drops
    // it.
    CreateProperty(&out, kPropTextStyle);
    EXPECT_FALSE(kindless.Clone(&out));
    EXPECT_TRUE(out.IsNull());
    EXPECT_EQ(0x41u, CKindlessTextAuto(0x41).GetMask());
}

TEST(TextStyleTest, EveryTextKindCreatesATextProperty)
{
    for (const int kind : {kPropTextStyle, kPropTextStyle2, kPropReportTextStyle1,
                           kPropReportTextStyle2, kPropReportTextStyle3, kPropReportTextStyle4}) {
        XPtr<XProperty> p;
        ASSERT_TRUE(CreateProperty(&p, kind)) << kind;
        EXPECT_EQ(kind, p->GetPropId());
        EXPECT_EQ(0x3FFu, p->GetMarkedMask());
        EXPECT_NE(nullptr, dynamic_cast<XPropT<CTextStyle>*>(p.Get()));
    }
    // The kind-less property and a kind-28 one hold the same record class.
    CKindlessTextAuto font(0x41);
    XPropAuto<CPropT<CTextStyle, kPropTextStyle2>> second(0);
    second.GetRecord() = MakeText();
    // Assign replaces the mask instead of adding to it or limiting itself to the fields already
    // set: 0x41 becomes 0x3FF.
    EXPECT_TRUE(font.Assign(&second));
    EXPECT_EQ(0x3FFu, font.GetMask());
    XPropAuto<CPropT<CShadowStyle, kPropTextShadow>> shadow(0);
    // A shadow property holds another record class, so the call is refused and the mask stays as
    // it was.
    EXPECT_FALSE(font.Assign(&shadow));
    EXPECT_EQ(0x3FFu, font.GetMask());
}

TEST(TextStyleTest, IntersectAndEqualityRules)
{
    struct Case {
        const char* name;
        std::function<void(CTextStyle&)> change;
        // The bits IntersectWith must drop. It compares face names without regard to case and only
        // up to the terminator, so "ARIAL" and a stray character at index 20 drop nothing.
        uint32_t clearedByIntersect;
        // The answer of IsEqual, whose rules differ from those of IntersectWith. It compares the
        // whole face name array exactly, but ignores the sign of the height: -10 equals 10,
        // although intersecting drops the height. The lowest int has no positive counterpart in 32
        // bits and must still differ from -10.
        bool equal;
    } const cases[] = {
        {"face differs in case", [](CTextStyle& t) { t.SetFaceName(u"ARIAL"); }, 0, false},
        {"face differs", [](CTextStyle& t) { t.SetFaceName(u"Verdana"); },
         CTextStyle::kMaskFaceName, false},
        {"face differs after terminator", [](CTextStyle& t) { t.logFont.lfFaceName[20] = u'x'; }, 0,
         false},
        {"height sign", [](CTextStyle& t) { t.logFont.lfHeight = 10; }, CTextStyle::kMaskHeight,
         true},
        {"height", [](CTextStyle& t) { t.logFont.lfHeight = -12; }, CTextStyle::kMaskHeight, false},
        {"weight", [](CTextStyle& t) { t.logFont.lfWeight = kFontWeightBold; },
         CTextStyle::kMaskWeight, false},
        {"italic", [](CTextStyle& t) { t.logFont.lfItalic = 0; }, CTextStyle::kMaskItalic, false},
        {"underline", [](CTextStyle& t) { t.logFont.lfUnderline = 1; }, CTextStyle::kMaskUnderline,
         false},
        {"strike-out", [](CTextStyle& t) { t.logFont.lfStrikeOut = 1; }, CTextStyle::kMaskStrikeOut,
         false},
        {"character set", [](CTextStyle& t) { t.logFont.lfCharSet = 2; }, CTextStyle::kMaskCharSet,
         false},
        {"colour", [](CTextStyle& t) { t.color = 0xFF0000; }, CTextStyle::kMaskColor, false},
        {"alignment", [](CTextStyle& t) { t.align = kTextAlignLeft; }, CTextStyle::kMaskAlign,
         false},
        {"word wrap", [](CTextStyle& t) { t.wordWrap = 0; }, CTextStyle::kMaskWordWrap, false},
        {"unmasked width", [](CTextStyle& t) { t.logFont.lfWidth = 5; }, 0, true},
        {"unmasked pitch", [](CTextStyle& t) { t.logFont.lfPitchAndFamily = 0; }, 0, true},
        {"height of minimal value", [](CTextStyle& t) { t.logFont.lfHeight = -2147483647 - 1; },
         CTextStyle::kMaskHeight, false},
    };
    for (const Case& c : cases) {
        const CTextStyle base = MakeText();
        CTextStyle other = MakeText();
        c.change(other);
        EXPECT_EQ(c.equal, base.IsEqual(other)) << c.name;
        // Equality must not depend on which record is asked.
        EXPECT_EQ(c.equal, other.IsEqual(base)) << c.name;
        CTextStyle meet = base;
        meet.IntersectWith(other);
        // Just the differing field may go; the other bits have to survive.
        EXPECT_EQ(CTextStyle::kAllFieldsMask & ~c.clearedByIntersect, meet.mask) << c.name;

        // With the field's bit clear the difference no longer counts.
        if (c.clearedByIntersect != 0) {
            CTextStyle a = base;
            a.mask &= ~c.clearedByIntersect;
            // The bit is cleared on both sides, because records with different masks are unequal
            // whatever their values.
            other.mask &= ~c.clearedByIntersect;
            EXPECT_TRUE(a.IsEqual(other)) << c.name;
        }
    }
    CTextStyle fewer = MakeText();
    // All values agree here and only the lowest bit is missing. That alone makes the records
    // unequal, and intersecting gives 0x3FF & 0x3FE = 0x3FE.
    fewer.mask = 0x3FE;
    EXPECT_FALSE(MakeText().IsEqual(fewer));
    CTextStyle meet = MakeText();
    meet.IntersectWith(fewer);
    EXPECT_EQ(0x3FEu, meet.mask);
}

TEST(TextStyleTest, FillTakesOnlyMissingMaskedMembers)
{
    const CTextStyle src = MakeText();
    struct Case {
        uint32_t bit;
        // Tells whether a record holds the source's value for this field. Underline and strike-out
        // have no row: MakeText leaves them as constructed, so a filled value would look the same
        // as an untouched one.
        std::function<bool(const CTextStyle&)> taken;
    } const cases[] = {
        {CTextStyle::kMaskFaceName, [](const CTextStyle& t) { return t.FaceName() == "Arial"; }},
        {CTextStyle::kMaskHeight, [](const CTextStyle& t) { return t.logFont.lfHeight == -10; }},
        {CTextStyle::kMaskWeight, [](const CTextStyle& t) { return t.logFont.lfWeight == 400; }},
        {CTextStyle::kMaskItalic, [](const CTextStyle& t) { return t.logFont.lfItalic == 1; }},
        {CTextStyle::kMaskColor, [](const CTextStyle& t) { return t.color == 0x0000FF; }},
        {CTextStyle::kMaskAlign, [](const CTextStyle& t) { return t.align == kTextAlignCenter; }},
        {CTextStyle::kMaskWordWrap, [](const CTextStyle& t) { return t.wordWrap == 1; }},
    };
    for (const Case& c : cases) {
        CTextStyle dst(0);
        CTextStyle one = src;
        // The record still carries every value but announces one field, so FillFrom has to go by
        // the mask and not by the contents.
        one.mask = c.bit;
        dst.FillFrom(one);
        EXPECT_EQ(c.bit, dst.mask);
        EXPECT_TRUE(c.taken(dst)) << c.bit;
        EXPECT_EQ(0, dst.logFont.lfPitchAndFamily);  // unmasked: never filled

        // A field already present is kept.
        CTextStyle own(0);
        // Marks the field as set while it still has its constructed value. FillFrom must keep that
        // value and take the remaining fields, which completes the mask.
        own.mask = c.bit;
        own.FillFrom(src);
        EXPECT_EQ(CTextStyle::kAllFieldsMask, own.mask);
        EXPECT_FALSE(c.taken(own)) << c.bit;
    }

    CTextStyle copy(0);
    copy.CopyFrom(src);
    EXPECT_EQ(0x22, copy.logFont.lfPitchAndFamily);  // a whole copy takes unmasked members
    EXPECT_TRUE(copy.IsEqual(src));
}

TEST(TextStyleTest, FaceNamesStayTerminated)
{
    CTextStyle t(0);
    t.SetFaceName(u"An extraordinarily long face name that does not fit");
    // The array holds 32 characters, so a long name is cut to 31 and the last place is left for
    // the terminator.
    EXPECT_EQ(31, t.FaceName().size());
    EXPECT_EQ(u'\0', t.logFont.lfFaceName[31]);
    // Writing to the array directly bypasses SetFaceName and leaves no terminator at all.
    std::fill(std::begin(t.logFont.lfFaceName), std::end(t.logFont.lfFaceName), u'W');
    EXPECT_EQ(32, t.FaceName().size());  // a face read without terminator stays bounded
    LOGFONTW out{};
    t.GetLogFont(out);
    // GetLogFont hands the array on unchanged, so its receiver cannot count on a terminator
    // either.
    EXPECT_EQ(u'W', out.lfFaceName[31]);
}

TEST(TextStyleFormatsTest, StylesAndRichEditFormatsConvertBothWays)
{
    using qvplatform::CharFormat;
    using qvplatform::ParaFormat;
    struct Case {
        uint8_t align;
        uint16_t expected;
    };
    // The last two rows are bare bit values: 0x02 alone means right, and 0x04 alone names no
    // horizontal side and falls back to left.
    const Case aligns[] = {{kTextAlignLeft, ParaFormat::PFA_LEFT},
                           {kTextAlignRight, ParaFormat::PFA_RIGHT},
                           {kTextAlignCenter, ParaFormat::PFA_CENTER},
                           {0x02, ParaFormat::PFA_RIGHT},
                           {0x04, ParaFormat::PFA_LEFT}};
    for (const Case& c : aligns) {
        CTextStyle style(CTextStyle::kMaskAlign);
        style.align = c.align;
        ParaFormat para;
        CharFormat chars;
        style.ToRichEditFormats(para, chars);
        EXPECT_EQ(c.expected, para.alignment) << int(c.align);
        // Only the alignment is set in the style, and it belongs to the paragraph, so the
        // character format must claim no field.
        EXPECT_EQ(0u, chars.mask);
    }

    CTextStyle style(CTextStyle::kAllFieldsMask);
    style.SetFaceName(u"Arial");
    style.logFont.lfHeight = -12;
    style.logFont.lfWeight = 700;
    style.logFont.lfItalic = 1;
    style.color = 0x0000FF;
    style.align = kTextAlignCenter;
    style.wordWrap = 1;
    ParaFormat para;
    CharFormat chars;
    style.ToRichEditFormats(para, chars);
    // The height loses its sign and is stored in twentieths: 12 * 20 = 240.
    EXPECT_EQ(240, chars.height);
    EXPECT_TRUE(chars.IsSet(CharFormat::CFE_BOLD));
    EXPECT_TRUE(chars.IsSet(CharFormat::CFE_ITALIC));
    EXPECT_FALSE(chars.IsSet(CharFormat::CFE_UNDERLINE));
    EXPECT_EQ(QStringLiteral("Arial"), chars.faceName);

    // An empty mask on entry places no limit, so all that the formats carry is taken.
    CTextStyle back(0);
    back.FromRichEditFormats(para, chars);
    // Everything but the word wrap comes back; the alignment gains the vertical bits.
    EXPECT_EQ(CTextStyle::kAllFieldsMask & ~CTextStyle::kMaskWordWrap, back.mask);
    // 240 / 20 = 12, and the sign is made negative again.
    EXPECT_EQ(-12, back.logFont.lfHeight);
    EXPECT_EQ(700, back.logFont.lfWeight);
    EXPECT_EQ(QStringLiteral("Arial"), back.FaceName());
    EXPECT_EQ(kTextAlignCenter, back.align);

    // A mask on entry limits what is taken.
    CTextStyle onlySize(CTextStyle::kMaskHeight);
    onlySize.FromRichEditFormats(para, chars);
    EXPECT_EQ(CTextStyle::kMaskHeight, onlySize.mask);

    CTextStyle huge(CTextStyle::kMaskHeight);
    // The magnitude of this value does not fit 32 bits, even before it is multiplied by 20. The
    // result must stop at the largest int instead of wrapping around.
    huge.logFont.lfHeight = std::numeric_limits<int32_t>::min();
    huge.ToRichEditFormats(para, chars);
    EXPECT_EQ(std::numeric_limits<int32_t>::max(), chars.height);
}
