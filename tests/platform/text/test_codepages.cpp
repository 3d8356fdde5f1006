#include <gtest/gtest.h>

#include "platform/text/CodePageConverters.h"
#include "platform/text/CodePages.h"

using namespace qvplatform;

TEST(CodePagesTest, BytesRoundTripThroughTheirCodePage)
{
    struct Case {
        int codePage;
        QString text;
        QByteArray bytes;
    };
    const Case cases[] = {
        {kCodePageWestern, QStringLiteral("caf\u00E9 \u20AC"), QByteArray("caf\xE9 \x80")},
        {kCodePageGreek, QStringLiteral("\u03A9"), QByteArray("\xD9")},
        {kCodePageCyrillic, QStringLiteral("\u0416"), QByteArray("\xC6")},
        {kCodePageJapanese, QStringLiteral("\u65E5"), QByteArray("\x93\xFA")},
        {kCodePageNone, QStringLiteral("\u00E9"), QByteArray("\xE9")},  // the ANSI code page
    };
    for (const Case& c : cases) {
        bool lossless = false;
        EXPECT_EQ(c.bytes, TextToBytes(c.text, c.codePage, &lossless)) << c.codePage;
        EXPECT_TRUE(lossless);
        EXPECT_EQ(c.text, BytesToText(c.bytes, c.codePage)) << c.codePage;
    }
}

TEST(CodePagesTest, UnrepresentableCharactersAreReportedAndUnknownPagesFallBack)
{
    bool lossless = true;
    EXPECT_EQ(QByteArray("a?b"),
              TextToBytes(QStringLiteral("a\u03A9b"), kCodePageWestern, &lossless));
    EXPECT_FALSE(lossless);
    // A surrogate pair is one character and gives one substitute.
    EXPECT_EQ(QByteArray("?"), TextToBytes(QStringLiteral("\U0001F600"), kCodePageWestern));
    EXPECT_FALSE(IsCodePageSupported(12345));
    EXPECT_EQ(QStringLiteral("\u00E9"), BytesToText("\xE9", 12345));
    // Truncated double-byte text gives a substitute, never a read past the end.
    EXPECT_EQ(QStringLiteral("a\uFFFD").size(), BytesToText("a\x93", kCodePageJapanese).size());
}

TEST(CodePagesTest, CharsetTableAndCodePageSets)
{
    EXPECT_EQ(kCodePageWestern, CodePageOfCharset(kCharsetAnsi));
    EXPECT_EQ(kCodePageCyrillic, CodePageOfCharset(kCharsetRussian));
    EXPECT_EQ(kCodePageNone, CodePageOfCharset(kCharsetDefault));
    bool found = false;
    EXPECT_EQ(kCharsetGreek, CharsetOfCodePage(kCodePageGreek, &found));
    EXPECT_TRUE(found);
    EXPECT_EQ(kCharsetAnsi, CharsetOfCodePage(kCodePageUtf8, &found));
    EXPECT_FALSE(found);

    EXPECT_TRUE(CodePageSetOfChar(U'A') & kCpsLatin1);
    EXPECT_TRUE(CodePageSetOfChar(U'A') & kCpsJapanese);
    const uint32_t omega = CodePageSetOfChar(U'\u03A9');
    EXPECT_TRUE(omega & kCpsGreek);
    EXPECT_FALSE(omega & kCpsLatin1);
    EXPECT_EQ(kCpsNone, CodePageSetOfChar(U'\U0001F600'));
    EXPECT_EQ(kCodePageGreek, CodePageOfSet(omega, kCodePageWestern));
    EXPECT_EQ(kCodePageWestern, CodePageOfSet(kCpsLatin1 | kCpsGreek, kCodePageWestern));
    EXPECT_EQ(kCodePageNone, CodePageOfSet(kCpsNone, kCodePageWestern));
}

// windows-1252 and UTF-8 convert by tables of their own: every character, and pairs and lone
// halves of surrogates, convert as their converters convert them, each way.
TEST(CodePagesTest, TablePathsAnswerAsTheConverters)
{
    using qvplatform::BytesToText;
    using qvplatform::BytesToTextByConverter;
    using qvplatform::TextToBytes;
    using qvplatform::TextToBytesByConverter;
    for (const int codePage : {qvplatform::kCodePageWestern, qvplatform::kCodePageUtf8}) {
        SCOPED_TRACE(codePage);
        for (uint32_t u = 0; u < 0x10000; ++u) {
            const char16_t unit = static_cast<char16_t>(u);
            const QStringView one(&unit, 1);
            bool fast = false;
            bool slow = false;
            ASSERT_EQ(TextToBytes(one, codePage, &fast),
                      TextToBytesByConverter(one, codePage, &slow))
                << u;
            ASSERT_EQ(fast, slow) << u;
        }
        const QString mixed = QStringLiteral("Zoë Ørsted – “€5” 日本 \U0001F600 ") + QChar(0xD800) +
                              QStringLiteral("x") + QChar(0xDC00);
        bool fast = false;
        bool slow = false;
        EXPECT_EQ(TextToBytes(mixed, codePage, &fast),
                  TextToBytesByConverter(mixed, codePage, &slow));
        EXPECT_EQ(fast, slow);
        EXPECT_FALSE(fast);
    }
    QByteArray every;
    for (int b = 0; b < 256; ++b) {
        every.append(static_cast<char>(b));
    }
    EXPECT_EQ(BytesToText(every, qvplatform::kCodePageWestern),
              BytesToTextByConverter(every, qvplatform::kCodePageWestern));
    EXPECT_EQ(BytesToText(every, qvplatform::kCodePageNone),
              BytesToTextByConverter(every, qvplatform::kCodePageWestern));
}
