#pragma once

#include "layout/makers/CVTreeMaker.h"

namespace nsLayout {

// Co-managers: the children after the first stand in one row under the branch's box, each
// joined up to its bar and down to a lower bar, and the first child's branch (the shared branch)
// hangs from the middle of that lower bar, its box stretched under the co-managers.
class CVTreeCoManMaker final : public CVTreeMaker {
public:
    explicit CVTreeCoManMaker(IContour* box);

    void OnTreeBuilt() override;
    void ReadSpacing() override;
    void Arrange() override;
    void Connect() override;
    void ExtendStem(LUnit depth) override;
    void InsertBelowBox(CLayoutRects* block, bool release) override;
    // The first child of three or more becomes the shared branch, which this maker arranges
    // itself once its row stands.
    bool LetsChildArrangeEarly(const CLayoutMaker& child) const override;

    CVTreeCoManMaker* AsCoManagerMaker() override { return this; }

    CLayoutMaker* GetSharedBranch() const { return GetExtra(); }

protected:
    // The shared branch's box stretched under the row and its spacing read; null when there is
    // no shared branch to arrange.
    CLayoutMaker* StartSharedBranch();
    // Packs the arranged shared branch under the row.
    void FinishSharedBranch(CLayoutMaker* shared);
    void GetCollectSteps(bool grouped, std::vector<CCollectStep>& steps) override;
    void GetPassItems(EPass pass, std::vector<CPassItem>& items) override;
};

}  // namespace nsLayout
