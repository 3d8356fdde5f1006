#pragma once

#include <vector>

#include "layout/makers/CLayoutMaker.h"

namespace nsLayout {

// Children in bands: consecutive children of one band index share a row, rows stack below the
// box, and all rows share one grid of columns so that the columns line up from band to band.
class CBandingMaker : public CLayoutMaker {
public:
    CBandingMaker(IContour* box, int code);

    void OnTreeBuilt() override;
    void Arrange() override;
    LUnit GapToLevel(CLayoutMaker* ref, CLayoutMaker* root, bool last) override;
    int GetGroupSize() const override { return 0; }

    virtual int GetColumnCount() const = 0;
    virtual LUnit GetRowGap() const = 0;
    virtual void OnRowTop(LUnit /*y*/) {}
    virtual void ArrangeColumns() = 0;

    // Grid accessors; null marks an empty cell.
    void GetGridSize(int* rows, int* columns) const;
    CLayoutMaker* GetCell(int row, int column) const;
    CLayoutMaker* FirstInRow(int row) const;
    CLayoutMaker* FirstInColumn(int column) const;
    void ClearGrid();

protected:
    void GetCollectSteps(bool grouped, std::vector<CCollectStep>& steps) override;

    std::vector<CLayoutMaker*> m_grid;
    int m_columns = 0;
};

// Widens the two widths p and q by a: the narrower grows first, the rest is shared in halves
// (an odd unit goes to p).
void WidenPair(LUnit* p, LUnit* q, LUnit a);

}  // namespace nsLayout
