#pragma once

#include <cstdint>

#include "storage/copy/CMarkedCopy.h"

namespace ywx {

class CProject;

// Copies into its target project what a whole-project save of the source would write: the
// project's properties and every object that the project and its root lists reach. Objects
// that nothing reaches stay behind.
class CProjectCopy : public CMarkedCopy {
public:
    explicit CProjectCopy(CProject& target);

    // 0, or -5 when the source is no project with a root to mark from. The source's marks are
    // taken back before it returns.
    int32_t CopyFromProject(CProject& source);
};

}  // namespace ywx
