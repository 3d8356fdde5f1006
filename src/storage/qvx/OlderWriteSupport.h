#pragma once

#include <QByteArray>
#include <QStringView>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "styles/Win32Values.h"

namespace ywx {
class CPictureStyle;
class CShadowStyle;
class CSubChartStyle;
class CTextStyle;
class XChFieldDef;
}  // namespace ywx

namespace ywxls {
class ILSBoxLayout;
}

namespace QVX {

// Lengths of the oldest generation are whole 1/144 inch, halves rounded up. A length that is no
// number is 0; lengths past what the field holds are clamped to its range, so that a reader
// never takes a huge length for a small or negative one.
int32_t LengthTo144(double inches);
int16_t LengthTo144Word(double inches);

// The 69 colours that the oldest generation could show, as 0x00BBGGRR values.
inline constexpr size_t kOlderPaletteSize = 69;
extern const uint32_t kOlderPalette[kOlderPaletteSize];
// Replaces the colour by the nearest palette colour (least squared distance of red, green and
// blue; the lowest index on a tie) and answers its index.
int SnapToPalette(ywx::COLORREF& colour);

// Text of the oldest generation: windows-1252, "?" for what it cannot hold.
QByteArray OlderText(QStringView text);

// The older frame codes: the chart's default box writes 0 for an unknown frame style, a box 1.
uint16_t OlderFrameCode(int32_t frameStyle, bool chartDefault);
// The older shape code: 1 rounded rectangle, 2 octagon, 0 any other.
uint16_t OlderShapeCode(int32_t shape);
// The older pen code: 4 dashed, 3 dotted, 1 any other pattern.
uint16_t OlderPenCode(uint32_t penStyle);
// A shadow record's 16 bytes (box, line and chart default shadows share them); the colours are
// snapped.
std::vector<uint8_t> OlderShadowRecord(const ywx::CShadowStyle& shadow);

// The page count record (10 bytes) and the page setup record (45 bytes) of a chart's page
// setup. The page origin is stored at the left and top margins: a reader takes free objects off
// by that origin, and the writer places them at the margins.
std::vector<uint8_t> OlderPageCountRecord(const ywx::CSubChartStyle& page);
std::vector<uint8_t> OlderPageSetupRecord(const ywx::CSubChartStyle& page);

// Byte strings too long for one record go into pieces of at most 65280 bytes.
inline constexpr size_t kOlderPieceSize = 0xFF00;
std::vector<std::vector<uint8_t>> OlderChunks(const uint8_t* bytes, size_t count);
// The picture records of a picture's bytes: a 16-byte head before each piece, the first head
// counting the pieces; nothing for no bytes, or for more pieces than the count can hold.
std::vector<std::vector<uint8_t>> OlderPictureRecords(const uint8_t* bytes, size_t count,
                                                      bool metafile, int width, int height);
// The placement record of a picture (40 bytes): the target size, or the picture's own size
// when the placement sizes itself, in 1/144 inch, with a least size for a picture too small.
std::vector<uint8_t> OlderPlacementRecord(const ywx::CPictureStyle& placement, int width,
                                          int height);

// One text attribute: kind, value and the byte position it takes effect at.
struct SOlderAttribute {
    uint16_t kind = 0;
    uint32_t value = 0;
    uint16_t position = 0;
    bool operator==(const SOlderAttribute&) const = default;
};
// The style bits of attribute kind 1: 1 bold (weight 550 or more), 2 italic, 4 underline, 0x400
// strike-out.
uint32_t OlderStyleBits(const ywx::CTextStyle& text);
// The alignment of attribute kind 7: 0 left, 2 right, 1 any other.
uint32_t OlderAlignment(const ywx::CTextStyle& text);
// A full attribute group: 6, 7, 2, 9, 1, 3, 14 and, with a shadow, 13, 12, 11, 10.
std::vector<SOlderAttribute> FullTextAttributes(const ywx::CTextStyle& text,
                                                const ywx::CShadowStyle& shadow, int32_t font);
// The shadow attributes 14 and, with a shadow, 13, 12, 11, 10.
void AppendShadowAttributes(std::vector<SOlderAttribute>& out, const ywx::CShadowStyle& shadow);

// The layout code of an older box layout: header rows, 4, body rows, 5, footer rows, 0. The
// number function answers a field definition's number in the file.
using FieldNumberOf = std::function<int32_t(ywx::XChFieldDef*)>;
std::vector<uint8_t> EncodeBoxLayout(ywxls::ILSBoxLayout& layout, const FieldNumberOf& numberOf);

}  // namespace QVX
