/*
 * Creates the panels of a frame window, each in a holder bar of its own, then shows, hides,
 * arranges and destroys them. CreatePalettes has to run first: it fills m_bars, the map from panel
 * id to bar that the lookups use, and installs the event filter that opens the Panels menu.
 * Commands are routed to the panel whose bar holds the keyboard focus. A map entry can outlast its
 * panel or hold a null bar, so loops test both before they call a panel.
 */
#include "ui/panels/CPaletteManager.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMainWindow>
#include <QMenu>
#include <QTabBar>
#include <QToolBar>
#include <algorithm>
#include <iterator>

#include "ui/panels/IPaletteDockSite.h"

namespace nmQVUI {

using ywx::CQVPalette;

namespace {

// The Panels menu: command, text and panel, in menu order.
struct SPanelToggle {
    int commandId;
    const char* text;
    int paletteId;
};
// BuildPanelsMenu walks this table, so a new row is enough for a new entry. Find by Photo has no
// row, which keeps it out of this menu.
constexpr SPanelToggle kPanelToggles[] = {
    {32816, "&Welcome", CQVPalette::kWelcome},      {32811, "&Directory", CQVPalette::kDirectory},
    {32812, "&Profile", CQVPalette::kProfile},      {32814, "&Reports", CQVPalette::kReports},
    {32810, "&Sub-charts", CQVPalette::kSubCharts}, {32899, "Sear&ch", CQVPalette::kSearch},
    {32910, "&Comments", CQVPalette::kComments},    {32912, "&Tree", CQVPalette::kTree},
    {32926, "Summary", CQVPalette::kSummary},
};

// Any side not listed, the right one included, maps to the right area.
Qt::DockWidgetArea AreaOfSide(int side)
{
    switch (side) {
        case CPaletteManager::kSideLeft:
            return Qt::LeftDockWidgetArea;
        case CPaletteManager::kSideTop:
            return Qt::TopDockWidgetArea;
        case CPaletteManager::kSideBottom:
            return Qt::BottomDockWidgetArea;
        default:
            return Qt::RightDockWidgetArea;
    }
}

// Left and right areas are sized by width, top and bottom ones by height.
Qt::Orientation SizeOrientation(Qt::DockWidgetArea area)
{
    return area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea ? Qt::Horizontal
                                                                             : Qt::Vertical;
}

}  // namespace

// Releases the panels still attached. The bars are not deleted here, since the frame is their Qt
// parent.
CPaletteManager::~CPaletteManager()
{
    if (m_frame) {
        m_frame->removeEventFilter(this);
    }
    for (auto& [id, bar] : m_bars) {
        if (bar) {
            if (CQVPalette* palette = bar->GetPalette()) {
                palette->Release();
            }
        }
    }
}

// Describes eight panels tabbed together, a hidden floating Find by Photo, and a hidden Comments
// bar 200 pixels high at the bottom. The first entry of a group is its lead, and CreatePalettes
// takes the lead's visibility from the group, not from the entry.
std::vector<SPaletteGroup> CPaletteManager::FrameLayout()
{
    SPaletteGroup right;
    right.entries = {{CQVPalette::kWelcome, true},    {CQVPalette::kDirectory, false},
                     {CQVPalette::kProfile, false},   {CQVPalette::kReports, false},
                     {CQVPalette::kSubCharts, false}, {CQVPalette::kSearch, false},
                     {CQVPalette::kTree, false},      {CQVPalette::kSummary, false}};
    SPaletteGroup photo;
    photo.entries = {{CQVPalette::kFindByPhoto, true}};
    photo.visible = false;
    photo.docked = false;
    photo.side = kSideLeft;
    SPaletteGroup comments;
    comments.entries = {{CQVPalette::kComments, true}};
    comments.visible = false;
    comments.side = kSideBottom;
    comments.dockedSize = 200;
    return {right, photo, comments};
}

QMainWindow* CPaletteManager::Frame() const
{
    return m_frame;
}

CPaletteHolderBar* CPaletteManager::MakeBar(QMainWindow* frame)
{
    // Ids follow the order of creation and become the object names by which a saved layout finds
    // its bars. Reordering the groups or entries therefore makes an old layout apply to different
    // panels.
    auto* bar = new CPaletteHolderBar(m_nextBarId++, frame);
    bar->setAllowedAreas(Qt::AllDockWidgetAreas);
    return bar;
}

// Enters the bar in m_bars only once its panel exists. On failure the bar is still unregistered
// and the caller deletes it.
bool CPaletteManager::MakePalette(CPaletteHolderBar* bar, int paletteId, bool shown)
{
    CQVPalette* palette = m_dockSite->CreatePalette(paletteId, this, bar);
    if (!palette) {
        return false;
    }
    bar->AttachPalette(palette, shown);
    m_bars[paletteId] = bar;
    if (paletteId == CQVPalette::kReports) {
        m_reportsBarId = bar->GetControlId();
    } else if (paletteId == CQVPalette::kSummary) {
        m_summaryBarId = bar->GetControlId();
    }
    bar->SetFloatingSize(palette->GetDefaultSize().expandedTo(palette->GetMinSize()));
    return true;
}

// Returns 0 when each group was made and -1 without a frame or at the first panel that fails. Bars
// finished before a failure stay in the frame and in m_bars.
int CPaletteManager::CreatePalettes(const std::vector<SPaletteGroup>& groups)
{
    QMainWindow* frame = m_dockSite ? m_dockSite->GetDockFrame() : nullptr;
    if (!frame) {
        return -1;
    }
    // The event filter follows the frame: another frame moves it, the same frame keeps it.
    if (m_frame != frame) {
        if (m_frame) {
            m_frame->removeEventFilter(this);
        }
        m_frame = frame;
        frame->installEventFilter(this);
    }
    for (const SPaletteGroup& group : groups) {
        if (group.entries.empty()) {
            continue;
        }
        const Qt::DockWidgetArea area = AreaOfSide(group.side);
        CPaletteHolderBar* lead = MakeBar(frame);
        frame->addDockWidget(area, lead);
        if (!MakePalette(lead, group.entries.front().paletteId, group.visible)) {
            delete lead;
            return -1;
        }
        lead->SetDockedSize(group.dockedSize, SizeOrientation(area));
        if (group.docked) {
            frame->resizeDocks({lead}, {group.dockedSize}, SizeOrientation(area));
        } else {
            lead->setFloating(true);
            const QSize floating = lead->GetFloatingSize();
            const QWidget* reference = group.reference ? group.reference : frame;
            const QRect rect = reference->frameGeometry();
            const int x = (rect.width() - floating.width() / 2) / 2;
            const int y = (rect.height() - floating.height() / 2) / 2;
            lead->resize(floating);
            // Placed over the reference window wherever it stands on the screen.
            lead->move(rect.topLeft() + QPoint(x, y));
        }
        lead->setVisible(group.visible);
        for (auto it = std::next(group.entries.begin()); it != group.entries.end(); ++it) {
            CPaletteHolderBar* bar = MakeBar(frame);
            bar->SetDockedSize(group.dockedSize, SizeOrientation(area));
            frame->addDockWidget(area, bar);
            // The lead is already in the frame at this point, so each further bar can join it as a
            // tab.
            frame->tabifyDockWidget(lead, bar);
            if (!MakePalette(bar, it->paletteId, it->visible)) {
                delete bar;
                return -1;
            }
            bar->setVisible(it->visible);
        }
        // The other tabs were added after the lead, so it is brought to the front once the group
        // is complete.
        if (group.docked && group.entries.size() > 1) {
            lead->raise();
        }
    }
    return 0;
}

CQVPalette* CPaletteManager::GetPalette(int paletteId) const
{
    CPaletteHolderBar* bar = FindBar(paletteId);
    return bar ? bar->GetPalette() : nullptr;
}

// Null means that the id has no entry or that the entry's bar pointer is null.
CPaletteHolderBar* CPaletteManager::FindBar(int paletteId) const
{
    auto it = m_bars.find(paletteId);
    return it != m_bars.end() ? it->second.data() : nullptr;
}

void CPaletteManager::ShowPalette(int paletteId, bool /*delay*/)
{
    CPaletteHolderBar* bar = FindBar(paletteId);
    if (!bar) {
        return;
    }
    bar->show();
    bar->raise();
    // Focus goes to the panel's window, or to the bar if it holds none. FocusedBar then finds this
    // bar, so commands reach the panel just shown.
    QWidget* target = bar->widget() ? bar->widget() : bar;
    target->setFocus(Qt::OtherFocusReason);
}

void CPaletteManager::HidePalette(int paletteId)
{
    if (CPaletteHolderBar* bar = FindBar(paletteId)) {
        bar->hide();
    }
}

void CPaletteManager::TogglePalette(int paletteId)
{
    if (CPaletteHolderBar* bar = FindBar(paletteId)) {
        // isHidden reports an explicit hide only. A bar behind another tab therefore counts as
        // shown, and toggling hides it instead of raising it.
        bar->setVisible(bar->isHidden());
    }
}

// Finds the frame's tab bar that carries the bar and the position of its tab. A bar without a tab
// gives null and an index of -1.
QTabBar* CPaletteManager::TabOf(const CPaletteHolderBar* bar, int& index) const
{
    index = -1;
    if (!m_frame || !bar) {
        return nullptr;
    }
    // The frame's tab bars name each tab's dock widget in the tab's data.
    const auto key = reinterpret_cast<quintptr>(static_cast<const QDockWidget*>(bar));
    // Dock tab bars are direct children of the frame; the restriction keeps out tab bars that
    // panels have inside them.
    for (QTabBar* tabs : m_frame->findChildren<QTabBar*>(Qt::FindDirectChildrenOnly)) {
        for (int i = 0; i < tabs->count(); ++i) {
            if (tabs->tabData(i).value<quintptr>() == key) {
                index = i;
                return tabs;
            }
        }
    }
    return nullptr;
}

// Without checkTab, a bar behind another tab counts as visible. With it, the bar must also be the
// current tab, unless it has no tab or its tab bar is hidden.
bool CPaletteManager::IsPaletteVisible(int paletteId, bool checkTab) const
{
    CPaletteHolderBar* bar = FindBar(paletteId);
    if (!bar || bar->isHidden()) {
        return false;
    }
    if (!checkTab) {
        return true;
    }
    int index = -1;
    const QTabBar* tabs = TabOf(bar, index);
    return !tabs || tabs->isHidden() || tabs->currentIndex() == index;
}

QWidget* CPaletteManager::OnPaletteReleased(CQVPalette* palette)
{
    if (!palette) {
        return nullptr;
    }
    CPaletteHolderBar* bar = FindBar(palette->GetPaletteId());
    // The pointer comparison keeps a panel that merely shares the id from detaching the one the
    // bar really holds.
    if (!bar || bar->GetPalette() != palette) {
        return nullptr;
    }
    bar->DetachPalette();
    return bar;
}

// Starts from the bars and not from the frame, so a floating bar that contains the focus is found
// like a docked one.
CPaletteHolderBar* CPaletteManager::FocusedBar() const
{
    QWidget* focus = QApplication::focusWidget();
    if (!focus) {
        return nullptr;
    }
    for (const auto& [id, bar] : m_bars) {
        if (bar && (bar.data() == focus || bar->isAncestorOf(focus))) {
            return bar.data();
        }
    }
    return nullptr;
}

bool CPaletteManager::RouteCommand(int commandId)
{
    // Print and print preview are refused even while a panel has the focus, which leaves them to
    // the caller.
    if (commandId == kPrintCommand || commandId == kPrintPreviewCommand) {
        return false;
    }
    CPaletteHolderBar* bar = FocusedBar();
    CQVPalette* palette = bar ? bar->GetPalette() : nullptr;
    return palette && palette->OnPaletteCommand(commandId);
}

bool CPaletteManager::RouteCmdMsg(int commandId, ywx::SCommandState& state)
{
    // Has to exclude the same commands as RouteCommand, or a panel would set the state of a
    // command it never receives.
    if (commandId == kPrintCommand || commandId == kPrintPreviewCommand) {
        return false;
    }
    CPaletteHolderBar* bar = FocusedBar();
    CQVPalette* palette = bar ? bar->GetPalette() : nullptr;
    return palette && palette->OnUpdatePaletteCommand(commandId, state);
}

void CPaletteManager::OnFrameActivate(bool active)
{
    for (const auto& [id, bar] : m_bars) {
        if (bar && bar->GetPalette()) {
            bar->GetPalette()->OnFrameActivate(active);
        }
    }
}

void CPaletteManager::BuildPanelsMenu(QMenu& menu)
{
    for (const SPanelToggle& toggle : kPanelToggles) {
        QAction* action = menu.addAction(QString::fromUtf8(toggle.text));
        action->setData(toggle.commandId);
        action->setCheckable(true);
        // Passes false for checkTab so that the tick agrees with TogglePalette: a panel behind
        // another tab is ticked, and choosing it hides it.
        action->setChecked(IsPaletteVisible(toggle.paletteId, false));
        const int paletteId = toggle.paletteId;
        connect(action, &QAction::triggered, this, [this, paletteId] { TogglePalette(paletteId); });
    }
    menu.addSeparator();
}

void CPaletteManager::ExecPanelsMenu(QMenu& menu, const QPoint& globalPos)
{
    menu.exec(globalPos);
}

// Returns true after showing the Panels menu, which consumes the event and keeps the frame's own
// menu from opening too.
bool CPaletteManager::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_frame.data() || event->type() != QEvent::ContextMenu) {
        return QObject::eventFilter(watched, event);
    }
    // Over the tabs of a group or a dock area's free space the Panels menu shows; over a bar
    // or the document area the frame's own menu stays.
    auto* menuEvent = static_cast<QContextMenuEvent*>(event);
    QWidget* under = m_frame->childAt(menuEvent->pos());
    auto* tabs = qobject_cast<QTabBar*>(under);
    // The parent test tells the frame's dock tabs from a tab bar inside a panel. With nothing
    // under the pointer, it is over free space.
    const bool overTabs = tabs && tabs->parentWidget() == m_frame.data();
    if (!overTabs && under) {
        return QObject::eventFilter(watched, event);
    }
    // Remembered before the menu runs, because HideCurrentTab acts on this tab bar; free space
    // clears it.
    m_currentTabs = overTabs ? tabs : nullptr;
    QMenu menu(m_frame);
    BuildPanelsMenu(menu);
    ExecPanelsMenu(menu, menuEvent->globalPos());
    return true;
}

// With below set, stacks Sub-charts under Search in the right area; otherwise makes the two tabs
// of one group with Search in front. Does nothing unless both bars and the frame exist.
void CPaletteManager::ArrangeSearchAndSubcharts(bool below)
{
    CPaletteHolderBar* search = FindBar(CQVPalette::kSearch);
    CPaletteHolderBar* subCharts = FindBar(CQVPalette::kSubCharts);
    QMainWindow* frame = Frame();
    if (!search || !subCharts || !frame) {
        return;
    }
    if (below) {
        // A hidden bar is in no tab group: Search's group is known once it shows.
        search->show();
        const QList<QDockWidget*> searchTabs = frame->tabifiedDockWidgets(search);
        // Hides the other bars docked on the right, so that Search's tab group and Sub-charts
        // share the column alone. Floating bars and those tabbed with Search are left as they are.
        for (const auto& [id, bar] : m_bars) {
            if (!bar || bar == search || bar == subCharts || bar->isHidden() || bar->isFloating() ||
                searchTabs.contains(bar.data())) {
                continue;
            }
            if (frame->dockWidgetArea(bar) == Qt::RightDockWidgetArea) {
                bar->hide();
            }
        }
        if (search->isFloating() || frame->dockWidgetArea(search) != Qt::RightDockWidgetArea) {
            search->setFloating(false);
            frame->addDockWidget(Qt::RightDockWidgetArea, search);
        }
        // Out of any tab group, then below Search's group: a split beside a tab would only
        // add another tab.
        frame->removeDockWidget(subCharts);
        subCharts->setFloating(false);
        frame->addDockWidget(Qt::RightDockWidgetArea, subCharts, Qt::Vertical);
        // Needed because removeDockWidget also hides the bar it takes out.
        subCharts->show();
        search->raise();
        // The floor of 2 leaves each half at least one pixel. A height of 301 splits into 150 and
        // 151, so the odd pixel is not lost.
        const int height = std::max(search->height(), 2);
        frame->resizeDocks({search, subCharts}, {height / 2, height - height / 2}, Qt::Vertical);
        return;
    }
    // Already tabbed together: returning here keeps the tab the user has in front.
    if (!search->isHidden() && frame->tabifiedDockWidgets(search).contains(subCharts)) {
        return;
    }
    search->show();
    subCharts->show();
    frame->tabifyDockWidget(search, subCharts);
    search->raise();
}

void CPaletteManager::PostArrangeSearchAndSubcharts(bool below)
{
    // The queued call runs once control is back in the event loop. With this object as its
    // context, Qt drops the call if the manager is destroyed first.
    QMetaObject::invokeMethod(
        this, [this, below] { ArrangeSearchAndSubcharts(below); }, Qt::QueuedConnection);
}

// Appends to the list without clearing it. Hidden toolbars and those without a title are passed
// over.
void CPaletteManager::CollectToolbars(std::vector<QToolBar*>& out) const
{
    if (!m_frame) {
        return;
    }
    for (QToolBar* bar : m_frame->findChildren<QToolBar*>(Qt::FindDirectChildrenOnly)) {
        if (!bar->isHidden() && !bar->windowTitle().isEmpty()) {
            out.push_back(bar);
        }
    }
}

void CPaletteManager::DestroyPalettes()
{
    for (auto& [id, bar] : m_bars) {
        CQVPalette* palette = bar ? bar->GetPalette() : nullptr;
        if (!palette) {
            continue;
        }
        // Both answers are read before anything is deleted, since deleting the window may destroy
        // the panel as well.
        const bool selfDeleting = palette->IsSelfDeleting();
        QWidget* window = palette->GetWnd();
        // Most panels are their window: deleting it deletes the panel.
        const bool panelIsWindow = dynamic_cast<QWidget*>(palette) == window;
        // Detaching comes first, so that a hide caused by taking the window out is no longer
        // passed to the panel.
        bar->DetachPalette();
        bar->setWidget(nullptr);
        delete window;
        // A panel that deletes itself or is its own window is already dealt with, and deleting it
        // again would be a double delete. The emptied bar stays in m_bars.
        if (!selfDeleting && !panelIsWindow) {
            delete palette;
        }
    }
}

void CPaletteManager::HideAllExportCommands()
{
    for (const auto& [id, bar] : m_bars) {
        if (bar && bar->GetPalette()) {
            bar->GetPalette()->HideExportCommand();
        }
    }
}

void CPaletteManager::HideAllPrintCommands()
{
    for (const auto& [id, bar] : m_bars) {
        if (bar && bar->GetPalette()) {
            bar->GetPalette()->HidePrintCommands();
        }
    }
}

// Unlike ShowPalette, neither raises a bar nor moves the focus; ids without a bar are skipped.
void CPaletteManager::ShowPalettes(const std::vector<int>& paletteIds, bool show)
{
    for (int paletteId : paletteIds) {
        if (CPaletteHolderBar* bar = FindBar(paletteId)) {
            if (show) {
                bar->show();
            } else if (!bar->isHidden()) {
                bar->hide();
            }
        }
    }
}

// Works on the tab bar the Panels menu was last opened over, and matches its current tab to a bar
// by the same pointer key as TabOf.
void CPaletteManager::HideCurrentTab()
{
    if (!m_currentTabs || m_currentTabs->isHidden()) {
        return;
    }
    const quintptr key = m_currentTabs->tabData(m_currentTabs->currentIndex()).value<quintptr>();
    for (const auto& [id, bar] : m_bars) {
        if (bar && reinterpret_cast<quintptr>(static_cast<QDockWidget*>(bar.data())) == key) {
            bar->hide();
            return;
        }
    }
}

void CPaletteManager::HideReportsAndSummary()
{
    HidePalette(CQVPalette::kReports);
    HidePalette(CQVPalette::kSummary);
}

bool CPaletteManager::IsReportsOrSummaryBar(int controlId) const
{
    // An id of 0 never matches, even while a stored id is still 0.
    return controlId != 0 && (controlId == m_reportsBarId || controlId == m_summaryBarId);
}

QByteArray CPaletteManager::SaveLayout() const
{
    // The empty array given without a frame is one that RestoreLayout refuses.
    return m_frame ? m_frame->saveState() : QByteArray();
}

// Call it after CreatePalettes, because restoreState matches existing bars by object name. An
// empty or oversized state is refused before Qt reads it, and false also comes back when Qt cannot
// restore it.
bool CPaletteManager::RestoreLayout(const QByteArray& state)
{
    if (!m_frame || state.isEmpty() || state.size() > kMaxLayoutBytes) {
        return false;
    }
    return m_frame->restoreState(state);
}

}  // namespace nmQVUI
