/*
 * Chooses the cell backgrounds of a grid from its row stripes, selection colour and header colour.
 * A colour of -1 becomes an invalid QColor, and an invalid answer leaves the choice to the base
 * grid.
 */
#include "ui/panels/CQVPanelGridWnd.h"

#include "scene/GdiLineOutput.h"

namespace ywx {

namespace {

QColor ColourOrNone(int32_t color)
{
    return color == CQVGridWnd::kDefaultColor ? QColor()
                                              : ColourFromRef(static_cast<COLORREF>(color));
}

}  // namespace

CQVPanelGridWnd::CQVPanelGridWnd(QWidget* parent) : CQVGridWnd(parent)
{
    SetGridLinesColor(kPanelGridLinesColor);
}

QColor CQVPanelGridWnd::StripeOf(int row) const
{
    return ColourOrNone(row % 2 != 0 ? m_oddRow : m_evenRow);
}

QColor CQVPanelGridWnd::OnQueryCellBackground(const SGridCellPaint& paint) const
{
    const bool dataRow = paint.rowType == kTypeData;
    const bool dataCell = dataRow && paint.columnType == kTypeData;
    QColor answer;
    // Printed data rows are striped across all their columns, header columns included, and ignore
    // the selection.
    if ((paint.paintFlags & kPaintPrintingMask) && dataRow) {
        answer = StripeOf(paint.row);
    } else if (dataCell &&
               (paint.paintFlags == kPaintPlain || paint.paintFlags == kPaintSelectionOnly)) {
        if (!IsCellSelected(paint.column, paint.row)) {
            answer = StripeOf(paint.row);
        } else {
            answer = ColourOrNone(m_selected);
        }
    } else if (!dataCell) {
        answer = ColourOrNone(m_headerBackground);
    }
    // A data cell under other paint flags matched no branch, so it too gets the base grid's
    // colour.
    return answer.isValid() ? answer : CQVGridWnd::OnQueryCellBackground(paint);
}

}  // namespace ywx
