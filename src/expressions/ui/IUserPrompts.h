#pragma once

#include <QMessageBox>

class QDialog;
class QWidget;

namespace ywx {

// Where the expression dialogs show their messages and run their modal dialogs. The texts may
// carry names from a file: they are shown as plain text. Tests answer in place of the user.
class IUserPrompts {
public:
    virtual ~IUserPrompts() = default;
    // A message box over parent; the button the user chose.
    virtual QMessageBox::StandardButton ShowMessage(QWidget* parent, const QString& text,
                                                    QMessageBox::StandardButtons buttons);
    // Runs the dialog modally; its result code.
    virtual int RunModal(QDialog& dialog);
};

// The prompts of the user at the screen.
IUserPrompts& ScreenPrompts();

}  // namespace ywx
