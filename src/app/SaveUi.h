#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace ywx {

struct FileDialogRequest;
struct STrackChangesWarningParams;

// The icons of the save flow's messages.
enum class ESaveMessageIcon { kError, kWarning, kQuestion, kInformation };
// The answers of the save flow's Yes, No and Cancel questions.
enum class ESaveAnswer { kYes, kNo, kCancel };

// What the save flow shows the user: the file dialog, its message boxes, its question and the
// track-changes warning. A member left empty takes the program's own dialog; tests put
// recorders and fake dialogs in their place.
struct SSaveUi {
    std::function<bool(FileDialogRequest& request)> runFileDialog;
    std::function<void(QWidget* owner, const QString& text, ESaveMessageIcon icon)> showMessage;
    std::function<ESaveAnswer(QWidget* owner, const QString& text)> askYesNoCancel;
    // False on Cancel; on OK backup receives whether a backup was chosen.
    std::function<bool(const STrackChangesWarningParams& params, bool& backup)> warnTrackChanges;
};

// Installs the handlers and answers those installed before.
SSaveUi SetSaveUi(SSaveUi ui);

bool RunSaveFileDialog(FileDialogRequest& request);
void ShowSaveMessage(QWidget* owner, const QString& text, ESaveMessageIcon icon);
ESaveAnswer AskSaveQuestion(QWidget* owner, const QString& text);
bool RunTrackChangesWarning(const STrackChangesWarningParams& params, bool& backup);

}  // namespace ywx
