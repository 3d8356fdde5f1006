/*
 * Turns the drag events of one window into calls on an owner, through an event filter that
 * Register installs and Revoke takes off again. The owner's answer to an enter or a move goes
 * through Answer, which tells Qt and leaves the accepted action in m_lastAction. At the drop that
 * remembered action decides whether the owner hears OnDrop or OnDragLeave. The owner is held by
 * bare pointer, so it must outlive the registration.
 */
#include "ui/controls/CXOleDropTargetEx.h"

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QEvent>
#include <utility>

namespace ywx {

namespace {

// A move answered by the owner's action; none, or an action the drag does not allow, refuses
// it. The answer kept is what a drop there would do.
Qt::DropAction Answer(QDragMoveEvent& event, Qt::DropAction action)
{
    // The owner's choice has to be among the actions offered: with copy and link allowed (1 | 4 =
    // 5), a move (2) gives 5 & 2 = 0 and is refused.
    if (action == Qt::IgnoreAction || !(event.possibleActions() & action)) {
        event.ignore();
        return Qt::IgnoreAction;
    }
    event.setDropAction(action);
    event.accept();
    return action;
}

}  // namespace

CXOleDropTargetEx::~CXOleDropTargetEx()
{
    Revoke();
}

bool CXOleDropTargetEx::Register(QWidget* window, XDropTargetOwner* owner)
{
    // One target serves one window at a time, so another window needs Revoke first; m_window also
    // turns null by itself when its window is destroyed.
    if (!window || (m_window && m_window != window)) {
        return false;
    }
    if (!owner) {
        owner = dynamic_cast<XDropTargetOwner*>(window);
    }
    if (!owner) {
        return false;
    }
    m_owner = owner;
    // A repeat for the same window only swaps the owner. Going on would read back the true set
    // below and lose the setting that Revoke must restore.
    if (m_window == window) {
        return true;
    }
    m_window = window;
    m_windowAcceptedDrops = window->acceptDrops();
    window->setAcceptDrops(true);
    window->installEventFilter(this);
    return true;
}

void CXOleDropTargetEx::Revoke()
{
    if (m_window) {
        m_window->removeEventFilter(this);
        m_window->setAcceptDrops(m_windowAcceptedDrops);
    }
    m_window = nullptr;
    m_owner = nullptr;
}

bool CXOleDropTargetEx::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_window || !m_owner) {
        return QObject::eventFilter(watched, event);
    }
    switch (event->type()) {
        case QEvent::DragEnter: {
            auto* enter = static_cast<QDragEnterEvent*>(event);
            const QMimeData* data = enter->mimeData();
            // A refusal stays in m_lastAction although the event is accepted below, so a drop with
            // no accepted move in between still ends in OnDragLeave.
            m_lastAction = Answer(
                *enter, data ? m_owner->OnDragEnter(*data, enter->position().toPoint(),
                                                    enter->possibleActions(), enter->modifiers())
                             : Qt::IgnoreAction);
            // Taken even when refused, so that the owner hears the moves and may accept
            // further on; the moves' answers decide whether a drop comes.
            enter->accept();
            // True keeps the event from the window's own drag handlers.
            return true;
        }
        case QEvent::DragMove: {
            auto* move = static_cast<QDragMoveEvent*>(event);
            const QMimeData* data = move->mimeData();
            m_lastAction =
                Answer(*move, data ? m_owner->OnDragOver(*data, move->position().toPoint(),
                                                         move->possibleActions(), move->modifiers())
                                   : Qt::IgnoreAction);
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            const QMimeData* data = drop->mimeData();
            const Qt::DropAction last = std::exchange(m_lastAction, Qt::IgnoreAction);
            // A drop where the owner refused is the drag leaving.
            if (!data || last == Qt::IgnoreAction) {
                m_owner->OnDragLeave();
                drop->ignore();
            } else if (m_owner->OnDrop(*data, drop->dropAction(), drop->position().toPoint())) {
                drop->accept();
            } else {
                drop->ignore();
            }
            return true;
        }
        case QEvent::DragLeave:
            m_lastAction = Qt::IgnoreAction;
            m_owner->OnDragLeave();
            return true;
        default:
            return QObject::eventFilter(watched, event);
    }
}

bool RegisterDropTarget(CXOleDropTargetEx* target, QWidget* window, XDropTargetOwner* owner)
{
    return target && target->Register(window, owner);
}

void RevokeDropTarget(CXOleDropTargetEx* target)
{
    if (target) {
        target->Revoke();
    }
}

void DeleteDropTarget(CXOleDropTargetEx* target)
{
    delete target;
}

}  // namespace ywx
