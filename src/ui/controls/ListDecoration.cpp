/*
 * Keeps the row and column styles of a decorated list in two sparse maps and picks one of them for
 * a cell.
 */
#include "ui/controls/ListDecoration.h"

namespace nmQVUI {

void ListDecoration::SetColumnStyle(int column, const CellStyle& style)
{
    if (column >= 0) {
        m_columns[column] = style;
    }
}

const CellStyle* ListDecoration::GetColumnStyle(int column) const
{
    const auto it = m_columns.find(column);
    return it == m_columns.end() ? nullptr : &it->second;
}

void ListDecoration::SetRowStyle(int row, const CellStyle& style)
{
    if (row >= 0) {
        m_rows[row] = style;
    }
}

const CellStyle* ListDecoration::GetRowStyle(int row) const
{
    const auto it = m_rows.find(row);
    return it == m_rows.end() ? nullptr : &it->second;
}

const CellStyle* ListDecoration::StyleOfCell(int row, int column) const
{
    // When both the row and the column have a style, the winner is taken whole; its fields are not
    // merged with the other's.
    const CellStyle* first = m_rowsFirst ? GetRowStyle(row) : GetColumnStyle(column);
    return first ? first : (m_rowsFirst ? GetColumnStyle(column) : GetRowStyle(row));
}

}  // namespace nmQVUI
