#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "panels/tree/CTreeRows.h"

namespace ywx {

class XChPosition;

// The Tree panel's text for a spreadsheet: a header of "LEVEL n" entries (from the depth of the
// top record to deepestLevel + 1) joined by tabs, then one line per box of kinds 2 to 4, indented
// by depth - 1 tabs, its values joined by ", ". Tabs in a value become no-break spaces and line
// breaks spaces; lines end in CR LF. The boxes follow the outline, except that the boxes of the
// last co-box of a manager come after all its other subordinates.
QString BuildTreeExportText(XChPosition* top, const std::vector<int32_t>& fieldIds,
                            int32_t deepestLevel, const CTreeRows::TextReader& reader);

}  // namespace ywx
