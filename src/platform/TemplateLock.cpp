#include "platform/TemplateLock.h"

#include <QDir>
#include <QStandardPaths>

namespace qvplatform {

CTemplateLock::CTemplateLock(const QString& path) : m_file(std::make_unique<QLockFile>(path))
{
    // A lock whose holder died is taken over once it is this old; previews read for seconds.
    m_file->setStaleLockTime(60 * 1000);
}

CTemplateLock::~CTemplateLock() = default;

QString CTemplateLock::DefaultPath()
{
    // The user's runtime folder when the session has one; else a folder of the user's home,
    // never a shared one where another user could plant the file.
    QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty()) {
        folder = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    }
    if (folder.isEmpty()) {
        folder = QDir::homePath();
    }
    QDir().mkpath(folder);
    return QDir(folder).filePath(QStringLiteral("QV_TemplateReadingMutex.lock"));
}

bool CTemplateLock::Lock(int timeoutMs)
{
    return m_file->tryLock(timeoutMs < 0 ? -1 : timeoutMs);
}

void CTemplateLock::Unlock()
{
    if (m_file->isLocked()) {
        m_file->unlock();
    }
}

bool CTemplateLock::IsLocked() const
{
    return m_file->isLocked();
}

}  // namespace qvplatform
