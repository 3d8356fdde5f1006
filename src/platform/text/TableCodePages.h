#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <cstddef>
#include <cstdint>
#include <span>

namespace qvplatform {

// windows-1252 and UTF-8 by tables and rules of their own, with no converter: chart texts are
// converted in bulk while a file is read, and a converter's per-call cost outweighs the work.
// They answer exactly as the ICU converters do through BytesToText and TextToBytes: undefined
// input becomes U+FFFD one way and '?' the other, and the characters a converter drops when it
// cannot write them (default-ignorable ones) are dropped here too.

QString Windows1252ToText(QByteArrayView bytes);
// lossless, when given, is cleared when a character is written as '?' (never set).
QByteArray TextToWindows1252(QStringView text, bool* lossless);

QString Utf8ToText(QByteArrayView bytes);
QByteArray TextToUtf8(QStringView text, bool* lossless);

// Conversions between windows-1252 and UTF-8 for a caller that converts a document piece by
// piece into buffers of its own, such as an XML parser. Each converts from the start of in until
// in ends, out has no room for the next character, or it meets what it cannot convert, and says
// how far it got and why it stopped. They read the code page strictly, as the system's iconv
// does: the five bytes windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) cannot be
// converted, and neither can any character it lacks (the C1 controls among them).
enum class EStreamStop {
    kInputEnd,       // all of in was taken, or all but a character cut off at its end
    kOutputFull,     // out has no room for the next character
    kUnconvertible,  // in continues with what cannot be converted
};
struct SStreamConverted {
    size_t read = 0;
    size_t written = 0;
    EStreamStop stop = EStreamStop::kInputEnd;
};
SStreamConverted Windows1252ToUtf8(std::span<const uint8_t> in, std::span<uint8_t> out);
// A UTF-8 sequence that is broken cannot be converted; one cut off by the end of in is left
// unread, for the next call to take whole.
SStreamConverted Utf8ToWindows1252(std::span<const uint8_t> in, std::span<uint8_t> out);

}  // namespace qvplatform
