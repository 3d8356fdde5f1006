#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include <QTreeView>
#include <cstdint>
#include <vector>

namespace nmQVUI {

// The rows and columns of a report list: texts by row and column, and one item data per row.
class CListCtrlModel : public QAbstractTableModel {
public:
    explicit CListCtrlModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    int InsertColumn(int index, const QString& title);
    bool SetColumnTitle(int index, const QString& title);
    bool DeleteColumn(int index);
    QString GetColumnTitle(int index) const;
    int InsertRow(int index, const QString& text);
    // Many rows at the end at once.
    void AppendRows(const std::vector<QStringList>& rows);
    bool DeleteRow(int index);
    bool SetText(int row, int column, const QString& text);
    QString GetText(int row, int column) const;
    bool SetRowData(int row, uint32_t data);
    uint32_t GetRowData(int row) const;

private:
    struct SRow {
        QStringList texts;
        uint32_t data = 0;
    };
    std::vector<SRow> m_rows;
    QStringList m_titles;
};

// A report list: rows of texts under column titles, the first column the item's own.
class CCorrectCutOffListCtrl : public QTreeView {
public:
    explicit CCorrectCutOffListCtrl(QWidget* parent = nullptr);

    CListCtrlModel* GetListModel() const { return m_model; }
    // The column operations; a derived list sees each before the columns change.
    virtual int InsertColumn(int index, const QString& title);
    virtual bool SetColumnTitle(int index, const QString& title);
    virtual bool DeleteColumn(int index);
    int GetColumnCount() const { return m_model->columnCount(); }

    virtual int InsertItem(int index, const QString& text);
    virtual bool DeleteItem(int index);
    virtual bool SetItemText(int row, int column, const QString& text);
    QString GetItemText(int row, int column) const { return m_model->GetText(row, column); }
    int GetItemCount() const { return m_model->rowCount(); }
    bool SetItemData(int row, uint32_t data) { return m_model->SetRowData(row, data); }
    uint32_t GetItemData(int row) const { return m_model->GetRowData(row); }
    // The item states of the row (focused, selected).
    uint32_t GetItemState(int row) const;

private:
    CListCtrlModel* m_model;
};

}  // namespace nmQVUI
