/*
 * Runs a panel that lists a project's reports in a combo box and shows the chosen one in a grid
 * for the active chart and selection. View changes enter through OnViewNotify, project edits
 * through OnChange, and user choices through OnReportSelected and SetDisplayMode. m_project,
 * m_chart, m_root and m_selection hold the last view state, and the next notification is compared
 * with them. m_reports runs parallel to the combo's items, so both must change together. Create
 * must run before any notification arrives, because the handlers use the child widgets without
 * checking them.
 */
#include "panels/reports/CReportPanel.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPainter>
#include <QPrinterInfo>
#include <QSignalBlocker>
#include <QTimer>
#include <unordered_set>

#include "core/CDataFactory.h"
#include "core/CProject.h"
#include "core/CUpdateInfo.h"
#include "core/TypeCodes.h"
#include "core/XChartApp.h"
#include "core/XCommand.h"
#include "core/XIterator.h"
#include "core/XUpdator.h"
#include "entities/XChSubChart.h"
#include "model/XChPosition.h"
#include "model/XChart.h"
#include "panels/common/ModelAccess.h"
#include "panels/common/ShownSubChart.h"
#include "panels/info/CRepComboDlg.h"
#include "panels/info/CReportCtrl.h"
#include "print/CGridPageSetupDlg.h"
#include "print/export/CCopyTableInfo.h"
#include "print/export/CExcelApp.h"
#include "reports/XChReport.h"
#include "scene/CQVSelection.h"
#include "scene/GdiLineOutput.h"
#include "ui/panels/CDisplayModeBtn.h"
#include "ui/panels/CPanelLink.h"
#include "ui/panels/CQVPanelToolBar.h"
#include "ui/panels/PanelPictures.h"
#include "util/ObjectNames.h"
#include "util/StringTable.h"
#include "view/CQVView.h"
#include "view/ViewInterfaces.h"

namespace ywx {

namespace {

// Change flags the panel reads.
constexpr uint32_t kChartFlagsReport = 0x8000;
constexpr uint32_t kChartFlagsLayout = 0x800;
constexpr uint32_t kChartFlagsContent = 0x20;
// A report edit that carries only this bit does not rebuild the report list in OnChange.
constexpr uint32_t kReportFlagsFormatting = 0x20;
// AffectsReport tests this mask on the chart, its boxes and persons.
constexpr uint32_t kScopeFlags = 0x4040;

// Ties a mode's palette command to the grid's own mode value, the string id of its button caption
// and its menu text.
struct SDisplayMode {
    int command;
    int caption;
    int32_t mode;
    const char* menuText;
};
// The order here is also the order of the entries in the display mode menu.
constexpr SDisplayMode kDisplayModes[] = {
    {CReportPanel::kCmdModeDynamic, 12201, Report::CReportCtrl::kModeDynamic, "Dynamic"},
    {CReportPanel::kCmdModeSelectionOnly, 12202, Report::CReportCtrl::kModeSelectionOnly,
     "Selection Only"},
    {CReportPanel::kCmdModeOrphans, 12203, Report::CReportCtrl::kModeOrphans, "Orphans"},
    {CReportPanel::kCmdModeEntireChart, 12204, Report::CReportCtrl::kModeEntireChart,
     "Entire chart"},
    {CReportPanel::kCmdModeAllRecords, 12205, Report::CReportCtrl::kModeAllRecords, "All Records"},
};
constexpr int kStrDynamicLimited = 12206;

// Null means the command is not a display mode; OnUpdatePaletteCommand relies on that to turn down
// unknown commands.
const SDisplayMode* ModeOfCommand(int command)
{
    for (const SDisplayMode& mode : kDisplayModes) {
        if (mode.command == command) {
            return &mode;
        }
    }
    return nullptr;
}

QString CommandText(int command)
{
    switch (command) {
        case CReportPanel::kCmdPrint:
            return QObject::tr("&Print...");
        case CReportPanel::kCmdPrintPreview:
            return QObject::tr("Print Pre&view");
        case CReportPanel::kCmdPageSetup:
            return QObject::tr("Page Setup");
        case CReportPanel::kCmdCopy:
            return QObject::tr("&Copy");
        case CReportPanel::kCmdSendToExcel:
            return QObject::tr("Send To E&xcel");
        case CReportPanel::kCmdManageReports:
            return QObject::tr("&Manage Reports...");
        case CReportPanel::kCmdEditReport:
            return QObject::tr("&Edit Current Report...");
        case CReportPanel::kCmdIdentifyFields:
            return QObject::tr("&Identify Fields...");
        case CReportPanel::kCmdSelectAll:
            return QObject::tr("Select &All");
        default:
            return LoadResString(command);
    }
}

// Gives the union of the change flags over the edit's objects of one type. A CUpdateInfo answers
// from its own word for the type; any other record is walked object by object, so flags 0x20 and
// 0x40 on two objects give 0x60.
uint32_t TypeFlags(XUpdator& update, int32_t typeCode)
{
    if (auto* collector = dynamic_cast<CUpdateInfo*>(&update)) {
        return collector->GetTypeWord(typeCode);
    }
    XPtr<XIterator> flagged;
    if (!update.Enumerate(static_cast<int32_t>(0xFFFFFFFFu), typeCode, &flagged) || !flagged) {
        return 0;
    }
    uint32_t flags = 0;
    XPtr<XObj> object;
    while (flagged->Next(object) && object) {
        flags |= update.GetFlags(object.Get());
        object.ResetObjectPtr();
    }
    return flags;
}

// Compares data objects, since the two pointers have different static types. A null on either side
// is never a match, so a panel without a project ignores project events.
bool SameProject(XObj* object, CProject* project)
{
    return object && project && object->AsDataObject() == static_cast<CDataUnknown*>(project);
}

// The selected boxes of the view, in selection order.
void ReadViewSelection(ISelectionChange* source, std::vector<XPtr<XObj>>& out)
{
    out.clear();
    CQVSelection* selection = source ? source->GetSelection() : nullptr;
    std::vector<XObj*> objects;
    if (selection && selection->GetSelectedPositions(objects, false)) {
        for (XObj* object : objects) {
            out.emplace_back(object);
        }
    }
}

}  // namespace

CReportPanel::CReportPanel(IPaletteManager* owner)
    : CQVPanelBaseWnd(false, kBackground),
      CQVPalette(owner),
      m_readSelection(&ReadViewSelection),
      m_readRoot([](ISelectionChange* source) { return XPtr<XObj>(GetShownSubChart(source)); }),
      m_sendTable(&nmExport::SendTableTextToSpreadsheet)
{
}

// Detaching comes first, so that no notification reaches a panel that is being torn down.
CReportPanel::~CReportPanel()
{
    Detach();
    Release();
}

void CReportPanel::Detach()
{
    // The check lets both closeEvent and the destructor call this, in either order.
    if (IsAttached()) {
        INotifyElement::Detach(nullptr);
    }
}

bool CReportPanel::Create(XChartApp* app, QWidget* parent)
{
    // Builds the children first and attaches to the application last, so that a notification finds
    // the combo bar, grid and link in place. Without an application the panel is built but
    // receives no notifications.
    m_app = app;
    setParent(parent);
    setWindowTitle(QStringLiteral("reportPanel"));
    auto* client = new QWidget(this);
    setCentralWidget(client);

    m_toolBar = new CQVPanelToolBar(client);
    m_toolBar->SetBackgroundColor(CQVPanelToolBar::kDefaultBackground);
    for (int command : {kCmdPrint, kCmdPrintPreview, kCmdPageSetup, kCmdCopy, kCmdSendToExcel,
                        kCmdManageReports, kCmdEditReport, kCmdIdentifyFields}) {
        AddToolButton(command);
    }
    SetToolButtonVisible(kCmdIdentifyFields, false);
    // A backing kind other than 0 means the reader, which gets no buttons for managing or editing
    // reports and a disabled link.
    const bool reader = GetBackingKind(app) != 0;
    if (reader) {
        SetToolButtonVisible(kCmdManageReports, false);
        SetToolButtonVisible(kCmdEditReport, false);
    }

    m_comboBar = nmQVUI::CreateReportComboBar(this, client);
    m_grid = new Report::CReportCtrl(client);
    m_grid->SetGridLinesColor(kGridLinesColor);
    m_grid->verticalHeader()->setDefaultSectionSize(kGridRowHeight);
    m_grid->SetContextMenuHandler([this](QPoint at) { OnContextMenu(at); });
    // The caption is read from the grid and written to the combo bar's button, so both must exist
    // by now.
    UpdateModeCaption();

    m_link = new CPanelLink(LoadResString(reader ? kStrNoReports : kStrCreateReport), client);
    m_link->InitLook();
    m_link->setEnabled(!reader);
    m_link->hide();
    connect(m_link, &QPushButton::clicked, this, [this] { OnPaletteCommand(kCmdLink); });

    // ShowGrid only queues the change of visibility, so the grid is also hidden directly to keep
    // it from appearing with the first show.
    ShowGrid(false);
    m_grid->hide();
    Layout();
    show();
    if (app) {
        Attach(app, false);
    }
    return true;
}

void CReportPanel::AddToolButton(int command)
{
    // Buttons go through OnPaletteCommand, which checks again whether the command is enabled.
    m_toolBar->AddCommand(command, CommandText(command), [this](int id) { OnPaletteCommand(id); });
}

void CReportPanel::SetToolButtonVisible(int command, bool visible)
{
    if (QAction* action = FindAction(command)) {
        action->setVisible(visible);
    }
}

QAction* CReportPanel::FindAction(int command) const
{
    return m_toolBar ? m_toolBar->FindCommand(command) : nullptr;
}

// ---- Layout and painting ----

void CReportPanel::resizeEvent(QResizeEvent* event)
{
    CQVPanelBaseWnd::resizeEvent(event);
    Layout();
}

void CReportPanel::showEvent(QShowEvent* event)
{
    CQVPanelBaseWnd::showEvent(event);
    // The grid may have put off a refresh while it was out of sight; this is where it catches up.
    // OnShowChanged does the same when the palette reports the panel as shown.
    if (m_grid) {
        m_grid->RefreshIfPending(true);
    }
}

void CReportPanel::Layout()
{
    // A resize can arrive before Create has made the children.
    if (!m_grid || !m_toolBar || !m_link) {
        return;
    }
    // Stacks the combo bar, toolbar and grid with a margin between them. With a margin of 4, a
    // panel of 200 by 300, no combo bar and a toolbar 24 high, the toolbar starts at y 3 and the
    // grid at 3 + 24 + 4 = 31 with height 296 - 31 = 265, which leaves 4 pixels below it.
    const int m = kMargin;
    const int w = width() - 2 * m;
    const int h = height() - m;
    int y = m - 1;
    if (m_comboBar) {
        const int barHeight = m_comboBar->sizeHint().height();
        m_comboBar->setGeometry(m - 1, m - 1, std::max(0, w + 2 - (m - 1)), barHeight);
        // QRect::bottom() is the last row inside the rectangle, so 1 is added to reach the first
        // free row.
        y = m_comboBar->geometry().bottom() + 1 + m;
    }
    const int toolHeight = m_toolBar->sizeHint().height();
    m_toolBar->setGeometry(m, y, std::max(0, w), toolHeight);
    y += toolHeight + m;
    m_grid->setGeometry(m, y, std::max(0, w), std::max(0, h - y));
    // The link shares the grid's area, since only one of the two is meant to be seen. The sizes
    // are clamped at 0 because a very small panel would make them negative.
    m_link->CenterInRect(QRect(0, y, std::max(0, w), std::max(0, h - y)));
    if (!m_project) {
        m_link->hide();
    }
}

void CReportPanel::PaintBackground(QPainter& painter)
{
    painter.fillRect(rect(), ColourFromRef(kBackground));
    painter.setPen(ColourFromRef(kFrameColor));
    for (QWidget* framed : {static_cast<QWidget*>(m_toolBar), static_cast<QWidget*>(m_grid)}) {
        if (framed && framed->isVisible()) {
            // The frame lies just outside the widget, where the widget cannot paint over it. A
            // widget on columns 4 to 13 gets its lines on columns 3 and 14, because drawRect
            // paints one pixel past the rectangle's width.
            painter.drawRect(framed->geometry().adjusted(-1, -1, 0, 0));
        }
    }
    painter.setPen(ColourFromRef(kSideColor));
    painter.drawRect(rect().adjusted(1, 0, -1, -2));
}

void CReportPanel::closeEvent(QCloseEvent* event)
{
    // Stops notifications before the base class handles the close; the destructor's later call
    // then finds nothing to detach.
    Detach();
    CQVPanelBaseWnd::closeEvent(event);
}

// ---- Grid and link ----

void CReportPanel::ShowGrid(bool show)
{
    // The grid learns its new state at once, while the widgets themselves change only when the
    // queued request runs.
    m_grid->SetShown(show);
    // Queued like a posted message: several requests make one change with the last values.
    m_showWanted = show;
    m_linkWanted = !show;
    // One timer is pending at a time. ShowGrid(false) followed by ShowGrid(true) in the same pass
    // gives a single change that shows the grid, without a flicker of the link.
    if (!m_showPosted) {
        m_showPosted = true;
        // Passing the panel as context means the timer does not fire once the panel is destroyed.
        QTimer::singleShot(0, this, [this] { ApplyShowRequest(); });
    }
    Layout();
}

void CReportPanel::ApplyShowRequest()
{
    // Cleared first, so that a request made while this one is being applied queues a new timer and
    // is not lost.
    m_showPosted = false;
    ++m_showChanges;
    m_grid->setVisible(m_showWanted);
    // The link needs a project as well: with none open, the panel stays empty.
    m_link->setVisible(m_linkWanted && m_project);
    Layout();
    update();
}

// ---- Report list ----

XChReport* CReportPanel::ReportOfItem(int index) const
{
    // The combo's index is -1 when nothing is selected, which gives null here.
    return index >= 0 && index < static_cast<int>(m_reports.size())
               ? m_reports[static_cast<size_t>(index)].Get()
               : nullptr;
}

void CReportPanel::SelectItemOf(XChReport* report)
{
    // Moves the combo without signals, so the grid is not told: callers set the grid's report
    // themselves or call OnReportSelected. A report that is not listed, such as a hidden one,
    // leaves the combo as it was.
    for (size_t i = 0; i < m_reports.size(); ++i) {
        if (m_reports[i].Get() == report) {
            const QSignalBlocker blocker(m_comboBar->GetCombo());
            m_comboBar->GetCombo()->setCurrentIndex(static_cast<int>(i));
            return;
        }
    }
}

void CReportPanel::EnableComboBar()
{
    const bool entries = m_comboBar->GetCombo()->count() > 0;
    m_comboBar->GetCombo()->setEnabled(entries);
    m_comboBar->GetButton()->setEnabled(entries);
}

void CReportPanel::FillReportList(XChReport* preferred)
{
    // Rebuilds the combo and m_reports, then selects the preferred report, else the one selected
    // before, else the first. The target must be read before the lists are cleared; the XPtr then
    // holds the report across the rebuild.
    QComboBox* combo = m_comboBar->GetCombo();
    XPtr<XChReport> target(preferred);
    if (!target) {
        XChReport* current = ReportOfItem(combo->currentIndex());
        if (current && !current->IsHidden()) {
            target = XPtr<XChReport>(current);
        }
    }
    {
        // Signals are blocked so that clearing does not start a selection while combo and
        // m_reports disagree.
        const QSignalBlocker blocker(combo);
        combo->clear();
    }
    m_reports.clear();
    ShowGrid(false);
    // With the grid's report taken away, OnReportSelected sees a change even when the same report
    // is selected again, and so refreshes the grid.
    m_grid->SetReport(nullptr);
    if (m_project) {
        XPtr<XIterator> reports;
        m_project->GetReports(&reports);
        XPtr<XObj> next;
        const QSignalBlocker blocker(combo);
        while (reports && reports->Next(next) && next) {
            auto report = XPtr<XChReport>::Cast(next.Get());
            next.ResetObjectPtr();
            // Skipped before either list grows, so an index means the same report in the combo and
            // in m_reports.
            if (!report || report->IsHidden()) {
                continue;
            }
            QString text = GetInterfaceObjectName(report.Get());
            // The prefix is only part of the shown text; lookups go by object and not by name.
            if (report->IsPredefined()) {
                text.prepend(QLatin1String(kPredefinedPrefix));
            }
            combo->addItem(text);
            m_reports.push_back(report);
        }
    }
    // Stays -1 when there is no target or when the target is now hidden or gone.
    int found = -1;
    for (size_t i = 0; target && i < m_reports.size(); ++i) {
        if (m_reports[i].Get() == target.Get()) {
            found = static_cast<int>(i);
            break;
        }
    }
    // Ends in one of three ways: the target is selected again, an empty list clears the grid and
    // offers the link, or the first report stands in. In the last case OnReportSelected can also
    // make that report the chart's own.
    if (found >= 0) {
        {
            const QSignalBlocker blocker(combo);
            combo->setCurrentIndex(found);
        }
        OnReportSelected();
    } else if (m_reports.empty()) {
        ShowGrid(false);
        m_grid->SetReport(nullptr);
        m_grid->ClearGrid(true);
    } else {
        ShowGrid(true);
        {
            const QSignalBlocker blocker(combo);
            combo->setCurrentIndex(0);
        }
        OnReportSelected();
    }
    EnableComboBar();
}

void CReportPanel::OnComboSelected(int /*index*/)
{
    // The index is ignored because OnReportSelected reads the combo itself.
    if (!m_programmatic) {
        OnReportSelected();
    }
}

void CReportPanel::OnReportSelected()
{
    // Brings the grid, and then the chart, in line with the combo's current entry. It is called
    // for user choices and also after the list or the chart's report has changed, so each step
    // first checks whether there is anything to do.
    XPtr<XChReport> report(ReportOfItem(m_comboBar->GetCombo()->currentIndex()));
    const bool changed = report.Get() != m_grid->GetReportObject();
    if (changed) {
        m_grid->SetReport(report.Get());
    }
    if (!m_grid->IsRefreshDeferred() && report && m_chart) {
        XPtr<XChReport> current;
        m_chart->GetReport(current);
        // The chart is edited only when it names another report. Following a change that came from
        // the chart therefore sends no command back. The grid already holds the new report here,
        // so when the edit returns through OnChange the report is not selected again.
        if (current.Get() != report.Get()) {
            ExecuteProjectCommand(
                XCommand::XCommandWithObject(kCmdSetLinkedObject, report.Get(), m_chart.Get()),
                LoadResString(kStrSelectReport));
        }
    }
    // The grid already showed this report, so its rows need no rebuild, even if the chart was just
    // edited.
    if (!changed) {
        return;
    }
    if (report && m_chart) {
        ShowGrid(true);
        m_grid->RefreshReport(m_chart.Get(), m_selection.Get());
    } else {
        m_grid->ClearGrid(true);
        ShowGrid(false);
    }
}

void CReportPanel::ExecuteProjectCommand(const XCommand& command, const QString& text)
{
    // A runner, when set, takes the command in place of the project, even with no project open.
    // The text goes only to the runner.
    if (m_runCommand) {
        m_runCommand(command, text);
        return;
    }
    // No report manager in the reader: the project runs the command in an edit of its own.
    if (!m_project) {
        return;
    }
    // The scope must be open before the command runs; it ends when the method returns.
    CDoingScope doing(m_project);
    m_project->ExecuteCommand(command);
}

// ---- Display modes ----

QString CReportPanel::GetDisplayModeCaption() const
{
    const int32_t mode = m_grid ? m_grid->GetDisplayMode() : Report::CReportCtrl::kModeDynamic;
    // Limited dynamic mode has its own caption and must be tested before the table, which would
    // give the plain dynamic one.
    if (mode == Report::CReportCtrl::kModeDynamic && m_grid && m_grid->IsLimitedToSubChart()) {
        return LoadResString(kStrDynamicLimited);
    }
    for (const SDisplayMode& entry : kDisplayModes) {
        if (entry.mode == mode) {
            return LoadResString(entry.caption);
        }
    }
    return {};
}

void CReportPanel::UpdateModeCaption()
{
    // Call this after each change of mode or limit, since the button does not follow the grid by
    // itself.
    if (!m_comboBar) {
        return;
    }
    const QString caption = GetDisplayModeCaption();
    m_comboBar->GetButton()->setText(caption);
    m_comboBar->GetButton()->setToolTip(caption);
}

void CReportPanel::RefreshGrid()
{
    m_grid->RefreshReport(m_chart.Get(), m_selection.Get());
}

void CReportPanel::SetDisplayMode(int command)
{
    // The limit is a switch within dynamic mode, not a mode of its own: it flips on each call and
    // does nothing in the other modes.
    if (command == kCmdLimitToSubChart) {
        if (m_grid->GetDisplayMode() != Report::CReportCtrl::kModeDynamic) {
            return;
        }
        m_grid->SetLimitToSubChart(!m_grid->IsLimitedToSubChart());
        UpdateModeCaption();
        m_grid->setFocus();
        RefreshGrid();
        return;
    }
    const SDisplayMode* mode = ModeOfCommand(command);
    if (!mode) {
        return;
    }
    // Choosing the current mode again only returns the focus to the grid and saves a refresh.
    if (mode->mode == m_grid->GetDisplayMode()) {
        m_grid->setFocus();
        return;
    }
    // The mode must be set before the caption is updated, because the caption is worked out from
    // the grid's mode.
    m_grid->SetDisplayMode(mode->mode);
    UpdateModeCaption();
    m_grid->setFocus();
    RefreshGrid();
}

QWidget* CReportPanel::GetMenuFocusWindow()
{
    return m_comboBar ? m_comboBar->GetCombo() : nullptr;
}

int CReportPanel::ShowDisplayModeMenu()
{
    QMenu menu(this);
    auto* group = new QActionGroup(&menu);
    for (const SDisplayMode& mode : kDisplayModes) {
        // Orphans is left out of the menu, yet its command is still accepted by SetDisplayMode.
        if (mode.command == kCmdModeOrphans) {
            continue;
        }
        QAction* action = menu.addAction(QObject::tr(mode.menuText));
        action->setData(mode.command);
        action->setCheckable(true);
        action->setChecked(m_grid->GetDisplayMode() == mode.mode);
        group->addAction(action);
    }
    menu.addSeparator();
    // Kept out of the group, which is exclusive by default, so it can be checked together with
    // Dynamic.
    QAction* limit = menu.addAction(QObject::tr("Limit to sub-chart"));
    limit->setData(static_cast<int>(kCmdLimitToSubChart));
    SCommandState state;
    // Taking the state from the palette handler keeps this entry under the same rules as the
    // command itself.
    OnUpdatePaletteCommand(kCmdLimitToSubChart, state);
    limit->setCheckable(true);
    limit->setEnabled(state.enabled);
    limit->setChecked(state.checked);
    QAction* chosen =
        menu.exec(m_comboBar ? m_comboBar->GetDisplayModeMenuPoint() : QCursor::pos());
    // exec() returns null when the menu is dismissed, which becomes command 0 and changes nothing.
    const int command = chosen ? chosen->data().toInt() : 0;
    if (command != 0) {
        SetDisplayMode(command);
    }
    return command;
}

// ---- Commands ----

bool CReportPanel::CanExecute(int kind) const
{
    if (!m_project) {
        return false;
    }
    // These two need only an open project; the kinds below also need a report in the grid.
    if (kind == kKindIdentifyFields || kind == kKindManageReports) {
        return true;
    }
    if (!m_grid->HasReport()) {
        return false;
    }
    switch (kind) {
        case kKindPrint:
        case kKindPrintPreview:
        case kKindPageSetup:
            // An empty default printer name means that no default printer is set up, and then
            // printing, preview and page setup are all off.
            return !IsPrintingRemoved() && !QPrinterInfo::defaultPrinterName().isEmpty() &&
                   m_grid->CanPrint();
        case kKindEditReport: {
            XChReport* report = m_grid->GetReportObject();
            // Predefined reports are not open to editing.
            return report && !report->IsPredefined();
        }
        case kKindCopy:
            return true;
        case kKindSendToExcel:
            return !IsExportRemoved();
        default:
            return false;
    }
}

bool CReportPanel::OnUpdatePaletteCommand(int commandId, SCommandState& state)
{
    // Reset for each command, so a caller's old value cannot show a plain command as checked. The
    // return value tells whether the panel knows the command; state.enabled tells whether it can
    // run now.
    state.checked = false;
    const bool reader = GetBackingKind(m_app) != 0;
    switch (commandId) {
        case kCmdPrint:
            state.enabled = CanExecute(kKindPrint);
            return true;
        case kCmdPrintPreview:
            state.enabled = CanExecute(kKindPrintPreview);
            return true;
        case kCmdPageSetup:
            state.enabled = CanExecute(kKindPageSetup);
            return true;
        case kCmdCopy:
            state.enabled = CanExecute(kKindCopy);
            return true;
        case kCmdSendToExcel:
            state.enabled = CanExecute(kKindSendToExcel);
            return true;
        case kCmdManageReports:
        case kCmdEditReport:
        case kCmdIdentifyFields:
            // No report editor and no field identification in the reader.
            state.enabled =
                !reader && CanExecute(commandId == kCmdEditReport      ? kKindEditReport
                                      : commandId == kCmdManageReports ? kKindManageReports
                                                                       : kKindIdentifyFields);
            return true;
        case kCmdSelectAll:
            state.enabled = m_comboBar && m_comboBar->GetCombo()->currentIndex() >= 0;
            return true;
        case kCmdLink:
        case kCmdHelp:
            state.enabled = true;
            return true;
        case kCmdLimitToSubChart: {
            const bool dynamic = m_grid->GetDisplayMode() == Report::CReportCtrl::kModeDynamic;
            // Dynamic mode enables the entry and checks it when the limit is on. Selection Only
            // shows it checked but disabled, so it cannot be switched there.
            state.enabled = dynamic;
            state.checked = (dynamic && m_grid->IsLimitedToSubChart()) ||
                            m_grid->GetDisplayMode() == Report::CReportCtrl::kModeSelectionOnly;
            return true;
        }
        default:
            if (const SDisplayMode* mode = ModeOfCommand(commandId)) {
                state.enabled = true;
                state.checked = m_grid->GetDisplayMode() == mode->mode;
                return true;
            }
            return false;
    }
}

bool CReportPanel::OnPaletteCommand(int commandId)
{
    SCommandState state;
    // The same rules that grey out a button also guard the command here, so callers need not check
    // first. A known but disabled command returns true: it counts as handled and is not offered
    // elsewhere.
    if (!OnUpdatePaletteCommand(commandId, state)) {
        return false;
    }
    if (!state.enabled) {
        return true;
    }
    switch (commandId) {
        case kCmdPrint:
            m_grid->DoPrint();
            break;
        case kCmdPrintPreview:
            m_grid->DoPrintPreview();
            break;
        case kCmdPageSetup:
            PageSetup();
            break;
        case kCmdCopy:
            m_grid->CopyToClipboard(false);
            break;
        case kCmdSendToExcel:
            SendToExcel();
            break;
        case kCmdSelectAll: {
            const int lastRow = m_grid->GetRowCount() - 1;
            const int lastColumn = m_grid->GetColumnCount() - 1;
            const int first = Report::CReportCtrl::kFirstDataIndex;
            // Selects from the first data cell to the last, leaving out the leading rows and
            // columns. If the first data index is 1 and there are 5 rows, rows 1 to 4 are taken. A
            // grid without data cells keeps its selection.
            if (lastRow >= first && lastColumn >= first) {
                QAbstractItemModel* model = m_grid->model();
                m_grid->selectionModel()->select(
                    QItemSelection(model->index(first, first), model->index(lastRow, lastColumn)),
                    QItemSelectionModel::ClearAndSelect);
            }
            break;
        }
        case kCmdHelp:
            if (m_app) {
                m_app->ShowHelpTopic(kHelpTopic);
            }
            break;
        case kCmdLink:
        case kCmdManageReports:
        case kCmdEditReport:
        case kCmdIdentifyFields:
            // Each needs the report manager or a field service that the reader lacks.
            break;
        default:
            // Only the display modes and the sub-chart limit get this far; unknown commands were
            // turned down at the top.
            SetDisplayMode(commandId);
            break;
    }
    return true;
}

void CReportPanel::PageSetup()
{
    if (!m_grid->HasReport() || !m_grid->CanPrint() || !m_app) {
        return;
    }
    IPrintDataHolder* holder = m_app->GetPrintDataHolder();
    if (!holder) {
        return;
    }
    CPrinterSettings settings;
    // The dialog starts from the grid's current settings, and they are written back only when it
    // reports success, so a cancelled dialog changes nothing.
    if (!m_grid->OnQueryPrinterSetup(settings)) {
        return;
    }
    if (RunGridPageSetup(holder, kPageSetupHelp, m_app->GetMainAppWindow(), settings)) {
        m_grid->SetPrinterSettings(settings);
    }
}

void CReportPanel::SendToExcel()
{
    QByteArray html;
    QString text;
    m_grid->BuildCopy(html, text, true);
    // Text columns stay text in the sheet: a value is never read as a formula or a number.
    std::vector<TableCellInfo> cells;
    // Asked for after BuildCopy, because the column numbers refer to the copy it has just made.
    const std::vector<int> textColumns = m_grid->TextColumnsOfCopy();
    for (int column : textColumns) {
        // Each text column needs two entries, one for the header row and one for the data rows:
        // columns 0 and 2 give four.
        cells.push_back(TableCellInfo{TableCellInfo::kHeaderRow, column, TableCellInfo::kText, {}});
        cells.push_back(TableCellInfo{TableCellInfo::kDataRow, column, TableCellInfo::kText, {}});
    }
    m_sendTable(this, text, &cells);
}

std::vector<int> CReportPanel::ContextMenuCommands() const
{
    // Lists the commands that fit this application, with 0 for a separator. Removed commands are
    // left out, while those that merely cannot run now stay in and are greyed by OnContextMenu.
    std::vector<int> commands;
    if (!IsPrintingRemoved()) {
        commands.push_back(kCmdPrint);
        commands.push_back(kCmdPrintPreview);
    }
    commands.push_back(kCmdCopy);
    if (!IsExportRemoved()) {
        commands.push_back(kCmdSendToExcel);
    }
    commands.push_back(0);
    commands.push_back(kCmdSelectAll);
    if (GetBackingKind(m_app) == 0) {
        commands.push_back(kCmdManageReports);
        commands.push_back(kCmdEditReport);
        commands.push_back(kCmdIdentifyFields);
    }
    return commands;
}

void CReportPanel::OnContextMenu(QPoint globalPoint)
{
    auto* menu = new QMenu(this);
    // popup() returns at once, so the menu cannot live on the stack; it deletes itself when
    // closed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (int command : ContextMenuCommands()) {
        if (command == 0) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(CommandText(command));
        action->setData(command);
        SCommandState state;
        // The state is taken when the menu opens; OnPaletteCommand checks it again when an entry
        // is chosen.
        OnUpdatePaletteCommand(command, state);
        action->setEnabled(state.enabled);
        connect(action, &QAction::triggered, this, [this, command] { OnPaletteCommand(command); });
    }
    m_openMenu = menu;
    menu->popup(globalPoint);
}

// ---- Panel interface ----

QIcon CReportPanel::GetIcon() const
{
    return QIcon(nmQVUI::PanelPicture(nmQVUI::kPictureDisplayModeIcon));
}

void CReportPanel::GetCaption(QString& out) const
{
    out = LoadResString(kStrCaption);
}

void CReportPanel::OnShowChanged(bool shown)
{
    if (shown && m_grid) {
        m_grid->RefreshIfPending(true);
    }
}

void CReportPanel::HideExportCommand()
{
    // Hiding the button alone would leave the command reachable from the context menu, so the
    // removal is recorded too.
    SetExportRemoved();
    SetToolButtonVisible(kCmdSendToExcel, false);
}

void CReportPanel::HidePrintCommands()
{
    // Printing can be removed only in the reader; with backing kind 0 the call has no effect.
    if (GetBackingKind(m_app) == 0) {
        return;
    }
    SetPrintingRemoved();
    SetToolButtonVisible(kCmdPrint, false);
    SetToolButtonVisible(kCmdPrintPreview, false);
    SetToolButtonVisible(kCmdPageSetup, false);
}

// ---- Notifications ----

void CReportPanel::OnNotify(int32_t /*first*/, int32_t /*second*/)
{
    // The arguments are ignored and the active view is read afresh. With no application or no view
    // the source is null, which empties the panel.
    CQVView* view = m_app ? m_app->GetActiveChartView() : nullptr;
    OnViewNotify(view);
}

void CReportPanel::OnProjectClosing(XObj* project)
{
    // The closing of another project leaves the panel alone. For its own, the references are
    // dropped as if the view had gone.
    if (SameProject(project, m_project)) {
        OnViewNotify(nullptr);
    }
}

void CReportPanel::OnViewNotify(ISelectionChange* source)
{
    if (!source) {
        // Without a view the panel lets go of its references and empties the combo and m_reports
        // together.
        m_project = nullptr;
        m_chart.ResetObjectPtr();
        m_root.ResetObjectPtr();
        m_selection.ResetObjectPtr();
        {
            const QSignalBlocker blocker(m_comboBar->GetCombo());
            m_comboBar->GetCombo()->clear();
        }
        m_reports.clear();
        m_comboBar->GetCombo()->setEnabled(false);
        m_comboBar->GetButton()->setEnabled(false);
        // ShowGrid(false) is not used here because it would ask for the link, and an empty panel
        // shows neither grid nor link.
        m_grid->SetShown(false);
        m_showWanted = false;
        m_linkWanted = false;
        if (!m_showPosted) {
            m_showPosted = true;
            QTimer::singleShot(0, this, [this] { ApplyShowRequest(); });
        }
        m_grid->ClearGrid(true);
        update();
        return;
    }
    CProject* project = source->GetChartProject();
    XPtr<XChart> chart(source->GetChartObject());
    XPtr<XObj> root = m_readRoot ? m_readRoot(source) : XPtr<XObj>();
    // A new list is built each time, so that the old m_selection stays intact for the comparison
    // below.
    XPtr<CXARObjList> list(new CXARObjList);
    std::vector<XPtr<XObj>> selected;
    if (m_readSelection) {
        m_readSelection(source, selected);
    }
    for (const XPtr<XObj>& object : selected) {
        list->Add(object.Get());
    }
    const bool dynamic = m_grid->GetDisplayMode() == Report::CReportCtrl::kModeDynamic;
    if (list->GetCount() == 0 && dynamic && m_grid->IsLimitedToSubChart() && root) {
        // Nothing selected in a sub-chart: the boxes below its top box stand for the selection.
        auto subChart = XPtr<XChSubChart>::Cast(root.Get());
        XChPosition* top = subChart ? subChart->GetTopPosition() : nullptr;
        if (top) {
            XPtr<XIterator> children;
            top->GetChildren(children);
            XPtr<XObj> next;
            while (children && children->Next(next) && next) {
                list->Add(next.Get());
                next.ResetObjectPtr();
            }
        }
    }

    // Worked out before the members are overwritten further down; after that there would be
    // nothing left to compare.
    const bool projectChanged = project != m_project;
    const bool chartChanged = chart.Get() != m_chart.Get();
    bool refresh = projectChanged || chartChanged;
    if (!refresh) {
        switch (m_grid->GetDisplayMode()) {
            case Report::CReportCtrl::kModeDynamic: {
                // With the limit on, moving to another sub-chart changes the rows even when the
                // same boxes are selected.
                if (m_grid->IsLimitedToSubChart() && root.Root() != m_root.Root()) {
                    refresh = true;
                    break;
                }
                const int oldCount = m_selection ? m_selection->GetCount() : 0;
                // Equal counts plus every new box found in the old set mean the same selection,
                // whatever its order. From A, B to B, A nothing is refreshed, while A, C refreshes
                // because C is not in the old set.
                if (oldCount != list->GetCount()) {
                    refresh = true;
                    break;
                }
                std::unordered_set<XObj*> old;
                if (m_selection) {
                    for (const XPtr<XObj>& object : m_selection->Objects()) {
                        old.insert(object.Root());
                    }
                }
                for (const XPtr<XObj>& object : list->Objects()) {
                    if (old.count(object.Root()) == 0) {
                        refresh = true;
                        break;
                    }
                }
                break;
            }
            // This mode refreshes on each notification, without comparing the selections.
            case Report::CReportCtrl::kModeSelectionOnly:
                refresh = true;
                break;
            // The other modes do not depend on the selection, so a change of it costs no refresh.
            default:
                break;
        }
    }
    XPtr<XChReport> current;
    // Stays null when the chart is the same or names no report; the grid then keeps the report it
    // has.
    if (chartChanged && chart) {
        chart->GetReport(current);
    }
    // Stored even when no refresh follows, so that a later refresh, for instance after a change of
    // mode, uses the latest selection.
    m_project = project;
    m_chart = chart;
    m_selection = list;
    m_root = root;

    if (projectChanged) {
        // Needs the new m_project and m_chart, and refreshes the grid itself through
        // OnReportSelected, hence the return.
        FillReportList(current.Get());
        update();
        return;
    }
    if (!refresh) {
        return;
    }
    if (current) {
        // SelectItemOf moves the combo without signals, so the grid is given the report
        // separately.
        SelectItemOf(current.Get());
        m_grid->SetReport(current.Get());
    }
    if (m_grid->HasReport()) {
        m_grid->RefreshReport(m_chart.Get(), m_selection.Get());
    } else {
        ShowGrid(false);
        m_grid->ClearGrid(true);
    }
}

bool CReportPanel::AffectsReport(XUpdator& record)
{
    const int32_t mode = m_grid->GetDisplayMode();
    // The Orphans mode is not refreshed on account of chart edits.
    if (mode == Report::CReportCtrl::kModeOrphans || !m_chart) {
        return false;
    }
    // A flag on the chart itself settles the question for the remaining modes, without looking at
    // single boxes.
    if (record.GetFlags(m_chart.Get()) & kScopeFlags) {
        return true;
    }
    // Only these modes can show rows for boxes outside the selection. Dynamic counts when it is
    // not limited to the sub-chart.
    const bool wholeChart =
        mode == Report::CReportCtrl::kModeEntireChart ||
        mode == Report::CReportCtrl::kModeAllRecords ||
        (mode == Report::CReportCtrl::kModeDynamic && !m_grid->IsLimitedToSubChart());
    if (!wholeChart) {
        return false;
    }
    // The chart's boxes and the persons they show: rather than walk the whole chart for each
    // edit, the edit's flagged objects are tested for belonging to it.
    CDataUnknown* chartData = m_chart->AsDataObject();
    XPtr<XIterator> flagged;
    if (!chartData) {
        return false;
    }
    if (record.Enumerate(static_cast<int32_t>(kScopeFlags), kTypePosition, &flagged) && flagged) {
        XPtr<XObj> next;
        while (flagged->Next(next) && next) {
            auto position = XPtr<XChPosition>::Cast(next.Get());
            next.ResetObjectPtr();
            // Flagged boxes may belong to other charts of the project; one box of this chart is
            // enough.
            if (position && position->GetChartObject() == chartData) {
                return true;
            }
        }
    }
    flagged.ResetObjectPtr();
    // Persons are not tested against the chart: a single flagged one asks for a refresh.
    return record.Enumerate(static_cast<int32_t>(kScopeFlags), kTypePerson, &flagged) && flagged &&
           flagged->GetCount() > 0;
}

void CReportPanel::OnChange(XUpdator& record)
{
    // Edits of other projects are dropped before the grid enters its update, so this return needs
    // no EndUpdate.
    if (!SameProject(record.GetProject(), m_project)) {
        return;
    }
    // One refresh at the end, however many reasons the edit gives.
    m_grid->BeginUpdate();
    const uint32_t chartFlags = m_chart ? record.GetFlags(m_chart.Get()) : 0;
    XPtr<XChReport> current;
    // The chart's report is read only if the edit touched it; otherwise current stays null and the
    // combo keeps its entry.
    if (m_chart && (chartFlags & kChartFlagsReport)) {
        m_chart->GetReport(current);
    }
    const uint32_t reportFlags = TypeFlags(record, kTypeReport);
    // Formatting alone leaves the list as it is: 0x20 masks to 0, while 0x30 leaves 0x10 and
    // rebuilds it.
    if (reportFlags & ~kReportFlagsFormatting) {
        FillReportList(current.Get());
    } else if (current && current.Get() != m_grid->GetReportObject()) {
        // The combo must move first, since OnReportSelected takes the report from its current
        // entry.
        SelectItemOf(current.Get());
        OnReportSelected();
    }
    // Content changes of the chart do not matter to All Records; changed field definitions and a
    // changed chart layout matter in each mode.
    bool refresh = (m_grid->GetDisplayMode() != Report::CReportCtrl::kModeAllRecords &&
                    (chartFlags & kChartFlagsContent)) ||
                   TypeFlags(record, kTypeFieldDef) != 0 || (chartFlags & kChartFlagsLayout) ||
                   AffectsReport(record);
    // Deleted boxes are taken out of the stored selection whether or not a refresh is due, so
    // later refreshes do not ask for them.
    if (m_selection && m_selection->GetCount() > 0) {
        XPtr<XIterator> deleted;
        if (record.Enumerate(static_cast<int32_t>(kUpdateDeleted), kTypePosition, &deleted) &&
            deleted) {
            std::unordered_set<XObj*> gone;
            XPtr<XObj> next;
            while (deleted->Next(next) && next) {
                // Keyed by Root(), as in OnViewNotify, so the test goes by object identity.
                gone.insert(next.Root());
                next.ResetObjectPtr();
            }
            if (!gone.empty()) {
                // A new list replaces the old one, so nothing is removed from the list being
                // walked. With A, B, C selected and B deleted, A and C remain and a refresh
                // follows.
                XPtr<CXARObjList> kept(new CXARObjList);
                bool removed = false;
                for (const XPtr<XObj>& object : m_selection->Objects()) {
                    if (gone.count(object.Root()) != 0) {
                        removed = true;
                    } else {
                        kept->Add(object.Get());
                    }
                }
                refresh = refresh || removed;
                m_selection = kept;
            }
        }
    }
    if (refresh) {
        m_grid->RefreshReport(m_chart.Get(), m_selection.Get());
    }
    // Pairs with BeginUpdate above; a return added in between would leave the grid in its update
    // state.
    m_grid->EndUpdate();
}

CQVPalette* CreateReportPanel(IPaletteManager* owner, QWidget* parent, XChartApp* app)
{
    auto* panel = new CReportPanel(owner);
    if (!panel->Create(app, parent)) {
        delete panel;
        return nullptr;
    }
    // Once created, the panel deletes itself when it is closed, so the caller must not keep using
    // the pointer after that.
    panel->setAttribute(Qt::WA_DeleteOnClose);
    return panel;
}

}  // namespace ywx
