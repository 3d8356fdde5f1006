/*
 * Shows a summary as lines of caption and value, each item in its own look. BuildRows reads the
 * items into m_rows and, through ReadStyles, their looks into m_styles; FillValues then writes the
 * table for one box, and SetCellText adds the look to each cell. Item, line, look and table row
 * share one index, so both lists must be read from the same summary in the same order, and before
 * FillValues. A delegate around the grid's own one handles painting without grid lines.
 */
#include "panels/summary/CSummaryGrid.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <cstdlib>

#include "core/CDataUnknown.h"
#include "core/XProject.h"
#include "definitions/XChFieldDef.h"
#include "entities/XChField.h"
#include "expressions/ui/CTextFormatRecord.h"
#include "model/ModelSupport.h"
#include "model/XChPosition.h"
#include "panels/common/ModelAccess.h"
#include "panels/common/XTypedIter.h"
#include "panels/summary/CSummaryPanel.h"
#include "reports/XChSummary.h"
#include "styles/CSummaryItemStyle.h"
#include "styles/CSummaryStyle.h"
#include "styles/CTextStyle.h"
#include "styles/EXProperty.h"
#include "styles/ObjectProperty.h"
#include "styles/XPropT.h"
#include "util/CSysInfo.h"
#include "util/ObjectNames.h"

namespace ywx {

namespace {

// Paints through the grid's own cell painting; without grid lines the one-pixel lines at the
// right and bottom of each cell are left out and take the cell's background instead.
class CSummaryCellDelegate final : public QStyledItemDelegate {
public:
    // The grid is the Qt parent and deletes this delegate. The wrapped one is only borrowed and
    // must live as long.
    CSummaryCellDelegate(CSummaryGrid& grid, QAbstractItemDelegate* cells)
        : QStyledItemDelegate(&grid), m_grid(grid), m_cells(cells)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        if (m_grid.ShowsGridLines()) {
            m_cells->paint(painter, option, index);
            return;
        }
        const QRect& r = option.rect;
        painter->save();
        // Intersecting keeps the clip the view may have set for a partial repaint; replacing it
        // would let the cell paint outside that area.
        painter->setClipRect(r.adjusted(0, 0, -1, -1), Qt::IntersectClip);
        m_cells->paint(painter, option, index);
        painter->restore();
        // The grid's background query is given the same index as visible and as real position, so
        // this assumes rows and columns are neither moved nor hidden.
        SGridCellPaint query;
        query.visibleColumn = query.column = index.column();
        query.visibleRow = query.row = index.row();
        const QColor background = m_grid.OnQueryCellBackground(query);
        // QRect::right() is left + width - 1. For a cell of 100 by 20 pixels at 0,0 the cell
        // painting covers x 0 to 98 and y 0 to 18, and the two strips fill x = 99 and y = 19.
        painter->fillRect(QRect(r.right(), r.top(), 1, r.height()), background);
        painter->fillRect(QRect(r.left(), r.bottom(), r.width(), 1), background);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return m_cells->sizeHint(option, index);
    }

private:
    CSummaryGrid& m_grid;
    QAbstractItemDelegate* m_cells;
};

// Font heights of the summary's text styles are points; a cell's font wants pixels, given as a
// character height (negative).
void PointsToCharacterHeight(CTextStyle& style)
{
    if (!(style.mask & CTextStyle::kMaskHeight) || style.logFont.lfHeight == 0) {
        return;
    }
    const int32_t dpi = GetSysInfo().pixelsPerInchY;
    // The sign of the input does not matter: 10 or -10 points at 96 dpi give 13.33, rounded by
    // MulDiv to 13 and stored as -13. The style is changed in place, so a second call would scale
    // it again.
    style.logFont.lfHeight = -std::abs(MulDiv(style.logFont.lfHeight, dpi, 72));
}

// A text format of the style, with the fill's colour behind the text when the fill has one.
std::unique_ptr<CTextFormatRecord> FormatOf(CTextStyle& style, const CBackgroundValue& fill)
{
    PointsToCharacterHeight(style);
    if (fill.color == kNoColor) {
        return std::make_unique<CTextFormatRecord>(&style);
    }
    return std::make_unique<CTextFormatRecord>(
        CTextFormatRecord::CTextFormatRecordWithBackground(&style, fill.color));
}

// An item carries the id of its field, so the project is searched with the item's own id. Stays
// null when there is no item or no project.
XPtr<XChFieldDef> FieldDefOf(XChSummaryItem* item)
{
    XPtr<XChFieldDef> field;
    XProject* project = ProjectOf(item ? item->AsDataObject() : nullptr);
    if (project) {
        project->FindFieldDef(item->GetId(), &field);
    }
    return field;
}

// The summary must not be null; both callers test it first.
XPtr<XIterator> ItemsOf(XChSummary* summary)
{
    XPtr<XIterator> items;
    summary->GetItems(items);
    return items;
}

}  // namespace

CSummaryGrid::CSummaryGrid(QWidget* parent) : CQVGridWnd(parent)
{
    // The argument is evaluated before the call, so itemDelegate() still gives the grid's own
    // delegate. Qt does not delete a replaced delegate, which keeps it usable inside the new one.
    setItemDelegate(new CSummaryCellDelegate(*this, itemDelegate()));
    setContextMenuPolicy(Qt::DefaultContextMenu);
}

CSummaryGrid::~CSummaryGrid() = default;

void CSummaryGrid::Setup()
{
    // Whole lines are read, not edited: cells are selected one by one or in blocks.
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    // Columns are added to those already there, so a second Setup would make four.
    AppendColumns(kColumnCount, true);
    // The header row and column only carry widths and heights; they take no space. The panel
    // gives the columns half its width each as soon as it has a size.
    SetColumnWidths(0, kColumnCount - 1, horizontalHeader()->defaultSectionSize());
}

void CSummaryGrid::AppendColumns(int count, bool redraw)
{
    if (count <= 0) {
        return;
    }
    SetColumnCount(GetColumnCount() + count);
    if (redraw) {
        Redraw();
    }
}

void CSummaryGrid::Clear()
{
    // Spans belong to table positions and not to texts; left in place, they would join cells of
    // whatever lines come next.
    clearSpans();
    SetRowCount(0);
    m_rows.clear();
    m_styles.clear();
}

void CSummaryGrid::BuildRows(XChSummary* summary)
{
    // Returns before Clear, so a null summary leaves the old lines and looks standing.
    if (!summary) {
        return;
    }
    Clear();
    ReadStyles(summary);
    XTypedIter<XChSummaryItem> items(ItemsOf(summary));
    while (items.Next()) {
        XChSummaryItem* item = items.Current().Get();
        SLine line;
        line.itemId = item->GetId();
        const XPtr<XChFieldDef> field = FieldDefOf(item);
        line.fieldType = field ? static_cast<int32_t>(field->GetTypeWord()) : kNoFieldType;
        line.caption = GetInterfaceObjectName(item);
        // Only an item without a field gets fixed text. For the others it stays empty, and
        // FillValues shows an empty value when the box has none.
        if (!field) {
            CSummaryItemStyle style(CSummaryItemStyle::kAllFieldsMask);
            if (item->GetSummaryItemStyle(style) &&
                (style.mask & CSummaryItemStyle::kMaskCaption)) {
                style.caption.GetString(line.fixedText);
            }
        }
        m_rows.push_back(std::move(line));
    }
}

void CSummaryGrid::ReadStyles(XChSummary* summary)
{
    m_styles.clear();
    if (!summary) {
        return;
    }
    CSummaryStyle summaryStyle(CSummaryStyle::kAllFieldsMask);
    // Lines are drawn only if the style could be read, its mask holds the flag and the flag is not
    // zero. The delegate asks for this on each paint, hence the viewport update.
    m_showGrid = summary->GetSummaryStyle(summaryStyle) &&
                 (summaryStyle.mask & CSummaryStyle::kMaskSummaryFlag) &&
                 summaryStyle.summaryFlag != 0;
    viewport()->update();
    XTypedIter<XChSummaryItem> items(ItemsOf(summary));
    while (items.Next()) {
        XChSummaryItem* item = items.Current().Get();
        CSummaryItemStyle itemStyle(CSummaryItemStyle::kAllFieldsMask);
        if (!item->GetSummaryItemStyle(itemStyle)) {
            // With an empty mask the flag test below fails, so an item without a readable style
            // never spans its row.
            itemStyle.mask = 0;
        }
        XPropAuto<CPropT<CTextStyle, kPropTextStyle>> value(CTextStyle::kAllFieldsMask);
        XPropAuto<CPropT<CTextStyle, kPropTextStyle2>> caption(CTextStyle::kAllFieldsMask);
        GetObjectProperty(item, &value);
        GetObjectProperty(item, &caption);
        SLineStyle style;
        // The numbers cross over: the first text style goes with background2 for the value, the
        // second with background1 for the caption.
        style.valueFormat = FormatOf(value.GetRecord(), itemStyle.background2);
        style.captionFormat = FormatOf(caption.GetRecord(), itemStyle.background1);
        style.spansRow =
            (itemStyle.mask & CSummaryItemStyle::kMaskItemFlag) && itemStyle.itemFlag != 0;
        m_styles.push_back(std::move(style));
    }
}

// Lines and looks are left alone, so this can be called again for another box without a new
// BuildRows.
void CSummaryGrid::FillValues(XChPosition* source)
{
    clearSpans();
    SetRowCount(0);
    if (!source) {
        return;
    }
    CRedrawLock lock(this);
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const SLine& line = m_rows[i];
        const int row = static_cast<int>(i);
        XPtr<XChField> value;
        QString text;
        if (source->FindFieldFormat(line.itemId, &value) && value) {
            GetLinkedValueText(value.Get(), text, false);
        } else {
            text = line.fixedText;
        }
        // ReadStyles can also be called alone and may leave fewer looks than lines, so the index
        // is checked.
        const bool spans = i < m_styles.size() && m_styles[i].spansRow;
        // A spanning line shows its value or fixed text across both columns; its caption is not
        // shown.
        if (spans) {
            SetCellText(kCaptionColumn, row, text);
            SetCellText(kValueColumn, row, QString());
            JoinCells(kCaptionColumn, row, kColumnCount, 1);
        } else {
            SetCellText(kCaptionColumn, row, line.caption);
            SetCellText(kValueColumn, row, text);
        }
        FitRows(row, row, false);
    }
    Redraw();
}

bool CSummaryGrid::SetCellText(int column, int row, const QString& text)
{
    if (!CQVGridWnd::SetCellText(column, row, text)) {
        return false;
    }
    // A row without a look still keeps its text, and that counts as success.
    if (row < 0 || static_cast<size_t>(row) >= m_styles.size()) {
        return true;
    }
    const SLineStyle& style = m_styles[static_cast<size_t>(row)];
    // In a spanning line the caption cell holds the value text, so it takes the value's format
    // too.
    const CTextFormatRecord* format = (column == kValueColumn || style.spansRow)
                                          ? style.valueFormat.get()
                                          : style.captionFormat.get();
    if (format) {
        ApplyTextFormatAt(row, column, *format);
    }
    return true;
}

void CSummaryGrid::contextMenuEvent(QContextMenuEvent* event)
{
    // The panel need not be the direct parent, so the search climbs until it meets one. The
    // position is global because the menu pops up in screen coordinates.
    for (QWidget* owner = parentWidget(); owner; owner = owner->parentWidget()) {
        if (auto* panel = dynamic_cast<CSummaryPanel*>(owner)) {
            panel->OnContextMenu(this, event->globalPos());
            event->accept();
            return;
        }
    }
}

}  // namespace ywx
