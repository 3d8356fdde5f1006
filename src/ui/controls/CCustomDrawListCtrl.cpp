/*
 * Paints a list whose rows and cells are styled by virtual hooks. The control installs its own
 * delegate; DrawRow asks the row hooks and keeps the answers in member fields, the base class then
 * draws the row, and the delegate sends each cell back to DrawCell, which reads those fields. The
 * fields are needed because Qt's delegate interface has no place for a row's look. They hold good
 * just while m_rowActive is set.
 */
#include "ui/controls/CCustomDrawListCtrl.h"

#include <QPaintEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace nmQVUI {

namespace {

// Applies a look to a cell's drawing options.
void ApplyLook(QStyleOptionViewItem& option, const SCellLook& look)
{
    const QColor text = ColorOfRef(look.textColor);
    if (text.isValid()) {
        option.palette.setColor(QPalette::Text, text);
    }
    const QColor bk = ColorOfRef(look.bkColor);
    if (bk.isValid()) {
        option.backgroundBrush = QBrush(bk);
    }
    if (look.font) {
        // Font and metrics change together, so that text is measured in the font it is drawn in.
        option.font = *look.font;
        option.fontMetrics = QFontMetrics(*look.font);
    }
}

}  // namespace

// Paints each cell in the look the hooks gave it.
class CCustomDrawListDelegate : public QStyledItemDelegate {
public:
    explicit CCustomDrawListDelegate(CCustomDrawListCtrl* list)
        : QStyledItemDelegate(list), m_list(list)
    {
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        m_list->DrawCell(painter, option, index);
    }
    void PaintDefault(QPainter* painter, const QStyleOptionViewItem& option,
                      const QModelIndex& index, const SCellLook& look) const
    {
        // The caller's option is const and shared, so the look goes onto a copy, after the model's
        // own values have been filled in.
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        ApplyLook(opt, look);
        QStyledItemDelegate::paint(painter, opt, index);
    }

private:
    CCustomDrawListCtrl* m_list;
};

CCustomDrawListCtrl::CCustomDrawListCtrl(QWidget* parent) : CCorrectCutOffListCtrl(parent)
{
    // Qt does not take ownership of an item delegate; this one is freed as a child of the list.
    setItemDelegate(new CCustomDrawListDelegate(this));
}

SCellLook CCustomDrawListCtrl::ItemLook(int row)
{
    const uint32_t state = GetItemState(row);
    const uint32_t param = GetItemData(row);
    SCellLook look;
    look.textColor = ItemTextColor(row, state, param);
    look.bkColor = ItemBkColor(row, state, param);
    look.font = ItemFont(row, state, param);
    return look;
}

// Puts the same question that DrawRow puts before painting, with the same state and parameter.
bool CCustomDrawListCtrl::RowWantsCells(int row)
{
    return WantsSubItemNotifications(row, GetItemState(row), GetItemData(row));
}

// Of the row's look, a cell inherits the font alone. A cell hook that answers kDefaultColor gets
// the control's colour, even where ItemTextColor or ItemBkColor gave the row another.
SCellLook CCustomDrawListCtrl::CellLook(int row, int column, const SCellLook& itemLook)
{
    const uint32_t state = GetItemState(row);
    const uint32_t param = GetItemData(row);
    SCellLook look;
    look.textColor = SubItemTextColor(row, column, state, param);
    // An exact match on 0x00FF0000 becomes 0x00FE0000; other values pass unchanged. ItemLook makes
    // no such change to a row's colour.
    if (look.textColor == kPureBlue) {
        look.textColor = kNearBlue;
    }
    look.bkColor = SubItemBkColor(row, column, state, param);
    const QFont* font = SubItemFont(row, column, state, param);
    // The row's font stays selected unless the cell has one of its own.
    look.font = font ? font : itemLook.font;
    return look;
}

void CCustomDrawListCtrl::paintEvent(QPaintEvent* event)
{
    m_rowActive = false;
    RunPaintStages(viewport(), event->rect(), [&] { CCorrectCutOffListCtrl::paintEvent(event); });
}

void CCustomDrawListCtrl::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const
{
    // The hooks belong to the control, not to one paint of it.
    const_cast<CCustomDrawListCtrl*>(this)->DrawRow(painter, option, index);
}

// Asks the row hooks, lets the base class draw the cells, then offers the post-paint step. When
// OnItemDraw returns true the base drawing is skipped, so no cell of that row reaches DrawCell,
// but post-paint can still follow.
void CCustomDrawListCtrl::DrawRow(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index)
{
    if (!WantsItemNotifications()) {
        m_rowActive = false;
        CCorrectCutOffListCtrl::drawRow(painter, option, index);
        return;
    }
    const int row = index.row();
    const uint32_t state = GetItemState(row);
    const uint32_t param = GetItemData(row);
    const bool postPaint = WantsItemPostPaint(row, state, param);
    // These fields must be filled before the base drawRow call, because DrawCell reads them from
    // inside it.
    m_rowCells = WantsSubItemNotifications(row, state, param);
    m_rowLook = ItemLook(row);
    m_rowActive = true;
    const bool skip =
        WantsItemDrawing(row, state, param) && OnItemDraw(*painter, row, state, param);
    if (!skip) {
        CCorrectCutOffListCtrl::drawRow(painter, option, index);
    }
    // Cleared at once, so that a cell painted outside a row, as Qt does for a drag image, does not
    // take on the look of the last row.
    m_rowActive = false;
    if (postPaint && WantsItemPostPaintDrawing()) {
        OnItemPostPaint(*painter, row, state, param);
    }
}

void CCustomDrawListCtrl::DrawCell(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index)
{
    // The cast is unchecked: the delegate set in the constructor must stay the list's item
    // delegate.
    auto* delegate = static_cast<CCustomDrawListDelegate*>(itemDelegate());
    if (!m_rowActive) {
        delegate->PaintDefault(painter, option, index, {});
        return;
    }
    // Without cell notifications, the row's look serves for all its cells and no sub-item hook is
    // called.
    if (!m_rowCells) {
        delegate->PaintDefault(painter, option, index, m_rowLook);
        return;
    }
    const int row = index.row();
    const int column = index.column();
    const uint32_t state = GetItemState(row);
    const uint32_t param = GetItemData(row);
    const bool postPaint = WantsSubItemPostPaint(row, column, state, param);
    const SCellLook look = CellLook(row, column, m_rowLook);
    // The painter is not saved around this call, so a drawing hook has to put back what it
    // changes. A true result replaces the default drawing of this cell, not its post-paint step.
    const bool skip = WantsSubItemDrawing(row, column, state, param) &&
                      OnSubItemDraw(*painter, row, column, state, param);
    if (!skip) {
        delegate->PaintDefault(painter, option, index, look);
    }
    if (postPaint && WantsSubItemPostPaintDrawing()) {
        OnSubItemPostPaint(*painter, row, column, state, param);
    }
}

}  // namespace nmQVUI
