/*
 * Returns a fixed name and the string literal that QV_VERSION expands to.
 */
#include "platform/Version.h"

namespace qvplatform {

QString ProgramName()
{
    return QStringLiteral("Quorvin Reader");
}

QString ProgramVersion()
{
    return QStringLiteral(QV_VERSION);
}

}  // namespace qvplatform
