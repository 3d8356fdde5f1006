#pragma once

#include <cstdint>

#include "styles/Win32Values.h"

namespace ywx {

// The single-byte font description that files store: int32 height, width, escapement,
// orientation and weight; bytes italic, underline, strike-out, character set, output
// precision, clip precision, quality, pitch and family; 32 bytes of face name. Little-endian,
// no padding.
constexpr int kLogFontABytes = 60;

// Reads the record at bytes (kLogFontABytes of them) into the wide description; the face ends
// at its first zero byte (at 32 bytes in any case) and is converted from the code page (0: the
// ANSI code page), then cut to 31 characters so that it stays terminated.
void ReadLogFontA(const uint8_t* bytes, LOGFONTW& out, int codePage);

// Writes the wide description as the record (kLogFontABytes bytes), the face converted to the
// code page, cut to 31 bytes so that it stays terminated, and padded with zeros.
void WriteLogFontA(const LOGFONTW& font, uint8_t* bytes, int codePage);

}  // namespace ywx
