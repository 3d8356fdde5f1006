/*
 * Reaches the skip flag through the project's sub-chart keeper and answers the new-project value
 * when there is none.
 */
#include "storage/copy/CommitSteps.h"

#include "core/CProject.h"
#include "model/CPosition.h"
#include "storage/copy/CSubChartKeeper.h"

namespace ywx {

namespace {

CSubChartKeeper* KeeperOf(const CProject& project)
{
    XSubChartKeeper* keeper = project.GetSubChartKeeper();
    // A keeper of another class counts as none, so the setter then stores nothing.
    return keeper ? dynamic_cast<CSubChartKeeper*>(keeper) : nullptr;
}

}  // namespace

uint8_t GetSkipCommitSteps(const CProject& project)
{
    const CSubChartKeeper* keeper = KeeperOf(project);
    return keeper ? keeper->GetSkipCommitSteps() : kSkipCommitStepsOfNewProjects;
}

uint8_t SetSkipCommitSteps(CProject& project, uint8_t value)
{
    CSubChartKeeper* keeper = KeeperOf(project);
    return keeper ? keeper->SetSkipCommitSteps(value) : kSkipCommitStepsOfNewProjects;
}

}  // namespace ywx
