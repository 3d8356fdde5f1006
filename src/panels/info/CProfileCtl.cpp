/*
 * Shows a profile as a grid of labels and values and carries out its copy, spreadsheet, print and
 * link actions. A new profile or element goes through RebuildRows, which makes the row records,
 * and then Refill, which sizes the grid and lets FillRow write texts, load pictures and set
 * heights. Row records and cell objects sit in two vectors with the same index, and both the
 * delegate and FitToContent read them together. Widths follow the window until FitToContent fixes
 * them. A clicked link is posted, so it opens only after the click has been handled.
 */
#include "panels/info/CProfileCtl.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QItemSelection>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <algorithm>
#include <array>
#include <utility>

#include "core/XChProject.h"
#include "definitions/XChFieldDef.h"
#include "entities/XChField.h"
#include "entities/XChFieldVal.h"
#include "model/RecordLinks.h"
#include "model/XChPerson.h"
#include "model/XChPosition.h"
#include "panels/common/ModelAccess.h"
#include "panels/info/CCompositeProfileCtl.h"
#include "panels/info/IProfileViewHost.h"
#include "print/export/CCopyTableInfo.h"
#include "print/export/CExcelApp.h"
#include "reports/XChProfile.h"
#include "scene/GdiLineOutput.h"
#include "util/StringTable.h"
#include "view/CQVView.h"
#include "view/ViewInterfaces.h"

namespace ywx::ProfilePanel {

namespace {

constexpr int kStrUnableToOpenLink = 12340;
// The backing kind under which links open on a worker thread.
constexpr int32_t kBackingOpensOnWorker = 2;

bool DefaultSpreadsheetSender(QWidget* parent, const QString& text,
                              const std::vector<TableCellInfo>& types)
{
    return nmExport::SendTableTextToSpreadsheet(parent, text, &types);
}

// The static is built on first use and returned by reference, so SetSpreadsheetSender can swap it
// in place for all grids at once.
CProfileCtl::SpreadsheetSender& CurrentSpreadsheetSender()
{
    static CProfileCtl::SpreadsheetSender sender = &DefaultSpreadsheetSender;
    return sender;
}

// Matches only at the very start and minds the case; OpenLink looks up a target for any text that
// fails here.
bool HasWebPrefix(const QString& text)
{
    return text.startsWith(QLatin1String("http://"), Qt::CaseSensitive) ||
           text.startsWith(QLatin1String("www."), Qt::CaseSensitive);
}

// A null field gives an empty string, so callers can pass the result of a failed cast or lookup
// straight in.
QString FieldText(XChField* field)
{
    QString text;
    if (field) {
        GetLinkedValueText(field, text, false);
    }
    return text;
}

// Value cells paint their pictures and text themselves; labels go through the grid's own
// painting. Without grid lines the lines at the right and bottom take the cell's background.
class CProfileCellDelegate final : public QStyledItemDelegate {
public:
    // The grid is the parent and so owns this delegate; the wrapped one is only borrowed and must
    // outlive it.
    CProfileCellDelegate(CProfileCtl& grid, QAbstractItemDelegate* cells)
        : QStyledItemDelegate(&grid), m_grid(grid), m_cells(cells)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        const int row = index.row();
        const int column = index.column();
        const QRect& r = option.rect;
        SGridCellPaint query;
        query.visibleColumn = query.column = column;
        query.visibleRow = query.row = row;
        const QColor background = m_grid.OnQueryCellBackground(query);
        // A row with neither a text nor a picture cell, such as a hidden one, also falls back to
        // the wrapped delegate.
        if (!m_grid.IsValueCell(column, row) ||
            (!m_grid.TextCell(row) && !m_grid.PictureCell(row))) {
            m_cells->paint(painter, option, index);
        } else {
            painter->fillRect(r, background);
            if (const CQVImageGridCell* picture = m_grid.PictureCell(row)) {
                picture->Paint(*painter, r);
            } else if (const CProfileItemCellControl* text = m_grid.TextCell(row)) {
                // The cell's own font and colour win; the grid's font and palette fill in where
                // the cell has none.
                const CQVGridCell* cell = m_grid.FindCell(column, row);
                const QFont font = cell && cell->Font() ? *cell->Font() : m_grid.font();
                const QColor colour = cell && cell->TextColor()
                                          ? ColourFromRef(*cell->TextColor())
                                          : m_grid.palette().color(QPalette::Text);
                text->Paint(*painter, r, font, colour);
            }
            // This branch bypasses the wrapped delegate, so the value cell has to draw its own
            // right and bottom lines.
            if (m_grid.ShowsGridLines()) {
                painter->save();
                painter->setPen(m_grid.GridLinesColor());
                painter->drawLine(r.topRight(), r.bottomRight());
                painter->drawLine(r.bottomLeft(), r.bottomRight());
                painter->restore();
            }
        }
        // Runs last so that it covers whatever was painted on the edges. In a cell at 0,0 of 100
        // by 20 pixels, right() is 99 and bottom() is 19, so the column at x 99 and the row at y
        // 19 are filled.
        if (!m_grid.ShowsGridLines()) {
            painter->fillRect(QRect(r.right(), r.top(), 1, r.height()), background);
            painter->fillRect(QRect(r.left(), r.bottom(), r.width(), 1), background);
        }
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return m_cells->sizeHint(option, index);
    }

private:
    CProfileCtl& m_grid;
    QAbstractItemDelegate* m_cells;
};

}  // namespace

CProfileCtl::CProfileCtl(QWidget* parent, bool tooltipMode)
    : CQVGridWnd(parent), m_tooltipMode(tooltipMode)
{
    // The argument is evaluated first, so itemDelegate() still gives the grid's earlier delegate,
    // which the new one wraps. Qt does not delete a delegate when another is set.
    setItemDelegate(new CProfileCellDelegate(*this, itemDelegate()));
    // Virtual calls made from a constructor stop at this class, so a subclass's InitGrid or
    // SetupColumns does not run here.
    InitGrid();
    if (m_tooltipMode) {
        SetPostEdits(false);
    }
}

CProfileCtl::~CProfileCtl() = default;

// Returns the sender that was in place, so the caller can put it back later. An empty function
// selects the default, which keeps the stored sender callable.
CProfileCtl::SpreadsheetSender CProfileCtl::SetSpreadsheetSender(SpreadsheetSender sender)
{
    if (!sender) {
        sender = &DefaultSpreadsheetSender;
    }
    return std::exchange(CurrentSpreadsheetSender(), std::move(sender));
}

void CProfileCtl::InitGrid()
{
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    SetupColumns();
    // Must be set before the call below, which does nothing while the flag is off.
    m_proportional = true;
    ApplyProportionalWidths();
}

void CProfileCtl::SetupColumns()
{
    SetColumnCount(kColumnCount);
    horizontalHeader()->hide();
    verticalHeader()->hide();
}

void CProfileCtl::ApplyProportionalWidths()
{
    if (!m_proportional) {
        return;
    }
    // Two columns share the width half and half.
    const int width = std::max(viewport()->width(), 0);
    // The division rounds down and the value column takes the rest: 301 pixels become 150 and 151.
    const int first = width / kColumnCount;
    SetColumnWidths(kColumnLabel, kColumnLabel, first);
    SetColumnWidths(kColumnValue, kColumnValue, width - first);
}

// Keeps the half-and-half split as the window changes; once FitToContent has cleared
// m_proportional, the fitted widths stay.
void CProfileCtl::resizeEvent(QResizeEvent* event)
{
    CQVGridWnd::resizeEvent(event);
    ApplyProportionalWidths();
}

// ---- IProfileControl ----

void CProfileCtl::SetProfile(XChProfile* profile)
{
    m_profile = XPtr<XChProfile>(profile);
    // The records come first because Refill takes its row count and its contents from them.
    RebuildRows();
    Refill();
}

void CProfileCtl::SetItem(XObj* item)
{
    m_item = XPtr<XObj>(item);
    RebuildRows();
    Refill();
}

// Rows are not rebuilt here. Those already made used the earlier context, so set the context
// before the profile or the item if the rows need it.
void CProfileCtl::SetContext(XChProject* context)
{
    m_context = XPtr<XChProject>(context);
}

// Drops the current cell as well as the selection, whereas DeactivateCells leaves the current cell
// where it is.
void CProfileCtl::ClearSelection()
{
    selectionModel()->clearSelection();
    selectionModel()->clearCurrentIndex();
}

void CProfileCtl::DeactivateCells()
{
    selectionModel()->clearSelection();
    CQVGridWnd::Redraw();
}

bool CProfileCtl::BeginEdit(XChartApp*)
{
    // Only the flag that IsEditing reports changes; no editor is opened.
    m_editing = true;
    return true;
}

bool CProfileCtl::EndEdit(XChartApp*)
{
    m_editing = false;
    return true;
}

bool CProfileCtl::CanExecuteAction(int action)
{
    switch (action) {
        case kActionEditCell:
        case kActionEditLink:
        case kActionGoToUrl:
            // The reader has no profile-editing service, which all three need.
            return false;
        case kActionCopy:
        case kActionSendToSpreadsheet:
            // Copy builds its range up to row GetRowCount() - 1, so it must not be reached with an
            // empty grid.
            return m_profile && GetRowCount() > 0 && GetColumnCount() > 0;
        case kActionPrint:
        case kActionPrintPreview:
            return m_context && m_profile;
        default:
            return false;
    }
}

bool CProfileCtl::ExecuteAction(int action)
{
    // The preconditions are checked here because the actions below rely on them and do not test
    // them again.
    if (!CanExecuteAction(action)) {
        return false;
    }
    switch (action) {
        case kActionCopy:
            return Copy();
        case kActionSendToSpreadsheet:
            return SendToSpreadsheet();
        case kActionPrint:
            return DoPrint();
        case kActionPrintPreview:
            return DoPrintPreview() != nullptr;
        default:
            return false;
    }
}

// ---- Rows ----

void CProfileCtl::RebuildRows()
{
    // The cells go first because each text cell keeps the address of its row record.
    m_cells.clear();
    m_rows.clear();
    if (!m_profile) {
        return;
    }
    m_profileStyle = CProfileStyle(0);
    if (!m_profile->GetProfileStyle(m_profileStyle)) {
        // A failed read leaves the mask at 0, so Refill turns the grid lines off whatever the
        // options hold.
        m_profileStyle.mask = 0;
    }
    XPtr<XIterator> lines;
    m_profile->GetItems(lines);
    if (!lines) {
        return;
    }
    XPtr<XObj> object;
    while (lines->Next(object)) {
        const XPtr<XChProfileItem> line = XPtr<XChProfileItem>::Cast(object.Get());
        object.ResetObjectPtr();
        // Each record has its own allocation, so its address stays the same while the vector
        // grows; the text cells depend on that.
        auto row = std::make_unique<ProfileRow>();
        // One row is made for every object the iterator gives, even when the cast to a profile
        // item yields null.
        BuildProfileRow(*row, line.Get(), m_item.Get(), m_context.Get());
        m_rows.push_back(std::move(row));
    }
}

void CProfileCtl::Refill()
{
    // Holds back repainting until the function ends, while the grid is emptied and filled again.
    CRedrawLock lock(this);
    std::vector<int> widths;
    for (int column = 0; column < kColumnCount; ++column) {
        // The widths are saved before the columns are set up again and put back before the rows
        // are filled, because FillRow wraps text against them. A refill therefore keeps fitted
        // widths.
        widths.push_back(GetColumnWidth(column));
    }
    ClearSelection();
    // Spans of the old rows go with them.
    clearSpans();
    SetRowCount(0);
    SetupColumns();
    SetRowCount(static_cast<int>(m_rows.size()));
    for (int column = 0; column < kColumnCount; ++column) {
        SetColumnWidths(column, column, widths[static_cast<size_t>(column)]);
    }
    m_cells.clear();
    // Gives every row an empty pair of cells, so an index valid in m_rows is valid in m_cells too.
    // FillRow then fills at most one of the two.
    m_cells.resize(m_rows.size());
    for (int index = 0; index < static_cast<int>(m_rows.size()); ++index) {
        FillRow(index);
    }
    // Both bits are needed: the mask bit that marks the options as present and the option bit
    // itself.
    m_gridLines = (m_profileStyle.mask & CProfileStyle::kMaskOption1) &&
                  (m_profileStyle.profileOptions & CProfileStyle::kOption1);
}

// Writes one row from its record and may be run again for the same row: the new cell object
// replaces the old one. The column widths must be set beforehand, since they decide the height of
// wrapped text.
void CProfileCtl::FillRow(int index)
{
    const ProfileRow& row = *m_rows[static_cast<size_t>(index)];
    SRowCells& cells = m_cells[static_cast<size_t>(index)];
    if (row.IsHidden()) {
        // The row stays, so link rows and Tab keep their numbers, but shows nothing.
        SetRowHeights(index, index, 0);
        return;
    }
    SetCellText(kColumnLabel, index, row.label);
    ApplyTextFormatAt(index, kColumnLabel, row.labelFormat);
    // Looked up after the format has been applied, since that may have given the cell its own
    // font; otherwise the grid's font is measured.
    const CQVGridCell* labelCell = FindCell(kColumnLabel, index);
    const QFont labelFont = labelCell && labelCell->Font() ? *labelCell->Font() : font();
    int height = QFontMetrics(labelFont).height();

    if (row.IsPictureLine()) {
        cells.picture = std::make_unique<CQVImageGridCell>();
        cells.picture->SetPicture(row);
        // The value text is left blank because the delegate paints the picture; only the
        // background colour is passed on, and only when one is set.
        SetCellText(kColumnValue, index, QString());
        CTextFormatRecord background;
        if (row.itemStyle.secondBackground.color != kNoColor) {
            background.SetBackgroundColor(row.itemStyle.secondBackground.color);
        }
        ApplyTextFormatAt(index, kColumnValue, background);
        height = std::max(height, cells.picture->Measure().height());
    } else {
        // A spanning line puts its value in the label column, over the label written above, and
        // that cell is then joined across both columns.
        const int valueColumn = row.IsSpanning() ? kColumnLabel : kColumnValue;
        cells.text = std::make_unique<CProfileItemCellControl>();
        // Has to come before Measure, because SetRow loads the pictures whose sizes Measure
        // counts.
        cells.text->SetRow(this, &row);
        SetCellText(valueColumn, index, row.valueText);
        ApplyTextFormatAt(index, valueColumn, row.valueFormat);
        if (row.IsSpanning()) {
            SetCellText(kColumnValue, index, QString());
            JoinCells(kColumnLabel, index, kColumnCount, 1);
        }
        const CQVGridCell* valueCell = FindCell(valueColumn, index);
        const QFont valueFont = valueCell && valueCell->Font() ? *valueCell->Font() : font();
        int wrapWidth = GetColumnWidth(kColumnValue);
        // A joined cell wraps over both columns: a label width of 120 and a value width of 180
        // give 300.
        if (row.IsSpanning()) {
            wrapWidth += GetColumnWidth(kColumnLabel);
        }
        const int measured = cells.text->Measure(valueFont, wrapWidth).height();
        // A spanning line shows no label.
        height = row.IsSpanning() ? measured : std::max(height, measured);
    }
    SetRowHeights(index, index, height);
}

// Answers null for a number out of range, so callers can pass row numbers from a posted call or
// from the mouse without checking them first.
const ProfileRow* CProfileCtl::GetProfileRow(int row) const
{
    if (row < 0 || row >= static_cast<int>(m_rows.size())) {
        return nullptr;
    }
    return m_rows[static_cast<size_t>(row)].get();
}

// Null also for a hidden row and for a picture line, which has a picture cell instead.
const CProfileItemCellControl* CProfileCtl::TextCell(int row) const
{
    if (row < 0 || row >= static_cast<int>(m_cells.size())) {
        return nullptr;
    }
    return m_cells[static_cast<size_t>(row)].text.get();
}

const CQVImageGridCell* CProfileCtl::PictureCell(int row) const
{
    if (row < 0 || row >= static_cast<int>(m_cells.size())) {
        return nullptr;
    }
    return m_cells[static_cast<size_t>(row)].picture.get();
}

// Takes the column first, then the row. On a spanning line the value sits in the label column, so
// column 1 answers false there.
bool CProfileCtl::IsValueCell(int column, int row) const
{
    const ProfileRow* line = GetProfileRow(row);
    if (!line) {
        return false;
    }
    return column == (line->IsSpanning() ? kColumnLabel : kColumnValue);
}

int CProfileCtl::GetContentHeight()
{
    int height = 0;
    for (int row = 0; row < GetRowCount(); ++row) {
        height += rowHeight(row);
    }
    return height;
}

int CProfileCtl::GetContentWidth()
{
    int width = 0;
    for (int column = 0; column < GetColumnCount(); ++column) {
        width += GetColumnWidth(column);
    }
    return width;
}

// Takes the widest label and the widest value as column widths, then fills the rows again because
// the heights of wrapped lines depend on those widths.
void CProfileCtl::FitToContent(int maxWidth)
{
    std::array<int, kColumnCount> widths{kMinFitWidth, kMinFitWidth};
    for (int index = 0; index < static_cast<int>(m_rows.size()); ++index) {
        const ProfileRow& row = *m_rows[static_cast<size_t>(index)];
        // Hidden rows show nothing, and wrapped text adapts to whatever width the column gets, so
        // neither takes part in the measuring.
        if (row.IsHidden() || ((row.valueTextStyle.mask & CTextStyle::kMaskWordWrap) &&
                               row.valueTextStyle.wordWrap != 0)) {
            continue;
        }
        const CQVGridCell* label = FindCell(kColumnLabel, index);
        const QFont labelFont = label && label->Font() ? *label->Font() : font();
        // A spanning line belongs to no single column, so it widens neither of them.
        if (!row.IsSpanning()) {
            widths[kColumnLabel] = std::max(
                widths[kColumnLabel], QFontMetrics(labelFont).horizontalAdvance(row.label) + 4);
        }
        int value = 0;
        if (const CQVImageGridCell* picture = PictureCell(index)) {
            value = picture->Measure().width();
        } else if (const CProfileItemCellControl* text = TextCell(index)) {
            const int column = row.IsSpanning() ? kColumnLabel : kColumnValue;
            const CQVGridCell* cell = FindCell(column, index);
            // The -1 stands for no wrap width; rows that wrap were skipped above.
            value = text->Measure(cell && cell->Font() ? *cell->Font() : font(), -1).width();
        }
        if (!row.IsSpanning()) {
            widths[kColumnValue] = std::max(widths[kColumnValue], value);
        }
    }
    if (maxWidth > 0 && widths[kColumnLabel] + widths[kColumnValue] > maxWidth) {
        // The label keeps its width and the value gives way: widths of 80 and 300 with a maximum
        // of 250 leave 170 for the value. A maximum of 60 would give -20, which is raised to 0
        // below.
        widths[kColumnValue] = maxWidth - widths[kColumnLabel];
    }
    // From here on resizeEvent leaves the widths alone; without this the next resize would bring
    // back the equal split.
    m_proportional = false;
    CRedrawLock lock(this);
    SetColumnWidths(kColumnLabel, kColumnLabel, widths[kColumnLabel]);
    SetColumnWidths(kColumnValue, kColumnValue, std::max(widths[kColumnValue], 0));
    for (int index = 0; index < static_cast<int>(m_rows.size()); ++index) {
        // Hidden rows keep the height of 0 that Refill gave them.
        if (!m_rows[static_cast<size_t>(index)]->IsHidden()) {
            FillRow(index);
        }
    }
}

// ---- Actions ----

bool CProfileCtl::Copy()
{
    // The text is taken from the selection, so the whole table is selected for a moment. What the
    // user had selected is lost, and nothing is selected afterwards.
    ClearSelection();
    const QItemSelection all(model()->index(0, kColumnLabel),
                             model()->index(GetRowCount() - 1, kColumnValue));
    selectionModel()->select(all, QItemSelectionModel::Select);
    const bool copied = CopySelectionText(false, 0, 0, false);
    ClearSelection();
    return copied;
}

// Builds the type list and the selection in the same pass, so that entry n of the types describes
// line n of the text. Picture lines are left out of both.
bool CProfileCtl::SendToSpreadsheet()
{
    std::vector<TableCellInfo> types;
    QItemSelection lines;
    for (int index = 0; index < static_cast<int>(m_rows.size()); ++index) {
        const ProfileRow& row = *m_rows[static_cast<size_t>(index)];
        if (row.IsPictureLine()) {
            continue;
        }
        lines.select(model()->index(index, kColumnLabel), model()->index(index, kColumnValue));
        TableCellInfo type;
        type.rowKind = TableCellInfo::kDataRow;
        // Counts the lines sent, not the grid rows: if row 1 of three is a picture, rows 0 and 2
        // get the numbers 0 and 1.
        type.column = static_cast<int>(types.size());
        type.valueType =
            row.fieldDef ? row.fieldDef->GetBaseType() : static_cast<int>(TableCellInfo::kText);
        types.push_back(type);
    }
    // A profile with no rows, or with picture lines only, has nothing to send.
    if (types.empty()) {
        return false;
    }
    ClearSelection();
    selectionModel()->select(lines, QItemSelectionModel::Select);
    const QString text = BuildSelectionText(false, 0, 0, false);
    ClearSelection();
    if (text.isEmpty()) {
        return false;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool sent = CurrentSpreadsheetSender()(this, text, types);
    QApplication::restoreOverrideCursor();
    return sent;
}

// ---- Links ----

void CProfileCtl::PostOpenLink(int row)
{
    // Queued, so OpenLink runs from the event loop and not inside the mouse handler. With the grid
    // as context object, Qt drops the call if the grid is destroyed first.
    QMetaObject::invokeMethod(
        this, [this, row] { OpenLink(row); }, Qt::QueuedConnection);
}

// Prefers the stored field value and falls back to the row's fixed text when there is no field or
// no value.
QString CProfileCtl::LinkTextOf(const ProfileRow& row) const
{
    QString target;
    bool silent = false;
    if (row.fieldDef && FindLinkTarget(row, target, silent) && !target.isEmpty()) {
        return target;
    }
    return row.FixedValueText();
}

// Looks for the field's text on the person first and then on the element itself. The silent flag
// becomes true only when the element leads to no person; OpenLink then gives up without a message.
bool CProfileCtl::FindLinkTarget(const ProfileRow& row, QString& target, bool& silent) const
{
    target.clear();
    silent = false;
    if (!row.fieldDef) {
        return false;
    }
    const int32_t fieldId = row.fieldDef->GetId();
    const XPtr<XChPosition> position = XPtr<XChPosition>::Cast(row.element.Get());
    XPtr<XChPerson> person = XPtr<XChPerson>::Cast(row.element.Get());
    // A position stands for its linked person. When the link cannot be followed, the pointer is
    // cleared so that the test below sees no person.
    if (position && !GetRecordLinkedObject(position.Get(), person)) {
        person.ResetObjectPtr();
    }
    if (!person) {
        silent = true;
        return false;
    }
    XPtr<XChFieldVal> value;
    if (person->FindFieldValue(fieldId, value) && value) {
        target = FieldText(XPtr<XChField>::Cast(value.Get()).Get());
        if (!target.isEmpty()) {
            return true;
        }
    }
    // Else the value the element itself shows for the field.
    target = FieldText(ElementFieldOf(row.element.Get(), fieldId).Get());
    return !target.isEmpty();
}

void CProfileCtl::OpenLink(int rowIndex)
{
    // The call was posted, so the rows may have changed since the click and the number may no
    // longer exist.
    const ProfileRow* row = GetProfileRow(rowIndex);
    if (!row) {
        return;
    }
    ClearSelection();
    // The keyboard goes back to the chart.
    if (m_host) {
        if (CQVView* view = m_host->GetActiveChartView()) {
            view->setFocus();
        }
    }
    const QString text = LinkTextOf(*row);
    if (text.isEmpty()) {
        return;
    }
    QString target;
    bool silent = false;
    // Text with a web prefix is opened as it stands; other text must have a target in the row's
    // field. A row without a field and without the prefix therefore ends in the failure message.
    if (HasWebPrefix(text)) {
        target = text;
    } else if (!FindLinkTarget(*row, target, silent)) {
        if (silent) {
            return;
        }
        ShowLinkFailure();
        return;
    }
    const bool onWorker = GetBackingKind(m_host) == kBackingOpensOnWorker;
    ILinkOpener* opener = GetLinkOpener();
    // Having no opener counts as a failure, just as a refused link does.
    if (opener == nullptr || !opener->OpenLink(target, true, onWorker, QString(), false, nullptr)) {
        ShowLinkFailure();
    }
}

void CProfileCtl::ShowLinkFailure()
{
    QMessageBox::critical(this, QApplication::applicationDisplayName(),
                          LoadResString(kStrUnableToOpenLink));
}

// ---- Mouse and keys ----

void CProfileCtl::mousePressEvent(QMouseEvent* event)
{
    CCompositeProfileCtl* composite = nullptr;
    // Walks up to the nearest host and stops there, noting the closest composite on the way; a
    // composite above the host is not considered.
    for (QWidget* up = parentWidget(); up; up = up->parentWidget()) {
        if (!composite) {
            composite = dynamic_cast<CCompositeProfileCtl*>(up);
        }
        if (auto* host = dynamic_cast<IProfileViewHost*>(up)) {
            host->SetActiveChildView(this);
            break;
        }
    }
    if (composite) {
        // The composite clears its cells before this grid handles the press, so a selection made
        // by the press is not wiped again.
        composite->DeactivateCells();
    }
    const QModelIndex at = indexAt(event->position().toPoint());
    const ProfileRow* row = at.isValid() ? GetProfileRow(at.row()) : nullptr;
    // A press outside the rows goes straight to the grid's own handling.
    if (row) {
        if (at.column() == kColumnLabel && !row->IsSpanning()) {
            // Labels take no focus.
            event->accept();
            return;
        }
        // A right click moves the focus cell and ends here, without the grid's own press handling.
        if (event->button() == Qt::RightButton) {
            SetFocusCell(at.row(), at.column(), kFocusRepaint);
            event->accept();
            return;
        }
        if (event->button() == Qt::LeftButton && IsValueCell(at.column(), at.row()) &&
            row->IsLinkLine()) {
            // Only posted, so the grid still handles the press below before the link opens and
            // clears the selection.
            PostOpenLink(at.row());
        }
    }
    CQVGridWnd::mousePressEvent(event);
}

void CProfileCtl::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A double click would start editing, which the reader does not offer.
    event->accept();
}

void CProfileCtl::keyPressEvent(QKeyEvent* event)
{
    // With Ctrl or Alt held, the key is left to the grid.
    if (event->key() == Qt::Key_Tab &&
        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        MoveFocusToNextRow();
        event->accept();
        return;
    }
    CQVGridWnd::keyPressEvent(event);
}

void CProfileCtl::MoveFocusToNextRow()
{
    const int rows = GetRowCount();
    if (rows == 0) {
        return;
    }
    int row = -1;
    int column = 0;
    if (!GetFocusCell(row, column)) {
        // Without a focus cell the count starts at -1, so the step below lands on row 0.
        row = -1;
    }
    // Wraps at the end: with 3 rows, focus on row 2 goes back to row 0.
    row = row + 1 >= rows ? 0 : row + 1;
    const ProfileRow* line = GetProfileRow(row);
    // A spanning line has its value in the label column, so the focus goes there.
    const int target = line && line->IsSpanning() ? kColumnLabel : kColumnValue;
    SetFocusCell(row, target, kFocusEnsureVisible | kFocusRepaint);
}

}  // namespace ywx::ProfilePanel
