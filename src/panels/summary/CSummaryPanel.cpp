/*
 * Runs the panel that shows the summary of the active chart, with a tool bar above and a link in
 * place of the table when the chart has no summary. OnNotify follows the active chart, OnChange
 * rebuilds after a change in its project, and both fill the grid from the first box of the chart.
 * The chart and its project are set and dropped together, and Layout decides from them what is
 * visible. Commands from the tool bar, the context menu and the host all pass through RunCommand,
 * which checks their state again.
 */
#include "panels/summary/CSummaryPanel.h"

#include <QAction>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QResizeEvent>

#include "core/CProject.h"
#include "core/XChartApp.h"
#include "core/XUpdator.h"
#include "model/XChPosition.h"
#include "model/XChart.h"
#include "panels/common/ModelAccess.h"
#include "panels/summary/CSummaryGrid.h"
#include "print/export/CExcelApp.h"
#include "reports/XChSummary.h"
#include "ui/dialogs/ProgramHelp.h"
#include "ui/panels/CPanelLink.h"
#include "ui/panels/CQVStaticToolBar.h"
#include "util/StringTable.h"
#include "view/CQVView.h"

namespace ywx {

namespace {

// The order here is the order of the buttons and of the menu entries. Help is not listed and so
// has no button, which is why the host's command methods test for it before they look for an
// action.
constexpr int kCommands[] = {CSummaryPanel::kCmdPrint, CSummaryPanel::kCmdPrintPreview,
                             CSummaryPanel::kCmdCopy, CSummaryPanel::kCmdSendToExcel,
                             CSummaryPanel::kCmdEdit};

// The texts of the context menu, command by command.
QString MenuText(int commandId)
{
    // Each text stands as a literal in its own translate call, because Qt's lupdate collects
    // literals only.
    switch (commandId) {
        case CSummaryPanel::kCmdPrint:
            return QCoreApplication::translate("CSummaryPanel", "Print");
        case CSummaryPanel::kCmdPrintPreview:
            return QCoreApplication::translate("CSummaryPanel", "Print Preview");
        case CSummaryPanel::kCmdCopy:
            return QCoreApplication::translate("CSummaryPanel", "Copy");
        case CSummaryPanel::kCmdSendToExcel:
            return QCoreApplication::translate("CSummaryPanel", "Send to Excel");
        case CSummaryPanel::kCmdEdit:
            return QCoreApplication::translate("CSummaryPanel", "Edit");
        default:
            return QString();
    }
}

// Carries the result of a walk through its untyped context pointer.
struct SFirstPosition {
    XPtr<XChPosition> found;
};

void TakeFirst(XChPosition* position, void* context)
{
    auto* first = static_cast<SFirstPosition*>(context);
    // The walk is not stopped after a hit; later boxes are just passed over.
    if (!first->found && position) {
        first->found = XPtr<XChPosition>(position);
    }
}

XObj* ProjectObjectOf(CProject* project)
{
    if (!project) {
        return nullptr;
    }
    // The step through XProject fixes which base pointer results. OnChange and OnProjectClosing
    // compare it by address with the project they are given.
    XProject* asProject = project;
    return asProject;
}

}  // namespace

CSummaryPanel::CSummaryPanel(IPaletteManager* owner) : CQVPalette(owner)
{
    setObjectName(QStringLiteral("summaryPanel"));
}

CSummaryPanel::~CSummaryPanel()
{
    Detach(nullptr);
    Release();
}

bool CSummaryPanel::Create(XChartApp* app, QWidget* parent)
{
    m_app = app;
    if (parent) {
        // Qt::Widget makes the panel a plain child of the parent, which then deletes it. Qt also
        // hides a widget on setParent, so it has to be shown afterwards.
        setParent(parent, Qt::Widget);
    }
    m_toolBar = new nmQVUI::ToolBar::CQVStaticToolBar(this);
    m_toolBar->setObjectName(QString());
    for (const int command : kCommands) {
        AddCommand(command);
    }
    // Any backing kind but 0 counts as the reader: it loses the Edit button, and its link has
    // another text and cannot be clicked.
    const bool reader = GetBackingKind(app) != 0;
    if (reader) {
        RemoveCommand(kCmdEdit);
    }

    m_link = new CPanelLink(LoadResString(reader ? kStrNoSummary : kStrDefineSummary), this);
    m_link->setObjectName(QStringLiteral("summaryLink"));
    m_link->InitLook();
    if (reader) {
        m_link->setEnabled(false);
    }
    m_link->hide();

    m_grid = new CSummaryGrid(this);
    m_grid->setObjectName(QStringLiteral("summaryGrid"));
    // The size stays zero until Layout finds a summary and gives the grid the space below the tool
    // bar.
    m_grid->setGeometry(10, 10, 0, 0);
    m_grid->Setup();
    m_grid->hide();
    connect(m_grid->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { UpdateCommandStates(); });

    // Attached only after the tool bar, link and grid exist, since the notifications work on them.
    if (app) {
        Attach(app, false);
    }
    Layout();
    UpdateCommandStates();
    return true;
}

void CSummaryPanel::AddCommand(int commandId)
{
    // The command id is also the id of its string. It is kept in the action's data, where
    // UpdateCommandStates reads it back.
    auto* action = new QAction(LoadResString(commandId), m_toolBar);
    action->setData(commandId);
    action->setToolTip(LoadResString(commandId));
    connect(action, &QAction::triggered, this, [this, commandId] { RunCommand(commandId); });
    m_toolBar->addAction(action);
}

QAction* CSummaryPanel::FindAction(int commandId) const
{
    return m_toolBar ? m_toolBar->FindCommand(commandId) : nullptr;
}

void CSummaryPanel::RemoveCommand(int commandId)
{
    // A command without a button is ignored, so hiding the same command twice does no harm.
    // RemoveButton gets a position and not an id, hence the index lookup.
    if (QAction* action = FindAction(commandId)) {
        m_toolBar->RemoveButton(static_cast<int>(m_toolBar->actions().indexOf(action)));
        Layout();
    }
}

void CSummaryPanel::GetCaption(QString& out) const
{
    out = LoadResString(kStrCaption);
}

void CSummaryPanel::HideExportCommand()
{
    // The flag is needed besides the removed button: the context menu is built anew each time and
    // reads it to leave the entry out.
    SetExportRemoved();
    RemoveCommand(kCmdSendToExcel);
}

void CSummaryPanel::HidePrintCommands()
{
    SetPrintingRemoved();
    RemoveCommand(kCmdPrint);
    RemoveCommand(kCmdPrintPreview);
}

// ---- Commands ----

SCommandState CSummaryPanel::GetCommandState(int commandId) const
{
    SCommandState state;
    // False as long as there is no grid, so the states can be asked for at any time.
    const bool rows = m_grid && m_grid->HasRows();
    switch (commandId) {
        case kCmdPrint:
        case kCmdPrintPreview:
        case kCmdCopy:
        case kCmdSendToExcel:
            state.enabled = rows;
            break;
        case kCmdEdit:
        case kCmdLink:
            // The reader offers no summary editor.
            state.enabled = false;
            break;
        default:
            break;
    }
    return state;
}

void CSummaryPanel::UpdateCommandStates()
{
    if (!m_toolBar) {
        return;
    }
    // Enabled states are not computed on demand by the buttons, so this has to run after each
    // change that adds or removes rows.
    for (QAction* action : m_toolBar->actions()) {
        action->setEnabled(GetCommandState(action->data().toInt()).enabled);
    }
}

bool CSummaryPanel::OnPaletteCommand(int commandId)
{
    // True means that the command belongs to this panel, not that it ran: a disabled command with
    // a button is also reported as handled.
    if (commandId != kCmdHelp && !FindAction(commandId)) {
        return false;
    }
    RunCommand(commandId);
    return true;
}

bool CSummaryPanel::OnUpdatePaletteCommand(int commandId, SCommandState& state)
{
    if (commandId == kCmdHelp) {
        state.enabled = true;
        return true;
    }
    // For a command without a button the caller's state is left untouched.
    if (!FindAction(commandId)) {
        return false;
    }
    state = GetCommandState(commandId);
    return true;
}

bool CSummaryPanel::RunCommand(int commandId)
{
    // Help comes before the state check because GetCommandState has no case for it.
    if (commandId == kCmdHelp) {
        ShowProgramHelp(kHelpTopic, 0);
        return true;
    }
    // Checked here too, as a button, a menu entry or the host may still hold an older state.
    if (!GetCommandState(commandId).enabled) {
        return false;
    }
    switch (commandId) {
        case kCmdPrint:
            m_grid->DoPrint();
            return true;
        case kCmdPrintPreview:
            m_grid->DoPrintPreview();
            return true;
        case kCmdCopy:
            OnCopy();
            return true;
        case kCmdSendToExcel:
            OnSendToExcel();
            return true;
        default:
            return false;
    }
}

// True means that the message was shown and the caller must stop. Only the grid's answer counts;
// hasSelection is not used.
bool CSummaryPanel::RefuseMultipleSelection()
{
    bool hasSelection = false;
    if (!m_grid->IsMultipleSelection(hasSelection)) {
        return false;
    }
    QMessageBox::information(this, QGuiApplication::applicationDisplayName(),
                             LoadResString(kStrMultipleSelections), QMessageBox::Ok);
    return true;
}

void CSummaryPanel::OnCopy()
{
    if (RefuseMultipleSelection()) {
        return;
    }
    m_grid->CopySelectionText(false, 0, 0, false);
}

QString CSummaryPanel::BuildExportText()
{
    // A single selected cell stands for the whole table.
    const bool single = m_grid->GetSelectionAreas().size() == 1 &&
                        m_grid->selectionModel()->selectedIndexes().size() == 1;
    // Both tests are needed for one cell: a block of two columns and three rows is one area too,
    // but has six indexes.
    if (single) {
        m_grid->clearSelection();
    }
    const QString text = m_grid->BuildSelectionText(false, 0, 0, false);
    if (single) {
        int row = 0;
        int column = 0;
        // clearSelection leaves Qt's current index alone, so the focus cell can still be read here
        // and set again. Without a focus cell the selection stays empty.
        if (m_grid->GetFocusCell(row, column)) {
            m_grid->SetFocusCell(row, column, CQVGridWnd::kFocusRepaint);
        }
    }
    return text;
}

void CSummaryPanel::OnSendToExcel()
{
    // Asked before the text is built, because BuildExportText may clear the selection.
    if (RefuseMultipleSelection()) {
        return;
    }
    nmExport::SendTableTextToSpreadsheet(this, BuildExportText());
}

void CSummaryPanel::OnContextMenu(QWidget* /*window*/, QPoint globalPoint)
{
    // popup returns at once, so the menu must outlive this method; it is made on the heap and
    // deletes itself when closed.
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("summaryContextMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const bool reader = GetBackingKind(m_app) != 0;
    for (const int command : kCommands) {
        // Entries are left out only in the reader; elsewhere the removal flags are not looked at
        // and all commands of the list appear.
        if (reader &&
            (command == kCmdEdit ||
             (IsPrintingRemoved() && (command == kCmdPrint || command == kCmdPrintPreview)) ||
             (IsExportRemoved() && command == kCmdSendToExcel))) {
            continue;
        }
        QAction* action = menu->addAction(MenuText(command));
        action->setData(command);
        action->setEnabled(GetCommandState(command).enabled);
        connect(action, &QAction::triggered, this, [this, command] { RunCommand(command); });
    }
    m_openMenu = menu;
    menu->popup(globalPoint);
}

// ---- Content ----

XPtr<XChPosition> CSummaryPanel::FindSummaryPosition(XChart* chart)
{
    // The first box of the walk supplies the values for the whole summary. The result is null
    // without a chart or without boxes.
    SFirstPosition first;
    if (chart) {
        chart->WalkPositions(&TakeFirst, &first, true, false);
    }
    return first.found;
}

bool CSummaryPanel::CurrentSummary(XPtr<XChSummary>& out) const
{
    // Reset first, so that a caller never keeps an earlier summary when there is no chart.
    out.ResetObjectPtr();
    if (!m_chart) {
        return false;
    }
    m_chart->GetSummary(out);
    return out.Get() != nullptr;
}

void CSummaryPanel::ShowSummary(XChSummary* summary)
{
    // The lines must exist before the values, since FillValues runs over them.
    m_grid->BuildRows(summary);
    FillForCurrentChart();
}

void CSummaryPanel::FillForCurrentChart()
{
    const XPtr<XChPosition> position = FindSummaryPosition(m_chart.Get());
    // A chart without boxes gives a null position here; the table is then empty, and printing,
    // copying and export are disabled.
    m_grid->FillValues(position.Get());
    UpdateCommandStates();
}

void CSummaryPanel::OnChange(XUpdator& record)
{
    // Changes in other projects are ignored.
    if (!m_grid || !m_chart || !m_project || record.GetProject() != m_project) {
        return;
    }
    // Cleared before the summary is looked up, so that one that has been removed leaves no rows
    // behind.
    m_grid->Clear();
    XPtr<XChSummary> summary;
    if (CurrentSummary(summary)) {
        ShowSummary(summary.Get());
    }
    // ShowSummary updates the states on its own path; this call covers the case without a summary.
    UpdateCommandStates();
    Layout();
}

void CSummaryPanel::OnNotify(int32_t /*first*/, int32_t /*second*/)
{
    if (!m_grid) {
        return;
    }
    // Both arguments are ignored; what to show is worked out from the active view alone.
    CQVView* view = m_app ? m_app->GetActiveChartView() : nullptr;
    ISelectionChange* source = view;
    XChart* chart = source ? source->GetChartObject() : nullptr;
    if (!chart) {
        m_chart.ResetObjectPtr();
        m_project = nullptr;
        Layout();
        return;
    }
    XPtr<XChSummary> summary;
    if (chart != m_chart.Get()) {
        m_chart = XPtr<XChart>(chart);
        m_project = ProjectObjectOf(source->GetChartProject());
        if (CurrentSummary(summary)) {
            // Layout asks for the summary and not for rows, so it can run first; the grid then has
            // its place when FillValues fits the row heights.
            Layout();
            ShowSummary(summary.Get());
        } else {
            m_grid->Clear();
            UpdateCommandStates();
            Layout();
        }
        return;
    }
    // Same chart as before: lines and looks stay, and only the values are written again. Changes
    // to the summary itself come in through OnChange.
    if (CurrentSummary(summary)) {
        FillForCurrentChart();
    }
}

void CSummaryPanel::OnProjectOpened(XObj* /*project*/) {}

void CSummaryPanel::OnProjectClosing(XObj* project)
{
    if (!m_chart || project != m_project) {
        return;
    }
    // Layout comes last because it reads m_chart: with the chart dropped, it hides both the grid
    // and the link.
    m_grid->Clear();
    m_chart.ResetObjectPtr();
    m_project = nullptr;
    UpdateCommandStates();
    Layout();
}

// ---- Layout ----

void CSummaryPanel::Layout()
{
    // RemoveCommand also lays out, and Create calls it before the link and the grid are made.
    if (!m_grid || !m_link) {
        return;
    }
    QRect rest = rect();
    if (m_toolBar) {
        const int height = m_toolBar->sizeHint().height();
        m_toolBar->setGeometry(0, 0, rest.width(), height);
        // setTop moves only the upper edge. In a panel 200 pixels high with a tool bar of 24, the
        // rest runs from y = 24 to 199 and is 176 high.
        rest.setTop(height);
    }
    XPtr<XChSummary> summary;
    if (CurrentSummary(summary)) {
        m_grid->setGeometry(rest);
        m_grid->show();
        m_link->hide();
        return;
    }
    m_grid->hide();
    // A chart without a summary shows the link; without a chart the space stays blank.
    if (m_chart) {
        m_link->CenterInRect(rest);
        m_link->show();
    } else {
        m_link->hide();
    }
}

void CSummaryPanel::resizeEvent(QResizeEvent* event)
{
    const QSize size = event->size();
    // A zero size is skipped, as it would shrink the columns to nothing. Otherwise each column
    // gets half the width, rounded down: 301 pixels give 150 each.
    if (size.width() != 0 && size.height() != 0 && m_fitColumns && m_grid) {
        m_grid->SetColumnWidths(CSummaryGrid::kCaptionColumn, CSummaryGrid::kValueColumn,
                                size.width() / 2);
    }
    CPaletteBaseFrame::resizeEvent(event);
    Layout();
}

CQVPalette* CreateSummaryPanel(IPaletteManager* owner, QWidget* parent, XChartApp* app)
{
    auto* panel = new CSummaryPanel(owner);
    // The host takes the panel even when a part of it could not be made.
    panel->Create(app, parent);
    return panel;
}

}  // namespace ywx
