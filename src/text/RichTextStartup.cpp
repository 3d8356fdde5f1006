/*
 * Keeps a process-wide start state and the rich edit class name. Start-up stores the name before
 * the state, so a thread that sees the started state also finds the name set; shutdown frees the
 * calling thread's edits and then marks the state.
 */
#include "text/RichTextStartup.h"

#include <QMutex>
#include <QMutexLocker>
#include <atomic>

#include "text/ThreadAuxRichEdit.h"

namespace ywx {
namespace {

enum ERichTextState : int { kNeverStarted, kStarted, kShutDown };
std::atomic<int> g_state{kNeverStarted};

QMutex& ClassNameLock()
{
    static QMutex lock;
    return lock;
}

QString& ClassName()
{
    static QString name;
    return name;
}

}  // namespace

bool RichTextStartup(bool useRichEdit41)
{
    SetRichEditClassName(useRichEdit41 ? QStringLiteral("RICHEDIT50W")
                                       : QStringLiteral("RichEdit20W"));
    g_state.store(kStarted);
    return true;
}

void RichTextShutdown()
{
    FreeThreadAuxRichEdits();
    g_state.store(kShutDown);
}

bool IsRichTextStarted()
{
    return g_state.load() == kStarted;
}

bool IsRichTextAvailable()
{
    // True before the first start too; a new start after a shutdown makes it true again.
    return g_state.load() != kShutDown;
}

void SetRichEditClassName(const QString& name)
{
    QMutexLocker lock(&ClassNameLock());
    ClassName() = name;
}

QString GetRichEditClassName()
{
    QMutexLocker lock(&ClassNameLock());
    return ClassName();
}

}  // namespace ywx
