/*
 * Tests the rich text service by driving CRichTextImpl and then inspecting the edit control behind
 * it. Text goes in through the service, and the tests select ranges in the control returned by
 * Edit() to read back the formats. Some reading calls empty the control when they finish, so
 * checks on its content have to come before them. The cases cover formatting from a position,
 * reading by character, code page conversion, field codes and the round trip of styles.
 */
#include <gtest/gtest.h>

#include <limits>

#include "RichTextTestSupport.h"
#include "platform/text/CodePages.h"
#include "text/CRichTextImpl.h"

using namespace ywx;
using qvplatform::CharFormat;
using qvtest::CFakeFieldCodes;

namespace {

class RichTextServiceTest : public qvtest::RichTextTest {
protected:
    CRichTextImpl m_service;
    // A mask of 0 marks no field as set, so this style imposes nothing on the text.
    CTextStyle m_none{0};
};

// SetEffectsFrom replaces the effects from a position to the end of the text: named effects go on,
// and those not named go off.
TEST_F(RichTextServiceTest, EffectsFromAPositionSwitchOffWhatIsMissing)
{
    m_service.SetText(u"{\\rtf1 ab{\\i\\ul\\strike cd}}", m_none);
    m_service.SetEffectsFrom(0, XRichText::kEffectBold);
    Edit().SetSel(0, -1);
    const CharFormat f = Edit().GetCharFormat(SCF_SELECTION);
    // The control reports an attribute in the mask only when it is uniform over the selection, so
    // this proves that all four characters agree.
    EXPECT_TRUE(f.Has(CharFormat::CFM_BOLD | CharFormat::CFM_ITALIC | CharFormat::CFM_UNDERLINE |
                      CharFormat::CFM_STRIKEOUT));
    EXPECT_EQ(CharFormat::CFE_BOLD, f.effects & ~CharFormat::CFE_AUTOCOLOR);

    // From position 2 the bold set before is not named and so disappears; the selection reads the
    // last character.
    m_service.SetEffectsFrom(2, XRichText::kEffectStrikeOut | XRichText::kEffectItalic);
    Edit().SetSel(3, 4);
    EXPECT_EQ(CharFormat::CFE_ITALIC | CharFormat::CFE_STRIKEOUT,
              Edit().GetCharFormat(SCF_SELECTION).effects & ~CharFormat::CFE_AUTOCOLOR);

    m_service.SetColorFrom(1, 0x00FF00);
    m_service.SetSizeFrom(1, -15);
    Edit().SetSel(1, -1);
    EXPECT_EQ(0x00FF00u, Edit().GetCharFormat(SCF_SELECTION).color);
    // A size of -15 means 15 points, and the control counts in twentieths of a point: 15 * 20 =
    // 300.
    EXPECT_EQ(300, Edit().GetCharFormat(SCF_SELECTION).height);
    // The most negative size has no magnitude in 32 bits; it is capped, never undefined.
    m_service.SetSizeFrom(0, std::numeric_limits<int32_t>::min());
    Edit().SetSel(0, 1);
    EXPECT_GT(Edit().GetCharFormat(SCF_SELECTION).height, 0);
}

// The text has characters at positions 0 to 2. Reading position 3 ends the walk: it returns false,
// clears the character and the style mask, and empties the control.
TEST_F(RichTextServiceTest, ReadingCharacterByCharacterStopsAtTheFinalMark)
{
    m_service.SetText(u"a\rb", m_none);
    QString ch;
    CTextStyle style(0);
    ASSERT_TRUE(m_service.GetCharAt(1, style, ch));
    EXPECT_EQ(QString(QChar(13)), ch);
    ASSERT_TRUE(m_service.GetCharAt(2, style, ch));
    EXPECT_EQ(QStringLiteral("b"), ch);
    // The mask is set beforehand so that the 0 below can only come from the failed call.
    style.mask = CTextStyle::kMaskColor;
    EXPECT_FALSE(m_service.GetCharAt(3, style, ch));
    EXPECT_TRUE(ch.isEmpty());
    EXPECT_EQ(0u, style.mask);
    EXPECT_EQ(0, Edit().GetTextLength());

    // Bytes come in the code page of each character's character set.
    m_service.SetText(QStringLiteral("{\\rtf1{\\fonttbl{\\f0\\fcharset161 A;}{\\f1\\fcharset128 "
                                     "B;}}a{\\f0 \\u937?}{\\f1 \\u26085?}}"),
                      m_none);
    QByteArray bytes;
    ASSERT_TRUE(m_service.GetMultiByteCharAt(0, style, bytes));
    EXPECT_EQ(QByteArray("a"), bytes);
    ASSERT_TRUE(m_service.GetMultiByteCharAt(1, style, bytes));
    EXPECT_EQ(QByteArray("\xD9"), bytes);
    ASSERT_TRUE(m_service.GetMultiByteCharAt(2, style, bytes));
    EXPECT_EQ(QByteArray("\x93\xFA"), bytes);
    style.mask = CTextStyle::kMaskColor;
    EXPECT_FALSE(m_service.GetMultiByteCharAt(3, style, bytes));
    EXPECT_TRUE(bytes.isEmpty());
    EXPECT_EQ(0u, style.mask);
}

TEST_F(RichTextServiceTest, MultiByteTextAndAppending)
{
    CTextStyle greek(CTextStyle::kMaskFaceName | CTextStyle::kMaskCharSet);
    greek.SetFaceName(u"Liberation Serif");
    greek.logFont.lfCharSet = qvplatform::kCharsetGreek;
    m_service.SetMultiByteText("\xD9 ", greek);
    EXPECT_EQ(1, m_service.AppendText(u"\u0416", QStringLiteral("Liberation Mono")));
    // The result counts characters, not bytes: three bytes make two characters. The literal is
    // split because a hex escape takes in every hex digit that follows, and "a" would otherwise
    // become part of \xFA.
    EXPECT_EQ(2, m_service.AppendMultiByteText("\x93\xFA"
                                               "a",
                                               QStringLiteral("X"), qvplatform::kCharsetShiftJis));
    EXPECT_EQ(QStringLiteral("\u03A9 \u0416\u65E5a"), Text());
    Edit().SetSel(0, 1);
    EXPECT_EQ(QStringLiteral("Liberation Serif"), Edit().GetCharFormat(SCF_SELECTION).faceName);
    Edit().SetSel(2, 3);
    EXPECT_EQ(QStringLiteral("Liberation Mono"), Edit().GetCharFormat(SCF_SELECTION).faceName);
    Edit().SetSel(3, 4);
    EXPECT_EQ(qvplatform::kCharsetShiftJis, Edit().GetCharFormat(SCF_SELECTION).charset);

    QString plain;
    // GetPlainText hands over the text and leaves the control empty, so the format checks come
    // first.
    m_service.GetPlainText(plain);
    EXPECT_EQ(QStringLiteral("\u03A9 \u0416\u65E5a"), plain);
    EXPECT_EQ(0, Edit().GetTextLength());

    // Appended text is text, even when it looks like RTF.
    m_service.SetText(u"", m_none);
    m_service.AppendText(u"{\\rtf1 {\\b x}}", QStringLiteral("A"));
    EXPECT_EQ(QStringLiteral("{\\rtf1 {\\b x}}"), Text());
}

TEST_F(RichTextServiceTest, FieldCodes)
{
    CFakeFieldCodes codes;
    // Without the target list nothing is inserted or expanded.
    m_service.SetText(u"ab", m_none);
    // No field codes are registered yet, so the text must stay as it is.
    m_service.InsertFieldCode(1, CFakeFieldCodes::kToday);
    EXPECT_EQ(QStringLiteral("ab"), Text());

    RegisterFieldCodes(&codes);
    // The code goes in at position 1, between the two letters, followed by its target's default
    // suffix.
    m_service.InsertFieldCode(1, CFakeFieldCodes::kToday);
    m_service.InsertFieldCode(0, 99);  // no such target
    EXPECT_EQ(QStringLiteral("a") + CFakeFieldCodes::Code(CFakeFieldCodes::kToday) +
                  CFakeFieldCodes::Suffix(CFakeFieldCodes::kTodayDefault) + QStringLiteral("b"),
              Text());
    // Without a context the codes go, suffix and all.
    EXPECT_TRUE(m_service.ExpandFieldCode(CFakeFieldCodes::kToday, nullptr));
    EXPECT_EQ(QStringLiteral("ab"), Text());
    // The first call removed the code, so there is nothing left to expand and the result is false.
    EXPECT_FALSE(m_service.ExpandFieldCode(CFakeFieldCodes::kToday, nullptr));

    auto* context = reinterpret_cast<XChSubChart*>(&codes);  // any non-null context
    // SetFormattedText inserts and expands in one call; code 0 is the page number, which the fake
    // answers with 7.
    m_service.SetFormattedText(m_none, QStringLiteral("p. ") + CFakeFieldCodes::Code(0), context);
    EXPECT_EQ(QStringLiteral("p. 7"), Text());
}

TEST_F(RichTextServiceTest, StylesGoInAndComeBack)
{
    CTextStyle style(CTextStyle::kAllFieldsMask);
    style.SetFaceName(u"Liberation Sans");
    style.logFont.lfHeight = -11;
    style.logFont.lfWeight = kFontWeightBold;
    style.color = 0x123456;
    style.align = kTextAlignCenter;

    // Plain text takes the style; RTF keeps its own formats where it sets them.
    m_service.SetText(u"x", style);
    CTextStyle back(0);
    QString ch;
    ASSERT_TRUE(m_service.GetCharAt(0, back, ch));
    EXPECT_EQ(-11, back.logFont.lfHeight);
    EXPECT_EQ(kFontWeightBold, back.logFont.lfWeight);
    EXPECT_EQ(0x123456u, back.color);
    // The bits of 6 hold the horizontal alignment: 6 is centre and 2 is right. Masking leaves out
    // the other alignment flags.
    EXPECT_EQ(6, back.align & 6);
    EXPECT_EQ(QStringLiteral("Liberation Sans"), back.FaceName());

    // \fs30 counts half points, so the height is 15 points, and \b0 overrides the bold of the
    // style. The RTF names no colour, so that still comes from the style.
    m_service.SetText(u"{\\rtf1\\pard\\qr {\\b0\\fs30 x}}", style);
    CTextStyle rtf(0);
    ASSERT_TRUE(m_service.GetCharAt(0, rtf, ch));
    EXPECT_EQ(-15, rtf.logFont.lfHeight);
    EXPECT_EQ(kFontWeightNormal, rtf.logFont.lfWeight);
    EXPECT_EQ(0x123456u, rtf.color);
    EXPECT_EQ(2, rtf.align & 6);

    // An empty text leaves the style on the caret, so appended text takes it.
    m_service.SetFormattedText(style, {}, nullptr);
    // Only the face name is passed here, so the bold weight and height read below come from the
    // style left on the caret.
    m_service.AppendText(u"y", QStringLiteral("Liberation Sans"));
    CTextStyle appended(0);
    m_service.GetCommonFormat(appended);
    EXPECT_EQ(kFontWeightBold, appended.logFont.lfWeight);
    EXPECT_EQ(-11, appended.logFont.lfHeight);

    m_service.SetText(u"z", style);
    CTextStyle def(0);
    QString rtfText;
    m_service.GetRtf(def, rtfText);
    EXPECT_EQ(-11, def.logFont.lfHeight);
    EXPECT_TRUE(rtfText.startsWith(u"{\\rtf1"));
}

}  // namespace
