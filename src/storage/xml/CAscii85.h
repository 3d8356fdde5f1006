#pragma once

#include <QByteArray>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace QV4 {

// The Ascii85 form that chart documents keep bytes and filtered texts in. It differs from
// standard Ascii85 in its last group: the remaining one to three bytes are written as their
// base-85 number with one digit more than bytes, no filler digits assumed; there is no end
// marker, and "z" at the start of a group stands for four zero bytes.
class CAscii85 {
public:
    // The length the text decodes to, counting four characters more for every "z".
    static int64_t DecodedLength(std::string_view text);
    // Decodes into a zero-filled buffer of DecodedLength bytes; bytes beyond it are dropped.
    // written, when given, receives the number of bytes the groups produced.
    static QByteArray Decode(std::string_view text, int64_t* written = nullptr);
    // The same into out, which holds DecodedLength zero bytes: a buffer made on one thread and
    // filled on another.
    static int64_t DecodeIntoZeroed(std::string_view text, char* out, int64_t length);
    // The same into a buffer the caller keeps between texts (out is resized and zero-filled
    // first); returns the number of bytes the groups produced.
    static int64_t DecodeInto(std::string_view text, std::string& out);
    // Encodes bytes: groups of four as five digits, four zero bytes as "z", the last one to
    // three bytes as their own number in one digit more than bytes; no breaks, no delimiters.
    static QByteArray Encode(const uint8_t* bytes, size_t count);
    // Takes out the line breaks, tabs and spaces that writers put in and mends the "] ] " that
    // keeps "]]>" out of character data.
    static QByteArray Clean(QByteArray text);
    // The same for text as the document holds it, each ASCII character read as the byte the
    // table gives it (its code page's byte): false, out unspecified, when the text holds a
    // character beyond ASCII, whose bytes only a converter can give.
    static bool CleanAscii(std::string_view text, const std::array<char, 128>& bytes,
                           std::string& out);
};

}  // namespace QV4
