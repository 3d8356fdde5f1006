/*
 * Builds the report combo bar in a disabled state, so its owner enables the controls later.
 */
#include "panels/info/CRepComboDlg.h"

#include "ui/panels/CDisplayModeBtn.h"

namespace nmQVUI {

CRepComboDlg::CRepComboDlg(IComboBarOwner* owner, QWidget* parent)
    : CComboBarDlg(kComboId, owner, parent)
{
    setObjectName(QString::number(kDialogId));
}

CRepComboDlg* CreateReportComboBar(IComboBarOwner* panel, QWidget* panelWindow)
{
    auto* bar = new CRepComboDlg(panel, panelWindow);
    // Initialization comes first because the button and the combo are dereferenced right after it.
    bar->EnsureInitialized();
    bar->GetButton()->setEnabled(false);
    bar->GetCombo()->setEnabled(false);
    bar->show();
    return bar;
}

}  // namespace nmQVUI
