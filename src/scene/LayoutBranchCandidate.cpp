/*
 * Measures how many box columns and rows a branch would take in one candidate arrangement, using
 * only the extents of its direct children.
 */
#include "scene/LayoutBranchCandidate.h"

#include <algorithm>
#include <array>

#include "boxes/CQVGroupBox.h"

namespace ywx {

namespace {

constexpr int kSlots = 4;

struct Slot {
    int width = 0;
    int height = 0;
};

}  // namespace

void LayoutBranchCandidate::GetCellExtent(std::pair<int, int>& extent) const
{
    extent = {0, 0};
    if (branch == nullptr || branch->IsCollapsed()) {
        return;
    }
    const std::vector<CQVGroupBox*>& children = branch->GetChildren();
    if (list) {
        const int n = static_cast<int>(children.size());
        // Five children give (2, 3); an open branch with no children still gives (1, 0).
        extent = {n < 2 ? 1 : 2, (n + 1) / 2};
        return;
    }
    std::array<Slot, kSlots> columnSlots{};
    int i = 0;
    for (const CQVGroupBox* child : children) {
        const std::pair<int, int> stored = child->GetCellExtent();
        const int w = std::max(stored.first, 1);
        // A child with extent (0, 0) still takes one cell, 1 wide and 1 high.
        const int h = stored.second + 1;
        const int slot = arrangement == kArrangeTwoColumns    ? i % 2
                         : arrangement == kArrangeFourColumns ? i % kSlots
                                                              : 0;
        Slot& s = columnSlots[slot];
        if (arrangement == kArrangeSideBySide) {
            s.width += w;
            s.height = std::max(s.height, h);
        } else {
            s.width = std::max(s.width, w);
            s.height += h;
        }
        ++i;
    }
    // Unused slots stay zero and add nothing. In two columns, children measuring 1x1, 3x3 and 2x2
    // fill slots of 2x3 and 3x3, so the extent is (5, 3).
    for (const Slot& s : columnSlots) {
        extent.first += s.width;
        extent.second = std::max(extent.second, s.height);
    }
}

}  // namespace ywx
