/*
 * Turns a left-button drag into messenger calls: the press begins it, each move sends the
 * horizontal distance since the previous one, and the release ends it. Moves without a preceding
 * press are held back by m_dragging. Independently of the mouse handlers, the application's focus
 * signal records which widget had the focus before, and the release hands it back.
 */
#include "ui/tabs/CSpinButton.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>

#include "ui/tabs/ISpinMsgr.h"

namespace nmQVUI::View {

CSpinButton::CSpinButton(ISpinMsgr* messenger, QWidget* parent)
    : QWidget(parent), m_messenger(messenger)
{
    setCursor(Qt::SplitHCursor);
    // Click focus makes a press bring the focus here, which in turn fires the signal that fills
    // m_previousFocus.
    setFocusPolicy(Qt::ClickFocus);
    // Which window loses the focus to the handle is only known as the focus moves.
    QObject::connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        if (now == this) {
            m_previousFocus = old;
        }
    });
}

CSpinButton::~CSpinButton() = default;

void CSpinButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        m_dragging = true;
        m_lastPoint = event->globalPosition().toPoint();
        if (m_messenger != nullptr) {
            m_messenger->OnSpinBegin();
        }
    }
    QWidget::mousePressEvent(event);
}

void CSpinButton::mouseMoveEvent(QMouseEvent* event)
{
    if (m_messenger != nullptr && m_dragging) {
        // Screen coordinates: the handle itself moves under the cursor as the split changes.
        const QPoint point = event->globalPosition().toPoint();
        // A step, not a total: global x positions of 300, 304 and 310 send 4 and then 6.
        const int dx = point.x() - m_lastPoint.x();
        m_lastPoint = point;
        m_messenger->OnSpinMove(dx);
    }
    QWidget::mouseMoveEvent(event);
}

void CSpinButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // Cleared before the messenger is told, so IsDragging is already false inside OnSpinEnd.
        m_dragging = false;
        if (m_messenger != nullptr) {
            m_messenger->OnSpinEnd();
        }
        // The QPointer turns null when its widget is deleted, so a window that went away during
        // the drag is skipped.
        if (QWidget* previous = m_previousFocus.data(); previous != nullptr) {
            previous->setFocus(Qt::OtherFocusReason);
        }
    }
    QWidget::mouseReleaseEvent(event);
}

void CSpinButton::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    QStyleOptionButton option;
    option.initFrom(this);
    option.rect = rect();
    style()->drawControl(QStyle::CE_PushButtonBevel, &option, &painter, this);
}

}  // namespace nmQVUI::View
