/*
 * Paints a tree whose items are styled by virtual hooks. DrawRow asks the hooks about one item,
 * stores the colours and font in member fields and lets QTreeWidget draw the row; the delegate
 * reads the fields while m_rowActive is set. Unlike a list with cell hooks, the tree has one look
 * for the whole row.
 */
#include "ui/controls/CCustomDrawTreeCtrl.h"

#include <QPaintEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace nmQVUI {

// Paints the cells of the row being drawn in the look its item stage gave.
class CCustomDrawTreeDelegate : public QStyledItemDelegate {
public:
    explicit CCustomDrawTreeDelegate(CCustomDrawTreeCtrl* tree)
        : QStyledItemDelegate(tree), m_tree(tree)
    {
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        // The flag has to be tested first, because the two colours keep the last row's values
        // after that row is done.
        if (m_tree->m_rowActive) {
            if (m_tree->m_rowText.isValid()) {
                opt.palette.setColor(QPalette::Text, m_tree->m_rowText);
            }
            if (m_tree->m_rowBk.isValid()) {
                opt.backgroundBrush = QBrush(m_tree->m_rowBk);
            }
            if (m_tree->m_rowFont) {
                opt.font = *m_tree->m_rowFont;
                opt.fontMetrics = QFontMetrics(*m_tree->m_rowFont);
            }
        }
        QStyledItemDelegate::paint(painter, opt, index);
    }

private:
    CCustomDrawTreeCtrl* m_tree;
};

CCustomDrawTreeCtrl::CCustomDrawTreeCtrl(QWidget* parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    // QTreeView then uses one measured height for all rows, so a larger font from a hook does not
    // make its row taller.
    setUniformRowHeights(true);
    setItemDelegate(new CCustomDrawTreeDelegate(this));
}

// The two flags are independent, so an item can carry both, and a null item has neither. The
// focused flag follows the tree's current item and does not depend on the widget having keyboard
// focus.
uint32_t CCustomDrawTreeCtrl::GetItemState(QTreeWidgetItem* item) const
{
    uint32_t state = 0;
    if (item && item->isSelected()) {
        state |= kStateSelected;
    }
    if (item && currentItem() == item) {
        state |= kStateFocused;
    }
    return state;
}

uint32_t CCustomDrawTreeCtrl::GetItemParam(const QTreeWidgetItem* item)
{
    // Data that is absent or not a number also gives 0, so hooks cannot tell it from a stored 0.
    return item ? item->data(0, Qt::UserRole).toUInt() : 0;
}

// Asks ItemFont under the same conditions and with the same arguments as DrawRow, so code outside
// painting can learn the font a row will get.
const QFont* CCustomDrawTreeCtrl::ItemDrawFont(QTreeWidgetItem* item)
{
    if (!item || !WantsItemNotifications()) {
        return nullptr;
    }
    return ItemFont(item, GetItemState(item), GetItemParam(item));
}

void CCustomDrawTreeCtrl::paintEvent(QPaintEvent* event)
{
    m_rowActive = false;
    RunPaintStages(viewport(), event->rect(), [&] { QTreeWidget::paintEvent(event); });
}

void CCustomDrawTreeCtrl::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const
{
    // The hooks belong to the control, not to one paint of it.
    const_cast<CCustomDrawTreeCtrl*>(this)->DrawRow(painter, option, index);
}

void CCustomDrawTreeCtrl::DrawRow(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index)
{
    QTreeWidgetItem* item = itemFromIndex(index);
    if (!item || !WantsItemNotifications()) {
        m_rowActive = false;
        QTreeWidget::drawRow(painter, option, index);
        return;
    }
    const uint32_t state = GetItemState(item);
    const uint32_t param = GetItemParam(item);
    const bool postPaint = WantsItemPostPaint(item, state, param);
    // A default colour leaves the tree's own.
    m_rowText = ColorOfRef(ItemTextColor(item, state, param));
    m_rowBk = ColorOfRef(ItemBkColor(item, state, param));
    // The pointer is borrowed from the hook, and the font must live until the row has been drawn.
    m_rowFont = ItemFont(item, state, param);
    m_rowActive = true;
    // OnItemDraw is called just when WantsItemDrawing agrees; returning true from it replaces the
    // tree's drawing of the row.
    const bool skip =
        WantsItemDrawing(item, state, param) && OnItemDraw(*painter, item, state, param);
    if (!skip) {
        QTreeWidget::drawRow(painter, option, index);
    }
    // Reset before post-paint, so the delegate no longer applies this row's look and no borrowed
    // font pointer is kept.
    m_rowActive = false;
    m_rowFont = nullptr;
    if (postPaint && WantsItemPostPaintDrawing()) {
        OnItemPostPaint(*painter, item, state, param);
    }
}

}  // namespace nmQVUI
