#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QWidget>
#include <cstdint>

#include "ui/controls/IDragController.h"

class QTimer;

namespace nmQVUI {

// The drop target of a drag list: it hands every drag over the list's window to the window's
// drag controller and scrolls the window while a drag rests near its border.
class CXDropTarget : public QObject {
public:
    static constexpr int kScrollInset = 11;
    static constexpr int kScrollDelayMs = 50;
    static constexpr int kScrollIntervalMs = 50;
    static constexpr uint32_t kNoDirection = 0xFFFF;

    CXDropTarget() = default;
    ~CXDropTarget() override;

    // Takes the drags over the holder's window (its viewport for a scrolling view); false
    // without a window or when registered already.
    bool Register(QWidget* holderWindow);
    void Revoke();
    bool IsRegistered() const { return m_window != nullptr; }

    // One step of scrolling at the point (window coordinates) at the time given in
    // milliseconds; the effect the drag shows.
    uint32_t OnDragScroll(Qt::KeyboardModifiers keys, QPoint point, qint64 nowMs);
    bool IsScrolling() const { return m_direction != kNoDirection; }

    static Qt::DropAction ActionOfEffect(uint32_t effect);
    static uint32_t EffectsOfActions(Qt::DropActions actions);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    IDragController* Controller() const;
    void StopScrolling();

    QPointer<QWidget> m_window;
    QPointer<QWidget> m_eventWindow;
    uint32_t m_direction = kNoDirection;
    qint64 m_lastStep = 0;
    qint64 m_wait = 0;
    // The drag under way, for entering again after scrolling and for the scroll timer.
    SDragData m_data;
    Qt::KeyboardModifiers m_keys;
    QPoint m_point;
    QTimer* m_timer = nullptr;
};

}  // namespace nmQVUI
