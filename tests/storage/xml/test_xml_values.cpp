#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "storage/xml/CAscii85.h"
#include "storage/xml/XmlValues.h"

namespace {

using QV4::CAscii85;

QByteArray Decode(const std::string& text, int64_t* written = nullptr)
{
    return CAscii85::Decode(text, written);
}

TEST(XmlAscii85, DecodesGroupsOfTheProgramsOwnForm)
{
    // Four characters carry three bytes: one digit more than bytes, no filler digits.
    EXPECT_EQ(Decode("+B>H"), QByteArray("abc"));
    EXPECT_EQ(Decode("z"), QByteArray(4, '\0'));
    EXPECT_EQ(CAscii85::DecodedLength("zz"), 8);
    // Final groups of two, three and four characters give one, two and three bytes.
    EXPECT_EQ(Decode("!!").size(), 1);
    EXPECT_EQ(Decode("!!!").size(), 2);
    EXPECT_EQ(Decode("!!!!").size(), 3);
    // A full group and a partial one.
    int64_t written = 0;
    const QByteArray bytes = Decode("!!!!!+B>H", &written);
    EXPECT_EQ(written, 7);
    EXPECT_EQ(bytes, QByteArray("\0\0\0\0abc", 7));
    // A single left-over digit gives nothing.
    EXPECT_EQ(Decode("!").size(), 0);
}

// Picture-sized texts: whole groups, zero groups and every length of final group, broken into
// lines as writers break them, read back through the cleaning and the decoder.
TEST(XmlAscii85, LongTextsDecodeToWhatWasEncoded)
{
    std::array<char, 128> identity{};
    for (size_t i = 0; i < identity.size(); ++i) {
        identity[i] = static_cast<char>(i);
    }
    uint32_t state = 12345;
    for (const int size : {1, 2, 3, 4, 5, 7, 8, 9, 63, 64, 65, 4093, 4096}) {
        QByteArray bytes(size, '\0');
        for (int i = 0; i < size; ++i) {
            state = state * 1103515245U + 12345U;
            // Runs of zero bytes make zero groups.
            bytes[i] = (i / 16) % 3 == 1 ? '\0' : static_cast<char>(state >> 24);
        }
        const QByteArray encoded = CAscii85::Encode(
            reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<size_t>(bytes.size()));
        std::string lines;
        for (qsizetype at = 0; at < encoded.size(); at += 75) {
            lines += encoded.mid(at, 75).toStdString() + "\r\n";
        }
        std::string digits;
        ASSERT_TRUE(CAscii85::CleanAscii(lines, identity, digits)) << size;
        EXPECT_EQ(digits, encoded.toStdString()) << size;
        int64_t written = 0;
        EXPECT_EQ(Decode(digits, &written), bytes) << size;
        EXPECT_EQ(written, size);
    }
    std::string digits = "kept";
    EXPECT_FALSE(CAscii85::CleanAscii("+B\x80>H", identity, digits));
}

// Cleaning and the count of zero groups go eight characters at a time: a break, a control, a
// "z" or a character beyond ASCII is found at every place of a word, and a table that does not
// give the printable characters as themselves is still followed.
TEST(XmlAscii85, CleaningAndZeroGroupsAtEveryPlaceOfAWord)
{
    std::array<char, 128> identity{};
    for (size_t i = 0; i < identity.size(); ++i) {
        identity[i] = static_cast<char>(i);
    }
    std::array<char, 128> shifted = identity;
    shifted[static_cast<size_t>('A')] = 'B';
    shifted[static_cast<size_t>('C')] = ' ';
    const auto expected = [](const std::string& text, const std::array<char, 128>& table) {
        std::optional<std::string> kept(std::in_place);
        for (const char c : text) {
            if (static_cast<uint8_t>(c) >= 0x80) {
                return std::optional<std::string>();
            }
            const char byte = table[static_cast<size_t>(c)];
            if (byte != ' ' && byte != '\t' && byte != '\r' && byte != '\n') {
                kept->push_back(byte);
            }
        }
        return kept;
    };
    const std::string digits = "!#AC+B>Hu9z%&'()*<=>?@ABCDEFGHz";
    for (const char inserted : {'\n', '\t', ' ', '\x01', 'z', '\x80', '\xFF'}) {
        for (size_t place = 0; place <= digits.size(); ++place) {
            std::string text = digits;
            text.insert(place, 1, inserted);
            for (const auto* table : {&identity, &shifted}) {
                std::string out = "old";
                const std::optional<std::string> want = expected(text, *table);
                EXPECT_EQ(CAscii85::CleanAscii(text, *table, out), want.has_value())
                    << place << ' ' << int(inserted);
                if (want) {
                    EXPECT_EQ(out, *want) << place << ' ' << int(inserted);
                }
            }
            const auto zeros = std::count(text.begin(), text.end(), 'z');
            const int64_t n = static_cast<int64_t>(text.size()) + 4 * zeros;
            EXPECT_EQ(CAscii85::DecodedLength(text), n / 5 * 4 + (n % 5 != 0 ? n % 5 - 1 : 0))
                << place;
        }
    }
}

// A table changed where it stands is followed as it is now, not as it was at the last text.
TEST(XmlAscii85, CleaningFollowsATableChangedInPlace)
{
    std::array<char, 128> table{};
    for (size_t i = 0; i < table.size(); ++i) {
        table[i] = static_cast<char>(i);
    }
    std::string out;
    ASSERT_TRUE(CAscii85::CleanAscii("AB CD", table, out));
    EXPECT_EQ(out, "ABCD");
    table[static_cast<size_t>('B')] = ' ';
    table[static_cast<size_t>(' ')] = 'x';
    ASSERT_TRUE(CAscii85::CleanAscii("AB CD", table, out));
    EXPECT_EQ(out, "AxCD");
}

TEST(XmlAscii85, CleanMendsBracketsAndDropsWhiteSpace)
{
    EXPECT_EQ(CAscii85::Clean(QByteArray("+B\r\n> H\t")), QByteArray("+B>H"));
    EXPECT_EQ(CAscii85::Clean(QByteArray("a] ] b")), QByteArray("a]]b"));
}

TEST(XmlTextFilters, ApplyTheNamedFilterOnly)
{
    struct SCase {
        const char16_t* text;
        const char16_t* filter;
        QString expected;
    };
    const SCase cases[] = {
        {u"+B\n>H", u"A85", QStringLiteral("abc")},
        // Only white space: the text stays as it is.
        {u" \n ", u"A85", QStringLiteral(" \n ")},
        // A zero byte ends the text: "a", three zero bytes, then "abc".
        {u"@/p9-+B>H", u"A85", QStringLiteral("a")},
        {u"a\\sb\\tc", u"tab", QStringLiteral("a b\tc")},
        {u"a \n\\\\\\n", u"tab", QStringLiteral("a\\\n")},
        {u"x y", u"other", QStringLiteral("x y")},
        {u"x y", u"a85", QStringLiteral("x y")},
    };
    for (const SCase& c : cases) {
        EXPECT_EQ(QVML::ApplyTextFilter(QString::fromUtf16(c.text), QStringView(c.filter), 0),
                  c.expected)
            << QString::fromUtf16(c.text).toStdString();
    }
}

// Ascii85 texts are decoded from the document's UTF-8 bytes as from the text itself, in every
// code page: the bytes of windows-1252's 0x80-0x9F row, Cyrillic and Japanese bytes, and
// digits mixed with characters beyond ASCII, whose bytes in the code page take part.
TEST(XmlTextFilters, Ascii85FromTheDocumentsBytesReadsAsFromItsText)
{
    const auto digits = [](const QByteArray& bytes) {
        return QString::fromLatin1(CAscii85::Encode(reinterpret_cast<const uint8_t*>(bytes.data()),
                                                    static_cast<size_t>(bytes.size())));
    };
    const QString texts[] = {
        digits("\x80\x81\x85\x8A\x8D\x91\x92\x93\x94\x96\x97\x99\x9D\x9F caf\xE9"),
        digits("\xC6\xE8\xE2\xEE"),
        digits("\x93\xFA\x96\x7B"),
        digits(QByteArray("ab\0\0\0\0cd", 8)),
        QStringLiteral("+B\n>H\r\n\t"),
        QStringLiteral("+B] ] >H"),
        QStringLiteral(" \n "),
        QStringLiteral(""),
        QStringLiteral("@/p9-+B>H"),
        QStringLiteral("+B\u00A0>H"),
        QStringLiteral("+B\u3000>H"),
        QStringLiteral("+B\u20AC>H\u0416"),
        QStringLiteral("+B\u200B>H"),
        QStringLiteral("+B\u007F>H"),
        QStringLiteral("\u200B"),
        QStringLiteral("+B>H\U0001F600"),
    };
    for (const int codePage : {0, 1252, 1251, 932, 65001, 1200, 12345}) {
        for (const QString& text : texts) {
            const QByteArray utf8 = text.toUtf8();
            const QString fromBytes = QVML::DecodeA85Utf8(
                std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())), codePage);
            const QString fromText = QVML::ApplyTextFilter(text, u"A85", codePage);
            EXPECT_EQ(fromBytes, fromText) << codePage << ' ' << text.toStdString();
            EXPECT_EQ(fromBytes.isNull(), fromText.isNull()) << codePage;
        }
    }
    EXPECT_EQ(QVML::DecodeA85Utf8(digits("\x80\x9F\x8C").toStdString(), 1252),
              QStringLiteral("\u20AC\u0178\u0152"));
}

// The tab filter's meaning, step by step: white space out, then each escape replaced all over
// the text in turn, the doubled backslash last.
QString TabFilterBySteps(const QString& text)
{
    QString compact;
    for (const QChar c : text) {
        if (c != u'\r' && c != u'\n' && c != u'\t' && c != u' ') {
            compact.append(c);
        }
    }
    compact.replace(QStringLiteral("\\s"), QStringLiteral(" "));
    compact.replace(QStringLiteral("\\t"), QStringLiteral("\t"));
    compact.replace(QStringLiteral("\\r"), QStringLiteral("\r"));
    compact.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
    compact.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
    return compact;
}

TEST(XmlTextFilters, TabFilterResolvesRunsOfBackslashesAsTheStepsDo)
{
    // Every text of up to six characters over backslashes, escape letters, another letter and
    // white space: runs of backslashes before a letter are where a one-pass decoder goes wrong.
    const QString alphabet = QStringLiteral("\\sn x\n");
    std::vector<int> digits;
    for (int length = 0; length <= 6; ++length) {
        digits.assign(static_cast<size_t>(length), 0);
        for (;;) {
            QString text;
            for (const int digit : digits) {
                text.append(alphabet[digit]);
            }
            ASSERT_EQ(QVML::ApplyTextFilter(text, u"tab", 0), TabFilterBySteps(text))
                << text.toStdString();
            size_t place = 0;
            while (place < digits.size() && ++digits[place] == alphabet.size()) {
                digits[place++] = 0;
            }
            if (place == digits.size()) {
                break;
            }
        }
    }
}

TEST(XmlNumbers, IntegersReadAsPercentI)
{
    struct SCase {
        const char* text;
        std::optional<int32_t> expected;
    };
    const SCase cases[] = {
        {"12", 12},
        {"  -7xyz", -7},
        {"010", 8},
        {"0x10", 16},
        {"0", 0},
        {"0x", 0},
        {"+5", 5},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        // Outside 32 bits is no number rather than a wrapped one.
        {"2147483648", std::nullopt},
        {"0x100000000", std::nullopt},
        {"", std::nullopt},
        {"abc", std::nullopt},
        {"-", std::nullopt},
    };
    for (const SCase& c : cases) {
        EXPECT_EQ(QVML::ParseXmlInt(QString::fromLatin1(c.text)), c.expected) << c.text;
    }
}

TEST(XmlNumbers, HexWordsKeepAllThirtyTwoBits)
{
    EXPECT_EQ(QVML::ParseXmlHex(u"ff000000"), 0xFF000000u);
    EXPECT_EQ(QVML::ParseXmlHex(u"0x1F"), 0x1Fu);
    EXPECT_EQ(QVML::ParseXmlHex(u"11"), 0x11u);
    EXPECT_EQ(QVML::ParseXmlHex(u"1FFFFFFFF"), std::nullopt);
    EXPECT_EQ(QVML::ParseXmlHex(u"zz"), std::nullopt);
}

TEST(XmlNumbers, NumbersReadInDoublePrecisionAndCLocale)
{
    // Money in single precision would read 1234567.875.
    EXPECT_EQ(QVML::ParseXmlNumber(u"1234567.89"), 1234567.89);
    EXPECT_EQ(QVML::ParseXmlNumber(u" 0.5cm"), 0.5);
    EXPECT_EQ(QVML::ParseXmlNumber(u"-.25"), -0.25);
    EXPECT_EQ(QVML::ParseXmlNumber(u"1,5"), 1.0);
    EXPECT_EQ(QVML::ParseXmlNumber(u"nan"), std::nullopt);
    EXPECT_EQ(QVML::ParseXmlNumber(u"inf"), std::nullopt);
    EXPECT_EQ(QVML::ParseXmlNumber(u"1e999"), std::nullopt);
    EXPECT_EQ(QVML::ParseXmlNumber(u""), std::nullopt);
    // Numbers longer than the usual few digits, and one cut by a character beyond ASCII.
    EXPECT_EQ(QVML::ParseXmlNumber(QString(80, u'0') + QStringLiteral("12.5")), 12.5);
    EXPECT_EQ(QVML::ParseXmlNumber(
                  u"0.000000000000000000000000000000000000000000000000000000000000000000000001"),
              1e-72);
    EXPECT_EQ(QVML::ParseXmlNumber(u"2.5\u00A07"), 2.5);
}

TEST(XmlCharsets, TableOfCodePagesElseAnsi)
{
    EXPECT_EQ(QVML::CodePageOfXmlCharset(204), 1251);
    EXPECT_EQ(QVML::CodePageOfXmlCharset(128), 932);
    EXPECT_EQ(QVML::CodePageOfXmlCharset(0), 1252);
    // Vietnamese has no row: the ANSI code page (windows-1252).
    EXPECT_EQ(QVML::CodePageOfXmlCharset(163), 0);
    EXPECT_EQ(QVML::CharsetOfXmlWord(u"russian"), 204);
    EXPECT_EQ(QVML::CharsetOfXmlWord(u"Russian"), 0);
}

}  // namespace
