#pragma once

#include <QString>

namespace qvplatform {

// The program's name and version as shown by --version and the About box.
QString ProgramName();
QString ProgramVersion();

}  // namespace qvplatform
