#pragma once

#include <QEvent>
#include <QLabel>
#include <QPointer>

namespace ywx {

// What a link label posts to its notify window when it is clicked.
class CLinkNotifyEvent final : public QEvent {
public:
    static QEvent::Type EventType();
    // The notification code of a click.
    static constexpr int kClickCode = 78;

    CLinkNotifyEvent(QWidget* source, int controlId)
        : QEvent(EventType()), m_source(source), m_controlId(controlId)
    {
    }
    QWidget* Source() const { return m_source; }
    int ControlId() const { return m_controlId; }
    int Code() const { return kClickCode; }

private:
    QPointer<QWidget> m_source;
    int m_controlId;
};

// An underlined link label in one font that all link labels share: the default GUI font,
// scaled by the font percent of the first one made.
class CLinkStatic : public QLabel {
public:
    explicit CLinkStatic(int fontPercent = 100, QWidget* parent = nullptr);

    void SetNotifyWindow(QWidget* window) { m_notify = window; }
    QWidget* GetNotifyWindow() const { return m_notify; }
    void SetControlId(int id) { m_controlId = id; }
    int GetControlId() const { return m_controlId; }
    void SetEnabledLook(bool enabled);
    bool HasEnabledLook() const { return m_enabledLook; }

    QRect GetTextExtent() const;
    void CenterInRect(const QRect& rect);
    static const QFont& SharedFont(int fontPercent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPointer<QWidget> m_notify;
    int m_controlId = 0;
    bool m_enabledLook = true;
};

}  // namespace ywx
