#pragma once

#include "ui/panels/CComboBarDlg.h"

namespace nmQVUI {

// The Reports panel's bar: the chart's reports and the display-mode button.
class CRepComboDlg : public CComboBarDlg {
public:
    static constexpr int kDialogId = 12644;
    static constexpr int kComboId = 12806;

    CRepComboDlg(IComboBarOwner* owner, QWidget* parent);

    // Where the panel opens its display-mode menu.
    QPoint GetDisplayModeMenuPoint() const { return GetMenuPoint(); }
};

// Makes the Reports panel's bar as a child of the panel window, its controls disabled, and
// shows it.
CRepComboDlg* CreateReportComboBar(IComboBarOwner* panel, QWidget* panelWindow);

}  // namespace nmQVUI
