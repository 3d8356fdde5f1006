/*
 * Tests the measuring of rich text: MeasureRichText reports size and line count for a text,
 * wrapped or not, at a given width. Expected widths are not fixed numbers but come from measuring
 * single words without wrapping, so they follow whatever font is present. The last test checks
 * that two threads get different edits, and follows the edits through freeing, shutdown and a new
 * start.
 */
#include <gtest/gtest.h>

#include <thread>

#include "RichTextTestSupport.h"

using namespace ywx;

namespace {

class MeasureTest : public qvtest::RichTextTest {
protected:
    static CTextStyle Wrapping(bool wrap)
    {
        CTextStyle style(CTextStyle::kMaskWordWrap);
        style.wordWrap = wrap ? 1 : 0;
        return style;
    }
    static QString Sized(int halfPoints, const char* text)
    {
        // RTF gives font sizes in half points, so 20 means 10 points; the text goes in unescaped
        // and must hold no braces or backslashes.
        return QStringLiteral("{\\rtf1\\fs%1 %2}").arg(halfPoints).arg(QLatin1String(text));
    }
    static QSize Natural(const QString& text)
    {
        QSize size;
        MeasureRichText(Wrapping(false), text, 0, 0, size);
        return size;
    }
};

TEST_F(MeasureTest, TwoWordsAtANarrowWidthMakeTwoLinesThatGrowWithTheFont)
{
    int previousHeight = 0;
    for (const int halfPoints : {20, 40}) {
        const QString text = Sized(halfPoints, "alpha beta");
        const QSize alpha = Natural(Sized(halfPoints, "alpha"));
        QSize size;
        int lines = 0;
        // The width has room for one word plus 2, too little for both, so a break is forced.
        ASSERT_TRUE(MeasureRichText(Wrapping(true), text, alpha.width() + 2, 500, size, &lines));
        EXPECT_EQ(2, lines);
        EXPECT_EQ(alpha.width() + 2, size.width());
        EXPECT_GE(size.height(), 2 * alpha.height() - 1);
        EXPECT_GT(size.height(), previousHeight);
        previousHeight = size.height();
    }
}

TEST_F(MeasureTest, WidthsFollowWrapAndTheWidestWord)
{
    const QString text = Sized(24, "a incomprehensibilities b");
    const int word = Natural(Sized(24, "incomprehensibilities")).width();
    QSize size;
    int lines = 0;
    // Wrapped: never narrower than the widest word.
    ASSERT_TRUE(MeasureRichText(Wrapping(true), text, 5, 0, size, &lines));
    EXPECT_EQ(word, size.width());
    EXPECT_EQ(3, lines);
    // Not wrapped: the natural width of the line whatever the width given.
    ASSERT_TRUE(MeasureRichText(Wrapping(false), text, 5, 0, size, &lines));
    EXPECT_GT(size.width(), word);
    EXPECT_EQ(1, lines);
    const QSize wide = size;
    ASSERT_TRUE(MeasureRichText(Wrapping(false), text, 5000, 0, size, &lines));
    EXPECT_EQ(wide, size);

    // One word without spaces: its widest word is the whole text.
    Edit().StreamInRtf(Sized(24, "incomprehensibilities"));
    // Takes no text but reads the thread's edit, so the word has to be streamed in first.
    EXPECT_EQ(word, GetWidestWordWidth());

    // Values no measurement could give, to show that an empty text leaves both outputs alone.
    QSize untouched(-3, -4);
    int untouchedLines = -5;
    EXPECT_FALSE(MeasureRichText(Wrapping(true), u"", 100, 100, untouched, &untouchedLines));
    EXPECT_EQ(QSize(-3, -4), untouched);
    EXPECT_EQ(-5, untouchedLines);
}

TEST_F(MeasureTest, EveryThreadHasItsOwnEdits)
{
    CAuxRichEdit* mine = GetThreadAuxRichEdit(false);
    ASSERT_NE(nullptr, mine);
    EXPECT_EQ(mine, GetThreadAuxRichEdit(false));
    EXPECT_NE(mine, GetThreadAuxRichEdit(true));
    EXPECT_TRUE(GetThreadAuxRichEdit(true)->WrapsWords());
    EXPECT_FALSE(mine->WrapsWords());
    mine->RichEditSetTextEx(u"main");

    CAuxRichEdit* theirs = nullptr;
    QSize size;
    std::thread worker([&] {
        theirs = GetThreadAuxRichEdit(false);
        MeasureRichText(Wrapping(true), QStringLiteral("worker text"), 50, 0, size);
        // Frees the worker's edits only; the main thread's edit must still hold its text after the
        // join.
        FreeThreadAuxRichEdits();
        EXPECT_EQ(nullptr, GetThreadAuxRichEditIfAny());
    });
    worker.join();
    EXPECT_NE(mine, theirs);
    EXPECT_GT(size.height(), 0);
    EXPECT_EQ(QStringLiteral("main"), Text());

    FreeThreadAuxRichEdits();
    EXPECT_EQ(nullptr, GetThreadAuxRichEditIfAny());
    RichTextShutdown();
    EXPECT_EQ(nullptr, GetThreadAuxRichEdit(false));
    // Starts rich text again, because after the shutdown no edit can be had.
    EXPECT_TRUE(RichTextStartup(true));
    EXPECT_EQ(QStringLiteral("RICHEDIT50W"), GetRichEditClassName());
}

}  // namespace
