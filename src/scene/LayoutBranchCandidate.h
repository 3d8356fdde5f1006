#pragma once

#include <utility>

namespace ywx {

class CQVGroupBox;

// How a branch's children are placed.
enum EBranchArrangement : int {
    kArrangeSideBySide = 0,
    kArrangeOneColumn = 1,
    kArrangeTwoColumns = 2,
    kArrangeFourColumns = 4,
};

// One candidate arrangement of a branch, measured in box cells when the layout fits a chart to
// its paper.
struct LayoutBranchCandidate {
    const CQVGroupBox* branch = nullptr;
    int arrangement = kArrangeSideBySide;
    bool list = false;  // a two-column list

    // (columns, rows) the branch spans: (0, 0) when collapsed or without a branch.
    void GetCellExtent(std::pair<int, int>& extent) const;
};

}  // namespace ywx
