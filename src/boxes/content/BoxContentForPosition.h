#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/XPtr.h"

namespace ywxl6 {
class ILSBoxLayout;
class ILSItem;
}  // namespace ywxl6

namespace ywx {

class XChField;
class XChPosition;
class XObj;

// Walks the items of a box content layout: the header cells (band codes -4, -3), then the
// footer cells (-2, -1), then the body column by column, skipping empty cells. It holds no
// reference to the layout, which every step is given.
class LayoutItemWalker {
public:
    static constexpr int kEnd = -5;

    // False when the layout has no rows at all.
    bool Start(ywxl6::ILSBoxLayout* layout);
    // The next item, without a reference; null at the end.
    ywxl6::ILSItem* Next(ywxl6::ILSBoxLayout* layout);

    int GetRow() const { return m_row; }
    int GetColumn() const { return m_column; }
    int GetIndex() const { return m_index; }

private:
    int RowsOf(ywxl6::ILSBoxLayout* layout, int column) const;
    void AdvanceCell(ywxl6::ILSBoxLayout* layout);

    int m_row = 0;
    int m_column = kEnd;
    int m_index = 0;
    int m_headerRows = 0;
    int m_footerRows = 0;
    int m_bodyRows = 0;
    int m_bodyColumns = 0;
};

// The conditional formats of a field that apply to a position.
using CAlternativeList = std::vector<XPtr<XObj>>;

// Whether a formula field of a number, money or percentage type that hides zero values has a
// value of (nearly) zero.
bool IsZeroValueHidden(XChField* field);

// Whether the item is hidden for the position: by its own condition, else by a format of the
// list that hides values.
bool IsItemHiddenFor(ywxl6::ILSItem* item, XChPosition* position,
                     const CAlternativeList& alternatives);

// The conditional formats of a field item that match the position; false when there are none.
bool CollectMatchingFormats(ywxl6::ILSItem* item, XChPosition* position, CAlternativeList& out);

// Applies the formats' cell and side styles to the item of a copied layout.
void ApplyFormatStyles(ywxl6::ILSItem* item, XChPosition* position,
                       const CAlternativeList& formats);

// A copy of the layout that can be edited, by its sub-box state; false when none was made.
bool CopyLayoutForEdit(XPtr<ywxl6::ILSBoxLayout>& out, ywxl6::ILSBoxLayout* layout,
                       int subBoxState);

// Removes the hidden items of out (the layout itself while out is empty) and applies the
// matching formats, copying the layout at the first change.
void ApplyConditionalItems(XPtr<ywxl6::ILSBoxLayout>& out, ywxl6::ILSBoxLayout* layout,
                           XChPosition* position, int subBoxState);

// The content layout a box of the position shows: the design's layout itself when nothing
// differs, else a copy with the position's changes. Prepared layouts are immutable and shared
// by the positions whose changes are alike. False, with out empty, without a layout, a position
// or a project, or for a layout of another project.
bool PrepareLayoutForPosition(XPtr<ywxl6::ILSBoxLayout>& out, ywxl6::ILSBoxLayout* layout,
                              XChPosition* position);

// The number of prepared copies kept for sharing (on this thread), and dropping them.
size_t GetPreparedLayoutCount();
void ClearPreparedLayouts();

// The item shown at a place of the arranged box (its row, column and index among the visible
// items of the cell), in the layout's own numbering; false when there is none.
bool FindLayoutItemAt(XPtr<ywxl6::ILSItem>& out, int column, int row, int index,
                      ywxl6::ILSBoxLayout* layout, XChPosition* position);

}  // namespace ywx
