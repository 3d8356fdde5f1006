#pragma once

#include <QFont>
#include <QTreeWidget>
#include <cstdint>

#include "ui/controls/CustomDrawColors.h"
#include "ui/controls/CustomPaintStages.h"

namespace nmQVUI {

// A tree that asks its hooks, while it paints, how each item is drawn. Only the items in view
// are asked.
class CCustomDrawTreeCtrl : public QTreeWidget, public CCustomPaintStages {
public:
    explicit CCustomDrawTreeCtrl(QWidget* parent = nullptr);

    virtual const QFont* ItemFont(QTreeWidgetItem* /*item*/, uint32_t /*state*/, uint32_t /*param*/)
    {
        return nullptr;
    }
    virtual uint32_t ItemTextColor(QTreeWidgetItem* /*item*/, uint32_t /*state*/,
                                   uint32_t /*param*/)
    {
        return kDefaultColor;
    }
    virtual uint32_t ItemBkColor(QTreeWidgetItem* /*item*/, uint32_t /*state*/, uint32_t /*param*/)
    {
        return kDefaultColor;
    }
    virtual bool WantsItemDrawing(QTreeWidgetItem* /*item*/, uint32_t /*state*/, uint32_t /*param*/)
    {
        return false;
    }
    virtual bool OnItemDraw(QPainter& /*dc*/, QTreeWidgetItem* /*item*/, uint32_t /*state*/,
                            uint32_t /*param*/)
    {
        return false;
    }
    virtual bool WantsItemPostPaint(QTreeWidgetItem* /*item*/, uint32_t /*state*/,
                                    uint32_t /*param*/)
    {
        return false;
    }
    virtual bool WantsItemPostPaintDrawing() { return false; }
    virtual void OnItemPostPaint(QPainter& /*dc*/, QTreeWidgetItem* /*item*/, uint32_t /*state*/,
                                 uint32_t /*param*/)
    {
    }

    // The item's states and parameter (its data in the user role) as the hooks see them.
    uint32_t GetItemState(QTreeWidgetItem* item) const;
    static uint32_t GetItemParam(const QTreeWidgetItem* item);
    // The font the item is drawn in; null for the tree's own.
    const QFont* ItemDrawFont(QTreeWidgetItem* item);

protected:
    void paintEvent(QPaintEvent* event) override;
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                 const QModelIndex& index) const override;

private:
    friend class CCustomDrawTreeDelegate;
    void DrawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index);

    bool m_rowActive = false;
    QColor m_rowText;
    QColor m_rowBk;
    const QFont* m_rowFont = nullptr;
};

}  // namespace nmQVUI
