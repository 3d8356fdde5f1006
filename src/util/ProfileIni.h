#pragma once

#include <QString>

namespace ywx {

// Reading and writing one value of an INI file by the Windows profile rules: section and key
// names compare without case, the first match wins, values are trimmed and taken as they stand
// (no escapes, no quoting), at most 1023 characters. A missing file, or one over 1 MiB, reads as
// empty and gives defaultValue.
QString ReadProfileString(const QString& path, const QString& section, const QString& key,
                          const QString& defaultValue = QString());
// Replaces the key's first occurrence in the section, or adds it (and the section); the rest of
// the file stays as it was. False when the file cannot be read or written.
bool WriteProfileString(const QString& path, const QString& section, const QString& key,
                        const QString& value);

}  // namespace ywx
