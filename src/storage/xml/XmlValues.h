#pragma once

#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>
#include <string_view>

namespace QVML {

// The value forms of chart documents, read in the C locale.

// An integer as the C conversion "%i" reads it: leading white space, an optional sign, then
// hexadecimal after 0x, octal after a leading 0, else decimal; trailing characters ignored.
// Nothing for text without digits and for values outside 32 bits.
std::optional<int32_t> ParseXmlInt(QStringView text);
// A hexadecimal word as "%x" reads it, all 32 bits kept; nothing without digits or beyond 32
// bits.
std::optional<uint32_t> ParseXmlHex(QStringView text);
// A number as "%f" reads it, but in double precision; nothing for text without a number and
// for NaN and infinity.
std::optional<double> ParseXmlNumber(QStringView text);

// The text filters of element text: "A85" decodes Ascii85 bytes of the code page, "tab" takes
// out white space and resolves the escapes \s \t \r \n and \\. Any other filter, and a
// decoding that fails, give the text unchanged.
QString ApplyTextFilter(QString text, QStringView filter, int codePage);
// The "A85" filter on text as the document holds it (UTF-8), giving what ApplyTextFilter gives
// for the same text; Ascii85 digits are ASCII in every code page, so they need no conversion.
QString DecodeA85Utf8(std::string_view utf8, int codePage);

// The code page of a font's character set for the texts read under it; 0 (the ANSI code page)
// for a set without one.
int CodePageOfXmlCharset(int charset);
// The character set value of a "winCharset" word; 0 for an unknown word.
uint8_t CharsetOfXmlWord(QStringView word);
// The "winCharset" word of a character set as writers put it; "ansi" for a set without one.
const char16_t* XmlWordOfCharset(int charset);

}  // namespace QVML
