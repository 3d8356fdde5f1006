#pragma once

#include <QFont>
#include <QRect>
#include <cstdint>

#include "ui/controls/CCorrectCutOffListCtrl.h"
#include "ui/controls/CustomDrawColors.h"
#include "ui/controls/CustomPaintStages.h"

class QPainter;

namespace nmQVUI {

// How one cell is drawn: colours (kDefaultColor leaves the control's) and font (null for the
// control's).
struct SCellLook {
    uint32_t textColor = kDefaultColor;
    uint32_t bkColor = kDefaultColor;
    const QFont* font = nullptr;
};

// A report list that asks its hooks, while it paints, how each row and cell is drawn; a
// derived list answers only what it changes. Only the rows and cells in view are asked.
class CCustomDrawListCtrl : public CCorrectCutOffListCtrl, public CCustomPaintStages {
public:
    // A sub-item text colour that the control would draw in another way is moved by one.
    static constexpr uint32_t kPureBlue = 0x00FF0000u;
    static constexpr uint32_t kNearBlue = 0x00FE0000u;

    explicit CCustomDrawListCtrl(QWidget* parent = nullptr);

    // ---- Hooks ----
    virtual const QFont* ItemFont(int /*item*/, uint32_t /*state*/, uint32_t /*param*/)
    {
        return nullptr;
    }
    virtual uint32_t ItemTextColor(int /*item*/, uint32_t /*state*/, uint32_t /*param*/)
    {
        return kDefaultColor;
    }
    virtual uint32_t ItemBkColor(int /*item*/, uint32_t /*state*/, uint32_t /*param*/)
    {
        return kDefaultColor;
    }
    virtual bool WantsItemDrawing(int /*item*/, uint32_t /*state*/, uint32_t /*param*/)
    {
        return false;
    }
    virtual bool OnItemDraw(QPainter& /*dc*/, int /*item*/, uint32_t /*state*/, uint32_t /*param*/)
    {
        return false;
    }
    virtual bool WantsSubItemNotifications(int /*item*/, uint32_t /*state*/, uint32_t /*param*/)
    {
        return false;
    }
    virtual bool WantsItemPostPaint(int /*item*/, uint32_t /*state*/, uint32_t /*param*/)
    {
        return false;
    }
    virtual bool WantsItemPostPaintDrawing() { return false; }
    virtual void OnItemPostPaint(QPainter& /*dc*/, int /*item*/, uint32_t /*state*/,
                                 uint32_t /*param*/)
    {
    }
    virtual const QFont* SubItemFont(int /*item*/, int /*sub*/, uint32_t /*state*/,
                                     uint32_t /*param*/)
    {
        return nullptr;
    }
    virtual uint32_t SubItemTextColor(int /*item*/, int /*sub*/, uint32_t /*state*/,
                                      uint32_t /*param*/)
    {
        return kDefaultColor;
    }
    virtual uint32_t SubItemBkColor(int /*item*/, int /*sub*/, uint32_t /*state*/,
                                    uint32_t /*param*/)
    {
        return kDefaultColor;
    }
    virtual bool WantsSubItemDrawing(int /*item*/, int /*sub*/, uint32_t /*state*/,
                                     uint32_t /*param*/)
    {
        return false;
    }
    virtual bool OnSubItemDraw(QPainter& /*dc*/, int /*item*/, int /*sub*/, uint32_t /*state*/,
                               uint32_t /*param*/)
    {
        return false;
    }
    virtual bool WantsSubItemPostPaint(int /*item*/, int /*sub*/, uint32_t /*state*/,
                                       uint32_t /*param*/)
    {
        return false;
    }
    virtual bool WantsSubItemPostPaintDrawing() { return false; }
    virtual void OnSubItemPostPaint(QPainter& /*dc*/, int /*item*/, int /*sub*/, uint32_t /*state*/,
                                    uint32_t /*param*/)
    {
    }

    // What the item stage gives a row, and what the cell stage then gives a cell: the look
    // painting uses.
    SCellLook ItemLook(int row);
    SCellLook CellLook(int row, int column, const SCellLook& itemLook);
    // Whether the row's cells are asked one by one.
    bool RowWantsCells(int row);

protected:
    void paintEvent(QPaintEvent* event) override;
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                 const QModelIndex& index) const override;

private:
    friend class CCustomDrawListDelegate;
    void DrawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index);
    void DrawCell(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index);

    // The row being drawn: its look and whether its cells are asked.
    SCellLook m_rowLook;
    bool m_rowActive = false;
    bool m_rowCells = false;
};

}  // namespace nmQVUI
