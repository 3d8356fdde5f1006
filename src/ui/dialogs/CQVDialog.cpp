/*
 * Adds a remembered place to the help dialog: it is restored during the one-time set-up and saved
 * on each change from visible to hidden.
 */
#include "ui/dialogs/CQVDialog.h"

#include "ui/dialogs/WindowPlacement.h"

namespace ywx {

CQVDialog::CQVDialog(QWidget* parent) : CHelpDlg(parent)
{
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

CQVDialog::CQVDialog(QWidget* parent, const QString& placementKey)
    : CHelpDlg(parent), m_placementKey(placementKey), m_showContextHelp(true)
{
    setWindowFlag(Qt::WindowContextHelpButtonHint, true);
}

void CQVDialog::OnInitDialog()
{
    CHelpDlg::OnInitDialog();
    // Comes after the base call, which runs OnInitControls, so sizes set there do not override the
    // restored place.
    if (!m_placementKey.isEmpty()) {
        RestoreWindowPlacement(*this, QString::fromLatin1(kResizableDialogs), m_placementKey);
    }
}

void CQVDialog::setVisible(bool visible)
{
    // Closing, by any road, keeps the place the dialog had.
    if (!visible && isVisible() && !m_placementKey.isEmpty()) {
        // Saved before the base call, while the window is still showing.
        SaveWindowPlacement(*this, QString::fromLatin1(kResizableDialogs), m_placementKey);
    }
    CHelpDlg::setVisible(visible);
}

}  // namespace ywx
