/*
 * Turns the style record stored in a drawing into chart positions and answers what the layout asks
 * of any free object. The element keeps no copy of its binding or anchor codes: they are read from
 * the drawing at each question, so a change there shows at the next call. PlaceAtAnchor takes
 * bounds still relative to the anchor and moves them onto it; KeepOnPage works later, on placed
 * bounds, and also corrects the stored rectangle. Both move through the virtual OffsetBy, and
 * writes to the drawing pass through WriteQuietly. The last method fills the cache behind
 * IsAnchorBoxShown.
 */
#include "scene/CQVFreeObj.h"

#include <cmath>
#include <vector>

#include "boxes/CQVBox.h"
#include "boxes/CQVGroupBox.h"
#include "boxes/CQVMRBInnerBox.h"
#include "core/CDataFactory.h"
#include "core/CDataUnknown.h"
#include "entities/XChDrawing.h"
#include "model/PositionCodes.h"
#include "model/XChPosition.h"
#include "scene/CQVChart.h"
#include "scene/CQVLineLabel.h"
#include "scene/ChartDrawContext.h"
#include "styles/CDrawingStyle.h"

namespace ywx {

namespace {

// Walk flags that find a position's box wherever it lies: hidden, collapsed or inner boxes.
constexpr int kFindAnyBox = kWalkHidden | kWalkCollapsed | kWalkInner;

// One field of the drawing's style; false when the drawing cannot tell it.
bool ReadStyle(XChDrawing* drawing, uint32_t mask, CDrawingStyle& style)
{
    if (drawing == nullptr) {
        return false;
    }
    // The mask goes in as the request and is checked again after the call, so a drawing that
    // succeeds but leaves out a requested field counts as unreadable.
    style.mask = mask;
    return drawing->GetDrawingStyle(style) && (style.mask & mask) == mask;
}

// The box that carries the anchor of a position: its box, or for an inner box of a
// multi-record box that draws no frame of its own, the outer box.
const CQVBox* AnchorBoxOf(const CQVChart& chart, const XObj* bound)
{
    const auto* box = dynamic_cast<const CQVBox*>(chart.FindBoxByPosition(bound, kFindAnyBox));
    if (box != nullptr && box->IsInnerBox()) {
        if (const auto* inner = dynamic_cast<const CQVMRBInnerBox*>(box)) {
            if (inner->GetOwnerBox() != nullptr) {
                return inner->GetOwnerBox();
            }
        }
    }
    return box;
}

// Runs a write to the drawing with its data factory's recording and reports suspended.
template <class Write>
void WriteQuietly(XChDrawing* drawing, const Write& write)
{
    auto* data = dynamic_cast<CDataUnknown*>(drawing);
    CDataFactory* factory = data != nullptr ? data->GetDataFactory() : nullptr;
    if (factory == nullptr) {
        write();
        return;
    }
    // Named, so that it lives until the function ends and covers the write; an unnamed temporary
    // would be gone before the write ran.
    CDataFactory::CQuietScope quiet(*factory);
    write();
}

}  // namespace

CDPoint& ComputeAnchorOrigin(CDPoint& origin, const CQVChart* chart, int binding, const XObj* bound,
                             int horizontal, int vertical)
{
    // Cleared first because the early returns hand back this value. Codes are added to the
    // top-left corner: a box at (2, 3) sized 4 by 1, centre and bottom, gives (4, 4), and a page
    // of 8 by 10, right and middle, gives (8, 5).
    origin = CDPoint();
    if (chart == nullptr) {
        return origin;
    }
    if (binding == CDrawingStyle::kAnchorPosition) {
        const CQVBox* box = AnchorBoxOf(*chart, bound);
        if (box == nullptr) {
            return origin;
        }
        // The outline's corner: a shadow or drill mark reaching up or left does not move it.
        double width = 0.0;
        double height = 0.0;
        box->GetSize(&width, &height);
        origin = box->GetOrigin();
        if (horizontal == CQVFreeObj::kHorizontalCentre) {
            origin.x += width / 2;
        } else if (horizontal == CQVFreeObj::kHorizontalRight) {
            origin.x += width;
        }
        switch (vertical) {
            case CQVFreeObj::kVerticalBelowHeaders:
                origin.y += chart->GetTitleHeight(false);
                break;
            case CQVFreeObj::kVerticalMiddle:
                origin.y += height / 2;
                break;
            case CQVFreeObj::kVerticalBottom:
                origin.y += height;
                break;
            default:
                break;
        }
        return origin;
    }
    const CDSize& page = chart->GetContentSize();
    if (horizontal == CQVFreeObj::kHorizontalCentre) {
        origin.x = page.cx / 2;
    } else if (horizontal == CQVFreeObj::kHorizontalRight) {
        origin.x = page.cx;
    }
    switch (vertical) {
        case CQVFreeObj::kVerticalBelowHeaders:
            origin.y = chart->GetMaxHeaderHeight(false) + chart->GetTitleHeight(false);
            break;
        case CQVFreeObj::kVerticalMiddle:
            origin.y = page.cy / 2;
            break;
        case CQVFreeObj::kVerticalBottom:
            origin.y = page.cy;
            break;
        default:
            break;
    }
    return origin;
}

CQVFreeObj::CQVFreeObj(XChDrawing* drawing, CQVChart* chart, bool pageObject)
    : CQVElement(chart), m_drawing(drawing), m_pageObject(pageObject)
{
}

XObj* CQVFreeObj::GetData() const
{
    return GetDrawing();
}

bool CQVFreeObj::IsFiniteRect(const CDRect& r)
{
    return std::isfinite(r.left) && std::isfinite(r.top) && std::isfinite(r.right) &&
           std::isfinite(r.bottom);
}

CDRect CQVFreeObj::ReadDrawingRect(XChDrawing* drawing)
{
    CDrawingStyle style(CDrawingStyle::kMaskTop | CDrawingStyle::kMaskLeft |
                        CDrawingStyle::kMaskRight | CDrawingStyle::kMaskBottom);
    const uint32_t wanted = style.mask;
    if (drawing == nullptr || !drawing->GetDrawingStyle(style) || (style.mask & wanted) != wanted) {
        return {};
    }
    const CDRect rect(style.left, style.top, style.right, style.bottom);
    return IsFiniteRect(rect) ? rect : CDRect();
}

CDPoint CQVFreeObj::PixelsToChart(ChartDrawContext* context, int pixels)
{
    if (context == nullptr || context->view == nullptr) {
        return {};
    }
    // The difference of two mapped points drops the view's scroll and leaves a length: if 0 maps
    // to 1.5 and 10 to 1.6, ten pixels are 0.1. The absolute value keeps it positive when an axis
    // runs the other way.
    const CDPoint origin = context->DeviceToChart(0, 0);
    const CDPoint p = context->DeviceToChart(pixels, pixels);
    return {std::fabs(p.x - origin.x), std::fabs(p.y - origin.y)};
}

CDRect& CQVFreeObj::GetRect(CDRect& rect) const
{
    rect = m_bounds;
    return rect;
}

CQVElement* CQVFreeObj::Neighbour(bool next, bool (*accept)(const CQVElement*)) const
{
    if (m_chart == nullptr) {
        return nullptr;
    }
    // A drawing without a binding (kind 0 or none) belongs to the page list.
    CDrawingStyle style(CDrawingStyle::kMaskAnchor);
    const bool unbound = !ReadStyle(GetDrawing(), CDrawingStyle::kMaskAnchor, style) ||
                         style.anchorKind == CDrawingStyle::kAnchorNone ||
                         style.anchorKind == CDrawingStyle::kAnchorClass0;
    const CQVFreeObjList& list =
        unbound ? m_chart->GetPageFreeObjects() : m_chart->GetChartFreeObjects();
    // One pass: the first and last accepted elements, and those just before and after this
    // one, give the answer with wrap-around.
    CQVElement* first = nullptr;
    CQVElement* last = nullptr;
    CQVElement* before = nullptr;
    CQVElement* after = nullptr;
    bool found = false;
    for (CQVFreeObj* object : list) {
        // The element marks its own place without passing accept, so it can ask for neighbours of
        // a sort it does not belong to.
        if (object == this) {
            found = true;
            continue;
        }
        if (accept != nullptr && !accept(object)) {
            continue;
        }
        if (first == nullptr) {
            first = object;
        }
        last = object;
        if (!found) {
            before = object;
        } else if (after == nullptr) {
            after = object;
        }
    }
    if (!found) {
        return nullptr;
    }
    auto* self = const_cast<CQVFreeObj*>(this);
    if (next) {
        // In a list A, B, C the element C has nothing after it and wraps to the first, A. When no
        // other element is accepted, first is null and the element is its own neighbour, so a
        // caller cycling through the list must stop on meeting its start, not on null.
        return after != nullptr ? after : (first != nullptr ? first : self);
    }
    return before != nullptr ? before : (last != nullptr ? last : self);
}

CQVElement* CQVFreeObj::GetPrevious() const
{
    return Neighbour(false, nullptr);
}

CQVElement* CQVFreeObj::GetNext() const
{
    return Neighbour(true, nullptr);
}

CDPoint CQVFreeObj::GetAnchorOrigin() const
{
    CDPoint origin;
    GetAnchorOriginFor(GetVerticalAnchor(), origin);
    return origin;
}

bool CQVFreeObj::GetAnchorOriginFor(int verticalAnchor, CDPoint& origin) const
{
    origin = CDPoint();
    XChDrawing* drawing = GetDrawing();
    if (drawing == nullptr) {
        return false;
    }
    CDrawingStyle style(CDrawingStyle::kMaskAnchor);
    const bool bound = ReadStyle(drawing, CDrawingStyle::kMaskAnchor, style);
    ComputeAnchorOrigin(origin, m_chart, bound ? style.anchorKind : CDrawingStyle::kAnchorNone,
                        bound ? style.anchor.Get() : nullptr, GetHorizontalAnchor(),
                        verticalAnchor);
    return true;
}

CDPoint CQVFreeObj::GetOffPageDelta() const
{
    CDPoint delta;
    if (m_chart == nullptr) {
        return delta;
    }
    const CDSize& page = m_chart->GetContentSize();
    // The low end is tested first, so an object sticking out on both sides is lined up with the
    // left or top edge. On a page 8 wide, bounds from -0.5 to 2 give 0.5, and bounds from 7 to 9
    // give -1. Overhang within kEps counts as rounding and gives exactly zero.
    const auto axis = [](double low, double high, double size) {
        if (low < -kEps) {
            return -low;
        }
        if (size + kEps < high) {
            return size - high;
        }
        return 0.0;
    };
    delta.x = axis(m_bounds.left, m_bounds.right, page.cx);
    delta.y = axis(m_bounds.top, m_bounds.bottom, page.cy);
    return delta;
}

void CQVFreeObj::PlaceAtAnchor()
{
    if (!IsPlacementEnabled()) {
        return;
    }
    // The geometry must have just been rebuilt relative to the anchor; a second call without a new
    // Recalc would add the origin twice.
    OffsetBy(GetAnchorOrigin());
    if (FreeObjectIsKind512()) {
        return;
    }
    const CDPoint delta = GetOffPageDelta();
    if (std::fabs(delta.x) > kEps || std::fabs(delta.y) > kEps) {
        OffsetBy(delta);
    }
}

void CQVFreeObj::KeepOnPage()
{
    if (m_chart == nullptr) {
        return;
    }
    // Comes before the binding test, so box-bound objects shift by half the inset too, and before
    // the delta is taken, so the page test sees the shifted bounds. The shift adds up: call this
    // once after each placement.
    OffsetBy({0.5 * m_chart->GetPageInset().x, 0.0});
    if (FreeObjectIsKind512()) {
        return;
    }
    const CDPoint delta = GetOffPageDelta();
    if (std::fabs(delta.x) <= kEps && std::fabs(delta.y) <= kEps) {
        return;
    }
    CDrawingStyle stored(CDrawingStyle::kMaskTop | CDrawingStyle::kMaskLeft |
                         CDrawingStyle::kMaskRight | CDrawingStyle::kMaskBottom);
    // The stored rectangle is relative to the anchor, which this move leaves in place, so the same
    // delta fits both it and the chart bounds. The half inset is not stored.
    if (ReadStyle(GetDrawing(), stored.mask, stored)) {
        StoreDrawingRect(GetDrawing(), {stored.left + delta.x, stored.top + delta.y,
                                        stored.right + delta.x, stored.bottom + delta.y});
    }
    OffsetBy(delta);
}

CQVElement* CQVFreeObj::GetAttachedLabel() const
{
    return GetLineLabel();
}

bool CQVFreeObj::IsAnchorBoxShown() const
{
    if (m_chart == nullptr || !FreeObjectIsKind512()) {
        return true;
    }
    // The search also finds hidden and collapsed boxes, so finding one proves nothing about
    // visibility; the ancestor test decides that.
    const CQVGroupBox* box = m_chart->FindBoxByPosition(GetAnchorObject(), kFindAnyBox);
    return box != nullptr && m_chart->AreAncestorsExpandedCached(box);
}

int CQVFreeObj::GetDrawingType() const
{
    XChDrawing* drawing = GetDrawing();
    return drawing != nullptr ? drawing->GetDrawingType() : 0;
}

bool CQVFreeObj::IsTextDrawingType(int type)
{
    return type == kDrawingTextBox || type == kDrawingRichTextBox || type == kDrawingDateBox ||
           type == kDrawingLineLabel;
}

bool CQVFreeObj::IsPicture() const
{
    return GetDrawingType() == kDrawingPicture;
}

int CQVFreeObj::GetHorizontalAnchor() const
{
    CDrawingStyle style(CDrawingStyle::kMaskFlagsLow);
    // The fallback 0 equals the left code, and in GetVerticalAnchor the top code, so an unreadable
    // drawing is placed from the top-left corner.
    return ReadStyle(GetDrawing(), CDrawingStyle::kMaskFlagsLow, style) ? style.flagsLow : 0;
}

int CQVFreeObj::GetVerticalAnchor() const
{
    CDrawingStyle style(CDrawingStyle::kMaskFlagsHigh);
    return ReadStyle(GetDrawing(), CDrawingStyle::kMaskFlagsHigh, style) ? style.flagsHigh : 0;
}

bool CQVFreeObj::FreeObjectIsKind512() const
{
    CDrawingStyle style(CDrawingStyle::kMaskAnchor);
    return ReadStyle(GetDrawing(), CDrawingStyle::kMaskAnchor, style) &&
           style.anchorKind == CDrawingStyle::kAnchorPosition;
}

XObj* CQVFreeObj::GetAnchorObject() const
{
    CDrawingStyle style(CDrawingStyle::kMaskAnchor);
    if (!ReadStyle(GetDrawing(), CDrawingStyle::kMaskAnchor, style) ||
        style.anchorKind != CDrawingStyle::kAnchorPosition) {
        return nullptr;
    }
    // The drawing holds its anchor; the pointer stays good while the drawing does.
    return style.anchor.Get();
}

bool CQVFreeObj::IsInFreeFormBranch() const
{
    // The layout tells free-form objects by the bound position's own mark.
    return IsAnchorPositionMarked();
}

void CQVFreeObj::RecalcUnplaced()
{
    // The former value is put back rather than false, so an object that was already suppressed
    // stays so after the call.
    const bool was = m_placementSuppressed;
    m_placementSuppressed = true;
    Recalc();
    m_placementSuppressed = was;
}

bool CQVFreeObj::IsAnchorPositionMarked() const
{
    if (!FreeObjectIsKind512()) {
        return false;
    }
    auto* position = dynamic_cast<XChPosition*>(GetAnchorObject());
    return position != nullptr && (position->GetState(false) & kStateBit20) != 0;
}

bool CQVFreeObj::GetPageScale(double& scale) const
{
    scale = 1.0;
    if (m_chart == nullptr || !m_pageObject) {
        return false;
    }
    double s = 1.0;
    // The negated comparisons also turn away a scale that is not a number, as these comparisons
    // are false for it. A scale of 0.5 passes; 0, 1 and negative values do not, and the result
    // then stays 1.
    if (!m_chart->GetFreeObjectPrintScale(s) || !(s > kEps) || !(std::fabs(s - 1.0) > kEps)) {
        return false;
    }
    scale = s;
    return true;
}

CDPoint& CQVFreeObj::PageScaleOffset(CDPoint& offset, double scale) const
{
    offset = CDPoint();
    if (m_chart == nullptr || !(std::fabs(scale) > kEps)) {
        return offset;
    }
    const CDSize& page = m_chart->GetContentSize();
    // The object is moved first and scaled after, so the offset must satisfy (x + offset) * scale
    // = x. With a page 8 wide at scale 0.5 the factor is 1: a right-anchored point at 8 moves to
    // 16 and is drawn at 8, a centred one at 4 moves to 8 and is drawn at 4. Left, top and
    // below-headers codes get no offset.
    const double factor = 1.0 / scale - 1.0;
    switch (GetHorizontalAnchor()) {
        case kHorizontalCentre:
            offset.x = page.cx / 2 * factor;
            break;
        case kHorizontalRight:
            offset.x = page.cx * factor;
            break;
        default:
            break;
    }
    switch (GetVerticalAnchor()) {
        case kVerticalMiddle:
            offset.y = page.cy / 2 * factor;
            break;
        case kVerticalBottom:
            offset.y = page.cy * factor;
            break;
        default:
            break;
    }
    return offset;
}

void CQVFreeObj::StoreDrawingRect(XChDrawing* drawing, const CDRect& rect)
{
    if (drawing != nullptr) {
        WriteQuietly(drawing, [&] { drawing->SetBounds(rect); });
    }
}

void CQVFreeObj::StoreDrawingSize(XChDrawing* drawing, const CDPoint& size)
{
    if (drawing != nullptr) {
        WriteQuietly(drawing, [&] { drawing->SetSize(size); });
    }
}

// Tells whether every box above this one is open; the box's own collapsed state is not asked. With
// root R open, A collapsed and B below A, A gives true and B false. Entries are not refreshed
// here, so the map is right only until a box is collapsed, expanded or moved, and must then be
// emptied.
bool CQVChart::AreAncestorsExpandedCached(const CQVGroupBox* box) const
{
    if (box == nullptr) {
        return false;
    }
    // Up to the first box already known (or past the root), then down again filling in.
    std::vector<const CQVGroupBox*> chain;
    bool knownExpanded = true;
    for (const CQVGroupBox* up = box; up != nullptr; up = up->GetParent()) {
        const auto known = m_expandedAncestors.find(up);
        if (known != m_expandedAncestors.end()) {
            // A known answer covers only what lies above that box; whether the box itself is
            // collapsed is added for its child in the loop below.
            knownExpanded = known->second;
            break;
        }
        chain.push_back(up);
    }
    bool parentExpanded = knownExpanded;
    // Runs from the topmost box down, because each answer is built from its parent's. Every box
    // passed is entered, so later questions about the same branch stop at the first one.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const CQVGroupBox* parent = (*it)->GetParent();
        const bool expanded = parent == nullptr || (parentExpanded && !parent->IsCollapsed());
        m_expandedAncestors.emplace(*it, expanded);
        parentExpanded = expanded;
    }
    return m_expandedAncestors.at(box);
}

}  // namespace ywx
