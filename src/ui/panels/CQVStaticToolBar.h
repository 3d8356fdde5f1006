#pragma once

#include <QToolBar>
#include <functional>

namespace nmQVUI::ToolBar {

// A tool bar the keyboard can walk: Left and Right move a highlight over its buttons, Space
// runs the highlighted button's command.
class CQVStaticToolBar : public QToolBar {
public:
    explicit CQVStaticToolBar(QWidget* parent = nullptr);

    // The highlighted button: -1 until the bar first has the focus.
    int GetKeyboardButton() const { return m_keyboardButton; }
    // Moves the highlight by delta, wrapping round the buttons; answers the new index. A bar
    // without buttons keeps its index.
    virtual int MoveKeyboardButton(int delta);
    // Removes the button at the index; false, changing nothing, for an index of no button.
    bool RemoveButton(int index);
    int ButtonCount() const { return static_cast<int>(actions().size()); }

    // A button for a panel's command: the text, the command as the action's data and the
    // command's string as the tip; a click calls run with the command.
    QAction* AddCommand(int command, const QString& text, const std::function<void(int)>& run);
    // The button of a command; null when the bar has none.
    QAction* FindCommand(int command) const;

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void SetHot(int index, bool hot);

    int m_keyboardButton = -1;
};

}  // namespace nmQVUI::ToolBar
