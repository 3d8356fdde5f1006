#pragma once

#include <QFont>
#include <cstdint>
#include <map>

namespace nmQVUI {

// The look of a row or column of a decorated list; the font is not owned.
struct CellStyle {
    uint32_t background = 0xFFFFFF;
    uint32_t text = 0;
    const QFont* font = nullptr;
};

// Row and column styles of a decorated list, whether row styles win over column styles, and the
// colour the whole list is filled with before it is drawn. Copies are deep.
class ListDecoration {
public:
    explicit ListDecoration(bool rowsFirst = false, bool fillBackground = false,
                            uint32_t background = 0xFFFFFF)
        : m_rowsFirst(rowsFirst), m_fillBackground(fillBackground), m_background(background)
    {
    }

    // Stores a copy; a negative index stores nothing.
    void SetColumnStyle(int column, const CellStyle& style);
    void ClearColumnStyle(int column) { m_columns.erase(column); }
    bool HasColumnStyle(int column) const { return m_columns.count(column) != 0; }
    // Null for none.
    const CellStyle* GetColumnStyle(int column) const;
    void SetRowStyle(int row, const CellStyle& style);
    void ClearRowStyle(int row) { m_rows.erase(row); }
    bool HasRowStyle(int row) const { return m_rows.count(row) != 0; }
    const CellStyle* GetRowStyle(int row) const;

    // The style that decides a cell: with rows first the row's, else the column's, then the
    // other; null when neither has one.
    const CellStyle* StyleOfCell(int row, int column) const;

    bool m_rowsFirst;
    bool m_fillBackground;
    uint32_t m_background;

private:
    std::map<int, CellStyle> m_columns;
    std::map<int, CellStyle> m_rows;
};

}  // namespace nmQVUI
