#pragma once

namespace ywx {

// Installs the project, chart, persons and selection copies among the save filter's and the
// new-project code's services; once, at start-up.
void InstallCopyServices();

}  // namespace ywx
