/*
 * A flat report list: a table model holding the texts, and a tree view set up to show it as plain
 * rows. The view's item and column calls go to the model, which checks or clamps the indexes and
 * tells Qt of each change to texts, rows or columns. Rows may hold fewer texts than there are
 * columns; the missing ones read as empty, and the code that inserts, deletes or sets texts relies
 * on this.
 */
#include "ui/controls/CCorrectCutOffListCtrl.h"

#include <QHeaderView>
#include <algorithm>

#include "ui/controls/CustomDrawColors.h"

namespace nmQVUI {

int CListCtrlModel::rowCount(const QModelIndex& parent) const
{
    // Only the invisible root has rows; answering 0 for a valid parent keeps the view from looking
    // for children under an item.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int CListCtrlModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_titles.size());
}

QVariant CListCtrlModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole) {
        return {};
    }
    return GetText(index.row(), index.column());
}

QVariant CListCtrlModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return {};
    }
    return GetColumnTitle(section);
}

int CListCtrlModel::InsertColumn(int index, const QString& title)
{
    // An index out of range is moved to the nearest end: with 3 columns, -1 inserts at 0 and 99 at
    // 3. Callers should use the returned index.
    const int column = std::clamp(index, 0, int(m_titles.size()));
    beginInsertColumns({}, column, column);
    m_titles.insert(column, title);
    for (SRow& row : m_rows) {
        // Only a row with a text at or after the new column has something to shift. A row of "a",
        // "b" becomes "a", "", "b" for a column at 1, and stays as it is for a column at 3.
        if (row.texts.size() > column) {
            row.texts.insert(column, QString());
        }
    }
    endInsertColumns();
    return column;
}

bool CListCtrlModel::SetColumnTitle(int index, const QString& title)
{
    if (index < 0 || index >= m_titles.size()) {
        return false;
    }
    m_titles[index] = title;
    emit headerDataChanged(Qt::Horizontal, index, index);
    return true;
}

bool CListCtrlModel::DeleteColumn(int index)
{
    if (index < 0 || index >= m_titles.size()) {
        return false;
    }
    beginRemoveColumns({}, index, index);
    m_titles.removeAt(index);
    for (SRow& row : m_rows) {
        // A row too short to reach the column has nothing stored for it.
        if (row.texts.size() > index) {
            row.texts.removeAt(index);
        }
    }
    endRemoveColumns();
    return true;
}

QString CListCtrlModel::GetColumnTitle(int index) const
{
    return index >= 0 && index < m_titles.size() ? m_titles[index] : QString();
}

int CListCtrlModel::InsertRow(int index, const QString& text)
{
    const int row = std::clamp(index, 0, int(m_rows.size()));
    beginInsertRows({}, row, row);
    // Only the first column gets a text; SetText adds the others when needed.
    m_rows.insert(m_rows.begin() + row, SRow{QStringList{text}, 0});
    endInsertRows();
    return row;
}

// Reports all the rows in one step, so views update once and not for each row. Called on the model
// directly, it does not pass through the list's virtual InsertItem, so a derived list gets no such
// call for these rows.
void CListCtrlModel::AppendRows(const std::vector<QStringList>& rows)
{
    // Qt's row range includes its last row, so an empty batch cannot be expressed. Three rows
    // added to ten are reported as 10 to 12.
    if (rows.empty()) {
        return;
    }
    const int first = int(m_rows.size());
    beginInsertRows({}, first, first + int(rows.size()) - 1);
    for (const QStringList& texts : rows) {
        m_rows.push_back(SRow{texts, 0});
    }
    endInsertRows();
}

bool CListCtrlModel::DeleteRow(int index)
{
    if (index < 0 || index >= int(m_rows.size())) {
        return false;
    }
    beginRemoveRows({}, index, index);
    m_rows.erase(m_rows.begin() + index);
    endRemoveRows();
    return true;
}

bool CListCtrlModel::SetText(int row, int column, const QString& text)
{
    if (row < 0 || row >= int(m_rows.size()) || column < 0 || column >= m_titles.size()) {
        return false;
    }
    QStringList& texts = m_rows[size_t(row)].texts;
    // Fills the gap up to the column: setting column 3 in a row that holds one text appends three
    // empty texts and then overwrites the last.
    while (texts.size() <= column) {
        texts.append(QString());
    }
    texts[column] = text;
    const QModelIndex cell = index(row, column);
    emit dataChanged(cell, cell);
    return true;
}

QString CListCtrlModel::GetText(int row, int column) const
{
    if (row < 0 || row >= int(m_rows.size()) || column < 0) {
        return {};
    }
    const QStringList& texts = m_rows[size_t(row)].texts;
    // A column the row has no text for reads as empty, the same as a text that was set empty.
    return column < texts.size() ? texts[column] : QString();
}

bool CListCtrlModel::SetRowData(int row, uint32_t data)
{
    if (row < 0 || row >= int(m_rows.size())) {
        return false;
    }
    // No signal is sent, because data() does not show this number and nothing has to be redrawn.
    m_rows[size_t(row)].data = data;
    return true;
}

uint32_t CListCtrlModel::GetRowData(int row) const
{
    // A row out of range reads as 0, which cannot be told from a row whose data is 0.
    return row >= 0 && row < int(m_rows.size()) ? m_rows[size_t(row)].data : 0;
}

// The model is a child of the view, so Qt deletes it with the view.
CCorrectCutOffListCtrl::CCorrectCutOffListCtrl(QWidget* parent)
    : QTreeView(parent), m_model(new CListCtrlModel(this))
{
    setRootIsDecorated(false);
    setItemsExpandable(false);
    // Lets the view take one row's height for all of them, which keeps long lists fast. It
    // requires that no row be taller than the others.
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    // GetItemState asks about whole rows, which fits a selection made by rows.
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setModel(m_model);
}

int CCorrectCutOffListCtrl::InsertColumn(int index, const QString& title)
{
    return m_model->InsertColumn(index, title);
}

bool CCorrectCutOffListCtrl::SetColumnTitle(int index, const QString& title)
{
    return m_model->SetColumnTitle(index, title);
}

bool CCorrectCutOffListCtrl::DeleteColumn(int index)
{
    return m_model->DeleteColumn(index);
}

int CCorrectCutOffListCtrl::InsertItem(int index, const QString& text)
{
    return m_model->InsertRow(index, text);
}

bool CCorrectCutOffListCtrl::DeleteItem(int index)
{
    return m_model->DeleteRow(index);
}

bool CCorrectCutOffListCtrl::SetItemText(int row, int column, const QString& text)
{
    return m_model->SetText(row, column, text);
}

uint32_t CCorrectCutOffListCtrl::GetItemState(int row) const
{
    uint32_t state = 0;
    const QModelIndex index = m_model->index(row, 0);
    if (selectionModel() && selectionModel()->isRowSelected(row, {})) {
        state |= kStateSelected;
    }
    // For a row out of range the index is invalid and its row() is -1, which no valid current
    // index matches, so such a row never counts as focused.
    if (currentIndex().isValid() && currentIndex().row() == index.row()) {
        state |= kStateFocused;
    }
    return state;
}

}  // namespace nmQVUI
