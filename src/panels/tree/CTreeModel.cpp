/*
 * Serves the outline to Qt views as a flat table whose lines are the rows with no closed ancestor.
 * Two vectors mirror each other: m_shown maps a display position to an outline row and m_display
 * maps back, with -1 for a hidden row, so every change to one must be carried into the other.
 * Opening or closing a single row patches both inside Qt's insert or remove notifications, while
 * bulk changes make them again inside a model reset. Cell text and open state are read from m_rows
 * on demand, and drags carry position ids.
 */
#include "panels/tree/CTreeModel.h"

#include <QBrush>
#include <QCoreApplication>
#include <QMimeData>
#include <unordered_set>

#include "model/XChPosition.h"
#include "panels/tree/TreeViewFormat.h"
#include "scene/GdiLineOutput.h"

namespace ywx {

CTreeModel::CTreeModel(QObject* parent) : QAbstractItemModel(parent) {}

QString CTreeModel::GroupRowText()
{
    return QCoreApplication::translate("CTreeView", "Co-Managers");
}

// The rows must already be finished, since collecting the shown ones relies on each row's subtree
// end.
void CTreeModel::Reset(CTreeRows rows, std::vector<STreeColumn> columns)
{
    beginResetModel();
    m_rows = std::move(rows);
    m_columns = std::move(columns);
    RefreshShownRows();
    endResetModel();
}

// Callers that change open flags directly through Rows() need this afterwards, because m_shown and
// m_display don't follow such changes by themselves.
void CTreeModel::ResetShownRows()
{
    beginResetModel();
    RefreshShownRows();
    endResetModel();
}

void CTreeModel::RefreshShownRows()
{
    m_shown = m_rows.VisibleRows();
    // Every row starts as hidden; the renumbering then fills in only those found in m_shown.
    m_display.assign(static_cast<size_t>(m_rows.RowCount()), -1);
    RenumberFrom(0);
}

// Positions before the given one keep their numbers, so an insertion or removal costs only the
// rows after it.
void CTreeModel::RenumberFrom(size_t position)
{
    for (size_t i = position; i < m_shown.size(); ++i) {
        m_display[static_cast<size_t>(m_shown[i])] = static_cast<int32_t>(i);
    }
}

// Suppose closed row 0 ends at 5 and has children 1, 3 and 4, and closed row 1 holds row 2.
// Opening row 0 at position 0 inserts rows 1, 3 and 4 at positions 1 to 3; row 2 stays hidden
// until row 1 opens.
void CTreeModel::SetRowExpanded(int32_t row, bool expanded)
{
    if (row < 0 || row >= m_rows.RowCount() || m_rows.Row(row).expanded == expanded) {
        return;
    }
    const int32_t at = m_display[static_cast<size_t>(row)];
    if (at < 0) {
        // Hidden: nothing shown changes.
        m_rows.SetExpanded(row, expanded);
        return;
    }
    const int32_t end = m_rows.Row(row).end;
    const auto first = static_cast<size_t>(at) + 1;
    if (expanded) {
        m_rows.SetExpanded(row, true);
        std::vector<int32_t> added;
        // A closed descendant is added itself, but its subtree is jumped over by going straight to
        // its end.
        for (int32_t i = row + 1; i < end;) {
            added.push_back(i);
            i = m_rows.Row(i).expanded ? i + 1 : m_rows.Row(i).end;
        }
        if (!added.empty()) {
            // Qt must hear of the range before m_shown changes; the bounds are inclusive display
            // positions.
            beginInsertRows({}, at + 1, at + static_cast<int>(added.size()));
            m_shown.insert(m_shown.begin() + static_cast<std::ptrdiff_t>(first), added.begin(),
                           added.end());
            RenumberFrom(first);
            endInsertRows();
        }
    } else {
        // Shown rows are in ascending outline order, so the descendants form one unbroken run that
        // stops at the first row number not below end.
        size_t last = first;
        while (last < m_shown.size() && m_shown[last] < end) {
            ++last;
        }
        if (last > first) {
            beginRemoveRows({}, at + 1, at + static_cast<int>(last - first));
            // The positions must be cleared while the run is still in m_shown; otherwise
            // IndexOfRow would give valid indexes for hidden rows.
            for (size_t i = first; i < last; ++i) {
                m_display[static_cast<size_t>(m_shown[i])] = -1;
            }
            m_shown.erase(m_shown.begin() + static_cast<std::ptrdiff_t>(first),
                          m_shown.begin() + static_cast<std::ptrdiff_t>(last));
            RenumberFrom(first);
            // The flag changes before endRemoveRows, so a view that reacts to the removal already
            // reads the row as closed.
            m_rows.SetExpanded(row, false);
            endRemoveRows();
        } else {
            m_rows.SetExpanded(row, false);
        }
    }
    // The row keeps its own position, so only its open state is announced, on the first column.
    const QModelIndex changed = IndexOfRow(row);
    emit dataChanged(changed, changed, {kExpandedRole});
}

// Undoes the plus one that index() and IndexOfRow put into the internal id.
int32_t CTreeModel::RowOf(const QModelIndex& index)
{
    return index.isValid() ? static_cast<int32_t>(index.internalId()) - 1 : CTreeRows::kNoRow;
}

// Outline row 7 shown at position 3 gives an index with row 3 and internal id 8.
QModelIndex CTreeModel::IndexOfRow(int32_t row, int column) const
{
    if (row < 0 || row >= m_rows.RowCount() || column < 0 || column >= columnCount()) {
        return {};
    }
    const int32_t at = m_display[static_cast<size_t>(row)];
    return at < 0 ? QModelIndex() : createIndex(at, column, static_cast<quintptr>(row) + 1);
}

QModelIndex CTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    if (parent.isValid() || row < 0 || row >= static_cast<int>(m_shown.size()) || column < 0 ||
        column >= columnCount()) {
        return {};
    }
    return createIndex(row, column, static_cast<quintptr>(m_shown[static_cast<size_t>(row)]) + 1);
}

// No index has a parent, as the nesting is told through kDepthRole alone.
QModelIndex CTreeModel::parent(const QModelIndex&) const
{
    return {};
}

int CTreeModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_shown.size());
}

int CTreeModel::columnCount(const QModelIndex&) const
{
    return static_cast<int>(m_columns.size());
}

bool CTreeModel::hasChildren(const QModelIndex& parent) const
{
    return !parent.isValid() && !m_shown.empty();
}

QVariant CTreeModel::data(const QModelIndex& index, int role) const
{
    const int32_t row = RowOf(index);
    if (row < 0 || row >= m_rows.RowCount() || index.column() >= columnCount()) {
        return {};
    }
    const STreeColumn& column = m_columns[static_cast<size_t>(index.column())];
    switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole:
            // A group row has no texts of its own: its title stands in the first column and the
            // other cells stay empty, though they keep the column's style.
            if (m_rows.IsGroupRow(row)) {
                return index.column() == 0 ? GroupRowText() : QString();
            }
            return m_rows.Text(row, index.column());
        case Qt::FontRole:
            return column.cellStyle.font;
        case Qt::ForegroundRole:
            return QBrush(ColourFromRef(column.cellStyle.colour));
        case Qt::TextAlignmentRole:
            return static_cast<int>(column.cellStyle.QtAlignment());
        case kDepthRole:
            return m_rows.Row(row).depth;
        case kHasChildrenRole:
            return m_rows.HasChildren(row);
        case kExpandedRole:
            return m_rows.Row(row).expanded;
        default:
            return {};
    }
}

QVariant CTreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) {
        return {};
    }
    const STreeColumn& column = m_columns[static_cast<size_t>(section)];
    switch (role) {
        case Qt::DisplayRole:
            return column.title;
        case Qt::FontRole:
            return column.headerStyle.font;
        case Qt::ForegroundRole:
            return QBrush(ColourFromRef(column.headerStyle.colour));
        case Qt::TextAlignmentRole:
            return static_cast<int>(column.headerStyle.QtAlignment());
        default:
            return {};
    }
}

Qt::ItemFlags CTreeModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    // Read-only: nothing here edits the chart.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled |
           Qt::ItemNeverHasChildren;
}

QStringList CTreeModel::mimeTypes() const
{
    return {RegisterTreeViewFormat()};
}

// A selection brings one index per cell, so the set keeps each row once: two rows of three columns
// arrive as six indexes and leave as two ids. Rows without a position are left out, and the ids
// follow the order of the indexes.
QMimeData* CTreeModel::mimeData(const QModelIndexList& indexes) const
{
    std::vector<int32_t> ids;
    std::unordered_set<int32_t> rows;
    for (const QModelIndex& index : indexes) {
        const int32_t row = RowOf(index);
        if (row < 0 || row >= m_rows.RowCount() || !rows.insert(row).second) {
            continue;
        }
        if (XChPosition* position = m_rows.Row(row).position) {
            ids.push_back(position->GetId());
        }
    }
    auto* mime = new QMimeData;
    mime->setData(RegisterTreeViewFormat(), EncodeTreeViewFormat(ids));
    return mime;
}

Qt::DropActions CTreeModel::supportedDragActions() const
{
    return Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
}

}  // namespace ywx
