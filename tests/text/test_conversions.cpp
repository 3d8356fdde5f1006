/*
 * Checks the functions that work on whole rich texts: joining two of them, turning them into plain
 * text, making wrap breaks permanent, reducing formats and applying a style. The same content can
 * be written as RTF in different ways, so results are mostly loaded into the thread's edit and
 * judged by their text and formats. Alignment, indents and highlighting are instead looked up as
 * control words in the string.
 */
#include <gtest/gtest.h>

#include "RichTextTestSupport.h"
#include "platform/text/CodePages.h"
#include "text/RichTextConversions.h"

using namespace ywx;
using qvplatform::CharFormat;
using qvplatform::ParaFormat;

namespace {

class ConversionsTest : public qvtest::RichTextTest {
protected:
    static CTextStyle Wrapping()
    {
        CTextStyle style(CTextStyle::kMaskWordWrap);
        style.wordWrap = 1;
        return style;
    }
    // Loads a text into the slot-0 edit and reads the format of one character.
    static CharFormat FormatAt(const QString& rtf, int pos)
    {
        // Replaces what the edit holds and moves its selection, so a test that needs other content
        // has to load it again afterwards.
        Edit().StreamInRtf(rtf);
        Edit().SetSel(pos, pos + 1);
        return Edit().GetCharFormat(SCF_SELECTION);
    }
};

TEST_F(ConversionsTest, AppendingAndPlainText)
{
    // The RTF opening stands in the middle, so this is plain text and must come back unchanged
    // when the other side is empty.
    const QString odd = QStringLiteral("not {\\rtf at all \u03A9");
    QString result;
    AppendRtf(u"", odd, result);
    EXPECT_EQ(odd, result);
    AppendRtf(odd, u"", result);
    EXPECT_EQ(odd, result);

    // The closing \\par of the first ends its text, so the second goes on in the same line.
    AppendRtf(u"{\\rtf1 {\\b one}\\par}", u"{\\rtf1 {\\i two}\\par three}", result);
    Edit().StreamInRtf(result);
    EXPECT_EQ(QStringLiteral("onetwo\rthree"), Text());
    EXPECT_TRUE(FormatAt(result, 0).IsSet(CharFormat::CFE_BOLD));
    EXPECT_TRUE(FormatAt(result, 3).IsSet(CharFormat::CFE_ITALIC));
    EXPECT_FALSE(FormatAt(result, 3).IsSet(CharFormat::CFE_BOLD));

    QString text = QStringLiteral("{\\rtf1 a\\par b\\tab c}");
    // Converts in place: the paragraph becomes CR LF and the tab control a real tab.
    RtfToPlainText(text);
    EXPECT_EQ(QStringLiteral("a\r\nb\tc"), text);
}

TEST_F(ConversionsTest, WrapBreaksBecomeParagraphs)
{
    QString text = QStringLiteral("fits  \rtoo");
    // A style without the word wrap field has nothing to harden, so the call returns false and
    // even the spaces before the mark stay.
    EXPECT_FALSE(HardenWrapBreaks(CTextStyle(0), text, 1000, 100));
    EXPECT_EQ(QStringLiteral("fits  \rtoo"), text);

    // The width of 1000 leaves room for every line, yet the text is rewritten: the two spaces
    // before the mark are gone.
    ASSERT_TRUE(HardenWrapBreaks(Wrapping(), text, 1000, 100));
    Edit().StreamInRtf(text);
    EXPECT_EQ(QStringLiteral("fits\rtoo"), Text());

    Edit().StreamInRtf(u"{\\rtf1\\fs24 alpha}");
    // Must come before the request, because an edit that was not asked to report its size leaves
    // the rectangle alone.
    Edit().SetEventMask(ENM_REQUESTRESIZE);
    Edit().RequestResize();
    const int alpha = Edit().requestedRect.right;
    text = QStringLiteral("{\\rtf1\\fs24 alpha  beta gamma}");
    // The width of the first word plus 2 has no room for a second word, so each word gets its own
    // line and the spaces at the breaks disappear.
    ASSERT_TRUE(HardenWrapBreaks(Wrapping(), text, alpha + 2, 100));
    Edit().StreamInRtf(text);
    EXPECT_EQ(QStringLiteral("alpha\rbeta\rgamma"), Text());
}

TEST_F(ConversionsTest, NormalisingKeepsOnlyTheChartsFormats)
{
    QString text = QStringLiteral("{\\rtf1}");
    // An empty text returns false and is left as it was.
    EXPECT_FALSE(NormalizeRichText(text, false, 0));
    EXPECT_EQ(QStringLiteral("{\\rtf1}"), text);

    text = QStringLiteral(
        "{\\rtf1{\\fonttbl{\\f0\\fcharset161 Liberation "
        "Serif;}}{\\colortbl;\\red255\\green0\\blue0;"
        "\\red0\\green255\\blue0;}\\pard\\qr\\li720 {\\f0\\fs21\\b\\cf1 "
        "A}{\\i\\ul\\strike\\highlight2 "
        "b\\u1?c}\\par\\pard\\qc d\\par}");
    ASSERT_TRUE(NormalizeRichText(text, false, 0));
    Edit().StreamInRtf(text);
    EXPECT_EQ(QStringLiteral("Abc\rd"), Text());  // U+0001 is dropped
    const CharFormat a = FormatAt(text, 0);
    EXPECT_EQ(QStringLiteral("Liberation Serif"), a.faceName);
    // Heights are in twentieths of a point: 21 half points are 10.5 points, or 210.
    EXPECT_EQ(210, a.height);  // half points survive
    EXPECT_TRUE(a.IsSet(CharFormat::CFE_BOLD));
    EXPECT_EQ(0x0000FFu, a.color);
    // The Greek character set of the font table is not kept; the run comes back as ANSI.
    EXPECT_EQ(qvplatform::kCharsetAnsi, a.charset);
    const CharFormat b = FormatAt(text, 1);
    EXPECT_TRUE(b.IsSet(CharFormat::CFE_ITALIC | CharFormat::CFE_UNDERLINE));
    // Bold, italic and underline are kept, while strikeout is removed.
    EXPECT_FALSE(b.IsSet(CharFormat::CFE_STRIKEOUT));
    EXPECT_NE(QStringLiteral("Liberation Serif"), b.faceName);
    // One alignment for the whole text, no indents.
    EXPECT_TRUE(text.contains(u"\\qr"));
    // The first paragraph is aligned right and the second centred; the first one decides for both.
    EXPECT_FALSE(text.contains(u"\\qc"));
    EXPECT_FALSE(text.contains(u"\\li"));
    EXPECT_FALSE(text.contains(u"\\highlight"));

    // Text that reads like RTF stays text when the runs are put back.
    text = QStringLiteral("{\\rtf1 \\{\\\\rtf1 x\\}}");
    ASSERT_TRUE(NormalizeRichText(text, false, 0));
    Edit().StreamInRtf(text);
    EXPECT_EQ(QStringLiteral("{\\rtf1 x}"), Text());

    text = QStringLiteral("left\rx");
    // With true the given alignment is used; the calls above pass false and take the alignment
    // from the text itself.
    ASSERT_TRUE(NormalizeRichText(text, true, ParaFormat::PFA_CENTER));
    EXPECT_TRUE(text.contains(u"\\qc"));
    EXPECT_FALSE(text.contains(u"\\ql"));

    CharFormat def;
    InitDefaultCharFormat(def);
    EXPECT_EQ(0xE8000007u, def.mask);
    EXPECT_EQ(240, def.height);
}

TEST_F(ConversionsTest, StyleAppliedToAText)
{
    // Just these two fields take part. Italic is not among them, so the x keeps its own and gains
    // bold, while the y gains bold alone.
    CTextStyle style(CTextStyle::kMaskWeight | CTextStyle::kMaskAlign);
    style.logFont.lfWeight = kFontWeightBold;
    style.align = kTextAlignRight;
    QString text = QStringLiteral("{\\rtf1 {\\i x}y}");
    ApplyStyleToRtf(text, style);
    const CharFormat x = FormatAt(text, 0);
    EXPECT_TRUE(x.IsSet(CharFormat::CFE_BOLD | CharFormat::CFE_ITALIC));
    EXPECT_TRUE(FormatAt(text, 1).IsSet(CharFormat::CFE_BOLD));
    EXPECT_TRUE(text.contains(u"\\qr"));
}

}  // namespace
