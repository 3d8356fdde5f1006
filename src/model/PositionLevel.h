#pragma once

#include <cstdint>

#include "core/XPtr.h"

namespace ywx {

class CPosition;
class XChPosition;

// Whether the position's kind code is 2, 3 or 4 (a co-managed subordinate, an assistant or a
// subordinate): the boxes that stand for a person below a manager.
bool IsKindCode2To4(XChPosition* position);

// Whether a position of this link kind counts as a level: unnumbered positions and groups
// (link kinds 5 and 6) do not.
bool IsLevelLinkKind(int32_t linkKind);

// The level of a position in its chart: -1 for an unnumbered position or a group (link kind 5
// or 6) and for none; else 1 plus the number of ancestors, reached through repeated GetParent,
// whose link kind is neither 5 nor 6. The top box of a chart is at level 1.
int32_t GetPositionLevel(XChPosition* position);

// The same with counting stopped at limit: min(level, limit), -1 as above. For callers that
// only ask whether a box lies at least so deep, which then costs at most limit steps up (plus
// the groups passed on the way) instead of a walk to the top.
int32_t GetPositionLevelUpTo(XChPosition* position, int32_t limit);

// 1 plus the number of ancestors whose link kind is neither 5 nor 6, whatever the position's
// own link kind, counted up to limit: the level the position's children build on.
int32_t CountedAncestorLevel(XChPosition* position, int32_t limit);

// CountedAncestorLevel for the program's own positions: the same steps as their GetParent,
// without a counted reference or a virtual call per step.
int32_t CountedPositionLevel(CPosition* position, int32_t limit);
// One step of the level walk: the position's parent into out and the parent's link kind,
// -1 when the walk ends there (an unnumbered position, a top position).
int32_t PositionLevelStep(XChPosition* position, XPtr<XChPosition>& out);

}  // namespace ywx
