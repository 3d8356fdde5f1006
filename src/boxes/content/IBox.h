#pragma once

#include <cstdint>

#include "util/CDSize.h"

namespace ywx {
class CLayoutInfo;
}

namespace nsLayoutBox {

class ITerm;

// The empty runs of the two halves of a strip (inches).
struct SStripExtent {
    double left = 0.0;
    double right = 0.0;
};

// The layout manager of a box's content: it holds the column widths, row heights and sizes
// that the form sizer decides, and measures and places single items. Items are the terms of
// the form's cells. Strip true is strip 1 (above the grid), false strip 0 (below it).
class IBox {
public:
    // Measures the item for the available width; changed is set when the measurement changed
    // what the item shows.
    virtual void MeasureItem(double* width, double* height, ITerm* item, bool* changed,
                             double availableWidth, ywx::CLayoutInfo* info) = 0;
    virtual double GetItemWidth(ITerm* item) = 0;
    virtual double GetItemHeight(ITerm* item) = 0;
    virtual void PlaceItem(ITerm* item, double width, double x, double y,
                           ywx::CLayoutInfo* info) = 0;
    virtual void SetItemHeight(ITerm* item, double height) = 0;
    virtual bool IsItemFixedWidth(ITerm* item) = 0;

    // The content size; -1 while not measured.
    virtual double GetWidth() = 0;
    virtual void SetWidth(double width) = 0;
    virtual double GetHeight() = 0;
    virtual void SetHeight(double height) = 0;
    virtual void SetChanged(bool changed) = 0;
    virtual bool IsChanged() = 0;

    // Ignored, or 0, for an index not below the count.
    virtual void SetColumnWidth(int32_t column, double width) = 0;
    virtual double GetColumnWidth(int32_t column) = 0;
    virtual void SetRowHeight(int32_t row, double height) = 0;
    virtual double GetRowHeight(int32_t row) = 0;
    virtual void SetStripRowHeight(int32_t row, bool strip1, double height) = 0;
    virtual void SetStripExtents(double total1, double total0, const SStripExtent& strip1,
                                 const SStripExtent& strip0) = 0;
    virtual double GetStripHalfGap(bool strip1) = 0;
    virtual void SetVerticalOffset(double offset) = 0;
    virtual double GetStrip0Padding() = 0;
    virtual double GetStrip1Padding() = 0;

    // Gaps after a column or row; 0 for an index not below count - 1.
    virtual double GetTotalColumnGaps() = 0;
    virtual double GetTotalRowGaps() = 0;
    virtual double GetColumnGap(int32_t column) = 0;
    virtual double GetRowGap(int32_t row) = 0;

    virtual void SetPresetWidthsMode(bool on) = 0;
    virtual bool IsPresetWidthsMode() = 0;
    // -1 for none.
    virtual double GetPresetColumnWidth(int32_t column) = 0;
    virtual bool IsScaleLocked() = 0;
    virtual bool IsScaleForced() = 0;

    // The drill-mark decoration for a width; extra is the mark's own size.
    virtual void GetDecorationSize(ywx::CDSize* size, double width, double* extra) = 0;
    virtual bool IsDecorationHorizontal() = 0;
    virtual void GetMinimumSize(ywx::CDSize* size) = 0;
    // 0 top, 8 bottom, anything else centre.
    virtual int32_t GetVerticalAlignment() = 0;
    virtual bool IsJustified() = 0;
    virtual int32_t GetItemAlignment(ITerm* item) = 0;

protected:
    ~IBox() = default;
};

}  // namespace nsLayoutBox
