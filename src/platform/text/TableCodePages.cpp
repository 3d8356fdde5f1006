#include "platform/text/TableCodePages.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace qvplatform {
namespace {

constexpr char kSubstitute = '?';
constexpr char16_t kReplacement = 0xFFFD;

// windows-1252 differs from Latin-1 only in 0x80-0x9F; the five bytes it leaves undefined
// there read as the C1 controls of the same number, as they do in the converter.
constexpr char16_t kWesternHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 0x88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 0x98
};
constexpr uint8_t kWesternHighFirst = 0x80;
constexpr uint8_t kWesternHighEnd = 0xA0;

constexpr std::array<char16_t, 256> MakeWesternToText()
{
    std::array<char16_t, 256> table{};
    for (unsigned b = 0; b < 256; ++b) {
        table[b] = b >= kWesternHighFirst && b < kWesternHighEnd
                       ? kWesternHigh[b - kWesternHighFirst]
                       : static_cast<char16_t>(b);
    }
    return table;
}
constexpr std::array<char16_t, 256> kWesternToText = MakeWesternToText();

// Each byte as UTF-8, from the same table: its length, 0 for the bytes windows-1252 leaves
// undefined (those that stand for a C1 control of their own number).
struct SUtf8Of {
    uint8_t length;
    uint8_t bytes[3];
};
constexpr std::array<SUtf8Of, 256> MakeWesternToUtf8()
{
    std::array<SUtf8Of, 256> table{};
    for (unsigned b = 0; b < 256; ++b) {
        const char16_t c = kWesternToText[b];
        if (c < 0x80) {
            table[b] = {1, {static_cast<uint8_t>(c), 0, 0}};
        } else if (c == b && b < kWesternHighEnd) {
            table[b] = {0, {0, 0, 0}};
        } else if (c < 0x800) {
            table[b] = {2,
                        {static_cast<uint8_t>(0xC0 | (c >> 6)),
                         static_cast<uint8_t>(0x80 | (c & 0x3F)), 0}};
        } else {
            table[b] = {3,
                        {static_cast<uint8_t>(0xE0 | (c >> 12)),
                         static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F)),
                         static_cast<uint8_t>(0x80 | (c & 0x3F))}};
        }
    }
    return table;
}
constexpr std::array<SUtf8Of, 256> kWesternToUtf8 = MakeWesternToUtf8();

constexpr uint64_t kHighBits = 0x8080808080808080;
constexpr char32_t kTagFirst = 0xE0000;
constexpr char32_t kTagLast = 0xE007F;

// What a character is written as: a byte, nothing, or '?'.
constexpr int kWriteNothing = -1;
constexpr int kWriteSubstitute = -2;

// Characters the converters drop instead of reporting them unwritable, as ICU lists them.
constexpr bool IsDefaultIgnorable(char32_t c)
{
    return c == 0x00AD || c == 0x034F || c == 0x061C || c == 0x115F || c == 0x1160 ||
           (c >= 0x17B4 && c <= 0x17B5) || (c >= 0x180B && c <= 0x180F) ||
           (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2060 && c <= 0x206F) || c == 0x3164 || (c >= 0xFE00 && c <= 0xFE0F) ||
           c == 0xFEFF || c == 0xFFA0 || (c >= 0xFFF0 && c <= 0xFFF8) ||
           (c >= 0x1BCA0 && c <= 0x1BCA3) || (c >= 0x1D173 && c <= 0x1D17A) ||
           (c >= 0xE0000 && c <= 0xE0FFF);
}

// The characters above U+00FF that windows-1252 holds, by character, with their bytes.
struct SWesternChar {
    char16_t ch;
    uint8_t byte;
};
constexpr std::array<SWesternChar, 27> MakeWesternWide()
{
    std::array<SWesternChar, 27> table{};
    size_t n = 0;
    for (unsigned i = 0; i < 32; ++i) {
        if (kWesternHigh[i] > 0xFF) {
            table[n++] = {kWesternHigh[i], static_cast<uint8_t>(kWesternHighFirst + i)};
        }
    }
    // Sorted by character for the binary search.
    for (size_t i = 1; i < table.size(); ++i) {
        for (size_t j = i; j > 0 && table[j - 1].ch > table[j].ch; --j) {
            const SWesternChar t = table[j];
            table[j] = table[j - 1];
            table[j - 1] = t;
        }
    }
    return table;
}
constexpr std::array<SWesternChar, 27> kWesternWide = MakeWesternWide();

int WesternByteOf(char32_t c)
{
    if (c < kWesternHighFirst || (c >= kWesternHighEnd && c <= 0xFF)) {
        return static_cast<int>(c);
    }
    if (c < kWesternHighEnd) {
        // Only the C1 controls that stand for an undefined byte have one.
        return kWesternToText[c] == c ? static_cast<int>(c) : kWriteSubstitute;
    }
    if (c <= 0xFFFF) {
        size_t low = 0;
        size_t high = kWesternWide.size();
        while (low < high) {
            const size_t mid = (low + high) / 2;
            if (kWesternWide[mid].ch < c) {
                low = mid + 1;
            } else {
                high = mid;
            }
        }
        if (low < kWesternWide.size() && kWesternWide[low].ch == c) {
            return kWesternWide[low].byte;
        }
    }
    return IsDefaultIgnorable(c) ? kWriteNothing : kWriteSubstitute;
}

// The windows-1252 byte of a character in the strict reading of the code page: -1 when it has
// none.
int StrictWesternByteOf(char32_t c)
{
    if (c >= kWesternHighFirst && c < kWesternHighEnd) {
        return -1;
    }
    const int byte = WesternByteOf(c);
    return byte >= 0 ? byte : -1;
}

// What a UTF-8 lead byte above ASCII says: how many trail bytes follow (0 for a byte that
// cannot lead), its bits of the character, and the range its first trail byte must fall in for
// the sequence to be neither overlong, a surrogate nor past U+10FFFF (the others fall in
// 0x80-0xBF).
struct SUtf8Lead {
    size_t trails = 0;
    char32_t bits = 0;
    uint8_t firstLow = 0x80;
    uint8_t firstHigh = 0xBF;
};

SUtf8Lead ReadUtf8Lead(uint8_t lead)
{
    SUtf8Lead read;
    if (lead >= 0xC2 && lead <= 0xDF) {
        read.trails = 1;
        read.bits = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        read.trails = 2;
        read.bits = lead & 0x0F;
        read.firstLow = lead == 0xE0 ? 0xA0 : 0x80;
        read.firstHigh = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        read.trails = 3;
        read.bits = lead & 0x07;
        read.firstLow = lead == 0xF0 ? 0x90 : 0x80;
        read.firstHigh = lead == 0xF4 ? 0x8F : 0xBF;
    }
    return read;
}

// The character at i (a whole pair where one stands), and how many units it takes; 0 for a
// surrogate without its partner.
char32_t CharAt(QStringView text, qsizetype i, qsizetype& units)
{
    const char16_t u = text[i].unicode();
    units = 1;
    if (!QChar::isSurrogate(u)) {
        return u;
    }
    if (QChar::isHighSurrogate(u) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
        units = 2;
        return QChar::surrogateToUcs4(u, text[i + 1].unicode());
    }
    return 0;
}

// Cuts a result written into a buffer of its largest size down to what was written, giving the
// rest back: converted texts are often kept for as long as the chart is open.
template <class String>
void FitTo(String& out, qsizetype written)
{
    if (written == out.size()) {
        return;
    }
    out.truncate(written);
    out.squeeze();
}

}  // namespace

QString Windows1252ToText(QByteArrayView bytes)
{
    QString out(bytes.size(), Qt::Uninitialized);
    char16_t* to = reinterpret_cast<char16_t*>(out.data());
    for (const char b : bytes) {
        *to++ = kWesternToText[static_cast<uint8_t>(b)];
    }
    return out;
}

QByteArray TextToWindows1252(QStringView text, bool* lossless)
{
    QByteArray out(text.size(), Qt::Uninitialized);
    char* to = out.data();
    for (qsizetype i = 0; i < text.size();) {
        const char16_t u = text[i].unicode();
        // Most texts are plain ASCII or Latin-1 letters.
        if (u < kWesternHighFirst || (u >= kWesternHighEnd && u <= 0xFF)) {
            *to++ = static_cast<char>(u);
            ++i;
            continue;
        }
        qsizetype units = 1;
        const char32_t c = CharAt(text, i, units);
        i += units;
        const int byte = units == 1 && QChar::isSurrogate(u) ? kWriteSubstitute : WesternByteOf(c);
        if (byte == kWriteNothing) {
            continue;
        }
        if (byte == kWriteSubstitute) {
            *to++ = kSubstitute;
            if (lossless) {
                *lossless = false;
            }
            continue;
        }
        *to++ = static_cast<char>(byte);
    }
    FitTo(out, to - out.constData());
    return out;
}

QString Utf8ToText(QByteArrayView bytes)
{
    // No sequence gives more units than it has bytes.
    QString out(bytes.size(), Qt::Uninitialized);
    char16_t* to = reinterpret_cast<char16_t*>(out.data());
    const auto* in = reinterpret_cast<const uint8_t*>(bytes.data());
    const qsizetype size = bytes.size();
    qsizetype i = 0;
    while (i < size) {
        const uint8_t lead = in[i];
        if (lead < 0x80) {
            *to++ = lead;
            ++i;
            continue;
        }
        // Overlong forms, surrogates and values past U+10FFFF are cut off at the first byte
        // that shows them.
        const SUtf8Lead read = ReadUtf8Lead(lead);
        const int trails = static_cast<int>(read.trails);
        const uint8_t firstLow = read.firstLow;
        const uint8_t firstHigh = read.firstHigh;
        char32_t c = read.bits;
        ++i;
        // A broken sequence becomes one U+FFFD for the longest start of it that could have
        // begun a character (the lead and the trail bytes that fit), as the converter reads it.
        bool whole = trails > 0;
        for (int t = 0; t < trails; ++t) {
            const uint8_t low = t == 0 ? firstLow : 0x80;
            const uint8_t high = t == 0 ? firstHigh : 0xBF;
            if (i >= size || in[i] < low || in[i] > high) {
                whole = false;
                break;
            }
            c = (c << 6) | (in[i] & 0x3F);
            ++i;
        }
        if (!whole) {
            *to++ = kReplacement;
        } else if (c > 0xFFFF) {
            *to++ = QChar::highSurrogate(c);
            *to++ = QChar::lowSurrogate(c);
        } else {
            *to++ = static_cast<char16_t>(c);
        }
    }
    FitTo(out, to - reinterpret_cast<const char16_t*>(out.constData()));
    return out;
}

QByteArray TextToUtf8(QStringView text, bool* lossless)
{
    QByteArray out(text.size() * 3, Qt::Uninitialized);
    char* to = out.data();
    for (qsizetype i = 0; i < text.size();) {
        const char16_t u = text[i].unicode();
        if (u < 0x80) {
            *to++ = static_cast<char>(u);
            ++i;
            continue;
        }
        qsizetype units = 1;
        const char32_t c = CharAt(text, i, units);
        i += units;
        // UTF-8 holds every character; a surrogate without its partner is none.
        if (units == 1 && QChar::isSurrogate(u)) {
            *to++ = kSubstitute;
            if (lossless) {
                *lossless = false;
            }
        } else if (c < 0x800) {
            *to++ = static_cast<char>(0xC0 | (c >> 6));
            *to++ = static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            *to++ = static_cast<char>(0xE0 | (c >> 12));
            *to++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *to++ = static_cast<char>(0x80 | (c & 0x3F));
        } else {
            *to++ = static_cast<char>(0xF0 | (c >> 18));
            *to++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            *to++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *to++ = static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    FitTo(out, to - out.constData());
    return out;
}

SStreamConverted Windows1252ToUtf8(std::span<const uint8_t> in, std::span<uint8_t> out)
{
    const uint8_t* from = in.data();
    const uint8_t* const fromEnd = from + in.size();
    uint8_t* to = out.data();
    uint8_t* const toEnd = to + out.size();
    const auto result = [&](EStreamStop stop) {
        return SStreamConverted{static_cast<size_t>(from - in.data()),
                                static_cast<size_t>(to - out.data()), stop};
    };
    constexpr size_t kWord = sizeof(uint64_t);
    while (from != fromEnd) {
        // Most of a chart is ASCII markup: a word at a time while it lasts.
        while (static_cast<size_t>(fromEnd - from) >= kWord &&
               static_cast<size_t>(toEnd - to) >= kWord) {
            uint64_t word = 0;
            std::memcpy(&word, from, kWord);
            if ((word & kHighBits) != 0) {
                break;
            }
            std::memcpy(to, &word, kWord);
            from += kWord;
            to += kWord;
        }
        if (from == fromEnd) {
            break;
        }
        const SUtf8Of& utf8 = kWesternToUtf8[*from];
        if (utf8.length == 0) {
            return result(EStreamStop::kUnconvertible);
        }
        if (static_cast<size_t>(toEnd - to) < utf8.length) {
            return result(EStreamStop::kOutputFull);
        }
        for (uint8_t i = 0; i < utf8.length; ++i) {
            *to++ = utf8.bytes[i];
        }
        ++from;
    }
    return result(EStreamStop::kInputEnd);
}

SStreamConverted Utf8ToWindows1252(std::span<const uint8_t> in, std::span<uint8_t> out)
{
    size_t i = 0;
    size_t written = 0;
    const auto result = [&](EStreamStop stop) { return SStreamConverted{i, written, stop}; };
    while (i < in.size()) {
        if (written == out.size()) {
            return result(EStreamStop::kOutputFull);
        }
        const uint8_t lead = in[i];
        if (lead < 0x80) {
            out[written++] = lead;
            ++i;
            continue;
        }
        // Only two- and three-byte sequences can name a character of the code page; longer
        // ones are still read whole, to be reported as unconvertible rather than as cut off.
        const SUtf8Lead read = ReadUtf8Lead(lead);
        if (read.trails == 0) {
            return result(EStreamStop::kUnconvertible);
        }
        const size_t trails = read.trails;
        char32_t c = read.bits;
        for (size_t t = 1; t <= trails; ++t) {
            if (i + t >= in.size()) {
                return result(EStreamStop::kInputEnd);
            }
            if ((in[i + t] & 0xC0) != 0x80) {
                return result(EStreamStop::kUnconvertible);
            }
            c = (c << 6) | (in[i + t] & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF name no character.
        constexpr char32_t kLeast[4] = {0, 0x80, 0x800, 0x10000};
        if (c < kLeast[trails] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
            return result(EStreamStop::kUnconvertible);
        }
        // The language tags, which only mark the text, are passed over as iconv does.
        if (c >= kTagFirst && c <= kTagLast) {
            i += trails + 1;
            continue;
        }
        const int byte = StrictWesternByteOf(c);
        if (byte < 0) {
            return result(EStreamStop::kUnconvertible);
        }
        out[written++] = static_cast<uint8_t>(byte);
        i += trails + 1;
    }
    return result(EStreamStop::kInputEnd);
}

}  // namespace qvplatform
