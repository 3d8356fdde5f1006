#pragma once

#include <QString>

namespace ywx {

// The program's own executable file; false, with out unchanged, when it is not known or is no
// file.
bool FindProgramExecutable(QString& out);

}  // namespace ywx
