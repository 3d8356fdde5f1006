/*
 * Puts the comment list under a toolbar and keeps both in step with the active chart. Create
 * builds the toolbar and the grid and then attaches to the application; afterwards OnChange
 * decides how much of the list to redo, while OnNotify and OnProjectClosing switch its project and
 * chart. Commands from the toolbar or the host meet in RunCommand, which asks GetCommandState, the
 * same test that enables the buttons. The grid is shown or hidden by a queued call, and mouse
 * presses on it are filtered so that an edit elsewhere can end first.
 */
#include "panels/comments/CCommentPanel.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QMetaObject>
#include <QResizeEvent>

#include "core/CProject.h"
#include "core/CUpdateInfo.h"
#include "core/XChartApp.h"
#include "core/XUpdator.h"
#include "model/XChart.h"
#include "panels/comments/CCommentControlNew.h"
#include "panels/common/ModelAccess.h"
#include "print/CGridPageSetupDlg.h"
#include "print/export/CExcelApp.h"
#include "ui/dialogs/ProgramHelp.h"
#include "ui/panels/CQVStaticToolBar.h"
#include "util/CSysInfo.h"
#include "util/StringTable.h"
#include "view/CQVView.h"

namespace ywx {

namespace {

// The toolbar's buttons in their order; Insert and Delete Comment, with the separator before
// them, are offered only where comments can be edited.
constexpr int kToolbarCommands[] = {
    CCommentPanel::kCmdPrint,         CCommentPanel::kCmdPrintPreview,
    CCommentPanel::kCmdPageSetup,     CCommentPanel::kCmdCopy,
    CCommentPanel::kCmdSendToExcel,   CCommentPanel::kCmdInsertComment,
    CCommentPanel::kCmdDeleteComment, CCommentPanel::kCmdPreviousComment,
    CCommentPanel::kCmdNextComment};

// Converts to XObj by way of XProject, which gives OnNotify a pointer it can compare with the
// project the grid holds.
XObj* ProjectObjectOf(CProject* project)
{
    if (!project) {
        return nullptr;
    }
    XProject* asProject = project;
    return asProject;
}

// Whether the update deleted any object of the type.
bool HasDeleted(XUpdator& record, int32_t typeCode)
{
    XPtr<XIterator> deleted;
    XPtr<XObj> first;
    // The order of the tests matters: Enumerate fills the iterator before it is used. One object
    // is enough for the answer, so the rest are not walked.
    return record.Enumerate(kUpdateDeleted, typeCode, &deleted) && deleted &&
           deleted->Next(first) && first;
}

}  // namespace

CCommentPanel::CCommentPanel(IPaletteManager* owner) : CQVPalette(owner)
{
    setObjectName(QStringLiteral("CommentsPanel"));
}

CCommentPanel::~CCommentPanel()
{
    Detach(nullptr);
    Release();
}

bool CCommentPanel::Create(XChartApp* app, QWidget* parent)
{
    m_app = app;
    if (parent) {
        setParent(parent, Qt::Widget);
    }
    m_toolBar = new nmQVUI::ToolBar::CQVStaticToolBar(this);
    for (const int command : kToolbarCommands) {
        if (command == kCmdInsertComment) {
            m_toolBar->addSeparator();
        }
        AddCommand(command);
    }
    if (GetBackingKind(app) != 0) {
        // The separator stands just before Insert Comment.
        if (QAction* insert = FindAction(kCmdInsertComment)) {
            // Has to run while Insert Comment is still there, since the separator is found from
            // it. Five buttons come first, so the separator is at index 5, Insert at 6, and 6 - 1
            // is removed.
            m_toolBar->RemoveButton(static_cast<int>(m_toolBar->actions().indexOf(insert)) - 1);
        }
        RemoveCommand(kCmdInsertComment, true);
        RemoveCommand(kCmdDeleteComment, true);
    }

    m_grid = new CCommentControlNew(this, app, this);
    m_grid->setObjectName(QStringLiteral("commentGrid"));
    m_grid->SetupColumns();
    m_grid->SetIcons(MakeCommentHeaderImages());
    // Nothing is listed until a project is shown.
    m_grid->hide();
    // Mouse presses on the cells arrive at the viewport and not at the grid itself, so the filter
    // goes there.
    m_grid->viewport()->installEventFilter(this);
    // Both signals are needed: Copy depends on the selection, Previous and Next on the current
    // cell, and either can change without the other. A Ctrl click, for example, selects a row and
    // leaves the current cell alone.
    connect(m_grid->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { UpdateCommandStates(); });
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { UpdateCommandStates(); });
    RecalcLayout();
    if (app) {
        // Attached once toolbar and grid exist; a notice that came earlier would be dropped by the
        // tests for m_grid.
        Attach(app, false);
    }
    UpdateCommandStates();
    return true;
}

void CCommentPanel::AddCommand(int commandId)
{
    auto* action = new QAction(LoadResString(commandId), m_toolBar);
    // UpdateCommandStates reads the id back from here to find each button's state.
    action->setData(commandId);
    action->setToolTip(LoadResString(commandId));
    connect(action, &QAction::triggered, this, [this, commandId] { RunCommand(commandId); });
    m_toolBar->addAction(action);
}

QAction* CCommentPanel::FindAction(int commandId) const
{
    return m_toolBar ? m_toolBar->FindCommand(commandId) : nullptr;
}

// Takes the button away and with it the command: OnPaletteCommand refuses a command without a
// button. One that is already gone is passed over. With recalc false, several removals can share
// one layout.
void CCommentPanel::RemoveCommand(int commandId, bool recalc)
{
    if (QAction* action = FindAction(commandId)) {
        m_toolBar->RemoveButton(static_cast<int>(m_toolBar->actions().indexOf(action)));
        if (recalc) {
            RecalcLayout();
        }
    }
}

void CCommentPanel::GetCaption(QString& out) const
{
    out = LoadResString(kStrCaption);
}

void CCommentPanel::HideExportCommand()
{
    RemoveCommand(kCmdSendToExcel, true);
}

void CCommentPanel::HidePrintCommands()
{
    if (GetBackingKind(m_app) == 0) {
        return;
    }
    // The flag makes CanPrint false, which also disables Page Setup, whose button stays in the
    // toolbar.
    m_printingHidden = true;
    RemoveCommand(kCmdPrint, false);
    RemoveCommand(kCmdPrintPreview, true);
    UpdateCommandStates();
}

void CCommentPanel::RecalcLayout()
{
    if (!m_grid || !m_toolBar) {
        return;
    }
    const QRect client = rect();
    if (client.isEmpty()) {
        return;
    }
    const int height = m_toolBar->sizeHint().height();
    m_toolBar->setGeometry(client.left(), client.top(), client.width(), height);
    // The grid gets what the toolbar leaves: a client 200 high with a toolbar of 26 gives a grid
    // 174 high. A panel lower than its toolbar gives 0 and not a negative height.
    m_grid->setGeometry(client.left(), client.top() + height, client.width(),
                        std::max(client.height() - height, 0));
}

void CCommentPanel::resizeEvent(QResizeEvent* event)
{
    CPaletteBaseFrame::resizeEvent(event);
    RecalcLayout();
}

// ---- Commands ----

bool CCommentPanel::CanPrint() const
{
    return !m_printingHidden && GetSysInfo().HasDefaultPrinter() && m_grid && m_grid->IsPrintable();
}

SCommandState CCommentPanel::GetCommandState(int commandId) const
{
    SCommandState state;
    const bool rows = m_grid && m_grid->GetRowCount() > 0;
    switch (commandId) {
        case kCmdPrint:
        case kCmdPrintPreview:
        case kCmdPageSetup:
            state.enabled = rows && CanPrint();
            break;
        case kCmdCopy:
            state.enabled = m_grid && m_grid->HasSelection();
            break;
        case kCmdSendToExcel:
            state.enabled = GetSysInfo().HasExcel() && rows;
            break;
        case kCmdPreviousComment:
            state.enabled = m_grid && m_grid->CanGoPrevious();
            break;
        case kCmdNextComment:
            state.enabled = m_grid && m_grid->CanGoNext();
            break;
        case kCmdHelp:
            break;
        default:
            state.enabled = false;
            break;
    }
    return state;
}

void CCommentPanel::UpdateCommandStates()
{
    if (!m_toolBar) {
        return;
    }
    for (QAction* action : m_toolBar->actions()) {
        if (!action->isSeparator()) {
            action->setEnabled(GetCommandState(action->data().toInt()).enabled);
        }
    }
}

bool CCommentPanel::OnPaletteCommand(int commandId)
{
    // Help has no button, so it is let through by its id. The result says whether the command
    // belongs to this panel: it is true even when RunCommand finds the command disabled.
    if (commandId != kCmdHelp && !FindAction(commandId)) {
        return false;
    }
    RunCommand(commandId);
    return true;
}

bool CCommentPanel::OnUpdatePaletteCommand(int commandId, SCommandState& state)
{
    if (commandId != kCmdHelp && !FindAction(commandId)) {
        return false;
    }
    state = GetCommandState(commandId);
    return true;
}

bool CCommentPanel::RunCommand(int commandId)
{
    if (commandId == kCmdHelp) {
        ShowProgramHelp(kHelpContext, 0);
        return true;
    }
    // Tested here as well, because the host can send a command without going through a button. The
    // states for Copy, Previous and Next are enabled only with a grid, so the cases below use
    // m_grid without a test.
    if (!GetCommandState(commandId).enabled) {
        return false;
    }
    switch (commandId) {
        case kCmdPrint:
            OnPrint(false);
            break;
        case kCmdPrintPreview:
            OnPrint(true);
            break;
        case kCmdPageSetup:
            OnPageSetup();
            break;
        case kCmdCopy:
            OnCopy();
            break;
        case kCmdSendToExcel:
            OnSendToExcel();
            break;
        case kCmdPreviousComment:
            m_grid->GoPrevious();
            break;
        case kCmdNextComment:
            m_grid->GoNext();
            break;
        default:
            return false;
    }
    // Previous and Next may have reached the first or last row, which changes what is possible
    // next.
    UpdateCommandStates();
    return true;
}

void CCommentPanel::OnPrint(bool preview)
{
    if (!m_grid || !CanPrint()) {
        return;
    }
    if (preview) {
        m_grid->DoPrintPreview();
    } else {
        m_grid->DoPrint();
    }
}

void CCommentPanel::OnPageSetup()
{
    if (!m_grid || !CanPrint() || !m_app) {
        return;
    }
    IPrintDataHolder* holder = m_app->GetPrintDataHolder();
    if (!holder) {
        return;
    }
    CPrinterSettings settings;
    // The dialog works on a local copy filled from the grid; unless it returns true, the grid's
    // settings stay as they were.
    if (!m_grid->OnQueryPrinterSetup(settings)) {
        return;
    }
    if (RunGridPageSetup(holder, kPageSetupHelpContext, m_app->GetMainAppWindow(), settings)) {
        m_grid->SetPrinterSettings(settings);
    }
}

void CCommentPanel::OnCopy()
{
    m_grid->CopySelectionText(false, 0, 0, false);
}

QString CCommentPanel::BuildExportText() const
{
    return m_grid ? m_grid->BuildSelectionText(true, 0, 0, false) : QString();
}

void CCommentPanel::OnSendToExcel()
{
    // Texts go to the sheet as they stand: a cell is never read as a formula.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QString text = BuildExportText();
    // Each override cursor needs its own restore. It comes before the sending, so the wait cursor
    // covers just the building of the text.
    QApplication::restoreOverrideCursor();
    nmExport::SendTableTextToSpreadsheet(this, text);
}

// ---- Notices ----

void CCommentPanel::OnChange(XUpdator& record)
{
    // Changes in another project are ignored, and so are all changes while the list has no
    // project.
    if (!m_grid || !m_grid->GetProject() || record.GetProject() != m_grid->GetProject()) {
        return;
    }
    // The branches run from the most work to the least, and the first match is enough because each
    // one includes the work of those below. Refill collects the comments again, RefreshSubCharts
    // keeps the entries but reads their sub-charts anew, and FillRows rewrites the texts alone.
    XPtr<XIterator> drawings;
    // A deleted box takes its comments with it: their rows go too.
    if (GetChangedDrawings(record, CCommentControlNew::kDrawingChangeMask, drawings) ||
        HasDeleted(record, kTypeDrawing) || HasDeleted(record, kTypePosition)) {
        m_grid->Refill();
    } else if (ConcernsObject(record, nullptr)) {
        m_grid->RefreshSubCharts();
    } else if (HasPersonChanges(record)) {
        m_grid->FillRows();
    } else {
        return;
    }
    UpdateCommandStates();
}

void CCommentPanel::OnNotify(int32_t /*first*/, int32_t /*second*/)
{
    // The arguments are not used; the project and chart are read from the active view. Without an
    // active view the list keeps what it shows.
    CQVView* view = m_app ? m_app->GetActiveChartView() : nullptr;
    if (!view || !m_grid) {
        return;
    }
    ISelectionChange* source = view;
    XObj* project = ProjectObjectOf(source->GetChartProject());
    XChart* chart = source->GetChartObject();
    // The same project and chart again leave the rows, the focus and the selection untouched.
    if (project == m_grid->GetProject() && chart == m_grid->GetChart()) {
        return;
    }
    // Both are set before Refill, which reads both.
    m_grid->SetProject(project);
    m_grid->SetChart(chart);
    m_grid->Refill();
    UpdateCommandStates();
    PostSyncVisibility();
}

void CCommentPanel::OnProjectOpened(XObj* /*project*/) {}

void CCommentPanel::OnProjectClosing(XObj* project)
{
    if (!m_grid || !project || project != m_grid->GetProject()) {
        return;
    }
    // With both pointers null, Refill takes its empty branch and drops the entries, so the list
    // holds no more objects of the closing project.
    m_grid->SetProject(nullptr);
    m_grid->SetChart(nullptr);
    m_grid->Refill();
    UpdateCommandStates();
    PostSyncVisibility();
}

void CCommentPanel::PostSyncVisibility()
{
    // Requests made before the queued call runs are merged into one. The call reads the project
    // when it runs, so closing one project and showing another in the same turn ends with the grid
    // visible. Qt drops the call if the panel is destroyed first.
    if (m_syncPending) {
        return;
    }
    m_syncPending = true;
    QMetaObject::invokeMethod(
        this, [this] { OnSyncVisibility(); }, Qt::QueuedConnection);
}

void CCommentPanel::OnSyncVisibility()
{
    // Reset before anything else, so that a later request can post again even if this call returns
    // early.
    m_syncPending = false;
    if (!m_grid) {
        return;
    }
    const bool visible = m_grid->GetProject() != nullptr;
    // Asks about the grid's own state relative to the panel; isVisible would also be false when
    // just the panel is hidden.
    if (m_grid->isVisibleTo(this) != visible) {
        m_grid->setVisible(visible);
    }
}

bool CCommentPanel::AllowMouseActivate()
{
    if (!m_app) {
        return true;
    }
    IQVEditor* active = m_app->GetActiveEditor();
    // The cast gives the address of the grid's IQVEditor part, the same kind of pointer as active.
    if (!active || active == static_cast<IQVEditor*>(m_grid)) {
        return true;
    }
    // An edit elsewhere ends before the list takes the click; one that will not end keeps it.
    return m_app->SetActiveEditor(nullptr) == nullptr;
}

bool CCommentPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress && m_grid && watched == m_grid->viewport() &&
        !AllowMouseActivate()) {
        // Swallows the press, so the list changes neither its selection nor its focus.
        return true;
    }
    return CPaletteBaseFrame::eventFilter(watched, event);
}

CQVPalette* CreateCommentPanel(IPaletteManager* owner, QWidget* parent, XChartApp* app)
{
    auto* panel = new CCommentPanel(owner);
    // The host holds the panel even when its toolbar could not be made.
    panel->Create(app, parent);
    return panel;
}

}  // namespace ywx
