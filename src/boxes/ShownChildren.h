#pragma once

#include <vector>

#include "core/XPtr.h"

namespace ywx {

class XChPosition;

// The child positions a chart shows below a position, in model order: its assistants group
// first when the position lists one, then its listed children. A position's child listing
// leaves the assistants group out, yet the box tree and its layout need it as the first child
// of the manager's box (the layout takes it as the manager's companion).
std::vector<XPtr<XChPosition>> ShownChildPositions(XChPosition* position);

// The same positions handed one at a time to visit, in the same order, without a list; each
// is held for the time of its call.
using ShownChildVisitFn = void (*)(XChPosition* child, void* context);
void ForEachShownChildPosition(XChPosition* position, ShownChildVisitFn visit, void* context);

}  // namespace ywx
