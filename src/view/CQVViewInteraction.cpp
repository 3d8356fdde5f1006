// How the chart view answers the mouse and the keyboard: clicks select, expand and collapse
// branches, follow links and open charts; a band in zoom-rectangle mode zooms; keys scroll,
// zoom and jump; the cursor and the tooltip tell what a click would do.

#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>
#include <cmath>

#include "app/CQVEditChartBase.h"
#include "boxes/BoxDrawing.h"
#include "boxes/CQVBox.h"
#include "boxes/content/CQVField.h"
#include "core/CDataUnknown.h"
#include "core/CProject.h"
#include "core/XBackingKind.h"
#include "core/XChartApp.h"
#include "core/XNotify.h"
#include "core/XProjectHost.h"
#include "entities/XChDrawing.h"
#include "entities/XChSubChart.h"
#include "layout/CLayoutInfo.h"
#include "model/PositionCodes.h"
#include "model/XChPosition.h"
#include "scene/CHitTestGroupInfo.h"
#include "scene/CHitTestInfo.h"
#include "scene/CQVChart.h"
#include "scene/CQVElement.h"
#include "scene/CQVFreeObj.h"
#include "scene/CQVSelection.h"
#include "styles/CChartStyle.h"
#include "styles/CDrawingStyle.h"
#include "view/CFTracker.h"
#include "view/CQVView.h"
#include "view/CViewDC.h"
#include "view/ViewGuards.h"

namespace ywx {

namespace {

// The pointer is borrowed: nothing here creates or deletes the opener. While it is null,
// OpenLinkText returns false and a click on a link ends in ShowLinkError.
ILinkOpener* g_linkOpener = nullptr;

// The smallest rubber band, in pixels along each axis.
constexpr int kMinimumBand = 10;
// Tooltip identities: a box tip, a comment tip, a sub-chart and a parent-chart link; an
// element's and a link field definition's identities are offset past them.
constexpr int kTipNone = -1;
constexpr int kTipBox = 1;
constexpr int kTipComment = 2;
constexpr int kTipSubChart = 3;
constexpr int kTipParentChart = 4;
// The lowest offset identity is 0 + 5 = 5, just above the largest fixed one, kTipParentChart at 4.
// A new fixed identity must stay below this offset.
constexpr int kTipIdentityOffset = 5;
// How the chart lists a box's "Also reports to:" entries: 0 the callout chooses, 2 sorted.
constexpr int32_t kPersonListCallout = 0;
constexpr int32_t kPersonListSorted = 2;
// The backing service of this kind opens links on a worker.
constexpr int kAsyncBackingKind = 2;

// The cursors of the chart view.
enum EViewCursor : int {
    kCursorSubChart = 3036,
    kCursorParentChart = 3058,
    kCursorLink = 3276,
    kCursorExpand = 3277,
    kCursorCollapse = 3278,
    kCursorPerson = 3305,
};

const QString& FollowLinkSuffix()
{
    static const QString suffix = QStringLiteral(" (CTRL + Click to follow link)");
    return suffix;
}

// A number that tells one element's tooltip from another's.
int ElementIdentity(const CQVElement* element)
{
    // The low four address bits are dropped and the next 30 kept, so 0x1230 gives 0x123. The
    // largest result, 0x3FFFFFFF, still has room in an int for kTipIdentityOffset and can never
    // come out as kTipNone.
    return static_cast<int>((reinterpret_cast<uintptr_t>(element) >> 4) & 0x3FFFFFFF);
}

// Only positions of these kinds are selected by a click on their box.
bool IsClickSelectable(CQVBox* box)
{
    return IsHierarchyLinkKind(box->GetPositionKind());
}

// The box part of a hit result; 0 without one.
int BoxPartOf(const CHitTestInfo& hit)
{
    // Without an element result the part is kBoxHitNothing, so callers can switch on the part
    // without testing the result for null first.
    const CElHitTestInfo* result = hit.GetElementResult();
    return result != nullptr ? result->part : kBoxHitNothing;
}

// The link text of the field under a chart point of the box; empty for none.
QString FieldLinkAt(CQVBox* box, const CDPoint& point)
{
    // The point must already be in chart coordinates. Both callers run the mouse position through
    // DevicePointToChart first.
    CQVField* field = box->HitTestField(point, nullptr);
    return field != nullptr ? field->GetLinkText() : QString();
}

// A null object, or one that is no data object, gives an empty name, which OnToolHitTest then
// turns into no tooltip at all.
QString DisplayNameOf(XObj* object)
{
    QString name;
    if (CDataUnknown* data = object != nullptr ? object->AsDataObject() : nullptr) {
        data->GetDisplayName(name);
    }
    return name;
}

// The parent sub-chart of the scene's chart and the position there that links to it.
bool FindParentChart(CQVChart* scene, XPtr<XChSubChart>& parent, XPtr<XChPosition>& position)
{
    XPtr<XChSubChart> shown;
    if (!scene->GetSubChart(shown) || !shown) {
        return false;
    }
    if (!shown->GetParentSubChart(parent) || !parent) {
        return false;
    }
    // The outcome of this call is not checked, so a true result vouches for the parent only.
    // Callers must be ready for an empty position.
    shown->GetLinkPosition(position);
    return true;
}

}  // namespace

ILinkOpener* GetLinkOpener()
{
    return g_linkOpener;
}

// Replaces the pointer without touching the former opener. The caller keeps ownership and must
// leave the opener alive for as long as it is set here.
void SetLinkOpener(ILinkOpener* opener)
{
    g_linkOpener = opener;
}

// ---- Hit tests and links ----

bool CQVView::HitTestChart(QPoint point, CHitTestInfo& info)
{
    // Cleared before the first early return, so a caller never reads the result of an earlier
    // test. The point arrives in viewport pixels and is converted to chart coordinates below.
    info.Reset();
    CQVChart* scene = GetChart();
    if (scene == nullptr) {
        return false;
    }
    CDPoint chartPoint(point.x(), point.y());
    DevicePointToChart(chartPoint);
    CHitTestContext context;
    context.InitFromView(this);
    // True promises a non-null element. UpdateCursorAt and OnToolHitTest dereference it on the
    // strength of this result alone.
    return scene->HitTest(chartPoint, &info, &context) && info.GetElement() != nullptr;
}

// Returns the address held in the drawing's second text and, on request, the wording held in its
// first. The text is emptied up front, so each early return leaves it blank rather than stale. An
// empty address means there is no link to follow.
QString CQVView::FreeObjectLink(CQVElement* element, QString* text)
{
    if (text != nullptr) {
        text->clear();
    }
    // The kind is tested as a bit mask, so either kind passes. The cast can still fail, and then
    // the element counts as having no link.
    auto* object = element != nullptr && (element->GetKind() & (ekFreeObject | ekLineLabel)) != 0
                       ? dynamic_cast<CQVFreeObj*>(element)
                       : nullptr;
    XChDrawing* drawing =
        object != nullptr && object->SupportsLink() ? object->GetDrawing() : nullptr;
    if (drawing == nullptr) {
        return QString();
    }
    // The mask names the two texts wanted. Each bit is tested again after the call, so a text is
    // read only if its bit is still set.
    CDrawingStyle style(CDrawingStyle::kMaskText1 | CDrawingStyle::kMaskText2);
    if (!drawing->GetDrawingStyle(style)) {
        return QString();
    }
    QString address;
    if ((style.mask & CDrawingStyle::kMaskText2) != 0) {
        style.text2.GetString(address);
    }
    if (text != nullptr && (style.mask & CDrawingStyle::kMaskText1) != 0) {
        style.text1.GetString(*text);
    }
    return address;
}

// Gives the folder of the project file without its closing separator, so "/data/org.x" yields
// "/data". With no scene, no project or no separator in the path the result is empty.
QString CQVView::LinkBaseFolder() const
{
    const CQVChart* scene = GetChart();
    CProject* project = scene != nullptr ? scene->GetChartData() : nullptr;
    if (project == nullptr) {
        return QString();
    }
    QString path;
    project->GetFilePath(path);
    // Either separator may occur, and the later one wins: in "a\b/c.x" the cut is at the slash,
    // leaving "a\b".
    const int slash =
        std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return slash < 0 ? QString() : path.left(slash);
}

// Returns false without an opener or an address, and otherwise passes on the opener's own answer.
// It shows no message itself: the click handlers call ShowLinkError when it fails.
bool CQVView::OpenLinkText(const QString& address, XObj* helper)
{
    ILinkOpener* opener = GetLinkOpener();
    if (opener == nullptr || address.isEmpty()) {
        return false;
    }
    bool onWorker = false;
    if (XChartApp* app = GetChartApp()) {
        // The cast of a null interface gives null, so an application without a backing service, or
        // with one of another type, opens the link with onWorker false.
        auto* kind = dynamic_cast<XBackingKind*>(app->GetBackingIf());
        onWorker = kind != nullptr && kind->GetBackingKind() == kAsyncBackingKind;
    }
    return opener->OpenLink(address, true, onWorker, LinkBaseFolder(), false, helper);
}

void CQVView::ShowLinkError()
{
    QMessageBox::critical(this, windowTitle(), QStringLiteral("Unable to open link."));
}

// ---- Clicks ----

void CQVView::SetClickMode(int mode)
{
    m_clickMode = mode;
    // Leaving record mode drops the anchor box and returns the selection to whole elements.
    // Entering it sets neither, so OnBoxClick has to set both itself after calling this.
    if (mode != kClickRecords) {
        m_anchorBox = nullptr;
        if (m_selection != nullptr) {
            m_selection->SetMode(CQVSelection::kModeElements);
        }
    }
}

// With extend the click toggles the element. Without it, a click on an element that is already
// selected changes nothing, so a multiple selection survives. m_selection must not be null, which
// OnChartClick checks beforehand.
void CQVView::ApplyClickSelection(CQVElement* element, bool extend)
{
    if (extend) {
        if (m_selection->Contains(element)) {
            DeselectElement(element, true);
        } else {
            SelectElement(element, false, true, true, true);
        }
    } else if (!m_selection->Contains(element)) {
        SelectElement(element, true, true, true, true);
    }
}

// Hands the click to the first taker: the zoom rectangle, then record mode, then the element under
// the mouse. A click that finds nothing to act on clears the selection, unless Shift or Ctrl is
// held.
void CQVView::OnChartClick(Qt::KeyboardModifiers flags, QPoint point)
{
    if (GetChart() == nullptr) {
        return;
    }
    // Tested before anything touches m_selection, so zooming by rectangle works in a view that has
    // no selection object.
    if (m_clickMode == kClickZoomRect) {
        ZoomToRubberBand(flags, point);
        return;
    }
    // When OnRecordClick returns false it has already cleared the selection and gone back to
    // normal mode, so the same click carries on below as an ordinary one.
    if (m_clickMode == kClickRecords && OnRecordClick(flags, point)) {
        return;
    }
    if (m_selection == nullptr) {
        return;
    }
    const bool extend = (flags & (Qt::ShiftModifier | Qt::ControlModifier)) != 0;
    const bool ctrl = (flags & Qt::ControlModifier) != 0;
    CHitTestInfo hit;
    CQVElement* element = HitTestChart(point, hit) ? hit.GetElement() : nullptr;
    auto* box = element != nullptr && element->GetKind() == ekBox ? dynamic_cast<CQVBox*>(element)
                                                                  : nullptr;
    if (element != nullptr && box == nullptr) {
        // Ctrl means both "extend" and "follow the link", and the link wins. Only when the element
        // has no address does a Ctrl click fall through and toggle the selection.
        if (ctrl) {
            const QString address = FreeObjectLink(element, nullptr);
            if (!address.isEmpty()) {
                if (!OpenLinkText(address, nullptr)) {
                    ShowLinkError();
                }
                return;
            }
        }
        // Tested after the link, so an element marked to be ignored still opens its link on a Ctrl
        // click but is never selected here.
        if (hit.ignore) {
            return;
        }
        ApplyClickSelection(element, extend);
        return;
    }
    if (box != nullptr) {
        const int part = BoxPartOf(hit);
        // These parts respond even on a box whose position kind cannot be selected by a click. The
        // link field, inner box and comment parts are not listed, so they respond only on
        // selectable boxes.
        const bool partActs = part == kBoxHitCollapsed || part == kBoxHitExpanded ||
                              part == kBoxHitDrillDown || part == kBoxHitDrillMarked ||
                              part == kBoxHitAlsoReportsTo;
        if (IsClickSelectable(box) || partActs) {
            OnBoxClick(box, hit, flags, point, extend);
            return;
        }
    }
    // Also reached by a plain click on a box that is neither selectable nor hit on an acting part:
    // it counts as a click on empty space.
    if (!extend) {
        ClearSelection(true, true, true);
    }
}

// Each case leaves in one of three ways. A return means the case has settled the selection itself,
// a break with repaint set refreshes the view and leaves the selection alone, and a plain break
// ends in ApplyClickSelection for the box.
void CQVView::OnBoxClick(CQVBox* box, const CHitTestInfo& hit, Qt::KeyboardModifiers /*flags*/,
                         QPoint point, bool extend)
{
    ViewRefreshGuard refresh(this);
    CQVChart* scene = GetChart();
    const int part = BoxPartOf(hit);
    bool repaint = false;
    switch (part) {
        // Following the link does not use up the click: repaint stays false, so the box is then
        // selected as with any other click, even when the link failed to open.
        case kBoxHitLinkField: {
            CDPoint chartPoint(point.x(), point.y());
            DevicePointToChart(chartPoint);
            const QString link = FieldLinkAt(box, chartPoint);
            if (!link.isEmpty()) {
                XObj* helper = nullptr;
                const bool made = CreateLinkOpenerHelper(&helper);
                // Keeps the helper while the link is opened. If none could be made, held stays
                // empty and the opener receives null.
                XPtr<XObj> held;
                if (made && helper != nullptr) {
                    held.Attach(helper);
                }
                if (!OpenLinkText(link, held.Get())) {
                    ShowLinkError();
                }
            }
            break;
        }
        case kBoxHitInnerBox: {
            const auto* record = dynamic_cast<const CBoxHitTestInfo*>(hit.GetElementResult());
            auto* inner = record != nullptr ? dynamic_cast<CQVBox*>(record->element) : nullptr;
            // The outer box must be selected already, so going into a box takes two clicks: the
            // first breaks out of this case and selects the outer box, and the second selects the
            // inner one.
            if (m_selection->Contains(box) && inner != nullptr && !inner->BaseFlagBit5()) {
                SelectElement(inner, true, true, false, true);
                // SetClickMode leaves the anchor and the selection mode alone for kClickRecords,
                // so they are set right after it. OnRecordClick compares later hits with this
                // anchor, and without it would drop back to normal mode at the next click.
                SetClickMode(kClickRecords);
                m_anchorBox = box;
                m_selection->SetMode(CQVSelection::kModeOther4);
                return;
            }
            break;
        }
        case kBoxHitCollapsed:
        case kBoxHitExpanded: {
            SizeChangeGuard sizeChange(this);
            // The part tells the present state, so a hit on the expanded mark collapses the box
            // and a hit on the collapsed mark expands it.
            box->SetCollapsed(part == kBoxHitExpanded);
            SelectElement(box, true, true, true, true);
            const bool kept = IsKeepScrollPos();
            // The flag is on only while the layout runs, and its former value is put back
            // afterwards. The scrolling is then done by KeepBoxAtPoint, which needs the box's new
            // rectangle and so must come after the layout.
            SetKeepScrollPos(true);
            RelayoutScene();
            SetKeepScrollPos(kept);
            KeepBoxAtPoint(box, point.x(), point.y());
            repaint = true;
            break;
        }
        case kBoxHitDrillDown:
        case kBoxHitDrillMarked: {
            // Both marks try the box's own target first. Without one, the parent chart is opened
            // at the position that links to this chart, and if there is no parent either, nothing
            // opens.
            const XPtr<XObj> target = box->GetDrillDownTarget();
            if (target) {
                OpenSubChart(target.Get(), nullptr);
            } else {
                XPtr<XChSubChart> parent;
                XPtr<XChPosition> position;
                if (FindParentChart(scene, parent, position)) {
                    OpenSubChart(parent.Get(), position.Get());
                }
            }
            repaint = true;
            break;
        }
        case kBoxHitAlsoReportsTo: {
            const auto* result = hit.GetElementResult();
            // A negative index means the sub value is used instead. The result is not null here,
            // because BoxPartOf reports kBoxHitNothing without one.
            int index = result->GetIndex() >= 0 ? result->GetIndex() : result->GetSubValue();
            CChartStyle style(CChartStyle::kMaskChartValue4);
            // Sorted listing is assumed when the chart gives no style or the style does not carry
            // this value.
            const int32_t listing =
                scene->GetChartStyle(style) && (style.mask & CChartStyle::kMaskChartValue4) != 0
                    ? style.chartValue4
                    : kPersonListSorted;
            // A listing value other than these two leaves the index as it was hit. For the sorted
            // list the hit index counts lines as shown and is mapped back to the box's own order.
            if (listing == kPersonListCallout) {
                index = GetPersonIndexAt(box);
            } else if (listing == kPersonListSorted) {
                index = box->GetSortedAlsoReportsTo(index);
            }
            // The choice or the mapping may yield a negative index, and the position may be empty.
            // In both cases the click goes nowhere.
            if (index >= 0) {
                const XPtr<XChPosition> person = box->GetLinkedPosition(index);
                if (person) {
                    ViewRefreshGuard inner(this);
                    GoToObject(person.Get(), true, false);
                }
            }
            repaint = true;
            break;
        }
        case kBoxHitComment: {
            // The comment is selected in place of its box, hence the return. If the box has no
            // comment element, the case breaks and the box itself is selected.
            CQVElement* comment = box->FindFirstCommentElement();
            if (comment != nullptr) {
                // The view moves only when part of the comment is out of sight, and the zoom is
                // kept.
                if (IsPartlyOutside(comment)) {
                    CenterOnElement(comment, true);
                }
                SelectElement(comment, true, true, true, true);
                return;
            }
            break;
        }
        default:
            break;
    }
    // Returning from here skips ApplyClickSelection. Otherwise a Ctrl click on an expand mark
    // would at once deselect the box that its case has just selected.
    if (repaint) {
        if (HasOverview()) {
            UpdateOverviewRect();
            OnRefreshOverview(GetOverview());
        }
        viewport()->update();
        m_pendingUpdate = QRegion(viewport()->rect());
        return;
    }
    ApplyClickSelection(box, extend);
}

// Handles clicks while inner boxes are being selected. Only a hit on an inner box of m_anchorBox
// is used up, giving true. Any other click ends record mode and gives false, so that OnChartClick
// goes on with it.
bool CQVView::OnRecordClick(Qt::KeyboardModifiers flags, QPoint point)
{
    ViewRefreshGuard refresh(this);
    CHitTestInfo hit;
    if (m_selection != nullptr && m_anchorBox != nullptr && HitTestChart(point, hit) &&
        hit.GetElement() == m_anchorBox && BoxPartOf(hit) == kBoxHitInnerBox) {
        const auto* record = dynamic_cast<const CBoxHitTestInfo*>(hit.GetElementResult());
        auto* inner = record != nullptr ? dynamic_cast<CQVBox*>(record->element) : nullptr;
        if (inner != nullptr && !inner->BaseFlagBit5()) {
            const bool extend = (flags & (Qt::ShiftModifier | Qt::ControlModifier)) != 0;
            // A plain click on an inner box that is already selected falls through both branches:
            // nothing changes, yet the click is used up.
            if (!m_selection->Contains(inner)) {
                SelectElement(inner, !extend, true, false, true);
            } else if (extend) {
                DeselectElement(inner, true);
            }
            return true;
        }
    }
    refresh.SkipRefresh();
    ClearSelection(true, true, true);
    // This also drops the anchor box and puts the selection back in element mode, so the code that
    // follows in OnChartClick starts from the normal state.
    SetClickMode(kClickNormal);
    return false;
}

// Zoom-rectangle mode lasts for one use: whatever the tracking returns, the click mode ends as
// kClickNormal.
void CQVView::ZoomToRubberBand(Qt::KeyboardModifiers /*flags*/, QPoint point)
{
    SetZoomMode(kZoomFree);
    // UpdateCursorAt makes hit tests only in kClickNormal, so in tracking mode the cursor does not
    // turn into a hand over boxes and links. The cursor is refreshed after each change of mode.
    SetClickMode(kClickTracking);
    RefreshCursor();
    CFTracker tracker;
    tracker.SetMinimumSize(QSize(kMinimumBand, kMinimumBand));
    if (tracker.TrackRubberBand(this, point, true)) {
        QRect band = tracker.GetNormalizedRect();
        // The tracker works in device pixels while ZoomToRect is given logical units, so the band
        // is converted first.
        DeviceToLogicalRect(band);
        ZoomToRect(band);
    } else {
        // Without an accepted band the click counts as a plain zoom in.
        ZoomIn();
    }
    SetClickMode(kClickNormal);
    RefreshCursor();
}

// Expands or collapses without touching the selection, unlike the click on the mark in OnBoxClick.
// The layout has to run before KeepBoxAtPoint, since it decides where the box now lies.
void CQVView::ToggleBoxCollapsed(CQVBox* box, QPoint point)
{
    if (GetChart() == nullptr || box == nullptr) {
        return;
    }
    box->SetCollapsed(!box->IsCollapsed());
    RelayoutScene();
    KeepBoxAtPoint(box, point.x(), point.y());
    viewport()->update();
    if (HasOverview()) {
        UpdateOverviewRect();
        OnRefreshOverview(GetOverview());
    }
}

void CQVView::RelayoutScene()
{
    CQVChart* scene = GetChart();
    if (scene == nullptr) {
        return;
    }
    // The layout comes first because the scroll sizes depend on the extent it produces.
    scene->Layout(CLayoutInfo());
    RefreshScrollSizes(true);
}

// Scrolls so that the centre of the box comes under the given viewport point. With the centre at
// (500, 300), a zoom of 2 and the point (400, 100), the scroll position is 500 * 2 - 400 = 600
// across and 300 * 2 - 100 = 500 down.
void CQVView::KeepBoxAtPoint(CQVBox* box, int x, int y)
{
    if (box == nullptr || GetChart() == nullptr) {
        return;
    }
    CDRect rect;
    box->GetRect(rect);
    ChartRectToLogical(rect);
    const CDPoint centre = rect.Center();
    const double zoom = GetZoomFactor();
    ScrollToPosition(static_cast<int>(std::lround(centre.x * zoom - x)),
                     static_cast<int>(std::lround(centre.y * zoom - y)));
}

void CQVView::CenterOnElement(CQVElement* element, bool keepZoom)
{
    if (element == nullptr || GetChart() == nullptr) {
        return;
    }
    CDRect rect;
    element->GetRect(rect);
    ChartRectToLogical(rect);
    // The last argument has the opposite sense to keepZoom, hence the negation.
    CenterOnRect(RoundRectToDevice(rect), false, !keepZoom);
}

void CQVView::PostRevealBox(CQVBox* box)
{
    if (box == nullptr) {
        return;
    }
    // The box may be gone by then: it is looked up again by its position.
    XPtr<XObj> position(box->GetPosition());
    QPointer<CQVView> self(this);
    // A zero timer fires once control is back in the event loop, so the box is revealed after the
    // current handler has finished its changes. The view, its scene and the position are all
    // tested again at that time.
    QTimer::singleShot(0, this, [self, position] {
        if (self == nullptr || self->GetChart() == nullptr || !position) {
            return;
        }
        if (auto* found =
                dynamic_cast<CQVBox*>(self->GetChart()->FindElement(position.Get(), false))) {
            self->ScrollToBox(found, false, false);
        }
    });
}

// ---- Keys ----

int CQVView::ScrollCodeForKey(int key)
{
    switch (key) {
        case Qt::Key_PageUp:
            return kScrollPageUp;
        case Qt::Key_PageDown:
            return kScrollPageDown;
        case Qt::Key_Left:
            return kScrollLineLeft;
        case Qt::Key_Up:
            return kScrollLineUp;
        case Qt::Key_Right:
            return kScrollLineRight;
        case Qt::Key_Down:
            return kScrollLineDown;
        default:
            // Zero stands for "not a scrolling key", and ScrollByKey then does nothing. Home and
            // End end up here because they jump to a box instead.
            return 0;
    }
}

void CQVView::ScrollByKey(int key)
{
    const int code = ScrollCodeForKey(key);
    if (code != 0) {
        OnScroll(code, true);
    }
}

// Takes the box with the smallest top edge. The comparison is strict, so among boxes at the same
// height the first one collected wins. Gives null for a missing scene or one without boxes.
CQVBox* CQVView::FindTopmostBox() const
{
    const CQVChart* scene = GetChart();
    if (scene == nullptr) {
        return nullptr;
    }
    CQVBoxList boxes;
    scene->CollectBoxes(boxes, false);
    CQVBox* found = nullptr;
    double top = 0;
    for (CQVBox* box : boxes) {
        CDRect rect;
        box->GetRect(rect, false);
        if (found == nullptr || rect.top < top) {
            found = box;
            top = rect.top;
        }
    }
    return found;
}

// Takes the box with the lowest bottom edge and, among boxes level with each other, the one
// furthest right. If two bottoms are both 400 and the right edges are 200 and 350, the second box
// wins. Gives null when there are no boxes.
CQVBox* CQVView::FindBottommostBox() const
{
    const CQVChart* scene = GetChart();
    if (scene == nullptr) {
        return nullptr;
    }
    CQVBoxList boxes;
    scene->CollectBoxes(boxes, false);
    CQVBox* found = nullptr;
    CDRect best;
    for (CQVBox* box : boxes) {
        CDRect rect;
        box->GetRect(rect, false);
        // Bottoms closer than the tolerance count as level, so rounding in the layout does not
        // decide between boxes of one row.
        const bool sameBottom =
            found != nullptr && std::fabs(rect.bottom - best.bottom) < kZoomTolerance;
        if (found == nullptr || (!sameBottom && rect.bottom > best.bottom) ||
            (sameBottom && rect.right > best.right)) {
            found = box;
            best = rect;
        }
    }
    return found;
}

// In a chart without boxes the key does nothing, but keyPressEvent still accepts it.
void CQVView::OnHomeKey()
{
    if (CQVBox* box = FindTopmostBox()) {
        ScrollToElement(box, true);
    }
}

void CQVView::OnEndKey()
{
    if (CQVBox* box = FindBottommostBox()) {
        ScrollToElement(box, true);
    }
}

void CQVView::keyPressEvent(QKeyEvent* event)
{
    // While the view is being panned, keys are accepted and dropped, so none of them can scroll or
    // zoom under the drag.
    if (IsPanning()) {
        event->accept();
        return;
    }
    const bool ctrl = (event->modifiers() & Qt::ControlModifier) != 0;
    const bool keypad = (event->modifiers() & Qt::KeypadModifier) != 0;
    switch (event->key()) {
        case Qt::Key_Tab:
            OnTabKey();
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            OnReturnKey();
            break;
        case Qt::Key_PageUp:
            OnPageUpKey();
            break;
        case Qt::Key_PageDown:
            OnPageDownKey();
            break;
        case Qt::Key_End:
            OnEndKey();
            break;
        case Qt::Key_Home:
            OnHomeKey();
            break;
        case Qt::Key_Left:
            OnLeftKey();
            break;
        case Qt::Key_Up:
            OnUpKey();
            break;
        case Qt::Key_Right:
            OnRightKey();
            break;
        case Qt::Key_Down:
            OnDownKey();
            break;
        case Qt::Key_Insert:
            OnInsertKey();
            break;
        case Qt::Key_Delete:
            OnDeleteKey();
            break;
        case Qt::Key_H:
            // Without its modifier the key is ignored and the method returns before the accept at
            // the end, so the event can go on to the parent widget. The keypad cases below work
            // the same way.
            if (!ctrl) {
                event->ignore();
                return;
            }
            ToggleThumbnail();
            break;
        case Qt::Key_8:
            // Both conditions are needed, so Ctrl with the 8 of the main key row is left to
            // others.
            if (!ctrl || !keypad) {
                event->ignore();
                return;
            }
            ToggleThumbnail();
            break;
        case Qt::Key_Plus:
            if (!keypad) {
                event->ignore();
                return;
            }
            OnAddKey();
            break;
        case Qt::Key_Minus:
            if (!keypad) {
                event->ignore();
                return;
            }
            OnSubtractKey();
            break;
        case Qt::Key_F8:
            if (ctrl) {
                ZoomToFactorAtCentre(1.0f);
            } else {
                FitToWindow();
            }
            break;
        default:
            // The return keeps the accept below from overriding what the base class decided about
            // the key.
            QVSECPanView::keyPressEvent(event);
            return;
    }
    event->accept();
}

// ---- Mouse, cursor and tooltips ----

void CQVView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // Keys reach the view only while it has the focus, so a click takes it.
        setFocus(Qt::MouseFocusReason);
        // The click may change the selection or the layout under a mouse that has not moved.
        // Without the reset, OnToolHitTest could answer from its cache for the same point.
        ResetToolTipPoint();
        OnChartClick(event->modifiers(), event->position().toPoint());
        event->accept();
        return;
    }
    QVSECPanView::mousePressEvent(event);
}

void CQVView::mouseMoveEvent(QMouseEvent* event)
{
    QVSECPanView::mouseMoveEvent(event);
    // The cursor is left alone during panning and while a button is held, so a drag does not
    // change it on the way across boxes.
    if (!IsPanning() && event->buttons() == Qt::NoButton) {
        UpdateCursorAt(event->position().toPoint(), event->modifiers());
    }
}

// All six identifiers give the same pointing hand at present. They stay distinct in
// UpdateCursorAt, so one can be given its own shape here without touching the hit logic.
QCursor CQVView::LoadViewCursor(int id)
{
    switch (id) {
        case kCursorSubChart:
        case kCursorParentChart:
        case kCursorLink:
        case kCursorExpand:
        case kCursorCollapse:
        case kCursorPerson:
            return QCursor(Qt::PointingHandCursor);
        default:
            return QCursor(Qt::ArrowCursor);
    }
}

// Returns true when a cursor for something clickable was set. Otherwise the pan cursor applies, or
// the viewport goes back to its inherited cursor, and the result is false. An id of 0 means
// nothing to click.
bool CQVView::UpdateCursorAt(QPoint point, Qt::KeyboardModifiers modifiers)
{
    int id = 0;
    CHitTestInfo hit;
    if (m_clickMode == kClickNormal && HitTestChart(point, hit)) {
        CQVElement* element = hit.GetElement();
        if (auto* box = element->GetKind() == ekBox ? dynamic_cast<CQVBox*>(element) : nullptr) {
            switch (BoxPartOf(hit)) {
                case kBoxHitLinkField: {
                    CDPoint chartPoint(point.x(), point.y());
                    DevicePointToChart(chartPoint);
                    id = FieldLinkAt(box, chartPoint).isEmpty() ? 0 : kCursorLink;
                    break;
                }
                // The cursor names what the click will do, not the present state: a collapsed mark
                // shows the expand cursor and an expanded one the collapse cursor.
                case kBoxHitCollapsed:
                    id = kCursorExpand;
                    break;
                case kBoxHitExpanded:
                    id = kCursorCollapse;
                    break;
                case kBoxHitDrillDown:
                    id = kCursorSubChart;
                    break;
                case kBoxHitDrillMarked:
                    id = kCursorParentChart;
                    break;
                case kBoxHitAlsoReportsTo:
                    id = kCursorPerson;
                    break;
                case kBoxHitComment:
                    id = kCursorLink;
                    break;
                default:
                    break;
            }
        } else if ((modifiers & Qt::ControlModifier) != 0 &&
                   !FreeObjectLink(element, nullptr).isEmpty()) {
            // Outside boxes a link is followed only on a Ctrl click, so the cursor promises it
            // only while Ctrl is down.
            id = kCursorLink;
        }
    }
    if (id != 0) {
        viewport()->setCursor(LoadViewCursor(id));
        return true;
    }
    if (!SetPanCursor()) {
        viewport()->unsetCursor();
    }
    return false;
}

// Returns the identity of the tip at a point and its text, or kTipNone. The answer for the last
// point is kept, so asking again without moving costs no hit test and does not call ShowBoxTip or
// ShowCommentTip again.
int CQVView::OnToolHitTest(QPoint point, QString* text)
{
    if (point == m_lastToolTipPoint) {
        if (text != nullptr) {
            *text = m_lastToolTipText;
        }
        return m_lastToolTipResult;
    }
    m_lastToolTipPoint = point;
    int result = kTipNone;
    QString tip;
    CHitTestInfo hit;
    if (HitTestChart(point, hit)) {
        CQVElement* element = hit.GetElement();
        // A provisional identity for the element. It survives only if some text is found for it,
        // since an empty tip becomes kTipNone near the end.
        result = ElementIdentity(element) + kTipIdentityOffset;
        if (auto* box = element->GetKind() == ekBox ? dynamic_cast<CQVBox*>(element) : nullptr) {
            const CElHitTestInfo* part = hit.GetElementResult();
            const int code = BoxPartOf(hit);
            CDPoint chartPoint(point.x(), point.y());
            DevicePointToChart(chartPoint);
            CQVField* field =
                code == kBoxHitLinkField ? box->HitTestField(chartPoint, nullptr) : nullptr;
            const QString link = field != nullptr ? field->GetLinkText() : QString();
            // ShowBoxTip is part of the condition and runs only for a part with an index. If it
            // returns false, the remaining kinds of tip are still tried in order.
            if (part != nullptr && part->GetIndex() != -1 && ShowBoxTip(hit)) {
                result = kTipBox;
            } else if (code == kBoxHitComment && box->FindFirstCommentElement() != nullptr) {
                ShowCommentTip(box);
                result = kTipComment;
            } else if (!link.isEmpty()) {
                tip = link;
                if (m_selection != nullptr && m_selection->Contains(box)) {
                    tip.replace(QLatin1Char('&'), QStringLiteral("&&&"));
                    tip += FollowLinkSuffix();
                }
                // The field cannot be null here, because link is non-empty only when one was
                // found.
                result = field->GetFieldId() + kTipIdentityOffset;
            } else if (code == kBoxHitDrillDown) {
                const XPtr<XObj> target = box->GetDrillDownTarget();
                tip = DisplayNameOf(target.Get());
                result = kTipSubChart;
            } else if (code == kBoxHitDrillMarked) {
                XPtr<XChSubChart> parent;
                XPtr<XChPosition> position;
                if (FindParentChart(GetChart(), parent, position)) {
                    tip = DisplayNameOf(parent.Get());
                }
                result = kTipParentChart;
            }
        } else {
            QString linkText;
            const QString address = FreeObjectLink(element, &linkText);
            if (!address.isEmpty()) {
                tip = (linkText.isEmpty() ? address : linkText) + FollowLinkSuffix();
            }
        }
    }
    // Box and comment tips are shown by their own methods and leave the text empty, so they skip
    // the test that would turn them into kTipNone. Other tips are brought onto one line: "a\r\nb"
    // becomes "a b".
    if (result != kTipBox && result != kTipComment) {
        tip.replace(QLatin1Char('\n'), QLatin1Char(' '));
        tip.remove(QLatin1Char('\r'));
        if (tip.isEmpty()) {
            result = kTipNone;
        }
    }
    // Stored after the clean-up, so a cached answer equals the one given the first time.
    m_lastToolTipResult = result;
    m_lastToolTipText = tip;
    if (text != nullptr) {
        *text = tip;
    }
    return result;
}

bool CQVView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        QString text;
        const int result = OnToolHitTest(help->pos(), &text);
        // For box and comment tips the text is empty, so Qt's own tooltip is hidden.
        if (result != kTipNone && !text.isEmpty()) {
            QToolTip::showText(help->globalPos(), text, viewport(), viewport()->rect());
        } else {
            QToolTip::hideText();
        }
        return true;
    }
    return QVSECPanView::viewportEvent(event);
}

// Wheel events over the horizontal scroll bar scroll this view. Returning true keeps the bar from
// handling the same event a second time.
bool CQVView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == horizontalScrollBar() && event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        // The vertical delta is preferred, and the horizontal one is used only when the vertical
        // one is zero.
        const int delta =
            wheel->angleDelta().y() != 0 ? wheel->angleDelta().y() : wheel->angleDelta().x();
        // One notch is one line; smaller deltas add up.
        m_barWheelDelta += delta;
        // The loop scrolls once for each full notch and keeps the rest: a total of two and a half
        // notches gives two lines and leaves half a notch for the next event. The sign of the
        // total picks the direction.
        while (std::abs(m_barWheelDelta) >= kWheelNotch) {
            const bool back = m_barWheelDelta > 0;
            OnScroll(
                back ? (kScrollNone << 8) | kScrollLineBack : (kScrollNone << 8) | kScrollLineOn,
                true);
            m_barWheelDelta += back ? -kWheelNotch : kWheelNotch;
        }
        return true;
    }
    return QVSECPanView::eventFilter(watched, event);
}

// ---- Shared scenes and panels ----

void CQVView::ShowSharedScene(CQVChart* scene)
{
    // The selection is cleared while the old elements still exist, and they are released before
    // the ownership flags change, so the former scene goes by its own ownership.
    ClearSelection(true, false, true);
    ReleaseElements();
    if (m_selection == nullptr) {
        m_selection = CreateSelection();
    }
    // A null scene leaves the view empty but with a selection object in place.
    if (scene == nullptr) {
        return;
    }
    // The scene is shared, so neither the list nor the view may own it. Otherwise closing this
    // view could delete a chart that another one still shows.
    m_printElements.SetOwning(false);
    m_printElements.AddTail(scene);
    m_currentPage = 0;
    m_ownsElements = false;
    // Only an edit chart is told about the view. Any other scene is shown without registering.
    if (auto* shared = dynamic_cast<CQVEditChartBase*>(scene)) {
        shared->AddView(this);
    }
}

bool CQVView::IsFollowedView()
{
    XChartApp* app = GetChartApp();
    return app != nullptr && app->GetActiveChartView() == this;
}

// Passes the notice on only while this is the active chart view, so panels do not react to changes
// in a view they are not following. Without an application or a notifier the notice is dropped.
void CQVView::NotifyPanels(int notice)
{
    XChartApp* app = GetChartApp();
    XNotify* notify = app != nullptr ? app->GetNotifyIf() : nullptr;
    if (notify != nullptr && IsFollowedView()) {
        notify->Notify(notice, 0);
    }
}

}  // namespace ywx
