#pragma once

#include <QPoint>
#include <QPointer>
#include <QWidget>

namespace nmQVUI::View {

class ISpinMsgr;

// The splitter handle between a tab strip's tabs and its scroll bar: a small push-button face
// that reports a horizontal drag to its messenger and, when released, gives the keyboard focus
// back to the window that had it.
class CSpinButton : public QWidget {
public:
    explicit CSpinButton(ISpinMsgr* messenger, QWidget* parent = nullptr);
    ~CSpinButton() override;

    bool IsDragging() const { return m_dragging; }
    QWidget* GetPreviousFocus() const { return m_previousFocus; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    ISpinMsgr* m_messenger;  // not owned
    QPoint m_lastPoint;      // screen coordinates
    bool m_dragging = false;
    QPointer<QWidget> m_previousFocus;  // had the focus when the handle took it
};

}  // namespace nmQVUI::View
