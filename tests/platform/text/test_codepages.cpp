#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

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

// Characters beyond the BMP: windows-1252 drops the default-ignorable ones, as its converter
// does, and writes '?' for the rest; UTF-8 writes all of them.
TEST(CodePagesTest, SupplementaryCharactersConvertAsTheConverters)
{
    std::vector<char32_t> chars = {0x10000, 0x1BC9F, 0x1BCA0, 0x1BCA3, 0x1BCA4, 0x1D172,
                                   0x1D173, 0x1D17A, 0x1D17B, 0x1F600, 0xDFFFF, 0xE0000,
                                   0xE0001, 0xE007F, 0xE0100, 0xE0FFF, 0xE1000, 0x10FFFF};
    for (char32_t c = 0x10000; c <= 0x10FFFF; c += 0x1001) {
        chars.push_back(c);
    }
    for (const int codePage : {kCodePageWestern, kCodePageUtf8}) {
        for (const char32_t c : chars) {
            const QString text = QStringLiteral("a") + QString::fromUcs4(&c, 1) + u'b';
            bool fast = false;
            bool slow = false;
            ASSERT_EQ(TextToBytes(text, codePage, &fast),
                      TextToBytesByConverter(text, codePage, &slow))
                << codePage << ' ' << static_cast<uint32_t>(c);
            ASSERT_EQ(fast, slow) << static_cast<uint32_t>(c);
        }
    }
}

// UTF-8 reads as its converter reads it: every lead byte, every pair of bytes and the longer
// sequences around each boundary of the valid ranges, complete, cut short and broken; a broken
// sequence gives one U+FFFD for the longest start of a character it holds.
TEST(CodePagesTest, Utf8ReadsAsItsConverter)
{
    const auto expectSame = [](const QByteArray& bytes) {
        return BytesToText(bytes, kCodePageUtf8) == BytesToTextByConverter(bytes, kCodePageUtf8);
    };
    for (int first = 0; first < 256; ++first) {
        QByteArray one(1, static_cast<char>(first));
        ASSERT_TRUE(expectSame(one)) << first;
        for (int second = 0; second < 256; ++second) {
            ASSERT_TRUE(expectSame(one + static_cast<char>(second))) << first << ' ' << second;
        }
    }
    const int trails[] = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xF4, 0xFF};
    for (int lead = 0xE0; lead < 0x100; ++lead) {
        for (int second = 0x70; second < 0xD0; ++second) {
            for (const int third : trails) {
                QByteArray bytes;
                bytes.append(static_cast<char>(lead));
                bytes.append(static_cast<char>(second));
                bytes.append(static_cast<char>(third));
                ASSERT_TRUE(expectSame(bytes)) << lead << ' ' << second << ' ' << third;
                for (const int fourth : trails) {
                    ASSERT_TRUE(expectSame(bytes + static_cast<char>(fourth) + "z"))
                        << lead << ' ' << second << ' ' << third << ' ' << fourth;
                }
            }
        }
    }
    EXPECT_EQ(QStringLiteral("Zo\u00EB \u65E5 \U0001F600"),
              BytesToText("Zo\xC3\xAB \xE6\x97\xA5 \xF0\x9F\x98\x80", kCodePageUtf8));
    // A byte order mark is a character like any other here.
    EXPECT_EQ(QString(QChar(0xFEFF)) + u'x', BytesToText("\xEF\xBB\xBFx", kCodePageUtf8));
}

// ASCII converts by one table in every code page a chart's character sets name: one byte a
// character, as the converter writes it (most write ASCII as itself; Japanese swaps three
// control characters). UTF-16 writes two bytes a character and has no such table.
TEST(CodePagesTest, AsciiTablesOfCodePages)
{
    for (const int codePage : std::initializer_list<int>{
             kCodePageNone, kCodePageWestern, kCodePageUtf8, kCodePageJapanese, kCodePageKorean,
             kCodePageChineseSimplified, kCodePageChineseTraditional, kCodePageGreek,
             kCodePageTurkish, kCodePageHebrew, kCodePageArabic, kCodePageBaltic, kCodePageCyrillic,
             kCodePageThai, kCodePageCentralEurope, 12345}) {
        const std::array<char, 128>* bytes = AsciiBytesOf(codePage);
        ASSERT_NE(bytes, nullptr) << codePage;
        for (char16_t c = 0; c < 128; ++c) {
            EXPECT_EQ(QByteArray(1, (*bytes)[c]),
                      TextToBytesByConverter(QStringView(&c, 1), codePage))
                << codePage << ' ' << static_cast<int>(c);
        }
    }
    EXPECT_EQ((*AsciiBytesOf(kCodePageJapanese))[0x7F], '\x1C');
    EXPECT_EQ(AsciiBytesOf(kCodePageUtf16), nullptr);
}
