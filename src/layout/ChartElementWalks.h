#pragma once

namespace ywx {

class CQVGroupBox;

// Orders group boxes by their number of children: 1 when a has more than b, -1 when fewer, 0
// when they have as many.
int CompareByChildCount(const CQVGroupBox& a, const CQVGroupBox& b);

// Whether drill marks of the chart style's mark kind take a rectangle of their own beside the
// box; the corner kinds 3 and 4 sit inside it.
bool HasDrillMarkRect(int markKind);

}  // namespace ywx
