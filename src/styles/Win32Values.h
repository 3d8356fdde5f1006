#pragma once

// Value encodings of the Windows API that style records keep exactly as files store them.
// Translating them for drawing (to QColor, Qt::PenStyle, Qt::Alignment, QFont) is the business of
// the drawing code.

#include <cstdint>

namespace ywx {

// A colour word 0x00BBGGRR (red in the low byte).
using COLORREF = uint32_t;

// Stands for "no colour" (automatic) where a colour may be absent.
inline constexpr COLORREF kNoColor = 0xFF000000u;

// Pen style words of frames and lines, without end-cap bits.
enum EPenStyleWord : uint32_t {
    kPenSolid = 0x12000,  // geometric pen, mitred joins
    kPenDashed = 0x12001,
    kPenDotted = 0x12002,
    kPenNone = 5,
};

// Text alignment codes: baseline alignment combined with left, right or centre.
enum ETextAlignCode : uint8_t {
    kTextAlignLeft = 24,
    kTextAlignRight = 26,
    kTextAlignCenter = 30,
};

// The font weights the program sets.
inline constexpr int32_t kFontWeightNormal = 400;
inline constexpr int32_t kFontWeightBold = 700;

inline constexpr int kLogFontFaceSize = 32;

// The wide-character font description, members in their standard order (92 bytes).
struct LOGFONTW {
    int32_t lfHeight;
    int32_t lfWidth;
    int32_t lfEscapement;
    int32_t lfOrientation;
    int32_t lfWeight;
    uint8_t lfItalic;
    uint8_t lfUnderline;
    uint8_t lfStrikeOut;
    uint8_t lfCharSet;
    uint8_t lfOutPrecision;
    uint8_t lfClipPrecision;
    uint8_t lfQuality;
    uint8_t lfPitchAndFamily;
    char16_t lfFaceName[kLogFontFaceSize];  // zero-terminated within the 32 characters
};
static_assert(sizeof(LOGFONTW) == 92, "font description layout");

// Output precision "TrueType fonts only".
inline constexpr uint8_t kOutPrecisionTrueTypeOnly = 7;

// A rectangle of 32-bit coordinates.
struct RECT {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;

    friend bool operator==(const RECT&, const RECT&) = default;
};

}  // namespace ywx
