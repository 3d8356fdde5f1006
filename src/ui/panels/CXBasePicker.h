#pragma once

#include <QComboBox>
#include <QIcon>
#include <functional>

namespace nmQVUI {

// A combo box drawn as a button with a drop arrow. Opening it (a click, or the Down key while
// enabled) presses the button and shows the picker's popup; the popup's answer releases the
// button and reaches the parent as notices: closed then accepted and changed, closed then
// cancelled, or changed alone, each with the popup's value and the picker's id.
class CXBasePicker : public QComboBox {
public:
    // The notices.
    static constexpr int kMsgClosed = 0x949;
    static constexpr int kMsgAccepted = 0x94A;
    static constexpr int kMsgCancelled = 0x94B;
    static constexpr int kMsgChanged = 0x94C;

    using Notify = std::function<void(int message, int value, int controlId)>;

    CXBasePicker(int controlId, QWidget* parent = nullptr);

    // Where the notices go.
    void SetNotify(Notify notify) { m_notify = std::move(notify); }
    int GetControlId() const { return m_controlId; }
    bool IsPressed() const { return m_pressed; }
    // The drop arrow's part of the face.
    QRect DropButtonRect() const;
    // The popup answers: kMsgAccepted, kMsgCancelled or kMsgChanged with its value.
    void OnPopupAnswer(int message, int value);

    // Opens the popup when the picker is enabled.
    void showPopup() override;
    void hidePopup() override {}

protected:
    // Shows the picker's popup for the rectangle of the picker on the screen.
    virtual void ShowPickerPopup(const QRect& screenRect);
    // The face: background, icon, then text.
    virtual void DrawItem(QPainter& painter, const QRect& face);
    virtual QIcon GetItemIcon() const { return itemIcon(currentIndex()); }
    virtual QString GetItemText() const { return currentText(); }

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Send(int message, int value) const;

    int m_controlId;
    bool m_pressed = false;
    Notify m_notify;
};

// The display-mode picker: the display-mode icon on the window colour, no text; opening it
// shows the parent's display-mode menu and then accepts with 0.
class CDsplModePicker : public CXBasePicker {
public:
    using CXBasePicker::CXBasePicker;

protected:
    void ShowPickerPopup(const QRect& screenRect) override;
    void DrawItem(QPainter& painter, const QRect& face) override;
};

}  // namespace nmQVUI
