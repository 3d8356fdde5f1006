/*
 * Runs the modal file dialogs from a single request structure that carries the inputs in and the
 * answers out. RunFileDialog and RunOpenFileDialog differ only in the mode they hand to RunDialog,
 * which builds the fitting dialog class, applies folder, filter, title and preview, shows it and
 * copies the results back. RunApplyTemplateDialog is a ready-made request on top of that, and
 * RunZoomDialog wraps a separate scale dialog. Results are copied only after the user accepts, and
 * the folder memory is keyed by the folder kind in the request flags.
 */
#include "util/ui/FileDialogRunner.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <memory>

#include "print/filedlg/COpenPictureDialog.h"
#include "print/filedlg/CQVFileDialog.h"
#include "print/filedlg/CSaveTypeDialog.h"
#include "print/filedlg/FileDialogIds.h"
#include "ui/dialogs/CScaleDialog.h"
#include "util/StringTable.h"
#include "util/UserFolders.h"
#include "util/ui/CChartPreview.h"

namespace ywx {

namespace {

// The "Apply Design Template" dialog.
constexpr int kStrTemplateFilter = 12470;
constexpr int kStrApplyTemplateTitle = 12471;
constexpr uint32_t kApplyTemplateDialogFlags =
    kOfnFileMustExist | kOfnPathMustExist | kOfnHideReadOnly;
constexpr uint32_t kApplyTemplateRequestFlags = kFolderCharts | kDlgAllowPreview;
constexpr int kApplyTemplateBufferLength = 260;
// Zero is passed on as an id of its own; only -1 would keep the dialog's own help id.
constexpr int kApplyTemplateHelpId = 0;

// What the toolkit's dialog does for the common-dialog flags it has a counterpart of.
QFileDialog::Options OptionsOfDialogFlags(uint32_t flags, bool open)
{
    QFileDialog::Options options;
    // Qt asks before overwriting unless told not to, so the test is inverted: a save request
    // without kOfnOverwritePrompt has to switch the question off.
    if (!open && (flags & kOfnOverwritePrompt) == 0) {
        options |= QFileDialog::DontConfirmOverwrite;
    }
    if ((flags & kOfnNoDereferenceLinks) != 0) {
        options |= QFileDialog::DontResolveSymlinks;
    }
    return options;
}

// Save choices count only in save mode and the picture bits only in open mode; whatever is left
// gets the plain dialog. Kind 5 (binary 101) shares bit 0x4 with the picture mask and opens the
// picture dialog, while kind 1 shares no bit and does not.
std::unique_ptr<CQVFileDialog> MakeFileDialog(const FileDialogRequest& request, bool open,
                                              const QString& filter)
{
    const QFileDialog::Options options = OptionsOfDialogFlags(request.dialogFlags, open);
    const int flags = static_cast<int>(request.requestFlags);
    if (!open && (request.requestFlags & kDlgSaveChoices) != 0) {
        auto dialog = std::make_unique<CSaveTypeDialog>(
            request.defaultExtension, request.fileBuffer, options, filter, request.owner, flags);
        if (request.saveTypeSource != nullptr) {
            dialog->SetSaveTypeMgr(request.saveTypeSource);
        }
        return dialog;
    }
    if (open && (request.requestFlags & kRequestPictureDialogMask) != 0) {
        return std::make_unique<COpenPictureDialog>(request.defaultExtension, request.fileBuffer,
                                                    options, filter, request.owner, flags);
    }
    return std::make_unique<CQVFileDialog>(open, request.defaultExtension, request.fileBuffer,
                                           options, filter, request.owner, flags);
}

// The text cut to fit a buffer of the length with its terminating zero, never between the two
// halves of a surrogate pair.
QString FitToBuffer(const QString& text, int bufferLength)
{
    // One character is kept back for the terminating zero, so a length of 260 leaves 259.
    const qsizetype room = std::max(0, bufferLength - 1);
    if (text.size() <= room) {
        return text;
    }
    qsizetype cut = room;
    // With a length of 4 the room is 3; if the third unit is the first half of a pair, the cut
    // moves back to 2 and the whole pair is dropped.
    if (cut > 0 && text.at(cut - 1).isHighSurrogate()) {
        --cut;
    }
    return text.left(cut);
}

void UpdateOwnerWindow(QWidget* owner)
{
    QWidget* top = owner != nullptr ? owner->window() : nullptr;
    if (top != nullptr && top->isVisible()) {
        // repaint draws at once instead of queueing, so the area the dialog covered is redrawn
        // before the caller goes on.
        top->repaint();
    }
}

// Shows at most one dialog and returns true only when it was accepted. On cancel the request keeps
// its initial file name, or an empty one if that name could not be shown.
bool RunDialog(FileDialogRequest& request, bool open)
{
    // No room for even the terminating zero: the dialog could not hand anything back.
    if (request.bufferLength < 1) {
        return false;
    }
    // The list is kept beside the joined text because filterIndex is looked up in it below.
    const QStringList filters = NameFiltersOfRequestFilter(request.filter);
    const QString filter = filters.join(QStringLiteral(";;"));
    const int kind = static_cast<int>(request.requestFlags & kFolderKindMask);
    bool confirmed = false;
    // The second pass exists only for a name cleared in the first; an empty name passes the check,
    // so the dialog then appears. Once a dialog has been shown, the break at the end leaves the
    // loop whatever the answer.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!IsShowableInitialName(request.fileBuffer)) {
            // The dialog refuses a name it cannot show; it opens once more without one.
            if (attempt == 0) {
                request.fileBuffer.clear();
                continue;
            }
            break;
        }
        const std::unique_ptr<CQVFileDialog> dialog = MakeFileDialog(request, open, filter);

        QString folder = request.initialFolder;
        // A folder given by the caller wins over the remembered one. With neither, the dialog
        // keeps its own starting directory.
        if (folder.isEmpty() && kind != kFolderNone) {
            CQVFileDialog::GetRememberedFolder(kind, folder);
        }
        if (!folder.isEmpty()) {
            dialog->setDirectory(folder);
            // The name stays the one given, now in that folder.
            if (!request.fileBuffer.isEmpty()) {
                dialog->selectFile(request.fileBuffer);
            }
        }
        // The index counts from 1, so 2 selects filters.at(1). An index outside the list is
        // ignored and the dialog's own selection stands.
        if (request.filterIndex >= 1 && request.filterIndex <= filters.size()) {
            dialog->selectNameFilter(filters.at(request.filterIndex - 1));
        }
        if (!request.title.isEmpty()) {
            dialog->setWindowTitle(request.title);
        }
        if (request.preview != nullptr) {
            dialog->SetPreview(request.preview);
        }
        if (!request.okCaption.isEmpty()) {
            dialog->SetOkCaption(request.okCaption);
        }
        dialog->SetHelpId(request.helpId);

        if (dialog->exec() == QDialog::Accepted) {
            request.fileBuffer = FitToBuffer(dialog->GetResultPath(), request.bufferLength);
            request.chosenFilter = dialog->GetFilterIndex();
            request.chosenOption = dialog->GetSaveChoice();
            // A link is no file of a folder: nothing is remembered for it.
            if (dialog->ShouldRememberFolder() && !dialog->IsLinkChosen() && kind != kFolderNone) {
                CQVFileDialog::SaveRememberedFolder(
                    kind, CQVFileDialog::FolderOfPath(request.fileBuffer));
            }
            confirmed = true;
        }
        break;
    }
    // The owner is repainted after a cancel too.
    UpdateOwnerWindow(request.owner);
    return confirmed;
}

}  // namespace

// Turns "Charts (*.abc)|*.abc;*.xyz||" into the single entry "Charts (*.abc *.xyz)". The split
// gives two filled parts and two empty ones, and the empty name of the second pair ends the list.
QStringList NameFiltersOfRequestFilter(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    // Parts are taken in pairs, so a last name without a pattern part is left out.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString name = parts.at(i).trimmed();
        if (name.isEmpty()) {
            break;
        }
        QStringList patterns;
        for (const QString& pattern : parts.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString trimmed = pattern.trimmed();
            if (!trimmed.isEmpty()) {
                // "*.*" takes every file, as it always has, not only names with a dot.
                patterns << (trimmed == QStringLiteral("*.*") ? QStringLiteral("*") : trimmed);
            }
        }
        // A type whose pattern part is blank accepts every file instead of none.
        if (patterns.isEmpty()) {
            patterns << QStringLiteral("*");
        }
        // The dialog filters by the patterns in a name's last brackets: the request's patterns
        // take their place.
        const qsizetype bracket = name.lastIndexOf(QLatin1Char('('));
        // Brackets at position 0 are the whole name and stay, since cutting them would leave the
        // type without a name.
        if (bracket > 0 && name.endsWith(QLatin1Char(')'))) {
            name = name.left(bracket).trimmed();
        }
        // Both values go into one arg call, so a "%2" inside the name is not taken for the place
        // of the patterns.
        filters << QStringLiteral("%1 (%2)").arg(name, patterns.join(QLatin1Char(' ')));
    }
    return filters;
}

bool IsShowableInitialName(const QString& name)
{
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) {
            return false;
        }
        if (c.isHighSurrogate()) {
            if (i + 1 >= name.size() || !name.at(i + 1).isLowSurrogate()) {
                return false;
            }
            // Steps over the second half of a valid pair, which the next turn would otherwise
            // reject as a lone low surrogate.
            ++i;
        } else if (c.isLowSurrogate()) {
            return false;
        }
    }
    return true;
}

bool RunFileDialog(FileDialogRequest& request)
{
    return RunDialog(request, false);
}

bool RunOpenFileDialog(FileDialogRequest& request)
{
    return RunDialog(request, true);
}

bool RunApplyTemplateDialog(QWidget* owner, XChartApp* application, QString& path)
{
    // Declared here because the request holds only a pointer to it; it has to outlive the dialog
    // run below.
    CChartPreview preview(application);
    QString folder;
    GetTemplatesFolder(folder, true);

    FileDialogRequest request;
    request.owner = owner;
    request.dialogFlags = kApplyTemplateDialogFlags;
    request.requestFlags = kApplyTemplateRequestFlags;
    // Should this come back empty, RunDialog starts in the folder remembered for the request's
    // folder kind.
    request.initialFolder = folder;
    request.title = LoadResString(kStrApplyTemplateTitle);
    request.filter = LoadResString(kStrTemplateFilter);
    request.bufferLength = kApplyTemplateBufferLength;
    request.preview = &preview;
    request.helpId = kApplyTemplateHelpId;
    const bool confirmed = RunOpenFileDialog(request);
    // Assigned on cancel as well: the request began with an empty file name, so the caller's old
    // path is replaced by an empty one.
    path = request.fileBuffer;
    return confirmed;
}

bool RunZoomDialog(QWidget* view, IScaleProvider& provider, int& zoom)
{
    CScaleDialog dialog(provider, view);
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    // Written only after OK, so the caller's value survives a cancel.
    zoom = dialog.GetZoom();
    return true;
}

}  // namespace ywx
