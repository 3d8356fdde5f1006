#include "storage/xml/CAscii85.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace QV4 {

namespace {

constexpr int kGroupDigits = 5;
constexpr int kGroupBytes = 4;
constexpr uint32_t kBase = 85;
constexpr char kFirstDigit = '!';
constexpr char kZeroGroup = 'z';

}  // namespace

namespace {

constexpr uint64_t kEveryByte = 0x0101010101010101;
constexpr uint64_t kHighBits = 0x8080808080808080;

uint64_t LoadWord(const char* at)
{
    uint64_t word = 0;
    std::memcpy(&word, at, sizeof word);
    return word;
}

// The number of "z" in the text, eight characters to a step: pictures are long texts.
size_t CountZeroGroups(std::string_view text)
{
    size_t count = 0;
    size_t at = 0;
    for (; text.size() - at >= sizeof(uint64_t); at += sizeof(uint64_t)) {
        // A byte equal to "z" is zero after the exclusive or; exactly those keep their high
        // bit clear below.
        const uint64_t x =
            LoadWord(text.data() + at) ^ (kEveryByte * static_cast<uint8_t>(kZeroGroup));
        const uint64_t nonZero = ((x & ~kHighBits) + ~kHighBits) | x;
        // One per "z" in each byte, summed into the top byte by the multiplication.
        const uint64_t ones = (~nonZero & kHighBits) >> 7;
        count += static_cast<size_t>((ones * kEveryByte) >> 56);
    }
    for (; at < text.size(); ++at) {
        count += text[at] == kZeroGroup ? 1 : 0;
    }
    return count;
}

}  // namespace

int64_t CAscii85::DecodedLength(std::string_view text)
{
    int64_t n = static_cast<int64_t>(text.size()) +
                kGroupBytes * static_cast<int64_t>(CountZeroGroups(text));
    const int64_t rest = n % kGroupDigits;
    return (n / kGroupDigits) * kGroupBytes + (rest != 0 ? rest - 1 : 0);
}

namespace {

// Decodes into out, which holds length zero bytes; returns the number of bytes the groups
// produced, some of which may lie beyond length and are then dropped.
int64_t DecodeGroups(std::string_view text, char* out, int64_t length)
{
    int64_t count = 0;
    auto put = [&](uint8_t byte) {
        if (count < length) {
            out[count] = static_cast<char>(byte);
        }
        ++count;
    };
    size_t pos = 0;
    while (pos < text.size()) {
        // Pictures are long runs of whole groups whose bytes all fit: those take no checks per
        // byte. The value is worked out as below.
        if (text[pos] != kZeroGroup && text.size() - pos >= static_cast<size_t>(kGroupDigits) &&
            length - count >= kGroupBytes) {
            uint32_t value = 0;
            for (int i = 0; i < kGroupDigits; ++i) {
                value = value * kBase + (static_cast<uint32_t>(static_cast<uint8_t>(
                                             text[pos + static_cast<size_t>(i)])) -
                                         kFirstDigit);
            }
            for (int i = 0; i < kGroupBytes; ++i) {
                out[count + i] =
                    static_cast<char>(static_cast<uint8_t>(value >> (8 * (kGroupBytes - 1 - i))));
            }
            pos += kGroupDigits;
            count += kGroupBytes;
            continue;
        }
        const char first = text[pos++];
        if (first == kZeroGroup) {
            for (int i = 0; i < kGroupBytes; ++i) {
                put(0);
            }
            continue;
        }
        std::array<uint32_t, kGroupDigits> digits{};
        int taken = 0;
        // The digits are not range-checked, and the value wraps in 32 bits, as writers never
        // produce such groups.
        digits[taken++] = static_cast<uint32_t>(static_cast<uint8_t>(first)) - kFirstDigit;
        while (taken < kGroupDigits && pos < text.size()) {
            digits[taken++] =
                static_cast<uint32_t>(static_cast<uint8_t>(text[pos++])) - kFirstDigit;
        }
        if (taken == 1) {
            break;
        }
        uint32_t value = 0;
        for (int i = 0; i < taken; ++i) {
            value = value * kBase + digits[i];
        }
        const int bytes = taken == kGroupDigits ? kGroupBytes : taken - 1;
        for (int i = kGroupBytes - bytes; i < kGroupBytes; ++i) {
            put(static_cast<uint8_t>(value >> (8 * (kGroupBytes - 1 - i))));
        }
        if (taken < kGroupDigits) {
            break;
        }
    }
    return count;
}

bool IsBreak(char c)
{
    return c == '\r' || c == '\n' || c == '\t' || c == ' ';
}

constexpr size_t kFirstPrintable = 0x21;

// What CleanAscii needs to know of a code page's table: which bytes it keeps, and whether the
// printable characters stand for themselves.
struct STableFacts {
    std::array<char, 128> table{};
    std::array<uint8_t, 128> kept{};
    bool printableAsIs = false;
    bool made = false;
};

// The facts of the table, worked out again only when the table differs from the last one
// asked for: a chart's texts are short, mostly a dozen characters, and share one code page, so
// working them out per text cost more than cleaning the text.
const STableFacts& FactsOf(const std::array<char, 128>& bytes)
{
    thread_local STableFacts facts;
    if (facts.made && facts.table == bytes) {
        return facts;
    }
    facts.table = bytes;
    for (size_t i = 0; i < facts.kept.size(); ++i) {
        facts.kept[i] = IsBreak(bytes[i]) ? 0 : 1;
    }
    facts.printableAsIs = true;
    for (size_t i = kFirstPrintable; i < bytes.size(); ++i) {
        facts.printableAsIs = facts.printableAsIs && bytes[i] == static_cast<char>(i);
    }
    facts.made = true;
    return facts;
}

}  // namespace

QByteArray CAscii85::Decode(std::string_view text, int64_t* written)
{
    const int64_t length = DecodedLength(text);
    QByteArray out(static_cast<qsizetype>(length), '\0');
    const int64_t count = DecodeGroups(text, out.data(), length);
    if (written) {
        *written = count;
    }
    return out;
}

int64_t CAscii85::DecodeIntoZeroed(std::string_view text, char* out, int64_t length)
{
    return DecodeGroups(text, out, length);
}

int64_t CAscii85::DecodeInto(std::string_view text, std::string& out)
{
    const int64_t length = DecodedLength(text);
    out.clear();
    out.resize(static_cast<size_t>(length), '\0');
    return DecodeGroups(text, out.data(), length);
}

QByteArray CAscii85::Encode(const uint8_t* bytes, size_t count)
{
    QByteArray out;
    if (!bytes || count == 0) {
        return out;
    }
    out.reserve(static_cast<qsizetype>((count + kGroupBytes - 1) / kGroupBytes * kGroupDigits));
    for (size_t at = 0; at < count; at += kGroupBytes) {
        const size_t taken = std::min(count - at, static_cast<size_t>(kGroupBytes));
        uint32_t value = 0;
        for (size_t i = 0; i < taken; ++i) {
            value = (value << 8) | bytes[at + i];
        }
        if (taken == static_cast<size_t>(kGroupBytes) && value == 0) {
            out.push_back(kZeroGroup);
            continue;
        }
        std::array<char, kGroupDigits> digits{};
        for (int i = kGroupDigits - 1; i >= 0; --i) {
            digits[static_cast<size_t>(i)] = static_cast<char>(kFirstDigit + value % kBase);
            value /= kBase;
        }
        // A short last group keeps only the digits its bytes need: one more than bytes.
        const size_t written = taken == static_cast<size_t>(kGroupBytes) ? kGroupDigits : taken + 1;
        out.append(digits.data() + (kGroupDigits - written), static_cast<qsizetype>(written));
    }
    return out;
}

QByteArray CAscii85::Clean(QByteArray text)
{
    // Taking out every space also mends "] ] " to "]]".
    QByteArray out;
    out.reserve(text.size());
    for (const char c : text) {
        if (!IsBreak(c)) {
            out.push_back(c);
        }
    }
    return out;
}

bool CAscii85::CleanAscii(std::string_view text, const std::array<char, 128>& bytes,
                          std::string& out)
{
    // Every byte is written and the write position moves past those that are not breaks, and
    // a byte beyond ASCII is looked for once at the end: the loop has no branch per byte.
    const STableFacts& facts = FactsOf(bytes);
    const std::array<uint8_t, 128>& kept = facts.kept;
    out.resize(text.size());
    char* to = out.data();
    // Where the table gives the printable characters as themselves (the code pages' ASCII
    // does), runs of eight of them are copied at once; controls, spaces and characters beyond
    // ASCII go one by one.
    if (facts.printableAsIs) {
        const char* from = text.data();
        const char* const end = from + text.size();
        while (from != end) {
            if (end - from >= static_cast<std::ptrdiff_t>(sizeof(uint64_t))) {
                const uint64_t word = LoadWord(from);
                // Some byte is below the first printable character or beyond ASCII.
                const uint64_t below = (word - kEveryByte * kFirstPrintable) & ~word & kHighBits;
                if ((below | (word & kHighBits)) == 0) {
                    std::memcpy(to, from, sizeof word);
                    to += sizeof word;
                    from += sizeof word;
                    continue;
                }
            }
            const auto ascii = static_cast<uint8_t>(*from++);
            if (ascii & 0x80) {
                out.clear();
                return false;
            }
            *to = bytes[ascii];
            to += kept[ascii];
        }
        out.resize(static_cast<size_t>(to - out.data()));
        return true;
    }
    uint8_t seen = 0;
    for (const char c : text) {
        const auto ascii = static_cast<uint8_t>(c);
        seen |= ascii;
        const auto index = static_cast<size_t>(ascii & 0x7F);
        *to = bytes[index];
        to += kept[index];
    }
    if (seen & 0x80) {
        out.clear();
        return false;
    }
    out.resize(static_cast<size_t>(to - out.data()));
    return true;
}

}  // namespace QV4
