/*
 * Shows a profile of the element selected in the active chart, with a list of the project's
 * profiles, a tool bar and a view chosen to suit the profile. Selection changes arrive in
 * OnViewNotify and model edits in OnProjectChanged; both lead to SetProject, SetProfileShown and
 * SetElement, which keep m_project, m_profile and m_element and hand them to m_currentView. While
 * the panel is hidden, a selection change just updates these members, and OnShowChanged applies
 * them later. Commands from the tool bar, the context menu and the link meet in OnPaletteCommand,
 * which first asks OnUpdatePaletteCommand whether they are enabled.
 */
#include "panels/profile/CProfilePanel.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPrinterInfo>
#include <QSignalBlocker>
#include <QTimer>

#include "boxes/CQVBox.h"
#include "core/CDataFactory.h"
#include "core/CProject.h"
#include "core/CUpdateInfo.h"
#include "core/TypeCodes.h"
#include "core/XChartApp.h"
#include "core/XCommand.h"
#include "core/XIterator.h"
#include "core/XUpdator.h"
#include "model/XChPerson.h"
#include "model/XChPosition.h"
#include "model/XChart.h"
#include "panels/common/ModelAccess.h"
#include "panels/info/IProfileControl.h"
#include "panels/profile/ProfileSelectionPick.h"
#include "reports/XChProfile.h"
#include "scene/CQVSelection.h"
#include "styles/CProfileStyle.h"
#include "ui/panels/CPanelLink.h"
#include "ui/panels/CQVPanelToolBar.h"
#include "ui/panels/PanelPictures.h"
#include "util/ObjectNames.h"
#include "util/StringTable.h"
#include "view/CQVView.h"
#include "view/ViewInterfaces.h"

namespace ywx {

namespace {

constexpr int32_t kAnyChangeKind = -1;
// Change flags of the shown element (or of the changed positions).
constexpr uint32_t kElementCreatedOrDeleted = 0x3;
// Two bits, 0x4 and 0x8; either one is enough to ask for the reload. The redraw mask below works
// the same way with 0x1000 and 0x2000.
constexpr uint32_t kElementReloadProfiles = 0xC;
constexpr uint32_t kElementRedraw = 0x3000;
// A chart flag: the objects the chart links to (its profile among them) changed.
constexpr uint32_t kChartLinksChanged = 0x8000;

// Whether the edit changed any object of the type.
bool HoldsChanges(XUpdator& update, int32_t typeCode)
{
    // A CUpdateInfo answers from the word it holds for the type. Any other updator is asked to
    // enumerate its changes of that type, whatever their kind.
    if (auto* collector = dynamic_cast<CUpdateInfo*>(&update)) {
        return collector->GetTypeWord(typeCode) != 0;
    }
    return update.Enumerate(kAnyChangeKind, typeCode, nullptr);
}

bool SameProject(XObj* object, CProject* project)
{
    // Both sides are compared as CDataUnknown pointers, the common base. Null matches nothing, not
    // even another null, and OnProjectChanged relies on that.
    return object && project && object->AsDataObject() == static_cast<CDataUnknown*>(project);
}

int32_t IdOf(XObj* object)
{
    // Gives -1 for an object without data, which GetDefaultProfileId reads as no profile.
    CDataUnknown* data = object ? object->AsDataObject() : nullptr;
    return data ? data->GetId() : -1;
}

bool ProfileOption(XChProfile* profile, uint32_t maskBit, uint32_t option)
{
    if (!profile) {
        return false;
    }
    // An option bit counts only together with its mask bit: a style that does not set the option
    // gives false, whatever the option bit says.
    CProfileStyle style(0);
    return profile->GetProfileStyle(style) && (style.mask & maskBit) &&
           (style.profileOptions & option);
}

// The element a box shows: its position or person; null for anything else.
XPtr<XObj> ElementOfBox(CQVBox* box)
{
    // The casts serve as tests of the type; the box's data object itself is returned.
    XObj* data = box ? box->GetData() : nullptr;
    if (XPtr<XChPosition>::Cast(data) || XPtr<XChPerson>::Cast(data)) {
        return XPtr<XObj>(data);
    }
    return {};
}

// Gives the text for both the tool bar and the context menu. Commands without a case of their own
// use their number as the id in the string table.
QString CommandText(int command)
{
    switch (command) {
        case CProfilePanel::kCmdPrint:
            return QObject::tr("&Print...");
        case CProfilePanel::kCmdPrintPreview:
            return QObject::tr("Print Pre&view");
        case CProfilePanel::kCmdCopy:
            return QObject::tr("&Copy");
        case CProfilePanel::kCmdSendToExcel:
            return QObject::tr("Send To E&xcel");
        default:
            return LoadResString(command);
    }
}

}  // namespace

// Keeps the panel from painting while a batch of changes runs; the outermost one repaints.
class CProfilePanel::CRedrawSuspension {
public:
    explicit CRedrawSuspension(CProfilePanel& panel) : m_panel(panel) { m_panel.SuspendRedraw(); }
    // Resuming in the destructor covers the early returns of OnViewNotify and OnProjectChanged,
    // which would otherwise leave the panel frozen.
    ~CRedrawSuspension() { m_panel.ResumeRedraw(); }
    CRedrawSuspension(const CRedrawSuspension&) = delete;
    CRedrawSuspension& operator=(const CRedrawSuspension&) = delete;

private:
    CProfilePanel& m_panel;
};

CProfilePanel::CProfilePanel(IPaletteManager* owner)
    : CQVPanelBaseWnd(false, kBackground), CQVPalette(owner)
{
}

CProfilePanel::~CProfilePanel()
{
    // The application object may already be gone when the panel is destroyed, so it is tested
    // before the filter is taken off.
    if (qApp) {
        qApp->removeEventFilter(this);
    }
    Detach();
    m_currentView = nullptr;
    Release();
}

void CProfilePanel::Detach()
{
    // Closing and destruction both come here, so the attachment is tested before it is undone.
    if (IsAttached()) {
        INotifyElement::Detach(nullptr);
    }
}

bool CProfilePanel::Create(XChartApp* app, QWidget* parent)
{
    m_app = app;
    setParent(parent);
    setWindowTitle(QStringLiteral("profilePanel"));
    auto* client = new QWidget(this);
    setCentralWidget(client);

    m_emptyLink = new CPanelLink(LoadResString(kStrNoProfiles), client);
    m_emptyLink->InitLook();
    // The reader offers no profile editor: the link only tells why the panel is empty.
    m_emptyLink->setEnabled(false);
    m_emptyLink->hide();
    connect(m_emptyLink, &QPushButton::clicked, this, [this] { OnPaletteCommand(kCmdLink); });

    m_toolBar = new CQVPanelToolBar(client);
    m_toolBar->SetBackgroundColor(CQVPanelToolBar::kDefaultBackground);
    // A 0 stands for a separator, both here and in what ToolBarCommands returns.
    const int commands[] = {kCmdPrint, kCmdPrintPreview, kCmdCopy, kCmdSendToExcel,
                            0,         kCmdPrevious,     kCmdNext};
    for (int command : commands) {
        AddToolButton(command);
    }

    m_combo = new QComboBox(client);
    m_combo->setObjectName(QStringLiteral("ProfileCombo"));
    m_combo->setEnabled(false);
    // The activated signal comes from a choice by the user, not from setCurrentIndex. The flag
    // additionally shuts out selections made by SelectComboIndex.
    connect(m_combo, &QComboBox::activated, this, [this](int) {
        if (!m_selectingCombo) {
            OnProfileChosen();
        }
    });

    // On failure the caller must delete the panel, as CreateProfilePanel does. Nothing has been
    // attached and no event filter installed at this point.
    if (!m_views.Create(client)) {
        return false;
    }
    LayOut();
    show();
    if (app) {
        Attach(app, false);
    }
    // Left and Right walk the boxes from anywhere in the panel, and a click ends the chart's
    // in-place editor first.
    qApp->installEventFilter(this);
    // No project is held yet, so this call does no more than lay out the panel.
    SetProject(nullptr);
    return true;
}

void CProfilePanel::AddToolButton(int command)
{
    if (command == 0) {
        m_toolBar->addSeparator();
        return;
    }
    m_toolBar->AddCommand(command, CommandText(command), [this](int id) { OnPaletteCommand(id); });
}

void CProfilePanel::SetToolButtonVisible(int command, bool visible)
{
    if (QAction* action = FindAction(command)) {
        action->setVisible(visible);
    }
}

QAction* CProfilePanel::FindAction(int command) const
{
    return m_toolBar ? m_toolBar->FindCommand(command) : nullptr;
}

std::vector<int> CProfilePanel::ToolBarCommands() const
{
    std::vector<int> commands;
    for (QAction* action : m_toolBar->actions()) {
        if (action->isVisible()) {
            commands.push_back(action->isSeparator() ? 0 : action->data().toInt());
        }
    }
    return commands;
}

// ---- Layout ----

void CProfilePanel::resizeEvent(QResizeEvent* event)
{
    CQVPanelBaseWnd::resizeEvent(event);
    LayOut();
}

void CProfilePanel::closeEvent(QCloseEvent* event)
{
    Detach();
    CQVPanelBaseWnd::closeEvent(event);
}

void CProfilePanel::LayOut()
{
    // A resize can arrive before Create has built the child widgets.
    if (!m_combo || !m_toolBar || !m_emptyLink) {
        return;
    }
    const int width = centralWidget() ? centralWidget()->width() : this->width();
    m_combo->setGeometry(0, 0, width, kComboHeight);
    // QRect::bottom is the last row inside the rectangle (top + height - 1), so the next widget
    // starts one below it.
    const int toolTop = m_combo->geometry().bottom() + 1;
    m_toolBar->setGeometry(0, toolTop, width, m_toolBar->sizeHint().height());
    m_emptyLink->CenterInRect(GetViewRect());
    if (!m_project) {
        m_emptyLink->hide();
    }
    if (m_currentView) {
        ShowView(m_profile != nullptr);
    }
}

QRect CProfilePanel::GetViewRect() const
{
    const QWidget* client = centralWidget();
    QRect rect = client ? client->rect() : this->rect();
    // The view begins below the tool bar, or below the combo box as long as there is no tool bar.
    const QWidget* above = m_toolBar ? static_cast<const QWidget*>(m_toolBar) : m_combo;
    if (above) {
        rect.setTop(above->geometry().bottom() + 1);
    }
    if (m_currentView) {
        const QSize preferred = m_currentView->GetPreferredSize();
        // The preferred height can only shrink the view. With 400 pixels of room, a preference of
        // 150 gives 150, while 0 or 500 leaves the full 400.
        if (preferred.height() >= 1 && preferred.height() < rect.height()) {
            rect.setHeight(preferred.height());
        }
    }
    return rect;
}

void CProfilePanel::ShowView(bool show)
{
    QWidget* window = m_currentView ? m_currentView->GetWindow() : nullptr;
    if (show) {
        // Also cancels a request still queued by PostLinkVisibility, which would otherwise put the
        // link on top of the view.
        m_linkWanted = false;
        m_emptyLink->hide();
        if (window) {
            window->setGeometry(GetViewRect());
            window->show();
        }
        return;
    }
    if (window) {
        window->hide();
    }
    // The link explains an empty panel only while there is a project; without one the panel stays
    // blank.
    PostLinkVisibility(m_project != nullptr);
}

void CProfilePanel::PostLinkVisibility(bool show)
{
    // Queued, and only the last request counts: a batch of changes moves the link once.
    m_linkWanted = show;
    if (m_linkPosted) {
        return;
    }
    m_linkPosted = true;
    // The panel is the timer's context object, so the queued call is dropped if the panel is
    // destroyed before it runs.
    QTimer::singleShot(0, this, [this] { ApplyLinkVisibility(); });
}

void CProfilePanel::ApplyLinkVisibility()
{
    m_linkPosted = false;
    // The project is tested again because it may have been released since the request was posted.
    if (!m_linkWanted || !m_project) {
        m_emptyLink->hide();
        return;
    }
    m_emptyLink->CenterInRect(GetViewRect());
    m_emptyLink->show();
}

void CProfilePanel::MoveFocusToView()
{
    QWidget* focus = QApplication::focusWidget();
    QWidget* window = m_currentView ? m_currentView->GetWindow() : nullptr;
    // Focus moves only if it already lies in this panel; a change of profile must not take it from
    // the chart or another window.
    if (window && window->isVisible() && focus && (focus == this || isAncestorOf(focus))) {
        window->setFocus();
    }
}

void CProfilePanel::SuspendRedraw()
{
    // Suspensions nest. With two open, the count goes 0, 1, 2, 1, 0: painting stops at the first
    // step up and resumes at the last step down.
    if (m_redrawLock++ == 0) {
        setUpdatesEnabled(false);
    }
}

void CProfilePanel::ResumeRedraw()
{
    if (--m_redrawLock == 0) {
        setUpdatesEnabled(true);
        update();
    }
}

// ---- State ----

void CProfilePanel::SetProject(CProject* project)
{
    // Leaving a project clears the element first, with force so that SetElement does not pick a
    // new one from the selection. The project is released before SetProfileShown(nullptr), so the
    // view receives a null context and the link is not requested. Passing the current project
    // skips this block and just reads the list and the chart's profile again, which callers use as
    // a reload.
    if (project != m_project.Get()) {
        SetElement(nullptr, true);
        m_project.ResetObjectPtr();
        SetProfileShown(nullptr);
        RefillCombo();
    }
    if (!project) {
        LayOut();
        return;
    }
    m_project = XPtr<CProject>(project);
    RefillCombo();
    XPtr<XChProfile> profile;
    // If the active chart names no profile, the search is skipped and SetProfileShown gets null,
    // which hides the view.
    int32_t id = -1;
    if (GetDefaultProfileId(id)) {
        project->FindProfile(id, &profile);
    }
    SetProfileShown(profile.Get());
    if (m_currentView) {
        m_currentView->SetApp(m_app);
        m_currentView->SetContext(project);
    }
}

// The default is the profile linked to the active chart. False, with id at -1, means there is no
// active chart or it has no profile.
bool CProfilePanel::GetDefaultProfileId(int32_t& id)
{
    id = -1;
    CQVView* view = m_app ? m_app->GetActiveChartView() : nullptr;
    XChart* chart = view ? view->GetChartObject() : nullptr;
    if (!chart) {
        return false;
    }
    XPtr<XChProfile> profile;
    chart->GetProfile(profile);
    id = IdOf(profile.Get());
    return id >= 0;
}

void CProfilePanel::SetProfileShown(XChProfile* profile)
{
    // The current view is told while m_profile and its own contents are still the old ones.
    if (m_currentView) {
        m_currentView->OnBeforeProfileChange();
    }
    m_profile = XPtr<XChProfile>(profile);
    SelectComboEntry(profile);
    IProfileControl* next = m_views.ViewFor(profile);
    if (next != m_currentView) {
        // The outgoing view is hidden and then emptied, so it does not go on holding the profile,
        // element and project it showed.
        if (m_currentView) {
            if (QWidget* window = m_currentView->GetWindow()) {
                window->hide();
            }
            m_currentView->SetProfile(nullptr);
            m_currentView->SetItem(nullptr);
            m_currentView->SetContext(nullptr);
        }
        m_currentView = next;
        if (m_currentView) {
            if (QWidget* window = m_currentView->GetWindow()) {
                window->show();
            }
        }
    }
    if (m_currentView) {
        OnThemeChanged();
        // Setting the same element again is needed because the new profile may differ in its
        // follow-selection option, on which SetElement bases its choice.
        SetElement(m_element.Get(), false);
        m_currentView->SetProfile(profile);
        m_currentView->SetApp(m_app);
        m_currentView->SetContext(m_project.Get());
    }
    ShowView(m_profile != nullptr);
}

void CProfilePanel::SetElement(XObj* element, bool force)
{
    const bool follow = ProfileOption(m_profile.Get(), CProfileStyle::kMaskOption4,
                                      CProfileStyle::kOptionFollowSelection);
    // Callers pass the pointer held by m_element itself, so a second reference is taken here
    // before that member is replaced.
    XPtr<XObj> shown(element);
    // There are three cases. With no element, no force and a profile that follows the selection,
    // one is picked from the selection and marked as picked. A picked element is dropped once the
    // profile no longer follows. Otherwise the element is shown as given, null included.
    if (!element && !force && follow) {
        shown = XPtr<XObj>(PickSelectedProfileElement(m_app).Get());
        m_elementPicked = true;
    } else if (element && m_elementPicked && !follow) {
        shown.ResetObjectPtr();
        m_elementPicked = false;
    } else {
        m_elementPicked = false;
    }
    if (m_currentView) {
        m_currentView->SetItem(shown.Get());
    }
    m_element = shown;
    ShowView(m_profile && m_currentView);
}

// ---- The profile list ----

void CProfilePanel::RefillCombo()
{
    if (!m_combo) {
        return;
    }
    {
        // Signals are blocked so that emptying the list is not taken for a choice of profile.
        const QSignalBlocker blocker(m_combo);
        m_combo->clear();
    }
    int32_t defaultId = -1;
    GetDefaultProfileId(defaultId);
    if (!m_project) {
        // The list has just been cleared, so without a project the combo box ends up disabled.
        m_combo->setEnabled(m_combo->count() > 0);
        return;
    }
    // Stays -1, meaning no entry, when the chart has a profile that is not in the list, such as a
    // hidden one.
    int selected = -1;
    XPtr<XIterator> profiles;
    m_project->GetProfiles(&profiles);
    XPtr<XObj> next;
    {
        const QSignalBlocker blocker(m_combo);
        while (profiles && profiles->Next(next) && next) {
            XPtr<XChProfile> profile = XPtr<XChProfile>::Cast(next.Get());
            next.ResetObjectPtr();
            // Hidden profiles are left out without touching the selection.
            if (!profile || ProfileOption(profile.Get(), CProfileStyle::kMaskOption2,
                                          CProfileStyle::kOptionHidden)) {
                continue;
            }
            // The id travels as the entry's data. SelectComboEntry finds the entry by it, and
            // OnProfileChosen finds the profile again.
            const int32_t id = IdOf(profile.Get());
            m_combo->addItem(GetInterfaceObjectName(profile.Get()), id);
            if (id == defaultId && selected < 0) {
                selected = m_combo->count() - 1;
            }
        }
    }
    if (defaultId < 0 && m_combo->count() > 0) {
        selected = 0;
    }
    SelectComboIndex(selected);
    m_combo->setEnabled(m_combo->count() > 0);
}

void CProfilePanel::SelectComboEntry(XChProfile* profile)
{
    // Null leaves the current entry alone, so after SetProject the choice made by RefillCombo
    // stands when the chart has no profile.
    if (!profile || !m_combo) {
        return;
    }
    // A profile not in the list (a hidden one) leaves no entry selected.
    SelectComboIndex(m_combo->findData(IdOf(profile)));
}

void CProfilePanel::SelectComboIndex(int index)
{
    // The flag marks a selection made by the program, so that OnProfileChosen sends no command for
    // it; the blocker keeps the combo box's own signals back as well.
    m_selectingCombo = true;
    {
        const QSignalBlocker blocker(m_combo);
        m_combo->setCurrentIndex(index);
    }
    m_selectingCombo = false;
}

void CProfilePanel::OnProfileChosen()
{
    // Held until the method returns, early returns included, so the whole change of profile falls
    // within it.
    const CProfileViewsUpdating updating(m_views);
    if (!m_project) {
        return;
    }
    const int index = m_combo->currentIndex();
    // With no entry selected, the shown profile is taken away, provided there is a view.
    if (index < 0) {
        if (m_currentView) {
            MoveFocusToView();
            SetProfileShown(nullptr);
        }
        return;
    }
    MoveFocusToView();
    // A reference of its own keeps the profile alive while the command and SetProject below
    // replace m_profile and refill the list.
    XPtr<XChProfile> chosen;
    if (!m_project->FindProfile(m_combo->itemData(index).toInt(), &chosen) || !chosen) {
        return;
    }
    if (!m_selectingCombo) {
        CQVView* view = m_app ? m_app->GetActiveChartView() : nullptr;
        XChart* chart = view ? view->GetChartObject() : nullptr;
        if (chart) {
            // Choosing a profile is an edit of the model: the command links it to the active
            // chart, which makes it the default that GetDefaultProfileId finds. Without a chart,
            // the profile is merely shown.
            const XCommand command =
                XCommand::XCommandWithObject(kCmdSetLinkedObject, chosen.Get(), chart);
            if (m_runCommand) {
                m_runCommand(command);
            } else {
                // The local reference keeps the project alive through the command, whose
                // notifications may come back to this panel and replace m_project. The member is
                // therefore tested again afterwards.
                const XPtr<CProject> project = m_project;
                CDoingScope doing(project.Get());
                project->ExecuteCommand(command);
            }
            if (m_project) {
                SetProject(m_project.Get());
            }
        }
    }
    // Comes last so that the chosen profile wins over whatever default SetProject has just shown.
    SetProfileShown(chosen.Get());
}

// ---- Notifications ----

void CProfilePanel::OnNotify(int32_t /*first*/, int32_t /*second*/)
{
    // The two arguments are not needed: the state is read afresh from the active chart view, as if
    // that view had sent the notification.
    OnViewNotify(m_app ? m_app->GetActiveChartView() : nullptr);
}

void CProfilePanel::OnProjectClosing(XObj* project)
{
    // The closing of another project leaves the panel alone. For its own, SetProject(nullptr) lets
    // go of the element, the profile and the project.
    if (SameProject(project, m_project.Get())) {
        SetProject(nullptr);
    }
}

void CProfilePanel::OnViewNotify(ISelectionChange* source)
{
    const CRedrawSuspension suspension(*this);
    CProject* project = source ? source->GetChartProject() : nullptr;
    CQVSelection* selection = source ? source->GetSelection() : nullptr;
    const XPtr<XObj> element = ElementOfBox(selection ? selection->GetFocusBox() : nullptr);
    if (IsShown()) {
        // The project goes first, because switching it clears the element that the next step sets.
        if (project != m_project.Get()) {
            SetProject(project);
        }
        // A source without a selection leaves the element as it is. A selection whose focus box
        // shows no position or person passes null, which lets SetElement pick an element if the
        // profile follows the selection.
        if (selection) {
            SetElement(element.Get(), false);
        }
        return;
    }
    // Hidden: only what changed is kept; showing the panel applies it.
    m_project = XPtr<CProject>(project);
    m_profile.ResetObjectPtr();
    int32_t id = -1;
    if (project && GetDefaultProfileId(id)) {
        project->FindProfile(id, &m_profile);
    }
    if (selection) {
        m_element = element;
    }
}

void CProfilePanel::OnProjectChanged(XUpdator& record)
{
    const CRedrawSuspension suspension(*this);
    CQVView* view = m_app ? m_app->GetActiveChartView() : nullptr;
    CProject* active = view ? view->GetChartProject() : nullptr;
    XObj* batchProject = record.GetProject();
    // Edits of a project other than the active chart's are ignored. As SameProject refuses null,
    // this also leaves when there is no view, so view can be used below without another test.
    if (!SameProject(batchProject, active)) {
        return;
    }
    const bool reloadProject = active != m_project.Get();
    bool reloadProfiles = HoldsChanges(record, kTypeFieldDef) || HoldsChanges(record, kTypeProfile);
    bool redraw = false;
    // Without an element, the flags of the changed positions decide instead.
    const uint32_t flags =
        m_element ? record.GetFlags(m_element.Get()) : GetPositionChangeFlags(record, nullptr);
    // Flags with a created or deleted bit ask for nothing here, and a reload outranks a redraw:
    // 0x1004 reloads, 0x1000 redraws, 0x1001 does neither.
    if (flags != 0 && !(flags & kElementCreatedOrDeleted)) {
        if (flags & kElementReloadProfiles) {
            reloadProfiles = true;
        } else if (flags & kElementRedraw) {
            redraw = true;
        }
    }
    // Changes to these types can alter what the element shows even when its own flags are clear,
    // so it is handed to the view again below.
    const bool repick = HoldsChanges(record, kTypePerson) || HoldsChanges(record, kTypeRecord) ||
                        HoldsChanges(record, kTypeOffice);
    if (XChart* chart = view->GetChartObject()) {
        if (record.GetFlags(chart) & kChartLinksChanged) {
            reloadProfiles = true;
        }
    }
    // The view must hear of the edit before SetProject replaces what it shows.
    if (m_currentView) {
        m_currentView->OnBeforeProfileEdit();
    }
    if (reloadProject) {
        SetProject(active);
    }
    if (reloadProfiles) {
        SetProject(active);
    }
    // Runs after the reload, since a switch of project clears m_element. A hidden panel skips it,
    // as OnShowChanged sets the element when the panel appears.
    if (repick && IsShown()) {
        SetElement(m_element.Get(), false);
    }
    if (redraw && m_currentView && IsShown()) {
        m_currentView->Redraw();
    }
    update();
}

// ---- Panel interface ----

QIcon CProfilePanel::GetIcon() const
{
    return QIcon(nmQVUI::PanelPicture(nmQVUI::kPictureDisplayModeIcon));
}

void CProfilePanel::GetCaption(QString& out) const
{
    out = LoadResString(kStrCaption);
}

void CProfilePanel::OnShowChanged(bool shown)
{
    // Runs on hiding as well as on showing, before the contents are replaced.
    if (m_currentView) {
        m_currentView->OnBeforeProfileEdit();
        m_currentView->ClearSelection();
    }
    if (!shown) {
        return;
    }
    // Local references keep both objects alive while the calls below assign the members. As the
    // project is already the current one, SetProject reloads without clearing the element.
    const XPtr<CProject> project = m_project;
    const XPtr<XObj> element = m_element;
    SetProject(project.Get());
    SetElement(element.Get(), false);
}

void CProfilePanel::HideExportCommand()
{
    // The flag matters beyond the button: OnUpdatePaletteCommand disables the command by it, and
    // ContextMenuCommands leaves it out of the menu.
    SetExportRemoved();
    SetToolButtonVisible(kCmdSendToExcel, false);
}

void CProfilePanel::HidePrintCommands()
{
    // With backing kind 0, the print commands stay.
    if (GetBackingKind(m_app) == 0) {
        return;
    }
    SetPrintingRemoved();
    SetToolButtonVisible(kCmdPrint, false);
    SetToolButtonVisible(kCmdPrintPreview, false);
}

// ---- Commands ----

bool CProfilePanel::IsProfileShown() const
{
    return m_project && m_profile;
}

bool CProfilePanel::IsSelectable()
{
    // The view's ability to copy stands for having something to output, so printing and sending to
    // the spreadsheet depend on it too.
    return IsProfileShown() && m_currentView &&
           m_currentView->CanExecuteAction(IProfileControl::kActionCopy);
}

bool CProfilePanel::CanStepBox()
{
    // An element that SetElement picked itself does not allow stepping; neither does a view that
    // shows no item.
    if (!m_profile || !m_currentView || !m_currentView->GetItem() || m_elementPicked) {
        return false;
    }
    CQVView* view = m_app ? m_app->GetActiveChartView() : nullptr;
    return view && view->GetSelection() && view->GetCurrentBox();
}

void CProfilePanel::StepBox(bool next)
{
    CQVView* view = m_app ? m_app->GetActiveChartView() : nullptr;
    // The box is tested here as well, because the arrow keys call this method without asking
    // CanStepBox.
    CQVBox* box = view && view->GetSelection() ? view->GetCurrentBox() : nullptr;
    if (!box) {
        return;
    }
    CQVBox* target =
        next ? box->FindNextBoxInChart(true, true) : box->FindPreviousBoxInChart(true, true);
    // Only the chart's selection is moved; the panel's own element is not touched here. At either
    // end of the chart there may be no target, and the selection stays.
    if (target) {
        view->SelectElement(target, true, true, false, false);
    }
}

bool CProfilePanel::CanEndActiveEditor()
{
    if (!m_app || !m_currentView) {
        return true;
    }
    IQVEditor* active = m_app->GetActiveEditor();
    // The profile view's own editor may stay active, so a click inside a cell being edited does
    // not end that edit.
    if (!active || active == m_currentView->GetEditor()) {
        return true;
    }
    // A null result means that the editor has ended; anything else means it has refused.
    return m_app->SetActiveEditor(nullptr) == nullptr;
}

bool CProfilePanel::OnUpdatePaletteCommand(int commandId, SCommandState& state)
{
    state.checked = false;
    IProfileControl* view = m_currentView;
    // False without a view, so a command enabled through it can rely on m_currentView, which
    // OnPaletteCommand uses without a test of its own.
    const auto can = [view](int action) { return view && view->CanExecuteAction(action); };
    // Without a default printer the system has nothing to print to, so print and preview are both
    // disabled.
    const bool printable = !IsPrintingRemoved() && !QPrinterInfo::defaultPrinterName().isEmpty() &&
                           IsSelectable() && can(IProfileControl::kActionPrint);
    switch (commandId) {
        case kCmdPrint:
        case kCmdPrintPreview:
            state.enabled = printable;
            return true;
        case kCmdCopy:
            state.enabled = can(IProfileControl::kActionCopy);
            return true;
        case kCmdSendToExcel:
            state.enabled = !IsExportRemoved() && can(IProfileControl::kActionSendToSpreadsheet) &&
                            IsSelectable();
            return true;
        case kCmdPrevious:
        case kCmdNext:
            state.enabled = CanStepBox();
            return true;
        case kCmdEditCell:
            state.enabled = can(IProfileControl::kActionEditCell);
            return true;
        case kCmdEditLink:
            state.enabled = can(IProfileControl::kActionEditLink);
            return true;
        case kCmdGoToUrl:
            state.enabled = can(IProfileControl::kActionGoToUrl);
            return true;
        case kCmdRefresh:
            state.enabled = IsProfileShown();
            return true;
        case kCmdManageProfiles:
        case kCmdEditProfile:
        case kCmdLink:
            // The reader has no profile editor.
            state.enabled = false;
            return true;
        case kCmdHelp:
            state.enabled = true;
            return true;
        default:
            // False means that the command is not one of this panel's; a known but disabled
            // command returns true.
            return false;
    }
}

bool CProfilePanel::OnPaletteCommand(int commandId)
{
    SCommandState state;
    if (!OnUpdatePaletteCommand(commandId, state)) {
        return false;
    }
    // A disabled command still counts as handled, so the caller does not look for another
    // receiver.
    if (!state.enabled) {
        return true;
    }
    switch (commandId) {
        case kCmdPrint:
            m_currentView->ExecuteAction(IProfileControl::kActionPrint);
            break;
        case kCmdPrintPreview:
            // Preview is enabled by the test for printing, so the view's ability to preview is
            // checked here.
            if (m_currentView->CanExecuteAction(IProfileControl::kActionPrintPreview)) {
                m_currentView->ExecuteAction(IProfileControl::kActionPrintPreview);
            }
            break;
        case kCmdCopy:
            // The enabled state asks the view alone; copying also needs a project and a profile to
            // be shown.
            if (IsSelectable()) {
                m_currentView->ExecuteAction(IProfileControl::kActionCopy);
            }
            break;
        case kCmdSendToExcel:
            m_currentView->ExecuteAction(IProfileControl::kActionSendToSpreadsheet);
            break;
        case kCmdPrevious:
        case kCmdNext:
            StepBox(commandId == kCmdNext);
            break;
        case kCmdEditCell:
            m_currentView->ExecuteAction(IProfileControl::kActionEditCell);
            break;
        case kCmdEditLink:
            m_currentView->ExecuteAction(IProfileControl::kActionEditLink);
            break;
        case kCmdGoToUrl:
            m_currentView->ExecuteAction(IProfileControl::kActionGoToUrl);
            break;
        case kCmdRefresh:
            SelectComboIndex(m_combo->currentIndex());
            break;
        case kCmdHelp:
            if (m_app) {
                m_app->ShowHelpTopic(kHelpTopic);
            }
            break;
        default:
            break;
    }
    return true;
}

// Commands taken away by HidePrintCommands or HideExportCommand are missing from the menu, while
// the rest are listed and may be disabled.
std::vector<int> CProfilePanel::ContextMenuCommands() const
{
    std::vector<int> commands;
    if (!IsPrintingRemoved()) {
        commands.push_back(kCmdPrint);
        commands.push_back(kCmdPrintPreview);
    }
    commands.push_back(kCmdCopy);
    if (!IsExportRemoved()) {
        commands.push_back(kCmdSendToExcel);
    }
    return commands;
}

void CProfilePanel::contextMenuEvent(QContextMenuEvent* event)
{
    // Created on the heap because popup returns at once while the menu stays open; it deletes
    // itself on closing.
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (int command : ContextMenuCommands()) {
        QAction* action = menu->addAction(CommandText(command));
        // The state is fixed when the menu opens. OnPaletteCommand asks again when an entry is
        // chosen, so a change in between is respected.
        SCommandState state;
        OnUpdatePaletteCommand(command, state);
        action->setEnabled(state.enabled);
        connect(action, &QAction::triggered, this, [this, command] { OnPaletteCommand(command); });
    }
    menu->popup(event->globalPos());
}

bool CProfilePanel::eventFilter(QObject* watched, QEvent* event)
{
    // The filter sits on the application and sees the events of every object, so the cheap test of
    // the type comes first.
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::MouseButtonPress) {
        return false;
    }
    auto* widget = qobject_cast<QWidget*>(watched);
    // Objects that are not widgets, and widgets outside this panel, get their events unchanged.
    if (!widget || (widget != this && !isAncestorOf(widget))) {
        return false;
    }
    if (type == QEvent::MouseButtonPress) {
        // A click in the panel first ends the chart's in-place editor; one that will not end
        // keeps the click.
        return !CanEndActiveEditor();
    }
    // The cast is valid because mouse presses have returned above, which leaves key presses.
    const int key = static_cast<QKeyEvent*>(event)->key();
    if ((key != Qt::Key_Left && key != Qt::Key_Right) || !m_currentView) {
        return false;
    }
    IQVEditor* editor = m_currentView->GetEditor();
    // While a cell is being edited, Left and Right move the caret and must reach the editor.
    if (editor && editor->IsEditing()) {
        return false;
    }
    StepBox(key == Qt::Key_Right);
    // The key is consumed even when there was no box to step to, so the focused widget does not
    // react to it as well.
    return true;
}

CQVPalette* CreateProfilePanel(IPaletteManager* owner, QWidget* parent, XChartApp* app)
{
    auto* panel = new CProfilePanel(owner);
    if (!panel->Create(app, parent)) {
        delete panel;
        return nullptr;
    }
    // Set only once Create has succeeded. From here on closing the panel destroys it, so the
    // returned pointer is valid no longer than that.
    panel->setAttribute(Qt::WA_DeleteOnClose);
    return panel;
}

}  // namespace ywx
