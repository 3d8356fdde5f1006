#pragma once

#include <vector>

class QMenu;

namespace ywx {

// Tidies a context menu before it shows: disabled commands go unless their id (the action's
// data) is in keep, submenus left empty go, and so do separators that would stand after
// another separator, at the top after removed commands, or at the end. Submenus are pruned with
// the same list. Answers whether anything remains; a missing menu counts as not empty.
bool PruneContextMenu(QMenu* menu, const std::vector<int>& keep = {});

}  // namespace ywx
