#pragma once

#include <vector>

#include "layout/makers/CBandingMaker.h"

namespace nsLayout {

// Bands under a vertical trunk: every row branches off the trunk along a bar, half of the
// columns left of the trunk and half right of it.
class CBandingTreeMaker : public CBandingMaker {
public:
    CBandingTreeMaker(IContour* box, int code);

    int GetColumnCount() const override;
    LUnit GetRowGap() const override { return m_gapVert + m_gapBottom; }
    void OnRowTop(LUnit y) override { m_rowTops.push_back(y); }
    void ArrangeColumns() override;
    void Connect() override;

    int GetMaxColumns() const { return m_maxColumns; }
    const std::vector<LUnit>& GetRowTops() const { return m_rowTops; }

protected:
    int m_maxColumns = 2;
    std::vector<LUnit> m_rowTops;
};

}  // namespace nsLayout
