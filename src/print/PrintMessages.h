#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace ywx {

// The message boxes of the print dialogs, the text printer and the printing of linked
// documents. Tests set a handler that receives the texts in place of the boxes.
enum class EPrintMessageKind {
    kWarning,
    kError,
    kInformation,
};

void ShowPrintMessage(QWidget* parent, const QString& text, EPrintMessageKind kind);
// Null brings the message boxes back.
void SetPrintMessageHandler(
    std::function<void(const QString& text, EPrintMessageKind kind)> handler);

// Asks where a print to file goes (a PDF file); false when the user cancelled. Tests answer in
// place of the file dialog (null brings the dialog back).
bool AskPrintFileName(QWidget* parent, QString& path);
void SetPrintFileNameAsker(std::function<bool(QWidget* parent, QString& path)> asker);

}  // namespace ywx
