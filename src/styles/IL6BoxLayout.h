#pragma once

#include <cstdint>

#include "core/XIterator.h"
#include "core/XObj.h"
#include "core/XPtr.h"
#include "styles/IFieldIdTranslator.h"
#include "styles/ILSItem.h"
#include "styles/LayoutCellKeys.h"

namespace nsLayoutBox {
class ICell;
}

namespace ywxl6 {

class ILSCell;

// A merged region of a layout: columns left to right and rows top to bottom, right and bottom
// exclusive. A header or footer merge has the band code as left and spans rows only.
struct MergeRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    bool operator==(const MergeRect&) const = default;
};

// The box content layout (the layout root of a box design): a grid of cells with header and
// footer rows, a palette of the items not placed, and one nested layout, the sub-box. Style
// records and boxes hold layouts; the editing operations answer false and change nothing while
// the layout is not editable (a layout stored in the project is not).
class ILSBoxLayout : public ILSItem {
public:
    ILSBoxLayout* AsBoxLayout() override { return this; }
    // Drops the header, footer and body rows and the columns whose cells are all empty, in the
    // layout and in its sub-box.
    virtual void RemoveEmptyRowsAndColumns() {}
    // Gives the target layout this layout's grid, cells, items and merges; the translator maps
    // field ids when the target belongs to another project (none: ids stay).
    virtual void CopyInto(ILSBoxLayout* /*target*/, IFieldIdTranslator* /*translator*/) {}
    // The id of the layout in its project; -1 for a sub-box.
    virtual int32_t GetDesignId() { return -1; }
    // A copy of a top layout whose sub-box is not placed; false for anything else.
    virtual bool CloneForSubBox(ywx::XPtr<ILSBoxLayout>* out) { return ywx::XQueryFail(out); }
    // A copy (sub-box placed), the body moved into the sub-box (wrapBody), or the default
    // layout built from the project's field definitions.
    virtual bool CreateDerivedLayout(ywx::XPtr<ILSBoxLayout>* out, bool /*wrapBody*/)
    {
        return ywx::XQueryFail(out);
    }
    // A new layout equal to this one.
    virtual bool Clone(ywx::XPtr<ILSBoxLayout>* out) { return ywx::XQueryFail(out); }
    // The cell of the key; false when there is none (the out pointer, given empty, stays so).
    virtual bool GetCell(int32_t /*row*/, int32_t /*column*/, ywx::XPtr<ILSCell>* /*out*/)
    {
        return false;
    }
    // Rows of a band (code -4 header, -2 footer, 0 body) and body columns.
    virtual bool InsertRow(int32_t /*index*/, int32_t /*code*/) { return false; }
    virtual bool RemoveRow(int32_t /*index*/, int32_t /*code*/) { return false; }
    virtual bool InsertColumn(int32_t /*index*/) { return false; }
    virtual bool RemoveColumn(int32_t /*index*/) { return false; }
    // The items not placed: label, picture, sub-box, then one per field definition.
    virtual bool GetPaletteItems(ywx::XPtr<ywx::XIterator>* out) { return ywx::XQueryFail(out); }
    // The item of a field definition id, or of -1, -2, -3; placed or not.
    virtual bool FindItem(int32_t /*id*/, ywx::XPtr<ILSItem>* out) { return ywx::XQueryFail(out); }
    // The field definitions the layout offers or shows; false with an empty out pointer when
    // there are none.
    virtual bool GetFieldDefinitions(ywx::XPtr<ywx::XIterator>* out)
    {
        return ywx::XQueryFail(out);
    }
    virtual bool RemoveFieldDefinition(ywx::XObj* /*fieldDef*/, bool /*deleteCaptions*/)
    {
        return false;
    }
    virtual bool RemoveItem(ILSItem* /*item*/) { return false; }
    // Places the field's item in the first free cell of the last body row (or a new row);
    // cellKey receives that cell's key, -1 when nothing was placed.
    virtual bool AddFieldItem(ywx::XObj* /*fieldDef*/, int32_t* cellKey)
    {
        if (cellKey) {
            *cellKey = -1;
        }
        return false;
    }
    virtual bool RemoveProfileReferences(ywx::XObj* /*profile*/) { return false; }
    virtual bool RemoveCriteriaReferences(ywx::XObj* /*criteria*/) { return false; }
    // The id of the nearest field shown above the cell in its column; -1 for none.
    virtual int32_t FindFieldAbove(int32_t /*cellKey*/) { return -1; }
    virtual void ReleasePalette() {}

    // For the cells, whose span changes merge or split regions: dissolves the merge anchored at
    // (column, row); true when there was one.
    virtual bool ClearMergeAt(int32_t /*column*/, int32_t /*row*/) { return false; }
    // Merges the region into its top-left cell, cutting overlapping merges.
    virtual void AddMergeRect(int32_t /*left*/, int32_t /*top*/, int32_t /*right*/,
                              int32_t /*bottom*/)
    {
    }

    // The cell at (column, row) in the older naming (rows -4 to -1 are the header and footer
    // bands); kept for the queries that walk layouts through it.
    virtual bool GetItemAt(int32_t /*column*/, int32_t /*row*/, ywx::XPtr<ywx::XObj>* out)
    {
        return ywx::XQueryFail(out);
    }

protected:
    ~ILSBoxLayout() override = default;
};

}  // namespace ywxl6

namespace nsLayoutBox {

// The layout engine's view of a box content layout.
class IForm : public virtual ywx::XObj {
public:
    // Rows (rows set) or columns of a band code: 0 the body, -4/-3 header, -2/-1 footer (a band
    // is one column wide).
    virtual int32_t GetCount(int32_t code, bool rows) = 0;
    virtual ICell* GetCell(int32_t row, int32_t column) = 0;
    // Writes one width per body column (-1 where none is set); flag: width mode 1. Answers
    // whether the width mode is 0.
    virtual bool GetColumnWidths(double* widths, bool* flag) = 0;
    virtual ywxl6::ILSBoxLayout* GetLayout() = 0;

protected:
    ~IForm() override = default;
};

}  // namespace nsLayoutBox
