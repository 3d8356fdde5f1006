/*
 * Turns the drag events of a window into calls on its drag controller and scrolls the window while
 * a drag stays near the border. The event filter keeps the data of the current drag, asks
 * OnDragScroll first on a move, and passes the move to DragOver only when no scrolling is
 * reported. While scrolling, the controller is told that the drag has left, and it is entered
 * again when scrolling ends inside the window. A timer repeats the scroll step with the last keys
 * and point, since a resting mouse sends no moves.
 */
#include "ui/controls/CXDropTarget.h"

#include <QAbstractScrollArea>
#include <QDateTime>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QTimer>

#include "ui/controls/CXOleDragListCtrl.h"

namespace nmQVUI {

namespace {

qint64 NowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// A direction holds one of these values per axis, horizontal in the low byte and vertical in the
// next. kNeither on both axes gives 0xFFFF, which is kNoDirection.
constexpr uint32_t kLeftOrUp = 0;
constexpr uint32_t kRightOrDown = 1;
constexpr uint32_t kNeither = 0xFF;

// The data and the widget of this program that dragged it: the drag's own source, or the list
// whose drag carries the data.
SDragData DragDataOf(const QDropEvent& event)
{
    const QObject* source = event.source();
    if (!source) {
        source = CXOleDragListCtrl::SourceOfDragData(event.mimeData());
    }
    return {event.mimeData(), source};
}

}  // namespace

CXDropTarget::~CXDropTarget()
{
    Revoke();
}

bool CXDropTarget::Register(QWidget* holderWindow)
{
    if (!holderWindow || m_window) {
        return false;
    }
    m_window = holderWindow;
    auto* area = qobject_cast<QAbstractScrollArea*>(holderWindow);
    // Qt delivers the drags over a scroll area to its viewport, so the filter goes there, and the
    // points handed on are in viewport coordinates. The holder itself stays in m_window for
    // finding the controller.
    m_eventWindow = area ? area->viewport() : holderWindow;
    m_eventWindow->setAcceptDrops(true);
    m_eventWindow->installEventFilter(this);
    return true;
}

void CXDropTarget::Revoke()
{
    StopScrolling();
    if (m_eventWindow) {
        m_eventWindow->removeEventFilter(this);
    }
    m_eventWindow = nullptr;
    m_window = nullptr;
}

IDragController* CXDropTarget::Controller() const
{
    // Looked up for every event, so a controller exchanged on the holder takes effect at once.
    auto* holder = dynamic_cast<IDragHolder*>(m_window.data());
    return holder ? holder->GetDragController() : nullptr;
}

Qt::DropAction CXDropTarget::ActionOfEffect(uint32_t effect)
{
    // When several bits are set, move wins over copy and copy over link. A scroll bit is ignored:
    // scroll with copy gives CopyAction.
    if (effect & kDropEffectMove) {
        return Qt::MoveAction;
    }
    if (effect & kDropEffectCopy) {
        return Qt::CopyAction;
    }
    if (effect & kDropEffectLink) {
        return Qt::LinkAction;
    }
    return Qt::IgnoreAction;
}

uint32_t CXDropTarget::EffectsOfActions(Qt::DropActions actions)
{
    uint32_t effects = kDropEffectNone;
    if (actions & Qt::CopyAction) {
        effects |= kDropEffectCopy;
    }
    if (actions & Qt::MoveAction) {
        effects |= kDropEffectMove;
    }
    if (actions & Qt::LinkAction) {
        effects |= kDropEffectLink;
    }
    return effects;
}

void CXDropTarget::StopScrolling()
{
    m_direction = kNoDirection;
    if (m_timer) {
        m_timer->stop();
    }
}

uint32_t CXDropTarget::OnDragScroll(Qt::KeyboardModifiers keys, QPoint point, qint64 nowMs)
{
    IDragController* controller = Controller();
    if (!controller || !m_eventWindow) {
        return kDropEffectNone;
    }
    const uint32_t answer = controller->DragScroll(keys, point);
    // The controller must answer with exactly the scroll effect for the scrolling below to run;
    // any other answer goes back to the caller as it is.
    if (answer != kDropEffectScroll) {
        return answer;
    }
    const QRect client = m_eventWindow->rect();
    // In a client of 200 by 100 the inner area spans x 11 to 188 and y 11 to 88. The point (5, 50)
    // gives 0xFF00, left only; (195, 95) gives 0x0101, right and down.
    const QRect inner = client.adjusted(kScrollInset, kScrollInset, -kScrollInset, -kScrollInset);
    uint32_t direction = kNoDirection;
    if (client.contains(point) && !inner.contains(point)) {
        const uint32_t horizontal = point.x() < inner.left()    ? kLeftOrUp
                                    : point.x() > inner.right() ? kRightOrDown
                                                                : kNeither;
        const uint32_t vertical = point.y() < inner.top()      ? kLeftOrUp
                                  : point.y() > inner.bottom() ? kRightOrDown
                                                               : kNeither;
        direction = horizontal | (vertical << 8);
        // The call with false decides whether this direction is kept; the one with true further
        // down is made when a step is due.
        if (!controller->Scroll(direction, 0, false)) {
            direction = kNoDirection;
        }
    }
    if (direction == kNoDirection) {
        if (IsScrolling()) {
            StopScrolling();
            if (m_data.data) {
                // This balances the DragLeave sent when scrolling began, so the controller is back
                // inside the drag before the DragOver that follows a move.
                controller->DragEnter(m_data, keys, point);
            }
        }
        return kDropEffectNone;
    }
    const bool wasScrolling = IsScrolling();
    // A new direction starts its own delay. The comparison is strict: entering at 0 ms with calls
    // every 25 ms, 50 is not yet enough, so the first step comes at 75 and the next at 150.
    if (direction != m_direction) {
        m_lastStep = nowMs;
        m_wait = kScrollDelayMs;
    }
    if (nowMs - m_lastStep > m_wait) {
        controller->Scroll(direction, 0, true);
        m_lastStep = nowMs;
        m_wait = kScrollIntervalMs;
    }
    m_direction = direction;
    if (!wasScrolling) {
        // Sent once per stretch of scrolling, which is why the old state is read before
        // m_direction changes.
        controller->DragLeave();
    }
    m_keys = keys;
    m_point = point;
    // A drag that rests near the border keeps scrolling without moving.
    if (!m_timer) {
        m_timer = new QTimer(this);
        m_timer->setInterval(kScrollIntervalMs / 2);
        QObject::connect(m_timer, &QTimer::timeout, this, [this] {
            if (IsScrolling()) {
                OnDragScroll(m_keys, m_point, NowMs());
            }
        });
    }
    if (!m_timer->isActive()) {
        m_timer->start();
    }
    uint32_t effect = kDropEffectMove;
    // Control with Shift has to be tested before Control alone, or a link would show as a copy.
    if ((keys & Qt::ControlModifier) && (keys & Qt::ShiftModifier)) {
        effect = kDropEffectLink;
    } else if (keys & Qt::ControlModifier) {
        effect = kDropEffectCopy;
    }
    return kDropEffectScroll | effect;
}

bool CXDropTarget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_eventWindow) {
        return QObject::eventFilter(watched, event);
    }
    switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDragMoveEvent*>(event);
            IDragController* controller = Controller();
            if (!controller) {
                drag->ignore();
                return true;
            }
            m_data = DragDataOf(*drag);
            const QPoint point = drag->position().toPoint();
            uint32_t effect = kDropEffectNone;
            if (event->type() == QEvent::DragEnter) {
                effect = controller->DragEnter(m_data, drag->modifiers(), point);
            } else {
                effect = OnDragScroll(drag->modifiers(), point, NowMs());
                // The scroll bit means the controller has been told that the drag left, so it gets
                // no DragOver.
                if (!(effect & kDropEffectScroll)) {
                    effect = controller->DragOver(m_data, drag->modifiers(), point);
                }
            }
            // What the controller accepts follows from the data alone, so a refused enter
            // needs no further moves.
            const Qt::DropAction action = ActionOfEffect(effect);
            // An effect the source does not offer is refused: a move over a source that allows
            // copying alone is ignored.
            if (action != Qt::IgnoreAction && (drag->possibleActions() & action)) {
                drag->setDropAction(action);
                drag->accept();
            } else {
                drag->ignore();
            }
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            StopScrolling();
            IDragController* controller = Controller();
            const SDragData data = DragDataOf(*drop);
            // The event's data is held in a local and the member is emptied first, so nothing
            // keeps pointing at the data after the drag is over.
            m_data = {};
            if (!controller) {
                drop->ignore();
                return true;
            }
            const uint32_t effect = EffectsOfActions(drop->dropAction());
            const int taken =
                controller->DropEx(data, effect, EffectsOfActions(drop->possibleActions()),
                                   drop->position().toPoint());
            if (taken != 0) {
                drop->accept();
            } else {
                // The ignored action travels back to the source, where a list's BeginDrag sees it
                // as a drag that ended without a drop.
                drop->setDropAction(Qt::IgnoreAction);
                drop->ignore();
            }
            return true;
        }
        case QEvent::DragLeave: {
            StopScrolling();
            m_data = {};
            if (IDragController* controller = Controller()) {
                controller->DragLeave();
            }
            return true;
        }
        default:
            return QObject::eventFilter(watched, event);
    }
}

}  // namespace nmQVUI
