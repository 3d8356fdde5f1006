#pragma once

#include <utility>
#include <vector>

#include "core/XObj.h"

namespace ywx {

// Objects being replaced, each with the object that takes its place (null when it is removed
// without a replacement), in the order the caller gives them; the first entry names the
// object the change is about.
using CReferenceMap = std::vector<std::pair<XObj*, XObj*>>;

}  // namespace ywx
