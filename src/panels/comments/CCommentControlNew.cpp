/*
 * Fills, measures, paints and navigates a grid with one row per comment attached to a box of the
 * current chart. Refill collects the comments into m_entries, and FillRows turns them into plain
 * cell texts and into m_cells, which keeps the formatted text; after a fill both vectors are
 * indexed by row. Screen and print painting fetch the formatted text through GetRichCell. A change
 * of the current cell reaches OnFocusChanged, which brings the comment's box into view. Chart and
 * project have to be set before Refill, or the list comes out empty.
 */
#include "panels/comments/CCommentControlNew.h"

#include <QHeaderView>
#include <QIcon>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QStyledItemDelegate>

#include "core/XDataUnknown.h"
#include "core/XVariant.h"
#include "entities/XChDrawing.h"
#include "model/XChPerson.h"
#include "model/XChPosition.h"
#include "model/XChRecord.h"
#include "model/XChart.h"
#include "panels/comments/CCommentPanel.h"
#include "panels/common/ModelAccess.h"
#include "panels/common/XTypedIter.h"
#include "platform/graphics/CGraphics.h"
#include "styles/CDrawingStyle.h"
#include "styles/CTextStyle.h"
#include "text/RichTextDrawing.h"
#include "text/ThreadAuxRichEdit.h"
#include "util/ObjectNames.h"
#include "util/StringTable.h"
#include "view/CQVView.h"

namespace ywx {

namespace {

// Heights kept before the cache starts afresh; a chart's comments rarely come near it.
constexpr qsizetype kMaxCachedHeights = 65536;

// The box a comment is attached to; null for a comment on anything else.
XPtr<XChPosition> AnchorBoxOf(XChDrawing* drawing)
{
    // An anchor counts only if the mask carries its bit after the call and the pointer is set. The
    // cast result can still be null, so callers test it.
    CDrawingStyle style(CDrawingStyle::kMaskAnchor);
    if (!drawing || !drawing->GetDrawingStyle(style) ||
        !(style.mask & CDrawingStyle::kMaskAnchor) || !style.anchor) {
        return {};
    }
    return XPtr<XChPosition>::Cast(style.anchor.Get());
}

// The sub-chart of the box. A failed query resets the pointer, so the caller gets null and not
// whatever the call left in it.
XPtr<XObj> SubChartOf(XChPosition* position)
{
    XPtr<XObj> subChart;
    if (position && !position->GetSubChart(&subChart)) {
        subChart.ResetObjectPtr();
    }
    return subChart;
}

// The name of the person shown in the box; empty without record or person.
QString PersonNameOf(XChPosition* position)
{
    XPtr<XChRecord> record;
    if (!position || !position->GetRecord(&record) || !record) {
        return QString();
    }
    XPtr<XChPerson> person;
    if (!record->GetPerson(person) || !person) {
        return QString();
    }
    // The display name is read through XObject; if the cast gives null, the name stays empty.
    const XPtr<XObject> named = XPtr<XObject>::Cast(person.Get());
    QString name;
    if (named) {
        named->GetDisplayName(name);
    }
    return name;
}

QString AuthorOf(XChDrawing* drawing)
{
    QString author;
    if (drawing) {
        drawing->GetExtraText3(author);
    }
    return author;
}

// The key of a measured height: what the height follows from.
QString HeightKey(const QString& richText, const CTextStyle& style, int width)
{
    // The separators keep neighbouring fields apart: without them the text "a1" at width 20 and
    // the text "a" at width 120 would both begin with "a120". Anything new that influences the
    // measured height belongs in this key too, or different rows would share one height.
    return richText + QChar(0x1F) + QString::number(width) + QChar(0x1F) + style.FaceName() +
           QChar(0x1F) + QString::number(style.logFont.lfHeight) + QChar(0x1F) +
           QString::number(style.logFont.lfWeight) + QChar(0x1F) + QString::number(style.mask, 16);
}

// The row headers: each row shows the grid's header picture.
class CCommentRowHeader final : public QHeaderView {
public:
    explicit CCommentRowHeader(CCommentControlNew& grid)
        : QHeaderView(Qt::Vertical, &grid), m_grid(grid)
    {
        setSectionsClickable(false);
        setHighlightSections(false);
    }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int /*logicalIndex*/) const override
    {
        if (!rect.isValid()) {
            return;
        }
        // No row or column is given, just the header type, so each row header gets the same
        // background.
        SGridCellPaint query;
        query.columnType = CQVGridWnd::kTypeHeader;
        painter->fillRect(rect, m_grid.OnQueryCellBackground(query));
        const QIcon icon = m_grid.GetIcon(CCommentControlNew::kRowHeaderImage);
        if (!icon.isNull()) {
            // Centres the 16-pixel picture: in a header 19 pixels wide the left offset is (19 -
            // 16) / 2 = 1.
            const QRect place(rect.left() + (rect.width() - 16) / 2,
                              rect.top() + (rect.height() - 16) / 2, 16, 16);
            icon.paint(painter, place);
        }
        painter->setPen(m_grid.GridLinesColor());
        // Just the right and bottom edges are drawn; the section above has already drawn the line
        // at the top.
        painter->drawLine(rect.topRight(), rect.bottomRight());
        painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    }

private:
    CCommentControlNew& m_grid;
};

// Paints the Comment column's formatted text inside the cell, one pixel in from each side;
// the other columns keep the grid's own painting.
class CCommentCellDelegate final : public QStyledItemDelegate {
public:
    CCommentCellDelegate(CCommentControlNew& grid, QAbstractItemDelegate* cells)
        : QStyledItemDelegate(&grid), m_grid(grid), m_cells(cells)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        const CExtGridCellRichEdit* cell = index.column() == CCommentControlNew::kColumnComment
                                               ? m_grid.GetRichCell(index.row())
                                               : nullptr;
        if (!cell) {
            // Other columns, and rows that have no entry in m_cells, go to the delegate this one
            // wraps.
            m_cells->paint(painter, option, index);
            return;
        }
        SGridCellPaint query;
        query.visibleColumn = query.column = index.column();
        query.visibleRow = query.row = index.row();
        const QRect& r = option.rect;
        painter->fillRect(r, m_grid.OnQueryCellBackground(query));
        const QRect inside = r.adjusted(1, 1, -1, -1);
        // A comment without formatted text still gets its background and grid lines.
        if (inside.isValid() && !cell->GetRichText().isEmpty()) {
            painter->save();
            painter->setClipRect(inside, Qt::IntersectClip);
            qvplatform::CGraphics g(*painter);
            // QRect's right() is the last pixel inside, while a RECT ends one past it. For a cell
            // covering pixels 0 to 199, the inside covers 1 to 198 and the RECT runs from 1 to
            // 199.
            DrawRichTextToDC(
                g, true, cell->GetRichText(),
                RECT{inside.left(), inside.top(), inside.right() + 1, inside.bottom() + 1});
            painter->restore();
        }
        painter->save();
        painter->setPen(m_grid.GridLinesColor());
        painter->drawLine(r.topRight(), r.bottomRight());
        painter->drawLine(r.bottomLeft(), r.bottomRight());
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The hint ignores the formatted text; the height a comment needs is set by FitRowHeight.
        return m_cells->sizeHint(option, index);
    }

private:
    CCommentControlNew& m_grid;
    QAbstractItemDelegate* m_cells;
};

QIcon CardIcon(const QColor& card)
{
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setPen(QColor(0x60, 0x60, 0x60));
    painter.setBrush(card);
    painter.drawRect(1, 3, 13, 10);
    painter.setBrush(QColor(0x40, 0x40, 0x40));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(3, 5, 4, 4);
    painter.drawRect(3, 9, 4, 2);
    painter.fillRect(9, 6, 4, 1, QColor(0x40, 0x40, 0x40));
    painter.fillRect(9, 9, 4, 1, QColor(0x40, 0x40, 0x40));
    return QIcon(picture);
}

}  // namespace

QList<QIcon> MakeCommentHeaderImages()
{
    QPixmap page(16, 16);
    page.fill(Qt::transparent);
    {
        QPainter painter(&page);
        painter.setPen(QColor(0x60, 0x60, 0x60));
        painter.setBrush(Qt::white);
        painter.drawRect(3, 1, 10, 13);
    }
    // The order matters, since the grid asks for pictures by index: kRowHeaderImage is 1, the grey
    // card.
    return {QIcon(page), CardIcon(QColor(0xC0, 0xC0, 0xC0)), CardIcon(QColor(0xF0, 0x60, 0x60)),
            CardIcon(QColor(0xF8, 0xE0, 0x50))};
}

// ---- The Comment cell ----

void CExtGridCellRichEdit::Init(int row, CCommentControlNew* grid, XChDrawing* drawing)
{
    m_row = row;
    m_grid = grid;
    m_drawing = XPtr<XChDrawing>(drawing);
    // Cleared first, so a cell that is initialised again with a null drawing, or with one that
    // gives no formatted text, does not keep the old text.
    m_richText.clear();
    XVariant rich;
    if (drawing && drawing->GetRichText(rich, 0)) {
        rich.GetString(m_richText);
    }
    QString plain;
    // The plain text goes into the grid's own cell, while the formatted text stays in this object
    // for painting and measuring.
    GetDrawingPlainText(drawing, plain);
    if (grid) {
        grid->SetCellText(CCommentControlNew::kColumnComment, row, plain);
    }
}

// Orders by the plain texts, read afresh from both drawings. The comparison goes by character
// code, so "Zeta" comes before "alpha" and gives -1. A null other also gives -1, which puts this
// cell first.
int CExtGridCellRichEdit::Compare(const CExtGridCellRichEdit* other) const
{
    if (!other) {
        return -1;
    }
    QString mine;
    QString theirs;
    GetDrawingPlainText(m_drawing.Get(), mine);
    GetDrawingPlainText(other->m_drawing.Get(), theirs);
    const int order = mine.compare(theirs, Qt::CaseSensitive);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

// ---- The list ----

CCommentControlNew::CCommentControlNew(CCommentPanel* panel, XChartApp* app, QWidget* parent)
    : CQVGridWnd(parent), m_panel(panel), m_app(app)
{
    // Read before the header is replaced, so that the new one keeps the grid's default row height.
    const int rowHeight = verticalHeader()->defaultSectionSize();
    auto* rows = new CCommentRowHeader(*this);
    setVerticalHeader(rows);
    // With a minimum of 0 the header does not enforce a height of its own; the lower limit for
    // comment rows is kMinRowHeight in FitRowHeight.
    rows->setMinimumSectionSize(0);
    rows->setDefaultSectionSize(rowHeight);
    rows->setSectionResizeMode(QHeaderView::Interactive);
    // The argument fetches the present delegate before the new one takes its place. The view does
    // not delete a replaced delegate, so the wrapper can go on forwarding to it.
    setItemDelegate(new CCommentCellDelegate(*this, itemDelegate()));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // This binds to the selection model in place now. A later setModel would bring a new selection
    // model, and the focus notices would stop until connected again.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current, const QModelIndex& previous) {
                OnFocusChanged(current.row(), current.column(), previous.row(), previous.column());
            });
}

CCommentControlNew::~CCommentControlNew() = default;

void CCommentControlNew::SetupColumns()
{
    for (int column = 0; column < kColumnCount; ++column) {
        // String ids run in step with the columns: column 3 takes 61226 + 3 = 61229.
        SetColumnHeaderText(column, LoadResString(kColumnHeaderStrings + column));
        SetColumnWidths(column, column, kColumnWidths[column]);
    }
    verticalHeader()->setFixedWidth(kRowHeaderWidth);
    verticalHeader()->show();
}

void CCommentControlNew::SetChart(XChart* chart)
{
    m_chart = XPtr<XChart>(chart);
}

void CCommentControlNew::SetProject(XObj* project)
{
    m_project = XPtr<XObj>(project);
}

void CCommentControlNew::Refill()
{
    m_entries.clear();
    if (m_chart && m_project) {
        CollectComments();
        FillRows();
    } else {
        // The cells go before the rows, so a focus notice raised while the rows vanish finds no
        // cell and leaves the chart view where it is.
        m_cells.clear();
        SetRowCount(0);
    }
    viewport()->update();
}

void CCommentControlNew::CollectComments()
{
    // Comments on boxes stand in the chart's list of bound drawings, in the chart's order.
    XPtr<XIterator> list;
    if (!m_chart->GetAnchoredDrawings(list)) {
        return;
    }
    XTypedIter<XChDrawing> drawings(list);
    while (drawings.Next()) {
        XChDrawing* drawing = drawings.Current().Get();
        // Drawings skipped here or for want of a box take no row, so a row number is not a
        // position in the chart's list: if the second of three drawings is skipped, the third
        // becomes row 1.
        if (!IsDrawingType7(drawing)) {
            continue;
        }
        XPtr<XChPosition> box = AnchorBoxOf(drawing);
        if (!box) {
            continue;
        }
        // Read before the entry is built, because box is moved into it and may be empty
        // afterwards.
        XPtr<XObj> subChart = SubChartOf(box.Get());
        m_entries.push_back(
            CommentEntry{XPtr<XChDrawing>(drawing), std::move(box), std::move(subChart)});
    }
}

void CCommentControlNew::FillRows()
{
    {
        // The lock lives until the end of this inner block, so the update below is requested after
        // redrawing is released.
        CRedrawLock lock(this);
        SetRowCount(0);
        // All cells exist before the loop, since FitRowHeight looks its row up in m_cells. This
        // also replaces the old cells, so pointers from GetRichCell do not outlive a fill.
        m_cells.assign(m_entries.size(), CExtGridCellRichEdit());
        for (size_t i = 0; i < m_entries.size(); ++i) {
            const CommentEntry& entry = m_entries[i];
            const int row = static_cast<int>(i);
            // A box in no sub-chart shows the name of a missing object.
            SetCellText(kColumnSubChart, row, GetInterfaceObjectName(entry.subChart.Get()));
            SetCellText(kColumnName, row, PersonNameOf(entry.position.Get()));
            SetCellText(kColumnAuthor, row, AuthorOf(entry.drawing.Get()));
            m_cells[i].Init(row, this, entry.drawing.Get());
            // Comes after Init, because measuring reads the drawing and the formatted text from
            // the cell.
            FitRowHeight(row);
        }
    }
    viewport()->update();
}

// Keeps the entries and their order and does not look for new or removed comments; that takes a
// Refill. An entry whose drawing no longer yields a box keeps the sub-chart it had.
void CCommentControlNew::RefreshSubCharts()
{
    for (CommentEntry& entry : m_entries) {
        if (XPtr<XChPosition> box = AnchorBoxOf(entry.drawing.Get())) {
            entry.subChart = SubChartOf(box.Get());
        }
    }
    FillRows();
}

const CExtGridCellRichEdit* CCommentControlNew::GetRichCell(int row) const
{
    if (row < 0 || static_cast<size_t>(row) >= m_cells.size()) {
        return nullptr;
    }
    return &m_cells[static_cast<size_t>(row)];
}

void CCommentControlNew::PaintPrintCell(QPainter& painter, const QRect& rect, int column, int row,
                                        bool headerColumn, bool headerRow, uint32_t area,
                                        uint32_t paintFlags) const
{
    const CExtGridCellRichEdit* cell =
        !headerColumn && !headerRow && column == kColumnComment ? GetRichCell(row) : nullptr;
    // Headers, the other columns, comments without formatted text and empty rectangles print the
    // way the base grid prints them.
    if (!cell || cell->GetRichText().isEmpty() || rect.width() <= 0 || rect.height() <= 0) {
        CQVGridWnd::PaintPrintCell(painter, rect, column, row, headerColumn, headerRow, area,
                                   paintFlags);
        return;
    }
    // Lines and background as every printed cell has them; the formatted text in place of the
    // plain one the cell holds for copying.
    SGridCellPaint query;
    query.visibleColumn = query.column = column;
    query.visibleRow = query.row = row;
    query.areaFlags = area;
    query.paintFlags = paintFlags;
    // Two overlapping fills leave one-pixel lines. For a cell covering 0 to 99, the line colour
    // fills -1 to 99 and the background then covers 0 to 98, so lines remain at -1 and 99. The
    // text is kept to 1 to 97.
    painter.fillRect(rect.adjusted(-1, -1, 0, 0), GridLinesColor());
    painter.fillRect(rect.adjusted(0, 0, -1, -1), OnQueryCellBackground(query));
    const QRect inside = rect.adjusted(1, 1, -2, -2);
    const QPaintDevice* device = painter.device();
    if (!inside.isValid() || !device) {
        return;
    }
    // The page is drawn in screen pixels under the painter's scale; the text is laid out in
    // the device's own pixels at its resolution, so that it keeps its size on paper.
    const QRect target = painter.worldTransform().mapRect(inside);
    painter.save();
    // The clip stays in the painter's coordinates, because setClipRect applies the transform
    // itself; the text rectangle is already in device pixels. At a scale of 4, an inside at (10,
    // 20) of 50 by 12 becomes a target at (40, 80) of 200 by 48.
    painter.setClipRect(inside, Qt::IntersectClip);
    qvplatform::CGraphics g(painter, device->logicalDpiX(), device->logicalDpiY());
    DrawRichTextToDC(g, true, cell->GetRichText(),
                     RECT{target.left(), target.top(), target.right() + 1, target.bottom() + 1});
    painter.restore();
}

// Gives the height of the row's formatted text at the present width of the Comment column, from
// the cache if the same key was measured before. False means there is no usable height, and the
// caller must ignore the value.
bool CCommentControlNew::MeasureRow(int row, int& height)
{
    const CExtGridCellRichEdit* cell = GetRichCell(row);
    if (!cell || !cell->GetDrawing()) {
        return false;
    }
    const int width = GetColumnWidth(kColumnComment);
    CTextStyle style(CTextStyle::kAllFieldsMask);
    if (!cell->GetDrawing()->GetTextStyle(style)) {
        // With mask 0 no field of the style counts as given. The mask is part of the key, so such
        // a height is cached apart from those with a style.
        style.mask = 0;
    }
    const QString key = HeightKey(cell->GetRichText(), style, width);
    if (const auto it = m_heights.constFind(key); it != m_heights.constEnd()) {
        height = it.value();
        // A stored -1 marks a text that could not be measured, so it fails again here without
        // another attempt.
        return height >= 0;
    }
    QSize size;
    // Counts real measurements; rows answered by the cache returned above.
    ++m_measures;
    const bool measured = MeasureRichText(style, cell->GetRichText(), width, 0, size);
    // Emptied before the insertion, so the cache holds at most kMaxCachedHeights entries.
    if (m_heights.size() >= kMaxCachedHeights) {
        m_heights.clear();
    }
    m_heights.insert(key, measured ? size.height() : -1);
    height = size.height();
    return measured;
}

void CCommentControlNew::FitRowHeight(int row)
{
    int height = 0;
    if (MeasureRow(row, height)) {
        // The 2 pixels are the inset the delegate leaves above and below the text. A text 30 high
        // gives a row of 32; one 14 high gives 16, which is raised to 19. When measuring fails,
        // the row keeps its height.
        SetRowHeights(row, row, std::max(height + 2, kMinRowHeight));
    }
}

// ---- Focus and selection ----

void CCommentControlNew::OnFocusChanged(int row, int column, int oldRow, int oldColumn)
{
    // An invalid index has row and column -1, as when the current cell disappears with its row;
    // there is nothing to show then.
    if ((row == oldRow && column == oldColumn) || row < 0 || column < 0) {
        return;
    }
    const CExtGridCellRichEdit* cell = GetRichCell(row);
    if (!cell) {
        return;
    }
    // The entry is found by its drawing and not by the row number.
    const auto entry = std::find_if(
        m_entries.begin(), m_entries.end(),
        [cell](const CommentEntry& e) { return e.drawing.Get() == cell->GetDrawing(); });
    if (entry == m_entries.end() || !m_app) {
        return;
    }
    CQVView* view = m_app->GetActiveChartView();
    if (!view) {
        return;
    }
    view->GoToObject(entry->position.Get(), false, true);
    // Brings the keyboard focus back to the list in case showing the box moved it, so the arrow
    // keys go on walking the rows.
    setFocus(Qt::OtherFocusReason);
}

bool CCommentControlNew::CanGoPrevious() const
{
    int row = 0;
    int column = 0;
    return GetFocusCell(row, column) && row > 0;
}

bool CCommentControlNew::CanGoNext() const
{
    int row = 0;
    int column = 0;
    // The last row has no next: with 3 rows and the focus on row 2, 2 + 1 < 3 is false. Without a
    // focus cell the answer is false too.
    return GetFocusCell(row, column) && row >= 0 && row + 1 < GetRowCount();
}

void CCommentControlNew::GoPrevious()
{
    int row = 0;
    int column = 0;
    // The limit is tested here as well, so a call on the first row or without a focus cell changes
    // nothing.
    if (GetFocusCell(row, column) && row > 0) {
        SetFocusCell(row - 1, kColumnComment, 0);
    }
}

void CCommentControlNew::GoNext()
{
    int row = 0;
    int column = 0;
    if (GetFocusCell(row, column) && row + 1 < GetRowCount()) {
        SetFocusCell(row + 1, kColumnComment, 0);
    }
}

// Applies a left click to whole rows: Shift selects from the focus row to the clicked one, Ctrl
// adds the clicked row, and a plain click selects it alone. Other buttons and clicks beside the
// cells return false, and mousePressEvent hands them to the base grid.
bool CCommentControlNew::OnCellMouseClick(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        return false;
    }
    const QModelIndex at = indexAt(event->position().toPoint());
    if (!at.isValid() || at.row() >= GetRowCount() || GetColumnCount() == 0) {
        return false;
    }
    const int clicked = at.row();
    QItemSelectionModel* selection = selectionModel();
    QAbstractItemModel* rows = model();
    const int lastColumn = GetColumnCount() - 1;
    // Takes the two rows in either order: focus on row 5 and a click on row 2 select rows 2 to 5.
    const auto wholeRows = [&](int first, int last) {
        return QItemSelection(rows->index(std::min(first, last), 0),
                              rows->index(std::max(first, last), lastColumn));
    };
    const Qt::KeyboardModifiers keys = event->modifiers();
    int focusRow = 0;
    int focusColumn = 0;
    // Without a selection or a focus cell there is nothing to extend from, so Shift falls through
    // to the branches below.
    if ((keys & Qt::ShiftModifier) && selection->hasSelection() &&
        GetFocusCell(focusRow, focusColumn)) {
        selection->select(wholeRows(focusRow, clicked), QItemSelectionModel::ClearAndSelect);
        // The focus moves to the clicked row, so a further Shift click starts there: focus on 2,
        // then Shift clicks on 5 and 7, select 2 to 5 and then 5 to 7.
        selection->setCurrentIndex(rows->index(clicked, 0), QItemSelectionModel::NoUpdate);
    } else if (keys & Qt::ControlModifier) {
        // Ctrl adds but does not take away: a selected row stays selected. The current cell is not
        // moved, so the chart view stays where it is.
        if (!selection->isRowSelected(clicked, QModelIndex())) {
            selection->select(wholeRows(clicked, clicked), QItemSelectionModel::Select);
        }
    } else {
        selection->clearSelection();
        // NoUpdate moves the current cell without touching the selection. The change still raises
        // currentChanged, and with it OnFocusChanged, before the row is selected below.
        selection->setCurrentIndex(rows->index(clicked, 0), QItemSelectionModel::NoUpdate);
        selection->select(wholeRows(clicked, clicked), QItemSelectionModel::Select);
    }
    viewport()->update();
    return true;
}

void CCommentControlNew::mousePressEvent(QMouseEvent* event)
{
    if (OnCellMouseClick(event)) {
        // A click handled here does not reach the base grid, whose own selection handling could
        // undo the rules applied above; the focus and the accepted event are therefore set here.
        setFocus(Qt::MouseFocusReason);
        event->accept();
        return;
    }
    CQVGridWnd::mousePressEvent(event);
}

}  // namespace ywx
