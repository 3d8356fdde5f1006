#pragma once

#include "util/CDRect.h"

namespace ywx {

class CQVGroupBox;

// Orders group boxes by their number of children: 1 when a has more than b, -1 when fewer, 0
// when they have as many.
int CompareByChildCount(const CQVGroupBox& a, const CQVGroupBox& b);

// Whether drill marks of the chart style's mark kind take a rectangle of their own beside the
// box; the corner kinds 3 and 4 sit inside it.
bool HasDrillMarkRect(int markKind);

// The bounds of the branch's connecting lines and of its box shadows, found in one walk: the
// same as the chart's connector bounds and box shadow bounds, each leaving out the free-form
// branches when skipFreeForm says so (the branches marked already).
struct SLineAndShadowBounds {
    CDRect connectors;
    CDRect shadows;
};
SLineAndShadowBounds GetLineAndShadowBounds(CQVGroupBox& root, bool skipFreeForm);

}  // namespace ywx
