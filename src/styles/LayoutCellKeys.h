#pragma once

#include <cstdint>

namespace ywxl6 {

class ILSBoxLayout;
class ILSCell;
class ILSInfo;

// A cell's key: the row in the high 16 bits, the body column or band code (-4 to -1) in the
// low 16 bits, both signed.
constexpr int32_t MakeCellKey(int32_t row, int32_t column)
{
    return static_cast<int32_t>((static_cast<uint32_t>(row) << 16) |
                                (static_cast<uint32_t>(column) & 0xFFFFu));
}
constexpr int32_t CellKeyRow(int32_t key)
{
    return key >> 16;
}
constexpr int32_t CellKeyColumn(int32_t key)
{
    return static_cast<int16_t>(key & 0xFFFF);
}

// Band codes of the two cells of a header row and of a footer row.
constexpr int32_t kBandHeaderFirst = -4;
constexpr int32_t kBandHeaderSecond = -3;
constexpr int32_t kBandFooterFirst = -2;
constexpr int32_t kBandFooterSecond = -1;

// The number of columns the cell covers, read through its cell style.
int32_t GetCellSpanKind2(ILSCell* cell);
// The number of rows the cell covers.
int32_t GetCellSpanKind1(ILSCell* cell);
// The layout at the top of the node's parents (a nested layout's top layout); null when the
// top node is no layout. Not referenced: callers use it while the node lives.
ILSBoxLayout* GetOwningBoxLayout(ILSInfo* node);
// The top node of the node's parents, whatever its class.
ILSInfo* GetTopLayoutNode(ILSInfo* node);

}  // namespace ywxl6
