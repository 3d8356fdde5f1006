#include <gtest/gtest.h>

#include <QString>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/text/TableCodePages.h"

namespace {

using qvplatform::EStreamStop;
using qvplatform::SStreamConverted;

// windows-1252 at 0x80-0x9F as the code page defines it; 0 where it leaves a byte undefined.
// Every other byte is the character of its own number.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,       // 0x88
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,  // 0x98
};

char16_t Cp1252Char(unsigned byte)
{
    return byte >= 0x80 && byte < 0xA0 ? kCp1252High[byte - 0x80] : static_cast<char16_t>(byte);
}

std::vector<uint8_t> StreamBytes(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

std::string Utf8Of(char16_t c)
{
    return QString(QChar(c)).toStdString();
}

SStreamConverted ToUtf8(const std::vector<uint8_t>& in, std::vector<uint8_t>& out)
{
    return qvplatform::Windows1252ToUtf8(in, out);
}

// Every byte, alone and after a run long enough for the word-at-a-time path: the defined ones
// become their character's UTF-8, the five undefined ones stop the conversion where they stand.
TEST(StreamCodePages, EveryWindows1252ByteAsTheCodePageDefinesIt)
{
    const std::string lead = "0123456789abcdef";
    for (unsigned byte = 0; byte < 256; ++byte) {
        std::vector<uint8_t> in = StreamBytes(lead);
        in.push_back(static_cast<uint8_t>(byte));
        std::vector<uint8_t> out(64);
        const SStreamConverted done = ToUtf8(in, out);
        const char16_t c = Cp1252Char(byte);
        if (c == 0 && byte != 0) {
            EXPECT_EQ(done.stop, EStreamStop::kUnconvertible) << byte;
            EXPECT_EQ(done.read, lead.size()) << byte;
            EXPECT_EQ(done.written, lead.size()) << byte;
            continue;
        }
        const std::string expected = lead + (byte == 0 ? std::string(1, '\0') : Utf8Of(c));
        EXPECT_EQ(done.stop, EStreamStop::kInputEnd) << byte;
        EXPECT_EQ(done.read, in.size()) << byte;
        EXPECT_EQ(std::string(out.begin(), out.begin() + static_cast<ptrdiff_t>(done.written)),
                  expected)
            << byte;
        // And back again, to the same byte.
        std::vector<uint8_t> back(64);
        const SStreamConverted again =
            qvplatform::Utf8ToWindows1252(std::span<const uint8_t>(out.data(), done.written), back);
        EXPECT_EQ(again.stop, EStreamStop::kInputEnd) << byte;
        ASSERT_EQ(again.written, in.size()) << byte;
        EXPECT_EQ(back[lead.size()], byte);
    }
}

// A full output ends the conversion before the character that does not fit, whole.
TEST(StreamCodePages, AFullOutputStopsBeforeTheCharacterThatDoesNotFit)
{
    struct SCase {
        std::string in;
        size_t room;
        size_t read;
        size_t written;
        EStreamStop stop;
    };
    const SCase cases[] = {
        {"a\x80"
         "b",
         3, 1, 1, EStreamStop::kOutputFull},
        {"a\x80"
         "b",
         4, 2, 4, EStreamStop::kOutputFull},
        {"a\x80"
         "b",
         5, 3, 5, EStreamStop::kInputEnd},
        {"abcdefghijklmnopq", 10, 10, 10, EStreamStop::kOutputFull},
        {"abcdefgh\xE9", 9, 8, 8, EStreamStop::kOutputFull},
        {"", 0, 0, 0, EStreamStop::kInputEnd},
    };
    for (const SCase& c : cases) {
        const std::vector<uint8_t> in = StreamBytes(c.in);
        std::vector<uint8_t> out(c.room);
        const SStreamConverted done = ToUtf8(in, out);
        EXPECT_EQ(done.read, c.read) << c.in << " " << c.room;
        EXPECT_EQ(done.written, c.written) << c.in << " " << c.room;
        EXPECT_EQ(done.stop, c.stop) << c.in << " " << c.room;
    }
}

// Writing: characters the code page lacks (a C1 control among them) and broken sequences stop
// it where they start; a sequence cut off at the end is left for the next call; language tags
// are passed over.
TEST(StreamCodePages, Utf8ToWindows1252StopsAtWhatItCannotWrite)
{
    struct SCase {
        std::string in;
        size_t read;
        std::string written;
        EStreamStop stop;
    };
    const SCase cases[] = {
        {"caf\xC3\xA9 \xE2\x82\xAC", 9, "caf\xE9 \x80", EStreamStop::kInputEnd},
        {"a\xCE\xA9"
         "b",
         1, "a", EStreamStop::kUnconvertible},               // Greek omega
        {"a\xC2\x81", 1, "a", EStreamStop::kUnconvertible},  // U+0081
        {"a\xF0\x9F\x98\x80", 1, "a", EStreamStop::kUnconvertible},
        {"a\xE2\x82", 1, "a", EStreamStop::kInputEnd},       // cut off
        {"a\xC3(", 1, "a", EStreamStop::kUnconvertible},     // broken
        {"a\xC0\xA9", 1, "a", EStreamStop::kUnconvertible},  // overlong
        {"a\xFF", 1, "a", EStreamStop::kUnconvertible},
        {"a\xF3\xA0\x80\x81"
         "b",
         6, "ab", EStreamStop::kInputEnd},  // U+E0001, a language tag
    };
    for (const SCase& c : cases) {
        const std::vector<uint8_t> in = StreamBytes(c.in);
        std::vector<uint8_t> out(16);
        const SStreamConverted done = qvplatform::Utf8ToWindows1252(in, out);
        EXPECT_EQ(done.read, c.read) << c.in;
        EXPECT_EQ(std::string(out.begin(), out.begin() + static_cast<ptrdiff_t>(done.written)),
                  c.written)
            << c.in;
        EXPECT_EQ(done.stop, c.stop) << c.in;
    }
    std::vector<uint8_t> small(1);
    const SStreamConverted full = qvplatform::Utf8ToWindows1252(StreamBytes("ab"), small);
    EXPECT_EQ(full.stop, EStreamStop::kOutputFull);
    EXPECT_EQ(full.read, 1u);
}

}  // namespace
