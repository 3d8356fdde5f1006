#pragma once

#include <vector>

#include "layout/makers/CBandingMaker.h"

namespace nsLayout {

// Bands over pairs of columns hung left and right of vertical lines.
class CBandingLineMaker : public CBandingMaker {
public:
    CBandingLineMaker(IContour* box, int code);

    int GetColumnCount() const override;
    LUnit GetRowGap() const override { return m_gapVert; }
    void ArrangeColumns() override;
    void Connect() override;
    virtual bool UsesAllRows() const { return IsCompanion(); }

    int GetPairs() const { return m_pairs; }
    const std::vector<LUnit>& GetLineX() const { return m_lineX; }

protected:
    std::vector<CColumnPair> GetColumnPairs() const;

    int m_pairs = 1;
    std::vector<LUnit> m_lineX;
};

}  // namespace nsLayout
