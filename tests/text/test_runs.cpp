/*
 * Tests how text with field codes and mixed formats is cut into runs, and how run styles are laid
 * over a base style. The fixture registers fake field codes, which the splitting functions need to
 * recognise and expand codes. Value runs hold text with the codes already replaced, while
 * protected runs hold positions in the original text. The style tests stream the resulting RTF
 * into the edit control and read the formats back.
 */
#include <gtest/gtest.h>

#include "RichTextTestSupport.h"
#include "text/RichTextRuns.h"

using namespace ywx;
using qvplatform::CharFormat;
using qvtest::CFakeFieldCodes;

namespace {

class RunsTest : public qvtest::RichTextTest {
protected:
    void SetUp() override
    {
        RichTextTest::SetUp();
        RegisterFieldCodes(&m_codes);
    }
    // A today code carries its format as a suffix, and the fake expands it to "day" and that
    // number: Today(12) gives "day12".
    static QString Today(uint16_t word)
    {
        return CFakeFieldCodes::Code(CFakeFieldCodes::kToday) + CFakeFieldCodes::Suffix(word);
    }
    // RTF with \u escapes for the U+0001 inside codes.
    static QString Escaped(const QString& text)
    {
        QString out;
        for (const QChar c : text) {
            out += c.unicode() < 0x20 ? QStringLiteral("\\u%1?").arg(c.unicode()) : QString(c);
        }
        return out;
    }

    CFakeFieldCodes m_codes;
};

TEST_F(RunsTest, ValueRunsReplaceCodesAndSplitTextByFormat)
{
    std::vector<CValueRun> runs;
    SplitIntoValueRuns(runs, Today(12), nullptr);
    ASSERT_EQ(1u, runs.size());
    EXPECT_EQ(QStringLiteral("day12"), runs[0].text);
    EXPECT_EQ(CFakeFieldCodes::kToday, runs[0].targetType);

    runs.clear();
    // Both a format change and a code end a run: "a" and the bold "b" separate although both are
    // plain text, and each code becomes a run with its own target type.
    const QString rtf = QStringLiteral("{\\rtf1 a{\\b b}") + Escaped(Today(3)) +
                        QStringLiteral(" p") + Escaped(CFakeFieldCodes::Code(0)) +
                        QStringLiteral("{\\i end}}");
    SplitIntoValueRuns(runs, rtf, nullptr);
    const std::vector<std::pair<QString, int32_t>> expected = {
        {QStringLiteral("a"), CValueRun::kPlainText},
        {QStringLiteral("b"), CValueRun::kPlainText},
        {QStringLiteral("day3"), CFakeFieldCodes::kToday},
        {QStringLiteral(" p"), CValueRun::kPlainText},
        {QStringLiteral("7"), CFakeFieldCodes::kPageNumber},
        {QStringLiteral("end"), CValueRun::kPlainText},
    };
    // The sizes must agree before the loop, which indexes both lists by the same position.
    ASSERT_EQ(expected.size(), runs.size());
    for (size_t i = 0; i < runs.size(); ++i) {
        EXPECT_EQ(expected[i].first, runs[i].text) << i;
        EXPECT_EQ(expected[i].second, runs[i].targetType) << i;
    }

    runs.clear();
    SplitIntoValueRuns(runs, u"", nullptr);
    SplitIntoValueRuns(runs, u"{\\rtf1 }", nullptr);
    EXPECT_TRUE(runs.empty());
}

// The end of a run is exclusive and equals the start of the next: "ab" is 0 to 2, and the code
// starts at 2 and includes its suffix.
TEST_F(RunsTest, ProtectedRunsMarkEveryCode)
{
    std::vector<CProtectedRun> runs;
    const QString text = QStringLiteral("ab") + Today(5) + QStringLiteral("c");
    SplitIntoProtectedRuns(text, runs);
    ASSERT_EQ(3u, runs.size());
    EXPECT_FALSE(runs[0].isProtected);
    EXPECT_EQ(0, runs[0].start);
    EXPECT_EQ(2, runs[0].end);
    EXPECT_TRUE(runs[1].isProtected);
    EXPECT_EQ(2, runs[1].start);
    EXPECT_EQ(2 + Today(5).size(), runs[1].end);
    EXPECT_FALSE(runs[2].isProtected);
    EXPECT_EQ(text.size(), runs[2].end);
}

TEST_F(RunsTest, SameFormatIgnoresOnlyTheOffset)
{
    CharFormat a;
    a.mask = CharFormat::CFM_ALL;
    a.faceName = QStringLiteral("A");
    CharFormat b = a;
    b.offset = 40;
    EXPECT_TRUE(SameCharFormat(a, b));
    b.pitchAndFamily = 1;
    EXPECT_FALSE(SameCharFormat(a, b));
    // Starting again from a leaves the face name as the sole difference.
    b = a;
    b.faceName = QStringLiteral("B");
    EXPECT_FALSE(SameCharFormat(a, b));
}

TEST_F(RunsTest, RunStylesApplyOverTheBase)
{
    CTextStyle base(CTextStyle::kMaskItalic);
    base.logFont.lfItalic = 1;
    QString result;
    ApplyRunStyles(result, u"abc", base, {});
    Edit().StreamInRtf(result);
    Edit().SetSel(0, -1);
    EXPECT_TRUE(Edit().GetCharFormat(SCF_SELECTION).IsSet(CharFormat::CFE_ITALIC));

    // This run covers only "b" and sets only the weight, so the base italic has to survive beneath
    // the bold.
    CProtectedRun bold;
    bold.style = CTextStyle(CTextStyle::kMaskWeight);
    bold.style.logFont.lfWeight = kFontWeightBold;
    bold.start = 1;
    bold.end = 2;
    ApplyRunStyles(result, u"abc", base, {bold});
    Edit().StreamInRtf(result);
    Edit().SetSel(1, 2);
    EXPECT_TRUE(
        Edit().GetCharFormat(SCF_SELECTION).IsSet(CharFormat::CFE_BOLD | CharFormat::CFE_ITALIC));
    // The "c" lies past the run's exclusive end and must not be bold.
    Edit().SetSel(2, 3);
    EXPECT_FALSE(Edit().GetCharFormat(SCF_SELECTION).IsSet(CharFormat::CFE_BOLD));
}

}  // namespace
