/*
 * Builds the reader view's actions, keeps their enabled and checked states current and carries the
 * commands out on the view. A triggered action passes its id to Execute, which tries the select
 * table, then the level range, then the single cases, and refreshes the states afterwards.
 * UpdateCommands derives those states from the view, the focused control and the process-wide
 * wheel flag. Four select commands need a search of the chart, so they are worked out only when a
 * scan is asked for, as the constructor and a watched menu do; other refreshes keep their last
 * answer.
 */
#include "app/CReaderViewCommands.h"

#include <QAction>
#include <QMenu>
#include <QMetaObject>

#include "app/AppProfile.h"
#include "app/CQuorvinReaderView.h"
#include "app/CReaderOptions.h"
#include "app/ClipboardCopy.h"
#include "app/DataExport.h"
#include "boxes/CQVBox.h"
#include "core/CProject.h"
#include "core/XChartApp.h"
#include "model/XChPosition.h"
#include "print/CPageSetupDlg.h"
#include "scene/CQVChart.h"
#include "scene/CQVFreeObj.h"
#include "scene/CQVSelection.h"
#include "scene/ElementKind.h"
#include "storage/ChartFileInfo.h"
#include "ui/CQVRChildFrame.h"
#include "ui/controls/FocusCtrl.h"
#include "util/CSysInfo.h"
#include "view/SelectKinds.h"

namespace ywx {

namespace {

// One row ties a command id to its menu text, to the rule handed to SelectByKind and
// CollectByKind, and to its keys. An ampersand in the text marks the access key, and an empty
// shortcut means the command has no keys.
struct SSelectCommand {
    int id;
    const char* text;
    int kind;
    const char* shortcut;
};

// The Select commands in menu order, with the rule each one selects by.
constexpr SSelectCommand kSelectCommands[] = {
    {CReaderViewCommands::kCmdSelectAll, "&All", kSelectAll, "Ctrl+A"},
    {CReaderViewCommands::kCmdSelectAssistants, "All A&ssistants", kSelectAssistants, ""},
    {CReaderViewCommands::kCmdSelectCoManagers, "All &Co-Managers", kSelectCoManagers, ""},
    {CReaderViewCommands::kCmdSelectManagers, "All &Managers", kSelectManagers, ""},
    {CReaderViewCommands::kCmdSelectNonManagers, "All &Non-Managers", kSelectNonManagers, ""},
    {CReaderViewCommands::kCmdSelectDirectReports, "&Direct Reports", kSelectDirectReports, ""},
    {CReaderViewCommands::kCmdSelectPeers, "&Peers", kSelectPeers, "Ctrl+G"},
    {CReaderViewCommands::kCmdSelectBranch, "&Branch", kSelectBranch, "Ctrl+B"},
    {CReaderViewCommands::kCmdSelectLowestLevel, "&Lowest Level", kSelectLowestLevel, ""},
    {CReaderViewCommands::kCmdSelectLocked, "All Loc&ked Boxes", kSelectLocked, ""},
    {CReaderViewCommands::kCmdSelectHidden, "All H&idden boxes", kSelectHidden, ""},
    {CReaderViewCommands::kCmdSelectConnectingLines, "All C&onnecting Lines",
     kSelectConnectingLines, ""},
    {CReaderViewCommands::kCmdSelectHiddenLines, "All &Hidden Connecting Lines",
     kSelectHiddenConnectingLines, ""},
    {CReaderViewCommands::kCmdSelectFreeFloating, "All &Free Floating Objects", kSelectFreeFloating,
     ""},
    {CReaderViewCommands::kCmdSelectAnchored, "All Ancho&red Objects", kSelectAnchored, ""},
    {CReaderViewCommands::kCmdSelectMultiRecord, "All Multi-Record Bo&xes", kSelectMultiRecord, ""},
    {CReaderViewCommands::kCmdSelectSingleRecord, "All &Single Record Boxes", kSelectSingleRecord,
     ""},
    {CReaderViewCommands::kCmdSelectLabels, "All Lab&els", kSelectLabels, ""},
};

// The save format each Save As command preselects in the dialog; -1 leaves the choice to the
// dialog's own rule.
int SavePreselection(int id)
{
    // Save As and Save As Project have no case here, so both take the default of -1.
    switch (id) {
        case CReaderViewCommands::kCmdSaveTemplate:
            return 26;
        case CReaderViewCommands::kCmdSaveOlder:
            return 21;
        case CReaderViewCommands::kCmdSaveJpeg:
            return 260;
        case CReaderViewCommands::kCmdSaveXml:
            return 28;
        default:
            return -1;
    }
}

// The project information asked for the hierarchy's storage key, and the half of an empty key.
constexpr uint32_t kInfoAskHierarchy = 0x2;
constexpr int32_t kInfoNoKeyHalf = -1;

// Also serves as the test for whether an id is a select command: UpdateCommands and Execute take
// their other branches when it returns null.
const SSelectCommand* FindSelectCommand(int id)
{
    for (const SSelectCommand& command : kSelectCommands) {
        if (command.id == id) {
            return &command;
        }
    }
    return nullptr;
}

}  // namespace

// Creates the actions and then works out their states, so the view must already be able to answer
// for its mouse mode, zoom, project and chart when this runs. A new command needs an Add here and
// a case in Execute, plus one in UpdateCommands if it is not to be enabled all the time.
CReaderViewCommands::CReaderViewCommands(CQuorvinReaderView& view) : m_view(view)
{
    Add(kCmdZoomIn, QStringLiteral("Zoom &In"));
    Add(kCmdZoomOut, QStringLiteral("Zoom &Out"));
    Add(kCmdFitToWindow, QStringLiteral("&Fit to Window"), QKeySequence(Qt::Key_F8), true);
    Add(kCmdFitPageWidth, QStringLiteral("Fit to &Width"));
    Add(kCmdActualSize, QStringLiteral("&Actual Size"));
    Add(kCmdZoomTo, QStringLiteral("&Zoom To..."));
    Add(kCmdZoomRectangle, QStringLiteral("Zoom &Rectangle"), QKeySequence(), true);
    Add(kCmdPan, QStringLiteral("&Pan"), QKeySequence(Qt::Key_F6), true);
    Add(kCmdSelectMode, QStringLiteral("Select"), QKeySequence(), true);
    Add(kCmdZoomWheel, QStringLiteral("Zoom &Wheel"), QKeySequence(), true);
    Add(kCmdShowThumbnail, QStringLiteral("Show &Thumbnail"),
        QKeySequence(QStringLiteral("Ctrl+H")), true);
    Add(kCmdShowBranch, QStringLiteral("Show Branch"), QKeySequence(), true);
    for (int id = kCmdShowLevel1; id <= kCmdShowLevel16; ++id) {
        // The level ids must be consecutive, since the level is the distance from the first id
        // plus one: kCmdShowLevel1 + 4 gives level 5. Execute does the same sum to get the level
        // back.
        const int level = id - kCmdShowLevel1 + 1;
        Add(id, QString::number(level))->setStatusTip(QStringLiteral("Show level %1").arg(level));
    }
    Add(kCmdShowLevelsDialog, QStringLiteral("&Select..."));
    Add(kCmdGroups, QStringLiteral("Groups"));
    Add(kCmdShowHide, QStringLiteral("Show or hide chart objects"));
    Add(kCmdNoText, QString());
    for (const SSelectCommand& command : kSelectCommands) {
        // An empty shortcut text gives an empty key sequence, for which Add sets no keys.
        Add(command.id, QString::fromLatin1(command.text),
            QKeySequence(QString::fromLatin1(command.shortcut)));
    }
    Add(kCmdSelectLevels, QStringLiteral("Select Le&vels..."));
    Add(kCmdCopy, QStringLiteral("&Copy"), QKeySequence(QStringLiteral("Ctrl+C")));
    Add(kCmdCopyContents, QStringLiteral("Copy C&ontents"));
    Add(kCmdCopyFormat, QStringLiteral("Creates a copy of box format"));
    Add(kCmdCut, QStringLiteral("Cut"));
    Add(kCmdDelete, QStringLiteral("Delete"));
    Add(kCmdFind, QStringLiteral("&Find..."), QKeySequence(QStringLiteral("Ctrl+F")));
    Add(kCmdFindNext, QStringLiteral("Find &Next"));
    Add(kCmdFindByPhoto, QStringLiteral("Find By P&hoto..."),
        QKeySequence(QStringLiteral("Ctrl+E")));
    Add(kCmdSaveAs, QStringLiteral("Save &As..."));
    Add(kCmdSaveProject, QStringLiteral("Save As Drovannic Quorvin Project"));
    Add(kCmdSaveTemplate, QStringLiteral("Save As Drovannic Quorvin Template"));
    Add(kCmdSaveOlder, QStringLiteral("Save As Quorvin 2012 Project"));
    Add(kCmdSaveJpeg, QStringLiteral("Save As JPEG"));
    Add(kCmdSaveXml, QStringLiteral("Save As XML"));
    Add(kCmdExportData, QStringLiteral("&Export Data..."));
    Add(kCmdSendToExcel, QStringLiteral("Send to Excel"));
    Add(kCmdPageSetup, QStringLiteral("Pa&ge Setup..."));
    Add(kCmdPrint, QStringLiteral("&Print..."), QKeySequence(QStringLiteral("Ctrl+P")));
    Add(kCmdPrintDirect, QStringLiteral("Print"));
    Add(kCmdPrintPreview, QStringLiteral("Print Pre&view"));
    Add(kCmdStack, QStringLiteral("&Stack"));
    // Comes last because it walks the actions added above. It asks for a scan because a new
    // QAction starts out enabled, and later refreshes without a scan would keep that as the answer
    // for the four searched commands.
    UpdateCommands(true);
}

CReaderViewCommands::~CReaderViewCommands() = default;

QAction* CReaderViewCommands::Add(int id, const QString& text, const QKeySequence& shortcut,
                                  bool checkable)
{
    // The view is the parent and so owns the action; m_actions and m_byId only refer to it.
    auto* action = new QAction(text, &m_view);
    action->setData(id);
    action->setObjectName(QStringLiteral("command%1").arg(id));
    action->setCheckable(checkable);
    if (!shortcut.isEmpty()) {
        action->setShortcut(shortcut);
        // The keys work while the chart has the focus, not anywhere in the main window.
        action->setShortcutContext(Qt::WidgetShortcut);
        // A shortcut with widget context works only through a widget the action has been added to;
        // being the view's child is not enough. Actions without keys do not need this.
        m_view.addAction(action);
    }
    // The connection lasts as long as the view and the action, while the lambda uses this object,
    // so this object has to be there for as long as the actions can be triggered.
    QObject::connect(action, &QAction::triggered, &m_view, [this, id] { Execute(id); });
    m_actions.push_back(action);
    // Ids have to be unique: a second action with the same id would take over the map entry, while
    // both stayed in m_actions.
    m_byId[id] = action;
    return action;
}

QAction* CReaderViewCommands::Get(int id) const
{
    const auto it = m_byId.find(id);
    return it != m_byId.end() ? it->second : nullptr;
}

void CReaderViewCommands::WatchMenu(QMenu* menu)
{
    // The signal comes just before the menu appears, so the user sees fresh states, and the cost
    // of the chart search is paid when a menu opens and not after each command.
    QObject::connect(menu, &QMenu::aboutToShow, &m_view, [this] { UpdateCommands(true); });
}

// With a current box, one free object anchored to that box's position is enough; with none, an
// anchored object anywhere on the chart will do. Comments, objects that fail FreeObjectIsKind512
// and objects without an anchor do not count in either case.
bool CReaderViewCommands::AnchoredObjectsEnabled() const
{
    CQVChart* scene = m_view.GetChart();
    if (scene == nullptr) {
        return false;
    }
    CQVBox* current = m_view.GetCurrentBox();
    const XObj* anchor = current != nullptr ? current->GetPosition() : nullptr;
    for (CQVFreeObj* object : scene->GetChartFreeObjects()) {
        if (object->GetKind() == ekComment || !object->FreeObjectIsKind512() ||
            object->GetAnchorObject() == nullptr) {
            continue;
        }
        // Tests the box and not its position. A current box without a position leaves the anchor
        // null, which matches nothing because unanchored objects were passed over above, so the
        // answer is then false.
        if (current == nullptr || object->GetAnchorObject() == anchor) {
            return true;
        }
    }
    return false;
}

// Tells whether a select command has something to work on. Ids without a case, such as Select All
// or All Managers, are always enabled. The scanScene flag matters only to the four cases that
// share the search at the end.
bool CReaderViewCommands::SelectKindEnabled(int id, bool scanScene) const
{
    CQVChart* scene = m_view.GetChart();
    CQVSelection* selection = m_view.GetSelection();
    const bool drawing = m_view.IsDrawingProject();
    switch (id) {
        case kCmdSelectDirectReports:
        case kCmdSelectBranch:
            return m_view.GetCurrentBox() != nullptr;
        case kCmdSelectPeers:
            // Peers needs exactly one selected element besides the current box; Direct Reports and
            // Branch accept a current box whatever the size of the selection.
            return selection != nullptr && selection->Count() == 1 &&
                   m_view.GetCurrentBox() != nullptr;
        case kCmdSelectLocked: {
            // Locked boxes belong to a hierarchy: the project names one in its information.
            CProject* project = m_view.GetChartProject();
            if (drawing || project == nullptr) {
                return false;
            }
            CChartFileInfo info;
            project->GetProjectInfo(info, kInfoAskHierarchy);
            // One half of the key is enough: -1 and -1 disable the command, -1 and 5 enable it.
            return info.hierarchyId != kInfoNoKeyHalf || info.hierarchyTypeCode != kInfoNoKeyHalf;
        }
        case kCmdSelectMultiRecord:
            return !drawing;
        case kCmdSelectFreeFloating:
            return scene != nullptr &&
                   (!scene->GetChartFreeObjects().IsEmpty() || !scene->GetAuxLines().IsEmpty());
        case kCmdSelectLabels:
            return scene != nullptr && (scene->HasLineLabels() || scene->HasAuxLineLabels() ||
                                        scene->HasFreeLineLabels());
        case kCmdSelectHidden:
        case kCmdSelectConnectingLines:
        case kCmdSelectHiddenLines:
        case kCmdSelectAnchored: {
            QAction* action = Get(id);
            // Without a scan the action's present enabled state is itself the stored answer, and
            // UpdateCommands then sets the value it already had. An id with no action counts as
            // disabled.
            if (!scanScene) {
                // Kept from the last time a menu showed.
                return action != nullptr && action->isEnabled();
            }
            if (id == kCmdSelectAnchored) {
                return AnchoredObjectsEnabled();
            }
            const SSelectCommand* command = FindSelectCommand(id);
            CQVElementList found;
            // The list is local and dropped afterwards; all that counts is whether the command's
            // rule finds at least one element.
            return command != nullptr &&
                   m_view.CollectByKind(found, command->kind, nullptr, CQVBoxList()) &&
                   !found.IsEmpty();
        }
        default:
            return true;
    }
}

// Each action starts as enabled, the table and level rules come next, and the first switch has the
// last word for the ids it names. A command that none of them mentions therefore stays enabled.
void CReaderViewCommands::UpdateCommands(bool scanScene)
{
    const int mode = m_view.GetMouseMode();
    const bool drawing = m_view.IsDrawingProject();
    FocusCtrl::IFocusCtrl* focused = FocusCtrl::FindFocusedCtrl();
    for (QAction* action : m_actions) {
        const int id = action->data().toInt();
        bool enabled = true;
        if (FindSelectCommand(id) != nullptr) {
            enabled = SelectKindEnabled(id, scanScene);
        } else if (id >= kCmdShowLevel1 && id <= kCmdShowLevel16) {
            enabled = !drawing;
        }
        switch (id) {
            case kCmdShowLevelsDialog:
                enabled = !drawing;
                break;
            case kCmdActualSize:
                // Disabled only when the zoom is free and also within the tolerance of 1.0. A fit
                // that happens to come out at 1.0 leaves the command enabled, because the zoom
                // mode is then not the free one.
                enabled = !(m_view.GetZoomMode() == kZoomFree &&
                            std::abs(m_view.GetZoomFactor() - 1.0) < CQVView::kZoomTolerance);
                break;
            case kCmdShowBranch:
                enabled = m_view.CanToggleBranch();
                break;
            case kCmdFindNext:
                enabled = m_view.CanFindNext();
                break;
            case kCmdCopy:
                // Either source is enough: a focused control that can copy, or a chart selection
                // that can be copied.
                enabled = (focused != nullptr && focused->CanCopy()) || CanCopySelection(m_view);
                break;
            case kCmdCopyContents:
            case kCmdCopyFormat:
                enabled = HasSingleSelectedBox(m_view);
                break;
            case kCmdCut:
                // Cut and Delete look at the focused control alone, so a selection in the chart
                // does not enable them.
                enabled = focused != nullptr && focused->CanCut();
                break;
            case kCmdDelete:
                enabled = focused != nullptr && focused->CanClear();
                break;
            case kCmdPrint:
            case kCmdPrintDirect:
            case kCmdPrintPreview:
            case kCmdExportData:
                enabled = m_view.GetChart() != nullptr;
                break;
            case kCmdSendToExcel:
                enabled = m_view.GetChart() != nullptr && GetSysInfo().HasExcel();
                break;
            default:
                break;
        }
        action->setEnabled(enabled);
        if (!action->isCheckable()) {
            continue;
        }
        bool checked = false;
        switch (id) {
            case kCmdFitToWindow:
                checked = m_view.GetZoomMode() == kZoomFit;
                break;
            case kCmdZoomRectangle:
                checked = mode == CQuorvinReaderView::kMouseZoomRect;
                break;
            case kCmdPan:
                checked = mode == CQuorvinReaderView::kMousePan;
                break;
            case kCmdSelectMode:
                checked = mode == CQuorvinReaderView::kMouseSelect;
                break;
            case kCmdZoomWheel:
                checked = GetWheelZoomFlag();
                break;
            case kCmdShowThumbnail:
                checked = m_view.HasOverview();
                break;
            case kCmdShowBranch:
                checked = m_view.GetChart() != nullptr && m_view.GetChart()->IsBuiltForBranch();
                break;
            default:
                break;
        }
        // Qt flips a checkable action by itself on a click, so the check is set again from the
        // real state: clicking Fit to Window while the view is already fitted would otherwise
        // leave it unchecked. setChecked does not emit triggered, so this does not lead back into
        // Execute.
        action->setChecked(checked);
    }
}

// Does not look at the enabled state. Qt holds back the trigger of a disabled action, but a direct
// call, such as the queued one after page setup, runs the command regardless. An unknown id only
// refreshes the states.
void CReaderViewCommands::Execute(int id)
{
    if (const SSelectCommand* command = FindSelectCommand(id)) {
        m_view.SelectByKind(command->kind);
        UpdateCommands(false);
        return;
    }
    if (id >= kCmdShowLevel1 && id <= kCmdShowLevel16) {
        m_view.ShowLevels(id - kCmdShowLevel1 + 1);
        UpdateCommands(false);
        return;
    }
    switch (id) {
        case kCmdPrint:
            m_view.PrintChart(false);
            break;
        case kCmdPrintDirect:
            m_view.PrintChart(true);
            break;
        case kCmdPrintPreview:
            m_view.PrintPreview();
            break;
        case kCmdExportData:
            ExportViewData(m_view, CDataExport::kChosenInDialog, false);
            break;
        case kCmdSendToExcel:
            ExportViewData(m_view, CDataExport::kToSpreadsheet, true);
            break;
        case kCmdZoomIn:
            m_view.ZoomIn();
            break;
        case kCmdZoomOut:
            m_view.ZoomOut();
            break;
        case kCmdFitToWindow:
            m_view.FitToWindow();
            break;
        case kCmdFitPageWidth:
            m_view.FitPageWidth();
            break;
        case kCmdActualSize:
            m_view.ZoomActualSize();
            break;
        case kCmdZoomRectangle:
            m_view.SetMouseMode(CQuorvinReaderView::kMouseZoomRect);
            break;
        case kCmdPan:
            // Pan works as a toggle: chosen again while panning, it returns to select mode. Zoom
            // Rectangle and Select just set their own mode.
            m_view.SetMouseMode(m_view.GetMouseMode() == CQuorvinReaderView::kMousePan
                                    ? CQuorvinReaderView::kMouseSelect
                                    : CQuorvinReaderView::kMousePan);
            break;
        case kCmdSelectMode:
            m_view.SetMouseMode(CQuorvinReaderView::kMouseSelect);
            break;
        case kCmdZoomWheel: {
            const bool on = !GetWheelZoomFlag();
            SetWheelZoomFlag(on);
            AppProfile::WriteInt(QStringLiteral("Options"), QStringLiteral("ZoomWheel"),
                                 on ? 1 : 0);
            // The options object has to follow the flag and the profile, because
            // CReaderOptions::Save writes m_wheelZooms and would otherwise put the old setting
            // back. The cast gives null when the application object is not a CReaderOptions, and
            // this step is then skipped.
            if (CQuorvinReaderDoc* document = m_view.GetDocument()) {
                if (auto* options = dynamic_cast<CReaderOptions*>(document->GetApp())) {
                    options->m_wheelZooms = on;
                }
            }
            break;
        }
        case kCmdShowThumbnail:
            m_view.ToggleThumbnail();
            break;
        case kCmdShowBranch:
            m_view.ShowBranch();
            break;
        case kCmdShowLevelsDialog:
            m_view.ShowLevelsDialog();
            break;
        case kCmdGroups:
            m_view.ShowGroups();
            break;
        case kCmdSelectLevels:
            m_view.SelectLevels();
            break;
        case kCmdSaveAs:
        case kCmdSaveProject:
        case kCmdSaveTemplate:
        case kCmdSaveOlder:
        case kCmdSaveJpeg:
        case kCmdSaveXml:
            if (CQuorvinReaderDoc* document = m_view.GetDocument()) {
                // The chart, sub-chart and selection scopes save what this view shows.
                document->SetSavingView(&m_view);
                document->SetSaveAsPreselection(SavePreselection(id));
                document->SaveAsOrCopy();
                // Both settings hold for this one save only; left in place, they would carry over
                // to a save started in another way. The view pointer in particular must not stay
                // in the document after the command.
                document->SetSaveAsPreselection(-1);
                document->SetSavingView(nullptr);
            }
            break;
        case kCmdZoomTo:
            m_view.OnViewMessage(CQuorvinReaderView::kMsgZoom, CQuorvinReaderView::kZoomDialog);
            break;
        case kCmdFind:
            m_view.OpenFind();
            break;
        case kCmdFindNext:
            m_view.FindNext(true);
            break;
        case kCmdFindByPhoto:
            m_view.FindByPhoto();
            break;
        case kCmdCopy:
            CopySelectionToClipboard(m_view);
            break;
        case kCmdCopyContents:
            CopyBoxToClipboard(m_view, CQuorvinDocBase::kClipContent);
            break;
        case kCmdCopyFormat:
            CopyBoxToClipboard(m_view, CQuorvinDocBase::kClipSetup);
            break;
        case kCmdCut:
            // The control is looked up and asked again, as the focus may have moved since the
            // states were last refreshed. The same goes for Delete below.
            if (FocusCtrl::IFocusCtrl* focused = FocusCtrl::FindFocusedCtrl();
                focused != nullptr && focused->CanCut()) {
                focused->Cut();
            }
            break;
        case kCmdDelete:
            if (FocusCtrl::IFocusCtrl* focused = FocusCtrl::FindFocusedCtrl();
                focused != nullptr && focused->CanClear()) {
                focused->Clear();
            }
            break;
        case kCmdPageSetup: {
            // Print and Print Preview follow once the dialog has closed.
            const int result = m_view.PageSetup(true);
            // Zero stands for no follow-up, so a cancelled dialog ends here. This needs both
            // command ids to be other than zero.
            const int next = result == CPageSetupDlg::kResultPrint     ? kCmdPrint
                             : result == CPageSetupDlg::kResultPreview ? kCmdPrintPreview
                                                                       : 0;
            if (next != 0) {
                // The queued call runs only when control is back in the event loop, after this
                // Execute and its closing refresh are done. With the view as its context, the call
                // is dropped if the view is destroyed first.
                QMetaObject::invokeMethod(
                    &m_view, [this, next] { Execute(next); }, Qt::QueuedConnection);
            }
            break;
        }
        case kCmdStack:
            // Stack maximizes the frame this view sits in; a view without such a frame is left as
            // it is.
            if (CQVRChildFrame* frame = CQVRChildFrame::FrameOf(&m_view)) {
                frame->showMaximized();
            }
            break;
        default:
            break;
    }
    // The command may have changed the zoom, the mouse mode or the chart, so the states are worked
    // out again. The four that need a search wait for the next menu.
    UpdateCommands(false);
}

}  // namespace ywx
