/*
 * Ties the reader's main window together: menus, dock panels, ribbon, combo boxes and document
 * windows. A command id goes through one chain, the panels first, then the active reader view,
 * then the frame's own actions, both when it runs and when its state is asked. Dynamic menus swap
 * a placeholder for fresh items as they open and remember which id stands for which chart or
 * group. The constructor builds the menus and the state timer; CreatePanels and CreateRibbon come
 * afterwards. The active child frame, remembered when Qt reports none, decides which view the
 * lists, combos and commands work on.
 */
#include "ui/CQVRMainFrame.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMetaObject>
#include <QTimer>
#include <QToolBar>

#include "app/CParamParser.h"
#include "app/CQuorvinReaderApp.h"
#include "app/CQuorvinReaderDoc.h"
#include "app/CQuorvinReaderView.h"
#include "app/CReaderViewCommands.h"
#include "app/FileTypes.h"
#include "core/CCommitScope.h"
#include "core/CDataUnknown.h"
#include "core/CProject.h"
#include "core/ExpGroupStyleFlag.h"
#include "core/XCommand.h"
#include "core/XIterator.h"
#include "definitions/XChExpGroup.h"
#include "entities/XChScenario.h"
#include "model/XChart.h"
#include "panels/common/CQVPalette.h"
#include "platform/Version.h"
#include "scene/CQVChart.h"
#include "ui/CQVRChildFrame.h"
#include "ui/PaletteCreators.h"
#include "ui/UiStyles.h"
#include "ui/panels/CPaletteManager.h"
#include "ui/ribbon/CQRRibbonProvider.h"
#include "ui/ribbon/CRibbonBar.h"
#include "ui/ribbon/RibbonItems.h"
#include "ui/toolbars/CDataHoldersMap.h"
#include "ui/toolbars/CGroupsHolder.h"
#include "ui/toolbars/CLevelHolder.h"
#include "ui/toolbars/CScaleHolderEx.h"
#include "util/ObjectNames.h"
#include "view/CQVView.h"

namespace ywx {

namespace {

// One panel command. With toggle set it becomes a checkable item of the Panels menu that shows or
// hides the panel; otherwise it only shows the panel and sits on the frame without a menu item.
// Each panel in the table has one of both: 32816 toggles Welcome, 32777 shows it.
struct SPanelCommand {
    int id;
    const char* text;
    const char* statusText;
    bool toggle;
    int paletteId;
};

constexpr SPanelCommand kPanelCommands[] = {
    {32816, "&Welcome", "Show/Hide Welcome", true, CQVPalette::kWelcome},
    {32811, "&Directory", "Show/Hide Directory", true, CQVPalette::kDirectory},
    {32812, "&Profile", "Show/Hide Profile", true, CQVPalette::kProfile},
    {32814, "&Reports", "Show/Hide Report", true, CQVPalette::kReports},
    {32810, "&Sub-charts", "Show/Hide Sub-charts", true, CQVPalette::kSubCharts},
    {32899, "Sear&ch", "Show/Hide Search Panel", true, CQVPalette::kSearch},
    {32910, "&Comments", "Show/Hide Comments Panel", true, CQVPalette::kComments},
    {32912, "Tr&ee", "Show/Hide Tree Panel", true, CQVPalette::kTree},
    {32926, "Summary", "", true, CQVPalette::kSummary},
    {32777, "Welcome", "Show Welcome panel", false, CQVPalette::kWelcome},
    {32773, "Directory", "Show Directory panel", false, CQVPalette::kDirectory},
    {32775, "Profile", "Show Profiles panel", false, CQVPalette::kProfile},
    {32774, "Reports", "Show Reports panel", false, CQVPalette::kReports},
    {32772, "Sub-charts", "Show Sub-charts panel", false, CQVPalette::kSubCharts},
    {33900, "Search", "Show Search panel", false, CQVPalette::kSearch},
    {33906, "Comments", "Show Comments panel", false, CQVPalette::kComments},
    {33907, "Tree", "Show Tree panel", false, CQVPalette::kTree},
    {32917, "Summary", "Show Summary", false, CQVPalette::kSummary},
};

// Commands the chart view checks by its mode; with no document window they show unchecked:
// Fit to Window, Show Thumbnail, Zoom Rectangle, Pan and Select.
constexpr int kModeCommandsUncheckedWithoutWindow[] = {32780, 32781, 32783, 32784, 32895};
// The ribbon's "Switch" window button, usable only while a document window is active.
constexpr int kCmdSwitchWindow = 32995;

// Ids that name no panel of the reader.
constexpr int kNoPanelIds[] = {103, 105, 109};

// Parse-record modes a handed-over command line may ask for: open, print and print to.
constexpr int kModeOpen = 4;

// The id rides in the action's data, where the triggered handlers read it back.
QAction* AddItem(QMenu* menu, const QString& text, int id)
{
    QAction* action = menu->addAction(text);
    action->setData(id);
    return action;
}

CProject* ProjectOfView(CQVView* view)
{
    return view != nullptr ? view->GetChartProject() : nullptr;
}

}  // namespace

CQVRMainFrame::CQVRMainFrame(XChartApp* app, QWidget* parent)
    : CMainFrameBase(app, parent),
      m_palettes(std::make_unique<nmQVUI::CPaletteManager>()),
      m_holders(std::make_shared<nmQVUI::ToolBar::CReaderDataHoldersMap>(this, app))
{
    setWindowTitle(qvplatform::ProgramName());
    // Called here and not in the base constructor, where the virtual GetStatusIndicators would
    // still resolve to the base version with its empty list.
    CreateStatusBar();
    m_palettes->SetDockSite(this);
    SetDynamicId(kKindLevelPlaceholder, kLevelPlaceholder);
    SetDynamicId(kKindGroupPlaceholder, kGroupPlaceholder);
    SetDynamicId(kKindChartPlaceholder, kChartPlaceholder);
    SetDynamicId(kKindToolbarPlaceholder, kToolbarPlaceholder);
    SetDynamicId(kKindFirstLevel, kFirstLevelItem);
    SetDynamicId(kKindFirstChart, kFirstChartItem);
    SetDynamicId(kKindFirstGroup, kFirstGroupItem);
    AddDynamicPopupId(kChartPlaceholder);
    AddDynamicPopupId(kGroupPlaceholder);
    AddDynamicPopupId(kLevelPlaceholder);
    CreateMenus();
    QObject::connect(m_mdiArea, &QMdiArea::subWindowActivated, this,
                     [this](QMdiSubWindow* window) { OnSubWindowActivated(window); });
    // Made but not started; CreatePanels starts it once there are panels whose state a tick can
    // ask.
    m_timer = new QTimer(this);
    m_timer->setInterval(kTimerPeriodMs);
    QObject::connect(m_timer, &QTimer::timeout, this, [this] { OnTimer(); });
}

CQVRMainFrame::~CQVRMainFrame()
{
    m_timer->stop();
    // The documents' windows go before the area that holds them.
    if (m_docManager != nullptr) {
        m_docManager->SetFrameHost(nullptr);
    }
    // Done in the body, while the frame that serves as dock site is still whole.
    m_palettes->DestroyPalettes();
}

std::vector<int> CQVRMainFrame::GetStatusIndicators() const
{
    // The keyboard lock panes are left out: the system does not tell their state.
    return {kPaneMessage, kPaneSelection, kPaneCount};
}

// Builds the View and Chart menus. Lists that change start with a placeholder item, which
// OnToolkitMenuMessage replaces; the Panels menu comes from the command table and the Show menu is
// filled as it opens. Object names are set because GetMenu and GetCommand find things by them.
void CQVRMainFrame::CreateMenus()
{
    QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
    view->setObjectName(QStringLiteral("viewMenu"));
    QMenu* toolbars = view->addMenu(QStringLiteral("&Toolbars"));
    toolbars->setObjectName(QStringLiteral("toolbarsMenu"));
    AddItem(toolbars, QStringLiteral("<<< Toolbars List >>>"), kToolbarPlaceholder);
    QMenu* panels = view->addMenu(QStringLiteral("&Panels"));
    panels->setObjectName(QStringLiteral("panelsMenu"));
    for (const SPanelCommand& command : kPanelCommands) {
        QAction* action = new QAction(QString::fromLatin1(command.text), this);
        action->setData(command.id);
        // This name is the key for GetCommand and GetOwnCommand, so an id may occur only once in
        // the table.
        action->setObjectName(QStringLiteral("command%1").arg(command.id));
        action->setStatusTip(QString::fromLatin1(command.statusText));
        // Copied so the handlers capture the palette id by value and do not depend on the loop
        // variable.
        const int palette = command.paletteId;
        if (command.toggle) {
            action->setCheckable(true);
            panels->addAction(action);
            QObject::connect(action, &QAction::triggered, this,
                             [this, palette] { OnPanelToggle(palette); });
        } else {
            // Without a menu item the action still hangs on the frame, where RunCommand finds it
            // by name.
            addAction(action);
            QObject::connect(action, &QAction::triggered, this,
                             [this, palette] { OnPanelShow(palette); });
        }
    }
    // Marks are read as the menu opens, because a panel can also be shown or hidden without its
    // menu item.
    QObject::connect(panels, &QMenu::aboutToShow, this, [this, panels] {
        for (QAction* action : panels->actions()) {
            for (const SPanelCommand& command : kPanelCommands) {
                if (command.toggle && action->data().toInt() == command.id) {
                    action->setChecked(m_palettes->IsPaletteVisible(command.paletteId, false));
                }
            }
        }
    });
    QMenu* show = view->addMenu(QStringLiteral("S&how"));
    show->setObjectName(QStringLiteral("showMenu"));
    QObject::connect(show, &QMenu::aboutToShow, this, [this, show] { FillShowMenu(show); });
    QMenu* levels = view->addMenu(QStringLiteral("Show &Levels"));
    levels->setObjectName(QStringLiteral("levelsMenu"));
    AddItem(levels, QStringLiteral("1"), kLevelPlaceholder);
    levels->addSeparator();
    AddItem(levels, QStringLiteral("&Select Levels..."), -2);

    QMenu* chart = menuBar()->addMenu(QStringLiteral("&Chart"));
    chart->setObjectName(QStringLiteral("chartMenu"));
    QMenu* charts = chart->addMenu(QStringLiteral("Chart &List"));
    charts->setObjectName(QStringLiteral("chartListMenu"));
    AddItem(charts, QStringLiteral("<<< Chart List >>>"), kChartPlaceholder);
    QMenu* groups = chart->addMenu(QStringLiteral("&Groups"));
    groups->setObjectName(QStringLiteral("groupsMenu"));
    AddItem(groups, QStringLiteral("<<< Group List >>>"), kGroupPlaceholder);

    // Registered last, since the items present at this moment become the ones each opening starts
    // from.
    for (QMenu* popup : {view, toolbars, levels, chart, charts, groups}) {
        RegisterDynamicPopup(popup);
    }
    QObject::connect(charts, &QMenu::triggered, this,
                     [this](QAction* action) { OnChartListCommand(action->data().toInt()); });
    QObject::connect(groups, &QMenu::triggered, this,
                     [this](QAction* action) { OnGroupListCommand(action->data().toInt()); });
    // A level item runs the active reader view's Show Level command of that id.
    QObject::connect(levels, &QMenu::triggered, this, [this](QAction* action) {
        auto* reader = dynamic_cast<CQuorvinReaderView*>(GetActiveChartView());
        if (reader == nullptr) {
            return;
        }
        // Brings the enabled flags up to date, so the check below does not go by an old state.
        reader->GetCommands().UpdateCommands(false);
        QAction* command = reader->GetCommands().Get(action->data().toInt());
        if (command != nullptr && command->isEnabled()) {
            command->trigger();
        }
    });
}

QMenu* CQVRMainFrame::GetMenu(const QString& objectName) const
{
    return findChild<QMenu*>(objectName);
}

QAction* CQVRMainFrame::GetCommand(int commandId) const
{
    return findChild<QAction*>(QStringLiteral("command%1").arg(commandId));
}

// ---- Panels ----

void CQVRMainFrame::CreatePanels()
{
    // The layout stops at the first panel that cannot be made; the bars made so far stay.
    m_palettes->CreatePalettes(nmQVUI::CPaletteManager::FrameLayout());
    // After the panels, since a saved layout can only place bars that exist.
    LoadFrameState();
    // Welcome shows at every start, also when the saved layout hid it.
    if (m_palettes->FindBar(CQVPalette::kWelcome) != nullptr) {
        m_palettes->ShowPalette(CQVPalette::kWelcome, false);
    }
    m_timer->start();
}

// Null results for an id listed as no panel or when no creator is found; otherwise the creator
// gets the manager as owner, the parent and the application.
CQVPalette* CQVRMainFrame::CreatePalette(int paletteId, IPaletteManager* owner, QWidget* parent)
{
    for (const int none : kNoPanelIds) {
        if (paletteId == none) {
            return nullptr;
        }
    }
    const PaletteCreator* creator = FindPaletteCreator(paletteId);
    return creator != nullptr ? (*creator)(owner, parent, m_app) : nullptr;
}

void CQVRMainFrame::OnPanelToggle(int paletteId)
{
    m_palettes->TogglePalette(paletteId);
}

void CQVRMainFrame::OnPanelShow(int paletteId)
{
    m_palettes->ShowPalette(paletteId);
}

// ---- Documents ----

CQVRChildFrame* CQVRMainFrame::CreateChildFrame(CQuorvinReaderDoc* document)
{
    auto* frame = new CQVRChildFrame(document);
    // With this off, closing the window leaves the frame object alive; the area it is added to
    // takes it as a child.
    frame->setAttribute(Qt::WA_DeleteOnClose, false);
    m_mdiArea->addSubWindow(frame);
    return frame;
}

void CQVRMainFrame::ActivateChildFrame(CQVRChildFrame* frame)
{
    if (frame != nullptr) {
        m_mdiArea->setActiveSubWindow(frame);
        // Called directly because Qt sends no signal for a window that is already the active one.
        // When the signal came as well, the second call sees the same frame and returns.
        OnSubWindowActivated(frame);
    }
}

CQVRChildFrame* CQVRMainFrame::GetActiveChildFrame() const
{
    if (auto* frame = dynamic_cast<CQVRChildFrame*>(m_mdiArea->activeSubWindow())) {
        return frame;
    }
    // Qt reports no active sub-window while the focus lies in another top-level window, such as a
    // floating panel; the last activated frame then still counts.
    return m_activeChild.data();
}

CQVView* CQVRMainFrame::GetActiveChartView() const
{
    CQVRChildFrame* frame = GetActiveChildFrame();
    return frame != nullptr ? frame->GetActiveView() : nullptr;
}

void CQVRMainFrame::OnSubWindowActivated(QMdiSubWindow* window)
{
    auto* frame = dynamic_cast<CQVRChildFrame*>(window);
    // A null window, sent when the area loses its active window, leaves the last frame remembered;
    // a repeat of the same frame is dropped too.
    if (frame == nullptr || frame == m_activeChild) {
        return;
    }
    CQVRChildFrame* previous = m_activeChild.data();
    // The old frame is told first and the new one last, with the old frame at hand as the other
    // side.
    if (previous != nullptr) {
        previous->OnMDIActivate(false, frame);
    }
    m_activeChild = frame;
    frame->OnMDIActivate(true, previous);
    if (CQuorvinReaderDoc* document = frame->GetDocument()) {
        SetActiveDocumentPath(document->GetPathName());
    }
    RefreshRibbonStates();
}

bool CQVRMainFrame::SaveAllModified()
{
    return m_docManager == nullptr || m_docManager->SaveAllModified();
}

void CQVRMainFrame::CloseAllDocuments()
{
    if (m_docManager != nullptr) {
        m_docManager->CloseAllDocuments();
    }
}

// ---- Combos and recent documents ----

void CQVRMainFrame::OnComboValue(int value, int commandId)
{
    int message = 0;
    // Turns the combo's id into the view message that carries its value; other ids are ignored.
    switch (commandId) {
        case kComboZoom:
            message = CQuorvinReaderView::kMsgZoom;
            break;
        case kComboShowLevel:
            message = CQuorvinReaderView::kMsgShowLevel;
            break;
        case kComboGroups:
            message = CQuorvinReaderView::kMsgGroup;
            break;
        default:
            return;
    }
    CQVRChildFrame* frame = GetActiveChildFrame();
    auto* view =
        frame != nullptr ? dynamic_cast<CQuorvinReaderView*>(frame->GetActiveView()) : nullptr;
    if (view == nullptr) {
        return;
    }
    // The message is delivered from the event loop, after the combo's handler has returned. The
    // guarded pointer reads null if the view was destroyed meanwhile.
    QPointer<CQuorvinReaderView> target(view);
    QMetaObject::invokeMethod(
        view,
        [target, message, value] {
            if (target) {
                target->OnViewMessage(message, value);
            }
        },
        Qt::QueuedConnection);
}

int CQVRMainFrame::GetRecentCount() const
{
    // The application object doubles as the options store when this cast succeeds; otherwise the
    // list counts as empty.
    auto* options = dynamic_cast<CReaderOptions*>(m_app);
    return options != nullptr ? options->m_recentListCount : 0;
}

void CQVRMainFrame::GetRecentItem(int index, QString& text) const
{
    auto* options = dynamic_cast<CReaderOptions*>(m_app);
    if (options == nullptr || index < 0 || index > GetRecentCount() ||
        index >= options->GetRecentFiles().size()) {
        return;
    }
    text = options->GetRecentFiles().at(index);
}

// GetRecentItem leaves the text alone when it has no entry, so an empty path means there is
// nothing to open.
void CQVRMainFrame::OpenRecentItem(int index)
{
    QString path;
    GetRecentItem(index, path);
    auto* app = dynamic_cast<CQuorvinReaderApp*>(m_app);
    if (!path.isEmpty() && app != nullptr) {
        app->OpenDocumentFile(path);
    }
}

// ---- Dynamic lists ----

void CQVRMainFrame::OnToolkitMenuMessage(QMenu* popup)
{
    if (popup == nullptr) {
        return;
    }
    CMainFrameBase::OnToolkitMenuMessage(popup);
    CQVView* view = GetActiveChartView();
    if (QAction* placeholder = FindCommand(popup, GetDynamicId(kKindToolbarPlaceholder))) {
        FillToolbarList(popup, placeholder);
        return;
    }
    // At most one list is filled per opening. Charts and groups need a project behind the view,
    // groups also a current chart; when a condition fails the placeholder stays in the popup.
    if (QAction* placeholder = FindCommand(popup, GetDynamicId(kKindChartPlaceholder));
        placeholder != nullptr && view != nullptr && ProjectOfView(view) != nullptr) {
        FillChartList(popup, placeholder, view);
    } else if (QAction* placeholder = FindCommand(popup, GetDynamicId(kKindGroupPlaceholder));
               placeholder != nullptr && view != nullptr && ProjectOfView(view) != nullptr &&
               view->GetChartObject() != nullptr) {
        FillGroupList(popup, placeholder, view);
    } else if (QAction* placeholder = FindCommand(popup, GetDynamicId(kKindLevelPlaceholder));
               placeholder != nullptr && view != nullptr) {
        FillLevelList(popup, placeholder, view);
    }
}

void CQVRMainFrame::FillToolbarList(QMenu* popup, QAction* placeholder)
{
    popup->removeAction(placeholder);
    delete placeholder;
    std::vector<QToolBar*> bars;
    m_palettes->CollectToolbars(bars);
    for (QToolBar* bar : bars) {
        // The bar owns this action and Qt ties it to the bar's visibility, so it needs neither id
        // nor handler here.
        QAction* action = bar->toggleViewAction();
        popup->addAction(action);
    }
}

void CQVRMainFrame::FillChartList(QMenu* popup, QAction* placeholder, CQVView* view)
{
    // The place is noted before the placeholder goes. In X, placeholder, Y it is 1, which names Y
    // after the removal, so new items go before Y; with nothing behind it, before is null and
    // items are appended.
    const int position = int(popup->actions().indexOf(placeholder));
    popup->removeAction(placeholder);
    delete placeholder;
    // Old ids must not lead to charts of the previous list.
    m_chartCommands.clear();
    XChart* shown = view->GetChartObject();
    QAction* before = position < popup->actions().size() ? popup->actions().at(position) : nullptr;
    // An action group is exclusive by default, so only one chart can carry the mark.
    auto* group = new QActionGroup(popup);
    int id = GetDynamicId(kKindFirstChart);
    XPtr<XIterator> scenarios;
    ProjectOfView(view)->GetScenarios(&scenarios);
    XPtr<XObj> item;
    // Ids run on across scenarios: if the first one fills three, the next scenario starts at the
    // first id plus 3. Both loops stop once the range for chart items is used up.
    while (scenarios && scenarios->Next(item) && id <= kLastChartItem) {
        auto* scenario = dynamic_cast<XChScenario*>(item.Get());
        if (scenario == nullptr) {
            continue;
        }
        XPtr<XIterator> charts;
        scenario->GetCharts(charts);
        XPtr<XObj> entry;
        while (charts && charts->Next(entry) && id <= kLastChartItem) {
            auto* chart = dynamic_cast<XChart*>(entry.Get());
            if (chart == nullptr) {
                continue;
            }
            auto* action = new QAction(GetInterfaceObjectName(chart), popup);
            action->setData(id);
            action->setCheckable(true);
            action->setChecked(shown != nullptr && chart == shown);
            group->addAction(action);
            popup->insertAction(before, action);
            m_chartCommands[id] = chart;
            ++id;
        }
    }
}

void CQVRMainFrame::FillGroupList(QMenu* popup, QAction* placeholder, CQVView* view)
{
    const int position = int(popup->actions().indexOf(placeholder));
    popup->removeAction(placeholder);
    delete placeholder;
    XPtr<XChExpGroup> currentGroup;
    // The returned id counts only when a group came back with it; -1 stands for none.
    const int32_t current = view->GetChartObject()->GetRefGroup(currentGroup);
    const int currentId = currentGroup ? current : -1;
    m_groupCommands.clear();
    QAction* before = position < popup->actions().size() ? popup->actions().at(position) : nullptr;
    auto* radio = new QActionGroup(popup);
    int id = GetDynamicId(kKindFirstGroup);
    XPtr<XIterator> groups;
    ProjectOfView(view)->GetRefGroups(&groups);
    XPtr<XObj> item;
    while (groups && groups->Next(item) && id <= kLastGroupItem) {
        auto* group = dynamic_cast<XChExpGroup*>(item.Get());
        CDataUnknown* data = item ? item->AsDataObject() : nullptr;
        // Groups without the style flag are left out and take no id, so the ids of the listed ones
        // stay consecutive.
        if (group == nullptr || data == nullptr || !GetExpGroupStyleFlag(*data)) {
            continue;
        }
        auto* action = new QAction(GetInterfaceObjectName(group), popup);
        action->setData(id);
        action->setCheckable(true);
        action->setChecked(group->GetId() == currentId);
        radio->addAction(action);
        popup->insertAction(before, action);
        // Keeps the group's own id, which OnGroupListCommand hands to ApplyGroup.
        m_groupCommands[id] = group->GetId();
        ++id;
    }
}

void CQVRMainFrame::FillLevelList(QMenu* popup, QAction* placeholder, CQVView* view)
{
    CQVChart* scene = view->GetChart();
    int count = 0;
    const int shown = scene != nullptr ? scene->GetLevelInfo(count) : -1;
    // With 20 levels the popup lists 1 to 16 and keeps its remaining items, the separator and
    // Select Levels, below them. With 5 levels every starting item goes and just 1 to 5 are
    // listed.
    if (count > kMaxListedLevels) {
        count = kMaxListedLevels;
        popup->removeAction(placeholder);
        delete placeholder;
    } else {
        // actions() returns its own list, so removing from the popup does not disturb the loop.
        for (QAction* action : popup->actions()) {
            popup->removeAction(action);
            // An action that opens a sub-menu belongs to that menu and is only taken out.
            if (action->menu() == nullptr) {
                delete action;
            }
        }
    }
    const QList<QAction*> rest = popup->actions();
    QAction* before = rest.isEmpty() ? nullptr : rest.front();
    const int first = GetDynamicId(kKindFirstLevel);
    for (int j = 1; j <= count; ++j) {
        auto* action = new QAction(QString::number(j), popup);
        // Level 1 takes the first id and level 16 the first plus 15; the levels handler looks
        // these ids up among the view's commands.
        action->setData(first + j - 1);
        action->setCheckable(true);
        action->setChecked(j == shown);
        popup->insertAction(before, action);
    }
}

void CQVRMainFrame::FillShowMenu(QMenu* popup)
{
    // clear() deletes only actions the popup owns, so the document's actions outlast it and are
    // added anew.
    popup->clear();
    CQVRChildFrame* frame = GetActiveChildFrame();
    CQuorvinReaderDoc* document = frame != nullptr ? frame->GetDocument() : nullptr;
    if (document == nullptr) {
        return;
    }
    document->UpdateShowActions();
    for (QAction* action : document->GetShowActions()) {
        popup->addAction(action);
    }
}

void CQVRMainFrame::OnChartListCommand(int commandId)
{
    const auto it = m_chartCommands.find(commandId);
    CQVRChildFrame* frame = GetActiveChildFrame();
    if (it == m_chartCommands.end() || frame == nullptr) {
        return;
    }
    frame->ActivateChartPage(it->second);
}

void CQVRMainFrame::OnGroupListCommand(int commandId)
{
    const auto it = m_groupCommands.find(commandId);
    auto* view = dynamic_cast<CQuorvinReaderView*>(GetActiveChartView());
    if (it == m_groupCommands.end() || view == nullptr) {
        return;
    }
    view->ApplyGroup(it->second);
}

// ---- Timer ----

void CQVRMainFrame::OnTimer()
{
    // The buttons follow the commands' state at the pace of the timer, as menus do when opened.
    RefreshRibbonStates();
    if (m_docManager == nullptr) {
        return;
    }
    for (CQuorvinReaderDoc* document : m_docManager->GetDocuments()) {
        CProject* project = document->GetProject();
        // Just the projects with downloads outstanding get the empty command; the commit scope
        // ends with each pass, before the next document's turn.
        if (project == nullptr || !project->HasPendingDownloads()) {
            continue;
        }
        CCommitScope scope(project);
        project->ExecuteCommand(XCommand(kCmdEmpty));
    }
}

// ---- Combo holders ----

void CQVRMainFrame::CreateDataHolders(std::shared_ptr<nmQVUI::ToolBar::CDataHoldersMap> holders,
                                      nmQVUI::ToolBar::IComboRedrawSite* site)
{
    using nmQVUI::ToolBar::CDataHoldersMap;
    m_holders = std::move(holders);
    if (!m_holders) {
        return;
    }
    // These ids are the ones OnComboValue dispatches on and UpdateComboHolders looks up, so the
    // three places must agree.
    m_holders->CreateHolder(site, CDataHoldersMap::kKindScale, kComboZoom);
    m_holders->CreateHolder(site, CDataHoldersMap::kKindLevel, kComboShowLevel);
    m_holders->CreateHolder(site, CDataHoldersMap::kKindGroups, kComboGroups);
    if (m_holderTimer == nullptr) {
        // The boxes follow the view between events, as command updates do at idle time.
        m_holderTimer = new QTimer(this);
        m_holderTimer->setInterval(kHolderUpdateMs);
        QObject::connect(m_holderTimer, &QTimer::timeout, this, [this] { UpdateComboHolders(); });
        m_holderTimer->start();
    }
    UpdateComboHolders();
}

void CQVRMainFrame::UpdateComboHolders()
{
    if (!m_holders) {
        return;
    }
    CQVView* view = GetActiveChartView();
    // Without a view the zoom and level boxes keep their last content.
    if (auto* zoom =
            dynamic_cast<nmQVUI::ToolBar::CScaleHolderEx*>(m_holders->FindHolder(kComboZoom).get());
        zoom != nullptr && view != nullptr) {
        zoom->UpdateScales(view->GetMinScale(), view->GetMaxScale(), view->GetScale());
    }
    if (auto* levels = dynamic_cast<nmQVUI::ToolBar::CLevelHolder*>(
            m_holders->FindHolder(kComboShowLevel).get());
        levels != nullptr && view != nullptr && view->GetChart() != nullptr) {
        int count = 0;
        const int shown = view->GetChart()->GetLevelInfo(count);
        levels->UpdateLevels(shown, count);
    }
    if (auto* groups = dynamic_cast<nmQVUI::ToolBar::CGroupsHolder*>(
            m_holders->FindHolder(kComboGroups).get())) {
        // The group box is told even without a view; it then gets null for the chart.
        groups->OnActiveChartChanged(view != nullptr ? view->GetChartObject() : nullptr);
    }
}

// ---- Ribbon ----

void CQVRMainFrame::CreateRibbon()
{
    // The ribbon is built once; later calls change nothing.
    if (m_ribbon != nullptr) {
        return;
    }
    nmQVUI::Ribbons::CQRRibbonProvider provider(this);
    std::unique_ptr<nmQVUI::Ribbons::CRibbonBar> bar =
        nmQVUI::Ribbons::BuildRibbonBar(provider, GetAppliedUiStyle(), nullptr);
    for (const int excluded :
         {kToolbarPlaceholder, kChartPlaceholder, kGroupPlaceholder, kLevelPlaceholder}) {
        bar->AddExcludedCommand(excluded);
    }
    // Only an observing pointer: addWidget below hands the bar to the tool bar.
    m_ribbon = bar.get();
    auto* host = new QToolBar(this);
    // QMainWindow tells tool bars apart by object name when it saves and restores their layout.
    host->setObjectName(QStringLiteral("ribbonHost"));
    host->setMovable(false);
    host->setFloatable(false);
    // Keeps the ribbon out of the main window's context menu, so it cannot be hidden from there.
    host->toggleViewAction()->setVisible(false);
    host->addWidget(bar.release());
    addToolBar(Qt::TopToolBarArea, host);
    // The map is copied into the argument and moved back into m_holders; the ribbon has to exist
    // first because it is the holders' redraw site.
    CreateDataHolders(m_holders, m_ribbon);
}

void CQVRMainFrame::OnRibbonCommand(int commandId)
{
    m_lastRibbonCommand = commandId;
    RunCommand(commandId);
    // Done at once, so buttons do not wait for the next timer tick.
    RefreshRibbonStates();
}

QAction* CQVRMainFrame::GetOwnCommand(int commandId) const
{
    // Only the frame's own actions: every chart view holds actions of the same names.
    return findChild<QAction*>(QStringLiteral("command%1").arg(commandId),
                               Qt::FindDirectChildrenOnly);
}

// The first taker ends the search. True means the id was recognised, even if its action was
// disabled and did nothing, so a disabled view command does not fall through to the frame's action
// of the same id.
bool CQVRMainFrame::RunCommand(int commandId)
{
    if (m_palettes->RouteCommand(commandId)) {
        return true;
    }
    if (auto* reader = dynamic_cast<CQuorvinReaderView*>(GetActiveChartView())) {
        if (QAction* action = reader->GetCommands().Get(commandId)) {
            reader->GetCommands().UpdateCommands(true);
            if (action->isEnabled()) {
                action->trigger();
            }
            return true;
        }
    }
    if (QAction* action = GetOwnCommand(commandId)) {
        if (action->isEnabled()) {
            action->trigger();
        }
        return true;
    }
    return false;
}

// Asks in the same order as RunCommand. On false the two outputs are untouched, and some branches
// set just one of them, so the caller must pass in starting values.
bool CQVRMainFrame::UpdateCommandState(int commandId, bool& enabled, bool& checked)
{
    SCommandState state;
    if (m_palettes->RouteCmdMsg(commandId, state)) {
        enabled = state.enabled;
        checked = state.checked;
        return true;
    }
    const bool childActive = GetActiveChildFrame() != nullptr;
    if (auto* reader = dynamic_cast<CQuorvinReaderView*>(GetActiveChartView())) {
        if (QAction* action = reader->GetCommands().Get(commandId)) {
            reader->GetCommands().UpdateCommands(true);
            enabled = action->isEnabled();
            checked = action->isChecked();
            return true;
        }
    }
    if (!childActive) {
        // Without a document window the view's mode commands show no mode.
        for (const int id : kModeCommandsUncheckedWithoutWindow) {
            if (id == commandId) {
                checked = false;
                return true;
            }
        }
    }
    if (commandId == kCmdSwitchWindow) {
        enabled = childActive;
        return true;
    }
    if (QAction* action = GetOwnCommand(commandId)) {
        enabled = action->isEnabled();
        checked = action->isChecked();
        return true;
    }
    return false;
}

// Does nothing before CreateRibbon has run, so window activation and the timer may call it early.
void CQVRMainFrame::RefreshRibbonStates()
{
    if (m_ribbon == nullptr) {
        return;
    }
    m_ribbon->RefreshCommandStates([this](int commandId, bool& enabled, bool& checked) {
        return UpdateCommandState(commandId, enabled, checked);
    });
}

void CQVRMainFrame::OnDocumentWindowButton(int button)
{
    // Goes by the area's own active window, without the remembered frame used elsewhere.
    QMdiSubWindow* window = GetMdiArea() != nullptr ? GetMdiArea()->activeSubWindow() : nullptr;
    if (window == nullptr) {
        return;
    }
    switch (button) {
        case kMinimize:
            window->showMinimized();
            break;
        case kRestore:
            window->showNormal();
            break;
        case kClose:
            // For a document frame this runs its closeEvent, which closes the document behind it.
            window->close();
            break;
        default:
            break;
    }
}

// ---- Hand-over ----

int CQVRMainFrame::ProcessForeignCommandLine(const QStringList& arguments)
{
    CParamParser parsed;
    if (parsed.Parse(arguments, true) != CParamParser::kParseOk || parsed.m_mode != kModeOpen) {
        return 0;
    }
    // Only an existing regular chart file is opened, under its canonical name.
    const QFileInfo info(parsed.fileName);
    // The canonical path is empty for a file that does not exist and has links resolved, so the
    // extension test judges the target and not the link's name.
    const QString path = info.canonicalFilePath();
    if (path.isEmpty() || !info.isFile() ||
        !IsChartFileExtensionType(FileTypeFromExtension(path))) {
        return 0;
    }
    // Restored only after the checks, so a command line refused above leaves the window as it was.
    if (isMinimized()) {
        showNormal();
    }
    auto* app = dynamic_cast<CQuorvinReaderApp*>(m_app);
    if (app == nullptr) {
        return 0;
    }
    app->OpenDocumentFile(path);
    // Says the path was passed on, not that the document opened.
    return 1;
}

}  // namespace ywx
