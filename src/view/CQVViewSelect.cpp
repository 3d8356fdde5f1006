// The chart view's selection changes, going to model objects and other charts, and the rules of
// the Select commands.

#include <QApplication>
#include <algorithm>
#include <unordered_set>
#include <vector>

#include "app/CQVEditChartBase.h"
#include "boxes/CQVBox.h"
#include "boxes/CQVMRBInnerBox.h"
#include "core/CDataUnknown.h"
#include "definitions/CDesignItem.h"
#include "entities/XChSubChart.h"
#include "model/CChart.h"
#include "model/PositionCodes.h"
#include "model/XChPosition.h"
#include "model/XChRecord.h"
#include "model/XChart.h"
#include "scene/CQVAuxLine.h"
#include "scene/CQVChart.h"
#include "scene/CQVConnectorSegment.h"
#include "scene/CQVElement.h"
#include "scene/CQVFreeObj.h"
#include "scene/CQVLineLabel.h"
#include "scene/CQVSelection.h"
#include "view/CQVView.h"
#include "view/CViewDC.h"
#include "view/SelectKinds.h"
#include "view/ViewGuards.h"
#include "view/ViewHelpers.h"

namespace ywx {

namespace {

// Element kinds a selection change accepts.
constexpr int kSelectableKinds =
    ekBox | ekFreeObject | ekConnector | ekAuxLine | ekLineLabel | ekComment | ekField;
// The scene lookup of a model object that finds hidden, collapsed and inner boxes too.
constexpr int kLookupAll = kWalkHidden | kWalkCollapsed | kWalkInner;
// Two widths closer than this are the same.
constexpr double kSpanTolerance = 1e-6;
// Position kinds of a position's members that are no boxes of their own.
constexpr int32_t kMemberKindUnnumbered = kLinkUnnumbered;
constexpr int32_t kMemberKindGroup = kLinkGroup;
// A position lists at most this many group members; a longer list is damage.
constexpr int32_t kMaxGroupMembers = 1 << 20;

// The kind test comes before the static_cast, so the flag is read from real boxes alone. Null and
// elements of other kinds answer false, which lets callers pass lines, labels and free objects
// through the same filter.
bool IsExcludedBox(const CQVElement* element)
{
    return element != nullptr && element->GetKind() == ekBox &&
           static_cast<const CQVBox*>(element)->BaseFlagBit5();
}

// The box that stands for a found element: an inner box's owner; null for anything else.
CQVBox* OwnerBoxOf(CQVElement* element, CQVBox** inner)
{
    // The output is reset first, so a caller that reuses its variable for a second lookup, as
    // GoToObject does, does not keep the inner box of the first one.
    if (inner != nullptr) {
        *inner = nullptr;
    }
    // The inner box has to be tested before the plain box. It is a CQVBox as well, so the cast at
    // the end would match it and return the inner box itself instead of its owner.
    if (auto* record = dynamic_cast<CQVMRBInnerBox*>(element)) {
        if (inner != nullptr) {
            *inner = record;
        }
        return record->GetOwnerBox();
    }
    return dynamic_cast<CQVBox*>(element);
}

// -1 for unnumbered and group positions, else 1 and the members of other kinds.
int CountBranchMembers(XChPosition* position)
{
    // The position's own kind decides first: an unnumbered or group position heads no branch and
    // gets -1, whatever members it lists.
    const int32_t kind = position->GetLinkKind();
    if (kind == kMemberKindUnnumbered || kind == kMemberKindGroup) {
        return -1;
    }
    // The count starts at 1 for the position itself. With three members, one of them a group and
    // two of other kinds, the result is 3; a position without counted members gives 1, the value
    // FindStartPosition looks for.
    int count = 1;
    // The list ends at the first null member. The upper bound keeps a damaged list that does not
    // end from looping forever.
    for (int32_t i = 0; i < kMaxGroupMembers; ++i) {
        XChPosition* member = position->GetGroupMember(i);
        if (member == nullptr) {
            break;
        }
        const int32_t memberKind = member->GetLinkKind();
        if (memberKind != kMemberKindUnnumbered && memberKind != kMemberKindGroup) {
            ++count;
        }
    }
    return count;
}

// The first position of the chart, walked from its root each before its children, that lies on
// a sub-chart and heads a branch of its own.
XChPosition* FindStartPosition(XChart* chart)
{
    // An explicit stack replaces recursion, so a very deep chart cannot exhaust the call stack.
    std::vector<XChPosition*> pending;
    if (XChPosition* root = chart->GetRootPosition()) {
        pending.push_back(root);
    }
    // The stack holds plain pointers, while the iterator and the child reference are replaced on
    // each round. This list keeps a reference to each pushed child until the walk is over.
    std::vector<XPtr<XObj>> held;
    while (!pending.empty()) {
        XChPosition* position = pending.back();
        pending.pop_back();
        // Both conditions must hold. A position that fails one of them is not the end of its
        // branch: its children are still walked below.
        if (position->GetSubChartObject() != nullptr && CountBranchMembers(position) == 1) {
            return position;
        }
        XPtr<XIterator> children;
        position->GetChildren(children);
        if (!children) {
            continue;
        }
        std::vector<XChPosition*> found;
        XPtr<XObj> child;
        while (children->Next(child)) {
            if (auto* typed = dynamic_cast<XChPosition*>(child.Get())) {
                found.push_back(typed);
                held.push_back(child);
            }
        }
        // Children are pushed in reverse so that the first one is popped first. For A, B and C the
        // stack receives C, B, A, and A with its whole subtree is visited before B.
        pending.insert(pending.end(), found.rbegin(), found.rend());
    }
    return nullptr;
}

// The chart to show for a chart or sub-chart object, with the root position of a sub-chart.
XChart* ChartToOpen(XObj* object, XPtr<XChart>& holder, XChPosition*& root)
{
    // A null root tells the caller to build the chart without a branch root. It is set before the
    // first return, so a plain chart object leaves it null.
    root = nullptr;
    if (auto* chart = dynamic_cast<XChart*>(object)) {
        return chart;
    }
    auto* subChart = dynamic_cast<XChSubChart*>(object);
    // GetChart fills the caller's holder, and the pointer returned below is the one in it. The
    // caller must keep the holder alive for as long as it uses the chart.
    if (subChart == nullptr || !subChart->GetChart(&holder) || !holder) {
        return nullptr;
    }
    XPtr<XChSubChart> first;
    // The root is given when the sub-chart is not the first shown one, or when the chart names no
    // first one. For the first shown sub-chart it stays null, so the chart opens in its usual
    // form.
    if (!holder->GetFirstShownSubChart(first) || first.Get() != subChart) {
        root = subChart->GetRootPosition();
    }
    return holder.Get();
}

// Restores the cursor a wait cursor replaced when the scope ends.
class CWaitCursorScope {
public:
    // Qt keeps override cursors on a stack, so each set needs exactly one restore. The destructor
    // provides it on every way out of the scope, and copying is forbidden because a copy would
    // restore a second time.
    CWaitCursorScope() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CWaitCursorScope() { QApplication::restoreOverrideCursor(); }
    CWaitCursorScope(const CWaitCursorScope&) = delete;
    CWaitCursorScope& operator=(const CWaitCursorScope&) = delete;
};

}  // namespace

// ---- Invalidation ----

void CQVView::InvalidateSelection(bool force)
{
    // Force skips the test for an active selection, but not the one for a missing selection.
    if (m_selection == nullptr || (!force && !m_selection->IsActive())) {
        return;
    }
    CQVElementList elements;
    m_selection->CopyTo(elements);
    InvalidateElements(elements);
}

// Each rectangle goes from chart inches through the scene's scale to logical units, is rounded,
// and is then mapped to pixels by the prepared device context. Null entries are skipped, and
// without a scene nothing is invalidated.
void CQVView::InvalidateElements(const CQVElementList& elements)
{
    const CQVChart* scene = GetChart();
    if (scene == nullptr) {
        return;
    }
    // One prepared mapping for the whole list: a large selection converts many rectangles.
    const CViewDC dc = PreparedDC();
    for (CQVElement* element : elements) {
        if (element == nullptr) {
            continue;
        }
        CDRect rect;
        element->GetRect(rect);
        scene->ToDeviceRect(rect);
        InvalidateDeviceRect(dc.LPtoDP(RoundRectToDevice(rect)));
    }
}

// Null is accepted on purpose: SelectElement and DeselectElement pass the primary element without
// checking that there is one. The conversion prepares a device context per call, so long lists
// belong in InvalidateElements.
void CQVView::InvalidateElement(CQVElement* element)
{
    if (element == nullptr || GetChart() == nullptr) {
        return;
    }
    CDRect rect;
    element->GetRect(rect);
    ChartRectToDevice(rect);
    InvalidateDeviceRect(RoundRectToDevice(rect));
}

void CQVView::ClearSelection(bool redraw, bool invalidate, bool focus)
{
    // With nothing selected the method returns before the focus step as well. Callers that need
    // the keyboard focus in any case, such as SelectElement and SelectByKind, set it themselves
    // afterwards.
    if (m_selection == nullptr || m_selection->IsEmpty()) {
        return;
    }
    ScopedRedrawOff redrawOff(this, !redraw);
    ViewRefreshGuard refresh(this);
    CQVElementList covered;
    // Rectangles are gathered for an active selection when the caller asks for invalidation.
    // Otherwise the list stays empty and the selection is cleared without marking areas for
    // repainting.
    if (invalidate && m_selection->IsActive()) {
        m_selection->CopyTo(covered);
    }
    // The rectangles are taken while the elements still draw their marks.
    std::vector<QRect> rects;
    if (const CQVChart* scene = GetChart(); scene != nullptr && !covered.IsEmpty()) {
        const CViewDC dc = PreparedDC();
        rects.reserve(covered.GetCount());
        for (CQVElement* element : covered) {
            CDRect rect;
            element->GetRect(rect);
            scene->ToDeviceRect(rect);
            rects.push_back(dc.LPtoDP(RoundRectToDevice(rect)));
        }
    }
    // The selection is cleared between measuring and invalidating: the rectangles still include
    // the marks, and the repaint they cause finds the elements unselected.
    m_selection->Clear();
    for (const QRect& rect : rects) {
        InvalidateDeviceRect(rect);
    }
    if (focus) {
        setFocus();
    }
}

// ---- Selecting ----

bool CQVView::IsPartlyOutside(CQVElement* element)
{
    CDRect rect;
    element->GetRect(rect);
    const QRect client = viewport()->rect();
    // Right and bottom are built from the width and height, because QRect::right() is one less
    // than left plus width. For a client 800 pixels wide starting at 0 this gives 800, not 799.
    CDRect visible(client.left(), client.top(), double(client.left()) + client.width(),
                   double(client.top()) + client.height());
    DeviceRectToChart(visible);
    // The borders count as inside, so an element that exactly fills the visible area is not
    // reported as partly outside.
    const auto inside = [&visible](double x, double y) {
        return x >= visible.left && x <= visible.right && y >= visible.top && y <= visible.bottom;
    };
    // Two opposite corners are enough for an upright rectangle: if both lie inside the visible
    // area, so does everything between them. An element larger than the window therefore counts as
    // partly outside.
    return !inside(rect.left, rect.top) || !inside(rect.right, rect.bottom);
}

void CQVView::SelectElement(CQVElement* element, bool exclusive, bool redraw, bool withMembers,
                            bool focus)
{
    if (m_selection == nullptr || element == nullptr) {
        return;
    }
    // Adding the element that is already primary changes nothing, so the call ends here, before
    // the focus step too. An exclusive call goes on, because other elements may still have to be
    // deselected.
    if (!exclusive && m_selection->IsPrimary(element)) {
        return;
    }
    ScopedRedrawOff redrawOff(this, !redraw);
    ViewRefreshGuard refresh(this);
    // Clearing comes before the kind test below. An exclusive call with an element that cannot be
    // selected therefore still leaves the selection empty.
    if (exclusive) {
        ClearSelection(false, true, focus);
    }
    const int kind = element->GetKind();
    if ((kind & kSelectableKinds) != 0 && !IsExcludedBox(element)) {
        // The old primary is read before MakePrimary replaces it. Both elements are then
        // repainted, since the mark moves from one to the other.
        CQVElement* oldFocus = m_selection->GetPrimary();
        m_selection->MakePrimary(element, withMembers);
        if (m_selection->IsActive()) {
            InvalidateElement(oldFocus);
            InvalidateElement(element);
        }
        // Only boxes are scrolled into view, and only when part of them is cut off, so selecting a
        // fully visible box does not move the chart under the user. The zoom is kept.
        if (kind == ekBox && IsPartlyOutside(element)) {
            ScrollToElement(element, true);
        }
    }
    if (focus) {
        setFocus();
    }
}

void CQVView::DeselectElement(CQVElement* element, bool redraw)
{
    if (m_selection == nullptr || element == nullptr) {
        return;
    }
    ScopedRedrawOff redrawOff(this, !redraw);
    ViewRefreshGuard refresh(this);
    // The rectangle is computed before the removal, while the element is still in the selection,
    // and is invalidated afterwards.
    CDRect rect;
    element->GetRect(rect);
    ChartRectToDevice(rect);
    m_selection->Remove(element, true);
    if (m_selection->IsActive()) {
        InvalidateDeviceRect(RoundRectToDevice(rect));
        // Removing the primary element can hand that role to another one, which then has to be
        // drawn with its new mark.
        InvalidateElement(m_selection->GetPrimary());
    }
}

void CQVView::ScrollToElement(CQVElement* element, bool keepZoom)
{
    if (element == nullptr || GetChart() == nullptr) {
        return;
    }
    {
        // The guard lives in its own block so that it is released before OnZoomChanged runs.
        SizeChangeGuard sizeChange(this);
        // Boxes go through ScrollToBox, which may enlarge a small box unless keepZoom is set.
        // Other elements are centred by CenterOnElement.
        if (auto* box = dynamic_cast<CQVBox*>(element)) {
            ScrollToBox(box, false, !keepZoom);
        } else {
            CenterOnElement(element, keepZoom);
        }
    }
    OnZoomChanged();
}

void CQVView::ShowElements(const CQVSelection& selection)
{
    if (selection.IsEmpty()) {
        return;
    }
    CDRect united;
    int count = 0;
    CQVBox* single = nullptr;
    for (CQVElement* element : selection.GetElementList()) {
        // Only boxes count for the shown area. A selection of lines or labels alone leaves count
        // at 0 and the view stays where it is.
        if (element->GetKind() != ekBox) {
            continue;
        }
        auto* box = static_cast<CQVBox*>(element);
        CDRect rect;
        box->GetRect(rect, false);
        if (count == 0) {
            united = rect;
        } else {
            united.UnionWith(rect);
        }
        // This holds the last box seen and is used only when count ends at 1, where it is the
        // single one.
        single = box;
        ++count;
    }
    if (count == 0) {
        return;
    }
    if (count == 1) {
        ScrollToElement(single, true);
        return;
    }
    const QRect client = viewport()->rect();
    CDRect visible(client.left(), client.top(), double(client.left()) + client.width(),
                   double(client.top()) + client.height());
    DeviceRectToChart(visible);
    // The boxes are centred in an area of the window's size; only when they do not fit does
    // the zoom go down.
    const double dx = visible.Width() - united.Width();
    // The area is widened to the window's width, half on either side. With 10 inches visible and
    // boxes spanning 4, dx is 6 and each side moves out by 3, giving 10 again. With boxes spanning
    // 14, dx is -4, the area keeps its width and the zoom has to drop.
    if (dx >= kSpanTolerance) {
        united.left -= dx / 2;
        united.right += dx / 2;
    }
    const double dy = visible.Height() - united.Height();
    if (dy >= kSpanTolerance) {
        united.top -= dy / 2;
        united.bottom += dy / 2;
    }
    SetZoomMode(kZoomFree);
    // ZoomToRect expects logical units, so the scene's scale is applied here and the device
    // mapping is left out.
    ChartRectToLogical(united);
    ZoomToRect(RoundRectToDevice(united));
}

CQVElement* CQVView::FindSceneElement(XObj* object, int walkFlags) const
{
    const CQVChart* scene = GetChart();
    if (scene == nullptr || object == nullptr) {
        return nullptr;
    }
    if (dynamic_cast<XChPosition*>(object) != nullptr) {
        // Collapsed branches are searched even when the caller did not ask for them. The check
        // below then turns a box under a closed branch into null for such callers.
        CQVGroupBox* box = scene->FindBoxByPosition(object, walkFlags | kWalkCollapsed);
        if (box == nullptr) {
            return nullptr;
        }
        // Whether the branches above are open is asked once per box and layout, so that a
        // long list of positions stays linear in a deep chart.
        if ((walkFlags & kWalkCollapsed) == 0 && !scene->AreAncestorsExpandedCached(box)) {
            return nullptr;
        }
        return box;
    }
    // For objects that are not positions only the inner-box flag has an effect; the flags for
    // hidden and collapsed boxes are not passed on.
    return scene->FindElement(object, (walkFlags & kWalkInner) != 0);
}

void CQVView::GoToObject(XObj* object, bool keepZoom, bool announce)
{
    if (m_selection == nullptr || GetChart() == nullptr || object == nullptr) {
        return;
    }
    // Holds a reference to the object for the whole call, across the clearing of the selection and
    // a possible rebuild of the scene.
    XPtr<XObj> keep(object);
    ScopedRedrawOff redrawOff(this, false);
    ViewRefreshGuard refresh(this);
    // No rectangles are invalidated here, since the whole viewport is marked for repainting at the
    // end.
    ClearSelection(true, false, true);
    CQVBox* inner = nullptr;
    CQVBox* box = OwnerBoxOf(FindSceneElement(object, kLookupAll), &inner);
    bool zoomSmall = false;
    if (box == nullptr) {
        // The object lies on another chart: the view shows that chart first.
        XPtr<CDataUnknown> owner;
        CDataUnknown* data = object->AsDataObject();
        CChart* chart = data != nullptr ? FindOwningChart(data, &owner) : nullptr;
        if (chart != nullptr) {
            BuildScene(chart, nullptr, nullptr);
            SizeChangeGuard sizeChange(this);
            // The flag is set just while the scroll sizes are refreshed and then returns to its
            // earlier value, so a caller that had it on keeps it on.
            const bool kept = IsKeepScrollPos();
            SetKeepScrollPos(true);
            RefreshScrollSizes(true);
            SetKeepScrollPos(kept);
            // The search is repeated because the first one ran in the scene that BuildScene has
            // replaced. It also sets inner anew.
            box = OwnerBoxOf(FindSceneElement(object, kLookupAll), &inner);
            // A small box is enlarged only after a change of chart. Within the chart already shown
            // the zoom is kept even when keepZoom is false.
            zoomSmall = !keepZoom;
        }
    }
    // The selection is tested again, because the scene may have been rebuilt since the check at
    // the top.
    if (box != nullptr && m_selection != nullptr) {
        m_selection->SetCurrentRecord(inner);
        // The branches above are opened before the box is selected and scrolled to, since opening
        // them lays the scene out again and moves boxes. The scene is fetched anew as BuildScene
        // may have replaced it.
        if (CQVChart* scene = GetChart();
            scene != nullptr && !scene->AreAncestorsExpandedCached(box)) {
            ExpandAncestorsOf(box);
        }
        m_selection->Add(box, true);
        ScrollToElement(box, !zoomSmall);
        if (announce) {
            // An inner box is preferred, then a multi-record box itself. For a single-record box
            // the result is null, which SelectAndAnnounce ignores, and the selection made above
            // stands.
            CQVBox* announced = inner != nullptr ? inner : (box->IsMultiRecord() ? box : nullptr);
            SelectAndAnnounce(announced);
        }
    }
    viewport()->update();
    m_pendingUpdate = QRegion(viewport()->rect());
    UpdateNow();
}

void CQVView::GoToRecord(XObj* record)
{
    CQVChart* scene = GetChart();
    auto* typed = dynamic_cast<XChRecord*>(record);
    if (m_selection == nullptr || scene == nullptr || typed == nullptr) {
        return;
    }
    XPtr<XObj> keep(record);
    ScopedRedrawOff redrawOff(this, false);
    ViewRefreshGuard refresh(this);
    ClearSelection(true, false, true);
    XPtr<XChSubChart> shown;
    scene->GetSubChart(shown);
    // Stays null when the scene shows no sub-chart. The exact match in the loop is then skipped
    // and the chart alone decides.
    CDataUnknown* shownData = shown ? shown->AsDataObject() : nullptr;
    XChart* model = scene->GetModelChart();
    XPtr<XIterator> positions;
    typed->GetPositions(positions);
    XPtr<XObj> chosen;
    XPtr<XObj> item;
    // A record can hold several positions. One on the shown sub-chart wins at once and ends the
    // loop; otherwise the last one found on the same chart is taken. With positions on B and C of
    // this chart while A is shown, the one on C is chosen.
    while (positions && positions->Next(item)) {
        auto* position = dynamic_cast<XChPosition*>(item.Get());
        if (position == nullptr) {
            continue;
        }
        if (shownData != nullptr && position->GetSubChartObject() == shownData) {
            chosen = item;
            break;
        }
        XPtr<XChart> chart;
        if (position->GetChart(&chart) && chart.Get() == model) {
            chosen = item;
        }
    }
    // Without a matching position the selection stays cleared and the view does not move.
    if (chosen) {
        GoToObject(chosen.Get(), false, false);
    }
}

void CQVView::SelectPositions(XIterator* positions)
{
    CQVChart* scene = GetChart();
    if (m_selection == nullptr || scene == nullptr || positions == nullptr) {
        return;
    }
    ScopedRedrawOff redrawOff(this, false);
    ClearSelection(true, true, true);
    CQVElementList collapsed;
    bool found = false;
    // The iterator may have been used before, so the walk starts again from its first item.
    positions->Reset();
    XPtr<XObj> item;
    while (positions->Next(item)) {
        CQVBox* box = OwnerBoxOf(FindSceneElement(item.Get(), kLookupAll), nullptr);
        if (box == nullptr) {
            continue;
        }
        found = true;
        m_selection->Add(box, true);
        // Boxes under closed branches are gathered and opened together after the loop, which costs
        // one layout for the list instead of one per box.
        if (!scene->AreAncestorsExpandedCached(box)) {
            collapsed.AddTail(box);
        }
    }
    if (found) {
        // Opening comes before ShowElements, because the new layout changes the rectangles from
        // which the shown area is computed.
        if (!collapsed.IsEmpty()) {
            ExpandAncestorsOfAll(collapsed);
        }
        ShowElements(*m_selection);
    }
    InvalidateSelection(false);
}

void CQVView::SelectAndAnnounce(CQVElement* element)
{
    if (element == nullptr) {
        return;
    }
    ViewRefreshGuard refresh(this);
    ScopedRedrawOff redrawOff(this, false);
    // The selection is exclusive, so whatever was selected before gives way to this element. Its
    // members are not taken along, and the view receives the focus.
    SelectElement(element, true, true, false, true);
}

// ---- Branches and charts ----

void CQVView::ExpandAncestorsOf(CQVElement* element)
{
    CQVElementList one;
    one.AddTail(element);
    ExpandAncestorsOfAll(one);
}

void CQVView::ExpandAncestorsOfAll(const CQVElementList& elements)
{
    CQVChart* scene = GetChart();
    if (scene == nullptr) {
        return;
    }
    // Each collapsed box is opened once, however many of the elements lie below it.
    std::unordered_set<CQVGroupBox*> opened;
    for (CQVElement* element : elements) {
        auto* box = dynamic_cast<CQVGroupBox*>(element);
        // The walk starts at the parent, so the element's own collapsed state is left as it is.
        // Elements that are no group boxes have no walk at all.
        for (CQVGroupBox* up = box != nullptr ? box->GetParent() : nullptr; up != nullptr;
             up = up->GetParent()) {
            // A parent already in the set ends the walk, because the earlier walk that added it
            // went on up to the top. For two boxes under the same parent the second stops after
            // one step.
            if (!opened.insert(up).second) {
                break;
            }
            // Groups that are not boxes are passed through without being opened, and the walk goes
            // on to the boxes above them.
            if (auto* upper = dynamic_cast<CQVBox*>(up); upper != nullptr && upper->IsCollapsed()) {
                upper->SetCollapsed(false);
            }
        }
    }
    // The cached answers about open branches no longer hold once boxes were opened. They are
    // dropped before the layout, so that AreAncestorsExpandedCached asks afresh.
    scene->ForgetExpandedAncestors();
    RelayoutScene();
}

// A scene built for a branch can be switched back without a selection; otherwise a single box is
// needed to name the branch. ToggleBranch makes the same distinction.
bool CQVView::CanToggleBranch()
{
    const CQVChart* scene = GetChart();
    return scene != nullptr && (scene->IsBuiltForBranch() || GetSingleBox() != nullptr);
}

void CQVView::ToggleBranch()
{
    CQVChart* scene = GetChart();
    if (scene == nullptr) {
        return;
    }
    // A null root handed to Rebuild means the way back from a branch to the chart. On the way in,
    // the root is the selected box's position or that of its group.
    XChPosition* root = nullptr;
    if (!scene->IsBuiltForBranch()) {
        CQVBox* box = GetSingleBox();
        if (box == nullptr) {
            return;
        }
        root = box->GetPosition();
        // A co-manager's branch is its group's.
        if (box->GetPositionKind() == kLinkCoManaged && box->GetParent() != nullptr) {
            root = box->GetParent()->GetPosition();
        }
        if (root == nullptr) {
            return;
        }
    }
    // The selection refers to elements that the rebuild replaces, so it has to be emptied first,
    // while they still exist and can be invalidated.
    ClearSelection(true, true, true);
    // Other views of a shared scene lose their elements with the rebuild.
    auto* shared = dynamic_cast<CQVEditChartBase*>(scene);
    if (shared != nullptr) {
        shared->ClearViewSelections();
    }
    scene->Rebuild(root, nullptr);
    // The click mode is reset on entering a branch, not on leaving it.
    if (root != nullptr) {
        SetClickMode(kClickNormal);
    }
    RefreshScrollSizes(true);
    if (shared != nullptr) {
        // The loop runs over a copy of the view list, so a change to that list during a refresh
        // cannot invalidate the iteration. This view was refreshed above and is skipped.
        for (CQVView* view : std::vector<CQVView*>(shared->GetViews())) {
            if (view != this) {
                view->RefreshScrollSizes(true);
            }
        }
    }
}

CQVView* CQVView::OpenSubChart(XObj* object, XObj* position)
{
    XPtr<XChart> holder;
    XChPosition* root = nullptr;
    XChart* chart = object != nullptr ? ChartToOpen(object, holder, root) : nullptr;
    // An object that is neither a chart nor a sub-chart with a chart returns null before anything
    // is changed, so the view keeps its present scene.
    if (chart == nullptr) {
        return nullptr;
    }
    XPtr<XObj> keepPosition(position);
    CWaitCursorScope wait;
    ScopedRedrawOff redrawOff(this, false);
    // Zoom factor and mode are read before BuildScene so that the user's earlier zoom can be
    // applied to the new scene.
    const float factor = GetZoomFactor();
    const int mode = GetZoomMode();
    BuildScene(chart, root, nullptr);
    XObj* target = position;
    // A given position is scrolled to as it is. Without one, fit mode needs no target because the
    // chart is fitted to the window; in other modes the old factor is put back and a start
    // position is looked up.
    if (target == nullptr) {
        if (mode == kZoomFit) {
            FitToWindow();
        } else {
            SetZoomMode(kZoomFree);
            SetZoomFactor(factor);
            target = FindStartPosition(chart);
        }
    }
    {
        SizeChangeGuard sizeChange(this);
        RefreshScrollSizes(false);
        if (target != nullptr && !IsDrawingProject()) {
            // The target may have no box in this scene. ScrollToElement then receives null and
            // does nothing.
            ScrollToElement(OwnerBoxOf(FindSceneElement(target, kLookupAll), nullptr), true);
        }
    }
    // The overview is updated after the scroll, so that its rectangle matches the final position.
    if (HasOverview()) {
        UpdateOverviewRect();
        OnRefreshOverview(GetOverview());
    }
    NotifyPanels(kViewNoticeChart);
    return this;
}

// ---- The Select commands ----

void CQVView::SelectByKind(int kind)
{
    if (m_selection == nullptr) {
        return;
    }
    ScopedRedrawOff redrawOff(this, false);
    ViewRefreshGuard refresh(this);
    // The primary element and the selected boxes are the input of some rules, so both are read
    // before the selection is cleared below.
    CQVElement* focus = m_selection->GetPrimary();
    CQVBoxList boxes;
    // These three rules work on the selected boxes, so the others are spared the collecting.
    if (kind == kSelectDirectReports || kind == kSelectAnchored || kind == kSelectBranch) {
        m_selection->GetSelectedBoxes(boxes, false);
    }
    ClearSelection(false, true, true);
    CQVElementList found;
    CollectByKind(found, kind, focus, boxes);
    for (CQVElement* element : found) {
        // Some rules can list an element twice: two co-managers of one group lead to the same
        // direct reports. The test for membership adds it once, and excluded boxes are dropped
        // here for the rules that do not go through addBoxes.
        if (!IsExcludedBox(element) && !m_selection->Contains(element)) {
            m_selection->Add(element, true);
        }
    }
    InvalidateSelection(false);
    setFocus();
}

bool CQVView::CollectByKind(CQVElementList& list, int kind, CQVElement* focus,
                            const CQVBoxList& boxes)
{
    CQVChart* scene = GetChart();
    if (scene == nullptr) {
        return false;
    }
    const bool drawing = IsDrawingProject();
    // The list may already hold entries. They are kept, and the result tells whether this call
    // added something.
    const size_t before = list.GetCount();
    // A drawing keeps its free objects on the page and a chart keeps them on the chart; the
    // reference picks the right list for the helpers below.
    CQVFreeObjList& projectObjects =
        drawing ? scene->GetPageFreeObjects() : scene->GetChartFreeObjects();

    const auto addFreeObjects = [&list](CQVFreeObjList& objects) {
        for (CQVFreeObj* object : objects) {
            if (object->GetKind() != ekComment) {
                list.AddTail(object);
            }
        }
    };
    const auto addFreeLineLabels = [&list](CQVFreeObjList& objects) {
        for (CQVFreeObj* object : objects) {
            if (CQVLineLabel* label = object->GetLineLabel()) {
                list.AddTail(label);
            }
        }
    };
    const auto addAuxLines = [&list, scene]() {
        for (CQVAuxLine* line : scene->GetAuxLines()) {
            list.AddTail(line);
        }
    };
    const auto addAllLabels = [&]() {
        for (CQVLineLabel* label : scene->GetLineLabels()) {
            list.AddTail(label);
        }
        for (CQVAuxLine* line : scene->GetAuxLines()) {
            if (CQVElement* label = line->GetLabel()) {
                list.AddTail(label);
            }
        }
        addFreeLineLabels(projectObjects);
    };
    // One helper serves both line commands: the argument is compared with the segment's state, so
    // true lists the hidden segments and false the others.
    const auto addSegments = [&list, scene](bool hidden) {
        std::vector<CQVConnectorSegment*> segments;
        scene->CollectConnectorSegments(segments);
        for (CQVConnectorSegment* segment : segments) {
            if (IsConnectorHidden(segment) == hidden) {
                list.AddTail(segment);
            }
        }
    };
    // The box rules walk the scene's boxes, leaving out excluded boxes and boxes without a
    // position.
    const auto addBoxes = [&list, scene](auto&& test) {
        CQVBoxList all;
        scene->CollectBoxes(all, false);
        for (CQVBox* box : all) {
            // The position is checked before the rule runs, because managedCount uses it without a
            // check of its own. Rules added here can rely on it too.
            if (!box->BaseFlagBit5() && box->GetPosition() != nullptr && test(box)) {
                list.AddTail(box);
            }
        }
    };
    const auto kindOf = [](CQVBox* box) { return box->GetPositionKind(); };
    // A co-manager's counts come from its counting object; none answers none.
    const auto managedCount = [](CQVBox* box, bool& known) {
        // The flag separates a count of zero from a missing counting object. Without such an
        // object a co-manager is listed neither as a manager nor as a non-manager.
        known = false;
        XPtr<XChPosition> counter;
        if (!box->GetPosition()->GetOwnerCoBox(&counter) || !counter) {
            return 0;
        }
        known = true;
        int32_t second = 0;
        const int32_t first = counter->GetChildCount(second);
        // Both numbers GetChildCount delivers are added: 2 and 1 make a manager with 3, while 0
        // and 0 make a non-manager.
        return first + second;
    };
    const auto managesOthers = [](CQVBox* box) {
        return !box->GetChildren().empty() || box->GetDrillDownTarget() != nullptr;
    };

    switch (kind) {
        case kSelectAll:
            addFreeObjects(projectObjects);
            if (!drawing) {
                addAuxLines();
                addAllLabels();
            }
            addBoxes([](CQVBox*) { return true; });
            addSegments(false);
            break;
        case kSelectPeers: {
            auto* box = dynamic_cast<CQVBox*>(focus);
            CQVBoxList peers;
            // The rule needs a box as the primary element. With nothing selected, or with a line
            // or label in that role, the list stays empty.
            if (box != nullptr && box->CollectVisibleBoxes(peers)) {
                for (CQVBox* peer : peers) {
                    list.AddTail(peer);
                }
            }
            break;
        }
        case kSelectFreeFloating:
            addFreeObjects(projectObjects);
            if (!drawing) {
                addAuxLines();
            }
            break;
        case kSelectAssistants:
            addBoxes([&](CQVBox* box) { return kindOf(box) == kLinkAssistant; });
            break;
        case kSelectCoManagers:
            addBoxes([&](CQVBox* box) { return kindOf(box) == kLinkCoManaged; });
            break;
        case kSelectManagers:
            addBoxes([&](CQVBox* box) {
                if (kindOf(box) == kLinkCoManaged) {
                    bool known = false;
                    return managedCount(box, known) > 0;
                }
                return managesOthers(box);
            });
            break;
        case kSelectNonManagers:
            addBoxes([&](CQVBox* box) {
                if (kindOf(box) == kLinkCoManaged) {
                    bool known = false;
                    const int count = managedCount(box, known);
                    return known && count == 0;
                }
                return !managesOthers(box);
            });
            break;
        case kSelectHidden:
            addBoxes([](CQVBox* box) { return box->IsHidden(); });
            break;
        case kSelectDirectReports:
            for (CQVBox* box : boxes) {
                CQVGroupBox* head = box;
                // A co-manager's reports hang below the first real box of its group, which takes
                // its place here. If the group has no such box, the co-manager is skipped.
                if (box->GetPositionKind() == kLinkCoManaged && box->GetParent() != nullptr) {
                    head = nullptr;
                    for (CQVGroupBox* member : box->GetParent()->GetChildren()) {
                        if (dynamic_cast<CQVBox*>(member) != nullptr) {
                            head = member;
                            break;
                        }
                    }
                }
                if (head == nullptr) {
                    continue;
                }
                // Direct children are taken as they are, while a group is replaced by its own
                // members. This goes one level deep: a group inside a group is not entered.
                for (CQVGroupBox* member : head->GetChildren()) {
                    if (!member->IsGroup()) {
                        list.AddTail(member);
                        continue;
                    }
                    for (CQVGroupBox* inner : member->GetChildren()) {
                        if (!inner->IsGroup()) {
                            list.AddTail(inner);
                        }
                    }
                }
            }
            break;
        case kSelectAnchored: {
            std::unordered_set<const XObj*> anchors;
            for (CQVBox* box : boxes) {
                anchors.insert(box->GetPosition());
            }
            for (CQVFreeObj* object : scene->GetChartFreeObjects()) {
                if (object->GetKind() == ekComment || !object->FreeObjectIsKind512()) {
                    continue;
                }
                // With boxes selected, only the objects anchored to one of their positions are
                // taken. With none selected this test is skipped and the anchored objects of the
                // whole chart are listed.
                if (!boxes.IsEmpty() && anchors.count(object->GetAnchorObject()) == 0) {
                    continue;
                }
                list.AddTail(object);
            }
            break;
        }
        case kSelectBranch: {
            // The set is shared by the selected boxes, so branches that overlap are listed once.
            // If a box and one of its subordinates are both selected, the subordinate's branch
            // adds nothing new.
            std::unordered_set<const CQVElement*> taken;
            for (CQVBox* box : boxes) {
                CQVBoxList branch;
                box->CollectBoxes(branch, 0);
                for (CQVBox* member : branch) {
                    if (member != box && taken.insert(member).second) {
                        list.AddTail(member);
                    }
                }
                if (taken.insert(box).second) {
                    list.AddTail(box);
                }
            }
            break;
        }
        case kSelectConnectingLines:
            addSegments(false);
            break;
        case kSelectHiddenConnectingLines:
            addSegments(true);
            break;
        case kSelectLowestLevel: {
            CQVBoxList all;
            scene->CollectBoxes(all, false);
            // The depth is measured first and the boxes are compared with it in a second pass.
            // Levels 1, 2, 4 and 4 give 4 and list the last two boxes, not the ends of shorter
            // branches.
            int32_t deepest = 1;
            for (CQVBox* box : all) {
                deepest = std::max(deepest, box->GetLevel());
            }
            addBoxes([deepest](CQVBox* box) { return box->GetLevel() == deepest; });
            break;
        }
        case kSelectLocked:
            // No box of this program reports itself locked.
            break;
        case kSelectMultiRecord:
            addBoxes([](CQVBox* box) { return box->IsMultiRecord(); });
            break;
        case kSelectSingleRecord:
            addBoxes([](CQVBox* box) { return !box->IsMultiRecord(); });
            break;
        case kSelectLabels:
            if (drawing) {
                addFreeLineLabels(projectObjects);
            } else {
                addAllLabels();
            }
            break;
        default:
            break;
    }
    return list.GetCount() > before;
}

}  // namespace ywx
