/*
 * Turns the numeric codes, colours, texts and design byte strings of older records into the values
 * the program's styles use. Most functions are stateless mappings that give a fixed fallback for
 * an unknown code, so they don't report errors. Shadows take two steps: AccumulateShadowProperty
 * collects signed offsets one property at a time, then ShadowDirectionFromOffsets splits them into
 * sizes and a direction. DecodeDesignCodes is a small interpreter that builds rows of items from
 * opcodes and numbers their columns in a final pass.
 */
#include "storage/qvx/OlderCodes.h"

#include <cstdlib>
#include <initializer_list>
#include <utility>

#include "platform/text/CodePages.h"
#include "styles/CShadowStyle.h"
#include "styles/Win32Values.h"

namespace QVX {

namespace {

using SCodePair = std::pair<int, int>;

// A linear search in which the first entry with the code wins. The fallback can't be told apart
// from an entry that maps to the same value.
int Lookup(std::initializer_list<SCodePair> table, int code, int fallback)
{
    for (const SCodePair& entry : table) {
        if (entry.first == code) {
            return entry.second;
        }
    }
    return fallback;
}

// Kinds shared by the arrangement and branch kind tables.
constexpr std::initializer_list<SCodePair> kArrangements = {
    {2, 10}, {3, 6},   {4, 8},  {5, 14},  {6, 16},  {7, 18},  {8, 9},
    {9, 17}, {12, 12}, {15, 7}, {16, 11}, {18, 15}, {19, 19}, {22, 13},
};
// Kept apart from the arrangement table because BranchCodeFromFile searches only these, while
// BranchKindFromFile tries both.
constexpr std::initializer_list<SCodePair> kBranchCodes = {
    {24, 181}, {25, 85}, {26, 213}, {28, 117}, {29, 53}, {32, 149}, {33, 245},
};
constexpr int kDefaultBranchCode = 21;

// Design code opcodes.
enum EDesignCode : uint8_t {
    kCodeItem = 1,
    kCodeVertical = 2,
    kCodeSeparator = 3,
    kCodeEndFirstSection = 4,
    kCodeStartSecondSection = 5,
    kCodeEndRow = 6,
    kCodeDropWidths = 7,
    kCodeWidths = 8,
    kCodeNothing = 9,
};
// Field number 255 is reserved for an item without a field, so real fields run from 0 to 254.
constexpr uint8_t kNoFieldCode = 255;
constexpr int kLineBelow = 3;

}  // namespace

// The variant counts only for kinds 0 and 1, which fill results 0 to 2 and 3 to 5; variants 1 and
// 2 swap places there. Kind 1 with variant 1 gives 5, with variant 2 gives 4. An unknown kind
// gives 0, the same as kind 0 with no variant.
int ArrangementFromFile(int kind, int variant)
{
    if (kind == 0) {
        return variant == 1 ? 2 : variant == 2 ? 1 : 0;
    }
    if (kind == 1) {
        return variant == 1 ? 5 : variant == 2 ? 4 : 3;
    }
    return Lookup(kArrangements, kind, 0);
}

int BranchCodeFromFile(int code)
{
    return Lookup(kBranchCodes, code, kDefaultBranchCode);
}

// Codes 1, 23 and 34 are settled first because neither table holds them.
int BranchKindFromFile(int code)
{
    if (code == 1) {
        return 3;
    }
    if (code == 23) {
        return 21;
    }
    if (code == 34) {
        return 20;
    }
    // Zero can serve as "not found" because no entry of the arrangement table maps to 0; keep it
    // so when adding entries. Code 24 misses there and gets 181 from the branch table, while code
    // 2 stops at 10.
    const int arrangement = Lookup(kArrangements, code, 0);
    return arrangement != 0 ? arrangement : Lookup(kBranchCodes, code, 0);
}

int ShadowTypeFromFile(int code)
{
    return code >= 1 && code <= 9 ? code : 0;
}

// Each accepted property also sets its mask bit, which marks the field as given. An unknown
// property returns false and leaves the shadow untouched.
bool AccumulateShadowProperty(ywx::CShadowStyle& shadow, int property, uint32_t value, int kindWord,
                              double scale)
{
    constexpr uint32_t kColourBits = 0xFFFFFF;
    switch (property) {
        case 10:
            shadow.shadowColor = value & kColourBits;
            shadow.mask |= ywx::CShadowStyle::kMaskShadowColor;
            return true;
        case 11:
            shadow.hiliteColor = value & kColourBits;
            shadow.mask |= ywx::CShadowStyle::kMaskHiliteColor;
            return true;
        case 12:
            // The cast to signed keeps negative offsets: 0xFFFFFFFE with scale 0.5 is -2 * 0.5 =
            // -1. The sign must survive until ShadowDirectionFromOffsets reads it.
            shadow.offsetY = static_cast<int32_t>(value) * scale;
            shadow.mask |= ywx::CShadowStyle::kMaskOffsetY;
            return true;
        case 13:
            shadow.offsetX = static_cast<int32_t>(value) * scale;
            shadow.mask |= ywx::CShadowStyle::kMaskOffsetX;
            return true;
        case 14:
            // The style comes from kindWord; value is ignored for this property.
            shadow.style = ShadowTypeFromFile(kindWord);
            shadow.mask |= ywx::CShadowStyle::kMaskStyle;
            return true;
        default:
            return false;
    }
}

int FrameKindFromFile(int code)
{
    return Lookup({{1, 2}, {2, 3}}, code, 1);
}

// An unknown code falls back to 1, the same result as code 10, and not to the 0 that code 0 gives.
int BorderKindFromFile(int code)
{
    return Lookup({{0, 0},
                   {1, 2},
                   {4, 6},
                   {10, 1},
                   {12, 3},
                   {13, 4},
                   {14, 5},
                   {22, 10},
                   {23, 11},
                   {24, 12},
                   {31, 7},
                   {41, 8},
                   {51, 9}},
                  code, 1);
}

uint32_t PatternFromFile(int code)
{
    switch (code) {
        case 1:
        case 2:
            return ywx::kPenSolid;
        case 3:
            return ywx::kPenDotted;
        case 4:
            return ywx::kPenDashed;
        default:
            return ywx::kPenNone;
    }
}

// The sense is inverted: a stored 0 sets the flag and any other code clears it.
int LineEndFlagFromFile(int code)
{
    return code == 0 ? 1 : 0;
}

int NameFormatFromFile(int code)
{
    // The gaps 6, 7, 13 and 14 give 0, as does anything outside 1 to 28.
    const bool kept =
        (code >= 1 && code <= 5) || (code >= 8 && code <= 12) || (code >= 15 && code <= 28);
    return kept ? code : 0;
}

// Shifts 0 to 5 up to 1 to 6, which leaves 0 free to mean an index out of range.
int TitleKindFromIndex(int index)
{
    return index >= 0 && index <= 5 ? index + 1 : 0;
}

int AuxEndFromFile(int code)
{
    return code >= 1 && code <= 5 ? code : 0;
}

// The second and third bytes change places: 11 22 33 (hex) gives 0x223311. The caller must supply
// three readable bytes, as there is no null or length test.
uint32_t ColourFromFile(const uint8_t* bytes)
{
    return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[2]) << 8) |
           (static_cast<uint32_t>(bytes[1]) << 16);
}

// Call once, after both offsets are in. The signs are dropped here, so a second call would find no
// negative offset and replace the direction with the both-positive one. A zero offset counts as
// positive.
void ShadowDirectionFromOffsets(ywx::CShadowStyle& shadow)
{
    const bool xNegative = shadow.offsetX < 0;
    const bool yNegative = shadow.offsetY < 0;
    shadow.offsetX = std::abs(shadow.offsetX);
    shadow.offsetY = std::abs(shadow.offsetY);
    if (xNegative && yNegative) {
        shadow.direction = ywx::CShadowStyle::kDirectionBothNegated;
    } else if (xNegative) {
        shadow.direction = ywx::CShadowStyle::kDirectionXNegated;
    } else if (yNegative) {
        shadow.direction = ywx::CShadowStyle::kDirectionYNegated;
    } else {
        shadow.direction = ywx::CShadowStyle::kDirectionBothPositive;
    }
    shadow.mask |= ywx::CShadowStyle::kMaskDirection;
}

// Copies up to the first zero byte or the given length, whichever comes first. A negative
// replacement keeps line breaks as they are; otherwise each break becomes that one character, so
// "a\r\nb" with 32 gives "a b".
QByteArray ReadNarrowText(const uint8_t* data, size_t length, int replacement)
{
    QByteArray out;
    if (!data) {
        return out;
    }
    size_t end = 0;
    while (end < length && data[end] != 0) {
        ++end;
    }
    out.reserve(static_cast<qsizetype>(end));
    for (size_t i = 0; i < end; ++i) {
        const char c = static_cast<char>(data[i]);
        if (replacement >= 0 && (c == '\r' || c == '\n')) {
            // Consumes the line feed of a CR LF pair so that it yields one replacement, not two.
            // The test against end keeps the look-ahead inside the text.
            if (c == '\r' && i + 1 < end && data[i + 1] == '\n') {
                ++i;
            }
            out.append(static_cast<char>(replacement));
        } else {
            out.append(c);
        }
    }
    return out;
}

QString NarrowToWideText(QByteArrayView text, int codePage)
{
    return qvplatform::BytesToText(text, codePage == 0 ? qvplatform::kCodePageWestern : codePage);
}

int CodePageOfFontCharset(uint8_t charset)
{
    // These two charsets go straight to the Western page without a lookup. Below, an unknown
    // charset or an unsupported page ends there too, so the result is never 0.
    if (charset == qvplatform::kCharsetAnsi || charset == qvplatform::kCharsetDefault) {
        return qvplatform::kCodePageWestern;
    }
    const int page = qvplatform::CodePageOfCharset(charset);
    return page != 0 && qvplatform::IsCodePageSupported(page) ? page : qvplatform::kCodePageWestern;
}

// Each opcode is one byte, some with an argument byte. With fields 5 and 7 present, the bytes 8 2
// 30 70 1 5 1 7 6 give one first-section row: widths 30 and 70 are held, two items are added, and
// 6 ends the row, giving them those widths and columns 0 and 1. A missing argument or unknown
// opcode stops the decoding but keeps the rows built so far.
std::vector<SDesignRow> DecodeDesignCodes(const uint8_t* bytes, size_t length,
                                          const std::function<bool(int)>& fieldExists)
{
    std::vector<SDesignRow> rows;
    uint32_t rowFlags = SDesignRow::kFlagFirstSection;
    std::vector<int> widths;
    bool open = false;
    // Opens a row only when something needs one, so repeated end codes add no rows. The reference
    // is good only until the next row is added.
    auto current = [&]() -> SDesignRow& {
        if (!open) {
            rows.emplace_back();
            open = true;
        }
        return rows.back();
    };
    auto endRow = [&]() {
        // Widths belong to the next row to end, so they are discarded even when no row is open.
        if (!open) {
            widths.clear();
            return;
        }
        open = false;
        SDesignRow& row = rows.back();
        // Widths are all or nothing: with fewer widths than items none is applied and the flag
        // stays clear; extra ones are ignored. This must run before the trimming below, so that
        // the count is compared with all the items the codes added.
        if (!widths.empty() && widths.size() >= row.items.size()) {
            for (size_t i = 0; i < row.items.size(); ++i) {
                row.items[i].width = widths[i];
            }
            row.flags |= SDesignRow::kFlagWidths;
        }
        widths.clear();
        row.flags |= rowFlags;
        // Only trailing items without a field are dropped; one between two fields stays and holds
        // its place.
        while (!row.items.empty() && row.items.back().field < 0) {
            row.items.pop_back();
        }
        if (row.items.empty()) {
            rows.pop_back();
        }
    };
    size_t at = 0;
    bool done = false;
    while (!done && bytes && at < length) {
        const uint8_t code = bytes[at++];
        // Taken after the opcode has been consumed, so it says whether one more byte can be read.
        const bool hasArgument = at < length;
        switch (code) {
            case kCodeItem: {
                if (!hasArgument) {
                    done = true;
                    break;
                }
                const uint8_t n = bytes[at++];
                SDesignItem item;
                // An empty fieldExists accepts every number but 255. A rejected field still adds
                // an item, which keeps the later items and the widths in step.
                if (n != kNoFieldCode && (!fieldExists || fieldExists(n))) {
                    item.field = n;
                }
                current().items.push_back(item);
                break;
            }
            case kCodeVertical: {
                if (!hasArgument) {
                    done = true;
                    break;
                }
                const uint8_t n = bytes[at++];
                // Applies to the last item added. With no open row or no item yet, the argument is
                // consumed and has no effect.
                if (open && !rows.back().items.empty()) {
                    rows.back().items.back().vertical = n == 0 ? 1 : n == 1 ? 2 : 3;
                }
                break;
            }
            case kCodeSeparator: {
                if (!hasArgument) {
                    done = true;
                    break;
                }
                const uint8_t n = bytes[at++];
                if (n == 0 || n == 1) {
                    // Arguments 0 and 1 set the row's separator to 1 or 2 and may open the row
                    // ahead of its items; other values mark the last item instead. A row that gets
                    // a separator but no items is removed by endRow.
                    current().separator = n + 1;
                } else if (open && !rows.back().items.empty()) {
                    rows.back().items.back().horizontal = kLineBelow;
                }
                break;
            }
            case kCodeEndFirstSection:
                // The row open now still belongs to the section before.
                endRow();
                rowFlags &= ~SDesignRow::kFlagFirstSection;
                break;
            case kCodeStartSecondSection:
                // The open row is ended before the flag changes, so that it keeps the flags of the
                // part it was built in.
                endRow();
                rowFlags |= SDesignRow::kFlagSecondSection;
                break;
            case kCodeEndRow:
                endRow();
                break;
            case kCodeDropWidths:
                widths.clear();
                break;
            case kCodeWidths: {
                if (!hasArgument) {
                    done = true;
                    break;
                }
                const size_t count = bytes[at++];
                // The subtraction can't wrap because at never passes length. A zero count or a
                // list cut short ends the decoding.
                if (count == 0 || length - at < count) {
                    done = true;
                    break;
                }
                widths.assign(bytes + at, bytes + at + count);
                at += count;
                break;
            }
            case kCodeNothing:
                break;
            default:
                done = true;
                break;
        }
    }
    // Closes a row that the codes left open, including when decoding stopped early.
    endRow();

    // Column numbers: section rows alternate between two columns; normal rows number their
    // items when they all have the same count.
    size_t normalCount = 0;
    bool sameCount = true;
    for (const SDesignRow& row : rows) {
        if (row.flags & (SDesignRow::kFlagFirstSection | SDesignRow::kFlagSecondSection)) {
            continue;
        }
        // Zero means no normal row seen yet, which is unambiguous because endRow removes empty
        // rows. Counts 3, 3, 2 clear sameCount for good, and then every item of a normal row gets
        // column 0.
        if (normalCount != 0 && normalCount != row.items.size()) {
            sameCount = false;
        }
        normalCount = row.items.size();
    }
    for (SDesignRow& row : rows) {
        const bool sectionRow =
            (row.flags & (SDesignRow::kFlagFirstSection | SDesignRow::kFlagSecondSection)) != 0;
        for (size_t i = 0; i < row.items.size(); ++i) {
            // In a section row the first item gets column 0 and all later ones column 1.
            row.items[i].column = sectionRow  ? (i == 0 ? 0 : 1)
                                  : sameCount ? static_cast<int>(i)
                                              : 0;
        }
    }
    return rows;
}

}  // namespace QVX
