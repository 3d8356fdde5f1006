#include "panels/search/CSearchGrid.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <cstdlib>

#include "core/XIterator.h"
#include "core/XProject.h"
#include "definitions/XChFieldDef.h"
#include "definitions/XChIndex.h"
#include "model/XChPerson.h"
#include "panels/common/ModelAccess.h"
#include "panels/search/CSearchFrameWnd.h"
#include "panels/search/CSearchPanel.h"
#include "panels/search/SearchRun.h"
#include "styles/ObjectProperty.h"
#include "ui/controls/COleDataSourceEx.h"
#include "util/ObjectForwarders.h"
#include "util/StringTable.h"

namespace ywx {

namespace {

// The text style of a property kind, its size turned from points into a font height.
CTextFormatRecord FormatOfItem(XObj* item, int kind, int dpiY)
{
    XPtr<XProperty> property;
    if (!CreateProperty(&property, kind) || !property) {
        return CTextFormatRecord();
    }
    auto* typed = dynamic_cast<XPropT<CTextStyle>*>(property.Get());
    if (!typed || !GetObjectProperty(item, property.Get())) {
        return CTextFormatRecord();
    }
    CTextStyle style = typed->GetRecord();
    const int points = style.logFont.lfHeight;
    style.logFont.lfHeight =
        -std::abs(static_cast<int>((static_cast<int64_t>(points) * dpiY) / 72));
    return CTextFormatRecord(&style);
}

struct SMenuEntry {
    int command;
    int stringId;
};
constexpr SMenuEntry kMenuEntries[] = {
    {CSearchGrid::kCmdPrint, CSearchGrid::kCmdPrint},
    {CSearchGrid::kCmdPrintPreview, CSearchGrid::kCmdPrintPreview},
    {CSearchGrid::kCmdCopy, CSearchGrid::kCmdCopy},
    {CSearchGrid::kCmdExport, CSearchGrid::kCmdExport},
    {CSearchGrid::kCmdModifySettings, CSearchGrid::kCmdModifySettings},
};

}  // namespace

CSearchGrid::CSearchGrid(QWidget* parent) : CQVGridWnd(parent)
{
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->hide();
}

CSearchGrid::~CSearchGrid() = default;

void CSearchGrid::OnCreated()
{
    CRedrawLock lock(this);
    // This program answers drops nowhere in the grid, so no drop target is registered.
    m_setUp = true;
}

void CSearchGrid::BuildColumnStyles(XChIndex* index, XProject* project)
{
    if (GetColumnCount() > kLeadingColumns) {
        SetColumnCount(kLeadingColumns);
    }
    m_formats.clear();
    if (!index) {
        return;
    }
    XPtr<XIterator> items;
    index->GetItems(items);
    if (!items) {
        return;
    }
    const int dpiY = logicalDpiY() > 0 ? logicalDpiY() : 96;
    XPtr<XObj> item;
    while (items->Next(item)) {
        CTextFormatRecord cell = FormatOfItem(item.Get(), kPropTextStyle, dpiY);
        XPtr<XChFieldDef> field;
        if (project && DispatchToObjectHandler(item.Get(), field) && IsLinkFieldDef(field.Get())) {
            cell.SetExtraHandle(Qt::PointingHandCursor);
        }
        m_formats.emplace_back(cell, FormatOfItem(item.Get(), kPropTextStyle2, dpiY));
        item.ResetObjectPtr();
    }
}

void CSearchGrid::BuildColumns(const QList<QString>& names)
{
    CRedrawLock lock(this);
    m_dataColumns = static_cast<size_t>(names.size());
    SetColumnCount(kLeadingColumns + static_cast<int>(m_dataColumns));
    CQVGridWnd::SetColumnHeaderText(kArrowColumn, QString());
    CQVGridWnd::SetColumnHeaderText(kCardColumn, QString());
    SetColumnWidths(kArrowColumn, kCardColumn, kLeadingColumnWidth);
    for (int k = 0; k < names.size(); ++k) {
        SetColumnHeaderText(kLeadingColumns + k, names.at(k));
    }
    if (!names.isEmpty()) {
        SetColumnWidths(kLeadingColumns, kLeadingColumns + static_cast<int>(m_dataColumns) - 1,
                        kDataColumnWidth);
    }
}

const CSearchGrid::CFormatPair* CSearchGrid::FormatOfGridColumn(int column) const
{
    const int k = column - kLeadingColumns;
    return k >= 0 && static_cast<size_t>(k) < m_formats.size() ? &m_formats[static_cast<size_t>(k)]
                                                               : nullptr;
}

bool CSearchGrid::SetCellText(int column, int row, const QString& text)
{
    if (!CQVGridWnd::SetCellText(column, row, text)) {
        return false;
    }
    if (const CFormatPair* format = FormatOfGridColumn(column); format && format->first.GetMask()) {
        ApplyTextFormatAt(row, column, format->first);
    }
    return true;
}

bool CSearchGrid::SetColumnHeaderText(int column, const QString& text)
{
    if (!CQVGridWnd::SetColumnHeaderText(column, text)) {
        return false;
    }
    if (const CFormatPair* format = FormatOfGridColumn(column);
        format && format->second.GetMask()) {
        if (const CQVGridCell* header = FindColumnHeaderCell(column)) {
            ApplyTextFormat(const_cast<CQVGridCell&>(*header), format->second);
        }
    }
    return true;
}

void CSearchGrid::SetGridLines(bool on)
{
    m_gridLines = on;
    setShowGrid(on);
}

void CSearchGrid::SetRowBackColour(int32_t colour, bool odd)
{
    (odd ? m_oddRow : m_evenRow) = colour;
}

QColor CSearchGrid::OnQueryCellBackground(const SGridCellPaint& paint) const
{
    const int32_t colour = (paint.row % 2) != 0 ? m_oddRow : m_evenRow;
    const bool dataRow = paint.rowType == kTypeData;
    bool striped = false;
    if ((paint.paintFlags & kPaintPrintingMask) != 0) {
        striped = dataRow;
    } else {
        striped = dataRow && paint.columnType == kTypeData && paint.column >= kLeadingColumns &&
                  (paint.paintFlags == kPaintPlain || paint.paintFlags == kPaintSelectionOnly) &&
                  !IsCellSelected(paint.column, paint.row);
    }
    if (striped && colour != kDefaultColor) {
        return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
    }
    return CQVGridWnd::OnQueryCellBackground(paint);
}

bool CSearchGrid::OnCellClick(int column, int row)
{
    if (!m_panel || row < 0) {
        return false;
    }
    EnsureRowsFilled(row, row);
    if (column == kArrowColumn) {
        XPtr<XObj> result;
        if (m_panel->GetResult(row + 1, result)) {
            const XPtr<XChPerson> person = nmSearch::GetResultPerson(result.Get());
            if (person && !person->IsAbsentFrom(nullptr) && !person->IsInStagingArea(nullptr)) {
                m_panel->SelectResultInChart(row + 1);
            }
        }
        return true;
    }
    // Links open from the data columns only; the card column starts drags.
    const int k = column - kLeadingColumns;
    if (k < 0) {
        return false;
    }
    XPtr<XObj> item = m_panel->GetColumnIndexItem(k);
    XPtr<XChFieldDef> field;
    if (!item || !DispatchToObjectHandler(item.Get(), field) || !IsLinkFieldDef(field.Get())) {
        return false;
    }
    m_panel->OpenCellLink(k, row);
    return true;
}

bool CSearchGrid::CanStartDataDrag(int column, int row) const
{
    return column == kCardColumn && row >= 0 && row < GetRowCount() && m_panel &&
           static_cast<size_t>(row) < m_panel->GetResults().size();
}

COleDataSourceEx* CSearchGrid::MakeDragData(int row) const
{
    XPtr<XObj> result;
    if (!m_panel || !m_panel->GetResult(row + 1, result)) {
        return nullptr;
    }
    const XPtr<XChPerson> person = nmSearch::GetResultPerson(result.Get());
    if (!person) {
        return nullptr;
    }
    nmSearch::SearchDragRecord record;
    record.stamp = m_panel->GetInstanceStamp();
    record.flag = nmSearch::DragFlagFor(m_panel->IsEditableBacking());
    record.storageKey = person->GetStorageKey();
    auto* data = new COleDataSourceEx;
    data->CacheData(nmSearch::SearchDragFormatName(), nmSearch::EncodeDragRecord(record));
    return data;
}

void CSearchGrid::DoDataDrag(int row)
{
    COleDataSourceEx* data = MakeDragData(row);
    if (!data) {
        return;
    }
    const QIcon card = GetIcon(nmSearch::kIconPlacedPerson);
    COleDataSourceEx::DoDragDrop(data, this, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction,
                                 card.pixmap(16, 16), QPoint(8, 8));
    int focusRow = 0;
    int focusColumn = 0;
    clearSelection();
    if (GetFocusCell(focusRow, focusColumn)) {
        SetFocusCell(focusRow, focusColumn, kFocusRepaint);
    }
    Redraw();
}

QList<int> CSearchGrid::ContextMenuCommands() const
{
    const CSearchFrameWnd* frame =
        m_panel ? dynamic_cast<const CSearchFrameWnd*>(m_panel->GetHostFrame()) : nullptr;
    QList<int> commands;
    for (const SMenuEntry& entry : kMenuEntries) {
        const bool printing = entry.command == kCmdPrint || entry.command == kCmdPrintPreview;
        if (frame && printing && frame->IsPrintingRemoved()) {
            continue;
        }
        if (frame && entry.command == kCmdExport && frame->IsExportRemoved()) {
            continue;
        }
        if (entry.command == kCmdModifySettings && m_panel && m_panel->IsReadOnlyBacking()) {
            continue;
        }
        commands.push_back(entry.command);
    }
    return commands;
}

void CSearchGrid::ShowContextMenu(const QPoint& globalPos)
{
    if (!m_panel) {
        return;
    }
    QMenu menu(this);
    for (int command : ContextMenuCommands()) {
        QAction* action = menu.addAction(LoadResString(command));
        action->setData(command);
        SCommandState state;
        m_panel->OnUpdateCommand(command, state);
        action->setEnabled(state.enabled);
    }
    const QAction* chosen = menu.exec(globalPos);
    if (chosen && m_panel) {
        m_panel->OnCommand(chosen->data().toInt());
    }
}

void CSearchGrid::mousePressEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    m_dragRow = -1;
    if (event->button() == Qt::LeftButton && index.isValid()) {
        if (CanStartDataDrag(index.column(), index.row())) {
            m_dragRow = index.row();
            m_dragPressPos = event->position().toPoint();
        }
        if (OnCellClick(index.column(), index.row())) {
            event->accept();
            return;
        }
    }
    CQVGridWnd::mousePressEvent(event);
}

void CSearchGrid::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragRow >= 0 && (event->buttons() & Qt::LeftButton) &&
        (event->position().toPoint() - m_dragPressPos).manhattanLength() >=
            QApplication::startDragDistance()) {
        const int row = m_dragRow;
        m_dragRow = -1;
        DoDataDrag(row);
        return;
    }
    CQVGridWnd::mouseMoveEvent(event);
}

void CSearchGrid::mouseReleaseEvent(QMouseEvent* event)
{
    m_dragRow = -1;
    CQVGridWnd::mouseReleaseEvent(event);
}

void CSearchGrid::contextMenuEvent(QContextMenuEvent* event)
{
    ShowContextMenu(event->globalPos());
    event->accept();
}

}  // namespace ywx
