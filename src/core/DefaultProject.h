#pragma once

#include <cstdint>

#include "core/XPtr.h"
#include "storage/FormatIds.h"

namespace ywx {

class CProject;
class XIFHolder;

// Results of making a project.
constexpr int32_t kNewProjectBadArguments = -2;
constexpr int32_t kNewProjectNotMade = -6;
// What a template filling answers while the step it needs is not installed.
constexpr int32_t kNewProjectContentMissing = -4;

// A new project for the application's services, attached and with undo enabled. out receives
// it, or nothing when the status is a failure. Without content the project is bare, for loaders
// and copies to fill; with content it gets the fields "Name" and "Title", a scenario with a
// chart and its title, the current user as author and the format and build stamps. A template,
// when given, must be a template project: its kind decides how the project is filled.
int32_t CreateDefaultProject(XPtr<CProject>* out, XIFHolder* services, bool withContent,
                             CProject* templateProject);

}  // namespace ywx
