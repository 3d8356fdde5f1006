/*
 * Draws a push button as the style's bevel with a fixed picture centred over it, shifted while
 * pressed and in its disabled look while disabled.
 */
#include "panels/info/CXBitmapButton.h"

#include <QStyleOptionButton>
#include <QStylePainter>

#include "ui/panels/PanelPictures.h"

namespace nmQVUI {

CXBitmapButton::CXBitmapButton(QWidget* parent)
    : QPushButton(parent), m_picture(PanelPicture(kPictureBitmapButton))
{
}

void CXBitmapButton::paintEvent(QPaintEvent* /*event*/)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // The option goes to the style without text or icon, as the picture drawn below takes their
    // place.
    option.text.clear();
    option.icon = QIcon();
    painter.drawControl(QStyle::CE_PushButtonBevel, option);
    QRect target(QPoint(0, 0), m_picture.size());
    target.moveCenter(rect().center());
    if (isDown()) {
        target.translate(1, 1);
    }
    if (isEnabled()) {
        painter.drawPixmap(target.topLeft(), m_picture);
    } else {
        painter.drawPixmap(target.topLeft(),
                           QIcon(m_picture).pixmap(m_picture.size(), QIcon::Disabled));
    }
}

}  // namespace nmQVUI
