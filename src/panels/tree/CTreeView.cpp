/*
 * Shows a chart's outline as a grid and prints it. Rebuild reads columns from the project's
 * settings and rows from the chart's top position, gives both to the model, then restores the open
 * rows and the selection. Row numbers count the whole outline while the model lists shown rows, so
 * RowOf and IndexOfRow convert between them. Quiet changes to open flags need RecountVisible, then
 * PublishExpansion. m_syncing is set while a selection passes between grid and side, so that it
 * does not return as a new one. Printing needs a successful PreparePrintPages before
 * DrawPreparedPage.
 */
#include "panels/tree/CTreeView.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <algorithm>

#include "core/XIterator.h"
#include "core/XProject.h"
#include "definitions/XChFieldDef.h"
#include "definitions/XChIndex.h"
#include "entities/XChField.h"
#include "entities/XChSubChart.h"
#include "model/ChartHelpers.h"
#include "model/ModelSupport.h"
#include "model/XChPosition.h"
#include "model/XChart.h"
#include "panels/common/ModelAccess.h"
#include "panels/tree/CTreeFrame.h"
#include "panels/tree/TreeExportText.h"
#include "reports/XChIndexItem.h"
#include "scene/GdiLineOutput.h"
#include "styles/CTextStyle.h"
#include "styles/EXProperty.h"
#include "styles/ObjectProperty.h"
#include "styles/XPropT.h"
#include "util/ObjectNames.h"

namespace ywx {

namespace {

using CDataTextStyle = CPropT<CTextStyle, kPropTextStyle>;
using CHeaderTextStyle = CPropT<CTextStyle, kPropTextStyle2>;

// Connectors of the printed outline go this far up the ancestors at most; deeper ones lie far
// outside the first column anyway.
constexpr int kMostPrintedConnectors = 256;
// Outer size in pixels; the rectangle is made one smaller because drawRect outlines one pixel
// beyond its width and height.
constexpr int kGlyphSize = 9;
const QColor kPrintLineColour(0xC0, 0xC0, 0xC0);
const QColor kPrintHeaderColour(0xF0, 0xF0, 0xF0);

// Declared here because the delegate's paint uses it before its definition.
void DrawExpanderGlyph(QPainter& painter, const QRect& cell, bool expanded);

// Data cells keep their column's colour when selected; the first column is indented by the
// row's depth and shows the expander of a row with children.
class CTreeCellDelegate final : public QStyledItemDelegate {
public:
    CTreeCellDelegate(QTreeView* view) : QStyledItemDelegate(view), m_view(view) {}

    // Draws the first column in three layers: the selection over the full cell, the text in a
    // rectangle moved right, then the expander in the free space just before the text.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        if (index.column() != 0) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // An indentation of 0 would leave the expander no width, so at least one pixel is used;
        // HitsExpander and the printing apply the same minimum.
        const int indent = std::max(m_view->indentation(), 1);
        const int depth = index.data(CTreeModel::kDepthRole).toInt();
        QStyleOptionViewItem shifted(option);
        // The text starts one step after the expander's: depth 2 with an indent of 20 gives 60.
        // The product is taken in 64 bits and capped at the cell's width, so a very deep row
        // cannot overflow.
        const int left =
            static_cast<int>(std::min<int64_t>(int64_t(depth + 1) * indent, option.rect.width()));
        // The selection covers the whole cell, the text starts after the indent.
        if (option.state & QStyle::State_Selected) {
            painter->fillRect(option.rect, option.palette.brush(QPalette::Highlight));
        }
        // Only the copy is moved; option.rect still gives the true cell for the expander below.
        shifted.rect.setLeft(option.rect.left() + left);
        QStyledItemDelegate::paint(painter, shifted, index);
        // An expander that would start beyond the cell is left out: at indent 20 and depth 5 it
        // starts at 100, so a cell 100 wide shows none. This test also keeps the int product in
        // the rectangle below small.
        if (index.data(CTreeModel::kHasChildrenRole).toBool() &&
            int64_t(depth) * indent < option.rect.width()) {
            painter->save();
            painter->setPen(Qt::darkGray);
            DrawExpanderGlyph(*painter,
                              QRect(option.rect.left() + depth * indent, option.rect.top(), indent,
                                    option.rect.height()),
                              index.data(CTreeModel::kExpandedRole).toBool());
            painter->restore();
        }
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The base size knows nothing of the indent, so the first column adds what paint shifts
        // by: text 80 wide at depth 2 and indent 20 asks for 140. The cap is the one
        // BestFitColumns applies.
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        if (index.column() == 0) {
            const int64_t indent = std::max(m_view->indentation(), 1);
            const int64_t depth = index.data(CTreeModel::kDepthRole).toInt();
            size.setWidth(static_cast<int>(std::min<int64_t>(size.width() + (depth + 1) * indent,
                                                             CTreeView::kMostColumnWidth)));
        }
        return size;
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        // The base call fills the palette from the item first; replacing the highlighted text
        // colour before it could be undone.
        QStyledItemDelegate::initStyleOption(option, index);
        const QVariant foreground = index.data(Qt::ForegroundRole);
        // An index without a foreground brush keeps the palette's usual selected colour.
        if (foreground.canConvert<QBrush>()) {
            option->palette.setBrush(QPalette::HighlightedText, foreground.value<QBrush>());
        }
    }

private:
    // Not owned: the view is also the delegate's parent and supplies the indentation.
    QTreeView* m_view;
};

// Key of the side's expansion map. RememberExpansion writes with it and RestoreExpansion looks up
// with it, so both must go on using the same form. The position must not be null.
QString ExpansionKey(XChPosition* position)
{
    return QString::number(position->GetId());
}

// Sets every second pixel from x1, with x2 excluded: 10 to 15 gives dots at 10, 12 and 14. Nothing
// is drawn when x1 is not below x2.
void DrawDottedHorizontal(QPainter& painter, int x1, int x2, int y)
{
    for (int x = x1; x < x2; x += 2) {
        painter.drawPoint(x, y);
    }
}

void DrawDottedVertical(QPainter& painter, int x, int y1, int y2)
{
    for (int y = y1; y < y2; y += 2) {
        painter.drawPoint(x, y);
    }
}

// A closed row gets a plus, an open one a minus: the horizontal stroke is common and the vertical
// one is added when closed. The outline uses the painter's current pen, so the caller sets the
// colour.
void DrawExpanderGlyph(QPainter& painter, const QRect& cell, bool expanded)
{
    const QRect box(cell.center().x() - kGlyphSize / 2, cell.center().y() - kGlyphSize / 2,
                    kGlyphSize - 1, kGlyphSize - 1);
    // The white fill hides the connector lines that the printed outline draws beneath the box.
    painter.fillRect(box, Qt::white);
    painter.drawRect(box);
    const int cy = box.center().y();
    const int cx = box.center().x();
    painter.drawLine(box.left() + 2, cy, box.right() - 2, cy);
    if (!expanded) {
        painter.drawLine(cx, box.top() + 2, cx, box.bottom() - 2);
    }
}

}  // namespace

// The frame goes in twice: the constructor uses it as parent widget, and SetTreeFrame makes it
// known to the view for levels, layout and menus.
CTreeView* CreateTreeView(XChartApp* app, CTreeFrame* frame)
{
    auto* grid = new CTreeView(app, frame);
    grid->SetTreeFrame(frame);
    return grid;
}

CTreeView::CTreeView(XChartApp* app, QWidget* parent)
    : CBase(parent), m_app(app), m_model(new CTreeModel(this))
{
    setObjectName(QStringLiteral("treeView"));
    setModel(m_model);
    // setItemDelegate does not take ownership; the delegate is freed as a child of this view.
    setItemDelegate(new CTreeCellDelegate(this));
    // The model is a flat list of the shown rows: the grid opens and closes rows itself.
    setRootIsDecorated(false);
    // The model has no nested items for Qt to open, so Qt's own expanding is off and ExpandRow
    // does the work from the mouse handlers.
    setItemsExpandable(false);
    setExpandsOnDoubleClick(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Rows share one height, which printing also assumes when it measures only the first row.
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    // Makes Qt offer Tab to keyPressEvent before it moves the focus to another widget.
    setTabKeyNavigation(true);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setDefaultDropAction(Qt::CopyAction);
    setAcceptDrops(false);
    header()->setStretchLastSection(false);
}

CTreeView::~CTreeView() = default;

// The same chart is not read again unless force is set, but the frame's layout is renewed on each
// call. A null chart empties the grid.
void CTreeView::SetChart(XChart* chart, bool force)
{
    if (chart != m_chart.Get() || force) {
        m_chart = XPtr<XChart>(chart);
        Rebuild();
    }
    if (m_frame) {
        m_frame->RecalcLayout();
    }
}

// Prefers the top of the main sub-chart and falls back to the chart's root position when there is
// no such sub-chart or it has no top. Rows and export text both start here, so they cover the same
// branch.
XChPosition* CTreeView::TopPosition() const
{
    if (!m_chart) {
        return nullptr;
    }
    XPtr<XChSubChart> subChart;
    if (m_chart->GetMainSubChart(subChart) && subChart) {
        if (XChPosition* top = subChart->GetTopPosition()) {
            return top;
        }
    }
    return m_chart->GetRootPosition();
}

// The second lookup runs only when the first fails or yields null. Without a chart or project the
// result is false and out is empty.
bool CTreeView::GetTreeSettings(XPtr<XChIndex>& out)
{
    out.ResetObjectPtr();
    XProject* project = m_chart ? ProjectOf(m_chart->AsDataObject()) : nullptr;
    if (!project) {
        return false;
    }
    return (project->GetBuiltInIndex2(&out, false) && out) ||
           (project->GetBuiltInIndex2(&out, true) && out);
}

// Empties out first, so no definition from an earlier field can remain when there is no chart or
// project; BuildColumns ignores the result and tests the pointer.
bool CTreeView::FindFieldDef(int32_t fieldId, XPtr<XChFieldDef>& out)
{
    out.ResetObjectPtr();
    XProject* project = m_chart ? ProjectOf(m_chart->AsDataObject()) : nullptr;
    return project && project->FindFieldDef(fieldId, &out) && out;
}

// A missing position or field gives an empty text, not an error. Rows and export text both read
// their values through this.
QString CTreeView::ReadValueText(XChPosition* position, int32_t fieldId)
{
    XPtr<XChField> field;
    if (!position || !position->FindFieldFormat(fieldId, &field) || !field) {
        return {};
    }
    QString text;
    GetLinkedValueText(field.Get(), text, true);
    return text;
}

// Makes one column per usable settings item, in the order of the items. Without settings or items
// both lists stay empty, and the grid then has no columns.
void CTreeView::BuildColumns(std::vector<STreeColumn>& columns)
{
    columns.clear();
    m_prototypeCells.clear();
    XPtr<XChIndex> settings;
    if (!GetTreeSettings(settings) || !settings) {
        return;
    }
    XPtr<XIterator> items;
    settings->GetItems(items);
    if (!items) {
        return;
    }
    const int dpi = std::max(logicalDpiY(), 1);
    XPtr<XObj> next;
    while (items->Next(next) && next) {
        // item keeps the object alive once next is emptied, so the raw pointer below may be used
        // only after item has been found non-null.
        XPtr<XChIndexItem> item = XPtr<XChIndexItem>::Cast(next.Root());
        XObj* object = next.Get();
        next.ResetObjectPtr();
        if (!item) {
            continue;
        }
        const int32_t fieldId = item->GetId();
        XPtr<XChFieldDef> definition;
        // The result is ignored on purpose: a field without a definition still gets its column,
        // just without the picture and link checks.
        FindFieldDef(fieldId, definition);
        // Pictures have no text to show in a grid.
        if (definition && IsTypeCode5(definition.Get())) {
            continue;
        }
        STreeColumn column;
        column.fieldId = fieldId;
        column.title = GetInterfaceObjectName(object);
        XPropAuto<CDataTextStyle> data(CTextStyle::kAllFieldsMask);
        GetObjectProperty(object, &data);
        column.cellStyle = CTreeColumnStyle::FromTextStyle(data, dpi, font());
        if (definition && IsLinkFieldDef(definition.Get())) {
            // Has to follow FromTextStyle, which assigns the whole style, and come before the
            // style is copied into the prototype cell.
            column.cellStyle.MakeLink();
            column.link = true;
        }
        XPropAuto<CHeaderTextStyle> heading(CTextStyle::kAllFieldsMask);
        GetObjectProperty(object, &heading);
        column.headerStyle = CTreeColumnStyle::FromTextStyle(heading, dpi, font());
        // One prototype per column, at the same index. It is added before the column is moved
        // away, since its style is copied from there.
        m_prototypeCells.push_back(CTreeViewCell{column.cellStyle, {0, 0, 0}});
        columns.push_back(std::move(column));
    }
}

// Order matters here: the model must hold the new rows before expansion is restored, and expansion
// must be settled before the selected row is sought, because applying a level clears the
// selection.
void CTreeView::Rebuild()
{
    // While a selection is being passed on, OnFocusChanged or SelectRow may hold model indexes
    // that a reset would make invalid, so the rows are left as they are.
    if (m_syncing) {
        return;
    }
    CRedrawLock lock(this);
    m_exportValid = false;
    m_columnFields.clear();
    CTreeRows rows;
    std::vector<STreeColumn> columns;
    ITreeViewSide* side = ActiveSide();
    if (m_chart) {
        BuildColumns(columns);
        for (const STreeColumn& column : columns) {
            m_columnFields.push_back(column.fieldId);
        }
        // Boxes whose branch continues on a sub-chart still list their children here.
        CChartFlagGuard guard(m_chart.Get(), false);
        // Texts are read per entry of m_columnFields, which follows columns, so text n of a row
        // belongs to column n.
        rows.Build(TopPosition(), m_columnFields, [this](XChPosition* position, int32_t fieldId) {
            return ReadValueText(position, fieldId);
        });
    }
    m_model->Reset(std::move(rows), std::move(columns));
    if (m_frame) {
        m_frame->FillLevels(GetDeepestLevel());
    }
    // Set before RestoreExpansion, which reads it. Without a side it is null, and
    // RememberExpansion then stores nothing.
    m_expansionMemory = side ? side->ExpansionMap() : nullptr;
    if (side) {
        RestoreExpansion();
        // SelectRow opens closed ancestors, so the selected position comes into view even if the
        // remembered state had hidden it.
        if (XChPosition* selected = side->SingleSelectedPosition()) {
            const int32_t row = m_model->Rows().FindPositionRow(selected->GetId());
            if (row != CTreeRows::kNoRow) {
                SelectRow(row);
            }
        }
    }
    // RestoreExpansion has already fitted the columns, but SelectRow may have shown more rows
    // since; without a side this is the only fit.
    BestFitColumns();
    if (m_frame) {
        m_frame->SelectLevel(m_chosenLevel);
    }
}

// Takes finished rows and columns instead of reading the chart; the chart, the expansion memory
// and the chosen level stay untouched. The field ids are collected before the columns are moved
// into the model.
void CTreeView::ResetRows(CTreeRows rows, std::vector<STreeColumn> columns)
{
    m_exportValid = false;
    m_columnFields.clear();
    for (const STreeColumn& column : columns) {
        m_columnFields.push_back(column.fieldId);
    }
    m_model->Reset(std::move(rows), std::move(columns));
}

// Quiet changes touch only the flags in the rows; the model's list of shown rows is out of date
// until this call.
void CTreeView::PublishExpansion()
{
    m_model->ResetShownRows();
}

// Stores the row's current flag, so it must run after the change. Closed rows are stored too, as
// false. Rows without a position, such as group rows, have no key and are skipped.
void CTreeView::RememberExpansion(int32_t row)
{
    XChPosition* position = GetRowPosition(row);
    if (!m_expansionMemory || !position) {
        return;
    }
    XVariant flag;
    flag.SetBool(m_model->Rows().Row(row).expanded);
    (*m_expansionMemory)[ExpansionKey(position)] = flag;
}

// With a filled memory each row takes its stored state; otherwise a starting level is applied.
// m_levelApplying is held meanwhile so that opening single rows does not change the chosen level.
void CTreeView::RestoreExpansion()
{
    CRedrawLock lock(this);
    m_levelApplying = true;
    CTreeRows& rows = m_model->Rows();
    if (m_expansionMemory && !m_expansionMemory->empty()) {
        for (int32_t row = 0; row < rows.RowCount(); ++row) {
            XChPosition* position = rows.Row(row).position;
            if (!position) {
                // Group rows are never remembered; they stay open.
                rows.SetExpandedQuiet(row, true);
                continue;
            }
            const auto it = m_expansionMemory->find(ExpansionKey(position));
            // A position absent from the memory is closed, just like one stored as false.
            rows.SetExpandedQuiet(row, it != m_expansionMemory->end() && it->second.GetBool());
        }
        // The counts come first, because FollowChosenLevel chooses its level by the deepest row
        // shown.
        rows.RecountVisible();
        PublishExpansion();
        FollowChosenLevel();
    } else {
        // At most level 1 is chosen at first: a deepest level of 4 gives 1, and 0 stays 0.
        // Applying it also records the rows with children, so a later rebuild can find a filled
        // memory.
        m_chosenLevel = std::min(GetDeepestLevel(), 1);
        ApplyLevelToAll();
    }
    m_levelApplying = false;
    BestFitColumns();
}

// Applies the chosen level to one subtree and leaves the other rows' flags alone. An invalid row,
// kNoRow included, does nothing; ApplyLevelToAll serves the whole outline.
void CTreeView::ApplyLevel(int32_t row)
{
    CTreeRows& rows = m_model->Rows();
    if (row < 0 || row >= rows.RowCount()) {
        return;
    }
    rows.ApplyLevelQuiet(row, m_chosenLevel);
    rows.RecountVisible();
    // Display order keeps a subtree in one run: a row 3 whose end is 7 covers rows 3 to 6. Rows
    // without children have no state worth storing.
    for (int32_t i = row; i < rows.Row(row).end; ++i) {
        if (rows.HasChildren(i)) {
            RememberExpansion(i);
        }
    }
    PublishExpansion();
    ClearSelectionAndFocus();
}

// Walks the top rows, whose subtrees together make up the outline. The counts are rebuilt and the
// model told once after the loop, not once per subtree.
void CTreeView::ApplyLevelToAll()
{
    CTreeRows& rows = m_model->Rows();
    for (int32_t i = 0; i < rows.ChildCount(CTreeRows::kNoRow); ++i) {
        rows.ApplyLevelQuiet(rows.Child(CTreeRows::kNoRow, i), m_chosenLevel);
    }
    rows.RecountVisible();
    for (int32_t row = 0; row < rows.RowCount(); ++row) {
        if (rows.HasChildren(row)) {
            RememberExpansion(row);
        }
    }
    PublishExpansion();
    ClearSelectionAndFocus();
}

// Fits each column to its contents, then holds it between the least and the greatest width; the
// first column has its own minimum. The redraw lock spans all the width changes.
void CTreeView::BestFitColumns()
{
    CRedrawLock lock(this);
    for (int column = 0; column < m_model->columnCount(); ++column) {
        resizeColumnToContents(column);
        if (columnWidth(column) > kMostColumnWidth) {
            setColumnWidth(column, kMostColumnWidth);
        }
        const int least = column == 0 ? kFirstColumnMinWidth : kColumnMinWidth;
        if (columnWidth(column) < least) {
            setColumnWidth(column, least);
        }
    }
}

// A row out of range, kNoRow included, counts as closed.
bool CTreeView::IsRowExpanded(int32_t row) const
{
    const CTreeRows& rows = m_model->Rows();
    return row >= 0 && row < rows.RowCount() && rows.Row(row).expanded;
}

// Filters out calls that change nothing: rows out of range, without children, or already in the
// wanted state. OnItemExpand itself makes none of these checks.
void CTreeView::ExpandRow(int32_t row, bool expand)
{
    const CTreeRows& rows = m_model->Rows();
    if (row < 0 || row >= rows.RowCount() || !rows.HasChildren(row) ||
        rows.Row(row).expanded == expand) {
        return;
    }
    OnItemExpand(row, expand);
}

// Makes the chosen level match what is on screen: if opening a row first shows level 3 while 2 was
// chosen, 3 becomes the choice and the frame is told. An equal level ends here.
void CTreeView::FollowChosenLevel()
{
    const int32_t level = GetDeepestVisibleLevel();
    if (level == m_chosenLevel) {
        return;
    }
    m_chosenLevel = level;
    if (m_frame) {
        m_frame->SelectLevel(m_chosenLevel);
    }
}

void CTreeView::OnItemExpand(int32_t row, bool expanded)
{
    // The flag must change first: RememberExpansion reads it back from the rows, and the chosen
    // level depends on the rows now shown.
    m_model->SetRowExpanded(row, expanded);
    RememberExpansion(row);
    if (!m_levelApplying) {
        FollowChosenLevel();
    }
    OnSwUpdateScrollBars();
    OnSwDoRedraw();
}

// The root, kNoRow, counts as level 0, while any other row out of range gives -1.
int32_t CTreeView::GetItemLevel(int32_t row) const
{
    if (row == CTreeRows::kNoRow) {
        return 0;
    }
    const CTreeRows& rows = m_model->Rows();
    return row >= 0 && row < rows.RowCount() ? rows.Row(row).level : -1;
}

// Null has several meanings: a staging area view, a row out of range, or a row that has no
// position. Callers treat them alike and do nothing.
XChPosition* CTreeView::GetRowPosition(int32_t row) const
{
    const CTreeRows& rows = m_model->Rows();
    if (IsStagingAreaView() || row < 0 || row >= rows.RowCount()) {
        return nullptr;
    }
    return rows.Row(row).position;
}

// Follows only a selection of exactly one position, and only while the frame, if there is one, is
// shown. A position without a row leaves the grid's selection as it was.
void CTreeView::SelectPositions(const std::vector<XChPosition*>& positions)
{
    if (positions.size() != 1 || !positions.front() || (m_frame && !m_frame->IsShown())) {
        return;
    }
    const int32_t row = m_model->Rows().FindPositionRow(positions.front()->GetId());
    if (row != CTreeRows::kNoRow) {
        SelectRow(row);
    }
}

// Opens the closed ancestors of a row, then makes it the current and selected one. The ancestors
// are opened even while m_syncing is set; only the selection is then left out.
void CTreeView::SelectRow(int32_t row)
{
    CTreeRows& rows = m_model->Rows();
    if (row < 0 || row >= rows.RowCount()) {
        return;
    }
    std::vector<int32_t> closed;
    // Gathered from the nearest ancestor upwards: a row under 7, under 4, under 1, all closed,
    // gives 7, 4, 1.
    for (int32_t up = rows.Row(row).parent; up != CTreeRows::kNoRow; up = rows.Row(up).parent) {
        if (!rows.Row(up).expanded) {
            closed.push_back(up);
        }
    }
    // Opening one by one updates the model, the level and the scroll bars each time, so a long
    // chain sets its flags quietly and does that work once.
    if (static_cast<int>(closed.size()) > kBulkExpandFrom) {
        for (const int32_t up : closed) {
            rows.SetExpandedQuiet(up, true);
        }
        rows.RecountVisible();
        for (const int32_t up : closed) {
            RememberExpansion(up);
        }
        PublishExpansion();
        if (!m_levelApplying) {
            FollowChosenLevel();
        }
    } else {
        // Goes backwards, outermost first (1, 4, 7 in the order above), so each row is already
        // shown when its turn comes.
        for (auto it = closed.rbegin(); it != closed.rend(); ++it) {
            ExpandRow(*it, true);
        }
    }
    if (m_syncing) {
        return;
    }
    m_syncing = true;
    // Looked up only now, since a row under a closed ancestor is not in the model's list and the
    // opening may have moved it.
    const QModelIndex index = m_model->IndexOfRow(row);
    if (index.isValid()) {
        // This leads to currentChanged, where m_syncing stops OnFocusChanged from sending the
        // position back to the side.
        selectionModel()->setCurrentIndex(
            index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        scrollTo(index);
    }
    m_syncing = false;
}

// The selection runs later from the event loop, against the rows present then; SelectRow ignores a
// number that has gone out of range. With this view as context, the call is dropped if the view is
// destroyed first.
void CTreeView::PostSelectRow(int32_t row)
{
    QMetaObject::invokeMethod(
        this, [this, row] { SelectRow(row); }, Qt::QueuedConnection);
}

void CTreeView::ClearSelectionAndFocus()
{
    // Restores the earlier value instead of false, so a caller that is already passing a selection
    // on stays protected.
    const bool wasSyncing = m_syncing;
    m_syncing = true;
    selectionModel()->clear();
    m_syncing = wasSyncing;
}

void CTreeView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    CBase::currentChanged(current, previous);
    OnFocusChanged();
}

// Passes the grid's current row to the side. Rows without a position send nothing, so the side
// keeps its selection when a group row becomes current.
void CTreeView::OnFocusChanged()
{
    if (m_syncing) {
        return;
    }
    // Selecting in the side can call back into this view; until the flag is cleared, such calls
    // neither select here nor rebuild the rows.
    m_syncing = true;
    const QModelIndex current = currentIndex();
    XChPosition* position =
        current.isValid() ? GetRowPosition(CTreeModel::RowOf(current)) : nullptr;
    ITreeViewSide* side = position ? ActiveSide() : nullptr;
    if (side) {
        side->SelectPosition(position);
        // Takes the keyboard focus back in case the side's reaction moved it, so arrow keys go on
        // working in the grid.
        setFocus(Qt::OtherFocusReason);
        if (currentIndex() != current && current.isValid()) {
            // NoUpdate puts back the current index alone and leaves the selected rows as they are.
            selectionModel()->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
        }
    }
    m_syncing = false;
}

int32_t CTreeView::GetFocusRow() const
{
    return CTreeModel::RowOf(currentIndex());
}

// Wraps round: after the last shown row, or without a current one, it goes to the first. An empty
// grid gives no valid index and nothing changes.
void CTreeView::MoveFocusDown()
{
    QModelIndex next = indexBelow(currentIndex().sibling(currentIndex().row(), 0));
    if (!currentIndex().isValid() || !next.isValid()) {
        next = m_model->index(0, 0);
    }
    if (next.isValid()) {
        selectionModel()->setCurrentIndex(
            next, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
}

// Mirror of MoveFocusDown: from the first shown row, or without a current one, it goes to the
// last, so five shown rows lead from index 0 to index 4.
void CTreeView::MoveFocusUp()
{
    QModelIndex previous;
    if (currentIndex().isValid()) {
        previous = indexAbove(currentIndex().sibling(currentIndex().row(), 0));
    }
    if (!previous.isValid()) {
        previous = m_model->index(m_model->rowCount() - 1, 0);
    }
    if (previous.isValid()) {
        selectionModel()->setCurrentIndex(
            previous, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
}

// Tab and Enter move by rows, not cells. Shift+Tab may arrive as Backtab or as Tab with the
// modifier, so both are handled. Accepting the event tells Qt that the key is used and the focus
// need not leave the grid.
void CTreeView::keyPressEvent(QKeyEvent* event)
{
    const bool shift = (event->modifiers() & Qt::ShiftModifier) != 0;
    switch (event->key()) {
        case Qt::Key_Tab:
            shift ? MoveFocusUp() : MoveFocusDown();
            event->accept();
            return;
        case Qt::Key_Backtab:
            MoveFocusUp();
            event->accept();
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            MoveFocusDown();
            event->accept();
            return;
        default:
            CBase::keyPressEvent(event);
    }
}

// Must match the place where the delegate paints the expander: at indent 20 and depth 2 it takes
// the pixels from 40 to 59 of the cell. The whole indent step reacts at any height in the row, not
// just the small box.
bool CTreeView::HitsExpander(const QModelIndex& index, QPoint point) const
{
    if (!index.isValid() || index.column() != 0 ||
        !index.data(CTreeModel::kHasChildrenRole).toBool()) {
        return false;
    }
    const QRect cell = visualRect(index);
    const int indent = std::max(indentation(), 1);
    const int64_t left = cell.left() + int64_t(index.data(CTreeModel::kDepthRole).toInt()) * indent;
    return point.x() >= left && point.x() < left + indent;
}

void CTreeView::mousePressEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    // A press on the expander does not reach the base class, so opening or closing a row leaves
    // the selection alone.
    if (event->button() == Qt::LeftButton && HitsExpander(index, event->position().toPoint())) {
        const int32_t row = CTreeModel::RowOf(index);
        ExpandRow(row, !IsRowExpanded(row));
        event->accept();
        return;
    }
    CBase::mousePressEvent(event);
}

// The whole first column reacts, not only the expander. On the expander itself the first press has
// already toggled the row, and this toggles it again, as two single clicks would.
void CTreeView::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && index.isValid() && index.column() == 0) {
        const int32_t row = CTreeModel::RowOf(index);
        ExpandRow(row, !IsRowExpanded(row));
    }
    CBase::mouseDoubleClickEvent(event);
}

void CTreeView::focusInEvent(QFocusEvent* event)
{
    // Taking the focus selects nothing: the view would make its first row current, and the
    // chart view would follow.
    const bool hadCurrent = currentIndex().isValid();
    // The old value is put back at the end because OnFocusChanged calls setFocus with the flag
    // set; clearing it here would end that protection too early.
    const bool wasSyncing = m_syncing;
    m_syncing = true;
    CBase::focusInEvent(event);
    // Only a current index that the base class has just set is removed; one that existed before is
    // kept.
    if (!hadCurrent && currentIndex().isValid()) {
        selectionModel()->clearCurrentIndex();
    }
    m_syncing = wasSyncing;
}

void CTreeView::contextMenuEvent(QContextMenuEvent* event)
{
    ShowContextMenu(event->globalPos());
    event->accept();
}

void CTreeView::ShowContextMenu(QPoint globalPoint)
{
    if (m_frame) {
        m_frame->ShowContextMenuAt(globalPoint);
    }
}

// Reads the chart again from its top position, not the model's shown rows, and passes the deepest
// level, not the chosen one. The flag guard is the same as in Rebuild, and m_exportBuilds counts
// the runs.
void CTreeView::BuildExportText()
{
    ++m_exportBuilds;
    CChartFlagGuard guard(m_chart.Get(), false);
    m_exportText = BuildTreeExportText(TopPosition(), m_columnFields, GetDeepestLevel(),
                                       [this](XChPosition* position, int32_t fieldId) {
                                           return ReadValueText(position, fieldId);
                                       });
}

// ---- Printing ----

bool CTreeView::IsPrintable() const
{
    return m_model->Rows().RowCount() > 0 && m_model->columnCount() > 0;
}

bool CTreeView::PreparePrintPages(const QPaintDevice& device, bool /*preview*/)
{
    const int deviceDpiX = device.logicalDpiX();
    const int deviceDpiY = device.logicalDpiY();
    // Guards the divisions below, and drops an earlier plan so that its pages cannot be drawn for
    // this device.
    if (deviceDpiX <= 0 || deviceDpiY <= 0) {
        m_printPages.Clear();
        return false;
    }
    // The page is planned in screen pixels: a device 4800 wide at 600 dpi becomes 4800 * 96 / 600
    // - 1 = 767 on a 96 dpi screen. The screen's values are kept because DrawPreparedPage scales
    // back with them.
    m_printDpiX = std::max(logicalDpiX(), 1);
    m_printDpiY = std::max(logicalDpiY(), 1);
    // The whole page: the print setup's margins do not apply to the tree.
    return PreparePrintPages(
        QSize(static_cast<int>(int64_t(device.width()) * m_printDpiX / deviceDpiX) - 1,
              static_cast<int>(int64_t(device.height()) * m_printDpiY / deviceDpiY) - 1));
}

// Plans pages from the grid as it now stands. The old plan is dropped first and the new one stored
// only if Plan succeeds, so a failure leaves no pages.
bool CTreeView::PreparePrintPages(QSize pageSize)
{
    m_printPages.Clear();
    m_printRows.clear();
    if (!IsPrintable()) {
        return false;
    }
    CGridPages pages;
    pages.pageSize = pageSize;
    pages.topHeaderHeight = std::max(header()->sizeHint().height(), 1);
    pages.leftHeaderWidth = 0;
    // Takes the widths now on screen, including any the user has changed.
    for (int column = 0; column < m_model->columnCount(); ++column) {
        pages.columnWidths.push_back(std::max(columnWidth(column), 1));
    }
    // Closed branches are not printed. The plan's row bands index this list, not the outline's
    // rows, so it must stay unchanged until the pages are drawn.
    m_printRows = m_model->Rows().VisibleRows();

    // front() is valid because IsPrintable requires a row, and the first row is a top row, which
    // is always shown.
    const QModelIndex first = m_model->IndexOfRow(m_printRows.front());
    const int rowHeight =
        std::max({indexRowSizeHint(first), sizeHintForRow(0), fontMetrics().height() + 2, 1});
    // Each printed row gets the same height, large enough for the first row's hint and for a line
    // of the view's font.
    pages.rowHeights.assign(m_printRows.size(), rowHeight);
    if (!pages.Plan()) {
        m_printRows.clear();
        return false;
    }
    m_printPages = std::move(pages);
    return true;
}

// Draws one row's cells for the columns of a band. x starts at 0 for the band's first column,
// whichever it is, so the outline appears only on pages that hold column 0.
void CTreeView::DrawPrintedRow(QPainter& painter, int32_t row, int y, int height,
                               const SGridBand& columns)
{
    const CTreeRows& rows = m_model->Rows();
    const auto& styles = m_model->Columns();
    int x = 0;
    for (int column = columns.first; column <= columns.last; ++column) {
        const int width = m_printPages.columnWidths[static_cast<size_t>(column)];
        const QRect cell(x, y, width, height);
        painter.save();
        // Keeps deep indents, connectors and long texts from running into the next column.
        painter.setClipRect(cell);
        painter.setPen(kPrintLineColour);
        painter.drawRect(cell.adjusted(0, 0, -1, -1));
        int textLeft = cell.left() + 2;
        if (column == 0) {
            // The outline: connectors through the ancestors' indents, then the expander.
            const int indent = std::max(indentation(), 1);
            const int depth = rows.Row(row).depth;
            painter.setPen(Qt::gray);
            const int mid = y + height / 2;
            // The middle of the row's own indent step: at depth 2 and indent 20 it lies 50 from
            // the cell's left, and the dots run from there to 60, where the text's step begins.
            const int ownX = cell.left() + depth * indent + indent / 2;
            DrawDottedHorizontal(painter, ownX, cell.left() + (depth + 1) * indent, mid);
            // For a top row the parent is kNoRow, whose children are the top rows, so the same
            // test works there.
            const bool hasNext =
                rows.Row(row).indexInParent + 1 < rows.ChildCount(rows.Row(row).parent);
            // The last child's line stops at half height and forms a corner; otherwise it runs on
            // to meet the next sibling's.
            DrawDottedVertical(painter, ownX, y, hasNext ? y + height : mid);
            // level moves in step with up and names the ancestor's indent step: a row at depth 3
            // checks steps 2, 1 and 0. An ancestor gets a line only if it has a later sibling to
            // connect to.
            int level = depth - 1;
            int steps = 0;
            for (int32_t up = rows.Row(row).parent;
                 up != CTreeRows::kNoRow && steps < kMostPrintedConnectors;
                 up = rows.Row(up).parent, --level, ++steps) {
                const CTreeRows::SRow& above = rows.Row(up);
                if (above.indexInParent + 1 < rows.ChildCount(above.parent)) {
                    DrawDottedVertical(painter, cell.left() + level * indent + indent / 2, y,
                                       y + height);
                }
            }
            // Drawn after the connectors, so that its white box covers the lines crossing it.
            if (rows.HasChildren(row)) {
                painter.setPen(Qt::darkGray);
                DrawExpanderGlyph(painter, QRect(cell.left() + depth * indent, y, indent, height),
                                  rows.Row(row).expanded);
            }
            textLeft = cell.left() + (depth + 1) * indent + 2;
        }
        const STreeColumn& style = styles[static_cast<size_t>(column)];
        painter.setFont(style.cellStyle.font);
        painter.setPen(ColourFromRef(style.cellStyle.colour));
        // Group rows show their caption in the first column and nothing in the others; their
        // stored texts are not read.
        const QString text = rows.IsGroupRow(row)
                                 ? (column == 0 ? CTreeModel::GroupRowText() : QString())
                                 : rows.Text(row, column);
        // An indent wider than the column would make the width negative, so it is held at 0.
        painter.drawText(QRect(textLeft, y, std::max(cell.right() - textLeft - 1, 0), height),
                         static_cast<int>(style.cellStyle.QtAlignment() | Qt::TextSingleLine),
                         text);
        painter.restore();
        x += width;
    }
}

// Records a page in screen pixels, with the header repeated on each. A page number outside the
// plan gives an empty picture.
QPicture CTreeView::RecordPage(int page)
{
    QPicture picture;
    const CGridPages& pages = m_printPages;
    if (page < 0 || page >= pages.PageCount()) {
        return picture;
    }
    const SGridBand& rowBand = pages.RowBandOfPage(page);
    const SGridBand& columnBand = pages.ColumnBandOfPage(page);
    QPainter painter(&picture);
    painter.translate(columnBand.offset, 0);
    int x = 0;
    const int headerHeight = pages.topHeaderHeight;
    for (int column = columnBand.first; column <= columnBand.last; ++column) {
        const int width = pages.columnWidths[static_cast<size_t>(column)];
        const QRect cell(x, 0, width, headerHeight);
        const STreeColumn& style = m_model->Columns()[static_cast<size_t>(column)];
        painter.fillRect(cell, kPrintHeaderColour);
        painter.setPen(kPrintLineColour);
        painter.drawRect(cell.adjusted(0, 0, -1, -1));
        painter.setFont(style.headerStyle.font);
        painter.setPen(ColourFromRef(style.headerStyle.colour));
        painter.drawText(cell.adjusted(2, 0, -2, 0),
                         static_cast<int>(style.headerStyle.QtAlignment() | Qt::TextSingleLine),
                         style.title);
        x += width;
    }
    int y = headerHeight;
    for (int i = rowBand.first; i <= rowBand.last; ++i) {
        const int height = pages.rowHeights[static_cast<size_t>(i)];
        // i counts printed rows; m_printRows turns it into the outline's row number that
        // DrawPrintedRow expects.
        DrawPrintedRow(painter, m_printRows[static_cast<size_t>(i)], y, height, columnBand);
        y += height;
    }
    // The recording must be finished before the picture is used; the bounds are then set to the
    // full page, not just the area drawn on.
    painter.end();
    picture.setBoundingRect(QRect(QPoint(0, 0), pages.pageSize));
    return picture;
}

void CTreeView::DrawPreparedPage(QPainter& painter, int page)
{
    const QPicture picture = RecordPage(page);
    painter.save();
    // Grid pixels print at their size on the screen.
    if (const QPaintDevice* device = painter.device()) {
        // Undoes the conversion made when the pages were planned: from 96 to 600 dpi the factor is
        // 6.25, so a column of 100 pixels becomes 625 device units wide.
        painter.scale(double(device->logicalDpiX()) / m_printDpiX,
                      double(device->logicalDpiY()) / m_printDpiY);
    }
    painter.drawPicture(0, 0, picture);
    painter.restore();
}

}  // namespace ywx
