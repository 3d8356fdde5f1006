/*
 * Draws a push button as one line of link text without a frame or bevel, since the paint handler
 * does not call the base class. Hover and press decide only the underline. The text colour comes
 * from the palette, where InitLook puts the blue, so a link needs that call after construction.
 */
#include "ui/panels/CPanelLink.h"

#include <QEnterEvent>
#include <QPainter>

namespace ywx {

CPanelLink::CPanelLink(const QString& text, QWidget* parent) : QPushButton(text, parent)
{
    connect(this, &QPushButton::clicked, this, [this] { m_visited = true; });
}

void CPanelLink::InitLook()
{
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    QPalette colours = palette();
    colours.setColor(QPalette::ButtonText, Qt::blue);
    setPalette(colours);
}

QRect CPanelLink::GetTextExtent() const
{
    QString shown = text();
    // Ampersands are stripped here just as in paintEvent; if the two differed, the button would
    // not fit its text.
    shown.remove(QLatin1Char('&'));
    return fontMetrics().boundingRect(QRect(), Qt::TextSingleLine, shown);
}

void CPanelLink::CenterInRect(const QRect& rect)
{
    const QRect extent = GetTextExtent();
    // A text 40 pixels wide in a rectangle 100 wide starts 30 from its left edge.
    setGeometry(rect.left() + (rect.width() - extent.width()) / 2,
                rect.top() + (rect.height() - extent.height()) / 2, extent.width(),
                extent.height());
}

void CPanelLink::enterEvent(QEnterEvent* event)
{
    m_hover = true;
    update();
    QPushButton::enterEvent(event);
}

void CPanelLink::leaveEvent(QEvent* event)
{
    m_hover = false;
    update();
    QPushButton::leaveEvent(event);
}

void CPanelLink::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    QFont font = this->font();
    font.setUnderline(m_hover || isDown());
    painter.setFont(font);
    painter.setPen(palette().color(QPalette::ButtonText));
    QString shown = text();
    shown.remove(QLatin1Char('&'));
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, shown);
}

}  // namespace ywx
