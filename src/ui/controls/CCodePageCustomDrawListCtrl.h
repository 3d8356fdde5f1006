#pragma once

#include <QHash>

#include "ui/controls/CCustomDecoratedListCtrl.h"

namespace nmQVUI {

// A decorated list that draws each cell without a decorated font in a font suited to the
// script of its text. A cell's font is looked for once, when it is first drawn, and again only
// after its text or its place changed.
class CCodePageCustomDrawListCtrl : public CCustomDecoratedListCtrl {
public:
    explicit CCodePageCustomDrawListCtrl(ListDecoration* decoration = nullptr, bool owns = true,
                                         QWidget* parent = nullptr);

    const QFont* SubItemFont(int item, int sub, uint32_t state, uint32_t param) override;

    int InsertItem(int index, const QString& text) override;
    bool DeleteItem(int index) override;
    bool SetItemText(int row, int column, const QString& text) override;
    int InsertColumn(int index, const QString& title) override;
    bool DeleteColumn(int index) override;

    // The cell's recorded code-page set: -1 for the list's font, -2 when not looked for yet.
    int64_t GetCellCodePages(int row, int column) const;
    void SetFontCatalogue(const ywx::CInstalledFontCatalogue* catalogue)
    {
        m_catalogue = catalogue;
        GetHeader()->SetFontCatalogue(catalogue);
    }

private:
    static quint64 CellKey(int row, int column)
    {
        return (quint64(uint32_t(row)) << 32) | uint32_t(column);
    }

    CodePageFontMap m_fonts;
    QHash<quint64, int32_t> m_cellCodePages;
    const ywx::CInstalledFontCatalogue* m_catalogue = nullptr;
};

// The font an outside provider gives a list cell, by the keys of its column and row; 0 with a
// font when it has one.
class IListFontProvider {
public:
    virtual ~IListFontProvider() = default;
    virtual int GetFont(int columnKey, int rowKey, const QFont*& font) = 0;
};

// A decorated list that asks an outside provider for the fonts of cells without a decorated
// font, by keys recorded for rows and columns.
class CCPHolderCustomDrawListCtrl : public CCustomDecoratedListCtrl {
public:
    CCPHolderCustomDrawListCtrl(ListDecoration* decoration, IListFontProvider* provider,
                                bool owns = true, QWidget* parent = nullptr);

    // Sets the cell's text, adding a row when the row is at or past the item count; records the
    // row key unless the row has one, and a column key of 0 or more unless the column has one.
    // False for a null text or a cell that cannot be set.
    bool SetItem(int row, int column, const QString* text, int rowKey, int columnKey);

    const QFont* SubItemFont(int item, int sub, uint32_t state, uint32_t param) override;

private:
    IListFontProvider* m_provider;
    std::map<int, int> m_columnKeys;
    std::map<int, int> m_rowKeys;
};

}  // namespace nmQVUI
