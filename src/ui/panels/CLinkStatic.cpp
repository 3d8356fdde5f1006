/*
 * Draws an underlined label that acts as a link: releasing the left button posts a
 * CLinkNotifyEvent to the notify window. The event is queued, so the receiver runs after the mouse
 * handler has returned. The enabled look affects colour and cursor only, not whether a click is
 * posted.
 */
#include "ui/panels/CLinkStatic.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

namespace ywx {

QEvent::Type CLinkNotifyEvent::EventType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

const QFont& CLinkStatic::SharedFont(int fontPercent)
{
    // Built on the first call only, so a later fontPercent has no effect. At 120 percent a 9-point
    // font becomes 10.8; a font sized in pixels reports no point size and stays as it is.
    static const QFont font = [fontPercent] {
        QFont made = QApplication::font();
        made.setUnderline(true);
        if (fontPercent != 100 && fontPercent > 0 && made.pointSizeF() > 0) {
            made.setPointSizeF(made.pointSizeF() * fontPercent / 100.0);
        }
        return made;
    }();
    return font;
}

CLinkStatic::CLinkStatic(int fontPercent, QWidget* parent) : QLabel(parent)
{
    setFont(SharedFont(fontPercent));
    SetEnabledLook(true);
}

void CLinkStatic::SetEnabledLook(bool enabled)
{
    m_enabledLook = enabled;
    setCursor(enabled ? Qt::PointingHandCursor : Qt::ForbiddenCursor);
    update();
}

QRect CLinkStatic::GetTextExtent() const
{
    return QFontMetrics(font()).boundingRect(QRect(), Qt::TextSingleLine, text());
}

void CLinkStatic::CenterInRect(const QRect& rect)
{
    const QRect extent = GetTextExtent();
    setGeometry(rect.left() + (rect.width() - extent.width()) / 2,
                rect.top() + (rect.height() - extent.height()) / 2, extent.width(),
                extent.height());
}

void CLinkStatic::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(m_enabledLook ? QColor(Qt::blue) : QColor(Qt::black));
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
}

void CLinkStatic::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_notify) {
        // The event queue takes ownership of the event and deletes it after delivery.
        QCoreApplication::postEvent(m_notify, new CLinkNotifyEvent(this, m_controlId));
    }
    QLabel::mouseReleaseEvent(event);
}

}  // namespace ywx
