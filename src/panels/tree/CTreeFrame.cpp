/*
 * Hosts the tree grid in a panel with a toolbar, a level box and a context menu, and keeps the
 * grid on the chart and selection of the active view. Commands from the toolbar, the menu and the
 * frame meet in RunCommand, which IsCommandEnabled gates. Notices arrive in OnNotify and OnChange:
 * a different chart or a relevant model change is queued by PostRefresh and carried out later by
 * Refresh, while a selection change goes straight to the grid. m_documentClosed holds refreshes
 * back, and m_lastSyncedBox remembers the position last passed to the grid. Create has to succeed
 * first, since it makes the grid.
 */
#include "panels/tree/CTreeFrame.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QMenu>
#include <QStyle>
#include <QToolBar>
#include <algorithm>

#include "boxes/CQVBox.h"
#include "core/TypeCodes.h"
#include "core/XChartApp.h"
#include "core/XIterator.h"
#include "core/XUpdator.h"
#include "model/ModelSupport.h"
#include "model/XChPosition.h"
#include "model/XChart.h"
#include "panels/common/ModelAccess.h"
#include "panels/tree/CTreeView.h"
#include "print/export/CExcelApp.h"
#include "scene/CQVSelection.h"
#include "ui/dialogs/ProgramHelp.h"
#include "util/CSysInfo.h"
#include "util/StringTable.h"
#include "view/CQVView.h"
#include "view/ViewGuards.h"

namespace ywx {

namespace {

// Update flags that change what the tree shows.
constexpr uint32_t kPersonChanges = 0x1 | 0x2 | 0x4;
// Together 0xA01F, so a position change that carries only 0x20 does not refresh the tree.
constexpr uint32_t kPositionChanges = 0x1 | 0x2 | 0x4 | 0x8 | 0x10 | 0x2000 | 0x8000;
// All 32 bits set, so the enumeration in PersonChangeFlags is not narrowed to one kind of change.
constexpr int32_t kAnyChange = -1;

// "Level %d" with the level's number.
QString LevelText(int level)
{
    QString text = LoadResString(CTreeFrame::kLevelStringId);
    const qsizetype at = text.indexOf(QLatin1String("%d"));
    // Only the first placeholder is replaced. A string without one is returned as it stands, and
    // the levels would then all read alike.
    if (at >= 0) {
        text.replace(at, 2, QString::number(level));
    }
    return text;
}

QString TreeText(const char* text)
{
    return QCoreApplication::translate("CTreeFrame", text);
}

// Merges the flags of every changed person into one word, so a caller can test it against a mask
// once. The result is 0 when the record lists no persons.
uint32_t PersonChangeFlags(XUpdator& record)
{
    XPtr<XIterator> persons;
    if (!record.Enumerate(kAnyChange, kTypePerson, &persons) || !persons) {
        return 0;
    }
    uint32_t flags = 0;
    XPtr<XObj> person;
    while (persons->Next(person) && person) {
        flags |= record.GetFlags(person.Get());
        // Emptied before the next call to Next, which fills the same pointer again.
        person.ResetObjectPtr();
    }
    return flags;
}

bool HasAny(XPtr<XIterator>& list)
{
    // Rewinds before reading, as Lists does, so both can be used on the same list in either order.
    // A null list counts as empty.
    XPtr<XObj> first;
    return list && list->Reset() && list->Next(first) && first;
}

bool Lists(XPtr<XIterator>& list, XObj* object)
{
    if (!list || !object || !list->Reset()) {
        return false;
    }
    XPtr<XObj> next;
    while (list->Next(next) && next) {
        // Identity is decided by the root pointer of the listed object, not by its contents.
        if (next.Root() == object) {
            return true;
        }
        next.ResetObjectPtr();
    }
    return false;
}

}  // namespace

// ---- CChartViewSide ----

void CChartViewSide::SetView(CQVView* view)
{
    m_view = view;
}

CQVView* CChartViewSide::GetView() const
{
    return static_cast<CQVView*>(m_view.data());
}

XChart* CChartViewSide::ShownChart()
{
    CQVView* view = GetView();
    return view ? view->GetChartObject() : nullptr;
}

// Null unless the view's selection yields a single box with a position. PassSelection takes null
// as the sign to clear the grid's selection.
XChPosition* CChartViewSide::SingleSelectedPosition()
{
    CQVView* view = GetView();
    CQVSelection* selection = view ? view->GetSelection() : nullptr;
    CQVBox* box = selection ? selection->GetSingleBox() : nullptr;
    return box ? box->GetPosition() : nullptr;
}

ITreeDataHolder::TreeData* CChartViewSide::ExpansionMap()
{
    CQVView* view = GetView();
    return view ? view->GetTreeData(nullptr) : nullptr;
}

void CChartViewSide::SelectPosition(XChPosition* position)
{
    CQVView* view = GetView();
    if (!view || !position) {
        return;
    }
    // Redrawing stays off until the function returns, so clearing the old selection and going to
    // the new position show as one step.
    ScopedRedrawOff redrawOff(view);
    view->ClearSelection(true, true, true);
    view->GoToObject(position, false, true);
}

// ---- CTreeFrame ----

CTreeFrame::CTreeFrame(IPaletteManager* owner) : CQVPalette(owner)
{
    setObjectName(QStringLiteral("treePanel"));
}

CTreeFrame::~CTreeFrame()
{
    Detach(nullptr);
    Release();
}

CTreeView* CTreeFrame::CreateTreeView()
{
    // The qualified name is needed because the member function hides the free function of the same
    // name.
    return ::ywx::CreateTreeView(m_app, this);
}

bool CTreeFrame::Create(XChartApp* app, QWidget* parent)
{
    m_app = app;
    if (parent) {
        // Passing Qt::Widget replaces the window flags, so the frame sits inside the parent and
        // does not open as a window of its own.
        setParent(parent, Qt::Widget);
    }
    setWindowTitle(LoadResString(kCaptionStringId));
    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("treeToolBar"));
    m_toolBar->setMovable(false);
    m_toolBar->setFloatable(false);
    m_toolBar->setIconSize(QSize(16, 16));
    addToolBar(Qt::TopToolBarArea, m_toolBar);
    // The editing buttons (Add, Delete, Move Up, Move Down, Modify Tree Settings) need services
    // this reader does not have: the toolbar never shows them.
    m_printAction = m_toolBar->addAction(style()->standardIcon(QStyle::SP_DialogSaveButton),
                                         TreeText("Print Tree"));
    // The command id travels in the action's data. The connect loop below and ToolBarCommands both
    // read it back, so an action added without it would report command 0.
    m_printAction->setData(kCmdPrintTree);
    m_previewAction = m_toolBar->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView),
                                           TreeText("Print Preview"));
    m_previewAction->setData(kCmdPrintPreview);
    m_excelAction = m_toolBar->addAction(style()->standardIcon(QStyle::SP_ArrowRight),
                                         TreeText("Send Tree to Excel"));
    m_excelAction->setData(kCmdSendToExcel);
    for (QAction* action : {m_printAction, m_previewAction, m_excelAction}) {
        const int id = action->data().toInt();
        connect(action, &QAction::triggered, this, [this, id] { RunCommand(id); });
    }
    m_levelBox = new QComboBox(m_toolBar);
    m_levelBox->setObjectName(QStringLiteral("levelBox"));
    m_levelBox->setFixedWidth(kLevelBoxWidth);
    m_levelBox->view()->setMinimumWidth(kLevelBoxDropWidth);
    m_levelBox->setFont(QApplication::font());
    m_toolBar->addWidget(m_levelBox)->setData(kCmdLevelBox);
    // Qt emits activated only when the user picks an entry, so setCurrentIndex calls in this class
    // do not expand or collapse the tree.
    connect(m_levelBox, &QComboBox::activated, this, [this](int) { ApplySelectedLevel(); });

    m_grid = CreateTreeView();
    if (!m_grid) {
        // CreateTreePanel deletes the half-built panel on this result; the toolbar made so far
        // goes with it as a child.
        return false;
    }
    m_grid->SetTreeFrame(this);
    // The grid gets a function and not a side, so each time it asks it gets the view that is
    // active at that moment.
    m_grid->SetSideProvider([this] { return ActiveViewSide(); });
    setCentralWidget(m_grid);
    RecalcLayout();
    if (m_app) {
        Attach(m_app, false);
    }
    UpdateCommandStates();
    return true;
}

QIcon CTreeFrame::GetIcon() const
{
    return style()->standardIcon(QStyle::SP_FileDialogListView);
}

void CTreeFrame::GetCaption(QString& out) const
{
    out = LoadResString(kCaptionStringId);
}

// Ids in toolbar order, the level box included, since its widget action carries an id too. Actions
// taken out by DisableExport or DisablePrinting no longer appear.
std::vector<int> CTreeFrame::ToolBarCommands() const
{
    std::vector<int> ids;
    if (!m_toolBar) {
        return ids;
    }
    for (QAction* action : m_toolBar->actions()) {
        ids.push_back(action->data().toInt());
    }
    return ids;
}

std::vector<int> CTreeFrame::ContextMenuCommands() const
{
    std::vector<int> ids;
    // The menu is built only to be read and is deleted on return. The cast is needed because
    // BuildContextMenu makes the menu a child of this panel.
    std::unique_ptr<QMenu> menu(const_cast<CTreeFrame*>(this)->BuildContextMenu());
    for (QAction* action : menu->actions()) {
        ids.push_back(action->data().toInt());
    }
    return ids;
}

void CTreeFrame::RecalcLayout()
{
    if (m_grid) {
        // Without a chart the grid is hidden, not left as an empty table.
        m_grid->setVisible(m_grid->GetChart() != nullptr);
    }
    UpdateViewVisibility();
}

bool CTreeFrame::GridHasRows() const
{
    return m_grid && m_grid->GetChart() && m_grid->GetRowCount() > 0;
}

// The one place that decides availability for the toolbar, the context menu, the frame and
// RunCommand. Everything but help needs a chart with at least one row; printing also needs a
// default printer, and an unknown id is disabled.
bool CTreeFrame::IsCommandEnabled(int commandId) const
{
    switch (commandId) {
        case kCmdPrintTree:
        case kCmdPrintPreview:
            return GridHasRows() && !IsPrintingRemoved() && GetSysInfo().HasDefaultPrinter();
        case kCmdSendToExcel:
            return GridHasRows() && !IsExportRemoved();
        case kCmdLevelBox:
            return GridHasRows();
        case kCmdHelp:
            return true;
        default:
            return false;
    }
}

void CTreeFrame::RunCommand(int commandId)
{
    // Asked again at run time, because the enabled state of a button dates from the last
    // UpdateCommandStates and rows or printer may have changed since. The grid calls below rely on
    // it: a pass for printing implies that m_grid exists.
    if (!IsCommandEnabled(commandId)) {
        return;
    }
    switch (commandId) {
        case kCmdPrintTree:
            m_grid->DoPrint();
            break;
        case kCmdPrintPreview:
            m_grid->DoPrintPreview();
            break;
        case kCmdSendToExcel:
            PostSendToExcel();
            break;
        case kCmdHelp:
            ShowProgramHelp(GetHelpContextId(), kHelpShowContext);
            break;
        default:
            break;
    }
}

// True means the command belongs to this panel, even if it was disabled and RunCommand did
// nothing. The level box is not offered to the frame and gives false.
bool CTreeFrame::OnPaletteCommand(int commandId)
{
    if (commandId != kCmdHelp && commandId != kCmdPrintTree && commandId != kCmdPrintPreview &&
        commandId != kCmdSendToExcel) {
        return false;
    }
    RunCommand(commandId);
    return true;
}

bool CTreeFrame::OnUpdatePaletteCommand(int commandId, SCommandState& state)
{
    if (commandId != kCmdHelp && commandId != kCmdPrintTree && commandId != kCmdPrintPreview &&
        commandId != kCmdSendToExcel) {
        // The state is left untouched for a command the panel does not answer for.
        return false;
    }
    state.enabled = IsCommandEnabled(commandId);
    return true;
}

void CTreeFrame::UpdateCommandStates()
{
    if (m_printAction) {
        m_printAction->setEnabled(IsCommandEnabled(kCmdPrintTree));
    }
    if (m_previewAction) {
        m_previewAction->setEnabled(IsCommandEnabled(kCmdPrintPreview));
    }
    if (m_excelAction) {
        m_excelAction->setEnabled(IsCommandEnabled(kCmdSendToExcel));
    }
    if (m_levelBox) {
        const bool hasRows = IsCommandEnabled(kCmdLevelBox);
        if (!hasRows) {
            // An index of -1 leaves the box blank, so no level seems chosen while there are no
            // rows.
            m_levelBox->setCurrentIndex(-1);
        }
        m_levelBox->setEnabled(hasRows);
    }
}

void CTreeFrame::DisableExport()
{
    SetExportRemoved();
    if (m_toolBar && m_excelAction) {
        // removeAction only takes the action off the toolbar. The object lives on, so
        // UpdateCommandStates can still use m_excelAction.
        m_toolBar->removeAction(m_excelAction);
    }
}

void CTreeFrame::DisablePrinting()
{
    SetPrintingRemoved();
    if (m_toolBar) {
        m_toolBar->removeAction(m_printAction);
        m_toolBar->removeAction(m_previewAction);
    }
}

// Returns a new menu that is also a child of the panel; the caller has to see to its deletion.
// Removed printing or export commands are left out, while those merely unavailable are shown
// disabled.
QMenu* CTreeFrame::BuildContextMenu()
{
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("treeContextMenu"));
    auto add = [this, menu](int id, const QString& text) {
        QAction* action = menu->addAction(text);
        action->setData(id);
        action->setEnabled(IsCommandEnabled(id));
        connect(action, &QAction::triggered, this, [this, id] { RunCommand(id); });
    };
    if (!IsPrintingRemoved()) {
        add(kCmdPrintTree, TreeText("Print Tree"));
        add(kCmdPrintPreview, TreeText("Print Preview"));
    }
    if (!IsExportRemoved()) {
        add(kCmdSendToExcel, TreeText("Send Tree To Excel"));
    }
    return menu;
}

void CTreeFrame::ShowContextMenuAt(QPoint globalPoint)
{
    QMenu* menu = BuildContextMenu();
    // popup returns at once, so the menu has to delete itself on closing; otherwise each right
    // click would leave another child on the panel.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPoint);
}

void CTreeFrame::contextMenuEvent(QContextMenuEvent* event)
{
    ShowContextMenuAt(event->globalPos());
    event->accept();
}

bool CTreeFrame::SelectLevel(int index)
{
    if (!m_levelBox) {
        return false;
    }
    m_fillingLevels = true;
    bool selected = true;
    if (m_levelBox->count() < index) {
        m_levelBox->clear();
        m_levelBox->addItem(LevelText(1));
        selected = false;
    } else {
        m_levelBox->setCurrentIndex(index);
    }
    m_fillingLevels = false;
    return selected;
}

// Levels count from 0 in the argument and from 1 in the text: a deepest level of 2 adds "Level 1"
// to "Level 3" at indexes 0 to 2.
void CTreeFrame::FillLevels(int deepestLevel)
{
    if (!m_levelBox) {
        return;
    }
    // ApplySelectedLevel returns at once while this is set, so refilling the box cannot be taken
    // for a choice of level.
    m_fillingLevels = true;
    m_levelBox->clear();
    for (int level = 1; level <= deepestLevel + 1; ++level) {
        m_levelBox->addItem(LevelText(level));
    }
    m_fillingLevels = false;
}

void CTreeFrame::ApplySelectedLevel()
{
    if (!m_grid || m_fillingLevels || !IsCommandEnabled(kCmdLevelBox)) {
        return;
    }
    // The zero-based index is the level itself, so "Level 3" hands over 2. It has to be set before
    // ApplyLevelToAll, which takes no argument.
    m_grid->SetChosenLevel(m_levelBox->currentIndex());
    m_grid->SetLevelApplying(true);
    m_grid->ApplyLevelToAll();
    m_grid->SetLevelApplying(false);
    m_grid->BestFitColumns();
    m_grid->viewport()->repaint();
}

// ---- Following the application ----

ITreeViewSide* CTreeFrame::ActiveViewSide()
{
    CQVView* view = m_app ? m_app->GetActiveChartView() : nullptr;
    if (!view) {
        return nullptr;
    }
    // One side object is reused and pointed at the active view on each call. Code that keeps the
    // returned pointer will see it change view with the next call.
    m_viewSide.SetView(view);
    return &m_viewSide;
}

XObj* CTreeFrame::ProjectOfChart(XChart* chart)
{
    XProject* project = chart ? ProjectOf(chart->AsDataObject()) : nullptr;
    return project;
}

// Expects m_grid to exist, which OnViewNotify checks. A position already passed on is not selected
// again, so repeated notices do not disturb the grid; no single position clears both selection and
// focus.
void CTreeFrame::PassSelection(ITreeViewSide* side)
{
    XChPosition* position = side ? side->SingleSelectedPosition() : nullptr;
    if (!position) {
        m_lastSyncedBox = nullptr;
        m_grid->ClearSelectionAndFocus();
        return;
    }
    if (position != m_lastSyncedBox) {
        m_grid->SelectPositions({position});
    }
    m_lastSyncedBox = position;
}

// Brings the panel up to date when it is shown, as OnNotify and OnChange do nothing while it is
// hidden. The chart is set directly, not through the queue, so the selection below is applied to
// the rows of the right chart.
void CTreeFrame::OnActivate(bool /*shown*/)
{
    if (!IsShown() || !m_grid) {
        return;
    }
    ITreeViewSide* side = ActiveViewSide();
    m_grid->SetChart(side ? side->ShownChart() : nullptr, false);
    // Forgotten because the grid has just been given its chart again; the selection must be passed
    // on even if it is the same position as before.
    m_lastSyncedBox = nullptr;
    if (side) {
        if (XChPosition* position = side->SingleSelectedPosition()) {
            m_grid->SelectPositions({position});
            m_lastSyncedBox = position;
        }
    }
    if (!m_lastSyncedBox) {
        m_grid->ClearSelectionAndFocus();
    }
    UpdateCommandStates();
}

void CTreeFrame::OnNotify(int32_t /*first*/, int32_t /*second*/)
{
    // The notice's values are not used: any notice leads to a fresh comparison of the active view
    // with the grid.
    OnViewNotify(ActiveViewSide());
}

void CTreeFrame::OnViewNotify(ITreeViewSide* side)
{
    // A notice that arrives while the grid is syncing is dropped, so the two sides do not answer
    // each other in turn.
    if (!IsShown() || !side || !m_grid || m_grid->IsSyncing()) {
        return;
    }
    XChart* shown = side->ShownChart();
    if (shown != m_grid->GetChart()) {
        m_lastSyncedBox = nullptr;
        m_documentClosed = shown == nullptr;
        // The selection is not passed now, because the grid still holds the old chart. With
        // m_lastSyncedBox cleared, a later notice that finds the new chart in place passes it on.
        PostRefresh(kRefreshSetChart, shown);
        return;
    }
    PassSelection(side);
}

void CTreeFrame::OnChange(XUpdator& record)
{
    if (!IsShown() || !m_grid || !m_grid->GetChart()) {
        return;
    }
    XObj* project = ProjectOfChart(m_grid->GetChart());
    // Changes in other open projects cannot affect this tree and stop here.
    if (!project || record.GetProject() != project) {
        return;
    }
    XPtr<XIterator> deletedFields;
    XPtr<XIterator> deletedCharts;
    XPtr<XIterator> createdCharts;
    GetDeletedFieldDefs(record, deletedFields);
    GetDeletedCharts(record, deletedCharts);
    GetCreatedCharts(record, createdCharts);
    // One relevant sign is enough for a refresh. A person whose only flag is 0x8 gives 0x8 & 0x7 =
    // 0 and does not count by itself.
    const bool ignored = (PersonChangeFlags(record) & kPersonChanges) == 0 &&
                         (GetPositionChangeFlags(record, nullptr) & kPositionChanges) == 0 &&
                         GetFieldDefChangeFlags(record) == 0 && !HasAny(deletedFields) &&
                         !HasAny(deletedCharts) && !HasAny(createdCharts) &&
                         GetIndexChangeFlags(record) == 0 && !IsOwnChange(record);
    if (ignored) {
        return;
    }
    // The deleted chart is let go at once, since the refresh posted below runs later and would
    // otherwise rebuild from it.
    if (Lists(deletedCharts, m_grid->GetChart())) {
        ITreeViewSide* side = ActiveViewSide();
        m_grid->SetChart(side ? side->ShownChart() : nullptr, false);
    }
    PostRefresh(0, nullptr);
}

void CTreeFrame::OnProjectOpened(XObj* /*project*/)
{
    // Refresh does nothing while this flag is set, so it has to be lowered for the new project.
    m_documentClosed = false;
}

void CTreeFrame::OnProjectClosing(XObj* project)
{
    m_documentClosed = true;
    // The project is found through the grid's chart, so the comparison has to come before the
    // chart is dropped. Closing another project leaves the grid's chart in place.
    if (m_grid && m_grid->GetChart() && project && ProjectOfChart(m_grid->GetChart()) == project) {
        m_grid->SetChart(nullptr, false);
    }
    // Requests still waiting name objects of the closing document.
    m_pendingRefresh.clear();
    UpdateCommandStates();
}

// Queues a refresh for the event loop, so the tree is not rebuilt in the middle of a notice. A
// request with the same kind and chart as a waiting one is dropped, so a burst of changes costs
// one rebuild. Qt discards the queued call if the panel is destroyed first.
void CTreeFrame::PostRefresh(int kind, XChart* chart)
{
    for (const SRefreshRequest& pending : m_pendingRefresh) {
        if (pending.kind == kind && pending.chart.Get() == chart) {
            return;
        }
    }
    m_pendingRefresh.push_back({kind, XPtr<XChart>(chart)});
    QMetaObject::invokeMethod(
        this,
        [this] {
            // OnProjectClosing clears the list but not the calls already queued, so a call may
            // find nothing to do.
            if (m_pendingRefresh.empty()) {
                return;
            }
            SRefreshRequest request = std::move(m_pendingRefresh.front());
            // Taken off the list before Refresh runs, so an equal request posted during it is
            // queued and not dropped as a duplicate.
            m_pendingRefresh.erase(m_pendingRefresh.begin());
            Refresh(request.kind, request.chart.Get());
        },
        Qt::QueuedConnection);
}

// Conditions are checked at the time of running, as the panel may have been hidden or the project
// closed since the post. Any kind other than kRefreshSetChart rebuilds the present chart and
// ignores the argument. The result is 1 in every case.
int CTreeFrame::Refresh(int kind, XChart* chart)
{
    if (!IsShown() || m_documentClosed || !m_grid) {
        return 1;
    }
    if (kind == kRefreshSetChart) {
        m_grid->SetChart(chart, false);
    } else {
        m_grid->Rebuild();
    }
    m_grid->setVisible(m_grid->GetChart() != nullptr);
    UpdateViewVisibility();
    UpdateCommandStates();
    return 1;
}

void CTreeFrame::PostSendToExcel()
{
    // Deferred so that the click or menu handler that asked for the export has returned before it
    // starts.
    QMetaObject::invokeMethod(
        this, [this] { SendToExcel(); }, Qt::QueuedConnection);
}

void CTreeFrame::SendToExcel()
{
    if (!m_grid) {
        return;
    }
    // The text is kept between exports and built again only when the grid no longer marks it
    // valid, so a change to the exported content has to reset that mark.
    if (!m_grid->IsExportValid()) {
        m_grid->BuildExportText();
        m_grid->SetExportValid(true);
    }
    SendExportText(m_grid->GetExportText());
}

bool CTreeFrame::SendExportText(const QString& text)
{
    return nmExport::SendTableTextToSpreadsheet(this, text);
}

// The active view is looked up when the call runs, not when it is posted, so a view switched in
// between is the one compared.
void CTreeFrame::PostResync()
{
    QMetaObject::invokeMethod(
        this, [this] { OnViewNotify(ActiveViewSide()); }, Qt::QueuedConnection);
}

// Gives a fully created panel or null, never one whose Create failed.
CQVPalette* CreateTreePanel(IPaletteManager* owner, QWidget* parent, XChartApp* app)
{
    auto* panel = new CTreeFrame(owner);
    if (!panel->Create(app, parent)) {
        delete panel;
        return nullptr;
    }
    return panel;
}

}  // namespace ywx
