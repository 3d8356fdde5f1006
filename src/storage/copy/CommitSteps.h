#pragma once

#include <cstdint>

namespace ywx {

class CProject;

// The value of a new project, which the copies leave on the projects they made.
constexpr uint8_t kSkipCommitStepsOfNewProjects = 1;

// The project's byte flag that says whether the commit of a doing leaves out its optional
// steps: every project starts with 1, and the steps run only while it is 0. The copy storages
// set it back to 1 on the projects they make. The flag lives as long as the project; a project
// without a sub-chart keeper has none to hold it, answers 1 and ignores the setter.
uint8_t GetSkipCommitSteps(const CProject& project);
// Sets the flag and answers its previous value.
uint8_t SetSkipCommitSteps(CProject& project, uint8_t value);

}  // namespace ywx
