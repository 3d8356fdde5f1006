/*
 * Lays out a grid of views by storing a height and width in each cell and deriving column widths,
 * row heights and rectangles from them on request. SetSize makes the cells, SetCell fills them and
 * RefreshSizes copies the views' preferred sizes in. The measuring methods read only those stored
 * sizes, so RefreshSizes has to run again after views or their contents change. Nothing derived is
 * cached.
 */
#include "panels/info/CCellGrid.h"

#include <algorithm>

#include "panels/info/ICellControl.h"

namespace ywx {

CCellGrid::CCellGrid() = default;
CCellGrid::~CCellGrid() = default;

void CCellGrid::SetSize(int columns, int rows)
{
    // A negative number would become a huge size_t in the resize, so the grid stays as it was.
    if (columns < 0 || rows < 0) {
        return;
    }
    m_columns.resize(static_cast<size_t>(columns));
    for (std::vector<SCell>& column : m_columns) {
        column.resize(static_cast<size_t>(rows));
    }
    m_columnCount = columns;
    m_rowCount = rows;
}

bool CCellGrid::IsConsistent() const
{
    return std::all_of(m_columns.begin(), m_columns.end(), [this](const auto& column) {
        return static_cast<int>(column.size()) == m_rowCount;
    });
}

const CCellGrid::SCell* CCellGrid::CellAt(int row, int column) const
{
    // Checked against the vectors themselves and not the stored counts, so the access stays in
    // range even if the two differ.
    if (column < 0 || column >= static_cast<int>(m_columns.size())) {
        return nullptr;
    }
    const std::vector<SCell>& cells = m_columns[static_cast<size_t>(column)];
    if (row < 0 || row >= static_cast<int>(cells.size())) {
        return nullptr;
    }
    return &cells[static_cast<size_t>(row)];
}

CCellGrid::SCell* CCellGrid::CellAt(int row, int column)
{
    // as_const selects the const overload; without it this method would call itself without end.
    return const_cast<SCell*>(std::as_const(*this).CellAt(row, column));
}

ICellControl* CCellGrid::GetCell(int row, int column) const
{
    const SCell* cell = CellAt(row, column);
    return cell ? cell->view.get() : nullptr;
}

void CCellGrid::SetCell(int row, int column, std::unique_ptr<ICellControl> view)
{
    // For a cell outside the grid the view is not stored and is destroyed with the parameter.
    if (SCell* cell = CellAt(row, column)) {
        cell->view = std::move(view);
    }
}

int CCellGrid::GetSpan(int row, int column) const
{
    const SCell* cell = CellAt(row, column);
    return cell ? cell->span : 1;
}

void CCellGrid::SetSpan(int row, int column, int span)
{
    if (SCell* cell = CellAt(row, column)) {
        cell->span = span;
    }
}

void CCellGrid::SetColumnWidth(int column, int width)
{
    if (column < 0 || column >= static_cast<int>(m_columns.size())) {
        return;
    }
    // The width lasts through RefreshSizes only in cells whose width is fixed; elsewhere the
    // preferred width replaces it.
    for (SCell& cell : m_columns[static_cast<size_t>(column)]) {
        cell.width = width;
    }
}

void CCellGrid::FixAllWidths(bool fixed)
{
    for (std::vector<SCell>& column : m_columns) {
        for (SCell& cell : column) {
            cell.widthFixed = fixed ? 1 : 0;
        }
    }
}

void CCellGrid::RefreshSizes()
{
    for (std::vector<SCell>& column : m_columns) {
        for (SCell& cell : column) {
            // Tested before the fixed flags, so an empty cell drops to 0 x 0 even when its width
            // is fixed.
            if (!cell.view) {
                cell.height = 0;
                cell.width = 0;
                continue;
            }
            if (!cell.heightFixed) {
                cell.height = cell.view->GetPreferredHeight();
            }
            if (!cell.widthFixed) {
                cell.width = cell.view->GetPreferredWidth();
            }
        }
    }
}

int CCellGrid::GetColumnWidth(int column) const
{
    if (column < 0 || column >= static_cast<int>(m_columns.size())) {
        return 0;
    }
    int widest = 0;
    for (const SCell& cell : m_columns[static_cast<size_t>(column)]) {
        widest = std::max(widest, static_cast<int>(cell.width));
    }
    return widest;
}

int CCellGrid::GetRowHeight(int row) const
{
    if (row < 0 || row >= m_rowCount || m_columns.empty()) {
        return 0;
    }
    int tallest = 0;
    for (const std::vector<SCell>& column : m_columns) {
        if (row < static_cast<int>(column.size())) {
            tallest = std::max(tallest, static_cast<int>(column[static_cast<size_t>(row)].height));
        }
    }
    return tallest;
}

int CCellGrid::SumWidths(int from, int to) const
{
    // A bound may equal the count because the end is exclusive; a start at or past the end sums to
    // 0.
    if (from < 0 || to < 0 || from > m_columnCount || to > m_columnCount) {
        return 0;
    }
    int sum = 0;
    for (int column = from; column < to; ++column) {
        sum += GetColumnWidth(column);
    }
    return sum;
}

int CCellGrid::SumHeights(int from, int to) const
{
    if (from < 0 || to < 0 || from > m_rowCount || to > m_rowCount) {
        return 0;
    }
    int sum = 0;
    for (int row = from; row < to; ++row) {
        sum += GetRowHeight(row);
    }
    return sum;
}

QRect CCellGrid::GetCellRect(int row, int column) const
{
    const int span = GetSpan(row, column);
    // Each column before this one adds two margins and the cell adds its own left one. With margin
    // 2 and widths 50 and 30, column 1 starts at 50 + 2 * 3 = 56.
    const int left = SumWidths(0, column) + m_margin * (2 * column + 1);
    const int top = SumHeights(0, row) + m_margin * (2 * row + 1);
    // A spanning cell also covers the margins between its columns: with the same numbers, span 2
    // from column 0 runs from 2 to 2 + 80 + 4 = 86, and the total width is 88. The min keeps a
    // span that passes the last column from making SumWidths return 0.
    const int right = left + SumWidths(column, std::min(column + span, m_columnCount)) +
                      2 * m_margin * (span - 1);
    const int bottom = top + GetRowHeight(row);
    return {left, top, right - left, bottom - top};
}

int CCellGrid::GetTotalWidth() const
{
    return SumWidths(0, m_columnCount) + 2 * m_margin * m_columnCount;
}

int CCellGrid::GetTotalHeight() const
{
    return SumHeights(0, m_rowCount) + 2 * m_margin * m_rowCount;
}

QRect CCellGrid::GetTotalRect() const
{
    return {0, 0, GetTotalWidth(), GetTotalHeight()};
}

void CCellGrid::SetMargin(int margin)
{
    if (margin >= 0) {
        m_margin = margin;
    }
}

}  // namespace ywx
