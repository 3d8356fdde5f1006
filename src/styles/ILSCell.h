#pragma once

#include <cstdint>

#include "core/XPtr.h"
#include "styles/ILSInfo.h"

namespace ywxl6 {

class ILSItem;

// A cell of a box content layout: an ordered list of items, top to bottom.
class ILSCell : public ILSInfo {
public:
    // The item at the position; a live cell without items answers position 0 with its
    // placeholder.
    virtual bool GetItem(int32_t position, ywx::XPtr<ILSItem>* out) = 0;
    // Places the item at the position: a field item or a nested layout moves, a static item
    // of the catalogue is copied. The placed item in out.
    virtual bool InsertItem(int32_t position, ILSItem* item, ywx::XPtr<ILSItem>* out) = 0;
    virtual bool RemoveItem(int32_t position) = 0;
    // The cell's row and column (or band code); answers the layout that holds the cell.
    virtual ILSInfo* GetCellPosition(int32_t* row, int32_t* column) = 0;

protected:
    ~ILSCell() override = default;
};

}  // namespace ywxl6
