#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "core/XObj.h"
#include "model/XChartUpdate.h"

namespace ywx {

class CQVGroupBox;

// Orders the children of a box so that small and large branches alternate, the smallest
// first: the children sorted by their own child counts are dealt from both ends of that order
// to both ends of the result. The project's sort command takes it as its comparer.
class StOptimizeLayoutCompare final : public CObj, public XCompare {
public:
    explicit StOptimizeLayoutCompare(const CQVGroupBox& box);

    int32_t GetComparedType() override;
    // -1, 0 or 1 as the rank of first is below, equal to or above that of second; an object
    // that is no child of the box ranks 0.
    int32_t Compare(XObj* first, XObj* second) override;

    int32_t GetRank(XObj* position) const;
    size_t GetRankCount() const { return m_ranks.size(); }

    // The places of the sorted order in the balanced order: result[j] is the index into the
    // sorted order of the element that goes to place j.
    static std::vector<size_t> BalancedPlaces(size_t n);

private:
    // By the identity of the position: its object root.
    std::unordered_map<const XObj*, int32_t> m_ranks;
};

// Reorders the children of the box's position in the model by the balanced order, as one
// undoable sort command of its project. Nothing happens without a project.
void SortChildrenBalanced(CQVGroupBox& box);

}  // namespace ywx
