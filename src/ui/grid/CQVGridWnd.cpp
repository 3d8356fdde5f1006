/*
 * Implements a table view over its own sparse cell store, in which a position has a cell only once
 * something was set there. Changes reach the store at once, while the model keeps the counts the
 * view was last told and catches up in OnSwPublishLayout, so the two can differ in between, most
 * of all under a redraw lock. The view's model, delegate and header read cells back from the
 * store, and rows under a row filler get their texts when they are first asked for. Selection,
 * clipboard text and fitting work on store positions clamped to the current counts. Printing first
 * measures the grid into pages with PreparePrintPages, and DrawPreparedPage then paints one of
 * them in grid pixels scaled to the device.
 */
#include "ui/grid/CQVGridWnd.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <algorithm>

#include "expressions/ui/CTextFormatRecord.h"
#include "scene/GdiLineOutput.h"

namespace ywx {

namespace {

// Text alignment values of a text format: horizontal in bits 1 and 2, vertical in 3 and 4.
constexpr int kTaRight = 2;
// The horizontal values share bits, as 6 contains 2, so they must be masked and compared whole. A
// test of the single bit 2 would take centred text for right-aligned text.
constexpr int kTaCenter = 6;
constexpr int kTaHorzMask = 6;
constexpr int kTaBottom = 8;
constexpr int kTaBaseline = 24;
constexpr int kTaVertMask = 24;

// Room around a text that the best fit leaves.
constexpr int kFitMargin = 8;

// Replaces only the pair; a lone line feed stays. "a\r\nb\nc" becomes "a b\nc". A text without the
// pair comes back as it is, which spares the copy for most plain cells.
QString ReplaceCrLf(const QString& text)
{
    if (!text.contains(QLatin1String("\r\n"))) {
        return text;
    }
    QString out = text;
    out.replace(QLatin1String("\r\n"), QLatin1String(" "));
    return out;
}

// Lays a LOGFONTW over a base font. An empty face, a zero height and a weight of zero or less keep
// what the base has, but italic, strike-out and underline are overwritten in either direction.
QFont FontOfLogFont(const LOGFONTW& logFont, const QFont& base)
{
    QFont font = base;
    const auto* face = reinterpret_cast<const char16_t*>(logFont.lfFaceName);
    int length = 0;
    // A face name may fill the whole array without a terminator, so the array's size bounds the
    // walk as well as the zero.
    while (length < kLogFontFaceSize && face[length] != 0) {
        ++length;
    }
    if (length > 0) {
        font.setFamily(QString::fromUtf16(face, length));
    }
    if (logFont.lfHeight != 0) {
        // The sign of the height is dropped: -13 and 13 both give a font of 13 pixels. Zero was
        // kept out above, as QFont takes no pixel size of zero.
        font.setPixelSize(std::max(1, std::abs(logFont.lfHeight)));
    }
    if (logFont.lfWeight > 0) {
        // QFont accepts weights from 1 to 1000, so larger values are cut to that range.
        font.setWeight(static_cast<QFont::Weight>(std::clamp(logFont.lfWeight, 1, 1000)));
    }
    font.setItalic(logFont.lfItalic != 0);
    font.setStrikeOut(logFont.lfStrikeOut != 0);
    font.setUnderline(logFont.lfUnderline != 0);
    return font;
}

}  // namespace

// Reads the two alignment fields of the style word separately and as whole values, since centre
// (0x3) holds the bits of both left and right. A style of 0x32 gives right and vertically centred.
// A field of zero adds nothing, which leaves that direction to the caller's default.
Qt::Alignment CQVGridCell::Alignment() const
{
    Qt::Alignment out;
    switch (style & kStyleAlignHorzMask) {
        case kStyleAlignLeft:
            out |= Qt::AlignLeft;
            break;
        case kStyleAlignRight:
            out |= Qt::AlignRight;
            break;
        case kStyleAlignCenter:
            out |= Qt::AlignHCenter;
            break;
        default:
            break;
    }
    switch (style & kStyleAlignVertMask) {
        case kStyleAlignTop:
            out |= Qt::AlignTop;
            break;
        case kStyleAlignBottom:
            out |= Qt::AlignBottom;
            break;
        case kStyleAlignVCenter:
            out |= Qt::AlignVCenter;
            break;
        default:
            break;
    }
    return out;
}

// The view's window on the grid's cell store. It tells the view about rows and columns only
// when the grid publishes them, so that a batch of changes under a redraw lock costs the view
// one insertion.
class CQVGridModel final : public QAbstractTableModel {
public:
    // The grid is the model's QObject parent and so deletes it; the reference back to the grid
    // needs no ownership of its own.
    explicit CQVGridModel(CQVGridWnd& grid) : QAbstractTableModel(&grid), m_grid(grid) {}

    int rowCount(const QModelIndex& parent = {}) const override
    {
        // Tables have no child rows, so a valid parent must answer zero. The same holds for the
        // columns.
        return parent.isValid() ? 0 : m_rows;
    }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : m_columns;
    }

    // Answers the view from the store by position. A position without a cell gives an empty
    // variant for each role, and the view then falls back on its own font, colours and alignment.
    QVariant data(const QModelIndex& index, int role) const override
    {
        // Between a shrink of the store and its publication the view may still ask for rows that
        // are gone, so the row is checked against the store before it is filled. Filling comes
        // before the lookup because it is what creates the cells.
        if (index.row() < m_grid.GetRowCount()) {
            m_grid.FillRowIfNeeded(index.row());
        }
        const CQVGridCell* cell = m_grid.FindCell(index.column(), index.row());
        if (!cell) {
            return {};
        }
        switch (role) {
            case Qt::DisplayRole:
            case Qt::EditRole:
                return cell->text;
            case Qt::DecorationRole:
                // A cell may carry an index that the icon list does not have; it then shows no
                // icon.
                if (cell->iconIndex >= 0 && cell->iconIndex < m_grid.m_icons.size()) {
                    return m_grid.m_icons.at(cell->iconIndex);
                }
                return {};
            case Qt::FontRole:
                return cell->Font() ? QVariant(*cell->Font()) : QVariant();
            case Qt::ForegroundRole:
                return cell->TextColor() ? QVariant(ColourFromRef(*cell->TextColor())) : QVariant();
            case Qt::TextAlignmentRole: {
                const Qt::Alignment alignment = cell->Alignment();
                // An alignment with no bits is answered as an empty variant, not as zero, so that
                // the view applies its default.
                return alignment ? QVariant(alignment.toInt()) : QVariant();
            }
            default:
                return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
            return {};
        }
        const CQVGridCell* cell = m_grid.FindColumnHeaderCell(section);
        return cell ? QVariant(cell->text) : QVariant();
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        if (!index.isValid()) {
            return Qt::NoItemFlags;
        }
        // Whether a cell can be edited is the view's edit triggers' business.
        return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable;
    }

    // Takes the editor's text on its way back. It hands the text to OnInplaceTextVerify and emits
    // no change signal itself: that comes from CellChanged when the text is stored, which may be
    // after this call has returned.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (role != Qt::EditRole || !index.isValid()) {
            return false;
        }
        QString initial;
        if (const CQVGridCell* cell = m_grid.FindCell(index.column(), index.row())) {
            initial = cell->text;
        }
        return m_grid.OnInplaceTextVerify(index.column(), index.row(), initial, value.toString(),
                                          true);
    }

    // The store shrank to count rows (or columns) at some time since the last publication.
    void NoteRows(int count) { m_lowRows = std::min(m_lowRows, count); }
    // Keeps the lowest count since the last publication, so a shrink is remembered even when the
    // grid grows again before the view hears of it.
    void NoteColumns(int count) { m_lowColumns = std::min(m_lowColumns, count); }

    // Brings the view's counts to the store's: first what went, then what came.
    // Answers the first row and column that are new to the view.
    std::pair<int, int> Publish(int rows, int columns)
    {
        // Whatever lay above the low mark was destroyed, even if the count has grown back since.
        // With 10 rows known to the view, a shrink to 4 and a growth to 8, the rows 4 to 9 are
        // removed and 4 to 7 inserted. Comparing only 10 with 8 would leave selection and heights
        // of the old rows 4 to 7 on the new ones.
        const int oldRows = std::min(m_rows, m_lowRows);
        const int oldColumns = std::min(m_columns, m_lowColumns);
        if (oldRows < m_rows) {
            // Qt wants the count changed between the begin and end calls: listeners of the first
            // still see the old table, listeners of the second the new one.
            beginRemoveRows({}, oldRows, m_rows - 1);
            m_rows = oldRows;
            endRemoveRows();
        }
        if (oldColumns < m_columns) {
            beginRemoveColumns({}, oldColumns, m_columns - 1);
            m_columns = oldColumns;
            endRemoveColumns();
        }
        if (rows > m_rows) {
            beginInsertRows({}, m_rows, rows - 1);
            m_rows = rows;
            endInsertRows();
        }
        if (columns > m_columns) {
            beginInsertColumns({}, m_columns, columns - 1);
            m_columns = columns;
            endInsertColumns();
        }
        // The low marks start again from the published counts. Left at an older, lower value they
        // would make the next publication remove rows that never went.
        m_lowRows = rows;
        m_lowColumns = columns;
        return {oldRows, oldColumns};
    }

    // Equal counts are not enough. After a shrink and regrowth, or a reorder that notes zero rows,
    // the counts can match while the rows behind them are different; only the low marks tell.
    bool IsPublished(int rows, int columns) const
    {
        return m_rows == rows && m_columns == columns && m_lowRows == rows &&
               m_lowColumns == columns;
    }
    // True for positions that the view knows and that have survived since the last publication.
    // Selection tests and change signals rely on it, as an index beyond either bound stands for
    // nothing current.
    bool Shows(int column, int row) const
    {
        return row >= 0 && column >= 0 && row < std::min(m_rows, m_lowRows) &&
               column < std::min(m_columns, m_lowColumns);
    }
    void CellChanged(int column, int row)
    {
        // CQVGridWnd::CellChanged checks Shows before it comes here, so the index is valid.
        const QModelIndex at = index(row, column);
        emit dataChanged(at, at);
    }
    void HeaderChanged(int column) { emit headerDataChanged(Qt::Horizontal, column, column); }
    // The rows first to last, as far as the view knows them.
    void RowsChanged(int first, int last)
    {
        const int rows = std::min(m_rows, m_lowRows);
        const int columns = std::min(m_columns, m_lowColumns);
        // With no rows known, last becomes -1 and the test below ends the call, so no signal goes
        // out with an invalid index.
        last = std::min(last, rows - 1);
        if (first < 0 || first > last || columns <= 0) {
            return;
        }
        emit dataChanged(index(first, 0), index(last, columns - 1));
    }

private:
    CQVGridWnd& m_grid;
    // The counts as the view knows them; the store's own counts may be ahead of or behind them
    // until Publish.
    int m_rows = 0;
    int m_columns = 0;
    // The smallest counts the store has had since the last publication. They equal the published
    // counts when nothing was removed.
    int m_lowRows = 0;
    int m_lowColumns = 0;
};

namespace {

// Paints a cell: the background the grid's query answers, the view's own text drawing, then
// the grid lines in the grid's colour.
class CQVGridDelegate final : public QStyledItemDelegate {
public:
    explicit CQVGridDelegate(CQVGridWnd& grid) : QStyledItemDelegate(&grid), m_grid(grid) {}

    // The order matters: the background is filled first, the style draws icon and text over it,
    // and the grid lines come last so that nothing covers them.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        // A row shown for the first time gets its cells before its background is asked.
        m_grid.EnsureRowsFilled(index.row(), index.row());
        SGridCellPaint query;
        query.visibleColumn = index.column();
        query.visibleRow = index.row();
        query.column = index.column();
        query.row = index.row();
        const QColor background = m_grid.OnQueryCellBackground(query);
        painter->fillRect(option.rect, background);

        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        // The background is already painted. Without a brush here, and with the highlight set to
        // the same colour below, the style cannot put a colour of its own over the one the query
        // answered.
        item.backgroundBrush = Qt::NoBrush;
        // Which colour group the style takes depends on whether the window is active and the view
        // enabled, so all three get the colour.
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            item.palette.setColor(group, QPalette::Highlight, background);
        }
        const CQVGridCell* cell = m_grid.FindCell(index.column(), index.row());
        if (cell && cell->SelectedTextColor()) {
            // This colour shows only while the cell is selected; the normal text colour comes
            // through the model's foreground role.
            item.palette.setColor(QPalette::HighlightedText,
                                  ColourFromRef(*cell->SelectedTextColor()));
        }
        if (!cell || !cell->IsMultiLine()) {
            item.features &= ~QStyleOptionViewItem::WrapText;
        }
        const QWidget* widget = option.widget;
        // An option may come without a widget; the application's style then draws the item.
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);

        painter->save();
        // The lines take the rightmost and bottom pixels of the cell itself. Saving and restoring
        // the painter keeps the pen from reaching the next cell.
        painter->setPen(m_grid.GridLinesColor());
        const QRect& r = option.rect;
        painter->drawLine(r.topRight(), r.bottomRight());
        painter->drawLine(r.bottomLeft(), r.bottomRight());
        painter->restore();
    }

private:
    CQVGridWnd& m_grid;
};

// The header row: each column's header cell in the background the grid's query answers.
class CQVGridHeader final : public QHeaderView {
public:
    explicit CQVGridHeader(CQVGridWnd& grid) : QHeaderView(Qt::Horizontal, &grid), m_grid(grid)
    {
        setSectionsClickable(false);
        setHighlightSections(false);
    }

protected:
    // Draws the whole section itself, with no call to the base class, so sort marks or other
    // features of QHeaderView do not appear.
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override
    {
        if (!rect.isValid()) {
            return;
        }
        SGridCellPaint query;
        // The visible column is the place on screen, the column is the position in the store; they
        // differ once sections have been moved.
        query.visibleColumn = visualIndex(logicalIndex);
        query.column = logicalIndex;
        // With the row marked as a header, OnQueryCellBackground answers before it looks up a
        // cell, so the query needs no row number.
        query.rowType = CQVGridWnd::kTypeHeader;
        painter->fillRect(rect, m_grid.OnQueryCellBackground(query));
        QString text;
        // The text is cleared when the column has no header cell, so such a section shows its
        // background and lines alone.
        m_grid.GetColumnHeaderText(logicalIndex, text);
        painter->setPen(palette().color(QPalette::ButtonText));
        painter->drawText(rect.adjusted(3, 0, -3, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
        painter->setPen(m_grid.GridLinesColor());
        painter->drawLine(rect.topRight(), rect.bottomRight());
        painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    }

private:
    CQVGridWnd& m_grid;
};

}  // namespace

CQVGridWnd::CQVGridWnd(QWidget* parent) : CBase(parent), m_model(new CQVGridModel(*this))
{
    setHorizontalHeader(new CQVGridHeader(*this));
    setModel(m_model);
    setItemDelegate(new CQVGridDelegate(*this));
    // The grid draws its own lines, in its own colour.
    setShowGrid(false);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    // No click or key opens an editor by itself, although the model flags the cells as editable;
    // editing depends on triggers set later or an explicit call.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(true);
    // Without tracking, Qt sends mouse moves only while a button is down, and mouseMoveEvent could
    // not show the cells' own cursors.
    setMouseTracking(true);
    setWordWrap(false);
    // A new grid has neither header row nor header column.
    horizontalHeader()->hide();
    verticalHeader()->hide();
    // Widths and heights of zero are allowed here, and Qt's default minimum would stand in their
    // way.
    horizontalHeader()->setMinimumSectionSize(0);
    verticalHeader()->setMinimumSectionSize(0);
    // A flat one-pixel border.
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    // Printing asks the print dialog, directly and from the preview alike.
    PrintState().options |=
        CGridPrintState::kDialogWhenPrinting | CGridPrintState::kDialogFromPreview;
}

CQVGridWnd::~CQVGridWnd() = default;

int CQVGridWnd::GetRowCount() const
{
    return static_cast<int>(m_rows.size());
}

int CQVGridWnd::GetColumnCount() const
{
    return m_columnCount;
}

// Changes the store only; the caller must follow with OnSwUpdateScrollBars so that the view learns
// of it. Negative counts become zero. Cells of removed rows are destroyed, so pointers to them
// must not be kept across this call.
void CQVGridWnd::ResizeRows(int count)
{
    count = std::max(count, 0);
    if (count < GetRowCount()) {
        m_model->NoteRows(count);
        // Row headers and fill marks may be shorter than the row list, so they are only ever cut
        // here, not extended. Added rows thus have the default height and, having no mark, count
        // as filled.
        if (static_cast<int>(m_rowHeaders.size()) > count) {
            m_rowHeaders.resize(count);
        }
        if (m_filledRows.size() > static_cast<size_t>(count)) {
            m_filledRows.resize(static_cast<size_t>(count));
        }
    }
    m_rows.resize(count);
}

// Like ResizeRows, this leaves publication to the caller. Growing only raises the count, since
// rows store cells no further than the last column that was set.
void CQVGridWnd::ResizeColumns(int count)
{
    count = std::max(count, 0);
    if (count < m_columnCount) {
        m_model->NoteColumns(count);
        for (CCellRow& row : m_rows) {
            // A row is cut only if it stores more than count cells: with a count of 3, a row of 5
            // loses two and a row of 2 stays as it is. An unconditional resize would fill short
            // rows with empty pointers.
            if (static_cast<int>(row.size()) > count) {
                row.resize(count);
            }
        }
        if (static_cast<int>(m_columnHeaders.size()) > count) {
            m_columnHeaders.resize(count);
        }
    }
    m_columnCount = count;
}

// Refuses a negative count, which ResizeRows would take for zero. The store changes first, then
// the scroll bar job publishes the new count, then the repaint shows it.
bool CQVGridWnd::SetRowCount(int count)
{
    if (count < 0) {
        return false;
    }
    ResizeRows(count);
    OnSwUpdateScrollBars();
    Redraw();
    return true;
}

bool CQVGridWnd::SetColumnCount(int count)
{
    if (count < 0) {
        return false;
    }
    if (count == m_columnCount) {
        return true;
    }
    ResizeColumns(count);
    OnSwUpdateScrollBars();
    Redraw();
    return true;
}

// Null means either a position outside the grid or one where nothing was set; callers that must
// tell them apart have to check the counts. It neither makes a cell nor fills a row. The grid owns
// the cell.
CQVGridCell* CQVGridWnd::FindCell(int column, int row)
{
    if (row < 0 || column < 0 || row >= GetRowCount()) {
        return nullptr;
    }
    CCellRow& cells = m_rows[static_cast<size_t>(row)];
    return column < static_cast<int>(cells.size()) ? cells[static_cast<size_t>(column)].get()
                                                   : nullptr;
}

const CQVGridCell* CQVGridWnd::FindCell(int column, int row) const
{
    // The lookup changes nothing, so both versions share one set of bounds checks.
    return const_cast<CQVGridWnd*>(this)->FindCell(column, row);
}

const CQVGridCell* CQVGridWnd::FindColumnHeaderCell(int column) const
{
    if (!m_hasHeaderRow || column < 0 || column >= static_cast<int>(m_columnHeaders.size())) {
        return nullptr;
    }
    return m_columnHeaders[static_cast<size_t>(column)].get();
}

// Null only for a position outside the current counts, so a caller that wants to grow the grid
// must resize first, as SetCellText does.
CQVGridCell* CQVGridWnd::CellOrMake(int column, int row)
{
    if (row < 0 || column < 0 || row >= GetRowCount() || column >= m_columnCount) {
        return nullptr;
    }
    CCellRow& cells = m_rows[static_cast<size_t>(row)];
    if (column >= static_cast<int>(cells.size())) {
        // Growing the row moves the owning pointers, not the cells, so pointers to cells of this
        // row stay valid.
        cells.resize(static_cast<size_t>(column) + 1);
    }
    CCellPtr& cell = cells[static_cast<size_t>(column)];
    if (!cell) {
        cell = std::make_unique<CQVGridCell>();
    }
    return cell.get();
}

// Needs a header row, even an invisible one, because widths are kept in its cells.
CQVGridCell* CQVGridWnd::ColumnHeaderOrMake(int column)
{
    if (!m_hasHeaderRow || column < 0 || column >= m_columnCount) {
        return nullptr;
    }
    if (column >= static_cast<int>(m_columnHeaders.size())) {
        m_columnHeaders.resize(static_cast<size_t>(column) + 1);
    }
    CCellPtr& cell = m_columnHeaders[static_cast<size_t>(column)];
    if (!cell) {
        cell = std::make_unique<CQVGridCell>();
        // A new header cell starts at the view's default width, so making one merely to read a
        // width, as GetColumnWidth does, changes nothing on screen.
        cell->extent = horizontalHeader()->defaultSectionSize();
    }
    return cell.get();
}

CQVGridCell* CQVGridWnd::RowHeaderOrMake(int row)
{
    if (!m_hasHeaderColumn || row < 0 || row >= GetRowCount()) {
        return nullptr;
    }
    if (row >= static_cast<int>(m_rowHeaders.size())) {
        m_rowHeaders.resize(static_cast<size_t>(row) + 1);
    }
    CCellPtr& cell = m_rowHeaders[static_cast<size_t>(row)];
    if (!cell) {
        cell = std::make_unique<CQVGridCell>();
        cell->extent = GetDefaultRowHeight();
    }
    return cell.get();
}

// The first call decides the height. A header row made with height 0 to carry widths stays hidden,
// whatever height a later call passes.
void CQVGridWnd::EnsureHeaderRow(int height)
{
    if (m_hasHeaderRow) {
        return;
    }
    m_hasHeaderRow = true;
    m_headerRowHeight = height;
    if (height > 0) {
        horizontalHeader()->setFixedHeight(height);
        horizontalHeader()->show();
    }
}

void CQVGridWnd::EnsureHeaderColumn()
{
    if (m_hasHeaderColumn) {
        return;
    }
    // The header column only carries the row heights: it stays invisible.
    m_hasHeaderColumn = true;
    m_headerColumnWidth = 0;
}

void CQVGridWnd::ApplyColumnExtent(int column)
{
    // Columns the view does not know yet get their extent when they are published.
    const CQVGridCell* header = FindColumnHeaderCell(column);
    // The model's count is the published one. The header view has no section yet for a column that
    // exists only in the store.
    if (header && column < m_model->columnCount()) {
        horizontalHeader()->resizeSection(column, header->extent);
    }
}

// Does nothing for rows without a header cell, which keep the default height, or for rows not yet
// published; OnSwPublishLayout applies the heights of those.
void CQVGridWnd::ApplyRowExtent(int row)
{
    if (row < 0 || row >= static_cast<int>(m_rowHeaders.size()) || row >= m_model->rowCount()) {
        return;
    }
    if (const CQVGridCell* header = m_rowHeaders[static_cast<size_t>(row)].get()) {
        verticalHeader()->resizeSection(row, header->extent);
    }
}

// Brings the view level with the store and then sizes the sections that are new to it. The scroll
// bar job runs it before it updates the geometries, and PublishNow calls it directly.
void CQVGridWnd::OnSwPublishLayout()
{
    if (m_model->IsPublished(GetRowCount(), m_columnCount)) {
        return;
    }
    const auto [firstNewRow, firstNewColumn] = m_model->Publish(GetRowCount(), m_columnCount);
    // New sections start at the view's default: give them their header cells' extents.
    for (int column = firstNewColumn; column < m_columnCount; ++column) {
        ApplyColumnExtent(column);
    }
    // Rows beyond the stored header cells have the default height already, so the walk stops
    // there; a long grid with few set heights costs little.
    const int rowHeaders = std::min(static_cast<int>(m_rowHeaders.size()), GetRowCount());
    for (int row = firstNewRow; row < rowHeaders; ++row) {
        ApplyRowExtent(row);
    }
}

// Publishes at once, without the scroll bar job that a redraw lock can put off. SetFocusCell,
// SelectRow and JoinCells need it because they make model indexes or spans straight after a
// possible change.
void CQVGridWnd::PublishNow()
{
    OnSwPublishLayout();
}

// Not const, because it makes the column's header cell when there is none. Without a header row it
// answers 0, although the view then shows the default width; PreparePrintPages handles that case
// itself.
int CQVGridWnd::GetColumnWidth(int column)
{
    if (!m_hasHeaderRow) {
        return 0;
    }
    const CQVGridCell* header = ColumnHeaderOrMake(column);
    return header ? header->extent : 0;
}

// Applies one width to the inclusive range and stops at the first column outside the grid; the
// columns before it keep the new width although the answer is false. A negative width becomes 0,
// and an empty range succeeds.
bool CQVGridWnd::SetColumnWidths(int first, int last, int width)
{
    // A header row that only carries widths stays invisible.
    EnsureHeaderRow(0);
    for (int column = first; column <= last; ++column) {
        CQVGridCell* header = ColumnHeaderOrMake(column);
        if (!header) {
            return false;
        }
        header->extent = std::max(width, 0);
        ApplyColumnExtent(column);
    }
    return true;
}

int CQVGridWnd::GetDefaultRowHeight() const
{
    return verticalHeader()->defaultSectionSize();
}

// Follows the same terms as SetColumnWidths: an inclusive range, negative heights taken as 0, and
// rows before a failing one left changed.
bool CQVGridWnd::SetRowHeights(int first, int last, int height)
{
    EnsureHeaderColumn();
    for (int row = first; row <= last; ++row) {
        CQVGridCell* header = RowHeaderOrMake(row);
        if (!header) {
            return false;
        }
        header->extent = std::max(height, 0);
        ApplyRowExtent(row);
    }
    return true;
}

void CQVGridWnd::CellChanged(int column, int row)
{
    // While a row filler runs, the view is often in the middle of asking for that very row. A
    // signal or repaint from here would send it round again for data it is about to get.
    if (m_filling > 0) {
        return;
    }
    // Under a lock the repaint at the release shows the change.
    if (!IsRedrawLocked() && m_model->Shows(column, row)) {
        m_model->CellChanged(column, row);
    }
    Redraw();
}

// Grows the grid to reach the position: in a grid of 2 by 2, a text at column 4, row 5 leaves 5
// columns and 6 rows. Only negative positions are refused.
bool CQVGridWnd::SetCellText(int column, int row, const QString& text)
{
    if (column < 0 || row < 0) {
        return false;
    }
    // Must be worked out before the resizing below, after which both comparisons would be false
    // and the new size would not be published.
    const bool grows = row >= GetRowCount() || column >= m_columnCount;
    if (row >= GetRowCount()) {
        ResizeRows(row + 1);
    }
    if (column >= m_columnCount) {
        ResizeColumns(column + 1);
    }
    if (grows) {
        OnSwUpdateScrollBars();
    }
    CQVGridCell* cell = CellOrMake(column, row);
    if (!cell) {
        return false;
    }
    cell->text = text;
    CellChanged(column, row);
    return true;
}

// Fills the row first if it waits for its filler. A position inside the grid that has no cell gets
// an empty one and answers true; outside the grid the answer is false and the text is left as it
// was.
bool CQVGridWnd::GetCellText(int column, int row, QString& text)
{
    if (row >= 0 && row < GetRowCount()) {
        FillRowIfNeeded(row);
    }
    const CQVGridCell* cell = CellOrMake(column, row);
    if (!cell) {
        return false;
    }
    text = cell->text;
    return true;
}

bool CQVGridWnd::SetColumnHeaderText(int column, const QString& text)
{
    if (column < 0) {
        return false;
    }
    if (!m_hasHeaderRow) {
        // Setting a header text on a grid without a header row makes a visible one, as high as a
        // default row.
        EnsureHeaderRow(GetDefaultRowHeight());
        Redraw();
    }
    if (column >= m_columnCount) {
        ResizeColumns(column + 1);
        OnSwUpdateScrollBars();
    }
    CQVGridCell* header = ColumnHeaderOrMake(column);
    if (!header) {
        return false;
    }
    header->text = text;
    // The signal may name only a section the view knows; a new column's text is read when the
    // column is published.
    if (!IsRedrawLocked() && column < m_model->columnCount()) {
        m_model->HeaderChanged(column);
    }
    Redraw();
    return true;
}

bool CQVGridWnd::GetColumnHeaderText(int column, QString& text) const
{
    text.clear();
    const CQVGridCell* header = FindColumnHeaderCell(column);
    if (!header) {
        return false;
    }
    text = header->text;
    return true;
}

// Takes the widest of the header and each line of each cell, plus the margin: a header of 50
// pixels and a cell with lines of 40 and 65 give 65 + 8 = 73. It measures only cells that exist,
// so FitColumns fills the rows first.
int CQVGridWnd::BestFitWidth(int column) const
{
    const QFontMetrics base(font());
    int width = 0;
    if (const CQVGridCell* header = FindColumnHeaderCell(column)) {
        width = base.horizontalAdvance(header->text);
    }
    for (int row = 0; row < GetRowCount(); ++row) {
        const CQVGridCell* cell = FindCell(column, row);
        // A joined cell's text has several columns to spread over, so it must not widen the first
        // of them.
        if (!cell || cell->text.isEmpty() || cell->joinColumns > 1) {
            continue;
        }
        const QFontMetrics metrics(cell->Font() ? *cell->Font() : font());
        for (const QString& line : cell->text.split(QLatin1Char('\n'))) {
            width = std::max(width, metrics.horizontalAdvance(line));
        }
    }
    return width + kFitMargin;
}

// The grid's own font sets the least height, so an empty row is still readable. A multi-line cell
// counts its line feeds: "a\nb\nc" in a font 15 pixels high gives 3 x 15 + 4 = 49. Other cells
// count as one line whatever their text holds.
int CQVGridWnd::BestFitHeight(int row) const
{
    int height = QFontMetrics(font()).height();
    for (int column = 0; column < m_columnCount; ++column) {
        const CQVGridCell* cell = FindCell(column, row);
        if (!cell) {
            continue;
        }
        const QFontMetrics metrics(cell->Font() ? *cell->Font() : font());
        const auto lines = cell->IsMultiLine() ? cell->text.count(QLatin1Char('\n')) + 1 : 1;
        height = std::max(height, metrics.height() * static_cast<int>(lines));
    }
    return height + kFitMargin / 2;
}

bool CQVGridWnd::FitRows(int first, int last, bool useFixed)
{
    if (useFixed) {
        SetRowHeights(first, last, kFixedFitExtent);
        return true;
    }
    // A row not yet filled has no cells to measure and would get the height of an empty one.
    EnsureRowsFilled(first, last);
    for (int row = std::max(first, 0); row <= last && row < GetRowCount(); ++row) {
        SetRowHeights(row, row, BestFitHeight(row));
    }
    Redraw();
    return true;
}

bool CQVGridWnd::FitColumns(int first, int last, bool useFixed)
{
    if (useFixed) {
        SetColumnWidths(first, last, kFixedFitExtent);
        return true;
    }
    // A column's width depends on each row's text, so fitting even one column fills the whole
    // grid. With an expensive filler this is the costly step.
    EnsureAllRowsFilled();
    for (int column = std::max(first, 0); column <= last && column < m_columnCount; ++column) {
        SetColumnWidths(column, column, BestFitWidth(column));
    }
    Redraw();
    return true;
}

bool CQVGridWnd::IsColumnWidthZero(int column)
{
    return GetColumnWidth(column) == 0;
}

// Repaints go through OnSwDoRedraw, the deferrable job, and not to the viewport directly, so that
// a redraw lock can hold them back.
void CQVGridWnd::Redraw()
{
    OnSwDoRedraw();
}

bool CQVGridWnd::HasSelection() const
{
    return selectionModel()->hasSelection();
}

// Leaves row and column untouched when there is no focus cell; MoveFocusByTab presets them and
// counts on that.
bool CQVGridWnd::GetFocusCell(int& row, int& column) const
{
    const QModelIndex current = currentIndex();
    if (!current.isValid()) {
        return false;
    }
    row = current.row();
    column = current.column();
    return true;
}

// Makes the cell the current one and the whole selection, replacing what was selected. Publication
// comes first, since the model gives an invalid index for rows or columns it has not been told
// about.
bool CQVGridWnd::SetFocusCell(int row, int column, uint32_t flags)
{
    PublishNow();
    const QModelIndex at = m_model->index(row, column);
    if (!at.isValid()) {
        return false;
    }
    const int oldHorizontal = horizontalScrollBar()->value();
    const int oldVertical = verticalScrollBar()->value();
    selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect);
    if (flags & kFocusEnsureVisible) {
        scrollTo(at);
    } else {
        // Moving the current cell must not scroll the view by itself.
        horizontalScrollBar()->setValue(oldHorizontal);
        verticalScrollBar()->setValue(oldVertical);
    }
    if (flags & kFocusRepaint) {
        Redraw();
    }
    return true;
}

// Selects the full row in place of the old selection but leaves the focus cell where it is.
bool CQVGridWnd::SelectRow(int row, bool ensureVisible)
{
    PublishNow();
    // With no columns the range would end at column -1, so there is nothing to select.
    if (row < 0 || row >= GetRowCount() || m_columnCount == 0) {
        return false;
    }
    const QItemSelection whole(m_model->index(row, 0), m_model->index(row, m_columnCount - 1));
    selectionModel()->select(whole, QItemSelectionModel::ClearAndSelect);
    if (ensureVisible) {
        const QModelIndex current = currentIndex();
        // Scrolling aims at the focus cell's column, so that bringing the row into view does not
        // jump sideways to column 0.
        scrollTo(m_model->index(row, current.isValid() ? current.column() : 0));
    }
    return true;
}

// The bounds are inclusive on all four sides, unlike the usual RECT: the single cell at column 2,
// row 3 gives {2, 3, 2, 3}. Code that needs a size must add one.
std::vector<RECT> CQVGridWnd::GetSelectionAreas() const
{
    std::vector<RECT> areas;
    const QItemSelection selection = selectionModel()->selection();
    areas.reserve(static_cast<size_t>(selection.size()));
    for (const QItemSelectionRange& range : selection) {
        areas.push_back(
            RECT{std::min(range.left(), range.right()), std::min(range.top(), range.bottom()),
                 std::max(range.left(), range.right()), std::max(range.top(), range.bottom())});
    }
    return areas;
}

bool CQVGridWnd::IsCellSelected(int column, int row) const
{
    // Positions that are unpublished or have been replaced since the last publication count as not
    // selected.
    if (!m_model->Shows(column, row)) {
        return false;
    }
    return selectionModel()->isSelected(m_model->index(row, column));
}

namespace {

// Numbers in the order they first appear over the areas' spans [first, last]; a seen-set keeps
// the walk linear.
template <class TSpan>
int CollectFirstAppearance(const std::vector<RECT>& areas, int limit, TSpan span,
                           std::vector<uint32_t>& out)
{
    out.clear();
    std::vector<char> seen(static_cast<size_t>(std::max(limit, 0)), 0);
    for (const RECT& area : areas) {
        const auto [first, last] = span(area);
        // The spans come from the view and may reach past the store after a shrink, so they are
        // cut to the limit. Spans 5 to 6 and 2 to 5 give 5, 6, 2, 3, 4: the order of the areas is
        // kept and the second 5 is skipped.
        for (int i = std::max(first, 0); i <= last && i < limit; ++i) {
            if (!seen[static_cast<size_t>(i)]) {
                seen[static_cast<size_t>(i)] = 1;
                out.push_back(static_cast<uint32_t>(i));
            }
        }
    }
    return static_cast<int>(out.size());
}

// The number of distinct integers that the spans cover.
int64_t CoveredCount(std::vector<std::pair<int, int>> spans)
{
    std::sort(spans.begin(), spans.end());
    int64_t count = 0;
    int64_t end = INT64_MIN;  // one past the last counted number
    for (const auto& [first, last] : spans) {
        // Since the spans are sorted, whatever lies below end is counted already. (1, 3), (2, 5)
        // and (8, 8) add 3, then 2 for 4 and 5, then 1: six in all. The 64-bit steps keep last + 1
        // from overflowing.
        const int64_t from = std::max<int64_t>(first, end);
        if (last + int64_t{1} > from) {
            count += last + int64_t{1} - from;
            end = last + int64_t{1};
        }
    }
    return count;
}

// The number of positions that the union of the areas covers: a sweep down the rows over the
// areas' column bounds.
int64_t UnionArea(const std::vector<RECT>& areas)
{
    // The bounds turn half-open here, as right + 1, and cut the columns into strips. Areas {0, 0,
    // 1, 1} and {1, 1, 2, 2} give the bounds 0, 1, 2, 3; the covered width is 2 in row 0, 3 in row
    // 1 and 2 in row 2, so the union is 7, the shared cell counted once.
    std::vector<int64_t> xs;
    for (const RECT& area : areas) {
        xs.push_back(area.left);
        xs.push_back(area.right + int64_t{1});
    }
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    struct SEvent {
        int64_t y;
        int delta;
        size_t from;
        size_t to;
    };
    std::vector<SEvent> events;
    for (const RECT& area : areas) {
        const auto from = static_cast<size_t>(
            std::lower_bound(xs.begin(), xs.end(), int64_t{area.left}) - xs.begin());
        const auto to = static_cast<size_t>(
            std::lower_bound(xs.begin(), xs.end(), area.right + int64_t{1}) - xs.begin());
        events.push_back({area.top, 1, from, to});
        events.push_back({area.bottom + int64_t{1}, -1, from, to});
    }
    // Events of the same row may come in any order: the distance between them is zero, so the
    // widths in between add nothing.
    std::sort(events.begin(), events.end(),
              [](const SEvent& a, const SEvent& b) { return a.y < b.y; });
    std::vector<int> cover(xs.size(), 0);
    int64_t total = 0;
    int64_t width = 0;
    for (size_t i = 0; i < events.size(); ++i) {
        if (i > 0) {
            // The width still belongs to the rows since the previous event, so it must be added
            // before this event changes the cover.
            total += width * (events[i].y - events[i - 1].y);
        }
        for (size_t x = events[i].from; x < events[i].to; ++x) {
            cover[x] += events[i].delta;
        }
        width = 0;
        for (size_t x = 0; x + 1 < xs.size(); ++x) {
            // A strip counts once however many areas lie over it, which is what makes this a union
            // and not a sum.
            if (cover[x] > 0) {
                width += xs[x + 1] - xs[x];
            }
        }
    }
    return total;
}

}  // namespace

int CQVGridWnd::GetSelectedRows(std::vector<uint32_t>& rows) const
{
    return CollectFirstAppearance(
        GetSelectionAreas(), GetRowCount(),
        [](const RECT& area) { return std::pair<int, int>(area.top, area.bottom); }, rows);
}

int CQVGridWnd::GetSelectedColumns(std::vector<uint32_t>& columns) const
{
    return CollectFirstAppearance(
        GetSelectionAreas(), m_columnCount,
        [](const RECT& area) { return std::pair<int, int>(area.left, area.right); }, columns);
}

// Answers whether the selection is more than one solid block, even if the view holds it in several
// ranges. It sets hasSelection to true but never to false, so the caller must start it at false.
bool CQVGridWnd::IsMultipleSelection(bool& hasSelection) const
{
    const std::vector<RECT> areas = GetSelectionAreas();
    if (!areas.empty()) {
        hasSelection = true;
    }
    if (areas.size() < 2) {
        return false;
    }
    // Every selected position lies in (selected rows) x (selected columns); the selection is one
    // block of them exactly when it covers all of that cross product.
    std::vector<std::pair<int, int>> rowSpans;
    std::vector<std::pair<int, int>> columnSpans;
    for (const RECT& area : areas) {
        rowSpans.emplace_back(area.top, area.bottom);
        columnSpans.emplace_back(area.left, area.right);
    }
    // Two full-width rows one above the other in a grid of 2 columns give 2 x 2 = 4 and a union of
    // 4: one block. Two cells on a diagonal also give 4, but their union is 2: a multiple
    // selection.
    const int64_t block = CoveredCount(rowSpans) * CoveredCount(columnSpans);
    return UnionArea(areas) != block;
}

// Puts the new images before those already held: with A and B in the list, adding C and D gives C,
// D, A, B. Cells keep their index numbers, so index 0 means C from then on.
int CQVGridWnd::SetIcons(const QList<QIcon>& images)
{
    for (int i = 0; i < images.size(); ++i) {
        m_icons.insert(std::min<qsizetype>(i, m_icons.size()), images.at(i));
    }
    Redraw();
    return static_cast<int>(images.size());
}

QIcon CQVGridWnd::GetIcon(int index) const
{
    return index >= 0 && index < m_icons.size() ? m_icons.at(index) : QIcon();
}

// Takes the row before the column, unlike SetCellText. A position without a cell stays without one
// and shows no icon.
void CQVGridWnd::SetCellIcon(int row, int column, int iconIndex)
{
    if (CQVGridCell* cell = FindCell(column, row)) {
        cell->iconIndex = iconIndex;
        CellChanged(column, row);
    }
}

// The value lives in the cell of column 0. A row without that cell drops it, and GetRowData then
// answers 0; clearing the row's cells to fill them again loses it too.
void CQVGridWnd::SetRowData(int row, uint32_t data)
{
    if (CQVGridCell* cell = FindCell(0, row)) {
        cell->data = data;
    }
}

uint32_t CQVGridWnd::GetRowData(int row) const
{
    const CQVGridCell* cell = FindCell(0, row);
    return cell ? cell->data : 0;
}

void CQVGridWnd::ApplyTextFormatAt(int row, int column, const CTextFormatRecord& record)
{
    if (CQVGridCell* cell = FindCell(column, row)) {
        ApplyTextFormat(*cell, record);
        CellChanged(column, row);
    }
}

// Changes only the parts that the record carries, so formats applied one after another add up. The
// separate look is made only when a font, colour or cursor needs it.
bool CQVGridWnd::ApplyTextFormat(CQVGridCell& cell, const CTextFormatRecord& record)
{
    using R = CTextFormatRecord;
    if (record.HasParts(R::kPartTextAlign)) {
        const int align = record.GetTextAlign();
        uint32_t bits = 0;
        // Each direction is taken out by its mask and compared whole. An alignment of 14 is 6 with
        // 8, centred and at the bottom, and gives the style bits 0x3 and 0x20.
        switch (align & kTaHorzMask) {
            case kTaCenter:
                bits |= CQVGridCell::kStyleAlignCenter;
                break;
            case kTaRight:
                bits |= CQVGridCell::kStyleAlignRight;
                break;
            default:
                bits |= CQVGridCell::kStyleAlignLeft;
                break;
        }
        const int vertical = align & kTaVertMask;
        if (vertical == 0) {
            bits |= CQVGridCell::kStyleAlignTop;
        } else if (vertical == kTaBottom) {
            bits |= CQVGridCell::kStyleAlignBottom;
        } else {
            // The remaining vertical values, 16 and 24, both end up centred.
            static_assert((kTaBaseline & kTaVertMask) == kTaBaseline);
            bits |= CQVGridCell::kStyleAlignVCenter;
        }
        // The old alignment bits must go first: left (0x1) with right (0x2) added would read as
        // centre (0x3).
        cell.style = (cell.style & ~static_cast<uint32_t>(CQVGridCell::kStyleAlignMask)) | bits;
    }
    if (record.HasParts(R::kPartLogFont)) {
        LOGFONTW logFont{};
        record.GetLogFont(logFont);
        // The cell's own font is the base if it has one, so a format that sets only the weight
        // keeps the face and size of an earlier format.
        cell.Look().font = FontOfLogFont(logFont, cell.Font() ? *cell.Font() : font());
    }
    if (record.HasParts(R::kPartTextColor)) {
        cell.Look().textColor = record.GetTextColor();
    }
    if (record.HasParts(R::kPartBackgroundColor)) {
        cell.Look().backgroundColor = record.GetBackgroundColor();
    }
    if (record.HasParts(R::kPartSelectedTextColor)) {
        cell.Look().selectedTextColor = record.GetSelectedTextColor();
    }
    if (record.HasParts(R::kPartSelectedBackgroundColor)) {
        cell.Look().selectedBackgroundColor = record.GetSelectedBackgroundColor();
    }
    if (const auto cursor = record.GetExtraHandle()) {
        cell.Look().cursor = *cursor;
    }
    if (record.HasParts(R::kPartFlag)) {
        if (record.GetFlag()) {
            cell.styleEx |= CQVGridCell::kStyleExMultiLine;
        } else {
            cell.styleEx &= ~static_cast<uint32_t>(CQVGridCell::kStyleExMultiLine);
        }
    }
    if (!record.GetFlag() && cell.text.contains(QLatin1String("\r\n"))) {
        // This changes the stored text for good. The pair goes first so that it leaves one space
        // and not two; after that the lone characters follow, and "a\r\nb\nc" becomes "a b c". A
        // text without any pair is not touched.
        cell.text.replace(QLatin1String("\r\n"), QLatin1String(" "));
        cell.text.replace(QLatin1Char('\r'), QLatin1Char(' '));
        cell.text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    }
    cell.style |= CQVGridCell::kStyleFormatted;
    Redraw();
    return true;
}

// Builds tab-separated lines ending in CR LF. With a selection it works in the box around all
// areas and ignores firstColumn and firstRow; without one it takes everything from that position
// on. allCells copies the whole box, otherwise only selected positions are copied.
QString CQVGridWnd::BuildSelectionText(bool withHeaders, int firstColumn, int firstRow,
                                       bool allCells) const
{
    std::vector<RECT> areas = GetSelectionAreas();
    const bool everything = areas.empty();
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    if (everything) {
        left = std::max(firstColumn, 0);
        top = std::max(firstRow, 0);
        right = m_columnCount - 1;
        bottom = GetRowCount() - 1;
        allCells = true;
    } else {
        left = areas.front().left;
        top = areas.front().top;
        right = areas.front().right;
        bottom = areas.front().bottom;
        for (const RECT& area : areas) {
            left = std::min<int>(left, area.left);
            top = std::min<int>(top, area.top);
            right = std::max<int>(right, area.right);
            bottom = std::max<int>(bottom, area.bottom);
        }
    }
    // The selection may reach past a store that has shrunk since, so the box is cut to the current
    // counts. When nothing is left, the headers still give their line end.
    right = std::min(right, m_columnCount - 1);
    bottom = std::min(bottom, GetRowCount() - 1);
    if (left > right || top > bottom) {
        return withHeaders ? QStringLiteral("\r\n") : QString();
    }
    // Rows filled on demand are a cache of texts: the rows copied are made first.
    const_cast<CQVGridWnd*>(this)->EnsureRowsFilled(top, bottom);

    // The selected column spans of each row: the areas that reach the row, merged.
    std::sort(areas.begin(), areas.end(),
              [](const RECT& a, const RECT& b) { return a.top < b.top; });
    std::vector<RECT> active;
    size_t nextArea = 0;
    std::vector<std::pair<int, int>> spans;
    // Must be called with rising rows: areas join when their top is reached and leave for good
    // once their bottom is passed. This saves testing each area against each row.
    auto selectedSpans = [&](int row) {
        while (nextArea < areas.size() && areas[nextArea].top <= row) {
            active.push_back(areas[nextArea++]);
        }
        std::erase_if(active, [row](const RECT& area) { return area.bottom < row; });
        spans.clear();
        for (const RECT& area : active) {
            spans.emplace_back(area.left, area.right);
        }
        std::sort(spans.begin(), spans.end());
    };

    const auto width = static_cast<size_t>(right - left + 1);
    // Marks the columns from which at least one cell was copied in some row; only these get a
    // header at the end.
    std::vector<char> marked(width, 0);
    QString body;
    QString line;
    for (int row = top; row <= bottom; ++row) {
        if (!allCells) {
            selectedSpans(row);
        }
        size_t span = 0;
        // The span position only moves forward, so the columns of a row must be asked in rising
        // order. It starts at zero again for each row.
        auto copied = [&](int column) {
            if (allCells) {
                return true;
            }
            while (span < spans.size() && spans[span].second < column) {
                ++span;
            }
            for (size_t s = span; s < spans.size() && spans[s].first <= column; ++s) {
                if (spans[s].second >= column) {
                    return true;
                }
            }
            return false;
        };
        line.clear();
        bool rowHasCell = false;
        int column = left;
        while (column <= right) {
            if (!copied(column)) {
                ++column;
                continue;
            }
            const CQVGridCell* cell = FindCell(column, row);
            if (!cell) {
                // A missing cell keeps its place with a tab only after the row's first cell. A in
                // column 0, nothing in column 1 and C in column 2 give "A", a tab, then a tab and
                // "C". Unselected columns leave no tab.
                if (rowHasCell) {
                    line += QLatin1Char('\t');
                }
                ++column;
                continue;
            }
            int covered = 1;
            if (cell->joinColumns >= 2 && cell->joinRows >= 1) {
                // A joined cell uses up the columns it covers, cut at the edge of the box. The
                // tabs for the extra columns come before its text, so a first cell "X" over 3
                // columns gives two tabs and then "X".
                covered = std::min(cell->joinColumns, right - column + 1);
            }
            if (rowHasCell) {
                line += QLatin1Char('\t');
            }
            for (int extra = 1; extra < covered; ++extra) {
                line += QLatin1Char('\t');
            }
            line += ReplaceCrLf(cell->text);
            for (int c = column; c < column + covered; ++c) {
                marked[static_cast<size_t>(c - left)] = 1;
            }
            rowHasCell = true;
            column += covered;
        }
        // A row in which no cell was found gives no line at all, not an empty one.
        if (rowHasCell) {
            body += line;
            body += QLatin1String("\r\n");
        }
    }
    if (!withHeaders) {
        return body;
    }
    QString headers;
    for (int column = left; column <= right; ++column) {
        if (!marked[static_cast<size_t>(column - left)]) {
            continue;
        }
        if (column != left) {
            headers += QLatin1Char('\t');
        }
        const CQVGridCell* header = FindColumnHeaderCell(column);
        // A marked column without a header cell writes one space, so that its place in the header
        // line is not empty.
        headers += header ? header->text : QStringLiteral(" ");
    }
    headers += QLatin1String("\r\n");
    return headers + body;
}

bool CQVGridWnd::CopySelectionText(bool withHeaders, int firstColumn, int firstRow, bool allCells)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) {
        return false;
    }
    const QString text = BuildSelectionText(withHeaders, firstColumn, firstRow, allCells);
    clipboard->setText(text);
    // A clipboard that did not take the text is a failure, not a success.
    return clipboard->text() == text;
}

// The row is marked before the filler runs. A filler that reads its own row through GetCellText
// would otherwise start filling it again without end. The row must lie within the fill marks.
void CQVGridWnd::FillRow(int row)
{
    m_filledRows[static_cast<size_t>(row)] = 1;
    // A copy: the filler may be replaced while it runs.
    const RowFiller filler = m_rowFiller;
    // A counter and not a flag, since a filler may cause another row to be filled. CellChanged
    // stays silent until the outermost one is done.
    ++m_filling;
    filler(row);
    --m_filling;
}

// Starts tracking count rows as unfilled and drops their cells. The number of rows in the grid
// does not change, and neither signal nor repaint is sent, so the caller sees to both.
void CQVGridWnd::ResetFilledRows(int count)
{
    count = std::max(count, 0);
    m_filledRows.assign(static_cast<size_t>(count), 0);
    for (int row = 0; row < std::min(count, GetRowCount()); ++row) {
        m_rows[static_cast<size_t>(row)].clear();
    }
}

// Drops the rows' cells and lets the filler make them again when they are next asked for. Whatever
// was kept in those cells goes with them, such as icons, formats and row data.
void CQVGridWnd::MarkRowsUnfilled(int first, int last)
{
    first = std::max(first, 0);
    last = std::min(last, GetRowCount() - 1);
    if (first > last) {
        return;
    }
    if (m_filledRows.size() <= static_cast<size_t>(last)) {
        // Rows never marked count as filled.
        m_filledRows.resize(static_cast<size_t>(last) + 1, 1);
    }
    for (int row = first; row <= last; ++row) {
        m_filledRows[static_cast<size_t>(row)] = 0;
        m_rows[static_cast<size_t>(row)].clear();
    }
    if (!IsRedrawLocked()) {
        m_model->RowsChanged(first, last);
    }
    Redraw();
}

void CQVGridWnd::EnsureRowsFilled(int first, int last)
{
    if (!m_rowFiller) {
        return;
    }
    first = std::max(first, 0);
    // Rows beyond the marks count as filled, so the walk ends there and not at the row count.
    last = std::min(last, static_cast<int>(m_filledRows.size()) - 1);
    for (int row = first; row <= last; ++row) {
        FillRowIfNeeded(row);
    }
}

// from[i] names the old row that moves to place i. The list may be shorter than the grid, and rows
// it leaves out are destroyed: rows A, B, C with {2, 0} become C, A. Row heights and fill marks
// move along.
bool CQVGridWnd::ReorderRows(const std::vector<int>& from)
{
    const int rows = GetRowCount();
    if (from.size() > static_cast<size_t>(rows)) {
        return false;
    }
    // The whole list is checked before anything moves, so a bad or repeated number leaves the grid
    // as it was. A repeated row would otherwise be taken a second time after its cells had been
    // moved out.
    std::vector<uint8_t> taken(static_cast<size_t>(rows), 0);
    for (const int row : from) {
        if (row < 0 || row >= rows || taken[static_cast<size_t>(row)]) {
            return false;
        }
        taken[static_cast<size_t>(row)] = 1;
    }
    const bool tracked = !m_filledRows.empty();
    const bool headers = !m_rowHeaders.empty();
    std::vector<CCellRow> cells;
    std::vector<uint8_t> filled;
    CCellRow rowHeaders;
    cells.reserve(from.size());
    filled.reserve(tracked ? from.size() : 0);
    rowHeaders.reserve(headers ? from.size() : 0);
    for (const int row : from) {
        const auto at = static_cast<size_t>(row);
        cells.push_back(std::move(m_rows[at]));
        if (tracked) {
            filled.push_back(IsRowFilled(row) ? 1 : 0);
        }
        if (headers) {
            // Rows past the stored header cells get an empty place, which keeps the list in step
            // with the rows and means the default height.
            rowHeaders.push_back(at < m_rowHeaders.size() ? std::move(m_rowHeaders[at]) : nullptr);
        }
    }
    // The view forgets every row and learns them again at the next publication.
    m_model->NoteRows(0);
    m_rows = std::move(cells);
    m_filledRows = std::move(filled);
    m_rowHeaders = std::move(rowHeaders);
    OnSwUpdateScrollBars();
    Redraw();
    return true;
}

// Rows go before columns, so ResizeColumns finds no rows whose cells it would have to cut.
void CQVGridWnd::RemoveAll()
{
    ResizeRows(0);
    OnSwUpdateScrollBars();
    Redraw();
    ResizeColumns(0);
    OnSwUpdateScrollBars();
    Redraw();
}

// Needs a cell at the first position and a block that lies wholly inside the grid. The size is
// kept twice: in the cell, for copying and printing, and in the view, for the screen.
bool CQVGridWnd::JoinCells(int column, int row, int columns, int rows)
{
    CQVGridCell* cell = FindCell(column, row);
    if (!cell || columns < 1 || rows < 1 || column + columns > m_columnCount ||
        row + rows > GetRowCount()) {
        return false;
    }
    cell->joinColumns = columns;
    cell->joinRows = rows;
    // The span may lie in rows or columns the view has not heard of yet, so they are published
    // before it is set.
    PublishNow();
    setSpan(row, column, rows, columns);
    Redraw();
    return true;
}

// Finds the cell again by position, because the edit may arrive later through the event queue and
// a pointer from back then could be dead. If the cell is gone, the edit is dropped.
void CQVGridWnd::ApplyEditedCellText(const CEditedCellText& record)
{
    CQVGridCell* cell = FindCell(record.column, record.row);
    if (!cell) {
        return;
    }
    cell->text = record.newText;
    // The grid keeps no sort order of its own, so there is nothing to sort again.
    CellChanged(record.column, record.row);
}

// Accepts each text: while the editing goes on it only agrees, and at the end it stores the text,
// at once or through the event queue.
bool CQVGridWnd::OnInplaceTextVerify(int column, int row, const QString& initialText,
                                     const QString& newText, bool endEdit)
{
    if (!endEdit) {
        return true;
    }
    // The queued call runs after this method has returned, so it shares ownership of the record
    // and does not refer to the arguments.
    auto record = std::make_shared<CEditedCellText>(CEditedCellText{
        initialText, newText, static_cast<int32_t>(column), static_cast<int32_t>(row)});
    if (m_postEdits) {
        // Applied once the editor has closed; dropped with the grid when it goes first.
        QMetaObject::invokeMethod(
            this, [this, record] { ApplyEditedCellText(*record); }, Qt::QueuedConnection);
    } else {
        ApplyEditedCellText(*record);
    }
    return true;
}

// The first rule that fits wins: header, then print, then selection, then the cell's own colour,
// then the palette. The header test stands before the lookup because header queries need not name
// a real cell.
QColor CQVGridWnd::OnQueryCellBackground(const SGridCellPaint& paint) const
{
    if (paint.columnType == kTypeHeader || paint.rowType == kTypeHeader) {
        return palette().color(QPalette::Button);
    }
    const CQVGridCell* cell = FindCell(paint.column, paint.row);
    if (paint.paintFlags & kPaintPrintingMask) {
        // Paper shows the normal state: no selection.
        return cell && cell->BackgroundColor() ? ColourFromRef(*cell->BackgroundColor())
                                               : QColor(Qt::white);
    }
    if (IsCellSelected(paint.column, paint.row)) {
        if (cell && cell->SelectedBackgroundColor()) {
            return ColourFromRef(*cell->SelectedBackgroundColor());
        }
        return palette().color(QPalette::Highlight);
    }
    if (cell && cell->BackgroundColor()) {
        return ColourFromRef(*cell->BackgroundColor());
    }
    return palette().color(QPalette::Base);
}

QColor CQVGridWnd::GridLinesColor() const
{
    if (m_gridLinesColor != kDefaultColor) {
        return ColourFromRef(static_cast<COLORREF>(m_gridLinesColor));
    }
    return palette().color(QPalette::Mid);
}

// Goes along the row, then to the next row, and from the last cell back to the first: with 2 rows
// and 3 columns, row 1, column 2 steps to column 3, which becomes column 0 of row 2, which becomes
// row 0.
void CQVGridWnd::MoveFocusByTab()
{
    const int rows = GetRowCount();
    const int columns = m_columnCount;
    if (rows == 0 || columns == 0) {
        return;
    }
    int row = 0;
    // Without a focus cell these values stay, and the step below leads to the first cell.
    int column = -1;
    GetFocusCell(row, column);
    ++column;
    if (column >= columns) {
        column = 0;
        ++row;
    }
    if (row >= rows) {
        row = 0;
    }
    SetFocusCell(row, column, kFocusEnsureVisible | kFocusRepaint);
}

void CQVGridWnd::keyPressEvent(QKeyEvent* event)
{
    // Qt reports Shift with Tab as Key_Backtab, so going backwards is left to the base class, as
    // are the combinations with Ctrl and Alt.
    if (event->key() == Qt::Key_Tab &&
        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        MoveFocusByTab();
        event->accept();
        return;
    }
    CBase::keyPressEvent(event);
}

void CQVGridWnd::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && !indexAt(event->position().toPoint()).isValid()) {
        // A click beside the cells leaves the grid with neither focus nor selection.
        selectionModel()->clearCurrentIndex();
        Redraw();
        selectionModel()->clearSelection();
    }
    CBase::mousePressEvent(event);
}

void CQVGridWnd::mouseMoveEvent(QMouseEvent* event)
{
    const QModelIndex at = indexAt(event->position().toPoint());
    // Only a cell that exists can have a cursor; moving over a row does not fill it.
    const CQVGridCell* cell = at.isValid() ? FindCell(at.column(), at.row()) : nullptr;
    if (cell && cell->Cursor()) {
        viewport()->setCursor(*cell->Cursor());
    } else {
        viewport()->unsetCursor();
    }
    CBase::mouseMoveEvent(event);
}

bool CQVGridWnd::IsPrintable() const
{
    return GetRowCount() > 0 && m_columnCount > 0;
}

// Turns the device's size into grid pixels, so that pages are planned in the units of the column
// widths. The screen resolution used is kept, as DrawPreparedPage must scale back by the same one.
bool CQVGridWnd::PreparePrintPages(const QPaintDevice& device, bool preview)
{
    const int deviceDpiX = device.logicalDpiX();
    const int deviceDpiY = device.logicalDpiY();
    if (deviceDpiX <= 0 || deviceDpiY <= 0) {
        m_printPages.Clear();
        return false;
    }
    m_printDpiX = std::max(logicalDpiX(), 1);
    m_printDpiY = std::max(logicalDpiY(), 1);
    // A device 4960 pixels wide at 600 dpi gives 4960 x 96 / 600 = 793 grid pixels on a 96 dpi
    // screen, less one. That one is the pixel by which DrawPreparedPage shifts the page, leaving
    // room for the outer grid lines. The 64-bit product avoids an overflow.
    const QSize pageSize(static_cast<int>(int64_t(device.width()) * m_printDpiX / deviceDpiX) - 1,
                         static_cast<int>(int64_t(device.height()) * m_printDpiY / deviceDpiY) - 1);
    return PreparePrintPages(pageSize, preview ? kPaintPrintPreview : kPaintPrinter);
}

// Measures the grid and splits it into pages. Earlier pages are cleared first and the new ones
// stored only after Plan succeeds, so after a failure there is nothing old or half-made to draw.
bool CQVGridWnd::PreparePrintPages(QSize pageSize, uint32_t printingFlag)
{
    m_printPages.Clear();
    if (!IsPrintable()) {
        return false;
    }
    EnsureAllRowsFilled();
    CGridPages pages;
    pages.pageSize = pageSize;
    pages.paintFlags = (printingFlag & kPaintPrintingMask) | kPaintPrintedCell;
    pages.topHeaderHeight = m_hasHeaderRow ? std::max(m_headerRowHeight, 0) : 0;
    pages.leftHeaderWidth = PrintHeaderColumnWidth();
    // Without a header row the view shows every column at its default width.
    const int defaultWidth = horizontalHeader()->defaultSectionSize();
    pages.columnWidths.resize(static_cast<size_t>(m_columnCount));
    for (int column = 0; column < m_columnCount; ++column) {
        if (isColumnHidden(column)) {
            // A hidden column keeps the width 0 from the resize above, so the indexes still match
            // the grid's columns. Hidden rows are treated alike.
            continue;
        }
        pages.columnWidths[static_cast<size_t>(column)] =
            m_hasHeaderRow ? GetColumnWidth(column) : defaultWidth;
    }
    const int rows = GetRowCount();
    const int defaultHeight = GetDefaultRowHeight();
    pages.rowHeights.resize(static_cast<size_t>(rows));
    for (int row = 0; row < rows; ++row) {
        if (isRowHidden(row)) {
            continue;
        }
        const CQVGridCell* header = row < static_cast<int>(m_rowHeaders.size())
                                        ? m_rowHeaders[static_cast<size_t>(row)].get()
                                        : nullptr;
        // Reads the stored heights directly: RowHeaderOrMake would create a header cell for each
        // row merely to print.
        pages.rowHeights[static_cast<size_t>(row)] = header ? header->extent : defaultHeight;
    }
    if (!pages.Plan()) {
        return false;
    }
    m_printPages = std::move(pages);
    return true;
}

// Draws one cell, header or data, in grid pixels. Header column cells and the corner get only
// lines and background, as no cell is looked up for them.
void CQVGridWnd::PaintPrintCell(QPainter& painter, const QRect& rect, int column, int row,
                                bool headerColumn, bool headerRow, uint32_t area,
                                uint32_t paintFlags) const
{
    if (rect.width() <= 0 || rect.height() <= 0) {
        return;
    }
    SGridCellPaint query;
    query.visibleColumn = column;
    query.visibleRow = row;
    query.column = column;
    query.row = row;
    query.columnType = headerColumn ? kTypeHeader : kTypeData;
    query.rowType = headerRow ? kTypeHeader : kTypeData;
    query.areaFlags = area;
    query.paintFlags = paintFlags;
    // The lines take the pixel left of and above the cell, as the screen's do. Fills and text
    // keep to the cell by themselves: no clip is set, which would cost every cell of a page.
    painter.fillRect(rect.adjusted(-1, -1, 0, 0), GridLinesColor());
    // The larger fill in the line colour shows through as the lines. For a cell at x 10 with width
    // 50 the first fill covers 9 to 59 and this one 10 to 58, leaving lines at 9 and 59. A
    // neighbour starting at 60 draws its left line on the same 59.
    painter.fillRect(rect.adjusted(0, 0, -1, -1), OnQueryCellBackground(query));

    const CQVGridCell* cell = nullptr;
    if (headerRow && !headerColumn) {
        cell = FindColumnHeaderCell(column);
    } else if (!headerRow && !headerColumn) {
        cell = FindCell(column, row);
    }
    if (!cell) {
        return;
    }
    const QRect inside = rect.adjusted(0, 0, -1, -1);
    QRect textRect = rect.adjusted(3, 0, -3, -1);
    if (cell->iconIndex >= 0 && cell->iconIndex < m_icons.size()) {
        // Icons are at most 16 pixels high and shrink with a lower row.
        const int side = std::min(16, inside.height());
        if (side > 0) {
            const QRect iconRect(textRect.left(), rect.top() + (rect.height() - side) / 2, side,
                                 side);
            painter.save();
            // Only the icon gets a clip, as it could stick out of a narrow column.
            painter.setClipRect(inside);
            m_icons.at(cell->iconIndex).paint(&painter, iconRect);
            painter.restore();
            // With the cell at x 10 the icon covers 13 to 28, and the text starts at 32.
            textRect.setLeft(iconRect.right() + 4);
        }
    }
    if (cell->text.isEmpty() || textRect.width() <= 0) {
        return;
    }
    // The page's font is put back by hand at the end, so that a cell's own font does not carry
    // over to the next cell.
    const QFont base = painter.font();
    if (cell->Font()) {
        painter.setFont(*cell->Font());
    }
    // Text without a colour of its own prints black, not in the palette's colour, which on a dark
    // theme could be light on white paper.
    painter.setPen(cell->TextColor() ? ColourFromRef(*cell->TextColor()) : QColor(Qt::black));
    Qt::Alignment alignment = cell->Alignment();
    // Each direction that the cell leaves open gets its own default, left and vertically centred,
    // so a cell that sets only one keeps it.
    if (!(alignment & Qt::AlignHorizontal_Mask)) {
        alignment |= Qt::AlignLeft;
    }
    if (!(alignment & Qt::AlignVertical_Mask)) {
        alignment |= Qt::AlignVCenter;
    }
    // Text drawn into a rectangle is cut at its edges.
    const int flags = static_cast<int>(alignment.toInt()) |
                      (cell->IsMultiLine() ? Qt::TextWordWrap : Qt::TextSingleLine);
    painter.drawText(textRect, flags, headerRow ? cell->text : ReplaceCrLf(cell->text));
    if (cell->Font()) {
        painter.setFont(base);
    }
}

// Draws one page that PreparePrintPages has planned; any other page number draws nothing. It uses
// the planned widths and heights but reads the cells afresh, so the grid must not change its rows
// or columns between the two.
void CQVGridWnd::DrawPreparedPage(QPainter& painter, int page)
{
    const CGridPages& pages = m_printPages;
    if (page < 0 || page >= pages.PageCount()) {
        return;
    }
    const SGridBand& rows = pages.RowBandOfPage(page);
    const SGridBand& columns = pages.ColumnBandOfPage(page);
    const uint32_t flags = pages.paintFlags;
    painter.save();
    // Grid pixels print at their size on the screen.
    if (const QPaintDevice* device = painter.device()) {
        // From here on one unit is a grid pixel: at 600 dpi against 96 it covers 6.25 device
        // pixels.
        painter.scale(double(device->logicalDpiX()) / m_printDpiX,
                      double(device->logicalDpiY()) / m_printDpiY);
    }
    painter.translate(columns.offset + 1, 1);
    painter.setFont(font());

    const int leftWidth = pages.leftHeaderWidth;
    const int dataLeft = MapPrintColumnWidth(leftWidth);
    int y = pages.topHeaderHeight;
    for (int row = rows.first; row <= rows.last; ++row) {
        if (isRowHidden(row)) {
            continue;
        }
        const int height = pages.rowHeights[static_cast<size_t>(row)];
        if (leftWidth > 0) {
            PaintPrintCell(painter, QRect(0, y, leftWidth, height), -1, row, true, false,
                           kAreaLeftHeader, flags);
        }
        int x = dataLeft;
        // Positions that a joined cell to their left covers print nothing of their own.
        int coveredUpTo = -1;
        for (int column = columns.first; column <= columns.last; ++column) {
            const int width = pages.columnWidths[static_cast<size_t>(column)];
            if (column > coveredUpTo) {
                const CQVGridCell* cell = FindCell(column, row);
                const int join = cell ? std::max(cell->joinColumns, 1) : 1;
                // A join is cut at the last column of this page. A cell at column 2 that joins 3
                // columns on a page ending at column 3 is drawn over 2 and 3, and column 3 is then
                // skipped.
                const int lastJoined = std::min(column + join - 1, columns.last);
                int joinedWidth = 0;
                for (int c = column; c <= lastJoined; ++c) {
                    joinedWidth += pages.columnWidths[static_cast<size_t>(c)];
                }
                coveredUpTo = lastJoined;
                PaintPrintCell(painter, QRect(x, y, joinedWidth, height), column, row, false, false,
                               kAreaData, flags);
            }
            // The position moves on for covered columns as well, so the cell after a join lands in
            // its own place.
            x += MapPrintColumnWidth(width);
        }
        y += MapPrintRowHeight(height);
    }

    // The header row on top of every page, above its own band of columns.
    const int headerHeight = pages.topHeaderHeight;
    if (headerHeight > 0) {
        if (leftWidth > 0) {
            PaintPrintCell(painter, QRect(0, 0, leftWidth, headerHeight), -1, -1, true, true,
                           kAreaTopLeftCorner, flags);
        }
        int x = dataLeft;
        for (int column = columns.first; column <= columns.last; ++column) {
            const int width = pages.columnWidths[static_cast<size_t>(column)];
            // Row -1 stands for the header row; the cell is found by its column through
            // FindColumnHeaderCell.
            PaintPrintCell(painter, QRect(x, 0, width, headerHeight), column, -1, false, true,
                           kAreaTopHeader, flags);
            x += MapPrintColumnWidth(width);
        }
    }
    painter.restore();
}

}  // namespace ywx
