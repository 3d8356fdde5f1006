#pragma once

#include <QMenu>
#include <QPointer>
#include <functional>
#include <span>

namespace nmQVUI {

// One entry of a menu description: a command with its text, or a separator (command 0).
struct SQVMenuEntry {
    int commandId = 0;
    const char* text = nullptr;
};

// The popup of the program's context menus. A popup is made for each showing; the chosen
// command goes to the owner's command handler. Items carry the object name "id" + command id.
class CQVContextMenuPopup : public QMenu {
public:
    static constexpr int kSeparatorCommand = 0;

    explicit CQVContextMenuPopup(QWidget* parent = nullptr);

    // Fills the popup for the owner from a menu description (texts are translated); false
    // without an owner. Commands reach the handler, queued, as a posted command would.
    bool LoadForWindow(QWidget* owner, std::span<const SQVMenuEntry> entries);
    void SetCommandHandler(std::function<void(int commandId)> handler)
    {
        m_onCommand = std::move(handler);
    }

    // Removes the item with the command id (byCommand) or at the position; false when there is
    // no such item, and the menu is left as it was.
    bool RemoveItem(int idOrPosition, bool byCommand);
    // Sets or clears the radio mark (radio) or the check mark of the item; nothing when there is
    // no such item.
    void SetItemMark(int idOrPosition, bool on, bool radio, bool byCommand);

    // The item with the command id, or null.
    QAction* FindCommand(int commandId) const;
    // The position of the item with the command id, or -1.
    int FindCommandPosition(int commandId) const;
    static int CommandOf(const QAction* action);

private:
    QAction* ItemAt(int idOrPosition, bool byCommand) const;

    QPointer<QWidget> m_owner;
    std::function<void(int)> m_onCommand;
};

}  // namespace nmQVUI
