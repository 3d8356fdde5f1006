/*
 * Supplies the Directory panel's bar, whose button click and ShowSubjectMenu share one path: focus
 * the owner's window if it names one, then return the menu's answer, or 0 without an owner.
 */
#include "ui/panels/CDirComboDlg.h"

namespace nmQVUI {

CDirComboDlg::CDirComboDlg(IComboBarOwner* owner, QWidget* parent)
    : CComboBarDlg(kComboId, owner, parent)
{
    setObjectName(QString::number(kDialogId));
}

int CDirComboDlg::ShowSubjectMenu()
{
    if (m_owner == nullptr) {
        return 0;
    }
    if (QWidget* list = m_owner->GetMenuFocusWindow()) {
        list->setFocus();
    }
    return m_owner->ShowDisplayModeMenu();
}

CDirComboDlg* CreateDirComboBar(IComboBarOwner* panel, QWidget* panelWindow)
{
    auto* bar = new CDirComboDlg(panel, panelWindow);
    bar->show();
    return bar;
}

}  // namespace nmQVUI
