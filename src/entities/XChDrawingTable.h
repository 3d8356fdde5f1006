#pragma once

#include <cstdint>

#include "core/XObj.h"
#include "core/XPtr.h"

namespace ywx {

class CDrawingTableStyle;
class CLineStyle;
class XChDrawingTableItem;

// The grid of text cells a table drawing shows, owned by that drawing.
class XChDrawingTable : public virtual XObj {
public:
    // The table's grid (kind 45) and the style of its grid lines (kind 2): the record's mask
    // names the fields wanted; false with an empty mask when nothing was filled.
    virtual bool GetTableStyle(CDrawingTableStyle& style) = 0;
    virtual bool GetLineStyle(CLineStyle& style) = 0;
    // The cell of the row and column; with no out reference only whether it exists.
    virtual bool GetCell(int32_t row, int32_t column, XPtr<XChDrawingTableItem>* out) = 0;
    // Moves a column or a row to another place, exchanging the two sizes, in one edit.
    virtual void MoveColumn(int32_t from, int32_t to) = 0;
    virtual void MoveRow(int32_t from, int32_t to) = 0;

protected:
    ~XChDrawingTable() override = default;
};

}  // namespace ywx
