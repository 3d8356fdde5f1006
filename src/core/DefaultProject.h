#pragma once

#include <cstdint>

#include "core/XPtr.h"

namespace ywx {

class CProject;
class XIFHolder;

// Results of making a project.
constexpr int32_t kNewProjectBadArguments = -2;
constexpr int32_t kNewProjectNotMade = -6;
// What a request for content answers while the default content cannot be built yet.
constexpr int32_t kNewProjectContentMissing = -4;

// A new project for the application's services, attached and with undo enabled. out receives
// it, or nothing when the status is a failure. Without content the project is bare, for loaders
// and copies to fill. A template, when given, must be a template project.
int32_t CreateDefaultProject(XPtr<CProject>* out, XIFHolder* services, bool withContent,
                             CProject* templateProject);

// The project format of a format's generation: 30 gives 29, 26 gives 25; ids that are not
// positive come back unchanged.
int32_t RoundDownToOneMod4(int32_t value);

}  // namespace ywx
