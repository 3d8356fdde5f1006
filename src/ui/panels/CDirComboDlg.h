#pragma once

#include "ui/panels/CComboBarDlg.h"
#include "ui/panels/ISubjectMenuPicker.h"

namespace nmQVUI {

// The Directory panel's bar: its list of entries and the display-mode button.
class CDirComboDlg : public CComboBarDlg, public ISubjectMenuPicker {
public:
    static constexpr int kDialogId = 12643;
    static constexpr int kComboId = 12801;

    CDirComboDlg(IComboBarOwner* owner, QWidget* parent);

    // Focuses the panel's list, then shows the panel's display-mode menu.
    int ShowSubjectMenu() override;

protected:
    void OnDisplayModeButton() override { ShowSubjectMenu(); }
};

// Makes the Directory panel's bar as a child of the panel window and shows it.
CDirComboDlg* CreateDirComboBar(IComboBarOwner* panel, QWidget* panelWindow);

}  // namespace nmQVUI
