#pragma once

#include <vector>

#include "layout/makers/CMultiColumnMaker.h"

namespace nsLayout {

// Rows with a bar each and drops down to the tops of their boxes; a central stem runs down
// through all rows, half of the columns left of it (the middle one of an odd count too), the
// rest right of it.
class CMultiColumnTreeMaker : public CMultiColumnMaker {
public:
    CMultiColumnTreeMaker(IContour* box, int code);

    int GetColumnsPerRow() const override;
    LUnit GetRowGap() const override { return m_gapVert + m_gapBottom; }
    void NoteRow(LUnit offset) override { m_rowTop.push_back(offset); }
    void PlaceColumns() override;
    void Connect() override;

    int GetColumns() const { return m_columns; }
    const std::vector<LUnit>& GetRowTops() const { return m_rowTop; }

protected:
    int m_columns = 2;
    std::vector<LUnit> m_rowTop;
};

}  // namespace nsLayout
