#pragma once

#include <vector>

#include "layout/makers/CMultiColumnMaker.h"

namespace nsLayout {

// Pairs of columns around vertical connector lines: the left column's boxes hang left of the
// line, the right column's right of it; several pairs stand side by side, joined by a bar under
// the box.
class CMultiColumnLineMaker : public CMultiColumnMaker {
public:
    CMultiColumnLineMaker(IContour* box, int code);
    // With explicit columns per side of a line (the two-column assistants use 1).
    CMultiColumnLineMaker(IContour* box, int code, int columns);

    int GetColumnsPerRow() const override;
    LUnit GetRowGap() const override { return m_gapVert; }
    void PlaceColumns() override;
    void Connect() override;
    // The last row counts like the others when the columns' indents are measured.
    virtual bool UsesAllRows() const { return IsCompanion(); }

    int GetColumns() const { return m_columns; }
    // Per pair the x of its line relative to the stem x; filled by Arrange, emptied by Connect.
    const std::vector<LUnit>& GetLineX() const { return m_lineX; }

protected:
    int m_columns = 1;
    std::vector<LUnit> m_lineX;
};

}  // namespace nsLayout
