/*
 * Sets up a new bar from its kind's button table and, for the Zoom and Groups bars, turns certain
 * commands into combo boxes. Those commands must already be in the profile, because MakeCombo
 * changes existing entries only.
 */
#include "ui/toolbars/CToolBarInit.h"

#include <QMenu>

#include "ui/toolbars/CQVExtToolBar.h"
#include "ui/toolbars/CToolCommandManager.h"

namespace nmQVUI::DataFilling {

namespace {
const QString kDummyText = QStringLiteral("ToolBarInit_Dummy");
}

void CToolBarInit::InitBar(ToolBar::CQVExtToolBar* bar)
{
    if (!m_info || !bar) {
        return;
    }
    bar->SetButtons(m_info->GetButtonIds(m_kind), m_info->GetButtonCount(m_kind), ProfileName());
    bar->m_visibleByDefault = m_info->IsVisibleByDefault(m_kind);
    bar->m_dockBarId = m_info->GetDockBarId(m_kind);
}

QString CToolBarInit::ProfileName() const
{
    return m_info ? m_info->GetProfileName() : QString();
}

QMenu* CToolBarInit::BuildDummyMenu()
{
    // Qt makes the popup a child of this menu and the command a child of the popup, so deleting
    // the menu frees all three.
    auto* menu = new QMenu();
    QMenu* popup = menu->addMenu(kDummyText);
    QAction* command = popup->addAction(kDummyText);
    command->setData(kDummyCommandId);
    return menu;
}

void CInitZoomToolbar::InitBar(ToolBar::CQVExtToolBar* bar)
{
    CToolBarInit::InitBar(bar);
    auto& profile = ToolBar::CToolCommandManager::Profile(ProfileName());
    profile.MakeCombo(kZoomCombo, true, true, kZoomWidth, kZoomWidth);
    profile.MakeCombo(kLevelCombo, false, true, kLevelWidth, kLevelWidth);
    if (bar) {
        // SetButtons made the widgets before MakeCombo changed the profile, so without this the
        // bar would still show what the old entries described.
        bar->RefreshButtons();
    }
}

void CInitGroupsToolbar::InitBar(ToolBar::CQVExtToolBar* bar)
{
    CToolBarInit::InitBar(bar);
    auto& profile = ToolBar::CToolCommandManager::Profile(ProfileName());
    profile.MakeCombo(kGroupsCombo, false, true, kGroupsWidth, kGroupsWidth);
    if (bar) {
        bar->RefreshButtons();
    }
}

}  // namespace nmQVUI::DataFilling
