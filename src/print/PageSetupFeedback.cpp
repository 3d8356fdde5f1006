/*
 * Tells the user of a refused value or key through an installed handler, or through Qt's message
 * box and beep when there is none. The handlers are function-local statics, so they are
 * constructed on first use, whatever the order in which other static objects start, and they begin
 * empty, which selects the default.
 */
#include "print/PageSetupFeedback.h"

#include <QApplication>
#include <QMessageBox>
#include <utility>

namespace ywx {

namespace {

PageSetupMessageHandler& MessageHandler()
{
    static PageSetupMessageHandler handler;
    return handler;
}

PageSetupBeepHandler& BeepHandler()
{
    static PageSetupBeepHandler handler;
    return handler;
}

}  // namespace

void ShowPageSetupMessage(QWidget* parent, const QString& text)
{
    if (MessageHandler()) {
        MessageHandler()(parent, text);
        return;
    }
    QMessageBox::warning(parent, QApplication::applicationDisplayName(), text, QMessageBox::Ok);
}

void PageSetupBeep()
{
    if (BeepHandler()) {
        BeepHandler()();
        return;
    }
    QApplication::beep();
}

void SetPageSetupMessageHandler(PageSetupMessageHandler handler)
{
    MessageHandler() = std::move(handler);
}

void SetPageSetupBeepHandler(PageSetupBeepHandler handler)
{
    BeepHandler() = std::move(handler);
}

}  // namespace ywx
