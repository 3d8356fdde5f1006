/*
 * Routes a command's state update or execution to the handler registered under its id, passing the
 * view along; a missing or null handler gives false.
 */
#include "ui/ribbon/CHandlerKeeper.h"

namespace nmHandler {

bool CHandlerKeeper::UpdateCommand(int commandId, QAction* commandUI)
{
    const auto found = m_handlers.find(commandId);
    if (found == m_handlers.end() || !found->second) {
        return false;
    }
    found->second->Update(m_view, commandUI);
    return true;
}

bool CHandlerKeeper::ExecuteCommand(int commandId)
{
    const auto found = m_handlers.find(commandId);
    if (found == m_handlers.end() || !found->second) {
        return false;
    }
    found->second->Execute(m_view);
    return true;
}

}  // namespace nmHandler
