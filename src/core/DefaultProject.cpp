#include "core/DefaultProject.h"

#include <new>

#include "core/CProject.h"
#include "core/ResultCodes.h"

namespace ywx {

namespace {

constexpr int32_t kNoTemplateKind = -1;
constexpr int32_t kGenerationSize = 4;

}  // namespace

int32_t RoundDownToOneMod4(int32_t value)
{
    if (value <= 0) {
        return value;
    }
    const int32_t remainder = value % kGenerationSize;
    return remainder == 0 ? value - (kGenerationSize - 1) : value - (remainder - 1);
}

int32_t CreateDefaultProject(XPtr<CProject>* out, XIFHolder* services, bool withContent,
                             CProject* templateProject)
{
    const int32_t templateKind =
        templateProject ? templateProject->GetTemplateKind() : kNoTemplateKind;
    if (!out || (templateProject && templateKind == kNoTemplateKind)) {
        return kNewProjectBadArguments;
    }
    *out = nullptr;
    if (withContent) {
        // The default content of a new chart is not built here yet.
        return kNewProjectContentMissing;
    }
    XPtr<CProject> project(new (std::nothrow) CProject(services));
    if (!project) {
        return kNewProjectNotMade;
    }
    project->Attach();
    const int32_t status = project->GetLastError();
    project->SetUndoEnabled(true);
    if (IsFailureCode(status)) {
        return status;
    }
    *out = std::move(project);
    return status;
}

}  // namespace ywx
