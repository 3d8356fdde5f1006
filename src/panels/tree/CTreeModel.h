#pragma once

#include <QAbstractItemModel>
#include <QString>
#include <vector>

#include "panels/tree/CTreeColumnStyle.h"
#include "panels/tree/CTreeRows.h"

namespace ywx {

// The item model of the tree grid: the rows shown through open ancestors, as one flat list in
// display order, so that the view never walks the outline itself (a chain of 100,000 boxes is as
// cheap as a list). The outline's depth, children and open state travel as roles; the grid
// paints the indent and the expander. An index's internal id is its outline row plus one.
// Columns are the tree-settings fields; cells are read-only, styled through their roles, and rows
// drag out in the tree's own format.
class CTreeModel : public QAbstractItemModel {
public:
    enum ERole : int {
        kDepthRole = Qt::UserRole + 1,
        kHasChildrenRole,
        kExpandedRole,
    };

    explicit CTreeModel(QObject* parent = nullptr);

    // Takes new rows and columns; views of the model are reset.
    void Reset(CTreeRows rows, std::vector<STreeColumn> columns);
    // After many rows were opened or closed at once: the shown list is made again.
    void ResetShownRows();
    // Opens or closes one row, inserting or removing the rows that change from shown to hidden.
    void SetRowExpanded(int32_t row, bool expanded);

    CTreeRows& Rows() { return m_rows; }
    const CTreeRows& Rows() const { return m_rows; }
    const std::vector<STreeColumn>& Columns() const { return m_columns; }
    const std::vector<int32_t>& ShownRows() const { return m_shown; }

    // The outline row of an index (CTreeRows::kNoRow for none) and the index of a shown row
    // (invalid for a hidden one).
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
    void RefreshShownRows();
    void RenumberFrom(size_t position);

    CTreeRows m_rows;
    std::vector<STreeColumn> m_columns;
    std::vector<int32_t> m_shown;    // display position to outline row
    std::vector<int32_t> m_display;  // outline row to display position, -1 while hidden
};

}  // namespace ywx
