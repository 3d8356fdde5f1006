/*
 * Builds a bitmap file in memory by putting a file header before the bitmap's bytes, which are
 * copied unchanged. The one value to work out is where the pixels start: it follows from the info
 * header's own length and its colour table, so those are checked before the output is sized.
 * Numbers are read and written byte by byte, lowest first, so the input's alignment and the
 * machine's byte order do not matter.
 */
#include "core/DibFile.h"

#include <cstring>
#include <limits>

namespace ywx {

namespace {

constexpr int32_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr int64_t kColourEntrySize = 4;
constexpr uint32_t kMaxColours = 256;
constexpr uint32_t kCompressionBitFields = 3;
constexpr int32_t kBitFieldMasks = 3;
// Offsets within the info header.
constexpr int kBitCountAt = 14;
constexpr int kCompressionAt = 16;
constexpr int kColourCountAt = 32;
// Offsets within the file header.
constexpr int kFileSizeAt = 2;
constexpr int kBitsOffsetAt = 10;

uint32_t ReadLe32(const uint8_t* at)
{
    // Each byte is widened before its shift; as a promoted int, a high top byte would reach the
    // sign bit.
    return static_cast<uint32_t>(at[0]) | (static_cast<uint32_t>(at[1]) << 8) |
           (static_cast<uint32_t>(at[2]) << 16) | (static_cast<uint32_t>(at[3]) << 24);
}

void WriteLe32(uint8_t* at, uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        at[i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

// The colour-table entries the header implies; -1 for a bit or colour count no bitmap has.
int32_t ColourEntries(const uint8_t* header)
{
    const auto bitCount =
        static_cast<uint16_t>(header[kBitCountAt] | (header[kBitCountAt + 1] << 8));
    const uint32_t compression = ReadLe32(header + kCompressionAt);
    const uint32_t colours = ReadLe32(header + kColourCountAt);
    switch (bitCount) {
        case 1:
        case 4:
        case 8:
        case 16:
        case 24:
        case 32:
            break;
        default:
            return -1;
    }
    if (colours > kMaxColours) {
        return -1;
    }
    auto entries = static_cast<int32_t>(colours);
    // Masks take four bytes each, like a colour, so they count as entries.
    if (compression == kCompressionBitFields && (bitCount == 16 || bitCount == 32)) {
        entries += kBitFieldMasks;
    } else if (bitCount <= 8 && colours == 0) {
        // A zero count means the full palette: 8 bits give 256 entries.
        entries += 1 << bitCount;
    }
    return entries;
}

}  // namespace

bool WrapDibAsBitmapFile(const void* dib, int32_t size, std::vector<uint8_t>& file)
{
    file.clear();
    const auto* header = static_cast<const uint8_t*>(dib);
    // The lower bound must hold before any field is read; the upper one keeps fileSize from
    // overflowing.
    if (!header || size < static_cast<int32_t>(kInfoHeaderSize) ||
        size > std::numeric_limits<int32_t>::max() - kFileHeaderSize) {
        return false;
    }
    const uint32_t headerSize = ReadLe32(header);
    const int32_t entries = ColourEntries(header);
    if (headerSize < kInfoHeaderSize || headerSize > static_cast<uint32_t>(size) || entries < 0) {
        return false;
    }
    // Summed in 64 bits, since a headerSize near the int32_t limit plus the table would overflow.
    // A 40-byte header with 256 colours gives 1064, stored below as 1078.
    const int64_t bitsAt = int64_t{headerSize} + kColourEntrySize * entries;
    if (bitsAt > size) {
        return false;
    }
    const int32_t fileSize = size + kFileHeaderSize;
    // The zero fill also sets the four header bytes not written below.
    file.assign(static_cast<size_t>(fileSize), 0);
    file[0] = 'B';
    file[1] = 'M';
    WriteLe32(&file[kFileSizeAt], static_cast<uint32_t>(fileSize));
    WriteLe32(&file[kBitsOffsetAt], static_cast<uint32_t>(kFileHeaderSize + bitsAt));
    std::memcpy(&file[kFileHeaderSize], header, static_cast<size_t>(size));
    return true;
}

}  // namespace ywx
