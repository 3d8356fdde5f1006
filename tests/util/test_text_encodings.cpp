/*
 * Checks text stored in variant byte arrays and read back, the splitting of text into code page
 * runs, the mapping between charsets and code pages, and the clean-up of line breaks. Output
 * variables are reused from call to call or preset to odd values, so a function that leaves old
 * content behind fails the next comparison.
 */
#include <gtest/gtest.h>

#include "core/XVariant.h"
#include "platform/text/CodePages.h"
#include "util/TextEncodings.h"

using namespace ywx;

TEST(TextEncodingsTest, TextsStoreInByteArraysCompactlyOrWide)
{
    XVariant value;
    TextToByteArray(u"Hello", value);
    EXPECT_EQ(kVarBytes, value.Kind());
    EXPECT_EQ(QByteArray("Hello"), value.Bytes());

    // Omega does not fit the compact form, so the whole text turns wide: the marks FF FE, then 61
    // 00 and A9 03, low byte first.
    TextToByteArray(u"a\u03A9", value);
    // The literal is split because an a directly after \xFE would be read as another hex digit.
    // The explicit size 6 is needed because the text holds a zero byte.
    EXPECT_EQ(QByteArray("\xFF\xFE"
                         "a\0\xA9\x03",
                         6),
              value.Bytes());
    QString back;
    ByteArrayToText(value, back);
    EXPECT_EQ(QStringLiteral("a\u03A9"), back);

    TextToByteArray(u"", value);
    EXPECT_EQ(kVarBytes, value.Kind());
    EXPECT_TRUE(value.Bytes().isEmpty());
    back = QStringLiteral("x");
    ByteArrayToText(value, back);
    EXPECT_TRUE(back.isEmpty());

    // Exactly the two marks: too short for the wide form, so read as ANSI bytes.
    ByteArrayToText(XVariant::InitBytes(2, "\xFF\xFE"), back);
    EXPECT_EQ(QStringLiteral("\u00FF\u00FE"), back);
    // ANSI text ends at its first zero; an odd trailing byte of wide text is ignored.
    ByteArrayToText(XVariant::InitBytes(5, "ab\0cd"), back);
    EXPECT_EQ(QStringLiteral("ab"), back);
    ByteArrayToText(XVariant::InitBytes(5, "\xFF\xFEz\0q"), back);
    EXPECT_EQ(QStringLiteral("z"), back);
    // A variant of another kind empties the text instead of leaving the old one.
    ByteArrayToText(XVariant::InitInt(3), back);
    EXPECT_TRUE(back.isEmpty());
}

TEST(TextEncodingsTest, CodePageRuns)
{
    // Empty text still counts as one run, with set 0 and length 0, and the preset 99 is replaced.
    QList<uint32_t> sets{99};
    QList<int32_t> lengths;
    EXPECT_EQ(0u, GetStringCodePages(u"", &sets, &lengths));
    EXPECT_EQ((QList<uint32_t>{0}), sets);
    EXPECT_EQ((QList<int32_t>{0}), lengths);

    QList<uint32_t> pages;
    lengths.clear();
    EXPECT_EQ(qvplatform::kCodePageWestern, GetStringCodePage(u"ab\u03A9\u03B2", &pages, &lengths));
    EXPECT_EQ((QList<uint32_t>{qvplatform::kCodePageWestern, qvplatform::kCodePageGreek}), pages);
    EXPECT_EQ((QList<int32_t>{2, 2}), lengths);

    // Without a preference the Greek letters join the Latin ones: Greek holds both.
    const uint32_t set = GetStringCodePages(u"ab\u03A9", &sets, nullptr);
    EXPECT_TRUE(set & qvplatform::kCpsGreek);
    // The set keeps just the pages that can hold the whole run, so Latin 1 drops out once Omega
    // joins a and b.
    EXPECT_FALSE(set & qvplatform::kCpsLatin1);
    EXPECT_EQ(1, sets.size());

    // A character no code page holds is a run of its own with code page 0.
    lengths.clear();
    EXPECT_EQ(qvplatform::kCodePageWestern, GetStringCodePage(u"a\U0001F600", &pages, &lengths));
    EXPECT_EQ((QList<uint32_t>{qvplatform::kCodePageWestern, 0}), pages);
    // Lengths count UTF-16 units: the emoji is a surrogate pair and therefore 2 long.
    EXPECT_EQ((QList<int32_t>{1, 2}), lengths);
}

TEST(TextEncodingsTest, CharsetsAndCodePages)
{
    uint8_t charset = 99;
    EXPECT_EQ(qvplatform::kCodePageWestern,
              CharsetToCodePage(qvplatform::kCharsetDefault, &charset));
    EXPECT_EQ(qvplatform::kCharsetAnsi, charset);
    EXPECT_EQ(950, CharsetToCodePage(qvplatform::kCharsetSymbol));
    EXPECT_EQ(qvplatform::kCodePageCyrillic, CharsetToCodePage(qvplatform::kCharsetRussian));
    EXPECT_EQ(0, CharsetToCodePage(qvplatform::kCharsetOem));
    // The mapping does not round-trip: OEM gives page 0, and page 0 gives ANSI.
    EXPECT_EQ(qvplatform::kCharsetAnsi, CodePageToCharset(0));
    EXPECT_EQ(qvplatform::kCharsetGreek, CodePageToCharset(qvplatform::kCodePageGreek));
    EXPECT_EQ(qvplatform::kCharsetAnsi, CodePageToCharset(qvplatform::kCodePageUtf8));
}

TEST(TextEncodingsTest, LineBreakCleanUps)
{
    // A run of breaks becomes one space, a leading run disappears, and a trailing run still leaves
    // its space.
    const struct {
        QString in;
        QString out;
    } cases[] = {
        {QStringLiteral("one\r\ntwo"), QStringLiteral("one two")},
        {QStringLiteral("\r\nlead"), QStringLiteral("lead")},
        {QStringLiteral("trail\n\n"), QStringLiteral("trail ")},
        {QStringLiteral("a\rb\n\r\nc"), QStringLiteral("a b c")},
        {QStringLiteral("\r\n"), QString()},
    };
    for (const auto& c : cases) {
        QString text = c.in;
        EXPECT_EQ(c.out.size(), CollapseLineBreaks(text));
        EXPECT_EQ(c.out, text);
        // The byte version has to give the same result as the wide one for each row.
        QByteArray narrow = c.in.toLatin1();
        CollapseLineBreaksA(narrow);
        EXPECT_EQ(c.out.toLatin1(), narrow);
    }
    QString text = QStringLiteral("a\r\nb\nc\r");
    // Only line feeds go, with no space put in their place, so b and c end up joined while both
    // carriage returns stay.
    RemoveLineFeeds(text);
    EXPECT_EQ(QStringLiteral("a\rbc\r"), text);
}
