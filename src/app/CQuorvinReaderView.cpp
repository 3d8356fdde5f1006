/*
 * Shows one chart of a reader document and turns mouse, keys, menu and messages into selection,
 * navigation and project changes. BuildScene binds the view to a scene that the document owns and
 * other views may share, and creates it when the document has none. Changes to the project go out
 * as commands through the document, and the notifications that come back reset what the view
 * remembers of the old boxes and refresh the status text. The mouse mode decides whether a press
 * selects, pans or drags a zoom rectangle. The dialog, menu and find hooks are static and so
 * shared by all reader views.
 */
#include "app/CQuorvinReaderView.h"

#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <algorithm>
#include <unordered_set>

#include "app/CQVREditChart.h"
#include "app/CQuorvinReaderApp.h"
#include "app/CQuorvinReaderDoc.h"
#include "app/CReaderViewCommands.h"
#include "app/CSelectGroupDlg.h"
#include "app/CSelectLevelsDlg.h"
#include "app/CShowLevelDlg.h"
#include "app/CXObjList.h"
#include "app/FindCallback.h"
#include "boxes/BoxDrawing.h"
#include "boxes/CQVBox.h"
#include "boxes/content/CQVField.h"
#include "core/CCommitScope.h"
#include "core/CDataFactory.h"
#include "core/CProject.h"
#include "core/ChangeStamp.h"
#include "core/CurrentChart.h"
#include "core/XCommand.h"
#include "core/XIterator.h"
#include "core/XUpdator.h"
#include "definitions/XChExpGroup.h"
#include "entities/XChScenario.h"
#include "model/PositionCodes.h"
#include "model/XChPosition.h"
#include "model/XChart.h"
#include "print/CPageSetupDlg.h"
#include "scene/CHitTestInfo.h"
#include "scene/CQVChart.h"
#include "scene/CQVSelection.h"
#include "scene/ElementKind.h"
#include "styles/CPosLayout.h"
#include "styles/CSubChartStyle.h"
#include "styles/EXProperty.h"
#include "styles/XPropT.h"
#include "text/page/IPrintDataHolder.h"
#include "text/page/PageSettings.h"
#include "ui/CQVRChildFrame.h"
#include "ui/CQVRMainFrame.h"
#include "util/ui/FileDialogRunner.h"
#include "view/ILinkOpenerHelper.h"
#include "view/SelectKinds.h"
#include "view/ViewGuards.h"

namespace ywx {

namespace {

// The help topic of Page Setup, and the fields of a sub-chart style that page setup writes.
constexpr int kHelpPageSetup = 75;
// A comment's note shows this many pixels above the top of its box.
constexpr int kCommentTipRaise = 10;
// Nine neighbouring bits, 8 to 16. PageSetup uses the mask both to read the stored style and to
// limit what it writes back.
constexpr uint32_t kPageSetupStyleMask = 0x1FF00;

// A change that makes the shown chart's boxes anew: the selection's elements go with it.
constexpr uint32_t kChartRebuiltFlag = 0x200;
constexpr int kPercent = 100;
// The lowest zoom the reader allows.
constexpr float kReaderMinZoom = 0.01f;
// The title of the Show Levels dialog.
const char* const kShowLevelsTitle = "Select number of levels to show";

// A static inside a function is made at its first use, so a runner may be set at any moment of
// start-up. An empty runner means that the dialog runs itself.
CQuorvinReaderView::DialogRunner& DialogRunnerSlot()
{
    static CQuorvinReaderView::DialogRunner runner;
    return runner;
}

CQuorvinReaderView::MenuRunner& MenuRunnerSlot()
{
    static CQuorvinReaderView::MenuRunner runner;
    return runner;
}

CQuorvinReaderView::FindHolderLookup& FindHolderLookupSlot()
{
    static CQuorvinReaderView::FindHolderLookup lookup;
    return lookup;
}

// The cursors of the zoom-rectangle and pan modes, drawn here: a magnifier and a four-way
// arrow.
QCursor ReaderModeCursor(int id)
{
    // The hot spot must match the drawing: the lens fills a 16 by 16 square from 3,3, so its
    // middle is 11,11, and the arrows cross at 16,16.
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 2));
    if (id == CQuorvinReaderView::kCursorZoomRect) {
        painter.setBrush(Qt::white);
        painter.drawEllipse(QRect(3, 3, 16, 16));
        painter.drawLine(17, 17, 28, 28);
        painter.drawLine(7, 11, 15, 11);
        painter.drawLine(11, 7, 11, 15);
        painter.end();
        return QCursor(pixmap, 11, 11);
    }
    painter.drawLine(16, 3, 16, 29);
    painter.drawLine(3, 16, 29, 16);
    // Each arrowhead is two short strokes leaning back from the tip. For the tip 16,3 the step to
    // the centre is 0,3 after rounding and the side step 3,0, so the strokes end at 19,6 and 13,6.
    for (const QPoint& tip : {QPoint(16, 3), QPoint(16, 29), QPoint(3, 16), QPoint(29, 16)}) {
        const QPoint toCentre = (QPoint(16, 16) - tip) / 4;
        const QPoint side(toCentre.y(), -toCentre.x());
        painter.drawLine(tip, tip + toCentre + side);
        painter.drawLine(tip, tip + toCentre - side);
    }
    painter.end();
    return QCursor(pixmap, 16, 16);
}

// The walk hands back the context pointer untouched. It must point to an int, which PositionCount
// sets to 0 beforehand.
void CountPosition(XChPosition* /*position*/, void* context)
{
    ++*static_cast<int*>(context);
}

// Resolves a chart link for one document, and goes to the item that a link names in the
// windows of the document that the link opened.
class CReaderNavigation final : public IChartLinkOpener {
public:
    explicit CReaderNavigation(CQuorvinDocBase* document) : m_document(document) {}
    void SetLinkedDocument(CQuorvinDocBase* document) override { m_document = document; }

    // Finds the tab that shows target among the document's windows, makes it the active
    // one and goes to the item there.
    bool NavigateToItem(XObj* item, XChart* target) override
    {
        // The document is held by a guarded pointer that turns null when the document is deleted.
        // The cast of null is null too, so a closed document ends here with false.
        auto* document = dynamic_cast<CQuorvinReaderDoc*>(m_document.data());
        if (document == nullptr) {
            return false;
        }
        std::vector<CQVRChildFrame*> frames;
        document->CollectReaderFrames(frames);
        // The first frame that has a page for the target wins. Its page is made active before the
        // view goes to the item, and later frames are left as they are.
        for (CQVRChildFrame* frame : frames) {
            if (CQuorvinReaderView* view = frame->ActivateChartPage(target)) {
                ViewRefreshGuard refresh(view);
                view->GoToObject(item, false, false);
                return true;
            }
        }
        return false;
    }

private:
    QPointer<CQuorvinDocBase> m_document;
};

// The link helper of a reader view: counted, so that the link opener's worker may keep it.
class CReaderLinkOpenerHelper final : public CObj, public ILinkOpenerHelper {
public:
    explicit CReaderLinkOpenerHelper(CQuorvinReaderDoc* document) : m_document(document) {}

    bool OpenLink(const QString& text, XObj* /*unused*/, int kind) override
    {
        // Only chart links are handled, and only while the document still exists, since a counted
        // helper can outlive it.
        if (kind != CQuorvinReaderView::kLinkKindChart || !m_document) {
            return false;
        }
        // The navigation starts with the document that holds the link. SetLinkedDocument can point
        // it at another one before NavigateToItem is called. It lives on the stack, so it is good
        // for this call only.
        CReaderNavigation navigation(m_document.data());
        return m_document->OpenChartLink(text, &navigation);
    }
    int OnOpenFailed() override { return 0; }

private:
    QPointer<CQuorvinReaderDoc> m_document;
};

// The charts of the project's first scenario, which "all charts" commands change.
std::vector<XPtr<XObj>> ChartsOfFirstScenario(CProject& project)
{
    // The result holds a counted reference to each chart, which callers rely on while they put
    // bare pointers in their target lists. A project without a scenario gives an empty list.
    std::vector<XPtr<XObj>> charts;
    XPtr<XIterator> scenarios;
    project.GetScenarios(&scenarios);
    XPtr<XObj> first;
    auto* scenario =
        scenarios && scenarios->Next(first) ? dynamic_cast<XChScenario*>(first.Get()) : nullptr;
    XPtr<XIterator> list;
    if (scenario != nullptr) {
        scenario->GetCharts(list);
    }
    XPtr<XObj> chart;
    while (list && list->Next(chart)) {
        charts.push_back(chart);
    }
    return charts;
}

}  // namespace

CQuorvinReaderView::CQuorvinReaderView(CQuorvinReaderDoc* document, QWidget* parent)
    : CQuorvinViewBase(parent), m_document(document)
{
    if (document != nullptr) {
        document->AddView(this);
    }
    // Other methods use the command set without testing it, so it has to exist before the view
    // gets its first event.
    m_commands = std::make_unique<CReaderViewCommands>(*this);
}

CQuorvinReaderView::~CQuorvinReaderView()
{
    ResetToolTipPoint();
    // The scene goes first: the last view to leave makes the document delete it.
    ReleaseScene();
    if (m_document) {
        m_document->RemoveView(this);
    }
}

void CQuorvinReaderView::SetDialogRunner(DialogRunner runner)
{
    DialogRunnerSlot() = std::move(runner);
}

int CQuorvinReaderView::RunDialog(QDialog& dialog)
{
    // The runner set by SetDialogRunner stands in for the modal loop and its return value is taken
    // as the dialog's result.
    const DialogRunner& runner = DialogRunnerSlot();
    return runner ? runner(dialog) : dialog.exec();
}

void CQuorvinReaderView::SetMenuRunner(MenuRunner runner)
{
    MenuRunnerSlot() = std::move(runner);
}

void CQuorvinReaderView::SetFindHolderLookup(FindHolderLookup lookup)
{
    FindHolderLookupSlot() = std::move(lookup);
}

// ---- The chart and its scene ----

XChart* CQuorvinReaderView::GetChartToShow()
{
    // A chart waiting for its first showing goes before the one on screen, so that OnInitialUpdate
    // can set up the new one.
    if (m_chartToShow != nullptr) {
        return m_chartToShow;
    }
    // A view keeps showing its chart; one that shows none shows the project's current chart.
    if (XChart* shown = GetChartObject()) {
        return shown;
    }
    CProject* project = m_document ? m_document->GetProject() : nullptr;
    XPtr<XChart> current;
    if (project == nullptr || !GetCurrentChart(*project, &current)) {
        return nullptr;
    }
    // The project keeps its charts.
    return current.Get();
}

void CQuorvinReaderView::OnInitialUpdate()
{
    // A reader document is never embedded: without a pending chart there is nothing to set up.
    if (m_chartToShow == nullptr) {
        return;
    }
    {
        ScopedRedrawOff redrawOff(this, false);
        CQVView::OnInitialUpdate();
        // Only the lower limit changes. The upper one is read first, because both are set in one
        // call.
        float minimum = 0.0f;
        float maximum = 0.0f;
        GetZoomLimits(minimum, maximum);
        SetZoomLimits(kReaderMinZoom, maximum);
        // The pending chart is dropped only after the base class has set up the view. From here on
        // GetChartToShow answers with the chart on screen, and a second call of this method does
        // nothing.
        m_chartToShow = nullptr;
    }
    viewport()->update();
}

void CQuorvinReaderView::BuildScene(XChart* chart, XChPosition* root, const CQVChartAttr* options)
{
    if (!m_document) {
        return;
    }
    // The remembered field belongs to a box of the scene that may go now, and the position count
    // belongs to the chart shown so far. Both are dropped before anything is built.
    m_lastField = nullptr;
    m_countValid = false;
    // A sub-chart shown from a branch of its chart has a scene of its own.
    if (root != nullptr || chart == nullptr) {
        CQVView::BuildScene(chart, root, options);
        return;
    }
    // The selection refers to elements of the present scene, so it is emptied while they still
    // exist.
    ClearSelection(true, false, true);
    CQVREditChart* scene = m_document->FindScene(chart);
    if (scene != nullptr && GetChart() == scene) {
        // Already bound: leaving the scene first could delete it as its last view left.
        viewport()->update();
        return;
    }
    // Leave the scene shown before; the last view to leave makes the document delete it.
    ReleaseElements();
    if (scene == nullptr) {
        // The new scene is built before any view shows it. AddScene hands it to the document,
        // which keeps it in its list and deletes it later. This method holds a bare pointer only.
        scene = new CQVREditChart(chart, options, m_document.data());
        scene->Rebuild();
        m_document->AddScene(scene);
    }
    ShowSharedScene(scene);
    // The scene is shared, so once the request is removed another view of the same chart does not
    // arrange it a second time.
    if (scene->IsInFitList()) {
        // The project asked for this chart to be arranged when first shown: arrange it once,
        // forget the request and show the result, all as one undoable step.
        CDoingScope doing(GetChartProject());
        scene->AutoArrange(nullptr);
        scene->RemoveFromFitList();
        scene->ClearFirstViewSelection();
        scene->Rebuild();
    }
    viewport()->update();
}

void CQuorvinReaderView::OnModelChange(XObj* change)
{
    // Changes of other projects arrive here too and are turned away, as is any change that comes
    // while no scene is shown.
    auto* record = dynamic_cast<XUpdator*>(change);
    CProject* project = GetChartProject();
    if (record == nullptr || project == nullptr ||
        record->GetProject() != static_cast<XObj*>(project) || GetChart() == nullptr) {
        return;
    }
    XObj* chartData = GetChartDataObject();
    // The field pointer and the selection go only when the record carries the rebuild flag for
    // this very chart. Other changes keep the selection but still refresh the text, since they can
    // alter the number of positions.
    if (chartData != nullptr && (record->GetFlags(chartData) & kChartRebuiltFlag) != 0) {
        m_lastField = nullptr;
        ClearSelection(true, true, true);
    }
    RefreshStatusText();
}

void CQuorvinReaderView::OnSelectionNotify(int /*first*/, int /*second*/)
{
    RefreshStatusText();
}

void CQuorvinReaderView::OnProjectNotify(XObj* project)
{
    CQVView::OnProjectNotify(project);
    // The notice may concern boxes that have been replaced, so the remembered field must not be
    // compared with new ones.
    m_lastField = nullptr;
    RefreshStatusText();
}

void CQuorvinReaderView::OnActivated(CQVView* previous)
{
    {
        ScopedRedrawOff redrawOff(this, GetChartProject() == nullptr);
        CQVView::OnActivated(previous);
    }
    RefreshStatusText();
}

void CQuorvinReaderView::OnRedrawResumed()
{
    CQVView::OnRedrawResumed();
    // Suspensions can nest. While an outer one still holds, the refresh is skipped, and the last
    // one to end does it once for all of them.
    if (GetRedrawSuspension() == 0) {
        RefreshStatusText();
        m_commands->UpdateCommands(false);
    }
}

void CQuorvinReaderView::SelectByKind(int kind)
{
    // Selecting by kind works on whole elements, so a view in another click mode goes back to the
    // normal one first and the selection is told to hold elements again.
    if (GetClickMode() != kClickNormal) {
        SetClickMode(kClickNormal);
        if (CQVSelection* selection = GetSelection()) {
            selection->SetMode(CQVSelection::kModeElements);
        }
    }
    CQVView::SelectByKind(kind);
}

CQVView* CQuorvinReaderView::FindThumbnailView()
{
    // With a document manager the search covers the views of every open document and stops at the
    // first with an overview, which need not be this view. Without one, only this view can be the
    // answer.
    auto* app = m_document ? dynamic_cast<CQuorvinReaderApp*>(m_document->GetApp()) : nullptr;
    CQVDocManager* manager = app != nullptr ? app->GetDocManager() : nullptr;
    if (manager == nullptr) {
        return HasOverview() ? this : nullptr;
    }
    for (CQuorvinReaderDoc* document : manager->GetDocuments()) {
        for (CQVView* view : document->GetViews()) {
            if (view->HasOverview()) {
                return view;
            }
        }
    }
    return nullptr;
}

// ---- Mouse modes and cursor ----

void CQuorvinReaderView::SetMouseMode(int mode)
{
    // An unknown mode is ignored and the present one stays.
    if (mode != kMouseSelect && mode != kMouseZoomRect && mode != kMousePan) {
        return;
    }
    m_mouseMode = mode;
    if (mode == kMouseSelect) {
        viewport()->unsetCursor();
    } else {
        viewport()->setCursor(
            ReaderModeCursor(mode == kMouseZoomRect ? kCursorZoomRect : kCursorPan));
    }
    m_commands->UpdateCommands(false);
}

void CQuorvinReaderView::RefreshCursor()
{
    // The pointer's position is asked for afresh, because a key event carries none. Outside the
    // viewport the cursor is left alone.
    const QPoint point = viewport()->mapFromGlobal(QCursor::pos());
    if (viewport()->rect().contains(point)) {
        SetCursorForMode(point, QGuiApplication::keyboardModifiers());
    }
}

void CQuorvinReaderView::SetCursorForMode(QPoint point, Qt::KeyboardModifiers modifiers)
{
    if (m_mouseMode == kMouseZoomRect || m_mouseMode == kMousePan) {
        // While a drag pans, the cursor set by BeginPan must stay, so the mode's own cursor is put
        // back only when no pan is running.
        if (!IsPanning()) {
            viewport()->setCursor(
                ReaderModeCursor(m_mouseMode == kMouseZoomRect ? kCursorZoomRect : kCursorPan));
        }
        return;
    }
    ShowLinkTextAt(point);
    UpdateCursorAt(point, modifiers);
}

void CQuorvinReaderView::ShowLinkTextAt(QPoint point)
{
    auto* frame = dynamic_cast<CMainFrameBase*>(window());
    CHitTestInfo hit;
    CQVBox* box = nullptr;
    if (HitTestChart(point, hit) && hit.GetElement()->GetKind() == ekBox) {
        box = dynamic_cast<CQVBox*>(hit.GetElement());
    }
    if (box == nullptr) {
        m_lastField = nullptr;
        if (frame != nullptr) {
            frame->SetStatusMessage(QString(), false);
        }
        return;
    }
    // Fields are tested in chart coordinates while the mouse gives device pixels. The point is
    // converted in place.
    CDPoint chartPoint(point.x(), point.y());
    DevicePointToChart(chartPoint);
    CQVField* field = box->HitTestField(chartPoint, nullptr);
    // Mouse moves come in quick succession, and the status line is written only when the field
    // changes. The test compares addresses, so the pointer has to be cleared whenever boxes are
    // made anew: a new field could lie at the old address.
    if (field == m_lastField) {
        return;
    }
    m_lastField = field;
    if (field != nullptr && frame != nullptr) {
        frame->SetStatusMessage(field->GetLinkText(), false);
    }
}

void CQuorvinReaderView::mousePressEvent(QMouseEvent* event)
{
    // A right press is finished here and does not reach the base class, whatever the mouse mode.
    if (event->button() == Qt::RightButton) {
        OnRightPress(event);
        event->accept();
        return;
    }
    if (event->button() == Qt::LeftButton) {
        if (m_mouseMode == kMousePan) {
            // The drag pans; the press never reaches the selection.
            setFocus(Qt::MouseFocusReason);
            QPoint logical = event->position().toPoint();
            DeviceToLogicalPoint(logical);
            BeginPan(logical, kCursorPanning);
            event->accept();
            return;
        }
        // The click mode is set at each press and the base class then handles the press in that
        // mode, so this must come before the call below.
        if (m_mouseMode == kMouseZoomRect) {
            SetClickMode(kClickZoomRect);
        }
    }
    CQuorvinViewBase::mousePressEvent(event);
}

void CQuorvinReaderView::mouseMoveEvent(QMouseEvent* event)
{
    // The pan works in logical coordinates, as it did when it began, so each point is converted in
    // the same way before it is passed on.
    if (m_mouseMode == kMousePan && IsPanning()) {
        QPoint logical = event->position().toPoint();
        DeviceToLogicalPoint(logical);
        ContinuePan(logical);
    }
    CQuorvinViewBase::mouseMoveEvent(event);
    // The cursor follows what lies under the pointer only while no button is down, so it does not
    // change in the middle of a drag.
    if (event->buttons() == Qt::NoButton && !IsPanning()) {
        SetCursorForMode(event->position().toPoint(), event->modifiers());
    }
}

void CQuorvinReaderView::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_mouseMode == kMousePan && IsPanning() && event->button() == Qt::LeftButton) {
        QPoint logical = event->position().toPoint();
        DeviceToLogicalPoint(logical);
        // The pan has to end first, because SetCursorForMode leaves the cursor alone while one is
        // running.
        EndPan(logical);
        SetCursorForMode(event->position().toPoint(), event->modifiers());
        event->accept();
        return;
    }
    CQuorvinViewBase::mouseReleaseEvent(event);
}

void CQuorvinReaderView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_mouseMode == kMouseSelect) {
        OnDoubleClick(event);
        event->accept();
        return;
    }
    // In the other modes a double click is a second press.
    mousePressEvent(event);
}

void CQuorvinReaderView::OnRightPress(QMouseEvent* event)
{
    // Only the select mode touches the selection.
    CQVSelection* selection = GetSelection();
    CHitTestInfo hit;
    if (m_mouseMode != kMouseSelect || selection == nullptr ||
        !HitTestChart(event->position().toPoint(), hit)) {
        return;
    }
    CQVElement* element = hit.GetElement();
    // A right press on an element that is already selected passes false and so keeps the selection
    // for the menu that follows. With three boxes selected, pressing one of them leaves all three,
    // while a plain press on a fourth starts a new selection.
    const bool extend = (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)) != 0;
    SelectElement(element, !(extend || selection->Contains(element)), true, true, true);
}

void CQuorvinReaderView::OnDoubleClick(QMouseEvent* event)
{
    CHitTestInfo hit;
    if (!HitTestChart(event->position().toPoint(), hit) || hit.GetElement()->GetKind() != ekBox) {
        return;
    }
    auto* box = dynamic_cast<CQVBox*>(hit.GetElement());
    // The hit may come without details, which counts as no special part of the box. The parts that
    // collapse and expand a branch are excluded, so a quick double press there does not select the
    // peers.
    const CElHitTestInfo* result = hit.GetElementResult();
    const int part = result != nullptr ? result->part : kBoxHitNothing;
    if (box == nullptr || part == kBoxHitCollapsed || part == kBoxHitExpanded ||
        !box->IsSelectable()) {
        return;
    }
    ViewRefreshGuard refresh(this);
    const bool extend = (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)) != 0;
    if (!extend) {
        ClearSelection(false, true, true);
    }
    // The peers are gathered and selected first, then the box itself is added without clearing
    // them. It is made primary last, and only if the selection really took it.
    CQVElementList peers;
    CollectByKind(peers, kSelectPeers, box, CQVBoxList());
    SelectElements(peers, !extend);
    SelectElement(box, false, true, false, true);
    if (CQVSelection* selection = GetSelection();
        selection != nullptr && selection->Contains(box)) {
        selection->MakePrimary(box);
    }
    InvalidateSelection(false);
}

void CQuorvinReaderView::keyPressEvent(QKeyEvent* event)
{
    // The tooltips see the key before the base class acts on it. They are not created just for
    // this: without a manager there is nothing to tell.
    if (m_tooltips) {
        m_tooltips->RelayMouseMessage(event);
    }
    CQuorvinViewBase::keyPressEvent(event);
    // Both keys affect the cursor through the modifiers, and pressing one brings no mouse move, so
    // the cursor is refreshed by hand.
    if (event->key() == Qt::Key_Shift || event->key() == Qt::Key_Control) {
        RefreshCursor();
    }
}

void CQuorvinReaderView::keyReleaseEvent(QKeyEvent* event)
{
    CQuorvinViewBase::keyReleaseEvent(event);
    if (event->key() == Qt::Key_Shift || event->key() == Qt::Key_Control) {
        RefreshCursor();
    }
}

// ---- Context menu ----

QMenu* CQuorvinReaderView::BuildContextMenu()
{
    CQVSelection* selection = GetSelection();
    if (m_mouseMode != kMouseSelect) {
        return nullptr;
    }
    // The entries below copy the enabled state of their commands once, when they are made. The
    // commands must therefore be brought up to date before the first entry is added.
    m_commands->UpdateCommands(true);
    const bool empty = selection == nullptr || selection->IsEmpty();
    auto* menu = new QMenu(this);
    menu->setObjectName(
        QStringLiteral("contextMenu%1").arg(empty ? kMenuSubchart : kMenuSelection));
    menu->setTitle(empty ? QStringLiteral("Subchart Context") : QStringLiteral("Select Context"));
    // The menu's own entries, with the menu's texts, run the view's commands.
    const auto entry = [this](QMenu* into, int id, const QString& text) {
        // An entry whose command is not found still appears, but disabled and without a
        // connection. The id is kept in the entry's data.
        QAction* command = m_commands->Get(id);
        QAction* item = into->addAction(text);
        item->setData(id);
        item->setEnabled(command != nullptr && command->isEnabled());
        if (command != nullptr) {
            QObject::connect(item, &QAction::triggered, command, &QAction::trigger);
        }
    };
    if (!empty) {
        entry(menu, CReaderViewCommands::kCmdCopy, QStringLiteral("&Copy\tCtrl+C"));
        entry(menu, CReaderViewCommands::kCmdCopyContents, QStringLiteral("Copy C&ontents"));
        menu->addSeparator();
    }
    QMenu* select = menu->addMenu(QStringLiteral("&Select"));
    // A row without text stands for a separator, and its id is not used. The order of the rows is
    // the order in the menu.
    const struct {
        int id;
        const char* text;
    } selectEntries[] = {
        {CReaderViewCommands::kCmdSelectAll, "&All\tCtrl+A"},
        {CReaderViewCommands::kCmdSelectAssistants, "All A&ssistants"},
        {CReaderViewCommands::kCmdSelectCoManagers, "All &Co-Managers"},
        {CReaderViewCommands::kCmdSelectManagers, "All &Managers"},
        {CReaderViewCommands::kCmdSelectNonManagers, "All &Non-Managers"},
        {CReaderViewCommands::kCmdSelectDirectReports, "&Direct Reports"},
        {CReaderViewCommands::kCmdSelectPeers, "&Peers\tCtrl+G"},
        {CReaderViewCommands::kCmdSelectBranch, "&Branch\tCtrl+B"},
        {CReaderViewCommands::kCmdSelectLowestLevel, "&Lowest Level"},
        {0, nullptr},
        {CReaderViewCommands::kCmdSelectLocked, "All Loc&ked Boxes"},
        {CReaderViewCommands::kCmdSelectHidden, "All H&idden boxes"},
        {0, nullptr},
        {CReaderViewCommands::kCmdSelectConnectingLines, "All C&onnecting Lines"},
        {CReaderViewCommands::kCmdSelectHiddenLines, "All &Hidden Connecting Lines"},
        {0, nullptr},
        {CReaderViewCommands::kCmdSelectFreeFloating, "All &Free Floating Objects"},
        {CReaderViewCommands::kCmdSelectAnchored, "All Ancho&red Objects"},
        {CReaderViewCommands::kCmdSelectMultiRecord, "All Multi-Record Bo&xes"},
    };
    for (const auto& item : selectEntries) {
        if (item.text == nullptr) {
            select->addSeparator();
        } else {
            entry(select, item.id, QString::fromLatin1(item.text));
        }
    }
    entry(menu, CReaderViewCommands::kCmdSelectLevels, QStringLiteral("Select Le&vel(s)..."));
    entry(menu, CReaderViewCommands::kCmdFind, QStringLiteral("&Find...\tCtrl+F"));
    entry(menu, CReaderViewCommands::kCmdFindByPhoto, QStringLiteral("Find By P&hoto...\t Ctrl+E"));
    return menu;
}

void CQuorvinReaderView::contextMenuEvent(QContextMenuEvent* event)
{
    event->accept();
    // The caller owns the menu that BuildContextMenu returns, although the view is its parent.
    // Deleting it here also takes it off the parent, so menus do not pile up with each click.
    std::unique_ptr<QMenu> menu(BuildContextMenu());
    if (!menu) {
        return;
    }
    const MenuRunner& runner = MenuRunnerSlot();
    if (runner) {
        runner(*menu, event->globalPos());
    } else {
        menu->exec(event->globalPos());
    }
}

// ---- Status text ----

int CQuorvinReaderView::PositionCount()
{
    XChart* chart = GetChartObject();
    const uint64_t stamp = GetModelChangeStamp();
    // Each change of the selection asks for this number, and a walk over a large chart is costly.
    // The stored count is good while both the chart and the change stamp are the same, and a new
    // value of either one leads to a new walk.
    if (m_countValid && chart == m_countedChart && stamp == m_countedStamp) {
        return m_positionCount;
    }
    // Without a chart the count is 0, and that answer is stored in the same way.
    int count = 0;
    if (chart != nullptr) {
        chart->WalkPositions(&CountPosition, &count, false, false);
    }
    m_positionCount = count;
    m_countedChart = chart;
    m_countedStamp = stamp;
    m_countValid = true;
    return count;
}

QString CQuorvinReaderView::GetStatusText()
{
    CQVSelection* selection = GetSelection();
    // The text is empty without a selection or a chart, and when the selection is not in its
    // element mode.
    if (selection == nullptr || GetChartObject() == nullptr ||
        selection->GetMode() != CQVSelection::kModeElements) {
        return QString();
    }
    // The selection lists each element once: its boxes are counted as they stand, without
    // gathering them (labels and fields are not boxes).
    int selected = 0;
    for (const CQVElement* element : selection->GetElementList()) {
        selected += element->GetKind() == ekBox ? 1 : 0;
    }
    // With two boxes and one line selected in a chart of 40 positions this reads "2 of 40 boxes
    // selected". The total counts positions of the model, not boxes of the scene.
    return QStringLiteral("%1 of %2 boxes selected").arg(selected).arg(PositionCount());
}

void CQuorvinReaderView::RefreshStatusText()
{
    auto* frame = dynamic_cast<CMainFrameBase*>(window());
    // The pane is shared by all views of the window. Only the active one may write to it, or a
    // view in the background would replace its numbers when a notification arrives.
    if (frame == nullptr || frame->GetActiveChartView() != this) {
        return;
    }
    const QString text = GetStatusText();
    frame->SetStatusPaneText(CQVRMainFrame::kPaneCount, &text, true);
}

// ---- Hooks of other parts of the program ----

CQVTooltipManager& CQuorvinReaderView::GetTooltipManager()
{
    // The manager is made when a tip is first wanted. The event handlers test the pointer instead
    // of calling this method, so plain mouse moves do not create it.
    if (!m_tooltips) {
        m_tooltips = std::make_unique<CQVTooltipManager>();
    }
    return *m_tooltips;
}

void CQuorvinReaderView::ReleaseElements()
{
    // A tip may still refer to a box of the scene being left, so it is reset before the base class
    // lets go of the elements. It stays disabled until one of the tip methods enables it again.
    if (m_tooltips) {
        m_tooltips->Reset();
        m_tooltips->SetEnabled(false);
    }
    CQuorvinViewBase::ReleaseElements();
}

bool CQuorvinReaderView::ShowBoxTip(const CHitTestInfo& hit)
{
    CQVElement* element = hit.GetElement();
    if (element == nullptr || GetChart() == nullptr) {
        return false;
    }
    CQVTooltipManager& tooltips = GetTooltipManager();
    tooltips.SetChart(GetChart());
    tooltips.SetEnabled(true);
    // The balloon's pointer lies on its left, at the middle of the box's right edge.
    if (!tooltips.ShowTooltipForHit(CQVTooltipManager::kRequestProfile, this, &hit, true)) {
        return false;
    }
    // The tool rectangle is read after the tip is shown, since it belongs to this hit. For one at
    // 100,20 that is 50 wide and 30 high, the anchor is 150,35.
    const QRect& tool = tooltips.GetToolRect();
    tooltips.SetAnchorPoint(QPoint(tool.left() + tool.width(), tool.top() + tool.height() / 2));
    return true;
}

bool CQuorvinReaderView::ShowCommentTip(CQVBox* box)
{
    if (box == nullptr || GetChart() == nullptr) {
        return false;
    }
    CDRect rect;
    box->GetRect(rect);
    // The box is taken from chart to viewport and then to screen coordinates. The aligned
    // rectangle is the smallest whole-pixel one that still covers the box at any zoom.
    ChartRectToDevice(rect);
    const QRect client = rect.ToRectF().toAlignedRect();
    const QRect screen(viewport()->mapToGlobal(client.topLeft()), client.size());
    CQVTooltipManager& tooltips = GetTooltipManager();
    tooltips.SetChart(GetChart());
    tooltips.SetEnabled(true);
    if (!tooltips.ShowTooltipAt(CQVTooltipManager::kRequestComment, this, box, screen, true)) {
        return false;
    }
    // For a box on screen at 100,200 that is 80 wide, the anchor is 180,190: its right edge, a
    // little above its top.
    tooltips.SetAnchorPoint(
        QPoint(screen.left() + screen.width(), screen.top() - kCommentTipRaise));
    return true;
}

bool CQuorvinReaderView::viewportEvent(QEvent* event)
{
    // The tooltips only listen. The event goes on to the base class, whose answer is returned.
    if (m_tooltips) {
        m_tooltips->RelayMouseMessage(event);
    }
    return CQuorvinViewBase::viewportEvent(event);
}

bool CQuorvinReaderView::CreateLinkOpenerHelper(XObj** out)
{
    if (out == nullptr) {
        return false;
    }
    // The caller takes the first reference.
    XObj& helper = *new CReaderLinkOpenerHelper(m_document.data());
    helper.AddRef();
    *out = &helper;
    return true;
}

void CQuorvinReaderView::GenerateFindCallback(std::shared_ptr<nsFind::IFindCallback>& holder)
{
    nsFind::IFindHolderLink* findHolder = nullptr;
    // The lookup is optional and is asked only while a chart is shown. The callback is made in
    // either case, with a null holder when none was found.
    if (GetChart() != nullptr && FindHolderLookupSlot()) {
        findHolder = FindHolderLookupSlot()(*this);
    }
    holder = std::make_shared<ReaderFindCallBack>(findHolder, this);
}

void CQuorvinReaderView::ApplyToCharts(XObj* owner, XProperty* property, bool all)
{
    CProject* project = m_document ? m_document->GetProject() : nullptr;
    if (project == nullptr || owner == nullptr || property == nullptr) {
        return;
    }
    // The list holds no references: the charts are kept alive by the holders below.
    std::vector<XPtr<XObj>> keep;
    CXObjList targets;
    if (!all) {
        targets.AddTail(owner);
    } else {
        keep = ChartsOfFirstScenario(*project);
        for (const XPtr<XObj>& chart : keep) {
            targets.AddTail(chart.Get());
        }
    }
    if (targets.IsEmpty()) {
        return;
    }
    // The command gets the address of a list on the stack, so it has to run before this method
    // returns. One command for all targets makes the change a single undoable step.
    m_document->ExecuteProjectCommand(
        XCommand::InitKind6WithObject(property, static_cast<XIterator*>(&targets)));
}

void CQuorvinReaderView::ApplyPageStyle(XChart* owner, XProperty& style, bool all)
{
    CProject* project = m_document ? m_document->GetProject() : nullptr;
    if (project == nullptr || owner == nullptr) {
        return;
    }
    // A chart keeps its page set-up in its sub-charts' styles: the style goes to every sub-chart
    // of the shown chart, or of every chart of the project's first scenario.
    std::vector<XPtr<XObj>> charts;
    if (!all) {
        charts.emplace_back(owner);
    } else {
        charts = ChartsOfFirstScenario(*project);
    }
    // The list holds no references: the sub-charts are kept alive by the holders below.
    std::vector<XPtr<XObj>> keep;
    CXObjList targets;
    for (const XPtr<XObj>& object : charts) {
        auto* chart = dynamic_cast<XChart*>(object.Get());
        XPtr<XIterator> subCharts;
        // A chart that gives no sub-charts is passed over, and the others still get the style.
        if (chart == nullptr || !chart->GetSubCharts(subCharts) || !subCharts) {
            continue;
        }
        XPtr<XObj> subChart;
        while (subCharts->Next(subChart)) {
            keep.push_back(subChart);
            targets.AddTail(subChart.Get());
        }
    }
    if (targets.IsEmpty()) {
        return;
    }
    m_document->ExecuteProjectCommand(
        XCommand::InitKind6WithObject(&style, static_cast<XIterator*>(&targets)));
}

int CQuorvinReaderView::PageSetup(bool fromMenu)
{
    CQVChart* scene = GetChart();
    XChart* owner = GetChartObject();
    if (m_document == nullptr || scene == nullptr || owner == nullptr) {
        return 0;
    }
    // The dialog works on a copy, so closing it without a choice leaves the scene's settings as
    // they were. Defaults serve when the scene has none.
    PageSettings settings;
    if (const PageSettings* current = scene->GetPageSettings(false, nullptr)) {
        settings = *current;
    }
    CPageSetupDlg dialog(settings, kHelpPageSetup, window());
    if (!fromMenu) {
        dialog.SetButtons(CPageSetupDlg::kButtonPrint | CPageSetupDlg::kButtonOptions);
    }
    const int result = RunDialog(dialog);
    window()->update();
    // OK, Print and Preview all store the settings. Any other answer returns 0 before anything is
    // written.
    if (result != CPageSetupDlg::kResultOk && result != CPageSetupDlg::kResultPrint &&
        result != CPageSetupDlg::kResultPreview) {
        return 0;
    }
    IPrintDataHolder* holder = GetPrintDataHolder();
    // The printer's data is taken over only if the dialog has a printer, so that an empty choice
    // does not replace what the holder has.
    if (holder != nullptr && dialog.GetDevMode().HasPrinter()) {
        holder->SetPrintData(*dialog.GetDevMode().Settings());
    }
    PageSettings chosen = dialog.GetPageSettings();
    chosen.ClampMargins();
    // The page fields replace those of the chart's own style; its other fields stay as stored.
    XPropAuto<CPropT<CSubChartStyle, kPropSubChartStyle>> style(kPageSetupStyleMask);
    scene->GetSubChartStyle(style);
    // Reading the style may leave other bits in the mask. They are cut off before the command is
    // made, so that it writes page fields only. A mask of 0x1FF01 would become 0x1FF00.
    style.mask &= kPageSetupStyleMask;
    chosen.SaveToPageStyle(style);
    ApplyPageStyle(owner, style, dialog.IsEntireProject());
    scene->GetPageSettings(true, nullptr);
    if (result == CPageSetupDlg::kResultOk) {
        update();
    }
    // The caller learns which button was pressed and can go on to print or preview.
    return result;
}

bool CQuorvinReaderView::ApplyGroup(int groupId)
{
    CProject* project = m_document ? m_document->GetProject() : nullptr;
    XObj* chartData = GetChartDataObject();
    XPtr<XChExpGroup> group;
    // The id must belong to a group of the project. An unknown one gives false and no command is
    // run, so no undo step is left behind.
    if (project == nullptr || chartData == nullptr || !project->FindRefGroup(groupId, &group) ||
        !group) {
        return false;
    }
    return m_document->ExecuteProjectCommand(
        XCommand::XCommandWithObject(kCmdSetLinkedObject, group.Get(), chartData));
}

bool CQuorvinReaderView::OnViewMessage(int message, int value)
{
    switch (message) {
        case kMsgZoom:
            // A positive value is a percentage, so 150 gives a factor of 1.5. This test comes
            // first, which means that the special zoom values work only as long as they are not
            // positive.
            if (value > 0) {
                ZoomToFactor(float(value) / float(kPercent), std::nullopt);
            } else if (value == kZoomFitWindow) {
                FitToWindow();
            } else if (value == kZoomFitWidth) {
                FitPageWidth();
            } else if (value == kZoomDialog) {
                // The dialog's answer is handled as the combo's own value would be.
                int chosen = 0;
                // The answer goes through this method once more. The test against the dialog's own
                // value keeps it from opening itself again without end, and the inner call gives
                // the focus back.
                return RunZoomDialog(this, *this, chosen) && chosen != kZoomDialog &&
                       OnViewMessage(kMsgZoom, chosen);
            } else {
                return false;
            }
            // The value usually comes from a control outside the view, so the keyboard is handed
            // back to the chart.
            setFocus();
            return true;
        case kMsgShowLevel:
            ShowLevels(value);
            setFocus();
            return true;
        case kMsgGroup:
            return ApplyGroup(value);
        default:
            return false;
    }
}

// ---- What the commands do ----

void CQuorvinReaderView::ShowBranch()
{
    if (!CanToggleBranch()) {
        return;
    }
    ViewRefreshGuard refresh(this);
    ToggleBranch();
}

void CQuorvinReaderView::ShowLevels(int level)
{
    CQVChart* scene = GetChart();
    int count = 0;
    if (scene != nullptr) {
        // The call fills in how many levels the chart has. A level is accepted from 1 up to that
        // number, and anything else changes nothing.
        scene->GetLevelInfo(count);
    }
    if (scene == nullptr || !m_document || m_document->GetProject() == nullptr || level < 1 ||
        level > count) {
        return;
    }
    ViewRefreshGuard refresh(this);
    CQVBoxList boxes;
    scene->CollectBoxes(boxes, true);
    // Two lists, one property each: every box at the level or deeper collapses, every box
    // above it expands.
    // The lists live on the stack: they are not counted.
    CXObjList deep;
    CXObjList shallow;
    // Several boxes can stand for one position. The first one met decides, and the set keeps the
    // position from entering a list twice or both lists with opposite states. With level 2 of 4,
    // level 1 expands and levels 2 to 4 collapse, which leaves two levels to show.
    std::unordered_set<const XObj*> listed;
    for (CQVBox* box : boxes) {
        XChPosition* position = box->GetPosition();
        if (position == nullptr || !listed.insert(position).second) {
            continue;
        }
        (box->GetLevel() >= level ? deep : shallow).AddTail(position);
    }
    // Both properties carry the same one-flag mask and differ only in the value under it, so the
    // other layout flags of a position are not touched.
    XPropAuto<CPropT<CPosLayout, kPropPositionLayout>> collapse(CPosLayout::kMaskFlag100);
    collapse.layoutFlags = kStateCollapsed;
    XPropAuto<CPropT<CPosLayout, kPropPositionLayout>> expand(CPosLayout::kMaskFlag100);
    expand.layoutFlags = 0;
    {
        // One undoable step for both lists.
        CCommitScope step(m_document->GetProject());
        if (!deep.IsEmpty()) {
            m_document->ExecuteProjectCommand(
                XCommand::InitKind6WithObject(&collapse, static_cast<XIterator*>(&deep)));
        }
        if (!shallow.IsEmpty()) {
            m_document->ExecuteProjectCommand(
                XCommand::InitKind6WithObject(&expand, static_cast<XIterator*>(&shallow)));
        }
    }
    // Selected boxes may have been hidden by the collapse, so the selection is emptied after both
    // commands have run.
    ClearSelection(true, true, true);
}

void CQuorvinReaderView::ShowLevelsDialog()
{
    CQVChart* scene = GetChart();
    int count = 0;
    const int shown = scene != nullptr ? scene->GetLevelInfo(count) : 0;
    // With fewer than two levels there is nothing to choose, and the dialog does not open.
    if (scene == nullptr || count < 2) {
        return;
    }
    CShowLevelDlg dialog(QString::fromLatin1(kShowLevelsTitle), count, shown, this);
    if (RunDialog(dialog) == QDialog::Accepted && dialog.GetLevel() > 0) {
        ShowLevels(dialog.GetLevel());
    }
}

void CQuorvinReaderView::SelectLevels()
{
    CQVChart* scene = GetChart();
    if (scene == nullptr || !m_document) {
        return;
    }
    CQVBoxList boxes;
    if (!scene->CollectBoxes(boxes, false)) {
        return;
    }
    // The deepest level among the boxes sets the dialog's range. Starting at 1 gives the dialog at
    // least one level to offer.
    int32_t count = 1;
    for (CQVBox* box : boxes) {
        count = std::max(count, box->GetLevel());
    }
    CSelectLevelsDlg dialog(count, m_document->GetChosenLevels(), this);
    if (RunDialog(dialog) == QDialog::Accepted) {
        SelectBoxesOfLevels(dialog.GetChosenLevels());
    }
}

void CQuorvinReaderView::SelectBoxesOfLevels(const std::vector<int32_t>& levels)
{
    CQVChart* scene = GetChart();
    CQVBoxList boxes;
    if (scene == nullptr || !scene->CollectBoxes(boxes, false)) {
        return;
    }
    const std::unordered_set<int32_t> chosen(levels.begin(), levels.end());
    CQVElementList gathered;
    for (CQVBox* box : boxes) {
        // A box is taken when its level was chosen and its flag bit 5 is clear. The set makes the
        // order of the levels and any repeats among them harmless.
        if (chosen.count(box->GetLevel()) != 0 && !box->BaseFlagBit5()) {
            gathered.AddTail(box);
        }
    }
    // When no box matches, the old selection is cleared too, so that it cannot be mistaken for the
    // result.
    if (gathered.IsEmpty()) {
        ClearSelection(true, true, true);
        return;
    }
    SelectElements(gathered, true);
}

void CQuorvinReaderView::ShowGroups()
{
    CProject* project = m_document ? m_document->GetProject() : nullptr;
    XChart* chart = GetChartObject();
    if (project == nullptr || chart == nullptr || GetChartDataObject() == nullptr) {
        return;
    }
    XPtr<XChExpGroup> current;
    chart->GetRefGroup(current);
    // The dialog needs the chart's present group to start from. A chart without one gets no
    // dialog.
    if (!current) {
        return;
    }
    CSelectGroupDlg dialog(project, current->GetId(), this);
    if (RunDialog(dialog) == QDialog::Accepted) {
        // The choice goes the same way as the group message, through ApplyGroup, which looks the
        // id up again and makes one undoable step of it.
        ApplyGroup(dialog.GetGroupId());
    }
}

}  // namespace ywx
