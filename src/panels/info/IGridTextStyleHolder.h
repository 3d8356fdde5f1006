#pragma once

#include <QString>

#include "styles/CTextStyle.h"
#include "styles/Win32Values.h"

namespace Report {

// What the table writer asks of a grid about each cell beyond its text: its text style, whether
// spreadsheets are to keep it as text, and its row's background. Rows and columns are the grid's
// inner indexes.
class IGridTextStyleHolder {
public:
    virtual ~IGridTextStyleHolder() = default;
    // The cell's text style, or null; it stays valid until handed back through
    // ReleaseTextStyle. The same object for cells that share a style.
    virtual const ywx::CTextStyle* GetCellTextStyle(int row, int column) = 0;
    // Whether the cell is to be kept as text; force is set for a copy to the clipboard.
    virtual bool IsTextColumn(int row, int column, bool force) = 0;
    // The cell's row background as a COLORREF; false for none.
    virtual bool GetRowBackground(int row, int column, ywx::COLORREF& colour) = 0;
    // Every style the writer was given, handed back once it has written its table.
    virtual void ReleaseTextStyle(const ywx::CTextStyle* style) = 0;
    // The text of a data cell for grids that keep their texts outside the base grid's cells;
    // false to let the writer read the grid's cell.
    virtual bool GetCellTextOf(int /*row*/, int /*column*/, QString& /*text*/) { return false; }
};

}  // namespace Report
