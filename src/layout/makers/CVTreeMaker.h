#pragma once

#include <memory>
#include <unordered_map>

#include "layout/makers/CLayoutMaker.h"

namespace nsLayout {

// The classic tree: the box above its children, a stem down to a bar over the children and a
// drop to each child; sibling branches packed as closely as their contours allow. Codes 0 to 2
// put the stem over the centre, right or left of the children, codes 3 to 5 do the same with the
// children alternating between two rows.
class CVTreeMaker : public CLayoutMaker {
public:
    CVTreeMaker(IContour* box, int code);
    CVTreeMaker(IContour* box, int code, int rows);

    void OnTreeBuilt() override;
    void ReadSpacing() override;
    void Arrange() override;
    void Connect() override;
    int GetGroupSize() const override { return int(m_children.size()); }
    bool KeepsToOwnBranch() const override { return true; }

    int GetRows() const { return m_rows; }
    int GetFirstMiddle() const { return m_firstMiddle; }
    int GetMiddleEnd() const { return m_middleEnd; }
    // The maker a side child aligns to; null when it has none.
    CLayoutMaker* GetSideMaker(const CLayoutMaker* child) const;

protected:
    void GetCollectSteps(bool grouped, std::vector<CCollectStep>& steps) override;
    // The side map of the side children in [first, end), from one walk to the deepest offset.
    void MapSideChildren(size_t first, size_t end, bool grouped);
    void PlaceChild(CLayoutMaker* c);

    int m_rows = 1;
    int m_firstMiddle = 0;
    int m_middleEnd = 0;
    // Made only for a maker with side children (few have any).
    using CSideMap = std::unordered_map<const CLayoutMaker*, CLayoutMaker*>;
    std::unique_ptr<CSideMap> m_sideMap;
    LUnit m_extraBottom = 0;
};

}  // namespace nsLayout
