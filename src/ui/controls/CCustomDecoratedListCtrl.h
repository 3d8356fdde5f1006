#pragma once

#include <map>

#include "ui/controls/CCustomDrawHeaderCtrl.h"
#include "ui/controls/CCustomDrawListCtrl.h"
#include "ui/controls/ListDecoration.h"
#include "ui/controls/ScriptFonts.h"

namespace nmQVUI {

// The header of a decorated list: each column title in a font suited to its script.
class CCustomDecoratedListCtrlHeader : public CCustomDrawHeaderCtrl {
public:
    explicit CCustomDecoratedListCtrlHeader(QWidget* parent = nullptr);

    bool WantsItemNotifications() override { return true; }
    // The font of the column's recorded code-page set; null for none or a column past the
    // titles.
    const QFont* ItemFont(int item, uint32_t param) override;

    // The column titles as they change: a title in a script that needs its own font records the
    // column's code-page set; the later columns' sets move with inserts and deletes.
    void OnColumnInserted(int column, const QString& title);
    void OnColumnTitle(int column, const QString& title);
    void OnColumnDeleted(int column);
    // -1 for a column drawn in the header's own font.
    int64_t GetColumnCodePages(int column) const;

    void SetFontCatalogue(const ywx::CInstalledFontCatalogue* catalogue)
    {
        m_catalogue = catalogue;
    }

private:
    CodePageFontMap m_fonts;
    std::map<int, uint32_t> m_columnCodePages;
    const ywx::CInstalledFontCatalogue* m_catalogue = nullptr;
};

// A list with row and column styles, an optional background fill and a header that draws
// titles in their script's font.
class CCustomDecoratedListCtrl : public CCustomDrawListCtrl {
public:
    explicit CCustomDecoratedListCtrl(ListDecoration* decoration = nullptr, bool owns = true,
                                      QWidget* parent = nullptr);
    ~CCustomDecoratedListCtrl() override;
    CCustomDecoratedListCtrl(const CCustomDecoratedListCtrl&) = delete;
    CCustomDecoratedListCtrl& operator=(const CCustomDecoratedListCtrl&) = delete;

    // Frees the old decoration first when it was owned.
    void SetDecoration(ListDecoration* decoration, bool owns);
    ListDecoration* GetDecoration() const { return m_decoration; }
    void FreeDecoration();
    CCustomDecoratedListCtrlHeader* GetHeader() const { return m_header; }

    int InsertColumn(int index, const QString& title) override;
    bool SetColumnTitle(int index, const QString& title) override;
    bool DeleteColumn(int index) override;

    bool WantsPaint() override;
    bool OnCustomPaint(QPainter& dc, const QRect& rect) override;
    bool WantsItemNotifications() override { return true; }
    bool WantsSubItemNotifications(int /*item*/, uint32_t /*state*/, uint32_t /*param*/) override
    {
        return true;
    }
    uint32_t SubItemTextColor(int item, int sub, uint32_t state, uint32_t param) override;
    uint32_t SubItemBkColor(int item, int sub, uint32_t state, uint32_t param) override;
    const QFont* SubItemFont(int item, int sub, uint32_t state, uint32_t param) override;

protected:
    const CellStyle* StyleOfCell(int row, int column) const;

private:
    ListDecoration* m_decoration = nullptr;
    bool m_ownsDecoration = false;
    CCustomDecoratedListCtrlHeader* m_header;
};

}  // namespace nmQVUI
