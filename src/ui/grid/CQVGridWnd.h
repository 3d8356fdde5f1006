#pragma once

#include <QColor>
#include <QIcon>
#include <QList>
#include <QString>
#include <QTableView>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "styles/Win32Values.h"
#include "ui/grid/CGridPages.h"
#include "ui/grid/CPrintableGridT.h"
#include "ui/grid/CProfUIScrollBars.h"
#include "ui/grid/CQVGridCell.h"
#include "ui/grid/TLockedGrid.h"

namespace ywx {

class CQVGridModel;
class CTextFormatRecord;

// One ended in-place edit on its way from the editor to the grid.
struct CEditedCellText {
    QString initialText;  // the cell text when the edit began
    QString newText;
    int32_t column = 0;
    int32_t row = 0;
};

// What the background query of a cell is told. Column and row types are 0 for data and -1 for
// a header; the paint flags carry the printing bits.
struct SGridCellPaint {
    int32_t visibleColumn = 0;
    int32_t visibleRow = 0;
    int32_t column = 0;
    int32_t row = 0;
    int32_t columnType = 0;
    int32_t rowType = 0;
    uint32_t areaFlags = 0;
    uint32_t paintFlags = 0;
};

// The table under every grid of the program: rows and columns by count, cell and header texts
// by (column, row), widths and heights, focus and selection, icons, row data, text formats, a
// tab-separated copy of the selection and a deferred write-back of in-place edits. The cells
// live in the grid's own sparse store; the view shows them through a table model. Column widths
// are the extents of the header cells of one top header row, row heights those of one left
// header column. Changes made under a CRedrawLock cost no layout until the lock goes.
class CQVGridWnd : public TLockedGrid<CPrintableGridT<CProfUIScrollBars<QTableView>>> {
public:
    using CBase = TLockedGrid<CPrintableGridT<CProfUIScrollBars<QTableView>>>;

    enum EColumnRowType : int32_t {
        kTypeData = 0,
        kTypeHeader = -1,
    };
    // Flags of SetFocusCell.
    enum EFocusFlags : uint32_t {
        kFocusRepaint = 0x2,
        kFocusEnsureVisible = 0x8,
    };
    // Paint flags of the background query.
    enum EPaintFlags : uint32_t {
        kPaintPlain = 0,
        kPaintSelectionOnly = 0x40,
        kPaintPrinter = 0x400,
        kPaintPrintPreview = 0x800,
        kPaintPrintingMask = kPaintPrinter | kPaintPrintPreview,
        // Every printed cell carries it.
        kPaintPrintedCell = 0x1000,
    };
    // Where a printed cell stands, as its paint query is told.
    enum EPrintArea : uint32_t {
        kAreaTopHeader = 0x101,
        kAreaLeftHeader = 0x104,
        kAreaTopLeftCorner = 0x105,
        kAreaData = 0x200,
    };
    // A colour that means "the view's own".
    static constexpr int32_t kDefaultColor = -1;
    // Width or height that FitColumns and FitRows give when asked for the fixed size.
    static constexpr int32_t kFixedFitExtent = 10;

    explicit CQVGridWnd(QWidget* parent = nullptr);
    ~CQVGridWnd() override;

    virtual int GetRowCount() const;
    virtual bool SetRowCount(int count);
    virtual int GetColumnCount() const;
    virtual bool SetColumnCount(int count);
    // The extent of the column's header cell (made when the header row exists); 0 without a
    // header row.
    virtual int GetColumnWidth(int column);
    // Makes an invisible header row when there is none. False as soon as a column is missing.
    virtual bool SetColumnWidths(int first, int last, int width);
    virtual int GetDefaultRowHeight() const;
    // Makes an invisible header column when there is none. False as soon as a row is missing.
    virtual bool SetRowHeights(int first, int last, int height);
    // Grows the grid to hold (column, row); false for a negative position.
    virtual bool SetCellText(int column, int row, const QString& text);
    // Makes an empty cell where none is; false outside the grid.
    virtual bool GetCellText(int column, int row, QString& text);
    // Makes a visible header row when there is none and grows the columns.
    virtual bool SetColumnHeaderText(int column, const QString& text);
    // False, with an empty text, where there is no header cell (none is made).
    virtual bool GetColumnHeaderText(int column, QString& text) const;
    virtual bool FitRows(int first, int last, bool useFixed);
    virtual bool FitColumns(int first, int last, bool useFixed);
    virtual bool IsColumnWidthZero(int column);
    virtual void Redraw();
    virtual bool HasSelection() const;
    // False, leaving both untouched, when there is no focus cell.
    virtual bool GetFocusCell(int& row, int& column) const;
    virtual bool SetFocusCell(int row, int column, uint32_t flags);
    virtual bool SelectRow(int row, bool ensureVisible);
    // Row numbers of the selection in the order they first appear, area by area; the count.
    virtual int GetSelectedRows(std::vector<uint32_t>& rows) const;
    virtual int GetSelectedColumns(std::vector<uint32_t>& columns) const;
    // Inserts the images at their indexes of the grid's icon list; the image count.
    virtual int SetIcons(const QList<QIcon>& images);
    virtual void SetCellIcon(int row, int column, int iconIndex);
    virtual void SetRowData(int row, uint32_t data);
    virtual uint32_t GetRowData(int row) const;
    virtual void ApplyTextFormatAt(int row, int column, const CTextFormatRecord& record);
    virtual bool ApplyTextFormat(CQVGridCell& cell, const CTextFormatRecord& record);
    // Puts the selection (the grid from the first position when nothing is selected) on the
    // clipboard as tab-separated text; false when there is no clipboard or it did not take the
    // text.
    virtual bool CopySelectionText(bool withHeaders, int firstColumn, int firstRow, bool allCells);
    // True when the selection areas do not make up one block of rows by columns.
    virtual bool IsMultipleSelection(bool& hasSelection) const;
    virtual void RemoveAll();
    virtual int MapPrintColumnWidth(int width) const { return width; }
    virtual int MapPrintRowHeight(int height) const { return height; }
    // Writes an ended edit into its cell. Derived grids check the text first.
    virtual void ApplyEditedCellText(const CEditedCellText& record);
    virtual int32_t GetGridLinesColor() const { return m_gridLinesColor; }
    virtual void SetGridLinesColor(int32_t color) { m_gridLinesColor = color; }

    // The background of a cell as painted; headers are asked with their type -1.
    virtual QColor OnQueryCellBackground(const SGridCellPaint& paint) const;
    // The grid-lines colour as painted.
    QColor GridLinesColor() const;

    // Ended edits reach the cell through the event loop (true) or at once (false).
    bool GetPostEdits() const { return m_postEdits; }
    void SetPostEdits(bool post) { m_postEdits = post; }

    // The text CopySelectionText puts on the clipboard.
    QString BuildSelectionText(bool withHeaders, int firstColumn, int firstRow,
                               bool allCells) const;
    // The selection areas, each normalised, in the order they were made.
    std::vector<RECT> GetSelectionAreas() const;
    bool IsCellSelected(int column, int row) const;
    // The cell at (column, row) without making one; null where there is none (also in a row not
    // filled yet).
    CQVGridCell* FindCell(int column, int row);
    const CQVGridCell* FindCell(int column, int row) const;
    const CQVGridCell* FindColumnHeaderCell(int column) const;
    // Joins columns x rows positions from (column, row) into its cell; false where there is no
    // cell or the block leaves the grid.
    bool JoinCells(int column, int row, int columns, int rows);
    // The header row and the header column: -1 when missing, else their height or width.
    int GetHeaderRowHeight() const { return m_hasHeaderRow ? m_headerRowHeight : -1; }
    int GetHeaderColumnWidth() const { return m_hasHeaderColumn ? m_headerColumnWidth : -1; }
    // The icon of an index of the icon list; a null icon outside it.
    QIcon GetIcon(int index) const;

    // Rows filled on demand. With a row filler, a row marked unfilled gets its cells from the
    // filler when something first reads its texts (the view showing the row, a copy or export of
    // the selection, a print, a best fit, GetCellText); they then stay until the row is marked
    // unfilled again. Rows that were never marked count as filled.
    using RowFiller = std::function<void(int row)>;
    void SetRowFiller(RowFiller filler) { m_rowFiller = std::move(filler); }
    bool HasRowFiller() const { return static_cast<bool>(m_rowFiller); }
    // Marks the first count rows as not filled yet, and every later row as filled.
    void ResetFilledRows(int count);
    // Drops the cells of the rows first to last and marks them not filled: their next reading
    // fills them again.
    void MarkRowsUnfilled(int first, int last);
    bool IsRowFilled(int row) const
    {
        return row < 0 || static_cast<size_t>(row) >= m_filledRows.size() ||
               m_filledRows[static_cast<size_t>(row)] != 0;
    }
    void EnsureRowsFilled(int first, int last);
    void EnsureAllRowsFilled() { EnsureRowsFilled(0, GetRowCount() - 1); }
    // Puts the rows in a new order: row i takes the row that stood at from[i], with its cells,
    // its header cell and whether it was filled; rows that from does not name go. False, with
    // nothing changed, when from names a row twice or one outside the grid. The view learns the
    // rows anew, so its selection goes.
    bool ReorderRows(const std::vector<int>& from);

    // Printing. The grid is printable with at least one row and one column. Preparing cuts it
    // into pages of the device's printable area, in screen pixels, with the header row and
    // the header column repeated on every page.
    bool IsPrintable() const override;
    bool PreparePrintPages(const QPaintDevice& device, bool preview) override;
    // The same for a page of that many screen pixels and the printing paint flag.
    bool PreparePrintPages(QSize pageSize, uint32_t printingFlag);
    int PreparedPageCount() const override { return m_printPages.PageCount(); }
    void DrawPreparedPage(QPainter& painter, int page) override;
    const CGridPages& PreparedPages() const { return m_printPages; }

protected:
    // Paints one cell of a page: grid lines, background, icon and text, clipped to its place.
    // A grid whose cells draw more than text paints them its own way.
    virtual void PaintPrintCell(QPainter& painter, const QRect& rect, int column, int row,
                                bool headerColumn, bool headerRow, uint32_t area,
                                uint32_t paintFlags) const;
    // The width of the header column on paper; the base grid's header column only carries row
    // heights and prints no width.
    virtual int PrintHeaderColumnWidth() const { return std::max(m_headerColumnWidth, 0); }
    // Accepts an ended edit and hands it to ApplyEditedCellText, queued or at once.
    virtual bool OnInplaceTextVerify(int column, int row, const QString& initialText,
                                     const QString& newText, bool endEdit);
    void OnSwPublishLayout() override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    friend class CQVGridModel;
    using CCellPtr = std::unique_ptr<CQVGridCell>;
    using CCellRow = std::vector<CCellPtr>;

    CQVGridCell* CellOrMake(int column, int row);
    void FillRowIfNeeded(int row)
    {
        if (m_rowFiller && !IsRowFilled(row)) {
            FillRow(row);
        }
    }
    void FillRow(int row);
    CQVGridCell* ColumnHeaderOrMake(int column);
    CQVGridCell* RowHeaderOrMake(int row);
    void ResizeRows(int count);
    void ResizeColumns(int count);
    void EnsureHeaderRow(int height);
    void EnsureHeaderColumn();
    void CellChanged(int column, int row);
    // Makes the view know every row and column before an index of it is used.
    void PublishNow();
    void ApplyColumnExtent(int column);
    void ApplyRowExtent(int row);
    void MoveFocusByTab();
    int BestFitWidth(int column) const;
    int BestFitHeight(int row) const;

    CQVGridModel* m_model;
    std::vector<CCellRow> m_rows;
    int m_columnCount = 0;
    bool m_hasHeaderRow = false;
    int m_headerRowHeight = 0;
    CCellRow m_columnHeaders;
    bool m_hasHeaderColumn = false;
    int m_headerColumnWidth = 0;
    CCellRow m_rowHeaders;
    QList<QIcon> m_icons;
    bool m_postEdits = true;
    int32_t m_gridLinesColor = kDefaultColor;
    CGridPages m_printPages;
    // The screen resolution the pages were cut in.
    int m_printDpiX = 96;
    int m_printDpiY = 96;
    RowFiller m_rowFiller;
    // One entry per row marked by ResetFilledRows or MarkRowsUnfilled: 0 until it is filled.
    std::vector<uint8_t> m_filledRows;
    // Rows being filled: their changes are what the view is about to show, so nothing is sent.
    int m_filling = 0;
};

}  // namespace ywx
