#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace ywx {

// How the page setup dialogs tell the user of a refused value: a message box with OK, and a
// beep for a refused key. Tests install their own handlers to watch them without a modal loop.
using PageSetupMessageHandler = std::function<void(QWidget* parent, const QString& text)>;
using PageSetupBeepHandler = std::function<void()>;

void ShowPageSetupMessage(QWidget* parent, const QString& text);
void PageSetupBeep();

// An empty handler restores the default.
void SetPageSetupMessageHandler(PageSetupMessageHandler handler);
void SetPageSetupBeepHandler(PageSetupBeepHandler handler);

}  // namespace ywx
