#pragma once

#include <QMenu>
#include <QPointer>
#include <QToolButton>
#include <functional>
#include <vector>

#include "ui/controls/CQVContextMenuPopup.h"

namespace nmQVUI {

class CXCoolBtn;

// The drop-down menu of a cool button: a press on the button's arrow closes it rather than
// opening it again.
class CQVContextMenuPopupExt : public CQVContextMenuPopup {
public:
    CQVContextMenuPopupExt(CXCoolBtn* button, QWidget* parent);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QPointer<CXCoolBtn> m_button;
};

// A push button split in two: the main part sends the button's command when released over
// it, and the arrow part (the rightmost pixels) opens a menu of further commands. Without
// menu commands the whole face is the main part.
class CXCoolBtn : public QToolButton {
public:
    static constexpr int kArrowWidth = 13;

    explicit CXCoolBtn(QWidget* parent = nullptr);
    ~CXCoolBtn() override;

    // Takes the place of the dialog's button of the id: the command goes to the handler with
    // that id. False when there is no such button.
    bool AttachToDlgItem(int controlId, QWidget* dialog, const QString& text);
    void AddMenuItem(int commandId, const QString& text);
    // Where commands go (queued, as a posted command); the id of the part or item chosen.
    void SetCommandHandler(std::function<void(int commandId)> handler)
    {
        m_onCommand = std::move(handler);
    }

    bool HasMenu() const { return !m_menuItems.empty(); }
    bool IsMenuShown() const { return m_menuShown; }
    bool IsPressed() const { return m_pressed; }
    bool IsDefault() const { return m_isDefault; }
    int GetCommandId() const { return m_commandId; }
    CQVContextMenuPopupExt* GetMenu() const { return m_menu; }
    // The arrow part, in the button's coordinates.
    QRect ArrowRect() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    friend class CQVContextMenuPopupExt;
    void ShowMenu();
    void PostCommand(int commandId);

    struct SMenuItem {
        int commandId;
        QString text;
    };
    bool m_pressed = false;
    bool m_tracking = false;
    bool m_hot = false;
    bool m_menuShown = false;
    bool m_isDefault = false;
    int m_commandId = 0;
    std::vector<SMenuItem> m_menuItems;
    QPointer<CQVContextMenuPopupExt> m_menu;
    std::function<void(int)> m_onCommand;
};

}  // namespace nmQVUI
