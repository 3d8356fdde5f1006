/*
 * Walks a chart's boxes, connectors, free objects and auxiliary lines to measure, move, place and
 * route them. The box walks hand ForEachBox a callback and a small state struct whose rectangles
 * grow from box to box. Free objects split by kind: those of kind 512 are attached to a box, the
 * others belong to the page, and this split decides which of them a method handles. Page objects
 * are fitted and shifted against m_contentSize, which grows to hold them. Auxiliary lines are
 * routed through an edge index that is filled just for that step.
 */
#include "layout/ChartElementWalks.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "boxes/BoxChartValues.h"
#include "boxes/CQVBox.h"
#include "boxes/CQVGroupBox.h"
#include "core/CProject.h"
#include "core/XCommand.h"
#include "entities/XChDrawing.h"
#include "layout/IContour.h"
#include "layout/StatusTextScope.h"
#include "model/XChPosition.h"
#include "scene/CQVChart.h"
#include "scene/CQVConnectorSegment.h"
#include "scene/ChartGeometry.h"
#include "styles/CChartStyle.h"
#include "styles/CDrawingStyle.h"
#include "styles/CShadowStyle.h"
#include "styles/EXProperty.h"
#include "styles/XPropT.h"
#include "util/StringTable.h"

namespace ywx {

namespace {

// Shifts no larger than this count as rounding noise and do not move the page objects.
constexpr double kEps = 1e-6;
// "Auxline building..."
constexpr int kAuxLineBuildingText = 3039;

// Anchor codes of a drawing.
constexpr int kAnchorLeft = 0;
constexpr int kAnchorCentre = 1;
constexpr int kAnchorRight = 2;
// The vertical codes form a set of their own, so 0 means left for the horizontal anchor and top
// for the vertical one.
constexpr int kAnchorTop = 0;
constexpr int kAnchorBelowTitle = 16;
constexpr int kAnchorMiddle = 32;
constexpr int kAnchorBottom = 48;

// The four edges that StorePageAnchoredRects reads from a drawing and writes back displaced.
constexpr uint32_t kDrawingRectFields = CDrawingStyle::kMaskTop | CDrawingStyle::kMaskLeft |
                                        CDrawingStyle::kMaskRight | CDrawingStyle::kMaskBottom;

// A union that starts over whenever it is still empty: a first rectangle at the origin counts
// as nothing.
void AddReplacingEmpty(CDRect& running, const CDRect& rect)
{
    if (running.IsNull()) {
        running = rect;
    } else {
        running.UnionWith(rect);
    }
}

// A union that takes the first rectangle found as it is.
class CFirstUnion {
public:
    void Add(const CDRect& rect)
    {
        if (m_any) {
            m_rect.UnionWith(rect);
        } else {
            m_rect = rect;
            m_any = true;
        }
    }
    const CDRect& Get() const { return m_rect; }

private:
    // Stays as constructed when nothing was added; ShiftFreeObjectsIntoView tests the result with
    // IsNull to see that there is nothing to place.
    CDRect m_rect;
    bool m_any = false;
};

CDRect RectOf(const CQVElement& element)
{
    CDRect rect;
    element.GetRect(rect);
    return rect;
}

// Tests the kind alone. An attached object whose anchor box is hidden is therefore neither a page
// object nor a shown attached one, and both kinds of bounds leave it out.
bool IsPageObject(const CQVFreeObj& object)
{
    return !object.FreeObjectIsKind512();
}

bool IsShownAttached(const CQVFreeObj& object)
{
    return object.FreeObjectIsKind512() && object.IsAnchorBoxShown();
}

// The walk state of the content bounds: the box part of the union.
struct SBoxBounds {
    const CQVChart* chart;
    bool skipFreeForm;
    CDRect bounds;
    // The chart style is read at the first box with a drill side and kept for the rest of the
    // walk, so a chart without such boxes never reads it.
    bool styleRead = false;
    CChartStyle style{CChartStyle::kAllFieldsMask};
};

// Takes in a box's drill mark and drill texts on one side.
void AddDrillSide(const CQVBox& box, SBoxBounds& walk, int side, CDRect& s)
{
    if (!walk.styleRead) {
        walk.chart->GetChartStyle(walk.style);
        walk.styleRead = true;
    }
    const CChartStyle& style = walk.style;
    // Kinds 3 and 4 have no rectangle to add; the drill texts below are still looked at for them.
    if (HasDrillMarkRect(boxchart::MarkKind(style))) {
        CDRect mark;
        box.GetDrillMarkRect(mark, side, nullptr);
        s.UnionWith(mark);
    }
    if (boxchart::DrillTextMode(style) == boxchart::kNoDrillTexts) {
        return;
    }
    for (const bool second : {false, true}) {
        CDRect text;
        box.GetDrillTextRect(text, side, nullptr, style, second);
        // A side may lack one of its two texts, so each rectangle is tested before it may widen
        // the box.
        if (!text.IsNull()) {
            s.UnionWith(text);
        }
    }
}

// The box as a plain box, or null for a group: told apart by class first, as a walk of the
// whole tree asks it of every box.
const CQVBox* AsPlainBox(const CQVGroupBox* box)
{
    // The exact class settles the two common cases without a dynamic_cast, which is left for
    // classes derived from them. The pointer must not be null, as typeid on a dereferenced null
    // pointer throws.
    const std::type_info& type = typeid(*box);
    if (type == typeid(CQVBox)) {
        return static_cast<const CQVBox*>(box);
    }
    if (type == typeid(CQVGroupBox)) {
        return nullptr;
    }
    return dynamic_cast<const CQVBox*>(box);
}

// ForEachBox callback of GetContentBounds. A group adds just its connector lines; a plain box adds
// its rectangle as well, widened by the drill marks and texts of the sides it has.
void AddBoxBounds(CQVGroupBox* visited, void* context)
{
    auto& walk = *static_cast<SBoxBounds*>(context);
    // Leaves out the whole box, its connector lines included.
    if (walk.skipFreeForm && visited->IsInFreeFormBranch()) {
        return;
    }
    const CQVConnector& connector = visited->GetConnector();
    if (connector.GetSegmentCount() > 0) {
        CDRect lines;
        connector.GetBounds(lines, false);
        AddReplacingEmpty(walk.bounds, lines);
    }
    const CQVBox* box = AsPlainBox(visited);
    if (box == nullptr) {
        return;
    }
    const CDPoint origin = box->GetOrigin();
    const CDSize size = box->GetSize();
    // The drill sides widen this local rectangle first, so the running union takes in the box and
    // its marks as one piece.
    CDRect s(origin.x, origin.y, origin.x + size.cx, origin.y + size.cy);
    if ((box->IsDrillDown() || box->IsDrillMarked()) && box->GetChart() != nullptr) {
        if (box->IsDrillDown()) {
            AddDrillSide(*box, walk, 0, s);
        }
        if (box->IsDrillMarked()) {
            AddDrillSide(*box, walk, 1, s);
        }
    }
    AddReplacingEmpty(walk.bounds, s);
}

struct SConnectorBounds {
    bool skipFreeForm;
    CDRect bounds;
};

void AddConnectorLines(const CQVGroupBox& box, CDRect& bounds)
{
    const CQVConnector& connector = box.GetConnector();
    if (connector.GetSegmentCount() == 0) {
        return;
    }
    CDRect lines;
    connector.GetBounds(lines, false);
    AddReplacingEmpty(bounds, lines);
}

void AddConnectorBounds(CQVGroupBox* box, void* context)
{
    auto& walk = *static_cast<SConnectorBounds*>(context);
    // Boxes without lines add nothing either way, so the cheap segment count comes first and
    // spares them the branch test.
    if (walk.skipFreeForm && box->GetConnector().GetSegmentCount() > 0 &&
        box->IsInFreeFormBranch()) {
        return;
    }
    AddConnectorLines(*box, walk.bounds);
}

// Takes in the box with its shadow, when its position gives it one.
void AddBoxShadow(const CQVGroupBox& box, CDRect& bounds)
{
    if (box.GetPosition() == nullptr) {
        return;
    }
    // Through the box, which keeps what places the shadow while a read scope lasts: the scene
    // index that the layout loads last reads it for every box again.
    CShadowStyle shadow(CShadowStyle::kAllFieldsMask);
    // The style starts with all fields requested and is filled by the box; a box without a
    // placement or with shadow style none adds nothing, not even its own rectangle.
    if (!box.GetBoxShadowPlacement(shadow) || shadow.style == CShadowStyle::kShadowNone) {
        return;
    }
    const CDPoint origin = box.GetOrigin();
    // The shadow is laid around the contour size, not the plain size that AddBoxBounds uses.
    const CDSize size = nsLayout::GetContourSize(box);
    CDRect b(origin.x, origin.y, origin.x + size.cx, origin.y + size.cy);
    if (!ExtendRectByShadow(b, shadow)) {
        return;
    }
    AddReplacingEmpty(bounds, b);
}

struct SShadowBounds {
    bool skipFreeForm;
    CDRect bounds;
};

struct SLineAndShadowWalk {
    bool skipFreeForm;
    SLineAndShadowBounds bounds;
};

}  // namespace

// Three-way comparison by number of children: 5 against 2 gives 1, 2 against 5 gives -1, equal
// counts give 0. Comparing instead of subtracting leaves no room for overflow.
int CompareByChildCount(const CQVGroupBox& a, const CQVGroupBox& b)
{
    const int na = a.GetChildCount();
    const int nb = b.GetChildCount();
    return na > nb ? 1 : (na < nb ? -1 : 0);
}

// False for kinds 3 and 4 alone; 0 and negative kinds count as having a rectangle.
bool HasDrillMarkRect(int markKind)
{
    return markKind < 3 || markKind > 4;
}

// ---- Bounds ----

bool CQVChart::SkipsFreeFormParts(bool includeFreeForm) const
{
    // With no free-form boxes in the chart there is nothing to leave out, so the marking pass and
    // the tests per box are both saved.
    if (includeFreeForm || !m_hasFreeFormBoxes) {
        return false;
    }
    // One pass marks every box, so that the tests below do not climb the tree per box.
    if (m_rootGroupBox != nullptr) {
        m_rootGroupBox->MarkFreeFormBranches();
    }
    return true;
}

// Unites the boxes and their connector lines with, on request, the shown attached objects and the
// auxiliary lines. Page objects are never part of it; GetPageObjectBounds measures those.
CDRect CQVChart::GetContentBounds(bool withFreeObjects, bool includeFreeForm,
                                  CDRect* withoutComments) const
{
    // Comes before the walk because it also marks the free-form branches that the walk and the
    // loops below ask about.
    const bool skipFreeForm = SkipsFreeFormParts(includeFreeForm);
    SBoxBounds walk{this, skipFreeForm, {}};
    if (m_rootGroupBox != nullptr) {
        m_rootGroupBox->ForEachBox(&AddBoxBounds, kWalkHidden, &walk);
    }
    CDRect bounds = walk.bounds;
    // Both results start from the box bounds, so they differ only by comments; without free
    // objects they are equal.
    CDRect noComments = bounds;
    if (withFreeObjects) {
        for (const CQVFreeObj* object : m_chartFreeObjects) {
            if (!IsShownAttached(*object) || (skipFreeForm && object->IsInFreeFormBranch())) {
                continue;
            }
            const CDRect rect = RectOf(*object);
            bounds.UnionWith(rect);
            if (object->GetKind() != ekComment) {
                noComments.UnionWith(rect);
            }
        }
        for (const CQVAuxLine* line : m_auxLines) {
            if (skipFreeForm && line->TouchesFreeFormBranch()) {
                continue;
            }
            const CDRect rect = RectOf(*line);
            bounds.UnionWith(rect);
            noComments.UnionWith(rect);
        }
    }
    if (withoutComments != nullptr) {
        *withoutComments = noComments;
    }
    return bounds;
}

// Uses the flagged union, so an object whose rectangle looks empty still counts as the first one
// found.
CDRect CQVChart::GetAttachedObjectBounds(bool includeFreeForm) const
{
    const bool skipFreeForm = SkipsFreeFormParts(includeFreeForm);
    CFirstUnion bounds;
    for (const CQVFreeObj* object : m_chartFreeObjects) {
        if (IsShownAttached(*object) && !(skipFreeForm && object->IsInFreeFormBranch())) {
            bounds.Add(RectOf(*object));
        }
    }
    return bounds.Get();
}

CDRect CQVChart::GetPageObjectBounds(bool isDrawingChart) const
{
    CFirstUnion bounds;
    // For a drawing chart only the background list is measured, the same choice that
    // PlacePageObjects makes when it recalculates.
    if (!isDrawingChart) {
        for (const CQVFreeObj* object : m_chartFreeObjects) {
            if (IsPageObject(*object)) {
                bounds.Add(RectOf(*object));
            }
        }
    }
    if (!IgnoresBackgroundObjects()) {
        for (const CQVFreeObj* object : m_pageFreeObjects) {
            bounds.Add(RectOf(*object));
        }
    }
    return bounds.Get();
}

CDRect CQVChart::GetAuxLineBounds(bool includeFreeForm) const
{
    const bool skipFreeForm = SkipsFreeFormParts(includeFreeForm);
    CDRect bounds;
    for (const CQVAuxLine* line : m_auxLines) {
        // A line without valid ends is passed over before its rectangle is read.
        if (!line->HasValidEnds() || (skipFreeForm && line->TouchesFreeFormBranch())) {
            continue;
        }
        AddReplacingEmpty(bounds, RectOf(*line));
    }
    return bounds;
}

CDRect CQVChart::GetConnectorBounds(bool includeFreeForm) const
{
    SConnectorBounds walk{SkipsFreeFormParts(includeFreeForm), {}};
    if (m_rootGroupBox != nullptr) {
        m_rootGroupBox->ForEachBox(&AddConnectorBounds, kWalkHidden, &walk);
    }
    return walk.bounds;
}

CDRect CQVChart::GetBoxShadowBounds(bool allBoxes) const
{
    // allBoxes plays the part that includeFreeForm has in the other bounds methods: when set,
    // boxes in free-form branches count too.
    SShadowBounds walk{!allBoxes && m_hasFreeFormBoxes, {}};
    if (m_rootGroupBox != nullptr) {
        m_rootGroupBox->ForEachBox(
            [](CQVGroupBox* box, void* context) {
                auto& w = *static_cast<SShadowBounds*>(context);
                if (!(w.skipFreeForm && box->IsInFreeFormBranch())) {
                    AddBoxShadow(*box, w.bounds);
                }
            },
            kWalkHidden, &walk);
    }
    return walk.bounds;
}

// Gathers connector and shadow bounds in one walk of the tree, with the same helpers as the
// separate methods but in two independent unions. The caller decides whether free-form branches
// are left out.
SLineAndShadowBounds GetLineAndShadowBounds(CQVGroupBox& root, bool skipFreeForm)
{
    SLineAndShadowWalk walk{skipFreeForm, {}};
    root.ForEachBox(
        [](CQVGroupBox* box, void* context) {
            auto& w = *static_cast<SLineAndShadowWalk*>(context);
            if (w.skipFreeForm && box->IsInFreeFormBranch()) {
                return;
            }
            AddConnectorLines(*box, w.bounds.connectors);
            AddBoxShadow(*box, w.bounds.shadows);
        },
        kWalkHidden, &walk);
    return walk.bounds;
}

// ---- Moves ----

void CQVChart::MoveFreeObjects(const CDPoint& delta, int selection)
{
    // Exactly one selection applies. Attached moves the kind 512 objects and the line labels, page
    // moves the remaining chart objects and the background list, and all moves everything.
    const bool all = selection == kFreeObjectsAll;
    const bool attached = selection == kFreeObjectsAttached;
    const bool page = selection == kFreeObjectsPage;
    for (CQVFreeObj* object : m_chartFreeObjects) {
        const bool pageObject = IsPageObject(*object);
        // The split goes by kind only, so attached objects with a hidden anchor box move along and
        // keep their place relative to the rest.
        if (all || (attached && !pageObject) || (page && pageObject)) {
            object->OffsetBy(delta);
        }
    }
    if (all || attached) {
        for (CQVLineLabel* label : m_lineLabels) {
            label->OffsetBy(delta);
        }
    }
    // Background objects that the chart ignores stay where they are, as they are also left out of
    // measuring and placing.
    if ((all || page) && !IgnoresBackgroundObjects()) {
        for (CQVFreeObj* object : m_pageFreeObjects) {
            object->OffsetBy(delta);
        }
    }
}

void CQVChart::MoveAuxLines(const CDPoint& delta)
{
    for (CQVAuxLine* line : m_auxLines) {
        line->Offset(delta.x, delta.y);
    }
}

// ---- Recalculation and placement ----

void CQVChart::RecalcAttachedObjects()
{
    // Recalculates only attached objects whose anchor box is shown; page objects are handled by
    // PlacePageObjects.
    for (CQVFreeObj* object : m_chartFreeObjects) {
        if (IsShownAttached(*object)) {
            object->Recalc();
        }
    }
    for (CQVLineLabel* label : m_lineLabels) {
        if (IsShownAttached(*label)) {
            label->Recalc();
        }
    }
}

void CQVChart::PlacePageObjects(bool isDrawingChart)
{
    if (!IgnoresBackgroundObjects()) {
        for (CQVFreeObj* object : m_pageFreeObjects) {
            object->Recalc();
        }
    }
    if (!isDrawingChart) {
        for (CQVFreeObj* object : m_chartFreeObjects) {
            if (IsPageObject(*object)) {
                object->Recalc();
            }
        }
    }
}

namespace {

// Grows W (across) or H so that the object fits at its anchor; r is relative to the anchor.
void FitToAnchor(const CQVFreeObj& object, const CDRect& r, bool across, CDSize& size)
{
    // Each call grows one dimension and never shrinks it. An anchor code without a case leaves the
    // size as it is.
    if (across) {
        double& w = size.cx;
        switch (object.GetHorizontalAnchor()) {
            case kAnchorLeft:
                // The object must end inside the width, and must also fit whole if it starts left
                // of the anchor: r from -10 to 50 asks for 50 and then 60.
                w = std::max(w, r.right);
                w = std::max(w, r.right - r.left);
                break;
            case kAnchorCentre:
                // The anchor lies at half the width, so each side needs twice its reach: r from
                // -30 to 50 asks for 100 on the right and 60 on the left, and 100 wins.
                w = std::max(w, 2 * r.right);
                w = std::max(w, -2 * r.left);
                break;
            case kAnchorRight:
                // Only the object's own width counts here, wherever it lies relative to the
                // anchor: r from -40 to 10 asks for 50.
                w = std::max(w, r.right - r.left);
                break;
            default:
                break;
        }
        return;
    }
    double& h = size.cy;
    switch (object.GetVerticalAnchor()) {
        case kAnchorTop:
            h = std::max(h, r.bottom);
            h = std::max(h, r.bottom - r.top);
            break;
        // Both anchors ask for the object's own height and nothing for its distance from the
        // anchor.
        case kAnchorBelowTitle:
        case kAnchorBottom:
            h = std::max(h, r.bottom - r.top);
            break;
        case kAnchorMiddle:
            // Same rule as for the centred horizontal anchor, with the reach above and below
            // doubled.
            h = std::max(h, 2 * r.bottom);
            h = std::max(h, -2 * r.top);
            break;
        default:
            break;
    }
}

}  // namespace

void CQVChart::FitFreeObjects(bool across, bool isDrawingChart)
{
    // Growth is collected in a copy and stored after both lists, so m_contentSize keeps its old
    // value while the objects are being recalculated.
    CDSize size = m_contentSize;
    const auto fit = [&](CQVFreeObjList& list) {
        for (CQVFreeObj* object : list) {
            if (!IsPageObject(*object)) {
                continue;
            }
            // Has to run before the rectangle is read, because FitToAnchor expects it relative to
            // the anchor and not at its place on the page.
            object->RecalcUnplaced();
            FitToAnchor(*object, RectOf(*object), across, size);
        }
    };
    if (!IgnoresBackgroundObjects()) {
        fit(m_pageFreeObjects);
    }
    if (!isDrawingChart) {
        fit(m_chartFreeObjects);
    }
    m_contentSize = size;
}

void CQVChart::ShiftFreeObjectsIntoView(bool isDrawingChart)
{
    // Growing the content can move the anchors that depend on its size, so the objects are placed
    // a second time after growth. Two sweeps are the limit, even if the second one grows the
    // content again.
    for (int sweep = 0; sweep < 2; ++sweep) {
        PlacePageObjects(isDrawingChart);
        CDRect b = GetPageObjectBounds(isDrawingChart);
        // Without page objects the content size stays untouched.
        if (b.IsNull()) {
            return;
        }
        // Only overhang at the left or top gives a shift. With b from -20 to 180 across and a
        // content width of 150, dx is 20, b becomes 0 to 200, the width grows to 200 and a second
        // sweep follows.
        const double dx = std::max(-b.left, 0.0);
        const double dy = std::max(-b.top, 0.0);
        if (dx > kEps || dy > kEps) {
            MoveFreeObjects({dx, dy}, kFreeObjectsPage);
            // Keeps b in step with the moved objects, so the growth test below needs no new
            // measuring.
            b.Offset(dx, dy);
        }
        bool grew = false;
        if (m_contentSize.cx < b.right) {
            m_contentSize.cx = b.right;
            grew = true;
        }
        if (m_contentSize.cy < b.bottom) {
            m_contentSize.cy = b.bottom;
            grew = true;
        }
        // The anchors still stand for the size just used, so placing again would change nothing.
        if (!grew) {
            return;
        }
    }
}

void CQVChart::NotifyObjectsPlaced(bool isDrawingChart)
{
    if (!IgnoresBackgroundObjects()) {
        for (CQVFreeObj* object : m_pageFreeObjects) {
            object->OnLayoutDone();
        }
    }
    // Not narrowed to page objects: attached objects of the chart are told as well.
    if (!isDrawingChart) {
        for (CQVFreeObj* object : m_chartFreeObjects) {
            object->OnLayoutDone();
        }
    }
}

// Rewrites background drawings anchored below the title so that they are anchored to the top of
// the page, without moving them. Objects without a drawing, with another anchor, or whose top
// anchor or stored rectangle cannot be had are left alone.
void CQVChart::StorePageAnchoredRects()
{
    CProject* project = GetChartData();
    if (project == nullptr) {
        return;
    }
    for (CQVFreeObj* object : m_pageFreeObjects) {
        XChDrawing* drawing = object->GetDrawing();
        if (drawing == nullptr || object->GetVerticalAnchor() != kAnchorBelowTitle) {
            continue;
        }
        CDPoint top;
        if (!object->GetAnchorOriginFor(kAnchorTop, top)) {
            continue;
        }
        CDrawingStyle stored(kDrawingRectFields);
        if (!drawing->GetDrawingStyle(stored)) {
            continue;
        }
        // The object keeps its place while its anchor moves from below the title and headers
        // to the top of the page.
        const CDPoint current = object->GetAnchorOrigin();
        // The stored edges are relative to the anchor, so they take up the distance between the
        // two anchors. With the current anchor at y = 40 and the top anchor at 10, dy is 30 and a
        // stored top of 5 becomes 35: 40 + 5 and 10 + 35 are both 45.
        const double dx = current.x - top.x;
        const double dy = current.y - top.y;
        // The mask names the anchor flags together with the four edges, as the new edges are right
        // only with the new anchor.
        XPropAuto<CPropT<CDrawingStyle, kPropDrawingStyle>> style(CDrawingStyle::kMaskFlagsHigh |
                                                                  kDrawingRectFields);
        style.flagsHigh = kAnchorTop;
        style.left = stored.left + dx;
        style.right = stored.right + dx;
        style.top = stored.top + dy;
        style.bottom = stored.bottom + dy;
        project->ExecuteCommand(
            XCommand::InitKind6WithObject(static_cast<XProperty*>(&style), drawing));
    }
}

// ---- Lines and maintenance ----

void CQVChart::RouteAuxLines()
{
    if (!m_auxLines.IsEmpty()) {
        StatusTextScope status(GetChartData(), LoadResString(kAuxLineBuildingText), true);
        // The index must be filled before any line resolves its ends or builds its path.
        m_edgeIndex.Build(this, true);
        // Ends are resolved for all lines before the first path is built, hence two loops instead
        // of one.
        for (CQVAuxLine* line : m_auxLines) {
            line->ResolveEnds();
        }
        for (CQVAuxLine* line : m_auxLines) {
            line->RebuildPath();
            // Painting and hit tests find the line where its new path lies.
            UpdateIndexEntry(line);
        }
    }
    // Runs without auxiliary lines too, so no entries from an earlier build remain.
    m_edgeIndex.Clear();
}

void CQVChart::RefreshBoxLinks()
{
    if (m_rootGroupBox == nullptr) {
        return;
    }
    // The flags reach further than in the bounds walks, which pass kWalkHidden alone: collapsed
    // and inner boxes have their connectors relinked too.
    m_rootGroupBox->ForEachBox([](CQVGroupBox* box, void*) { box->GetConnector().Relink(box); },
                               kWalkHidden | kWalkCollapsed | kWalkInner, nullptr);
}

// Appends to the list without clearing it, so the result is also true when the list held segments
// before the call.
bool CQVChart::CollectConnectorSegments(std::vector<CQVConnectorSegment*>& list) const
{
    if (m_rootGroupBox != nullptr) {
        m_rootGroupBox->ForEachBox(
            [](CQVGroupBox* box, void* context) {
                auto& out = *static_cast<std::vector<CQVConnectorSegment*>*>(context);
                const CQVConnector& connector = box->GetConnector();
                for (int i = 0; i < connector.GetSegmentCount(); ++i) {
                    // A connector may give null for an index, and such entries are dropped, so the
                    // list gains no null pointers.
                    if (CQVConnectorSegment* segment = connector.GetConnectorSegment(i)) {
                        out.push_back(segment);
                    }
                }
            },
            kWalkHidden | kWalkCollapsed | kWalkInner, &list);
    }
    return !list.empty();
}

}  // namespace ywx
