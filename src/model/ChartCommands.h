#pragma once

namespace ywx {

class CProject;
class XCommand;

// The chart model's project commands: drop (kind 7), arrange (kind 13) and move (kind 14).
// The model installs them once at start-up as the project's chart-command handler.
void InstallChartCommands();
void HandleChartCommand(CProject& project, const XCommand& command);

// Gives the selected sibling boxes of the target a branch arrangement, moving them into the
// structure it needs (assistants: the parent's group; others: a new group or the parent).
void HandleArrangeCommand(CProject& project, const XCommand& command);
// Moves the target's positions after (mode 0), before (1) or under (2) the position of the
// command's value, in every chart of its hierarchy.
void HandleMoveCommand(CProject& project, const XCommand& command);
// Drops the target's objects onto the value: positions move under it, persons link to it.
void HandleDropCommand(CProject& project, const XCommand& command);

}  // namespace ywx
