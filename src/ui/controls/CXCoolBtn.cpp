/*
 * Draws and runs a button whose main part posts a command and whose arrow part drops a menu of
 * further commands. A left press either opens the menu or starts tracking; the release posts the
 * command if the pointer is still over the face. Menu choices and the main part both go through
 * PostCommand. The mouse handlers and the painting share the pressed, hot and menu flags, so a
 * handler that changes them also asks for a repaint.
 */
#include "ui/controls/CXCoolBtn.h"

#include <QLayout>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace nmQVUI {

// ---- The menu ----

CQVContextMenuPopupExt::CQVContextMenuPopupExt(CXCoolBtn* button, QWidget* parent)
    : CQVContextMenuPopup(parent), m_button(button)
{
    // The press that closes the menu must not reach the button again.
    setAttribute(Qt::WA_NoMouseReplay);
}

void CQVContextMenuPopupExt::mousePressEvent(QMouseEvent* event)
{
    // An open popup receives presses made outside it too, so the point is mapped from the screen
    // to the button before it is tested against the arrow.
    if (m_button) {
        const QPoint local = m_button->mapFromGlobal(event->globalPosition().toPoint());
        if (m_button->ArrowRect().contains(local)) {
            event->accept();
            close();
            return;
        }
    }
    QMenu::mousePressEvent(event);
}

// ---- The button ----

CXCoolBtn::CXCoolBtn(QWidget* parent) : QToolButton(parent)
{
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
}

CXCoolBtn::~CXCoolBtn()
{
    // The menu is a child of the button, but it goes here, while the members its hide handler
    // writes to still exist.
    delete m_menu.data();
}

bool CXCoolBtn::AttachToDlgItem(int controlId, QWidget* dialog, const QString& text)
{
    if (dialog == nullptr) {
        return false;
    }
    // The lookup is by object name, the id in decimal: id 42 finds a QPushButton named "42" at any
    // depth. Both checks come before the first change, so a false result leaves everything as it
    // was.
    auto* old = dialog->findChild<QPushButton*>(QString::number(controlId));
    if (old == nullptr) {
        return false;
    }
    m_commandId = controlId;
    m_isDefault = old->isDefault();
    setObjectName(old->objectName());
    setParent(old->parentWidget());
    setGeometry(old->geometry());
    if (QLayout* layout =
            old->parentWidget() != nullptr ? old->parentWidget()->layout() : nullptr) {
        // replaceWidget hands back the old layout item, which the caller has to delete.
        delete layout->replaceWidget(old, this);
    }
    old->hide();
    old->deleteLater();
    setText(text);
    // setParent hides a widget, so it must be shown again.
    show();
    return true;
}

void CXCoolBtn::AddMenuItem(int commandId, const QString& text)
{
    m_menuItems.push_back({commandId, text});
    update();
}

QRect CXCoolBtn::ArrowRect() const
{
    if (!HasMenu()) {
        return {};
    }
    // In a button 100 pixels wide the arrow covers x 87 to 99.
    return QRect(width() - kArrowWidth, 0, kArrowWidth, height());
}

void CXCoolBtn::PostCommand(int commandId)
{
    if (!m_onCommand) {
        return;
    }
    // The call runs from the event loop, once the mouse or menu event is done with. m_onCommand is
    // read again at that point, so a handler set in the meantime is the one that gets the command.
    QPointer<CXCoolBtn> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, commandId] {
            if (self && self->m_onCommand) {
                self->m_onCommand(commandId);
            }
        },
        Qt::QueuedConnection);
}

void CXCoolBtn::ShowMenu()
{
    // The flag is set before repaint, which paints at once, so the arrow is already sunken when
    // the menu appears.
    m_menuShown = true;
    repaint();
    delete m_menu.data();
    m_menu = new CQVContextMenuPopupExt(this, this);
    for (const SMenuItem& item : m_menuItems) {
        QAction* action = m_menu->addAction(item.text);
        const int id = item.commandId;
        QObject::connect(action, &QAction::triggered, this, [this, id] { PostCommand(id); });
    }
    QObject::connect(m_menu, &QMenu::aboutToHide, this, [this] {
        m_menuShown = false;
        update();
    });
    m_menu->popup(mapToGlobal(rect().bottomLeft() + QPoint(0, 1)));
}

void CXCoolBtn::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QToolButton::mousePressEvent(event);
        return;
    }
    // A press that arrives while the menu still counts as shown just clears that state; it neither
    // opens the menu again nor starts tracking.
    if (m_menuShown) {
        m_menuShown = false;
        update();
        return;
    }
    if (HasMenu() && ArrowRect().contains(event->position().toPoint())) {
        ShowMenu();
        return;
    }
    m_pressed = true;
    m_tracking = true;
    m_hot = false;
    setDown(true);
    update();
}

void CXCoolBtn::mouseMoveEvent(QMouseEvent* event)
{
    // Tracking lasts from the press to the left release. Leaving the face raises the button and
    // returning sinks it again, so the user can back out of a command.
    if (m_tracking) {
        const bool over = rect().contains(event->position().toPoint());
        m_pressed = over;
        m_hot = !over;
        setDown(over);
        update();
        return;
    }
    if (!m_hot && !m_pressed) {
        m_hot = true;
        update();
    }
}

void CXCoolBtn::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_tracking) {
        m_tracking = false;
        if (m_pressed && rect().contains(event->position().toPoint())) {
            PostCommand(m_commandId);
        }
        m_pressed = false;
        setDown(false);
    }
    m_hot = false;
    update();
}

void CXCoolBtn::leaveEvent(QEvent* event)
{
    m_hot = false;
    update();
    QToolButton::leaveEvent(event);
}

void CXCoolBtn::paintEvent(QPaintEvent* /*event*/)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    option.initFrom(this);
    option.rect = rect();
    option.text = text();
    if (m_pressed && !m_menuShown) {
        option.state |= QStyle::State_Sunken;
    } else {
        option.state |= QStyle::State_Raised;
    }
    if (m_hot) {
        option.state |= QStyle::State_MouseOver;
    }
    if (m_isDefault) {
        option.features |= QStyleOptionButton::DefaultButton;
    }
    painter.drawControl(QStyle::CE_PushButtonBevel, option);
    QRect text = rect().adjusted(3, 3, -3, -3);
    if (m_pressed && !m_menuShown) {
        text.translate(1, 1);
    }
    if (HasMenu()) {
        // At a width of 100 the label ends at x 83 (99 - 3 - 13), clear of the arrow part.
        text.setRight(text.right() - kArrowWidth);
    }
    option.rect = text;
    painter.drawControl(QStyle::CE_PushButtonLabel, option);
    if (HasMenu()) {
        QStyleOption arrow;
        arrow.initFrom(this);
        arrow.rect = ArrowRect().adjusted(2, 2, -2, -2);
        if (m_pressed && !m_menuShown) {
            arrow.rect.translate(2, 2);
        }
        if (m_menuShown) {
            arrow.state |= QStyle::State_Sunken;
        }
        painter.drawPrimitive(QStyle::PE_IndicatorArrowDown, arrow);
    }
}

}  // namespace nmQVUI
