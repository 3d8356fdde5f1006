#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QWidget>

class QMimeData;

namespace ywx {

// What the owner of a drop target hears of the drags over its window. Each answer is the
// action the drop would take; none refuses.
class XDropTargetOwner {
public:
    virtual ~XDropTargetOwner() = default;

    virtual Qt::DropAction OnDragEnter(const QMimeData& data, const QPoint& point,
                                       Qt::DropActions allowed,
                                       Qt::KeyboardModifiers modifiers) = 0;
    virtual Qt::DropAction OnDragOver(const QMimeData& data, const QPoint& point,
                                      Qt::DropActions allowed, Qt::KeyboardModifiers modifiers) = 0;
    // True when the drop was taken.
    virtual bool OnDrop(const QMimeData& data, Qt::DropAction action, const QPoint& point) = 0;
    virtual void OnDragLeave() = 0;
};

// Makes a window a drop target and passes every drag over it, enter, moves, drop and leave, to
// its owner: the window itself when it is an XDropTargetOwner, else the owner it was given.
class CXOleDropTargetEx : public QObject {
public:
    CXOleDropTargetEx() = default;
    ~CXOleDropTargetEx() override;

    static CXOleDropTargetEx* Create() { return new CXOleDropTargetEx(); }

    // Starts taking drops for the window; false without a window or owner, or when the target
    // serves another window.
    bool Register(QWidget* window, XDropTargetOwner* owner = nullptr);
    // Stops taking drops; the window accepts drops again only if it did before.
    void Revoke();
    QWidget* GetWindow() const { return m_window; }
    bool IsRegistered() const { return m_window != nullptr; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_window;
    XDropTargetOwner* m_owner = nullptr;
    bool m_windowAcceptedDrops = false;
    // The owner's last answer in the drag under way.
    Qt::DropAction m_lastAction = Qt::IgnoreAction;
};

// Registers a drop target for a window; the answer is the registration's.
bool RegisterDropTarget(CXOleDropTargetEx* target, QWidget* window,
                        XDropTargetOwner* owner = nullptr);
// Revokes the target's registration; nothing for null.
void RevokeDropTarget(CXOleDropTargetEx* target);
// Deletes the target, revoking a registration still in place; nothing for null.
void DeleteDropTarget(CXOleDropTargetEx* target);

}  // namespace ywx
