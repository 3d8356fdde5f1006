#pragma once

#include <vector>

#include "layout/makers/CLayoutMaker.h"
#include "layout/makers/ColumnLayout.h"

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
    // One row of the grid: its children are the consecutive run [first, first + count), standing
    // in the columns from offset on; every other cell of the row is empty. Rows are kept this
    // way so that the grid costs what its children cost, however wide it is.
    struct CGridRow {
        int offset = 0;
        int first = 0;
        int count = 0;
    };

    void GetCollectSteps(bool grouped, std::vector<CCollectStep>& steps) override;
    // The boxes of every column, from the top row down.
    std::vector<std::vector<CColumnEntry>> GetColumnEntries() const;
    std::vector<std::vector<CRowCell>> GetRowCells() const;

    std::vector<CGridRow> m_grid;
    int m_columns = 0;
};

}  // namespace nsLayout
