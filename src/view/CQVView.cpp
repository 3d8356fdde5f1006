/*
 * Keeps one chart scene on screen: it builds the scene from a model chart, sizes the scroll area
 * to it, picks the start position and releases it again. ShowChart and ShowChartOf both go through
 * BuildScene and then RecalcLayout, which either shows the start position at once or leaves it to
 * OnActivated. Most queries go through GetChart and answer null, zero or a default without a
 * scene. Changed areas gather in a pending region that UpdateNow paints, while small guard objects
 * count or flag nested changes so that notices and repaints come once, when the outermost change
 * ends.
 */
#include "view/CQVView.h"

#include <QResizeEvent>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

#include "app/CQVEditChartBase.h"
#include "app/CXObjList.h"
#include "boxes/CQVBox.h"
#include "core/CProject.h"
#include "core/XBackingKind.h"
#include "core/XProjectHost.h"
#include "entities/XChScenario.h"
#include "model/XChHierarchy.h"
#include "model/XChPosition.h"
#include "model/XChart.h"
#include "scene/CQVChart.h"
#include "scene/CQVChartAttr.h"
#include "scene/CQVElement.h"
#include "scene/CQVSelection.h"
#include "util/XLocaleInfo.h"
#include "view/CViewDC.h"
#include "view/ConstantConversion.h"
#include "view/QVSECPanWnd.h"
#include "view/ViewAnchorRecord.h"
#include "view/ViewGuards.h"

namespace ywx {

namespace {

// Page kinds of the elements the page counting looks for.
constexpr int kCoverPageKind = 4;
constexpr int kContentsPageKind = 5;
constexpr int kIndexPageKind = 6;
// A project in this mode is a drawing rather than a chart.
constexpr int32_t kDrawingProjectMode = 2;

// The pending update is kept as a region of at most this many rectangles.
constexpr int kMaxPendingRects = 32;
// An element's marks reach this far beyond it, in device pixels.
constexpr int kMarkInflation = 2;
// The selection handles reach this far beyond an element, in device pixels.
constexpr int kSelectionMarkReach = 6;

// The number of live ViewInitGuard objects in the whole program; while it is above 0,
// OnRedrawResumed stays silent for every view.
int g_viewInitCount = 0;

}  // namespace

// ---- Guards ----

ScopedRedrawOff::ScopedRedrawOff(CQVView* view, bool keep) : m_view(view), m_keep(keep)
{
    if (m_view != nullptr && !m_keep) {
        ++m_view->m_redrawSuspension;
    }
}

// Each level calls OnRedrawResumed, which returns while the count is not 0. With two nested guards
// the count goes 2, 1, 0 and only the last step tells the listeners.
ScopedRedrawOff::~ScopedRedrawOff()
{
    if (m_view == nullptr || m_keep || m_view->m_redrawSuspension < 1) {
        return;
    }
    --m_view->m_redrawSuspension;
    m_view->OnRedrawResumed();
}

// Only the first guard on a view attaches to it. A nested one keeps a null m_view and its
// destructor does nothing, so the repaint happens once, when the outer guard ends.
ViewRefreshGuard::ViewRefreshGuard(CQVView* view) : m_view(nullptr)
{
    if (view == nullptr || view->m_refreshBatchActive) {
        return;
    }
    m_view = view;
    view->m_refreshBatchActive = true;
    view->m_refreshGuard = this;
}

ViewRefreshGuard::~ViewRefreshGuard()
{
    if (m_view == nullptr) {
        return;
    }
    CQVView* view = m_view;
    // The batch flag falls before UpdateNow, so a guard made during that paint can attach as a new
    // batch. The view's guard pointer is cleared last.
    view->m_refreshBatchActive = false;
    if (!m_skip) {
        view->UpdateNow();
    }
    view->m_refreshGuard = nullptr;
}

// Nested like ViewRefreshGuard: the first guard suspends the container's scroll bars and the inner
// ones stay inert, so suspend and resume come in pairs.
SizeChangeGuard::SizeChangeGuard(CQVView* view) : m_view(nullptr)
{
    if (view == nullptr || view->m_sizeChangeActive) {
        return;
    }
    m_view = view;
    view->m_sizeChangeActive = true;
    view->SuspendContainerScrollBars();
}

SizeChangeGuard::~SizeChangeGuard()
{
    if (m_view == nullptr) {
        return;
    }
    // The flag is still set while the bars resume, so a size change set off by the resume meets an
    // active guard and does not suspend them again.
    m_view->ResumeContainerScrollBars();
    m_view->m_sizeChangeActive = false;
}

ViewInitGuard::ViewInitGuard()
{
    ++g_viewInitCount;
}

ViewInitGuard::~ViewInitGuard()
{
    --g_viewInitCount;
}

int CQVView::GetViewInitCount()
{
    return g_viewInitCount;
}

// ---- Creation ----

CQVView::CQVView(QWidget* parent) : QVSECPanView(parent)
{
    SetZoomScrollSizes(kMapAnisotropic, QSize(0, 0));
    SetZoomMode(kZoomFree);
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // The wheel over the horizontal bar steps it by lines, as over the chart's own edge.
    horizontalScrollBar()->installEventFilter(this);
}

// The derived part is already destroyed here, so the virtual calls made by ReleaseScene reach this
// class's versions.
CQVView::~CQVView()
{
    ReleaseScene();
    // A refresh guard may still be alive further up the call stack; it is detached so that its
    // destructor does not reach into the deleted view.
    if (m_refreshGuard != nullptr) {
        m_refreshGuard->Detach();
        m_refreshGuard = nullptr;
    }
}

void CQVView::OnInitialUpdate()
{
    SetZoomLimits(kDefaultMinZoom, kDefaultMaxZoom);
    EnablePan(1);
    if (m_selection == nullptr) {
        m_selection = CreateSelection();
    }
    ShowChart(nullptr, nullptr, nullptr);
}

// The caller stores the result in m_selection, and ReleaseScene deletes it, so an override must
// return an object made with new.
CQVSelection* CQVView::CreateSelection()
{
    return new CQVSelection();
}

CQVChart* CQVView::CreateScene(XChart* chart, const CQVChartAttr* options)
{
    return new CQVChart(chart, options, nullptr);
}

// ---- The scene ----

bool CQVView::ShowChart(XChart* chart, XChPosition* root, const CQVChartAttr* options)
{
    // The selection is emptied while its elements still exist, since ReleaseElements deletes those
    // the view owns.
    ClearSelection(false, false, true);
    ReleaseElements();
    // The old scene is gone by now, so the base GetChartToShow, which reads the chart from the
    // shown scene, gives null here. An override can name a chart of its own.
    if (chart == nullptr) {
        chart = GetChartToShow();
    }
    if (chart != nullptr) {
        BuildScene(chart, root, options);
    }
    RecalcLayout();
    return GetChart() != nullptr;
}

// Replaces the scene without laying it out; the caller runs RecalcLayout afterwards. The new scene
// is made before the old one is released, and a null result from CreateScene leaves the view
// empty. Clearing and releasing are repeated here for callers such as ShowChartOf that come
// without them.
void CQVView::BuildScene(XChart* chart, XChPosition* root, const CQVChartAttr* options)
{
    CQVChart* scene = CreateScene(chart, options);
    ClearSelection(true, false, true);
    ReleaseElements();
    // A released scene took the selection with it; the next chart needs one again.
    if (m_selection == nullptr) {
        m_selection = CreateSelection();
    }
    if (scene == nullptr) {
        return;
    }
    // The scene joins the element list after Rebuild, so GetChart still answers null while Rebuild
    // runs.
    scene->Rebuild(root);
    m_printElements.AddTail(scene);
    m_currentPage = 0;
    // From here the list deletes the scene, in contrast to a shared one, which ReleaseElements
    // only leaves.
    m_ownsElements = true;
    m_printElements.SetOwning(true);
}

void CQVView::ShowChartOf(XObj* object)
{
    if (object == nullptr) {
        return;
    }
    // A chart is its own chart; a position knows the chart it belongs to.
    XPtr<XChart> owner;
    // The owner pointer above lives until the method returns, so a chart obtained from a position
    // stays referenced while BuildScene works with the raw pointer.
    XChart* chart = dynamic_cast<XChart*>(object);
    if (chart == nullptr) {
        if (auto* position = dynamic_cast<XChPosition*>(object);
            position != nullptr && position->GetChart(&owner)) {
            chart = owner.Get();
        }
    }
    if (chart == nullptr) {
        return;
    }
    // Spans both the build and the layout, so the selection notice goes out when the new scene is
    // already laid out.
    ScopedRedrawOff redrawOff(this);
    BuildScene(chart, nullptr, nullptr);
    RecalcLayout();
}

QSize CQVView::SceneTotalSize() const
{
    const CQVChart* scene = GetChart();
    if (scene == nullptr) {
        return QSize(kEmptyScrollSize, kEmptyScrollSize);
    }
    const CDSize extent = scene->GetPageExtent();
    const CDPoint scale = scene->GetZoom();
    // A damaged or empty extent counts as nothing; the zoom base makes it at least 1.
    const auto side = [](double inches, double perInch) {
        return std::clamp(RoundToDevice(inches * perInch), 0,
                          static_cast<int>(SECZoomView::kMaxDeviceExtent));
    };
    return QSize(side(extent.cx, scale.x), side(extent.cy, scale.y));
}

CDPoint CQVView::SceneScale() const
{
    const CQVChart* scene = GetChart();
    return scene != nullptr ? scene->GetZoom() : CDPoint(1.0, 1.0);
}

// Runs after the scene has changed. It returns to free mode at zoom 1 first, because
// SceneTotalSize gives sizes for that factor; the start position then sets the zoom the user sees.
void CQVView::RecalcLayout()
{
    if (GetZoomMode() != kZoomFree) {
        SetZoomMode(kZoomFree);
    }
    SetZoomFactor(1.0f);
    CQVChart* scene = GetChart();
    if (scene != nullptr) {
        SizeChangeGuard sizeChange(this);
        SetZoomScrollSizes(kMapAnisotropic, SceneTotalSize());
        float minimum = 0;
        float maximum = 0;
        // GetZoomLimits answers the limits in force, with the maximum already lowered for a large
        // page, and storing them back makes that pair the view's own.
        GetZoomLimits(minimum, maximum);
        SetZoomLimits(minimum, maximum);
        XChart* model = scene->GetModelChart();
        // The flag is taken from the model, so this layout has to remember the request in
        // m_rootRevealRequested until ShowStartBox serves it.
        m_rootRevealRequested = model != nullptr && model->TakePendingFlag();
        // Fitting happens now only on the active page and without a reveal request. In the other
        // cases m_showStartPending hands the work to OnActivated.
        if (IsActivePage() && !m_rootRevealRequested) {
            ShowStartBox();
        } else {
            m_showStartPending = true;
        }
    } else {
        SetZoomScrollSizes(kMapAnisotropic, QSize(kEmptyScrollSize, kEmptyScrollSize));
        ApplyZoom(std::nullopt);
    }
    if (HasOverview()) {
        UpdateOverviewRect();
        OnRefreshOverview(GetOverview());
    }
}

// Without a reveal request the whole chart is fitted to the window; with one, the root box is
// selected and scrolled to, and the zoom is left as it is.
void CQVView::ShowStartBox()
{
    if (!m_rootRevealRequested) {
        FitToWindow();
        return;
    }
    CQVChart* scene = GetChart();
    if (scene != nullptr && scene->GetRootGroupBox() != nullptr) {
        CQVBox* root = dynamic_cast<CQVBox*>(scene->GetRootGroupBox());
        // The root group need not be a box itself; then the first box collected from the scene
        // stands for it.
        if (root == nullptr) {
            CQVBoxList boxes;
            scene->CollectBoxes(boxes, false);
            root = boxes.GetHead();
        }
        if (root != nullptr) {
            if (m_selection != nullptr) {
                m_selection->Add(root);
            }
            ScrollToBox(root, false, false);
        }
    }
    // The request is used up even when no box was found, so the next call fits the chart.
    m_rootRevealRequested = false;
}

void CQVView::RefreshScrollSizes(bool refreshOverview)
{
    const QSize total = SceneTotalSize();
    if (total != GetTotalSize()) {
        // The client centre is turned into logical units before the sizes change, while the old
        // mapping still holds; ApplyZoom then puts that same logical point back. In an 800 by 600
        // window the point starts as (400, 300).
        QPoint centre(viewport()->width() / 2, viewport()->height() / 2);
        DeviceToLogicalPoint(centre);
        SetZoomScrollSizes(kMapAnisotropic, total);
        if (GetZoomMode() == kZoomFit) {
            ZoomToFit();
        } else {
            ApplyZoom(centre);
        }
    } else {
        viewport()->update();
        // With equal sizes no zoom call follows to refresh the window, so the whole client area is
        // marked and painted at once.
        m_pendingUpdate = QRegion(viewport()->rect());
        UpdateNow();
    }
    if (refreshOverview && HasOverview()) {
        UpdateOverviewRect();
        OnRefreshOverview(GetOverview());
    }
}

CQVBox* CQVView::GetCurrentBox() const
{
    return m_selection != nullptr ? m_selection->GetFocusBox() : nullptr;
}

CQVBox* CQVView::GetSingleBox() const
{
    return m_selection != nullptr ? m_selection->GetSingleBox() : nullptr;
}

// Only the first print element is looked at, and its kind is checked before the static cast. An
// empty list or a first element of another kind gives null.
CQVChart* CQVView::GetChart() const
{
    CQVPrintElem* first = m_printElements.GetHead();
    return first != nullptr && first->GetKind() == ekChart ? static_cast<CQVChart*>(first)
                                                           : nullptr;
}

XChart* CQVView::GetChartObject()
{
    const CQVChart* scene = GetChart();
    return scene != nullptr ? scene->GetModelChart() : nullptr;
}

XObj* CQVView::GetDisplayedRoot()
{
    const CQVChart* scene = GetChart();
    return scene != nullptr ? static_cast<XObj*>(scene->GetRootModelObject()) : nullptr;
}

XObj* CQVView::GetChartDataObject()
{
    const CQVChart* scene = GetChart();
    return scene != nullptr ? scene->GetData() : nullptr;
}

bool CQVView::IsDrawingProject() const
{
    const CQVChart* scene = GetChart();
    CProject* project = scene != nullptr ? scene->GetChartData() : nullptr;
    return project != nullptr && project->GetProjectMode() == kDrawingProjectMode;
}

// Compares object identity, so notices of other projects are ignored. After the release
// m_selection is null until BuildScene or OnInitialUpdate makes a new one.
void CQVView::OnProjectNotify(XObj* project)
{
    CProject* shown = GetChartProject();
    if (shown != nullptr && project != nullptr && project == static_cast<XObj*>(shown)) {
        ReleaseScene();
    }
}

void CQVView::OnActivated(CQVView* previous)
{
    ResetToolTipPoint();
    CQVView* other = previous != nullptr ? previous : FindThumbnailView();
    if (other != nullptr && other != this && other->HasOverview()) {
        // The thumbnail moves over from the other view, so its frame is read before it is hidden.
        // QRect::right() is one less than left plus width: a frame at 100 with width 200 gives
        // 299, and adding 1 restores the true edge, 300.
        const QRect old = other->GetOverview()->frameGeometry();
        other->HideOverview();
        ShowThumbnailAt(old.right() + 1, old.top());
    }
    if (m_showStartPending) {
        ShowStartBox();
        m_showStartPending = false;
    }
}

bool CQVView::CreateLinkOpenerHelper(XObj** out)
{
    if (out != nullptr) {
        *out = nullptr;
    }
    return false;
}

void CQVView::ReleaseElements()
{
    // A shared scene stays with its owner: the view only leaves it, after it has let go of
    // it (the last view leaving may delete it).
    auto* shared = m_ownsElements ? nullptr : dynamic_cast<CQVEditChartBase*>(GetChart());
    // Ownership must be switched off before Clear, or the list would delete a scene that belongs
    // to someone else. It is switched on again for the now empty list, the state BuildScene
    // expects.
    if (!m_ownsElements) {
        m_printElements.SetOwning(false);
    }
    m_printElements.Clear();
    m_printElements.SetOwning(true);
    m_ownsElements = true;
    m_savedSelection.reset();
    if (shared != nullptr) {
        shared->RemoveView(this);
    }
    m_clickMode = 0;
    // The anchor box, and the edited element below, point into the scene just released and must
    // not outlive it.
    m_anchorBox = nullptr;
    if (m_selection != nullptr) {
        m_selection->SetMode(CQVSelection::kModeElements);
    }
    m_editedElement = nullptr;
    m_editedKind = 0;
}

void CQVView::ReleaseScene()
{
    m_viewAnchor.reset();
    // The selection lets go of its elements and is deleted first, while they still exist.
    // ReleaseElements then finds a null selection and skips resetting its mode.
    if (m_selection != nullptr) {
        m_selection->ForgetAll();
    }
    delete m_selection;
    m_selection = nullptr;
    ReleaseElements();
}

void CQVView::SetEditedElement(CQVElement* element, int kind)
{
    m_editedElement = element;
    m_editedKind = kind;
}

void CQVView::SetElementMarks(CQVElement* element, int /*a*/, int /*b*/)
{
    if (element == nullptr) {
        return;
    }
    CDRect rect;
    element->GetRect(rect);
    ChartRectToDevice(rect);
    // The rectangle is normalized before it is grown; with swapped edges the adjustment would
    // shrink it instead.
    const QRect device = RoundRectToDevice(rect).normalized();
    InvalidateDeviceArea(
        device.adjusted(-kMarkInflation, -kMarkInflation, kMarkInflation, kMarkInflation));
}

// Called at the end of every suspension level, so it checks for itself that the count is back to
// 0, that no view is being initialized and that a scene is shown. The listener is told only when
// this is its current view; the panels are told in either case.
void CQVView::OnRedrawResumed()
{
    if (m_redrawSuspension != 0 || g_viewInitCount > 0 || GetChart() == nullptr) {
        return;
    }
    // The application's service holder is the listener when it has side panels to tell; it
    // outlives every project made with it.
    CProject* project = GetChartProject();
    XIFHolder* holder = project != nullptr ? project->GetApplicationServices() : nullptr;
    auto* listener = dynamic_cast<ISelectionListener*>(holder);
    if (listener != nullptr && listener->GetCurrentView() == this) {
        listener->OnSelectionChanged(this, this);
    }
    NotifyPanels(kViewNoticeSelection);
}

void CQVView::InvalidateDeviceRect(const QRect& rect)
{
    InvalidateDeviceArea(rect.normalized().adjusted(-kSelectionMarkReach, -kSelectionMarkReach,
                                                    kSelectionMarkReach, kSelectionMarkReach));
}

// The area is clipped to the client area first, and nothing is marked when none of it is visible.
// It is then recorded twice: in m_pendingUpdate for UpdateNow and with Qt for the ordinary paint
// event.
void CQVView::InvalidateDeviceArea(const QRect& rect)
{
    const QRect area = rect.normalized().intersected(viewport()->rect());
    if (area.isEmpty()) {
        return;
    }
    m_pendingUpdate += area;
    // Up to 32 rectangles are kept apart; the 33rd turns the region into one bounding rectangle,
    // which may also cover unchanged areas.
    if (m_pendingUpdate.rectCount() > kMaxPendingRects) {
        // Many small rectangles (a large selection) cost more to keep than to paint over.
        m_pendingUpdate = QRegion(m_pendingUpdate.boundingRect());
    }
    viewport()->update(area);
}

void CQVView::ScrollBarTo(bool horizontal, int position)
{
    QScrollBar* bar = horizontal ? horizontalScrollBar() : verticalScrollBar();
    // A bar without a range is left alone, and the position is clamped, so callers may pass one
    // beyond either end.
    if (bar == nullptr || !HasScrollRange(horizontal ? Qt::Horizontal : Qt::Vertical)) {
        return;
    }
    bar->setSliderPosition(std::clamp(position, bar->minimum(), bar->maximum()));
    UpdateOverviewRect();
}

// ---- Print elements and pages ----

CQVPrintElem* CQVView::GetPrintElement(int index) const
{
    if (index < 0) {
        index = m_currentPage;
    }
    // Index 0 gives the first element even when it reports no pages.
    if (index == 0) {
        return m_printElements.GetHead();
    }
    int start = 0;
    for (CQVPrintElem* element : m_printElements) {
        // A negative count is taken as 0, so it cannot move the start backwards. With counts 2, 0
        // and 3, index 2 skips the first two elements and falls in the third, which covers 2 to 4.
        const int count = std::max(0, element->GetPageCount(false));
        if (index >= start && index < start + count) {
            return element;
        }
        start += count;
    }
    return nullptr;
}

// Page numbers here start at 1, and an element of any of the three page kinds ends the count.
// Elements of 2 and 3 pages before it give 6; without such an element the result is one past the
// last page.
int CQVView::GetFirstPageOfKind(int /*kind*/, bool flag) const
{
    int page = 1;
    for (CQVPrintElem* element : m_printElements) {
        const int kind = element->GetPageType();
        if (kind == kCoverPageKind || kind == kContentsPageKind || kind == kIndexPageKind) {
            break;
        }
        page += element->GetPageCount(flag);
    }
    return page;
}

// Adds up the pages before the chart with this id, starting at 1. When no chart has the id, the
// result is one past the last page.
int CQVView::GetChartStartPage(int32_t chartId, bool flag) const
{
    int page = 1;
    for (CQVPrintElem* element : m_printElements) {
        if (element->GetKind() == ekChart) {
            XChart* model = static_cast<CQVChart*>(element)->GetModelChart();
            if (model != nullptr && model->GetId() == chartId) {
                break;
            }
        }
        page += element->GetPageCount(flag);
    }
    return page;
}

// Turns the overall page index into one counted from 0 within its element: with counts 2 and 3,
// page 3 gives 3 - 2 = 1. A page outside all elements gives 0.
int CQVView::GetPageInElement() const
{
    int start = 0;
    for (CQVPrintElem* element : m_printElements) {
        const int count = std::max(0, element->GetPageCount(false));
        if (m_currentPage >= start && m_currentPage < start + count) {
            return m_currentPage - start;
        }
        start += count;
    }
    return 0;
}

int CQVView::GetTotalPageCount() const
{
    int total = 0;
    for (CQVPrintElem* element : m_printElements) {
        total += element->GetPageCount(false);
    }
    return total;
}

// ---- Interfaces ----

QSize CQVView::GetClientSize() const
{
    // In overview mode the overview window stands in for the client area, so callers that scale to
    // the client size get the right window.
    if (SECZoomView::GetZoomMode() == kZoomOverview && HasOverview()) {
        return GetOverview()->size();
    }
    return viewport()->size();
}

CDSize CQVView::GetPageSize() const
{
    const CQVChart* scene = GetChart();
    return scene != nullptr ? scene->GetInnerPageSize() : CDSize();
}

int CQVView::GetInPlaceEditingFlag() const
{
    // 0 means nothing is being edited, 2 a label and 1 an element of any other kind.
    return m_editedElement == nullptr ? 0 : (m_editedKind == kEditorLabel ? 2 : 1);
}

CProject* CQVView::GetChartProject()
{
    const CQVChart* scene = GetChart();
    return scene != nullptr ? scene->GetChartData() : nullptr;
}

// The out pointer is emptied first, so nothing from an earlier call remains without a chart. The
// returned raw pointer is the one held by out, so callers keep out alive while using it.
// GetHierarchy works the same way.
XChScenario* CQVView::GetScenario(XPtr<XChScenario>& out)
{
    out = XPtr<XChScenario>();
    XChart* chart = GetChartObject();
    if (chart != nullptr) {
        chart->GetScenario(out);
    }
    return out.Get();
}

XChHierarchy* CQVView::GetHierarchy(XPtr<XChHierarchy>& out)
{
    out = XPtr<XChHierarchy>();
    XChart* chart = GetChartObject();
    if (chart != nullptr) {
        chart->GetHierarchy(out);
    }
    return out.Get();
}

bool CQVView::ConvertConstant(XVariant& value, int targetKind, int fieldKind)
{
    CProject* project = GetChartProject();
    XIFHolder* holder = project != nullptr ? project->GetApplicationServices() : nullptr;
    XLocaleInfo* locale = holder != nullptr ? holder->GetLocaleInfoIf() : nullptr;
    // Without locale services nothing can be converted: a value already of the target kind passes
    // unchanged, and another is cleared and refused.
    if (locale == nullptr) {
        if (value.Kind() == targetKind) {
            return true;
        }
        value.Clear();
        return false;
    }
    return ConvertConstantValue(*locale, value, targetKind, fieldKind);
}

// The result tells whether constants may be edited, not whether any were found: with a project,
// out is requested even when the answer is false.
bool CQVView::GetConstants(XPtr<XIterator>& out)
{
    CProject* project = GetChartProject();
    if (project == nullptr) {
        out = XPtr<XIterator>();
        return false;
    }
    project->GetConstants(&out);
    // Constants are edited only where the application has editing services.
    XIFHolder* holder = project->GetApplicationServices();
    XBacking* backing = holder != nullptr ? holder->GetBackingIf() : nullptr;
    auto* kind = dynamic_cast<XBackingKind*>(backing);
    return kind != nullptr && kind->GetBackingKind() == XBackingKind::kEditing;
}

ITreeDataHolder::TreeData* CQVView::GetTreeData(TreeData** out)
{
    if (out != nullptr) {
        *out = &m_treeData;
    }
    // Both ways of returning give the address of a member, so the caller must not delete it or
    // keep it longer than the view.
    return &m_treeData;
}

XChartApp* CQVView::GetChartApp() const
{
    const CQVChart* scene = GetChart();
    CProject* project = scene != nullptr ? scene->GetChartData() : nullptr;
    XIFHolder* holder = project != nullptr ? project->GetApplicationServices() : nullptr;
    return holder != nullptr ? holder->GetChartApp() : nullptr;
}

// ---- Events ----

void CQVView::resizeEvent(QResizeEvent* event)
{
    {
        // The inner block ends the guard before UpdateNow, so the container's scroll bars are
        // resumed by the time the window is painted.
        SizeChangeGuard sizeChange(this);
        QVSECPanView::resizeEvent(event);
    }
    UpdateNow();
}

}  // namespace ywx
