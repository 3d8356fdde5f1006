#pragma once

#include <QAbstractItemModel>
#include <QString>
#include <vector>

#include "panels/tree/CTreeColumnStyle.h"
#include "panels/tree/CTreeRows.h"

namespace ywx {

// The item model of the tree grid over the flat rows: an index's internal id is its row number
// plus one (0 for the root). Columns are the tree-settings fields; cells are read-only, styled
// through their roles, and rows drag out in the tree's own format.
class CTreeModel : public QAbstractItemModel {
public:
    explicit CTreeModel(QObject* parent = nullptr);

    // Takes new rows and columns; views of the model are reset.
    void Reset(CTreeRows rows, std::vector<STreeColumn> columns);
    // Tells the views that the rows were rebuilt in place (expansion changed in bulk).
    void BeginBulk() { beginResetModel(); }
    void EndBulk() { endResetModel(); }

    CTreeRows& Rows() { return m_rows; }
    const CTreeRows& Rows() const { return m_rows; }
    const std::vector<STreeColumn>& Columns() const { return m_columns; }

    // The row number of an index (CTreeRows::kNoRow for the root) and the index of a row.
    static int32_t RowOf(const QModelIndex& index);
    QModelIndex IndexOfRow(int32_t row, int column = 0) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override;
    Qt::DropActions supportedDropActions() const override { return Qt::IgnoreAction; }

    // The text of a group row's first cell.
    static QString GroupRowText();

private:
    CTreeRows m_rows;
    std::vector<STreeColumn> m_columns;
};

}  // namespace ywx
