#include "layout/makers/CChartOutline.h"

#include <memory>

#include "boxes/CQVGroupBox.h"
#include "layout/makers/CLayoutMaker.h"
#include "layout/makers/MakerPool.h"
#include "scene/CQVChart.h"
#include "scene/LayoutMakerRuns.h"

namespace nsLayout {

CChartOutline::CChartOutline(ywx::CQVGroupBox* branch)
    : m_branch(branch), m_chart(branch != nullptr ? branch->GetChart() : nullptr)
{
}

int CChartOutline::GetOrientation()
{
    return m_chart != nullptr ? m_chart->GetOrientation() : kTopDown;
}

int CChartOutline::GetAlignmentFlags()
{
    return m_chart != nullptr ? m_chart->GetAlignmentBits() : 0;
}

ywx::CDSize CChartOutline::GetDrillMarkSize()
{
    if (m_chart == nullptr) {
        return {};
    }
    double w = 0.0;
    double h = 0.0;
    m_chart->GetSpacingFactors(w, h);
    return {w, h};
}

IContour* CChartOutline::GetRootContour()
{
    return m_branch;
}

int CChartOutline::GetAutoLayout(int& levelCount)
{
    levelCount = 0;
    return m_chart != nullptr ? m_chart->GetLevelInfo(levelCount) : -1;
}

int CChartOutline::GetMaxChildren(int level)
{
    return m_chart != nullptr ? m_chart->GetLevelValueA(level) : 0;
}

int CChartOutline::GetLeafChildren(int level)
{
    return m_chart != nullptr ? m_chart->GetLevelValueB(level) : 0;
}

namespace {

// A kept maker tree and the outline it was built from; the notify phase releases the tree.
class CMakerTreeRoot final : public ILayoutMakerRoot {
public:
    CMakerTreeRoot(std::unique_ptr<CChartOutline> outline, std::unique_ptr<CLayoutMaker> root)
        : m_outline(std::move(outline)), m_root(std::move(root))
    {
    }
    // The arranging run is the last of a chart's layout pass, which goes on to build the
    // scene's index and line searches: the blocks its pool leaves for a next run go back
    // first, so that those do not come on top of them. A later layout of the chart takes fresh
    // blocks, which costs it a little beside its own work.
    ~CMakerTreeRoot() override
    {
        m_root.reset();
        CMakerPool::ReleaseSpares();
    }
    CMakerTreeRoot(const CMakerTreeRoot&) = delete;
    CMakerTreeRoot& operator=(const CMakerTreeRoot&) = delete;
    void Notify() override
    {
        if (m_root) {
            m_root->ReleasePass();
        }
    }

private:
    std::unique_ptr<CChartOutline> m_outline;
    std::unique_ptr<CLayoutMaker> m_root;
};

// The annotation run answers no tree; the full run is kept for the caller to finish.
std::unique_ptr<ILayoutMakerRoot> BuildMakerTree(ywx::CQVGroupBox* branch, ywx::CLayoutInfo* info,
                                                 bool full)
{
    auto outline = std::make_unique<CChartOutline>(branch);
    std::unique_ptr<CLayoutMaker> root = RunLayout(outline.get(), full, info);
    if (!full) {
        // The run's blocks go back before the box measure passes that follow, whose peak is
        // the layout's: kept for the arranging run, they came on top of it, tens of
        // megabytes for a large chart. The arranging run takes fresh blocks instead, each made
        // ready on another core ahead of its use, which costs it a little time beside that.
        root.reset();
        outline.reset();
        CMakerPool::ReleaseSpares();
        return nullptr;
    }
    return std::make_unique<CMakerTreeRoot>(std::move(outline), std::move(root));
}

}  // namespace

void StartLayoutMakers()
{
    RegisterLayoutMakerTreeBuilder(&BuildMakerTree);
}

}  // namespace nsLayout
