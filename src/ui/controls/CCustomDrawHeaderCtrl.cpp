/*
 * Draws a horizontal header section by section and asks virtual hooks for each title's font and
 * colours. A paint event runs the base painting inside the shared paint stages; the base then
 * calls paintSection for the sections, which leads to PaintItem. A derived header can change
 * single attributes, draw a whole section itself, or add to it after it is drawn.
 */
#include "ui/controls/CCustomDrawHeaderCtrl.h"

#include <QPaintEvent>
#include <QPainter>
#include <QStyleOptionHeader>

namespace nmQVUI {

CCustomDrawHeaderCtrl::CCustomDrawHeaderCtrl(QWidget* parent) : QHeaderView(Qt::Horizontal, parent)
{
    // QHeaderView sections are not clickable by default.
    setSectionsClickable(true);
}

void CCustomDrawHeaderCtrl::paintEvent(QPaintEvent* event)
{
    RunPaintStages(viewport(), event->rect(), [&] { QHeaderView::paintEvent(event); });
}

void CCustomDrawHeaderCtrl::paintSection(QPainter* painter, const QRect& rect,
                                         int logicalIndex) const
{
    // The hooks belong to the control, not to one paint of it.
    const_cast<CCustomDrawHeaderCtrl*>(this)->PaintItem(painter, rect, logicalIndex);
}

void CCustomDrawHeaderCtrl::PaintItem(QPainter* painter, const QRect& rect, int logicalIndex)
{
    if (!WantsItemNotifications()) {
        QHeaderView::paintSection(painter, rect, logicalIndex);
        return;
    }
    const uint32_t param = 0;
    // Asked before drawing starts, although the answer is used after the section is finished.
    const bool postPaint = WantsItemPostPaint(logicalIndex, param);
    const QFont* font = ItemFont(logicalIndex, param);
    const QColor text = ColorOfRef(ItemTextColor(logicalIndex, param));
    const QColor bk = ColorOfRef(ItemBkColor(logicalIndex, param));
    // Keeps the font set below, and whatever OnItemDraw changes on the painter, from reaching the
    // next section.
    painter->save();
    const bool skip =
        WantsItemDrawing(logicalIndex, param) && OnItemDraw(*painter, logicalIndex, param);
    if (!skip) {
        QStyleOptionHeader option;
        initStyleOption(&option);
        initStyleOptionForIndex(&option, logicalIndex);
        option.rect = rect;
        if (text.isValid()) {
            option.palette.setColor(QPalette::ButtonText, text);
        }
        style()->drawControl(QStyle::CE_HeaderSection, &option, painter, this);
        // The fill has to come after the section, which would cover it, and before the label,
        // which it would cover. The inset leaves the border visible: a 100 by 20 section gets a 98
        // by 18 fill.
        if (bk.isValid()) {
            painter->fillRect(rect.adjusted(1, 1, -1, -1), bk);
        }
        // A header style option has no font member, so the label takes its font from the painter.
        if (font) {
            painter->setFont(*font);
        }
        QStyleOptionHeader label(option);
        label.rect = style()->subElementRect(QStyle::SE_HeaderLabel, &option, this);
        style()->drawControl(QStyle::CE_HeaderLabel, &label, painter, this);
    }
    painter->restore();
    if (postPaint && WantsItemPostPaintDrawing()) {
        OnItemPostPaint(*painter, logicalIndex, param);
    }
}

}  // namespace nmQVUI
