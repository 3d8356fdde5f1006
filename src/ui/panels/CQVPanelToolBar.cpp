/*
 * Paints a tool bar as one filled and bordered rectangle in place of the style's drawing; changing
 * either colour schedules a repaint.
 */
#include "ui/panels/CQVPanelToolBar.h"

#include <QPainter>

namespace ywx {

namespace {

QColor ToolBarColor(COLORREF color)
{
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

}  // namespace

void CQVPanelToolBar::SetBackgroundColor(COLORREF color)
{
    m_background = color;
    update();
}

void CQVPanelToolBar::SetBorderColor(COLORREF color)
{
    m_border = color;
    update();
}

void CQVPanelToolBar::paintEvent(QPaintEvent* /*event*/)
{
    if (rect().isEmpty()) {
        return;
    }
    QPainter painter(this);
    painter.setPen(QPen(ToolBarColor(m_border), 1));
    painter.setBrush(ToolBarColor(m_background));
    // A one-pixel outline reaches one pixel past the rectangle's width and height, so a 100 by 20
    // bar passes 99 by 19.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

}  // namespace ywx
