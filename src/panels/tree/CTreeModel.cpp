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

void CTreeModel::Reset(CTreeRows rows, std::vector<STreeColumn> columns)
{
    beginResetModel();
    m_rows = std::move(rows);
    m_columns = std::move(columns);
    endResetModel();
}

int32_t CTreeModel::RowOf(const QModelIndex& index)
{
    return index.isValid() ? static_cast<int32_t>(index.internalId()) - 1 : CTreeRows::kNoRow;
}

QModelIndex CTreeModel::IndexOfRow(int32_t row, int column) const
{
    if (row < 0 || row >= m_rows.RowCount() || column < 0 || column >= columnCount()) {
        return {};
    }
    return createIndex(m_rows.Row(row).indexInParent, column, static_cast<quintptr>(row) + 1);
}

QModelIndex CTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    if (column < 0 || column >= columnCount() || (parent.isValid() && parent.column() != 0)) {
        return {};
    }
    const int32_t child = m_rows.Child(RowOf(parent), row);
    if (child == CTreeRows::kNoRow) {
        return {};
    }
    return createIndex(row, column, static_cast<quintptr>(child) + 1);
}

QModelIndex CTreeModel::parent(const QModelIndex& child) const
{
    const int32_t row = RowOf(child);
    if (row < 0 || row >= m_rows.RowCount()) {
        return {};
    }
    return IndexOfRow(m_rows.Row(row).parent);
}

int CTreeModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() && parent.column() != 0) {
        return 0;
    }
    return m_rows.ChildCount(RowOf(parent));
}

int CTreeModel::columnCount(const QModelIndex&) const
{
    return static_cast<int>(m_columns.size());
}

bool CTreeModel::hasChildren(const QModelIndex& parent) const
{
    return rowCount(parent) > 0;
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
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

QStringList CTreeModel::mimeTypes() const
{
    return {RegisterTreeViewFormat()};
}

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
