#include "core/CCommitScope.h"

#include "core/CProject.h"
#include "core/CUpdateInfo.h"
#include "core/XChartApp.h"

namespace ywx {

CCommitScope::CCommitScope(CProject* project) : m_project(project)
{
    if (m_project) {
        m_project->BeginDoing(0, 0, false);
    }
}

CCommitScope::~CCommitScope()
{
    if (!m_project) {
        return;
    }
    CUpdateInfo* record = m_project->CommitDoing();
    if (!record || !record->HasUpdates() || IsOutOfRange0to9(record->GetHint())) {
        return;
    }
    XIFHolder* host = m_project->GetApplicationServices();
    if (XChartApp* app = host ? host->GetChartApp() : nullptr) {
        app->BroadcastChange(*record);
    }
}

}  // namespace ywx
