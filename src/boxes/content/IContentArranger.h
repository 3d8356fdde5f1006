#pragma once

#include <vector>

#include "boxes/content/ILayoutManager.h"
#include "util/CDPoint.h"

namespace qvplatform {
class CGraphics;
}

namespace ywxl6 {
class ILSBoxLayout;
}

namespace ywx {

class CQVBoxElement;
class IContentBox;
class IElementLayoutContext;
struct ChartDrawContext;

// The arranger of a box's content as the elements it creates see it: the grid it placed them
// in, its options, and for nested layouts the arrangement of the nested content. The box reads
// the same arranger as its layout manager.
class IContentArranger : public ILayoutManager {
public:
    virtual int GetRowCount() const = 0;
    virtual int GetColumnCount() const = 0;
    // The separator after a row or column; 0 past the last gap.
    virtual double GetRowGap(int row) const = 0;
    virtual double GetColumnGap(int column) const = 0;
    virtual bool IsSubBoxArranger() const = 0;
    // Items sharing a cell close up against each other.
    virtual bool AlignsCellEnds() const = 0;
    // Record columns of a multi-record box; at least 1.
    virtual int GetRecordColumns() const = 0;
    // The nested layout's columns are shared with the record boxes.
    virtual bool SharesColumns() const = 0;
    // The offset the arranger gives an element for the box's margins.
    virtual CDPoint GetElementOffset(const CQVBoxElement& element) const = 0;
    // Column widths of the last arrangement, and preset widths for the next one.
    virtual std::vector<double> GetColumnWidths() const = 0;
    virtual void SetColumnWidths(const std::vector<double>& widths) = 0;
    // The size the last arrangement measured.
    virtual CDPoint GetMeasuredSize() const = 0;
    virtual void Arrange(IElementLayoutContext* context, IContentBox* box,
                         ywxl6::ILSBoxLayout* layout, const CDPoint& available) = 0;
    virtual void DrawElements(qvplatform::CGraphics& g, ChartDrawContext* context) = 0;

    // Nested-layout arrangers: the widths shared over the record boxes, and the pass that
    // synchronises columns.
    virtual std::vector<double>& SharedColumnWidths() = 0;
    virtual void SetSyncPass(bool on) = 0;
};

}  // namespace ywx
