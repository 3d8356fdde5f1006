#pragma once

#include <QString>
#include <map>

namespace nmQVUI::Ribbons {
class CRibbonNode;
}

namespace nmQVUI::ToolBar {

// What a toolbar shows for one command.
struct SToolCommand {
    QString text;
    QString tip;
    int pictureId = -1;
    // A combo box in place of a button.
    bool combo = false;
    bool editable = true;
    bool resizable = false;
    int textFieldWidth = 0;
    int dropDownWidth = 0;
};

// The commands of the classic toolbars, one profile per program: their texts, tips and
// pictures, and which of them are combo boxes. Filled from the ribbon's command tree.
class CToolCommandManager {
public:
    // The manager of the profile, made on first use and kept for the process.
    static CToolCommandManager& Profile(const QString& profileName);

    // Takes every command of the tree that has an id; a command already known keeps what it
    // has when keepExisting is set.
    void UpdateFromTree(const Ribbons::CRibbonNode& root, bool keepExisting);
    // Null for a command the profile does not know.
    SToolCommand* Find(int commandId);
    const SToolCommand* Find(int commandId) const;
    void Set(int commandId, const SToolCommand& command) { m_commands[commandId] = command; }
    void Clear() { m_commands.clear(); }
    size_t Count() const { return m_commands.size(); }

    // Makes a known command a combo box; false (and nothing changed) for an unknown one.
    bool MakeCombo(int commandId, bool editable, bool resizable, int textFieldWidth,
                   int dropDownWidth);

private:
    std::map<int, SToolCommand> m_commands;
};

}  // namespace nmQVUI::ToolBar
