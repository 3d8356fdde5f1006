#pragma once

#include <QRect>
#include <cstdint>
#include <memory>
#include <vector>

namespace ywx {

class ICellControl;

// The cells of the composite profile view: columns of cells, one per row, each owning the view
// it shows. Cell c, r is row r of column c. Sizes are pixels; every cell keeps `margin` free on
// each side.
class CCellGrid {
public:
    struct SCell {
        int32_t height = 0;
        int32_t width = 0;
        // The number of columns the cell covers.
        int32_t span = 1;
        int32_t widthFixed = 0;
        int32_t heightFixed = 0;
        std::unique_ptr<ICellControl> view;
    };

    CCellGrid();
    ~CCellGrid();
    CCellGrid(const CCellGrid&) = delete;
    CCellGrid& operator=(const CCellGrid&) = delete;

    // Cells that fall outside the new size are destroyed with their views.
    void SetSize(int columns, int rows);
    int GetColumnCount() const { return m_columnCount; }
    int GetRowCount() const { return m_rowCount; }
    bool IsConsistent() const;
    ICellControl* GetCell(int row, int column) const;
    // Destroys the old view of the cell.
    void SetCell(int row, int column, std::unique_ptr<ICellControl> view);
    int GetSpan(int row, int column) const;
    void SetSpan(int row, int column, int span);
    void SetColumnWidth(int column, int width);
    void FixAllWidths(bool fixed);
    // Every cell takes its view's preferred size, except for fixed extents; a cell without a
    // view measures 0 x 0.
    void RefreshSizes();
    int GetColumnWidth(int column) const;
    int GetRowHeight(int row) const;
    // Sums over [from, to); 0 when a bound is outside 0..count.
    int SumWidths(int from, int to) const;
    int SumHeights(int from, int to) const;
    QRect GetCellRect(int row, int column) const;
    int GetTotalWidth() const;
    int GetTotalHeight() const;
    QRect GetTotalRect() const;
    int GetMargin() const { return m_margin; }
    void SetMargin(int margin);

    // Visits every cell that has a view, row by row, stepping by the spans.
    template <class F>
    void ForEachView(F&& visit) const
    {
        for (int row = 0; row < m_rowCount; ++row) {
            for (int column = 0; column < m_columnCount;) {
                const SCell* cell = CellAt(row, column);
                if (cell && cell->view) {
                    visit(row, column, *cell->view);
                }
                column += std::max(cell ? cell->span : 1, 1);
            }
        }
    }

private:
    const SCell* CellAt(int row, int column) const;
    SCell* CellAt(int row, int column);

    std::vector<std::vector<SCell>> m_columns;
    int32_t m_columnCount = 0;
    int32_t m_rowCount = 0;
    int32_t m_margin = 0;
};

}  // namespace ywx
