#pragma once

#include <QSet>
#include <QString>

namespace ywx {

// The report keys of a project's list of hidden reports: the keys are separated by ";", and
// every non-empty key counts, the one after the last separator too.
inline QSet<QString> HiddenReportKeys(const QString& list)
{
    QSet<QString> keys;
    for (const QString& key : list.split(QChar(u';'), Qt::SkipEmptyParts)) {
        keys.insert(key);
    }
    return keys;
}

}  // namespace ywx
