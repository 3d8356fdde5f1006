/*
 * Shows the messages of printing and asks for the file a print goes to. Both jobs first look for a
 * replacement function held in a function-local static; if one is set it answers and no dialog
 * opens, otherwise the message boxes or the file dialog are used.
 */
#include "print/PrintMessages.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>

#include "util/ui/FileDialogRunner.h"

namespace ywx {

namespace {

std::function<void(const QString&, EPrintMessageKind)>& Handler()
{
    static std::function<void(const QString&, EPrintMessageKind)> handler;
    return handler;
}

std::function<bool(QWidget*, QString&)>& Asker()
{
    static std::function<bool(QWidget*, QString&)> asker;
    return asker;
}

}  // namespace

void SetPrintFileNameAsker(std::function<bool(QWidget* parent, QString& path)> asker)
{
    Asker() = std::move(asker);
}

bool AskPrintFileName(QWidget* parent, QString& path)
{
    if (Asker()) {
        // A yes with an empty path counts as cancelled, the same rule as for the dialog below, so
        // a caller that gets true has a path.
        return Asker()(parent, path) && !path.isEmpty();
    }
    FileDialogRequest request;
    request.owner = parent;
    request.title = QCoreApplication::translate("PrintMessages", "Print to File");
    // Pairs of a name and a pattern, separated by "|" and closed by "||"; a translation must keep
    // this form.
    request.filter = QCoreApplication::translate("PrintMessages", "PDF Files (*.pdf)|*.pdf||");
    request.defaultExtension = QStringLiteral("pdf");
    request.dialogFlags = kOfnOverwritePrompt | kOfnHideReadOnly;
    if (!RunFileDialog(request)) {
        return false;
    }
    path = request.fileBuffer;
    return !path.isEmpty();
}

void SetPrintMessageHandler(
    std::function<void(const QString& text, EPrintMessageKind kind)> handler)
{
    Handler() = std::move(handler);
}

void ShowPrintMessage(QWidget* parent, const QString& text, EPrintMessageKind kind)
{
    if (Handler()) {
        // The handler receives neither parent nor title, just the text and the kind.
        Handler()(text, kind);
        return;
    }
    const QString title = QApplication::applicationDisplayName();
    switch (kind) {
        case EPrintMessageKind::kWarning:
            QMessageBox::warning(parent, title, text);
            break;
        case EPrintMessageKind::kError:
            QMessageBox::critical(parent, title, text);
            break;
        case EPrintMessageKind::kInformation:
            QMessageBox::information(parent, title, text);
            break;
    }
}

}  // namespace ywx
