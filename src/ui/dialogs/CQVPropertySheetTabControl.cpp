/*
 * Draws and steers a sheet's tab strip from the keyboard. Focus events set a flag and repaint the
 * current tab, and painting reads that flag to add the focus rectangle. Arrow keys select through
 * SelectByKey, which marks the change as made by key.
 */
#include "ui/dialogs/CQVPropertySheetTabControl.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace ywx {

CQVPropertySheetTabControl::CQVPropertySheetTabControl(QWidget* parent) : QTabBar(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setDrawBase(false);
}

QSize CQVPropertySheetTabControl::CalcStripSize()
{
    const QSize items = sizeHint();
    return {items.width(), items.height() + kParentSizingMargin};
}

void CQVPropertySheetTabControl::SelectByKey(int index)
{
    // The change signal is sent inside setCurrentIndex, so its direct listeners see the flag set.
    m_keyboardSelecting = true;
    setCurrentIndex(index);
    m_keyboardSelecting = false;
}

void CQVPropertySheetTabControl::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key != Qt::Key_Left && key != Qt::Key_Right) {
        QTabBar::keyPressEvent(event);
        return;
    }
    const int step = key == Qt::Key_Left ? -1 : 1;
    // Disabled tabs are skipped: with tab 2 of 0 to 3 disabled, Right on 1 selects 3.
    for (int index = currentIndex() + step; index >= 0 && index < count(); index += step) {
        if (isTabEnabled(index)) {
            SelectByKey(index);
            break;
        }
    }
    // Accepted even at the last tab, so the arrow does not pass to the parent.
    event->accept();
}

void CQVPropertySheetTabControl::focusInEvent(QFocusEvent* event)
{
    m_hasFocus = true;
    QTabBar::focusInEvent(event);
    update(tabRect(currentIndex()));
}

void CQVPropertySheetTabControl::focusOutEvent(QFocusEvent* event)
{
    m_hasFocus = false;
    QTabBar::focusOutEvent(event);
    update(tabRect(currentIndex()));
}

void CQVPropertySheetTabControl::paintEvent(QPaintEvent* event)
{
    QTabBar::paintEvent(event);
    if (!m_hasFocus || currentIndex() < 0) {
        return;
    }
    QStyleOptionFocusRect option;
    option.initFrom(this);
    // An 80 by 24 tab gets a 71 by 14 rectangle.
    option.rect = tabRect(currentIndex()).adjusted(3 + 1, 3 + 2, -(3 + 2), -(3 + 2));
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
}

}  // namespace ywx
