#pragma once

#include <cstdint>
#include <map>
#include <unordered_set>
#include <vector>

#include "core/XPtr.h"

namespace ywx {

class CDataUnknown;
class CPosition;

// Reads a selection of boxes that is to move onto one target: whether it is one box with its
// whole branch, exactly all members of one box, or a set of separate branches (the roots).
// Boxes below a selected box move with it and are absorbed.
class CSelectionAnalyser {
public:
    enum EVerdict : int32_t {
        kVerdictNothing = 0,
        kVerdictOneBranch = 1,   // Roots() holds the one box
        kVerdictAllMembers = 2,  // Roots() holds the box whose members are all selected
        kVerdictRoots = 3,       // Roots() holds every root, in the order they were added
    };

    // Boxes must lie in the sub-chart given; a numbered-group target always moves roots.
    CSelectionAnalyser(CDataUnknown* subChart, bool numberedGroupTarget);

    // Adds a box; an unselected box only marks what lies below it.
    void Add(CPosition* position, bool selected = true);
    int32_t Verdict();
    const std::vector<CPosition*>& Roots() const { return m_roots; }
    int32_t Error() const { return m_error; }

private:
    bool IsSelectedRecord(CPosition* position) const;
    int32_t StateOf(CPosition* position);
    void ComputeRoots();

    CDataUnknown* m_subChart;
    bool m_numberedGroupTarget;
    // 1: selected; 0: not selected but below a selected box.
    std::map<CPosition*, int32_t> m_selected;
    std::map<CPosition*, int32_t> m_rootStates;
    std::vector<XPtr<CDataUnknown>> m_added;
    std::vector<CPosition*> m_roots;
    int32_t m_error = 0;
};

}  // namespace ywx
