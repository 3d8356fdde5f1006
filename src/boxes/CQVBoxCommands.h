#pragma once

namespace ywx {

class CBranchLayout;
class CPosLayout;
class XChPosition;

// A box never changes its position directly: each change is one undoable command of the
// position's project. The record's field mask names the fields the command carries (it may be
// empty). Nothing happens for a position outside a project.
void ApplyBranchLayoutToPosition(XChPosition* position, const CBranchLayout& record);
void ApplyPosLayoutToPosition(XChPosition* position, const CPosLayout& record);

}  // namespace ywx
