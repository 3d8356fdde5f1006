/*
 * Fills the whole panel with one colour at each paint. The colour is worked out when asked for, so
 * a panel left at the default reads the current palette every time, while a colour that was set
 * wins over the palette.
 */
#include "ui/panels/CQVPanelBaseWnd.h"

#include <QPainter>

namespace ywx {

namespace {

COLORREF ToColorRef(const QColor& color)
{
    // Red sits in the low byte: red 0xDB, green 0xE6 and blue 0xEC give 0xECE6DB.
    return static_cast<COLORREF>(color.red()) | (static_cast<COLORREF>(color.green()) << 8) |
           (static_cast<COLORREF>(color.blue()) << 16);
}

QColor FromColorRef(COLORREF color)
{
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

}  // namespace

CQVPanelBaseWnd::CQVPanelBaseWnd(bool useButtonFace, COLORREF background, QWidget* parent)
    : CPaletteBaseFrame(parent), m_useButtonFace(useButtonFace), m_background(background)
{
    setAutoFillBackground(false);
}

COLORREF CQVPanelBaseWnd::GetBackgroundColor() const
{
    // White is 0x00FFFFFF, so it does not collide with the marker 0xFFFFFFFF.
    if (m_background != kDefaultBackground) {
        return m_background;
    }
    return ToColorRef(palette().color(m_useButtonFace ? QPalette::Button : QPalette::Base));
}

COLORREF CQVPanelBaseWnd::SetBackgroundColor(COLORREF color)
{
    m_background = color;
    update();
    return GetBackgroundColor();
}

void CQVPanelBaseWnd::PaintBackground(QPainter& painter)
{
    painter.fillRect(rect(), FromColorRef(GetBackgroundColor()));
}

void CQVPanelBaseWnd::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    PaintBackground(painter);
}

}  // namespace ywx
