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
    // What's This mode, entered from the caption's "?" while this window is active, opens the
    // help topic in its place.
    if (event->type() == QEvent::EnterWhatsThisMode && watched == m_window) {
        if (QWhatsThis::inWhatsThisMode()) {
            QWhatsThis::leaveWhatsThisMode();
        }
        OpenHelp();
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace ywx
