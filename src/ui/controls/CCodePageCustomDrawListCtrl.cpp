/*
 * Two lists that choose a font for each cell when it is drawn, both letting a font from the
 * decoration win. The first works out a code-page set from the cell's text and records it by row
 * and column, and its overrides drop records whenever texts or places change. The second asks an
 * outside provider, using keys that SetItem recorded for the row and the column.
 */
#include "ui/controls/CCodePageCustomDrawListCtrl.h"

namespace nmQVUI {

namespace {
// Lies outside what a recorded cell can answer, which is -1 or a number from 0 up.
constexpr int64_t kNotLookedFor = -2;
}

CCodePageCustomDrawListCtrl::CCodePageCustomDrawListCtrl(ListDecoration* decoration, bool owns,
                                                         QWidget* parent)
    : CCustomDecoratedListCtrl(decoration, owns, parent)
{
}

const QFont* CCodePageCustomDrawListCtrl::SubItemFont(int item, int sub, uint32_t state,
                                                      uint32_t param)
{
    // Comes before the lookup, so a cell that has always had a decorated font gets no record.
    if (const QFont* decorated = CCustomDecoratedListCtrl::SubItemFont(item, sub, state, param)) {
        return decorated;
    }
    const quint64 key = CellKey(item, sub);
    const auto it = m_cellCodePages.constFind(key);
    if (it != m_cellCodePages.constEnd()) {
        return FontOfKey(m_fonts, it.value());
    }
    const int32_t set = CodePageKeyOfText(GetItemText(item, sub), m_fonts, m_catalogue);
    // A result of no own font is recorded too, so such cells are not examined again at each
    // drawing.
    m_cellCodePages.insert(key, set);
    return FontOfKey(m_fonts, set);
}

int64_t CCodePageCustomDrawListCtrl::GetCellCodePages(int row, int column) const
{
    const auto it = m_cellCodePages.constFind(CellKey(row, column));
    if (it == m_cellCodePages.constEnd()) {
        return kNotLookedFor;
    }
    // Going through uint32_t keeps a set with its top bit in use positive: a stored -2147483648 is
    // answered as 2147483648. This is why the result is 64 bits wide.
    return it.value() == kNoCodePageKey ? -1 : int64_t(uint32_t(it.value()));
}

// Records are kept by place: a change of places drops them, and the cells in view look for
// their fonts again (the fonts themselves stay kept).
int CCodePageCustomDrawListCtrl::InsertItem(int index, const QString& text)
{
    // Rows below the new one move down by one, so their records would describe other cells.
    // Clearing before the base call means that drawing set off by the insertion finds none of the
    // old records.
    m_cellCodePages.clear();
    return CCustomDecoratedListCtrl::InsertItem(index, text);
}

bool CCodePageCustomDrawListCtrl::DeleteItem(int index)
{
    m_cellCodePages.clear();
    return CCustomDecoratedListCtrl::DeleteItem(index);
}

bool CCodePageCustomDrawListCtrl::SetItemText(int row, int column, const QString& text)
{
    // No other cell moves, so one record is enough to drop. If the base class then refuses the
    // text, the cell is merely looked up again.
    m_cellCodePages.remove(CellKey(row, column));
    return CCustomDecoratedListCtrl::SetItemText(row, column, text);
}

int CCodePageCustomDrawListCtrl::InsertColumn(int index, const QString& title)
{
    // The column is part of each record's key, so a new column shifts the records to its right in
    // every row.
    m_cellCodePages.clear();
    return CCustomDecoratedListCtrl::InsertColumn(index, title);
}

bool CCodePageCustomDrawListCtrl::DeleteColumn(int index)
{
    m_cellCodePages.clear();
    return CCustomDecoratedListCtrl::DeleteColumn(index);
}

CCPHolderCustomDrawListCtrl::CCPHolderCustomDrawListCtrl(ListDecoration* decoration,
                                                         IListFontProvider* provider, bool owns,
                                                         QWidget* parent)
    : CCustomDecoratedListCtrl(decoration, owns, parent), m_provider(provider)
{
}

bool CCPHolderCustomDrawListCtrl::SetItem(int row, int column, const QString* text, int rowKey,
                                          int columnKey)
{
    if (!text || row < 0) {
        return false;
    }
    if (row >= GetItemCount()) {
        // The row may land at another index than the one asked for, so the returned index is used
        // for the text and the key below.
        row = InsertItem(row, *text);
    }
    if (!SetItemText(row, column, *text)) {
        return false;
    }
    // emplace leaves an existing key alone: after row 0 was recorded with key 7, a later call with
    // 9 still leaves 7.
    m_rowKeys.emplace(row, rowKey);
    if (columnKey >= 0) {
        m_columnKeys.emplace(column, columnKey);
    }
    return true;
}

const QFont* CCPHolderCustomDrawListCtrl::SubItemFont(int item, int sub, uint32_t state,
                                                      uint32_t param)
{
    if (const QFont* decorated = CCustomDecoratedListCtrl::SubItemFont(item, sub, state, param)) {
        return decorated;
    }
    if (!m_provider) {
        return nullptr;
    }
    const auto column = m_columnKeys.find(sub);
    const auto row = m_rowKeys.find(item);
    // Both keys are needed to ask the provider; without either, null leaves the cell in the list's
    // own font.
    if (column == m_columnKeys.end() || row == m_rowKeys.end()) {
        return nullptr;
    }
    const QFont* font = nullptr;
    // Any answer other than 0 means no font, whatever the provider left in the pointer.
    if (m_provider->GetFont(column->second, row->second, font) != 0) {
        return nullptr;
    }
    return font;
}

}  // namespace nmQVUI
