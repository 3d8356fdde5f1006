#include "print/PrintMessages.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileDialog>
#include <QMessageBox>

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
        return Asker()(parent, path) && !path.isEmpty();
    }
    path = QFileDialog::getSaveFileName(
        parent, QCoreApplication::translate("PrintMessages", "Print to File"), QString(),
        QCoreApplication::translate("PrintMessages", "PDF Files (*.pdf)"));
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
