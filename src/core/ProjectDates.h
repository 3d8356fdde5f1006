#pragma once

#include <cstdint>

namespace ywx {

class XProject;

// A date a project shows (days since 1899-12-30): 0 its creation, 1 its last printing, 2 its
// last modification (1 and 2 only once their set flags are on), any other number today. False
// when there is none.
bool GetProjectDate(XProject& project, int32_t which, double& out);

}  // namespace ywx
