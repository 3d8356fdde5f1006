/*
 * Asks Qt for the running program's path, which needs an application object, and reports whether
 * that path is a file.
 */
#include "ui/panels/ProgramExecutable.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace ywx {

bool FindProgramExecutable(QString& out)
{
    if (!QCoreApplication::instance()) {
        return false;
    }
    const QString path = QCoreApplication::applicationFilePath();
    if (path.isEmpty()) {
        return false;
    }
    out = path;
    return QFileInfo(path).isFile();
}

}  // namespace ywx
