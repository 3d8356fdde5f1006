/*
 * Shows the tree of staging nodes as grid rows and handles its commands, export text and drag and
 * drop. Rebuild makes a new holder over the chart's hierarchy, and InsertNodes flattens the
 * holder's tree into rows together with lookups from row, node and key. Those lookups hold plain
 * pointers into the holder's tree, so they must be refilled whenever the tree changes. A drag runs
 * through DragEnterAt, which collects what is dragged, DragOverAt, which marks the target, and
 * DropAt, which passes the collected objects to the editing service. The service makes the
 * changes; the view only follows them.
 */
#include "panels/info/CStagingAreaView.h"

#include <QCoreApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <algorithm>
#include <chrono>

#include "core/XChartApp.h"
#include "core/XProject.h"
#include "definitions/XChIndex.h"
#include "entities/XChFieldVal.h"
#include "model/ChartHelpers.h"
#include "model/ModelSupport.h"
#include "model/RecordLinks.h"
#include "model/XChHierarchy.h"
#include "model/XChPerson.h"
#include "model/XChPosition.h"
#include "model/XChart.h"
#include "panels/info/IStagingAreaService.h"
#include "panels/info/StagingAreaFormat.h"
#include "panels/info/StagingAreaWrap.h"
#include "panels/search/SearchRun.h"
#include "panels/tree/CTreeFrame.h"
#include "panels/tree/TreeViewFormat.h"

namespace ywx {

namespace {

constexpr int32_t kNoRow = CTreeRows::kNoRow;
// Alpha 40 of 255 darkens a cell by about 16 per cent, so the text beneath stays readable.
const QColor kDraggedShade(0, 0, 0, 40);
const QColor kInsertLineColour(Qt::black);
constexpr int kLineEndTick = 4;

QString StagingText(const char* text)
{
    return QCoreApplication::translate("CStagingAreaView", text);
}

// Paints the grid's own cells and then the row's drop marks over them.
class CStagingMarkDelegate final : public QStyledItemDelegate {
public:
    // The inner delegate is the one the view used before; it is borrowed and not deleted here.
    CStagingMarkDelegate(CStagingAreaView* view, QAbstractItemDelegate* inner)
        : QStyledItemDelegate(view), m_view(view), m_inner(inner)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        if (m_inner) {
            m_inner->paint(painter, option, index);
        } else {
            QStyledItemDelegate::paint(painter, option, index);
        }
        // Painting runs once per cell while marks are kept per row, so each cell draws its own
        // piece and the pieces join into one line across the row.
        const int32_t row = CTreeModel::RowOf(index);
        if (m_view->GetDropMark(row, CStagingAreaView::kMarkDragged)) {
            painter->fillRect(option.rect, kDraggedShade);
        }
        if (m_view->GetDropMark(row, CStagingAreaView::kMarkInsertLine)) {
            painter->save();
            painter->setPen(QPen(kInsertLineColour, 2));
            // A pen two pixels wide is centred one pixel below the top edge, which keeps the line
            // within the cell.
            painter->drawLine(option.rect.left(), option.rect.top() + 1, option.rect.right(),
                              option.rect.top() + 1);
            // The tick closes the line at its right end, so only the last column draws it: with
            // three columns, column 2.
            if (index.column() + 1 == index.model()->columnCount() &&
                m_view->GetDropMark(row, CStagingAreaView::kMarkLineEnd)) {
                painter->drawLine(option.rect.right() - 1, option.rect.top(),
                                  option.rect.right() - 1, option.rect.top() + kLineEndTick);
            }
            painter->restore();
        }
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return m_inner ? m_inner->sizeHint(option, index)
                       : QStyledItemDelegate::sizeHint(option, index);
    }

private:
    CStagingAreaView* m_view;
    QAbstractItemDelegate* m_inner;
};

int64_t SteadyMilliseconds()
{
    // The steady clock does not jump when the system time is changed, so hover times stay true.
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

QString CellText(QString text)
{
    // A no-break space replaces the tab because leading tabs tell a row's depth in the export
    // text.
    text.replace(QLatin1Char('\t'), QChar(0x00A0));
    return text;
}

}  // namespace

CStagingAreaView* CreateStagingView(XChartApp* app, CTreeFrame* frame)
{
    auto* view = new CStagingAreaView(app, frame);
    view->SetTreeFrame(frame);
    return view;
}

CStagingAreaView::CStagingAreaView(XChartApp* app, QWidget* parent) : CTreeView(app, parent)
{
    setObjectName(QStringLiteral("stagingView"));
    // The argument is evaluated first, so itemDelegate() still returns the grid's own delegate,
    // which the new one wraps.
    setItemDelegate(new CStagingMarkDelegate(this, itemDelegate()));
    setDragDropMode(QAbstractItemView::DragDrop);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    // Qt's own indicator is off because the delegate draws the drop marks.
    setDropIndicatorShown(false);
}

CStagingAreaView::~CStagingAreaView()
{
    // The row nodes are plain pointers into the tree the holder keeps, so they go before the
    // holder does.
    m_rowNodes.clear();
    m_holder.reset();
}

int64_t CStagingAreaView::Now() const
{
    // A clock function, when set, replaces the steady clock for the hover timing.
    return m_clock ? m_clock() : SteadyMilliseconds();
}

bool CStagingAreaView::GetTreeSettings(XPtr<XChIndex>& out)
{
    // The result is empty when there is no chart or project. Otherwise the index is asked for
    // twice, with true only if the call with false gave none.
    out.ResetObjectPtr();
    XChart* chart = GetChart();
    XProject* project = chart ? ProjectOf(chart->AsDataObject()) : nullptr;
    if (!project) {
        return false;
    }
    // The staging area's own columns: the project's third panel index.
    return (project->GetBuiltInIndex3(&out, false) && out) ||
           (project->GetBuiltInIndex3(&out, true) && out);
}

int32_t CStagingAreaView::GetItemLevel(int32_t /*row*/) const
{
    return 0;
}

SAWrap::ItemBase* CStagingAreaView::GetRowNode(int32_t row) const
{
    // Lookup results are passed in unchecked, so any row outside the table has to give null here.
    return row >= 0 && row < static_cast<int32_t>(m_rowNodes.size())
               ? m_rowNodes[static_cast<size_t>(row)]
               : nullptr;
}

int32_t CStagingAreaView::FindKeyRow(int32_t key) const
{
    const auto it = m_keyRows.find(key);
    // The result can also be kNoRow for a key that is present, because InsertNodes stores that
    // value for shared keys.
    return it == m_keyRows.end() ? kNoRow : it->second;
}

int32_t CStagingAreaView::FindNodeRow(const SAWrap::ItemBase* node) const
{
    const auto it = m_nodeRows.find(node);
    return it == m_nodeRows.end() ? kNoRow : it->second;
}

bool CStagingAreaView::GetNodePerson(int32_t row, XPtr<XChPerson>& out) const
{
    SAWrap::ItemBase* node = GetRowNode(row);
    if (!node) {
        // The output is emptied so that a caller's earlier person cannot be taken for this row's.
        out.ResetObjectPtr();
        return false;
    }
    return node->GetPerson(out);
}

uint8_t CStagingAreaView::GetDropMark(int32_t row, EDropMark mark) const
{
    // A row outside the table reads as unmarked, so painting needs no check of its own.
    return row >= 0 && row < static_cast<int32_t>(m_marks.size())
               ? m_marks[static_cast<size_t>(row)][static_cast<size_t>(mark)]
               : 0;
}

QString CStagingAreaView::ReadPersonText(XChPerson* person, int32_t fieldId) const
{
    QString text;
    XPtr<XChFieldVal> value;
    if (person && person->FindFieldValue(fieldId, value) && value) {
        GetValidatedValueText(value.Root(), text);
    }
    return text;
}

std::vector<QString> CStagingAreaView::NodeTexts(SAWrap::ItemBase* node) const
{
    const std::vector<int32_t>& fields = GetColumnFields();
    // Sized to the column count up front, so that a node without a person still gives a full row
    // of blank cells.
    std::vector<QString> texts(fields.size());
    XPtr<XChPerson> person;
    if (!node || !node->GetPerson(person) || !person) {
        return texts;
    }
    for (size_t c = 0; c < fields.size(); ++c) {
        texts[c] = ReadPersonText(person.Get(), fields[c]);
    }
    return texts;
}

// Reads the holder's present tree without rebuilding the holder. Rows, node and key lookups and
// marks are all replaced in one go, since a row number must mean the same row in each of them.
// Callers use it after the service has changed the tree.
void CStagingAreaView::InsertNodes()
{
    // The rows of the current tree, in pre-order; the columns stay as they are.
    CTreeRows rows;
    const auto columns = static_cast<int32_t>(GetColumnFields().size());
    rows.StartRows(columns);
    m_rowNodes.clear();
    m_nodeRows.clear();
    m_keyRows.clear();
    SAWrap::ItemBase* root = m_holder ? m_holder->GetRoot() : nullptr;
    // Without a root m_empty keeps its value; Rebuild has set it to true beforehand.
    if (root) {
        m_empty = root->GetChildren().empty();
    }
    if (root && columns > 0) {
        std::vector<std::pair<SAWrap::ItemBase*, int32_t>> stack;
        const auto& top = root->GetChildren();
        // Children are pushed in reverse so that they are popped in order. With top nodes A and B
        // and a child C under A, B and A are pushed, A becomes row 0 and pushes C, C becomes row 1
        // with parent 0, and B becomes row 2.
        for (auto it = top.rbegin(); it != top.rend(); ++it) {
            stack.emplace_back(*it, kNoRow);
        }
        while (!stack.empty()) {
            auto [node, parentRow] = stack.back();
            stack.pop_back();
            const int32_t row = rows.AppendRow(parentRow, NodeTexts(node));
            m_rowNodes.push_back(node);
            m_nodeRows[node] = row;
            // A key several nodes share (ids past 65535) maps to no row at all.
            const auto [it, added] = m_keyRows.emplace(node->GetKey(), row);
            if (!added) {
                // The entry stays in the map, so a third node with the same key also fails to be
                // added and cannot make the key valid again.
                it->second = kNoRow;
            }
            const auto& children = node->GetChildren();
            for (auto child = children.rbegin(); child != children.rend(); ++child) {
                stack.emplace_back(*child, row);
            }
        }
    }
    rows.FinishRows();
    for (int32_t row = 0; row < rows.RowCount(); ++row) {
        // Each refill expands all rows, so rows the user had collapsed open again.
        rows.SetExpandedQuiet(row, true);
    }
    rows.RecountVisible();
    // One set of three marks per row, all clear; DragOverAt indexes this table by row and relies
    // on its size.
    m_marks.assign(static_cast<size_t>(rows.RowCount()), {0, 0, 0});
    // Copied out of the model, because ResetRows takes rows and columns together and the columns
    // are to stay.
    std::vector<STreeColumn> shown = GetTreeModel()->Columns();
    ResetRows(std::move(rows), std::move(shown));
}

void CStagingAreaView::Rebuild()
{
    // The flag swallows one call and is then used up. The hooks and DragEnterAt clear it first, so
    // that the rebuild for their own change is not lost.
    if (m_skipNextRebuild) {
        m_skipNextRebuild = false;
        return;
    }
    if (IsSyncing()) {
        return;
    }
    CRedrawLock lock(this);
    m_empty = true;
    std::vector<STreeColumn> columns;
    XPtr<XChHierarchy> hierarchy;
    if (XChart* chart = GetChart()) {
        BuildColumns(columns);
        // The guard lasts to the end of this block, so it covers fetching the hierarchy but not
        // the filling of the rows.
        CChartFlagGuard guard(chart, false);
        chart->GetHierarchy(hierarchy);
    }
    // The model is emptied before the nodes behind its rows are released. The new columns go in at
    // the same time, because InsertNodes reads them back from the model.
    ResetRows(CTreeRows(), std::move(columns));
    m_rowNodes.clear();
    m_nodeRows.clear();
    m_keyRows.clear();
    m_marks.clear();
    // Released only after the lookups that point into its tree have been cleared.
    m_holder.reset();
    if (hierarchy) {
        m_holder = std::make_shared<SAWrap::HierarchyHolder>(hierarchy.Get());
        m_holder->Rebuild();
    }
    InsertNodes();
    // Comes last, since the widths depend on the cell texts just filled in.
    BestFitColumns();
}

bool CStagingAreaView::GetSelectedNodes(std::vector<SAWrap::ItemBase*>& out) const
{
    out.clear();
    const QItemSelection selection = selectionModel()->selection();
    for (const QItemSelectionRange& range : selection) {
        // Selection ranges count displayed positions, which differ from row numbers when rows are
        // collapsed, so each position goes through its index to find the row. Column 0 stands for
        // the whole row.
        for (int display = range.top(); display <= range.bottom(); ++display) {
            const QModelIndex index = GetTreeModel()->index(display, 0);
            if (SAWrap::ItemBase* node = GetRowNode(CTreeModel::RowOf(index))) {
                out.push_back(node);
            }
        }
    }
    return !out.empty();
}

bool CStagingAreaView::GetSelectedItems(std::vector<XObj*>& out) const
{
    // Staging nodes are no model objects: the selection is told by GetSelectedNodes.
    out.clear();
    std::vector<SAWrap::ItemBase*> nodes;
    // The list stays empty even when the result is true: the result tells only whether some node
    // is selected.
    return GetSelectedNodes(nodes);
}

void CStagingAreaView::BuildExportText()
{
    QString text;
    const CTreeRows& rows = GetTreeModel()->Rows();
    const int32_t columns = rows.ColumnCount();
    for (int32_t row = 0; row < rows.RowCount(); ++row) {
        XPtr<XChPerson> person;
        // A row without a person writes no line; the rows below it still do.
        if (!GetNodePerson(row, person) || !person) {
            continue;
        }
        // A row at depth 2 with the texts A and B gives two tabs, then "A, B" and a line break.
        text += QString(rows.Row(row).depth, QLatin1Char('\t'));
        for (int32_t c = 0; c < columns; ++c) {
            if (c > 0) {
                text += QStringLiteral(", ");
            }
            text += CellText(rows.Text(row, c));
        }
        text += QStringLiteral("\r\n");
    }
    SetExportText(std::move(text));
}

// ---- commands ----

QMenu* CStagingAreaView::BuildContextMenu()
{
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("stagingContextMenu"));
    CTreeFrame* frame = FindTreeFrame();
    // A frame command of 0 marks an entry the view carries out itself, which is Select All. The
    // others take their enabled state from the frame once, when the menu is built, and stay
    // disabled without a frame.
    auto add = [this, menu, frame](int id, const QString& text, int frameCommand) {
        QAction* action = menu->addAction(text);
        action->setData(id);
        if (frameCommand != 0) {
            action->setEnabled(frame && frame->IsCommandEnabled(frameCommand));
            connect(action, &QAction::triggered, this, [frame, frameCommand] {
                if (frame) {
                    frame->RunCommand(frameCommand);
                }
            });
        } else {
            connect(action, &QAction::triggered, this, [this] { selectAll(); });
        }
    };
    // Insert New Person, Delete Person and Modify Staging Area Settings never show here.
    if (!frame || !frame->IsPrintingRemoved()) {
        add(kCmdPrint, StagingText("&Print"), CTreeFrame::kCmdPrintTree);
        add(kCmdPrintPreview, StagingText("Print Pre&view"), CTreeFrame::kCmdPrintPreview);
    }
    if (!frame || !frame->IsExportRemoved()) {
        add(kCmdSendToExcel, StagingText("Send to &Excel"), CTreeFrame::kCmdSendToExcel);
    }
    add(kCmdSelectAll, StagingText("Select &All"), 0);
    return menu;
}

void CStagingAreaView::ShowContextMenu(QPoint globalPoint)
{
    QMenu* menu = BuildContextMenu();
    // popup returns at once while the menu is still open, so the menu has to delete itself when it
    // closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPoint);
}

bool CStagingAreaView::OnAddHook()
{
    if (XChartApp* app = GetApp()) {
        app->SetActiveEditor(nullptr);
    }
    std::vector<SAWrap::ItemBase*> selected;
    GetSelectedNodes(selected);
    // With two or more rows selected the parent would be unclear, so nothing is added. One
    // selected staging node becomes the parent; with no selection, or another kind of node, the
    // service gets a null parent.
    if (GetChart() && m_service && selected.size() <= 1) {
        m_skipNextRebuild = false;
        SAWrap::ItemBase* parent =
            !selected.empty() && selected.front()->IsStagingNode() ? selected.front() : nullptr;
        if (m_service->AddBlankItem(parent)) {
            // Only the rows are refilled, as the service has changed the tree the holder already
            // has.
            InsertNodes();
        }
        BestFitColumns();
    }
    return true;
}

bool CStagingAreaView::OnDeleteHook()
{
    if (XChartApp* app = GetApp()) {
        app->SetActiveEditor(nullptr);
    }
    std::vector<SAWrap::ItemBase*> selected;
    if (m_service && GetSelectedNodes(selected)) {
        // Cleared so that the Rebuild below is not swallowed.
        m_skipNextRebuild = false;
        m_service->DeleteNodes(selected);
        // The selection still refers to rows of deleted nodes, so it is dropped before the rows
        // are rebuilt.
        ClearSelectionAndFocus();
        setFocus(Qt::OtherFocusReason);
        Rebuild();
    }
    return true;
}

void CStagingAreaView::mousePressEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    SAWrap::ItemBase* node = index.isValid() ? GetRowNode(CTreeModel::RowOf(index)) : nullptr;
    XPtr<XChPerson> person;
    // A row counts as personless when the lookup fails or gives a null person. The service hears
    // of the click before the base class handles the press.
    if (node && m_service && (!node->GetPerson(person) || !person)) {
        m_service->OnPersonlessCellClick(node);
    }
    CTreeView::mousePressEvent(event);
}

void CStagingAreaView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space) {
        // DragOverAt reads this flag: with the space bar held, a collapsed row opens without the
        // hover wait.
        m_spaceDown = true;
    }
    CTreeView::keyPressEvent(event);
}

void CStagingAreaView::keyReleaseEvent(QKeyEvent* event)
{
    // A held key makes Qt send repeated release and press events; taking those for a real release
    // would make the flag flicker.
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
        m_spaceDown = false;
    }
    CTreeView::keyReleaseEvent(event);
}

// ---- dragging out ----

QMimeData* CStagingAreaView::MakeDragData() const
{
    const QItemSelection selection = selectionModel()->selection();
    if (selection.isEmpty()) {
        return nullptr;
    }
    std::vector<int32_t> keys;
    for (const QItemSelectionRange& range : selection) {
        for (int display = range.top(); display <= range.bottom(); ++display) {
            const QModelIndex index = GetTreeModel()->index(display, 0);
            if (const SAWrap::ItemBase* node = GetRowNode(CTreeModel::RowOf(index))) {
                // Only keys travel in the drag data, and DragEnterAt turns them back into nodes.
                // Nodes that share a key are therefore not found again on the receiving side.
                keys.push_back(node->GetKey());
            }
        }
    }
    // The caller owns the data until it is handed to a QDrag. An empty selection has returned null
    // above, and startDrag then begins no drag.
    auto* data = new QMimeData;
    data->setData(RegisterStagingAreaFormat(), EncodeStagingAreaKeys(keys));
    return data;
}

void CStagingAreaView::startDrag(Qt::DropActions /*supportedActions*/)
{
    QMimeData* data = MakeDragData();
    if (!data) {
        return;
    }
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    // The outcome is not used: the receiving view changes the model, and the change comes
    // back as an update.
    drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::MoveAction);
}

// ---- dropping in ----

void CStagingAreaView::ClearDragState()
{
    // At most one of the three lists is filled per drag, and DropAt tells the source by which one
    // has entries. Leftovers from an earlier drag would be dropped again, so all are emptied
    // together.
    m_dragKeys = Qt::NoModifier;
    m_draggedPositions.clear();
    m_draggedNodes.clear();
    m_draggedPersons.clear();
}

void CStagingAreaView::ClearDropMarks()
{
    for (auto& marks : m_marks) {
        // The marks are zeroed in place, so the table keeps one entry per row.
        marks = {0, 0, 0};
    }
}

bool CStagingAreaView::CanTakeDrops() const
{
    // Every change a drop asks for runs through the editing service: without one, or without a
    // chart view to drop from, nothing is taken.
    return m_service && ActiveSide() && GetChart() && m_service->CanEditStructure(GetChart());
}

Qt::DropAction CStagingAreaView::DragEnterAt(const QMimeData* data, bool fromThisProgram,
                                             Qt::KeyboardModifiers keys, QPoint point)
{
    // Cleared at the start of each drag, so that the update following a drop does rebuild the
    // rows.
    m_skipNextRebuild = false;
    ClearDragState();
    if (!data || !fromThisProgram || !m_service || !ActiveSide()) {
        return Qt::IgnoreAction;
    }
    // The first matching format wins and the others are not read, so the order of these tests
    // decides what data with several formats is taken as. The grid's own format comes first.
    if (data->hasFormat(RegisterStagingAreaFormat())) {
        std::vector<int32_t> dragged;
        if (!DecodeStagingAreaKeys(data->data(RegisterStagingAreaFormat()), dragged)) {
            return Qt::IgnoreAction;
        }
        for (const int32_t key : dragged) {
            // Unknown and shared keys are skipped.
            if (SAWrap::ItemBase* node = GetRowNode(FindKeyRow(key))) {
                m_draggedNodes.push_back(node);
            }
        }
    } else if (m_service->HasChartBoxes(data)) {
        m_service->ReadChartBoxes(data, m_draggedPositions);
    } else if (data->hasFormat(RegisterTreeViewFormat())) {
        m_service->ReadTreeViewPositions(data, m_draggedPositions);
    } else if (data->hasFormat(nmSearch::SearchDragMimeType())) {
        m_service->ReadSearchPersons(data, m_draggedPersons);
    } else {
        return Qt::IgnoreAction;
    }
    // Entering is handled like a first move, so both events accept or refuse by the same rules.
    return DragOverAt(keys, point);
}

int32_t CStagingAreaView::HitRow(QPoint point, bool& before) const
{
    before = false;
    const QModelIndex index = indexAt(point);
    if (!index.isValid()) {
        return kNoRow;
    }
    const QRect cell = visualRect(index);
    // A point in the top kBeforeBand pixels of a row means before that row: with the row's top at
    // 40, that is from 40 up to 39 + kBeforeBand. The first displayed row never gives it.
    before = index.row() > 0 && point.y() - cell.top() < kBeforeBand;
    return CTreeModel::RowOf(index);
}

Qt::DropAction CStagingAreaView::DragOverAt(Qt::KeyboardModifiers keys, QPoint point)
{
    if (!CanTakeDrops()) {
        ClearSelectionAndFocus();
        return Qt::IgnoreAction;
    }
    // DropAt is given no modifier keys, so the ones from the latest move are kept for it.
    m_dragKeys = keys;
    // An empty grid has no row to hit or mark, so the drop is accepted without looking for one.
    if (m_empty) {
        return Qt::MoveAction;
    }
    bool before = false;
    const int32_t row = HitRow(point, before);
    // The marks are worked out anew on each move, which removes the line from the row the cursor
    // has left.
    ClearDropMarks();
    for (const SAWrap::ItemBase* node : m_draggedNodes) {
        const int32_t dragged = FindNodeRow(node);
        // A dragged node may have no row in the present tree, and the lookup result must not index
        // the table unchecked.
        if (dragged >= 0 && dragged < static_cast<int32_t>(m_marks.size())) {
            m_marks[static_cast<size_t>(dragged)][kMarkDragged] = 1;
        }
    }
    // Outside all rows the drop is still accepted, and DropAt will then pass a null target.
    if (row == kNoRow) {
        viewport()->update();
        return Qt::MoveAction;
    }
    const int64_t now = Now();
    const bool sameRow = row == m_hoverRow;
    if (!sameRow) {
        m_hoverRow = row;
        // The wait starts again on each new row. A row entered at 1000 ms opens at the first move
        // at or after 1000 + kHoverExpandMs, if it has children and is still collapsed.
        m_hoverSince = now;
    }
    const CTreeRows& rows = GetTreeModel()->Rows();
    if (rows.HasChildren(row) && !IsRowExpanded(row) &&
        (m_spaceDown || (sameRow && now - m_hoverSince >= kHoverExpandMs))) {
        ExpandRow(row, true);
    }
    SAWrap::ItemBase* node = GetRowNode(row);
    if (node && !node->IsStagingNode()) {
        // Nodes that are not staging nodes cannot be targets, so nothing is highlighted; a drop
        // here is passed on with a null target.
        ClearSelectionAndFocus();
    } else if (before) {
        m_marks[static_cast<size_t>(row)][kMarkInsertLine] = 1;
        m_marks[static_cast<size_t>(row)][kMarkLineEnd] = 1;
        viewport()->update();
    } else {
        const QModelIndex index = GetTreeModel()->IndexOfRow(row);
        // Selecting the row shows that the drop goes onto this node, in contrast to the line for a
        // drop before it.
        selectionModel()->select(index,
                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    return Qt::MoveAction;
}

bool CStagingAreaView::DropAt(QPoint point)
{
    // Nothing was collected, for example because all dragged keys were unknown, so the service is
    // not called.
    if (m_draggedPositions.empty() && m_draggedNodes.empty() && m_draggedPersons.empty()) {
        return true;
    }
    bool before = false;
    const int32_t row = HitRow(point, before);
    SAWrap::ItemBase* hit = GetRowNode(row);
    SAWrap::ItemBase* target = hit && hit->IsStagingNode() ? hit : nullptr;
    // Asked again at the drop, as the chart or its editing state may have changed since the last
    // move.
    if (m_service && CanTakeDrops()) {
        if (!m_draggedPositions.empty()) {
            // The service takes plain pointers. The members keep the objects alive through the
            // call, so the drag state may only be cleared afterwards.
            std::vector<XChPosition*> positions;
            for (const XPtr<XChPosition>& position : m_draggedPositions) {
                positions.push_back(position.Get());
            }
            m_service->DropPositions(target, positions, m_dragKeys, before);
        } else if (!m_draggedNodes.empty()) {
            m_service->DropNodes(target, m_draggedNodes, before);
        } else {
            std::vector<XChPerson*> persons;
            for (const XPtr<XChPerson>& person : m_draggedPersons) {
                persons.push_back(person.Get());
            }
            m_service->DropPersons(target, persons, before);
        }
    }
    // Runs after a refused drop as well, so that no dragged node pointers outlast the drop.
    ClearDragState();
    ClearDropMarks();
    // The service may have moved or destroyed nodes: the rows follow the tree at once, the
    // model's update rebuilds it after.
    InsertNodes();
    return true;
}

void CStagingAreaView::DragLeave()
{
    // Only the marks go; the collected objects stay until the next DragEnterAt or DropAt empties
    // them.
    ClearDropMarks();
    viewport()->update();
}

void CStagingAreaView::dragEnterEvent(QDragEnterEvent* event)
{
    // Qt delivers these events through the viewport, so the position is already in the coordinates
    // indexAt expects.
    const Qt::DropAction action = DragEnterAt(event->mimeData(), event->source() != nullptr,
                                              event->modifiers(), event->position().toPoint());
    if (action == Qt::IgnoreAction) {
        event->ignore();
        return;
    }
    event->setDropAction(action);
    event->accept();
}

void CStagingAreaView::dragMoveEvent(QDragMoveEvent* event)
{
    const Qt::DropAction action = DragOverAt(event->modifiers(), event->position().toPoint());
    if (action == Qt::IgnoreAction) {
        event->ignore();
        return;
    }
    event->setDropAction(action);
    event->accept();
}

void CStagingAreaView::dragLeaveEvent(QDragLeaveEvent* event)
{
    DragLeave();
    event->accept();
}

void CStagingAreaView::dropEvent(QDropEvent* event)
{
    DropAt(event->position().toPoint());
    // The event is accepted as a move whatever DropAt did, and startDrag does not look at the
    // outcome.
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

}  // namespace ywx
