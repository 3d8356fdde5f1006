/*
 * Finds how deep a box lies by climbing its parents and counting those that are neither unnumbered
 * nor groups. GetPositionLevel and GetPositionLevelUpTo reject a box that has no level of its own,
 * then rely on CountedAncestorLevel, which climbs by plain pointers for a CPosition and through
 * PositionLevelStep otherwise. A climb ends at the limit, at the top or after kMaxLevelSteps
 * parents.
 */
#include "model/PositionLevel.h"

#include <limits>

#include "core/ExactCast.h"
#include "model/CPosition.h"
#include "model/PositionCodes.h"
#include "model/XChPosition.h"

namespace ywx {

namespace {

// Owners never form a cycle, but a parent that is a twin could lead a damaged chart round one;
// no real chart is this deep.
constexpr int32_t kMaxLevelSteps = 1 << 24;

}  // namespace

bool IsKindCode2To4(XChPosition* position)
{
    return position && IsHierarchyLinkKind(position->GetKindCode());
}

bool IsLevelLinkKind(int32_t linkKind)
{
    return linkKind != kLinkUnnumbered && linkKind != kLinkGroup;
}

int32_t PositionLevelStep(XChPosition* position, XPtr<XChPosition>& out)
{
    const int32_t kind = position->GetParent(&out);
    // Out is emptied on either failure, so -1 never comes with a parent.
    if (kind < 0 || !out) {
        out.ResetObjectPtr();
        return -1;
    }
    return kind;
}

// A box under a group under a top box gets 2: the group is climbed but adds nothing. A limit of 1
// or less gives 1 without a step.
int32_t CountedPositionLevel(CPosition* position, int32_t limit)
{
    int32_t level = 1;
    CPosition* current = position;
    for (int32_t steps = 0; current && level < limit && steps < kMaxLevelSteps; ++steps) {
        CPosition* parent = current->WalkParent();
        if (!parent || parent->GetLinkKind() < 0) {
            break;
        }
        if (IsLevelLinkKind(parent->GetLinkKind())) {
            ++level;
        }
        current = parent;
    }
    return level;
}

int32_t CountedAncestorLevel(XChPosition* position, int32_t limit)
{
    // A read asks it of every new box.
    if (CPosition* own = ExactCast<CPosition>(position)) {
        return CountedPositionLevel(own, limit);
    }
    int32_t level = 1;
    XPtr<XChPosition> current(position);
    for (int32_t steps = 0; current && level < limit && steps < kMaxLevelSteps; ++steps) {
        XPtr<XChPosition> parent;
        const int32_t kind = PositionLevelStep(current.Get(), parent);
        if (kind < 0) {
            break;
        }
        if (IsLevelLinkKind(kind)) {
            ++level;
        }
        current = std::move(parent);
    }
    return level;
}

int32_t GetPositionLevelUpTo(XChPosition* position, int32_t limit)
{
    // The box's own kind is tested only here. The climb starts at 1 whatever that kind is, so a
    // group would otherwise get a level.
    if (!position || !IsLevelLinkKind(position->GetLinkKind())) {
        return -1;
    }
    return CountedAncestorLevel(position, limit);
}

int32_t GetPositionLevel(XChPosition* position)
{
    return GetPositionLevelUpTo(position, std::numeric_limits<int32_t>::max());
}

}  // namespace ywx
