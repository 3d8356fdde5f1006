#include "storage/xml/XmlValues.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "platform/text/CodePages.h"
#include "storage/xml/CAscii85.h"

namespace QVML {

namespace {

bool IsCSpace(QChar c)
{
    const char16_t u = c.unicode();
    return u == ' ' || u == '\t' || u == '\n' || u == '\v' || u == '\f' || u == '\r';
}

int DigitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9') {
        return u - '0';
    }
    if (u >= 'a' && u <= 'f') {
        return u - 'a' + 10;
    }
    if (u >= 'A' && u <= 'F') {
        return u - 'A' + 10;
    }
    return -1;
}

// Reads digits of the base from pos; false when there is none or the value passes the limit.
bool ReadDigits(QStringView text, qsizetype& pos, int base, uint64_t limit, uint64_t& value,
                bool& any)
{
    while (pos < text.size()) {
        const int digit = DigitValue(text[pos]);
        if (digit < 0 || digit >= base) {
            break;
        }
        value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
        if (value > limit) {
            return false;
        }
        any = true;
        ++pos;
    }
    return true;
}

struct SCodePageRow {
    int charset;
    int codePage;
};

constexpr std::array<SCodePageRow, 13> kCodePages{{
    {0, 1252},
    {128, 932},
    {129, 949},
    {134, 936},
    {136, 950},
    {161, 1253},
    {162, 1254},
    {177, 1255},
    {178, 1256},
    {186, 1257},
    {204, 1251},
    {222, 874},
    {238, 1250},
}};

struct SCharsetWord {
    const char16_t* word;
    uint8_t charset;
};

constexpr std::array<SCharsetWord, 20> kCharsetWords{{
    {u"ansi", 0},         {u"default", 1},   {u"symbol", 2},       {u"shiftjis", 128},
    {u"hangeul", 129},    {u"hangul", 129},  {u"gb2312", 134},     {u"chinesebig5", 136},
    {u"oem", 255},        {u"johab", 130},   {u"hebrew", 177},     {u"arabic", 178},
    {u"greek", 161},      {u"turkish", 162}, {u"vietnamese", 163}, {u"thai", 222},
    {u"easteurope", 238}, {u"russian", 204}, {u"mac", 77},         {u"baltic", 186},
}};

int SupportedCodePage(int codePage)
{
    return codePage != 0 && !qvplatform::IsCodePageSupported(codePage) ? 0 : codePage;
}

// The decoded bytes up to their first zero byte, where the text ends, in the code page.
QString TextOfA85(std::string_view cleaned, int codePage)
{
    // Kept between values: a chart holds one such text for nearly every field of every person.
    thread_local std::string bytes;
    constexpr size_t kKeptBytes = 64 * 1024;
    QV4::CAscii85::DecodeInto(cleaned, bytes);
    const size_t end = bytes.find('\0');
    QString text = qvplatform::BytesToText(
        QByteArrayView(bytes.data(),
                       static_cast<qsizetype>(end == std::string::npos ? bytes.size() : end)),
        codePage);
    if (bytes.capacity() > kKeptBytes) {
        std::string().swap(bytes);
    }
    return text;
}

QString DecodeA85Text(const QString& text, int codePage)
{
    codePage = SupportedCodePage(codePage);
    // The digits are the text's bytes in the code page: a character beyond ASCII may give
    // bytes that count as digits.
    const QByteArray cleaned = QV4::CAscii85::Clean(qvplatform::TextToBytes(text, codePage));
    if (cleaned.isEmpty()) {
        return text;
    }
    return TextOfA85(std::string_view(cleaned.constData(), static_cast<size_t>(cleaned.size())),
                     codePage);
}

bool IsTabFilterSpace(char16_t c)
{
    return c == u'\r' || c == u'\n' || c == u'\t' || c == u' ';
}

// The character an escape letter stands for; 0 for a letter that is none.
char16_t TabEscape(char16_t letter)
{
    switch (letter) {
        case u's':
            return u' ';
        case u't':
            return u'\t';
        case u'r':
            return u'\r';
        case u'n':
            return u'\n';
        default:
            return 0;
    }
}

// White space out, then the escapes: first every backslash before s, t, r or n with its letter
// (each such pair resolves whatever stands before it), then what remains of doubled
// backslashes, taken in pairs from the left. One pass over the text does both: a backslash
// pairs with the next one only when that one is not itself the start of a letter escape.
QString DecodeTabText(QString text)
{
    // Both steps write no further than they read, so they work in the text's own buffer: a
    // text read for the filter is no one else's, and so costs no copy.
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    const char16_t* in = out;
    const qsizetype length = text.size();
    qsizetype size = 0;
    bool escapes = false;
    for (qsizetype i = 0; i < length; ++i) {
        if (!IsTabFilterSpace(in[i])) {
            escapes = escapes || in[i] == u'\\';
            out[size++] = in[i];
        }
    }
    qsizetype written = escapes ? 0 : size;
    for (qsizetype i = written; i < size;) {
        if (out[i] != u'\\' || i + 1 == size) {
            out[written++] = out[i++];
            continue;
        }
        if (const char16_t escaped = TabEscape(out[i + 1])) {
            out[written++] = escaped;
            i += 2;
            continue;
        }
        const bool pairs = out[i + 1] == u'\\' && (i + 2 == size || TabEscape(out[i + 2]) == 0);
        out[written++] = u'\\';
        i += pairs ? 2 : 1;
    }
    // Nothing left gives the empty text of an emptied buffer, not a null one.
    text.truncate(written);
    return text;
}

}  // namespace

std::optional<int32_t> ParseXmlInt(QStringView text)
{
    qsizetype pos = 0;
    while (pos < text.size() && IsCSpace(text[pos])) {
        ++pos;
    }
    bool negative = false;
    if (pos < text.size() && (text[pos] == u'+' || text[pos] == u'-')) {
        negative = text[pos] == u'-';
        ++pos;
    }
    int base = 10;
    bool any = false;
    if (pos < text.size() && text[pos] == u'0') {
        any = true;  // the zero alone is a number
        ++pos;
        base = 8;
        if (pos + 1 < text.size() && (text[pos] == u'x' || text[pos] == u'X') &&
            DigitValue(text[pos + 1]) >= 0) {
            base = 16;
            ++pos;
        }
    }
    // One more than the largest magnitude, which only a negative value may reach.
    const uint64_t limit = static_cast<uint64_t>(std::numeric_limits<int32_t>::max()) + 1;
    uint64_t value = 0;
    if (!ReadDigits(text, pos, base, limit, value, any) || !any) {
        return std::nullopt;
    }
    if (!negative && value == limit) {
        return std::nullopt;
    }
    return negative ? static_cast<int32_t>(-static_cast<int64_t>(value))
                    : static_cast<int32_t>(value);
}

std::optional<uint32_t> ParseXmlHex(QStringView text)
{
    qsizetype pos = 0;
    while (pos < text.size() && IsCSpace(text[pos])) {
        ++pos;
    }
    bool negative = false;
    if (pos < text.size() && (text[pos] == u'+' || text[pos] == u'-')) {
        negative = text[pos] == u'-';
        ++pos;
    }
    if (pos + 2 < text.size() && text[pos] == u'0' &&
        (text[pos + 1] == u'x' || text[pos + 1] == u'X') && DigitValue(text[pos + 2]) >= 0) {
        pos += 2;
    }
    uint64_t value = 0;
    bool any = false;
    if (!ReadDigits(text, pos, 16, std::numeric_limits<uint32_t>::max(), value, any) || !any) {
        return std::nullopt;
    }
    const auto word = static_cast<uint32_t>(value);
    return negative ? static_cast<uint32_t>(0u - word) : word;
}

std::optional<double> ParseXmlNumber(QStringView text)
{
    qsizetype pos = 0;
    while (pos < text.size() && IsCSpace(text[pos])) {
        ++pos;
    }
    // The ASCII run that follows; numbers are short, so it is copied to the stack.
    qsizetype run = pos;
    while (run < text.size() && text[run].unicode() < 0x80) {
        ++run;
    }
    constexpr qsizetype kShortNumber = 64;
    char shortNumber[kShortNumber];
    std::string longNumber;
    char* ascii = shortNumber;
    if (run - pos > kShortNumber) {
        longNumber.resize(static_cast<size_t>(run - pos));
        ascii = longNumber.data();
    }
    for (qsizetype i = pos; i < run; ++i) {
        ascii[i - pos] = static_cast<char>(text[i].unicode());
    }
    const char* begin = ascii;
    const char* end = begin + (run - pos);
    bool negative = false;
    if (begin < end && (*begin == '+' || *begin == '-')) {
        negative = *begin == '-';
        ++begin;
    }
    // Only plain decimal forms count as numbers here, so "inf" and "nan" are refused below.
    if (begin == end || !((*begin >= '0' && *begin <= '9') || *begin == '.')) {
        return std::nullopt;
    }
    double value = 0;
    const auto [next, error] = std::from_chars(begin, end, value, std::chars_format::general);
    if (error != std::errc() || next == begin || !std::isfinite(value)) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

QString DecodeA85Utf8(std::string_view utf8, int codePage)
{
    thread_local std::string cleaned;
    codePage = SupportedCodePage(codePage);
    const std::array<char, 128>* ascii = qvplatform::AsciiBytesOf(codePage);
    if (!ascii || !QV4::CAscii85::CleanAscii(utf8, *ascii, cleaned)) {
        return DecodeA85Text(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())),
                             codePage);
    }
    if (cleaned.empty()) {
        return QString::fromLatin1(utf8.data(), static_cast<qsizetype>(utf8.size()));
    }
    QString text = TextOfA85(cleaned, codePage);
    constexpr size_t kKeptBytes = 64 * 1024;
    if (cleaned.capacity() > kKeptBytes) {
        std::string().swap(cleaned);
    }
    return text;
}

QString ApplyTextFilter(QString text, QStringView filter, int codePage)
{
    if (filter == u"A85") {
        return DecodeA85Text(text, codePage);
    }
    if (filter == u"tab") {
        return DecodeTabText(std::move(text));
    }
    return text;
}

int CodePageOfXmlCharset(int charset)
{
    for (const SCodePageRow& row : kCodePages) {
        if (row.charset == charset) {
            return row.codePage;
        }
    }
    return 0;
}

uint8_t CharsetOfXmlWord(QStringView word)
{
    for (const SCharsetWord& row : kCharsetWords) {
        if (word == QStringView(row.word)) {
            return row.charset;
        }
    }
    return 0;
}

const char16_t* XmlWordOfCharset(int charset)
{
    // The first word of a set is the one written; later ones are only read.
    for (const SCharsetWord& row : kCharsetWords) {
        if (row.charset == charset) {
            return row.word;
        }
    }
    return kCharsetWords[0].word;
}

}  // namespace QVML
