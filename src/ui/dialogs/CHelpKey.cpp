#include "ui/dialogs/CHelpKey.h"

#include <QEvent>
#include <QKeySequence>
#include <QShortcut>
#include <QWhatsThis>
#include <QWidget>

#include "ui/dialogs/ProgramHelp.h"

namespace ywx {

CHelpKey::CHelpKey(QWidget* window, ContextFn context)
    : QObject(window), m_window(window), m_context(std::move(context))
{
    auto* shortcut = new QShortcut(QKeySequence::HelpContents, window);
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, [this] { OpenHelp(); });
    window->installEventFilter(this);
}

void CHelpKey::OpenHelp() const
{
    const int context = m_context ? m_context() : kNoHelpContext;
    ShowProgramHelp(HelpContextOrDefault(context), kHelpShowContext);
}

bool CHelpKey::eventFilter(QObject* watched, QEvent* event)
{
    // The caption's "?" asks for What's This mode; the help topic serves in its place.
    if (watched == m_window && event->type() == QEvent::EnterWhatsThisMode) {
        if (QWhatsThis::inWhatsThisMode()) {
            QWhatsThis::leaveWhatsThisMode();
        }
        OpenHelp();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace ywx
