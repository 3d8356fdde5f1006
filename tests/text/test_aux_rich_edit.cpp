/*
 * Checks the auxiliary rich edit that each thread keeps: text going in and out as RTF, plain text
 * and bytes, the formats a selection reports, and requests for its size. The later tests compare
 * fast methods that cover a whole text in one go with the slow way of asking for each character or
 * range. The tests work on the thread's edit, so each loads its own text before it checks
 * anything.
 */
#include <gtest/gtest.h>

#include "RichTextTestSupport.h"
#include "platform/text/RtfReader.h"

using namespace ywx;
using qvplatform::CharFormat;
using qvplatform::ParaFormat;

namespace {

class AuxRichEditTest : public qvtest::RichTextTest {};

TEST_F(AuxRichEditTest, FinalParagraphMarkIsLeftOutOnce)
{
    // Each row gives a text, the expected end before the final mark, and the text expected after a
    // round trip. Just one mark is left out: "ab" with two marks ends at 3 and keeps the first of
    // them.
    const struct {
        QString text;
        int end;
        QString written;
    } cases[] = {
        {QString(), 0, QString()},
        {QStringLiteral("ab"), 2, QStringLiteral("ab")},
        {QStringLiteral("ab\r"), 2, QStringLiteral("ab")},
        {QStringLiteral("ab\r\r"), 3, QStringLiteral("ab\r")},
        {QStringLiteral("\r"), -1, QString()},  // the walk runs out
    };
    CAuxRichEdit& edit = Edit();
    for (const auto& c : cases) {
        edit.RichEditSetTextEx(c.text);
        EXPECT_EQ(c.end, edit.GetEndBeforeFinalMark()) << c.text.size();
        QString rtf;
        edit.StreamOutRtfWithoutFinalMark(rtf);
        EXPECT_TRUE(qvplatform::LooksLikeRtf(rtf));
        // Loading the result into the same edit shows what was written without comparing RTF
        // strings. The text lengths in the messages are all different, so they identify the row
        // that failed.
        edit.StreamInRtf(rtf);
        EXPECT_EQ(c.written, Text()) << c.text.size();
    }
}

TEST_F(AuxRichEditTest, TextInAndOut)
{
    CAuxRichEdit& edit = Edit();
    // Plain text where RTF is expected keeps its wide characters.
    edit.StreamInRtf(u"\u03A9 one\r\ntwo\nthree\u000Bfour");
    // Both kinds of line end turn into a single paragraph mark, while the line break U+000B stays
    // what it is.
    EXPECT_EQ(QStringLiteral("\u03A9 one\rtwo\rthree\u000Bfour"), Text());
    QString plain;
    edit.StreamOutText(plain);
    // Plain text output writes marks and line breaks alike as CR LF, so the two cannot be told
    // apart afterwards.
    EXPECT_EQ(QStringLiteral("\u03A9 one\r\ntwo\r\nthree\r\nfour"), plain);
    // The story is one character longer than the text: at index length stands the final paragraph
    // mark, and behind it there is nothing to return.
    EXPECT_EQ(QChar(13), edit.GetStoryChar(edit.GetTextLength()));
    EXPECT_FALSE(edit.GetStoryChar(edit.GetTextLength() + 1));

    QString rtf;
    edit.StreamOutRtf(rtf);
    // Empties the edit so that the next comparison cannot succeed on text left from before.
    edit.RichEditSetTextEx(u"");
    EXPECT_EQ(0, edit.GetTextLength());
    edit.RichEditSetTextEx(rtf);
    EXPECT_EQ(QStringLiteral("\u03A9 one\rtwo\rthree\u000Bfour"), Text());

    edit.SetTextExAnsi("caf\xE9");
    EXPECT_EQ(QStringLiteral("caf\u00E9"), Text());
    edit.SetSel(3, 4);
    // The byte is read in the code page passed along: 0xD9 is a capital omega in 1253. It replaces
    // the selected fourth character.
    edit.ReplaceSelBytes("\xD9", 1253);
    EXPECT_EQ(QStringLiteral("caf\u03A9"), Text());
    // An RTF text put into the selection keeps its own formats.
    edit.SetSel(0, 0);
    edit.ReplaceSelTextEx(u"{\\rtf1 {\\b B}}", false);
    EXPECT_EQ(QStringLiteral("Bcaf\u03A9"), Text());
    // The inserted B is bold and the c behind it is not, so the format of the inserted text does
    // not spread to its neighbour.
    edit.SetSel(0, 1);
    EXPECT_TRUE(edit.GetCharFormat(SCF_SELECTION).IsSet(CharFormat::CFE_BOLD));
    edit.SetSel(1, 2);
    EXPECT_FALSE(edit.GetCharFormat(SCF_SELECTION).IsSet(CharFormat::CFE_BOLD));
}

TEST_F(AuxRichEditTest, SelectionFormatsReportWhatTheWholeSelectionShares)
{
    CAuxRichEdit& edit = Edit();
    edit.StreamInRtf(u"{\\rtf1 {\\b ab}cd}");
    edit.SetSel(0, -1);
    CharFormat all = edit.GetCharFormat(SCF_SELECTION);
    // Bold covers two of the four characters, so its mask bit is missing from the answer. Italic,
    // face and size are the same throughout and stay in the mask.
    EXPECT_FALSE(all.Has(CharFormat::CFM_BOLD));
    EXPECT_TRUE(all.Has(CharFormat::CFM_ITALIC | CharFormat::CFM_FACE | CharFormat::CFM_SIZE));

    CharFormat red;
    red.mask = CharFormat::CFM_COLOR | CharFormat::CFM_BOLD;
    // Red is in the low byte of a colour value.
    red.color = 0x0000FF;
    red.effects = CharFormat::CFE_BOLD;
    edit.SetCharFormat(red, SCF_SELECTION);
    all = edit.GetCharFormat(SCF_SELECTION);
    EXPECT_TRUE(all.Has(CharFormat::CFM_BOLD | CharFormat::CFM_COLOR));
    EXPECT_EQ(0x0000FFu, all.color);
    // Setting a colour also ends the automatic colour, or the value would have no effect.
    EXPECT_FALSE(all.IsSet(CharFormat::CFE_AUTOCOLOR));

    // A caret's format goes to what is typed there.
    CharFormat italic;
    // Bold is in the mask but not in the effects, which switches it off. Colour is in neither, so
    // the typed character keeps the red of the text before it.
    italic.mask = CharFormat::CFM_ITALIC | CharFormat::CFM_BOLD;
    italic.effects = CharFormat::CFE_ITALIC;
    edit.SetSel(-1, -1);
    edit.SetCharFormat(italic, SCF_SELECTION);
    edit.ReplaceSelTextEx(u"e", false);
    edit.SetSel(4, 5);
    const CharFormat e = edit.GetCharFormat(SCF_SELECTION);
    EXPECT_TRUE(e.IsSet(CharFormat::CFE_ITALIC));
    EXPECT_FALSE(e.IsSet(CharFormat::CFE_BOLD));
    EXPECT_EQ(0x0000FFu, e.color);

    ParaFormat centre;
    centre.mask = ParaFormat::PFM_ALIGNMENT;
    centre.alignment = ParaFormat::PFA_CENTER;
    edit.SetSel(0, -1);
    edit.SetParaFormat(centre);
    EXPECT_EQ(ParaFormat::PFA_CENTER, edit.GetParaFormat().alignment);
    edit.SetTextColorAll(0x00FF00);
    EXPECT_EQ(0x00FF00u, edit.GetCharFormat(SCF_SELECTION).color);
}

TEST_F(AuxRichEditTest, SizeRequestsAreRecordedOnlyWhenAsked)
{
    CAuxRichEdit& edit = Edit();
    edit.RichEditSetTextEx(u"");
    // These numbers serve as a marker: if the first request wrote anything, they would change.
    edit.requestedRect = RECT{1, 2, 3, 4};
    edit.RequestResize();
    EXPECT_EQ((RECT{1, 2, 3, 4}), edit.requestedRect);
    // Returns the mask that was in force before, which shows that nothing was being asked for
    // until now.
    EXPECT_EQ(ENM_NONE, edit.SetEventMask(ENM_REQUESTRESIZE));
    edit.RequestResize();
    // Even an empty text asks for the height of its one line.
    EXPECT_EQ(0, edit.requestedRect.left);
    EXPECT_GT(edit.requestedRect.bottom, 0);
}

// A text of several paragraphs, one of them empty, with runs of three formats.
QString MixedRtf()
{
    // Loads as 24 characters, with paragraph marks at 8, 9 and 19; the paragraph between the first
    // two is empty.
    return QStringLiteral(
        "{\\rtf1 ab{\\b cd}ef{\\i gh}\\par\\par {\\b ij}kl mn{\\i op}\\par qr{\\b st}}");
}

TEST_F(AuxRichEditTest, OnePassWalksAnswerWhatSelectionsOfEachCharacterAnswer)
{
    CAuxRichEdit& edit = Edit();
    edit.StreamInRtf(MixedRtf());
    const int length = edit.GetTextLength();
    std::vector<CharFormat> perCharacter;
    std::vector<uint16_t> alignments;
    // Builds the reference answers by selecting one character at a time, so that no answer mixes
    // two formats.
    for (int i = 0; i < length; ++i) {
        edit.SetSel(i, i + 1);
        perCharacter.push_back(edit.GetCharFormat(SCF_SELECTION));
        alignments.push_back(edit.GetParaFormat().alignment);
    }
    int covered = 0;
    // Starts at 1, inside the first run, to check that a walk may begin in the middle of a
    // stretch.
    edit.ForEachFormatStretch(1, length,
                              [&](int a, int b, const CharFormat& chars, const ParaFormat& para) {
                                  // The first stretch must begin at 1 and each further one where
                                  // the last ended, so neither gaps nor overlaps pass.
                                  EXPECT_EQ(covered == 0 ? 1 : covered, a);
                                  covered = b;
                                  for (int i = a; i < b; ++i) {
                                      EXPECT_EQ(perCharacter[i], chars) << i;
                                      EXPECT_EQ(alignments[i], para.alignment) << i;
                                  }
                              });
    EXPECT_EQ(length, covered);

    // Several ranges at once format as one selection after another does.
    const std::vector<std::pair<int, int>> ranges = {{9, 12}, {2, 5}, {4, 7}, {13, 14}, {20, 99}};
    CharFormat underline;
    underline.mask = CharFormat::CFM_UNDERLINE;
    underline.effects = CharFormat::CFE_UNDERLINE;
    // The ranges are out of order, {2, 5} and {4, 7} overlap, and {20, 99} runs past the end at
    // 24. The method that takes them together has to cope with all of this.
    for (const auto& [start, end] : ranges) {
        edit.SetSel(start, end);
        edit.SetCharFormat(underline, SCF_SELECTION);
    }
    QString oneByOne;
    edit.StreamOutRtf(oneByOne);
    // Loads the text anew, so the second way starts without the underlines of the first.
    edit.StreamInRtf(MixedRtf());
    edit.SetCharFormatRanges(underline, ranges);
    QString together;
    edit.StreamOutRtf(together);
    EXPECT_EQ(oneByOne, together);
}

TEST_F(AuxRichEditTest, LineStartsAgreeWithTheLineOfEachCharacter)
{
    CAuxRichEdit& edit = Edit(true);
    edit.StreamInRtf(
        QStringLiteral("{\\rtf1 alpha beta gamma delta epsilon zeta eta theta\\par\\par "
                       "iota kappa lambda mu nu xi omicron pi rho sigma}"));
    edit.MoveWindow(0, 0, 60, 0);
    const std::vector<int> starts = edit.GetLineStarts();
    ASSERT_EQ(static_cast<int>(starts.size()), edit.GetLineCount());
    // The text has three paragraphs, so more than four lines prove that the narrow width made it
    // wrap.
    ASSERT_GT(starts.size(), 4u);
    size_t line = 0;
    for (int i = 0; i <= edit.GetTextLength(); ++i) {
        // Moves to the last line that starts at or before the character. The loop around it also
        // covers the position behind the last character.
        while (line + 1 < starts.size() && starts[line + 1] <= i) {
            ++line;
        }
        EXPECT_EQ(static_cast<int>(line), edit.LineFromChar(i)) << i;
    }
}

}  // namespace
