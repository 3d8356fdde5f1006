#pragma once

#include <cstdint>

namespace ywxls {

// Ids of the older box layout's nodes are their positions. A row or an item counts from 0 in
// its container; a cell or a grid line packs its row and column into one id, the column in the
// high half (the reverse of the newer layout's cell keys).
constexpr int32_t kHeaderRow = -2;
constexpr int32_t kFooterRow = -1;
// The hidden child a row or a cell keeps apart from its list.
constexpr int32_t kPlaceholderId = 0x7FFF;
// Items that a box layout makes for copying, standing in no row.
constexpr int32_t kFreeItemId = 0x7FFF7FFF;

struct SGridPosition {
    int32_t row = 0;
    int32_t column = 0;
};

constexpr int32_t MakeGridId(int32_t row, int32_t column)
{
    return static_cast<int32_t>((static_cast<uint32_t>(column) << 16) |
                                (static_cast<uint32_t>(row) & 0xFFFFu));
}

// Both halves of a grid id, each read back as a signed 16-bit number.
constexpr SGridPosition SplitGridId(int32_t id)
{
    const auto word = static_cast<uint32_t>(id);
    return SGridPosition{static_cast<int16_t>(word & 0xFFFFu), static_cast<int16_t>(word >> 16)};
}

}  // namespace ywxls
