#pragma once

#include "layout/makers/CVTreeMaker.h"

namespace nsLayout {

// Co-managers: the children after the first stand in one row under the branch's box, each
// joined up to its bar and down to a lower bar, and the first child's branch (the shared branch)
// hangs from the middle of that lower bar, its box stretched under the co-managers.
class CVTreeCoManMaker : public CVTreeMaker {
public:
    explicit CVTreeCoManMaker(IContour* box);

    void OnTreeBuilt() override;
    void ReadSpacing() override;
    void Arrange() override;
    void Connect() override;
    void ExtendStem(LUnit depth) override;
    void InsertBelowBox(CLayoutRects* block, bool release) override;

    CLayoutMaker* GetSharedBranch() const { return GetExtra(); }

protected:
    void GetCollectSteps(bool grouped, std::vector<CCollectStep>& steps) override;
    void GetPassItems(EPass pass, std::vector<CPassItem>& items) override;
};

}  // namespace nsLayout
