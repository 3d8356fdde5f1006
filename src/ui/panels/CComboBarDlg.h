#pragma once

#include <QComboBox>

#include "ui/dialogs/CHelpDlg.h"

namespace nmQVUI {

class CDisplayModeBtn;

// What a combo bar asks of the panel it sits on.
class IComboBarOwner {
public:
    virtual ~IComboBarOwner() = default;
    // The window that takes the focus before the display-mode menu opens; null for none.
    virtual QWidget* GetMenuFocusWindow() = 0;
    // Shows the panel's display-mode menu and answers the command chosen, 0 for none.
    virtual int ShowDisplayModeMenu() = 0;
    // The user chose another entry of the bar's list.
    virtual void OnComboSelected(int index) = 0;
};

// The white strip at the top of a side panel: a drop-down list that stretches with the panel
// and, at its right edge, the display-mode button that opens the panel's display-mode menu.
// Both start disabled; the panel enables them.
class CComboBarDlg : public ywx::CHelpDlg {
public:
    // The bar and its button, in dialog units.
    static constexpr int kBarWidth = 93;
    static constexpr int kBarHeight = 15;
    static constexpr int kButtonWidth = 31;
    static constexpr int kButtonHeight = 14;
    static constexpr int kComboTop = 1;
    static constexpr int kButtonGap = 5;
    static constexpr int kMaxTipLength = 80;

    CComboBarDlg(int comboId, IComboBarOwner* owner, QWidget* parent);

    QComboBox* GetCombo() const { return m_combo; }
    CDisplayModeBtn* GetButton() const { return m_button; }
    IComboBarOwner* GetOwner() const { return m_owner; }
    bool IsInitialized() const { return m_initialized; }

    // Where the display-mode menu opens: the button's bottom-left corner on the screen, or its
    // bottom-right corner when the bottom-left lies right of the middle of the screen.
    QPoint GetMenuPoint() const;
    // The tooltip of the control, empty for controls the bar does not answer.
    static QString GetTipText(int controlId);

protected:
    void OnInitDialog() override;
    void paintEvent(QPaintEvent* event) override;
    // A click of the display-mode button.
    virtual void OnDisplayModeButton();

    QComboBox* m_combo;
    CDisplayModeBtn* m_button;
    IComboBarOwner* m_owner;
    bool m_initialized = false;
};

}  // namespace nmQVUI
