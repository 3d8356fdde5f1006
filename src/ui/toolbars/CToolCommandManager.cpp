/*
 * Keeps one table of command descriptions per profile name, filled from ribbon trees and looked up
 * by command id. UpdateFromTree flattens a tree into the table, and MakeCombo alters an entry
 * already there, so the filling has to come first.
 */
#include "ui/toolbars/CToolCommandManager.h"

#include <map>
#include <vector>

#include "ui/ribbon/CRibbonNode.h"

namespace nmQVUI::ToolBar {

// The first request for a name creates an empty table. A std::map does not move its elements, so
// the returned reference stays good when other profiles are added.
CToolCommandManager& CToolCommandManager::Profile(const QString& profileName)
{
    static std::map<QString, CToolCommandManager> profiles;
    return profiles[profileName];
}

void CToolCommandManager::UpdateFromTree(const Ribbons::CRibbonNode& root, bool keepExisting)
{
    using Ribbons::CRibbonNode;
    // The tree comes from a resource of ours, but its depth is still walked without recursion.
    std::vector<const CRibbonNode*> pending{&root};
    while (!pending.empty()) {
        const CRibbonNode* node = pending.back();
        pending.pop_back();
        // Pushed backwards so that the stack yields children in their own order. That order
        // settles duplicate ids: the first node wins with keepExisting, the last one without.
        for (auto it = node->Children().rbegin(); it != node->Children().rend(); ++it) {
            pending.push_back(it->get());
        }
        const int id = node->GetEffectiveId();
        const bool isCommand = node->GetKind() == CRibbonNode::EKind::kCommand ||
                               node->GetKind() == CRibbonNode::EKind::kRibbonNode ||
                               node->GetKind() == CRibbonNode::EKind::kCombo;
        // Only this node's entry is skipped; its children are pushed already, so commands below a
        // mere container are still reached.
        if (id <= 0 || !isCommand) {
            continue;
        }
        if (keepExisting && m_commands.count(id) != 0) {
            continue;
        }
        SToolCommand command;
        command.text =
            !node->m_textInToolbar.isEmpty() ? node->m_textInToolbar : node->m_textInMenu;
        // "&Open" becomes "Open", and a command without a screen tip title uses this stripped text
        // as its tip.
        command.text.remove(QLatin1Char('&'));
        if (node->m_screenTip) {
            command.tip = node->m_screenTip->title;
        }
        if (command.tip.isEmpty()) {
            command.tip = command.text;
        }
        // Index 0 counts as a picture; only a negative small image gives way to the large one.
        command.pictureId = node->m_smallImage >= 0 ? node->m_smallImage : node->m_largeImage;
        if (node->GetKind() == CRibbonNode::EKind::kCombo) {
            command.combo = true;
            command.editable = !node->HasFlag(CRibbonNode::kFlagReadOnly);
            command.resizable = node->HasFlag(CRibbonNode::kFlagResizable);
            command.textFieldWidth = node->m_textFieldWidth;
            command.dropDownWidth = node->m_dropDownWidth;
        }
        m_commands[id] = command;
    }
}

SToolCommand* CToolCommandManager::Find(int commandId)
{
    const auto it = m_commands.find(commandId);
    return it == m_commands.end() ? nullptr : &it->second;
}

const SToolCommand* CToolCommandManager::Find(int commandId) const
{
    const auto it = m_commands.find(commandId);
    return it == m_commands.end() ? nullptr : &it->second;
}

// A command that is not registered yet is not created: the call changes nothing and returns false.
bool CToolCommandManager::MakeCombo(int commandId, bool editable, bool resizable,
                                    int textFieldWidth, int dropDownWidth)
{
    SToolCommand* command = Find(commandId);
    if (!command) {
        return false;
    }
    command->combo = true;
    command->editable = editable;
    command->resizable = resizable;
    command->textFieldWidth = textFieldWidth;
    command->dropDownWidth = dropDownWidth;
    return true;
}

}  // namespace nmQVUI::ToolBar
