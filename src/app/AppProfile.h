#pragma once

#include <QString>
#include <cstdint>

namespace ywx {

// The program's own profile: per-user sections under the program's key of the settings store,
// and the installation's read-only values. Everything read back is untrusted: callers clamp.
namespace AppProfile {

// The program's key below the user's and the installation's roots.
QString ProgramKey();

QString GetString(const QString& section, const QString& key, const QString& fallback = {});
bool WriteString(const QString& section, const QString& key, const QString& value);
// A whole decimal number; the fallback when the value is missing or no number.
int GetInt(const QString& section, const QString& key, int fallback);
bool WriteInt(const QString& section, const QString& key, int value);

// The installation's "TimeStamp"; 0 when missing or no 32-bit number.
uint32_t GetInstallTimeStamp();

}  // namespace AppProfile

}  // namespace ywx
