/*
 * Splits text into runs whose characters share code pages, and moves text in and out of byte-array
 * values. Both run functions go through SplitRuns, which calls RunAt from the end of one run to
 * the next and passes each resulting set through a converter, so they differ only in priority and
 * in what they store. TextToByteArray chooses between ANSI bytes and marked UTF-16, and
 * ByteArrayToText tells the two apart by the leading marks. The line-break functions edit their
 * argument in place.
 */
#include "util/TextEncodings.h"

#include "core/XVariant.h"
#include "platform/text/CodePages.h"

namespace ywx {
namespace {

constexpr uint8_t kByteOrderMark0 = 0xFF;
constexpr uint8_t kByteOrderMark1 = 0xFE;
constexpr int kByteOrderMarkSize = 2;
constexpr int kBytesPerUnit = 2;
constexpr int kBitsPerByte = 8;
constexpr char16_t kLowByte = 0xFF;
constexpr int kSymbolCodePage = qvplatform::kCodePageChineseTraditional;

// Length in UTF-16 units of the character at i.
qsizetype CharLength(QStringView text, qsizetype i)
{
    // The bounds test comes before the look at i + 1, and an unpaired surrogate counts as one
    // unit, so a walk by this length always moves forward.
    return (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ? 2
                                                                                              : 1;
}

char32_t CharAt(QStringView text, qsizetype i)
{
    return CharLength(text, i) == 2 ? QChar::surrogateToUcs4(text[i], text[i + 1])
                                    : text[i].unicode();
}

// One run from position start: the characters over which the intersection of their code-page
// sets stays non-empty; with a priority set that the first character meets, the run also stays
// within it. A character that no code page holds makes a run of such characters.
qsizetype RunAt(QStringView text, qsizetype start, uint32_t priority, uint32_t& set)
{
    qsizetype i = start;
    set = qvplatform::CodePageSetOfChar(CharAt(text, i));
    i += CharLength(text, i);
    // Priority binds the run only if the first character meets it; otherwise the limit is all ones
    // and any shared page will do.
    const uint32_t limit = (priority & set) != 0 ? priority : ~uint32_t{0};
    if (set == qvplatform::kCpsNone) {
        while (i < text.size() && qvplatform::CodePageSetOfChar(CharAt(text, i)) == 0) {
            i += CharLength(text, i);
        }
        return i - start;
    }
    while (i < text.size()) {
        // Only the test is masked with the limit; set keeps every shared page. For sets 0b011 and
        // 0b110 next is 0b010: without a priority the run goes on, while under priority 0b001 it
        // stops before the second character.
        const uint32_t next = set & qvplatform::CodePageSetOfChar(CharAt(text, i));
        if ((next & limit) == 0) {
            break;
        }
        set = next;
        i += CharLength(text, i);
    }
    return i - start;
}

// Local lists stand in for null arguments, so the loop can append without testing.
template <class Convert>
uint32_t SplitRuns(QStringView text, uint32_t priority, QList<uint32_t>* values,
                   QList<int32_t>* lengths, Convert convert)
{
    QList<uint32_t> localValues;
    QList<int32_t> localLengths;
    QList<uint32_t>& out = values ? *values : localValues;
    QList<int32_t>& outLengths = lengths ? *lengths : localLengths;
    out.clear();
    for (qsizetype i = 0; i < text.size();) {
        uint32_t set = 0;
        const qsizetype n = RunAt(text, i, priority, set);
        out.append(convert(set));
        outLengths.append(static_cast<int32_t>(n));
        i += n;
    }
    // Keeps out non-empty for front(); this 0 does not pass through convert.
    if (out.isEmpty()) {
        out.append(0);
        outLengths.append(static_cast<int32_t>(text.size()));
    }
    return out.front();
}

// Compacts in place: w never passes r, because a space is written only after at least one break
// unit was skipped. "a\r\n\r\nb" becomes "a b", and a break at the end leaves a trailing space.
template <class Text, class Unit>
qsizetype Collapse(Text& text, Unit cr, Unit lf, Unit space)
{
    qsizetype w = 0;
    bool inBreak = false;
    for (qsizetype r = 0; r < text.size(); ++r) {
        const Unit c = text[r];
        if (c == cr || c == lf) {
            inBreak = true;
            continue;
        }
        if (inBreak && w > 0) {
            text[w++] = space;
        }
        inBreak = false;
        text[w++] = c;
    }
    if (inBreak && w > 0) {
        text[w++] = space;
    }
    text.resize(w);
    return w;
}

}  // namespace

uint32_t GetStringCodePages(QStringView text, QList<uint32_t>* sets, QList<int32_t>* lengths)
{
    return SplitRuns(text, qvplatform::kCpsNone, sets, lengths, [](uint32_t s) { return s; });
}

int GetStringCodePage(QStringView text, QList<uint32_t>* pages, QList<int32_t>* lengths)
{
    const uint32_t priority = qvplatform::CodePageSetOfCodePage(qvplatform::AnsiCodePage());
    return static_cast<int>(SplitRuns(text, priority, pages, lengths, [](uint32_t s) {
        return static_cast<uint32_t>(qvplatform::CodePageOfSet(s, qvplatform::kCodePageNone));
    }));
}

int CharsetToCodePage(uint8_t charset, uint8_t* charsetOut)
{
    switch (charset) {
        case qvplatform::kCharsetAnsi:
        case qvplatform::kCharsetDefault: {
            const int cp = qvplatform::AnsiCodePage();
            // Only these two sets write charsetOut; for the others it keeps the caller's value.
            if (charsetOut) {
                *charsetOut = CodePageToCharset(cp);
            }
            return cp;
        }
        case qvplatform::kCharsetSymbol:
            return kSymbolCodePage;
        default:
            return qvplatform::CodePageOfCharset(charset);
    }
}

uint8_t CodePageToCharset(int codePage)
{
    const int cp = codePage == qvplatform::kCodePageNone ? qvplatform::AnsiCodePage() : codePage;
    return qvplatform::CharsetOfCodePage(cp);
}

void ByteArrayToText(const XVariant& value, QString& text)
{
    text.clear();
    if (value.Kind() != kVarBytes || value.Bytes().isEmpty()) {
        return;
    }
    const QByteArray& bytes = value.Bytes();
    // The two marks alone are not enough: the size must exceed them, else the bytes are read as
    // ANSI.
    if (bytes.size() > kByteOrderMarkSize && static_cast<uint8_t>(bytes[0]) == kByteOrderMark0 &&
        static_cast<uint8_t>(bytes[1]) == kByteOrderMark1) {
        // The division drops an odd last byte: 5 bytes give (5 - 2) / 2 = 1 unit.
        const qsizetype units = (bytes.size() - kByteOrderMarkSize) / kBytesPerUnit;
        text.resize(units);
        for (qsizetype i = 0; i < units; ++i) {
            const qsizetype at = kByteOrderMarkSize + i * kBytesPerUnit;
            // Low byte first; the casts to uint8_t keep a signed char from spreading its sign bit
            // into the high byte.
            text[i] =
                QChar(static_cast<char16_t>(static_cast<uint8_t>(bytes[at]) |
                                            (static_cast<uint8_t>(bytes[at + 1]) << kBitsPerByte)));
        }
        return;
    }
    const qsizetype end = bytes.indexOf('\0');
    text = qvplatform::BytesToText(QByteArrayView(bytes).first(end < 0 ? bytes.size() : end),
                                   qvplatform::kCodePageNone);
}

void TextToByteArray(QStringView text, XVariant& value)
{
    value.Clear(kVarBytes);
    if (text.isEmpty()) {
        return;
    }
    bool lossless = false;
    const QByteArray ansi = qvplatform::TextToBytes(text, qvplatform::kCodePageNone, &lossless);
    // Converting back and comparing catches an encoding that reports no loss yet reads back as
    // other characters.
    if (lossless && qvplatform::BytesToText(ansi, qvplatform::kCodePageNone) == text) {
        value.SetBuffer(static_cast<int32_t>(ansi.size()), ansi.constData());
        return;
    }
    QByteArray wide;
    wide.reserve(kByteOrderMarkSize + text.size() * kBytesPerUnit);
    wide.append(static_cast<char>(kByteOrderMark0));
    wide.append(static_cast<char>(kByteOrderMark1));
    for (const QChar c : text) {
        wide.append(static_cast<char>(c.unicode() & kLowByte));
        wide.append(static_cast<char>(c.unicode() >> kBitsPerByte));
    }
    value.SetBuffer(static_cast<int32_t>(wide.size()), wide.constData());
}

qsizetype CollapseLineBreaks(QString& text)
{
    return Collapse(text, QChar(u'\r'), QChar(u'\n'), QChar(u' '));
}

qsizetype CollapseLineBreaksA(QByteArray& text)
{
    return Collapse(text, '\r', '\n', ' ');
}

void RemoveLineFeeds(QString& text)
{
    text.remove(QChar(u'\n'));
}

}  // namespace ywx
