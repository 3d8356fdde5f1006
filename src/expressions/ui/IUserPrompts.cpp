/*
 * Shows message boxes and runs dialogs through virtual methods, with one shared instance created
 * on first use for the real screen.
 */
#include "expressions/ui/IUserPrompts.h"

#include <QApplication>
#include <QDialog>

namespace ywx {

QMessageBox::StandardButton IUserPrompts::ShowMessage(QWidget* parent, const QString& text,
                                                      QMessageBox::StandardButtons buttons)
{
    QMessageBox box(parent);
    box.setWindowTitle(QApplication::applicationDisplayName());
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    box.setStandardButtons(buttons);
    // Offering Yes makes the message a question; any other choice of buttons shows it as a
    // warning.
    box.setIcon(buttons.testFlag(QMessageBox::Yes) ? QMessageBox::Question : QMessageBox::Warning);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

int IUserPrompts::RunModal(QDialog& dialog)
{
    return dialog.exec();
}

IUserPrompts& ScreenPrompts()
{
    static IUserPrompts prompts;
    return prompts;
}

}  // namespace ywx
