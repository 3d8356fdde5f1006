#pragma once

namespace ywx {

class CDataUnknown;

// Whether the group's style sets its group flag (field 4 of its group style). Read by the groups
// combo, the criteria code and the main frame as well as by the project's upkeep.
bool GetExpGroupStyleFlag(CDataUnknown& group);

}  // namespace ywx
