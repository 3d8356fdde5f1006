/*
 * Shows the save flow's dialogs, or hands each request to a replacement handler when one is
 * installed. One SSaveUi is shared by the whole process; SetSaveUi swaps it, and the four
 * functions after it look it up anew on each call, so a swap takes effect from the next request.
 * An empty handler falls back on its own, so one dialog can be replaced while the others stay
 * real.
 */
#include "app/SaveUi.h"

#include <QApplication>
#include <QMessageBox>
#include <utility>

#include "app/TrackChangesBackup.h"
#include "util/ui/FileDialogRunner.h"

namespace ywx {

namespace {

SSaveUi& InstalledSaveUi()
{
    static SSaveUi ui;
    return ui;
}

QMessageBox::Icon BoxIcon(ESaveMessageIcon icon)
{
    switch (icon) {
        case ESaveMessageIcon::kError:
            return QMessageBox::Critical;
        case ESaveMessageIcon::kWarning:
            return QMessageBox::Warning;
        case ESaveMessageIcon::kQuestion:
            return QMessageBox::Question;
        case ESaveMessageIcon::kInformation:
            // Leaves the switch for the return below, which also serves a value outside the
            // enumeration.
            break;
    }
    return QMessageBox::Information;
}

}  // namespace

SSaveUi SetSaveUi(SSaveUi ui)
{
    // The old set goes back to the caller, who can install it again to undo the change.
    return std::exchange(InstalledSaveUi(), std::move(ui));
}

bool RunSaveFileDialog(FileDialogRequest& request)
{
    const SSaveUi& ui = InstalledSaveUi();
    return ui.runFileDialog ? ui.runFileDialog(request) : RunFileDialog(request);
}

void ShowSaveMessage(QWidget* owner, const QString& text, ESaveMessageIcon icon)
{
    const SSaveUi& ui = InstalledSaveUi();
    if (ui.showMessage) {
        ui.showMessage(owner, text, icon);
        return;
    }
    QMessageBox box(BoxIcon(icon), QApplication::applicationDisplayName(), text, QMessageBox::Ok,
                    owner);
    box.exec();
}

ESaveAnswer AskSaveQuestion(QWidget* owner, const QString& text)
{
    const SSaveUi& ui = InstalledSaveUi();
    if (ui.askYesNoCancel) {
        return ui.askYesNoCancel(owner, text);
    }
    QMessageBox box(QMessageBox::Question, QApplication::applicationDisplayName(), text,
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, owner);
    switch (box.exec()) {
        case QMessageBox::Yes:
            return ESaveAnswer::kYes;
        case QMessageBox::No:
            return ESaveAnswer::kNo;
        // Closing the box or pressing Escape counts as Cancel.
        default:
            return ESaveAnswer::kCancel;
    }
}

bool RunTrackChangesWarning(const STrackChangesWarningParams& params, bool& backup)
{
    const SSaveUi& ui = InstalledSaveUi();
    if (ui.warnTrackChanges) {
        return ui.warnTrackChanges(params, backup);
    }
    CTrackChangesWarningDlg dialog(params);
    // On Cancel backup keeps the value the caller gave it.
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    backup = dialog.IsBackupChosen();
    return true;
}

}  // namespace ywx
