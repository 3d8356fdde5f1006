/*
 * Reads and writes settings as registry strings, one subkey per section below the program's key in
 * the current user's root. Numbers pass through the same strings as decimal text, while the
 * installation's time stamp is a DWORD read from the local machine's root.
 */
#include "app/AppProfile.h"

#include "platform/settings/RegistryStore.h"

namespace ywx::AppProfile {

namespace {

QString SectionKey(const QString& section)
{
    return ProgramKey() + QLatin1Char('\\') + section;
}

}  // namespace

QString ProgramKey()
{
    return QStringLiteral("Software\\Drovannic\\Drovannic Quorvin Reader");
}

QString GetString(const QString& section, const QString& key, const QString& fallback)
{
    QString value;
    // The fallback stands in only for a failed read; a value that reads as empty is returned
    // empty.
    if (!qvplatform::ReadRegistryString(qvplatform::kRegCurrentUser, SectionKey(section), key,
                                        value)) {
        return fallback;
    }
    return value;
}

bool WriteString(const QString& section, const QString& key, const QString& value)
{
    return qvplatform::WriteRegistryString(qvplatform::kRegCurrentUser, SectionKey(section), key,
                                           value);
}

int GetInt(const QString& section, const QString& key, int fallback)
{
    QString text;
    if (!qvplatform::ReadRegistryString(qvplatform::kRegCurrentUser, SectionKey(section), key,
                                        text)) {
        return fallback;
    }
    bool ok = false;
    // Spaces around the number are allowed, but "12px" or a number too large for int gives the
    // fallback.
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : fallback;
}

bool WriteInt(const QString& section, const QString& key, int value)
{
    return WriteString(section, key, QString::number(value));
}

uint32_t GetInstallTimeStamp()
{
    const qvplatform::CRegistryLocation installation(
        qvplatform::kRegLocalMachine,
        QStringLiteral("SOFTWARE\\Drovannic\\Drovannic Quorvin Reader"));
    uint32_t stamp = 0;
    // A stored 0 looks the same to the caller as a failed read.
    return installation.ReadRegistryDword(QStringLiteral("TimeStamp"), stamp) == qvplatform::kRegOk
               ? stamp
               : 0;
}

}  // namespace ywx::AppProfile
