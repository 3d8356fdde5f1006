#pragma once

#include <QPoint>
#include <cstdint>

class QMimeData;
class QObject;

namespace nmQVUI {

// Drop effects as drag and drop reports them.
enum EDropEffect : uint32_t {
    kDropEffectNone = 0,
    kDropEffectCopy = 1,
    kDropEffectMove = 2,
    kDropEffectLink = 4,
    kDropEffectScroll = 0x80000000u,
};

// The data of a drag as a drop target sees it: the data and the widget of this program that
// started the drag, null for data from anywhere else.
struct SDragData {
    const QMimeData* data = nullptr;
    const QObject* source = nullptr;
};

// What a drag list does with the drags over it; a drop target asks it for every event.
class IDragController {
public:
    virtual ~IDragController() = default;

    virtual uint32_t DragEnter(const SDragData& data, Qt::KeyboardModifiers keys, QPoint point) = 0;
    virtual uint32_t DragOver(const SDragData& data, Qt::KeyboardModifiers keys, QPoint point) = 0;
    virtual int Drop(const SDragData& data, uint32_t effect, QPoint point) = 0;
    virtual int DropEx(const SDragData& data, uint32_t defaultEffect, uint32_t allowedEffects,
                       QPoint point) = 0;
    virtual void DragLeave() = 0;
    // kDropEffectScroll lets the drop target scroll the window by itself.
    virtual uint32_t DragScroll(Qt::KeyboardModifiers keys, QPoint point) = 0;
    // Deletes the controller.
    virtual void Release() = 0;
    virtual bool CanAccept(const SDragData& data, uint32_t& effect) = 0;
    virtual void DragEndedWithoutDrop() = 0;
    // The direction's low byte is horizontal (0 left, 1 right, 0xFF neither), its high byte
    // vertical (0 up, 1 down, 0xFF neither). With perform false it only asks whether it could.
    virtual bool Scroll(uint32_t direction, int reserved, bool perform) = 0;
};

// A window that owns a drag controller.
class IDragHolder {
public:
    virtual ~IDragHolder() = default;
    virtual IDragController* GetDragController() const = 0;
    // Keeps the new controller and releases the old one.
    virtual void SetDragController(IDragController* controller) = 0;
};

}  // namespace nmQVUI
