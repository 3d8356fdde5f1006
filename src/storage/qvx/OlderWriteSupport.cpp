/*
 * Turns lengths, colours, styles, pictures and box layouts into the byte records, codes and
 * attribute lists of the older format. The functions keep no state between calls: each reads a
 * style or layout object and hands a value back to its caller. They share a few conversions, with
 * lengths rounded to 144ths of an inch by Units, shadow colours moved to the fixed palette by
 * SnapToPalette and shadow kinds limited by ShadowKind, so that a shadow comes out alike as a
 * record and as text attributes. Fixed records start as zeroed buffers and get their values at set
 * byte offsets, so gaps stay zero. EncodeBoxLayout instead appends opcodes in order, header first,
 * then grid, then footer, asking the caller's callback for field numbers.
 */
#include "storage/qvx/OlderWriteSupport.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "definitions/XChFieldDef.h"
#include "platform/text/CodePages.h"
#include "storage/qvx/Framing.h"
#include "styles/CLSBoxLayoutStyle.h"
#include "styles/CLineStyle.h"
#include "styles/CPictureStyle.h"
#include "styles/CShadowStyle.h"
#include "styles/CSubChartStyle.h"
#include "styles/CTextStyle.h"
#include "styles/ILSBoxLayout.h"
#include "styles/ILSItemsRow.h"
#include "styles/ILSLegacyCell.h"
#include "styles/ILSLegacyField.h"
#include "styles/ILSLegacyItem.h"
#include "styles/ILSLine.h"
#include "styles/ILSRow.h"

namespace QVX {

namespace {

constexpr int kWindows1252 = 1252;
constexpr double kUnitsPerInch = 144.0;
// Lowest font weight written as bold: 600 and 700 set the bold bit, 500 does not.
constexpr int32_t kBoldWeight = 550;
constexpr uint32_t kStyleBold = 1;
constexpr uint32_t kStyleItalic = 2;
constexpr uint32_t kStyleUnderline = 4;
constexpr uint32_t kStyleStrikeOut = 0x400;
constexpr int32_t kLastShadowKind = 9;
// Page options.
constexpr uint32_t kOptionDownThenOver = 0x40;
constexpr uint32_t kOptionScaleInForce = 0x80;

// Attribute kinds.
enum EAttributeKind : uint16_t {
    kAttrStyle = 1,
    kAttrFont = 2,
    kAttrColour = 3,
    kAttrWrap = 6,
    kAttrAlign = 7,
    kAttrSize = 9,
    kAttrShadowColour = 10,
    kAttrHiliteColour = 11,
    kAttrShadowY = 12,
    kAttrShadowX = 13,
    kAttrShadowKind = 14,
};

// Layout code opcodes.
enum ELayoutCode : uint8_t {
    kCodeEnd = 0,
    // Followed by one operand byte, a field number or 255. The line code also takes one operand,
    // while the remaining codes stand alone, so a walk through the bytes must skip operands by
    // opcode.
    kCodeItem = 1,
    kCodeLine = 3,
    kCodeHeaderEnd = 4,
    kCodeFooterStart = 5,
    kCodeRowEnd = 6,
};
// Doubles as the operand for an empty place in the grid and as the internal answer for an item
// that cannot be numbered. It can never clash with a real number because those stay below
// kMostFields.
constexpr uint8_t kNoField = 255;
constexpr int32_t kMostFields = 30;
// Row indexes passed to GetCell for the header and the footer; grid rows count from 0, so the
// negative values cannot collide with them.
constexpr int32_t kHeaderRow = -2;
constexpr int32_t kFooterRow = -1;

// Rounds to the nearest unit with halves going up, so 0.25 inch gives 36 and minus half a unit
// gives 0. NaN has to be caught here, because the clamps in the callers would let it through and
// its conversion to an integer is undefined.
double Units(double inches)
{
    if (std::isnan(inches)) {
        return 0;
    }
    return std::floor(inches * kUnitsPerInch + 0.5);
}

// Kinds outside 1 to 9 become 0, which AppendShadowAttributes takes as no shadow and so leaves out
// the offsets and colours.
int32_t ShadowKind(const ywx::CShadowStyle& shadow)
{
    return shadow.style >= 1 && shadow.style <= kLastShadowKind ? shadow.style : 0;
}

uint32_t Signed(int32_t value)
{
    return static_cast<uint32_t>(value);
}

// The field number of an item, 255 for an item without a field or one the code cannot hold.
uint8_t ItemNumber(ywxls::ILSItem* item, const FieldNumberOf& numberOf)
{
    auto* field = dynamic_cast<ywxls::ILSField*>(item);
    // Both the interface and the reported kind must agree, the same double test as in IsFieldItem.
    if (!field || item->GetItemKind() != ywxls::ILSItem::kItemField) {
        return kNoField;
    }
    ywx::XPtr<ywx::XChFieldDef> def;
    field->GetFieldDef(&def);
    if (!def) {
        return kNoField;
    }
    const int32_t number = std::max(0, numberOf(def.Get()));
    // Numbers up to 29 fit. Field 30 and above turn into 255, so such a field vanishes from
    // header, footer and grid alike instead of being written under a wrong number.
    return number < kMostFields ? static_cast<uint8_t>(number) : kNoField;
}

bool IsFieldItem(ywxls::ILSItem* item)
{
    return item && item->GetItemKind() == ywxls::ILSItem::kItemField &&
           dynamic_cast<ywxls::ILSField*>(item) != nullptr;
}

// The non-empty items rows of a cell, in order.
std::vector<ywx::XPtr<ywxls::ILSItemsRow>> ItemsRowsOf(ywxls::ILSCell* cell)
{
    // Rows that fail to load, are of another type or hold no items are skipped, so an index into
    // the result is not the cell's own row index. A null cell gives an empty list, which lets
    // callers pass the result of CellAt unchecked.
    std::vector<ywx::XPtr<ywxls::ILSItemsRow>> rows;
    if (!cell) {
        return rows;
    }
    const int32_t count = cell->GetRowCount();
    for (int32_t i = 0; i < count; ++i) {
        ywx::XPtr<ywxls::ILSRow> row;
        if (!cell->GetRow(i, &row) || !row) {
            continue;
        }
        auto items = ywx::XPtr<ywxls::ILSItemsRow>::Cast(row.Get());
        if (items && !items->IsEmpty() && items->GetItemCount() > 0) {
            rows.push_back(items);
        }
    }
    return rows;
}

std::vector<ywx::XPtr<ywxls::ILSItem>> FieldItemsOf(ywxls::ILSItemsRow* row)
{
    std::vector<ywx::XPtr<ywxls::ILSItem>> items;
    if (!row) {
        return items;
    }
    const int32_t count = row->GetItemCount();
    for (int32_t i = 0; i < count; ++i) {
        ywx::XPtr<ywxls::ILSItem> item;
        if (row->GetItem(i, &item) && IsFieldItem(item.Get())) {
            items.push_back(item);
        }
    }
    return items;
}

ywx::XPtr<ywxls::ILSCell> CellAt(ywxls::ILSBoxLayout& layout, int32_t row, int32_t column)
{
    ywx::XPtr<ywxls::ILSCell> cell;
    if (!layout.GetCell(row, column, &cell)) {
        // A failed call yields null whatever it may have left in the pointer.
        cell = nullptr;
    }
    return cell;
}

// Header or footer rows: the two cells walked side by side, row by row and item by item.
void EncodeSideBySide(ywxls::ILSBoxLayout& layout, int32_t row, const FieldNumberOf& numberOf,
                      std::vector<uint8_t>& code)
{
    const auto a = ItemsRowsOf(CellAt(layout, row, 0).Get());
    const auto b = ItemsRowsOf(CellAt(layout, row, 1).Get());
    // The longer cell sets the number of passes, and the shorter one is padded with missing items.
    // Fields in the second cell therefore still come out when the first cell has fewer rows or
    // none.
    for (size_t r = 0; r < std::max(a.size(), b.size()); ++r) {
        const auto itemsA =
            r < a.size() ? FieldItemsOf(a[r].Get()) : std::vector<ywx::XPtr<ywxls::ILSItem>>{};
        const auto itemsB =
            r < b.size() ? FieldItemsOf(b[r].Get()) : std::vector<ywx::XPtr<ywxls::ILSItem>>{};
        for (size_t i = 0; i < std::max(itemsA.size(), itemsB.size()); ++i) {
            const uint8_t first =
                i < itemsA.size() ? ItemNumber(itemsA[i].Get(), numberOf) : kNoField;
            const uint8_t second =
                i < itemsB.size() ? ItemNumber(itemsB[i].Get(), numberOf) : kNoField;
            // A pair without any usable field leaves no trace, not even a row end.
            if (first == kNoField && second == kNoField) {
                continue;
            }
            // The first place is written even when it is empty, because the position tells the two
            // cells apart. Field 3 beside field 4 gives 1 3 1 4 6, field 3 alone gives 1 3 6, and
            // field 4 alone in the second cell gives 1 255 1 4 6.
            code.insert(code.end(), {kCodeItem, first});
            if (second != kNoField) {
                code.insert(code.end(), {kCodeItem, second});
            }
            code.push_back(kCodeRowEnd);
        }
    }
}

// The line code below a grid row; nothing for a row without a visible line.
bool LineBelow(ywxls::ILSBoxLayout& layout, int32_t row, uint8_t& code)
{
    ywx::XPtr<ywxls::ILSLine> line;
    if (!layout.GetHorizontalLine(row, &line) || !line) {
        return false;
    }
    ywx::CLineStyle style(ywx::CLineStyle::kMaskStyle);
    if (!line->GetLineStyle(style) || style.style == ywx::kPenNone) {
        return false;
    }
    // The line's one-bit option: bit 0 of its flags, which the line reports as visible.
    const bool option = line->IsVisible();
    // The operand is inverted: 0 when the option is on, 1 when it is off.
    code = option ? 0 : 1;
    return true;
}

}  // namespace

// Values hold red in the lowest byte, so 0x0000FF at index 20 is pure red. SnapToPalette returns
// the index and settles ties by it, so reordering entries changes its results.
const uint32_t kOlderPalette[kOlderPaletteSize] = {
    0x000080, 0x002080, 0x003050, 0x006060, 0x008000, 0x607000, 0x800000, 0x800050, 0x400080,
    0x000000, 0x3010C0, 0x0030C0, 0x004080, 0x008080, 0x00B000, 0x808000, 0xA02000, 0x800080,
    0x7000C0, 0x404040, 0x0000FF, 0x1050F8, 0x0070B0, 0x00C0C0, 0x20E040, 0xA0C000, 0xFF0000,
    0xF00080, 0x8000E0, 0x808080, 0x3000F8, 0x2060F0, 0x0080F0, 0x00ECEA, 0x00FF00, 0xC0E000,
    0xF85010, 0xE03080, 0xFF00FF, 0xC0C0C0, 0x6040E0, 0x5080F8, 0x00A0F8, 0x00FFFF, 0x00FC80,
    0xFFFF00, 0xF88060, 0xF860C0, 0xC060F8, 0xE0E0E0, 0x8080F0, 0x80A0F8, 0x70C0F0, 0xC0F0FF,
    0xA0FCA0, 0xF0F080, 0xF8C0A0, 0xF8A0D0, 0xFF80FF, 0xFFFFFF, 0xC0C0F8, 0xC0D1F8, 0xC0E0F8,
    0xC0FCF8, 0xC0FCC0, 0xF8FCC0, 0xF8C0C0, 0xF8C0E0, 0xE0C0F8,
};

int32_t LengthTo144(double inches)
{
    const double units = Units(inches);
    return static_cast<int32_t>(
        std::clamp(units, static_cast<double>(std::numeric_limits<int32_t>::min()),
                   static_cast<double>(std::numeric_limits<int32_t>::max())));
}

// The clamp comes before the cast because converting a double outside the 16-bit range is
// undefined. A length of 300 inches is 43200 units and is stored as 32767.
int16_t LengthTo144Word(double inches)
{
    const double units = Units(inches);
    return static_cast<int16_t>(
        std::clamp(units, static_cast<double>(std::numeric_limits<int16_t>::min()),
                   static_cast<double>(std::numeric_limits<int16_t>::max())));
}

// Replaces the colour in place with the palette entry nearest by the sum of squared channel
// differences, and returns that entry's index. The top byte of the input is ignored.
int SnapToPalette(ywx::COLORREF& colour)
{
    const auto channel = [](uint32_t value, int shift) {
        return static_cast<int32_t>((value >> shift) & 0xFF);
    };
    int best = 0;
    int64_t bestDistance = std::numeric_limits<int64_t>::max();
    for (size_t i = 0; i < kOlderPaletteSize; ++i) {
        int64_t distance = 0;
        for (const int shift : {0, 8, 16}) {
            const int64_t d = channel(colour, shift) - channel(kOlderPalette[i], shift);
            distance += d * d;
        }
        // Strictly less, so among equally near entries the one with the lowest index wins.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = static_cast<int>(i);
        }
    }
    colour = kOlderPalette[best];
    return best;
}

QByteArray OlderText(QStringView text)
{
    return qvplatform::TextToBytes(text, kWindows1252);
}

// Styles 0 to 12 index the table, for example style 1 gives 10 and style 7 gives 31. A style
// outside it, negative ones included, falls back to 0 or 1 depending on the caller's default.
uint16_t OlderFrameCode(int32_t frameStyle, bool chartDefault)
{
    static constexpr uint16_t kCodes[] = {0, 10, 1, 12, 13, 14, 4, 31, 41, 51, 22, 23, 24};
    if (frameStyle >= 0 && frameStyle < static_cast<int32_t>(std::size(kCodes))) {
        return kCodes[frameStyle];
    }
    return chartDefault ? 0 : 1;
}

uint16_t OlderShapeCode(int32_t shape)
{
    switch (shape) {
        case 2:
            return 1;
        case 3:
            return 2;
        default:
            return 0;
    }
}

uint16_t OlderPenCode(uint32_t penStyle)
{
    if (penStyle == ywx::kPenDashed) {
        return 4;
    }
    if (penStyle == ywx::kPenDotted) {
        return 3;
    }
    // Every other pen, kPenNone included, gets the same code, so a caller that must tell an absent
    // line apart has to check the style itself.
    return 1;
}

// Builds 16 bytes: size, kind, vertical then horizontal offset, and two colours of three bytes
// each. Unlike AppendShadowAttributes it fills in offsets and colours even for kind 0, so the
// length is constant.
std::vector<uint8_t> OlderShadowRecord(const ywx::CShadowStyle& shadow)
{
    std::vector<uint8_t> data(16, 0);
    PutU16(data.data(), 16);
    PutU16(data.data() + 2, static_cast<uint16_t>(ShadowKind(shadow)));
    const int32_t direction = shadow.direction;
    int16_t y = LengthTo144Word(shadow.offsetY);
    int16_t x = LengthTo144Word(shadow.offsetX);
    // The direction supplies the signs: 1 negates x, 3 negates y, 2 negates both, and other values
    // keep both as stored. With direction 2, offsets of 0.05 inch become -7 and -7.
    // AppendShadowAttributes applies the same rule and must stay in step.
    if (direction == 2 || direction == 3) {
        y = static_cast<int16_t>(-y);
    }
    if (direction == 1 || direction == 2) {
        x = static_cast<int16_t>(-x);
    }
    PutU16(data.data() + 4, static_cast<uint16_t>(y));
    PutU16(data.data() + 6, static_cast<uint16_t>(x));
    ywx::COLORREF shade = shadow.shadowColor;
    ywx::COLORREF hilite = shadow.hiliteColor;
    SnapToPalette(shade);
    SnapToPalette(hilite);
    // Red, blue, green.
    data[8] = static_cast<uint8_t>(shade);
    // The middle byte of the value is green and is written last, so a shade of 0x3010C0 is stored
    // as C0 30 10.
    data[9] = static_cast<uint8_t>(shade >> 16);
    data[10] = static_cast<uint8_t>(shade >> 8);
    data[12] = static_cast<uint8_t>(hilite);
    data[13] = static_cast<uint8_t>(hilite >> 16);
    data[14] = static_cast<uint8_t>(hilite >> 8);
    return data;
}

std::vector<uint8_t> OlderPageCountRecord(const ywx::CSubChartStyle& page)
{
    std::vector<uint8_t> data(10, 0);
    PutU16(data.data(), 10);
    // The sense is inverted: the word is 1 while the scale option is off and 0 once it is in
    // force.
    PutU16(data.data() + 2, (page.options & kOptionScaleInForce) == 0 ? 1 : 0);
    PutU16(data.data() + 6, static_cast<uint16_t>(std::clamp(page.pageAcross, 0, 0xFFFF)));
    PutU16(data.data() + 8, static_cast<uint16_t>(std::clamp(page.pageDown, 0, 0xFFFF)));
    return data;
}

std::vector<uint8_t> OlderPageSetupRecord(const ywx::CSubChartStyle& page)
{
    std::vector<uint8_t> data(45, 0);
    // The size word is one less than the record.
    PutU16(data.data(), 44);
    const auto flag = [&](size_t at, bool on) { PutU16(data.data() + at, on ? 1 : 0); };
    const auto length = [&](size_t at, double inches) {
        // The cast keeps the bit pattern, so a negative length is stored in two's complement.
        PutU32(data.data() + at, static_cast<uint32_t>(LengthTo144(inches)));
    };
    flag(4, page.orientation != ywx::CSubChartStyle::kOrientationPortrait);
    flag(6, (page.options & kOptionDownThenOver) != 0);
    flag(8, page.CenterVertically());
    flag(10, page.CenterHorizontally());
    // The margins of the page setup, which printing uses and a reader restores as such.
    const ywx::CQuadD& margins = page.pageMargins;
    length(12, margins.left);
    length(16, margins.right);
    length(20, margins.top);
    length(24, margins.bottom);
    length(28, page.pageOverlap);
    PutU16(data.data() + 32, static_cast<uint16_t>(page.paperSize));
    // The left and top margins are stored a second time, from the same source values as at 12 and
    // 20, so a change to one place has to be made in the other.
    length(36, margins.left);
    length(40, margins.top);
    return data;
}

// Cuts the bytes into pieces of kOlderPieceSize, the last one holding the remainder. Null or empty
// input gives no pieces.
std::vector<std::vector<uint8_t>> OlderChunks(const uint8_t* bytes, size_t count)
{
    std::vector<std::vector<uint8_t>> out;
    for (size_t at = 0; bytes && at < count; at += kOlderPieceSize) {
        const size_t size = std::min(kOlderPieceSize, count - at);
        out.emplace_back(bytes + at, bytes + at + size);
    }
    return out;
}

std::vector<std::vector<uint8_t>> OlderPictureRecords(const uint8_t* bytes, size_t count,
                                                      bool metafile, int width, int height)
{
    constexpr size_t kHead = 16;
    std::vector<std::vector<uint8_t>> out = OlderChunks(bytes, count);
    // The piece count must fit the 16-bit word in the first head. Too many pieces give an empty
    // result, the same as empty input, so a caller has to look at its input to tell the two apart.
    if (out.size() > std::numeric_limits<uint16_t>::max()) {
        return {};
    }
    for (size_t i = 0; i < out.size(); ++i) {
        std::vector<uint8_t> head(kHead, 0);
        // The size is that of the picture bytes alone, so it must be read before the head is
        // inserted in front of them.
        PutU16(head.data() + 2, static_cast<uint16_t>(out[i].size()));
        // Only the first record carries the total number of pieces; later ones hold 0, which marks
        // them as continuations.
        PutU16(head.data() + 4, i == 0 ? static_cast<uint16_t>(out.size()) : 0);
        PutU16(head.data() + 6, metafile ? 1 : 0);
        PutU16(head.data() + 12, static_cast<uint16_t>(width));
        PutU16(head.data() + 14, static_cast<uint16_t>(height));
        out[i].insert(out[i].begin(), head.begin(), head.end());
    }
    return out;
}

std::vector<uint8_t> OlderPlacementRecord(const ywx::CPictureStyle& placement, int width,
                                          int height)
{
    // A negative size is too small as well.
    constexpr int32_t kLeastSize = 4;
    constexpr uint32_t kLeastWidth = 40;
    constexpr uint32_t kLeastHeight = 50;
    uint32_t w = 0;
    uint32_t h = 0;
    // With the flag set the picture's own width and height are used as given, without conversion;
    // otherwise the target size is converted from inches.
    if (placement.IsFlag512Set()) {
        w = static_cast<uint32_t>(width);
        h = static_cast<uint32_t>(height);
    } else {
        w = static_cast<uint32_t>(LengthTo144(placement.targetSize.first));
        h = static_cast<uint32_t>(LengthTo144(placement.targetSize.second));
    }
    // The comparison is signed so that a negative size, which is huge as an unsigned value, is
    // caught too. A width of 0.02 inch rounds to 3 units and becomes 40, while 4 units are kept.
    w = static_cast<int32_t>(w) < kLeastSize ? kLeastWidth : w;
    h = static_cast<int32_t>(h) < kLeastSize ? kLeastHeight : h;
    std::vector<uint8_t> data(40, 0);
    PutU16(data.data(), 40);
    // The same width and height pair is stored three times; bytes 18 to 25 between the second and
    // third copy stay zero.
    for (const size_t at : {2, 10, 26}) {
        PutU32(data.data() + at, w);
        PutU32(data.data() + at + 4, h);
    }
    PutU16(data.data() + 34, 1);
    PutU16(data.data() + 36, placement.IsFlag256Set() ? 1 : 0);
    // Only two placement bits count: 0 stays 0, 2 stays 2, and both 4 and 6 become 1.
    const uint32_t align = placement.GetPlacement() & 6U;
    PutU16(data.data() + 38, static_cast<uint16_t>(align == 0 ? 0 : align == 2 ? 2 : 1));
    return data;
}

// Combines independent bits, so weight 700 with italic gives 1 + 2 = 3.
uint32_t OlderStyleBits(const ywx::CTextStyle& text)
{
    uint32_t bits = 0;
    if (text.logFont.lfWeight >= kBoldWeight) {
        bits |= kStyleBold;
    }
    if (text.logFont.lfItalic) {
        bits |= kStyleItalic;
    }
    if (text.logFont.lfUnderline) {
        bits |= kStyleUnderline;
    }
    if (text.logFont.lfStrikeOut) {
        bits |= kStyleStrikeOut;
    }
    return bits;
}

uint32_t OlderAlignment(const ywx::CTextStyle& text)
{
    if (text.align == 0) {
        return 0;
    }
    return text.align == 2 ? 2 : 1;
}

// Adds a single entry for kind 0 and five entries otherwise. Colours are snapped to the palette
// but kept as whole colour values here, not in the byte order of OlderShadowRecord.
void AppendShadowAttributes(std::vector<SOlderAttribute>& out, const ywx::CShadowStyle& shadow)
{
    const int32_t kind = ShadowKind(shadow);
    out.push_back({kAttrShadowKind, static_cast<uint32_t>(kind), 0});
    if (kind == 0) {
        return;
    }
    ywx::COLORREF shade = shadow.shadowColor;
    ywx::COLORREF hilite = shadow.hiliteColor;
    SnapToPalette(shade);
    SnapToPalette(hilite);
    int32_t x = LengthTo144(shadow.offsetX);
    int32_t y = LengthTo144(shadow.offsetY);
    if (shadow.direction == 1 || shadow.direction == 2) {
        x = -x;
    }
    if (shadow.direction == 2 || shadow.direction == 3) {
        y = -y;
    }
    out.push_back({kAttrShadowX, Signed(x), 0});
    out.push_back({kAttrShadowY, Signed(y), 0});
    out.push_back({kAttrHiliteColour, hilite, 0});
    out.push_back({kAttrShadowColour, shade, 0});
}

// Lists the complete look of a text, six text attributes followed by the shadow, which makes 7
// entries without a shadow and 11 with one. The text colour is passed on as it is, without
// snapping to the palette.
std::vector<SOlderAttribute> FullTextAttributes(const ywx::CTextStyle& text,
                                                const ywx::CShadowStyle& shadow, int32_t font)
{
    std::vector<SOlderAttribute> out;
    out.push_back({kAttrWrap, text.wordWrap != 0 ? 1U : 0U, 0});
    out.push_back({kAttrAlign, OlderAlignment(text), 0});
    out.push_back({kAttrFont, Signed(font), 0});
    // A font height may be negative, which in a Windows font description selects by character
    // height; only its size is stored.
    out.push_back({kAttrSize, static_cast<uint32_t>(std::abs(text.logFont.lfHeight)), 0});
    out.push_back({kAttrStyle, OlderStyleBits(text), 0});
    out.push_back({kAttrColour, text.color, 0});
    AppendShadowAttributes(out, shadow);
    return out;
}

// Encodes the layout as header rows, code 4, grid rows, code 5, footer rows, code 0. Take a grid
// with fields 0 and 1 in the first row, field 2 and an empty cell in the second, a visible line
// between them, and no header or footer. The result is 4, 1 0 3 0 1 1 6, 1 2 1 255 6, 5, 0.
std::vector<uint8_t> EncodeBoxLayout(ywxls::ILSBoxLayout& layout, const FieldNumberOf& numberOf)
{
    std::vector<uint8_t> code;
    EncodeSideBySide(layout, kHeaderRow, numberOf, code);
    code.push_back(kCodeHeaderEnd);

    ywx::CLSBoxLayoutStyle style(ywx::CLSBoxLayoutStyle::kMaskRowCount |
                                 ywx::CLSBoxLayoutStyle::kMaskColumnCount);
    int32_t rows = 0;
    int32_t columns = 0;
    // If the style cannot be read both counts stay 0, and the layout is encoded as one with an
    // empty grid.
    if (layout.GetLayoutStyle(style)) {
        rows = std::max<int32_t>(0, style.rowCount);
        columns = std::max<int32_t>(0, style.columnCount);
    }
    struct SRow {
        int32_t grid = 0;
        // Each place: its field number, 255 for an empty cell.
        std::vector<uint8_t> places;
        // Where the row's last cell with a field ends.
        size_t lastFilled = 0;
    };
    std::vector<SRow> kept;
    for (int32_t r = 0; r < rows; ++r) {
        SRow row;
        row.grid = r;
        bool any = false;
        for (int32_t c = 0; c < columns; ++c) {
            std::vector<uint8_t> numbers;
            for (const auto& itemsRow : ItemsRowsOf(CellAt(layout, r, c).Get())) {
                for (const auto& item : FieldItemsOf(itemsRow.Get())) {
                    const uint8_t number = ItemNumber(item.Get(), numberOf);
                    if (number != kNoField) {
                        numbers.push_back(number);
                    }
                }
            }
            if (numbers.empty()) {
                // An empty cell still takes a place, so that the fields to its right keep their
                // position.
                row.places.push_back(kNoField);
            } else {
                any = true;
                // A cell with several fields spreads over as many places, which is why rows of the
                // same grid can differ in length.
                row.places.insert(row.places.end(), numbers.begin(), numbers.end());
                row.lastFilled = row.places.size();
            }
        }
        // Rows without a usable field are dropped entirely; the grid index kept in each remaining
        // row still leads to its own line.
        if (any) {
            kept.push_back(std::move(row));
        }
    }
    if (kept.empty()) {
        // The grid section is never left without a row: an empty grid becomes one row with one
        // empty place.
        code.insert(code.end(), {kCodeItem, kNoField, kCodeRowEnd});
    } else {
        const bool uniform = std::all_of(kept.begin(), kept.end(), [&](const SRow& row) {
            return row.places.size() == kept.front().places.size();
        });
        for (size_t k = 0; k < kept.size(); ++k) {
            SRow& row = kept[k];
            // Rows of equal length keep their trailing empty places. Once lengths differ, each row
            // is cut after its last field, so 1 255 beside 2 3 4 shrinks to 1; empty places before
            // a field remain.
            if (!uniform) {
                row.places.resize(row.lastFilled);
            }
            for (size_t p = 0; p < row.places.size(); ++p) {
                code.insert(code.end(), {kCodeItem, row.places[p]});
                uint8_t line = 0;
                // The line code follows the first place of the row above the line, and is written
                // once per row. The last kept row gets none, even if the layout has a line below
                // it.
                if (p == 0 && k + 1 < kept.size() && LineBelow(layout, row.grid, line)) {
                    code.insert(code.end(), {kCodeLine, line});
                }
            }
            code.push_back(kCodeRowEnd);
        }
    }
    code.push_back(kCodeFooterStart);
    EncodeSideBySide(layout, kFooterRow, numberOf, code);
    code.push_back(kCodeEnd);
    return code;
}

}  // namespace QVX
