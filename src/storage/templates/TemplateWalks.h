#pragma once

#include <cstdint>
#include <functional>
#include <unordered_map>

#include "core/XPtr.h"

namespace ywx {

class XChPosition;

// The levels of the boxes a top-down walk meets, each worked out from its manager's: a walk over
// a whole chart costs one step per box instead of one walk to the top per box. A box whose
// manager was not met yet is worked out by climbing until a known box or the top.
class CBoxLevels {
public:
    // The box's level: -1 for an unnumbered box or a group and for none; else 1 plus the
    // managers above it that are neither unnumbered nor groups.
    int32_t Level(XChPosition* box);

private:
    // 1 plus the counted managers above the box, whatever the box's own kind.
    int32_t CountedAbove(XChPosition* box);

    std::unordered_map<XChPosition*, int32_t> m_counted;
};

// Visits the box and every box below it (assistants and groups included), each before the boxes
// directly below it and those in their order, with an explicit stack; each box is visited once even
// in a damaged chart whose boxes list each other.
void WalkBranch(XChPosition* top, const std::function<void(XChPosition*)>& visit);

}  // namespace ywx
