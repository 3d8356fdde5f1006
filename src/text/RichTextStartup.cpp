#include "text/RichTextStartup.h"

#include <QMutex>
#include <QMutexLocker>
#include <atomic>

#include "text/ThreadAuxRichEdit.h"

namespace ywx {
namespace {

std::atomic<bool> g_started{false};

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
    g_started.store(true);
    return true;
}

void RichTextShutdown()
{
    FreeThreadAuxRichEdits();
    g_started.store(false);
}

bool IsRichTextStarted()
{
    return g_started.load();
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
