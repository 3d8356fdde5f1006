#pragma once

#include "layout/makers/CLayoutMaker.h"

namespace nsLayout {

// Children in rows of several columns, stacked below the box; the subclasses put the columns of
// the rows in place and connect them. Row r holds the children r*C to r*C + C - 1 (C columns per
// row); for the banded codes an incomplete last row may start with empty places.
class CMultiColumnMaker : public CLayoutMaker {
public:
    CMultiColumnMaker(IContour* box, int code);

    void Arrange() override;
    int GetGroupSize() const override { return GetColumnsPerRow(); }

    virtual int GetColumnsPerRow() const = 0;
    virtual LUnit GetRowGap() const = 0;
    // Told each row's top offset below the stem point while the rows are stacked.
    virtual void NoteRow(LUnit /*offset*/) {}
    virtual void PlaceColumns() = 0;

    // Empty places before the children of an incomplete last row.
    int GetBandingOffset() const;
    // The row and the place in it of child i, the banding offset counted.
    int RowOf(int i) const;
    int PlaceOf(int i) const;
    int GetRowCount() const;
};

}  // namespace nsLayout
