#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace ywx {
class CQvImageStyle;
class CShadowStyle;
}  // namespace ywx

namespace QVX {

// Stored codes of the oldest record set turned into the codes of the model. Every code that a
// table does not list gives the table's default.

// Branch arrangement of a project's defaults from its kind and variant words.
int ArrangementFromFile(int kind, int variant);
// Branch style code of a project's defaults.
int BranchCodeFromFile(int code);
// Branch kind of a position tree's branch record: the two tables above joined.
int BranchKindFromFile(int code);
// Shadow kind: 1 to 9 as stored, else 0.
int ShadowTypeFromFile(int code);
// Box shape.
int FrameKindFromFile(int code);
// Frame (border) style.
int BorderKindFromFile(int code);
// Pen style word of a stored line pattern.
uint32_t PatternFromFile(int code);
// The flag of a line end: 1 when the stored word is 0.
int LineEndFlagFromFile(int code);
// Name format: 1-5, 8-12 and 15-28 kept, else 0.
int NameFormatFromFile(int code);
// Title kind of a title index 0 to 5: 1 to 6, else 0.
int TitleKindFromIndex(int index);
// Auxiliary line end: 1 to 5 kept, else 0.
int AuxEndFromFile(int code);

// A colour of three stored bytes: the first is red, the second blue, the third green.
uint32_t ColourFromFile(const uint8_t* bytes);

// Takes one stored shadow property (ids 10 to 14 of the box and level property records: the two
// colours, the vertical and horizontal offsets in stored units times scale, the kind) into the
// shadow; false for any other id. value is the record's 32-bit value, kindWord its first word.
bool AccumulateShadowProperty(ywx::CShadowStyle& shadow, int property, uint32_t value, int kindWord,
                              double scale);

// Makes both offsets of a shadow non-negative and records which were negative as its
// direction (mask bit 0x8).
void ShadowDirectionFromOffsets(ywx::CShadowStyle& shadow);

// The narrow text of a record: its bytes up to the length or the first NUL. With a replacement
// character (>= 0) every CR LF pair and every lone CR or LF becomes that character.
QByteArray ReadNarrowText(const uint8_t* data, size_t length, int replacement = -1);
// The image style of a picture placement record (picture format 0x80, 40 bytes): its target
// size, fixed size when the record says so, proportions and alignment.
void ImageStyleFromPlacement(const uint8_t* data, double scale, ywx::CQvImageStyle& image);

// Narrow text in a code page (0 the ANSI code page) as a wide text.
QString NarrowToWideText(QByteArrayView text, int codePage = 0);
// The code page of a font's character set: windows-1252 for the ANSI and default sets and for
// sets the table does not know.
int CodePageOfFontCharset(uint8_t charset);

// One item of a row of a box layout's design codes.
struct SDesignItem {
    int field = -1;      // field definition id, -1 for none
    int width = 0;       // 0 unless explicit widths were given
    int horizontal = 0;  // 3: a line below the item
    int vertical = 0;    // 0 none; 1, 2 or 3
    int column = 0;
};

struct SDesignRow {
    enum : uint32_t {
        kFlagFirstSection = 1,
        kFlagSecondSection = 2,
        kFlagWidths = 8,
    };
    uint32_t flags = 0;
    int separator = 0;  // 0 none, 1 or 2
    std::vector<SDesignItem> items;
};

// Parses the design codes of a box layout record. fieldExists answers whether the project has
// a field definition of an id; without it every id counts.
std::vector<SDesignRow> DecodeDesignCodes(const uint8_t* bytes, size_t length,
                                          const std::function<bool(int)>& fieldExists);

}  // namespace QVX
