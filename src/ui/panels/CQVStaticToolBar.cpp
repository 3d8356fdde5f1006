/*
 * Lets the keyboard walk a tool bar through one index into its action list. Gaining the focus sets
 * the index to 0, the arrow keys move it together with the highlight, Space triggers the action
 * there, and losing the focus clears the highlight. Commands are kept as action data, which is how
 * a button is found again.
 */
#include "ui/panels/CQVStaticToolBar.h"

#include <QAction>
#include <QKeyEvent>
#include <QToolButton>

#include "util/StringTable.h"

namespace nmQVUI::ToolBar {

namespace {
// The property through which the style sheet and tests see the keyboard highlight.
constexpr const char* kHotProperty = "keyboardHot";
}  // namespace

CQVStaticToolBar::CQVStaticToolBar(QWidget* parent) : QToolBar(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    // No menu of bars on a right click over a panel's tool bar.
    setContextMenuPolicy(Qt::PreventContextMenu);
}

void CQVStaticToolBar::SetHot(int index, bool hot)
{
    // An index without a button is ignored, which covers the -1 held before the first focus.
    const QList<QAction*> list = actions();
    if (index < 0 || index >= list.size()) {
        return;
    }
    if (QWidget* button = widgetForAction(list[index])) {
        button->setProperty(kHotProperty, hot);
        if (auto* tool = qobject_cast<QToolButton*>(button)) {
            tool->setAutoRaise(!hot);
        }
        button->update();
    }
}

int CQVStaticToolBar::MoveKeyboardButton(int delta)
{
    const int count = ButtonCount();
    if (count == 0) {
        return m_keyboardButton;
    }
    // The second modulo brings a negative remainder back into range: with 3 buttons, index 0 and
    // delta -1, the remainder is -1 and the result 2.
    const int moved = ((m_keyboardButton + delta) % count + count) % count;
    if (moved != m_keyboardButton) {
        SetHot(m_keyboardButton, false);
        SetHot(moved, true);
        m_keyboardButton = moved;
    }
    return m_keyboardButton;
}

bool CQVStaticToolBar::RemoveButton(int index)
{
    const QList<QAction*> list = actions();
    if (index < 0 || index >= list.size()) {
        return false;
    }
    // The keyboard index is left alone here, so it can point past the end of a shortened list; its
    // users check the range.
    removeAction(list[index]);
    return true;
}

void CQVStaticToolBar::focusInEvent(QFocusEvent* event)
{
    QToolBar::focusInEvent(event);
    // Only the index is set; the highlight first shows when an arrow key moves it.
    m_keyboardButton = 0;
}

void CQVStaticToolBar::focusOutEvent(QFocusEvent* event)
{
    QToolBar::focusOutEvent(event);
    SetHot(m_keyboardButton, false);
}

void CQVStaticToolBar::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
        case Qt::Key_Space: {
            const QList<QAction*> list = actions();
            if (m_keyboardButton >= 0 && m_keyboardButton < list.size()) {
                list[m_keyboardButton]->trigger();
            }
            break;
        }
        case Qt::Key_Left:
            MoveKeyboardButton(-1);
            break;
        case Qt::Key_Right:
            MoveKeyboardButton(1);
            break;
        default:
            QToolBar::keyPressEvent(event);
            // Returns before the accept below, so the base class's decision about the event
            // stands.
            return;
    }
    event->accept();
}

QAction* CQVStaticToolBar::AddCommand(int command, const QString& text,
                                      const std::function<void(int)>& run)
{
    QAction* action = addAction(text);
    action->setData(command);
    // The command number is also the id of its string resource.
    action->setToolTip(ywx::LoadResString(command));
    connect(action, &QAction::triggered, this, [run, command] { run(command); });
    return action;
}

QAction* CQVStaticToolBar::FindCommand(int command) const
{
    for (QAction* action : actions()) {
        // A separator carries no data, which reads as 0 and would otherwise match command 0.
        if (!action->isSeparator() && action->data().toInt() == command) {
            return action;
        }
    }
    return nullptr;
}

}  // namespace nmQVUI::ToolBar
