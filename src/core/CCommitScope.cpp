#include "core/CCommitScope.h"

#include "core/CProject.h"
#include "core/CUpdateInfo.h"
#include "core/XChartApp.h"

namespace ywx {

CCommitScope::CCommitScope(CProject* project) : m_project(project)
{
    if (m_project) {
        // The step is one the user can undo.
        m_project->BeginDoing(0, 0, true);
    }
}

CCommitScope::~CCommitScope()
{
    if (!m_project) {
        return;
    }
    CUpdateInfo* record = m_project->CommitDoing();
    if (!record) {
        return;
    }
    if (record->HasUpdates() && !IsOutOfRange0to9(record->GetHint())) {
        XIFHolder* host = m_project->GetApplicationServices();
        if (XChartApp* app = host ? host->GetChartApp() : nullptr) {
            app->BroadcastChange(*record);
        }
    }
    // The record is told; the project takes the next step's changes again.
    record->Reset();
}

}  // namespace ywx
