/*
 * Runs a dialog's one-time set-up before its first showing, and leaves opening help to a key
 * object that asks the dialog for its context each time.
 */
#include "ui/dialogs/CHelpDlg.h"

#include "ui/dialogs/CHelpKey.h"
#include "ui/dialogs/ProgramHelp.h"

namespace ywx {

CHelpDlg::CHelpDlg(QWidget* parent)
    : QDialog(parent), m_helpKey(new CHelpKey(this, [this] { return GetHelpContextId(); }))
{
}

int CHelpDlg::GetHelpContextId() const
{
    return kNoHelpContext;
}

void CHelpDlg::EnsureInitialized()
{
    if (m_initialized) {
        return;
    }
    // Set before the call, so a set-up step that shows the dialog cannot start it again.
    m_initialized = true;
    OnInitDialog();
}

void CHelpDlg::ShowHelp() const
{
    m_helpKey->OpenHelp();
}

void CHelpDlg::setVisible(bool visible)
{
    if (visible) {
        EnsureInitialized();
    }
    QDialog::setVisible(visible);
}

void CHelpDlg::OnInitDialog()
{
    OnInitControls();
}

}  // namespace ywx
