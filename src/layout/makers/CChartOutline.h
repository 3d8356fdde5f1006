#pragma once

#include "layout/IOutline.h"

namespace ywx {
class CQVGroupBox;
class CQVChart;
}  // namespace ywx

namespace nsLayout {

// The outline of a chart for the layout of one branch: the branch's box is the root, the rest
// comes from the chart element the box belongs to. Without a chart it answers a plain top-down
// chart without automatic layout.
class CChartOutline final : public IOutline {
public:
    explicit CChartOutline(ywx::CQVGroupBox* branch);

    int GetOrientation() override;
    int GetAlignmentFlags() override;
    ywx::CDSize GetDrillMarkSize() override;
    IContour* GetRootContour() override;
    int GetAutoLayout(int& levelCount) override;
    int GetLevelOffset() override { return 0; }
    int GetMaxChildren(int level) override;
    int GetLeafChildren(int level) override;

private:
    ywx::CQVGroupBox* m_branch;
    ywx::CQVChart* m_chart;
};

// Registers the maker tree builder with the scene; part of the chart layer's start-up.
void StartLayoutMakers();

}  // namespace nsLayout
