/*
 * Answers where the content of a box lies, which label is under a point, and which label or field
 * comes first, next or previous. The searches share WalkElements, which steps through an
 * arrangement and lets a callback decide at each element whether to go on, enter a nested
 * arrangement or stop. Rectangles combine the box's content geometry with the offset that the
 * element's layout manager reports. Label searches also cover the inner boxes, either after the
 * box's own arrangement or, when searching backwards, before it.
 */
#include <vector>

#include "boxes/CQVBox.h"
#include "boxes/CQVMRBInnerBox.h"
#include "boxes/content/CQVBoxElement.h"
#include "boxes/content/CQVBoxLayoutInfo.h"
#include "boxes/content/CQVField.h"
#include "boxes/content/CQVLabel.h"
#include "boxes/content/CQVSubBox.h"
#include "boxes/content/IContentArranger.h"
#include "boxes/content/ILayoutManager.h"
#include "boxes/style/CQVBoxStyle.h"
#include "core/CDataUnknown.h"
#include "entities/XChSubChart.h"
#include "model/XChPosition.h"

namespace ywx {

namespace {

// Nested layouts deeper than this are not entered: a layout that holds itself ends here.
constexpr size_t kMaxNesting = 32;

// What a walk does with the element it met.
enum class EStep {
    kNext,   // go on with the next element
    kEnter,  // enter the element's own arrangement first (sub-boxes)
    kStop,   // the element is the answer
};

// The implicit upcast keeps null as null, so callers can pass an arranger without testing it.
ILayoutManager* ManagerOf(IContentArranger* arranger)
{
    return arranger;
}

// Gives null for an element that is no sub-box and for a sub-box without an arranger, so answering
// kEnter on a plain element has no effect.
ILayoutManager* SubManagerOf(CQVBoxElement* element)
{
    auto* subBox = dynamic_cast<CQVSubBox*>(element);
    return subBox ? ManagerOf(subBox->GetSubArranger()) : nullptr;
}

// Walks the elements of an arrangement in list order (backwards from the last when asked),
// entering nested arrangements in place where the step asks for it, with an explicit stack.
template <class Visit>
CQVBoxElement* WalkElements(ILayoutManager* top, bool backwards, Visit&& visit)
{
    // One open arrangement and the index to visit next in it. The index already points past the
    // sub-box whose content is being walked above it.
    struct SLevel {
        ILayoutManager* manager;
        int next;
    };
    if (!top) {
        return nullptr;
    }
    auto first = [backwards](ILayoutManager* m) {
        return backwards ? m->GetElementCount() - 1 : 0;
    };
    std::vector<SLevel> stack{{top, first(top)}};
    while (!stack.empty()) {
        SLevel& level = stack.back();
        // Both ends are checked because a backwards walk runs off at -1. An empty arrangement
        // starts at 0 or -1 and is popped at once.
        if (level.next < 0 || level.next >= level.manager->GetElementCount()) {
            stack.pop_back();
            continue;
        }
        ILayoutManager* manager = level.manager;
        CQVBoxElement* element = manager->GetElement(level.next);
        // Advance before the visit: the push_back below can reallocate the stack and leave level
        // dangling, and the walk must resume behind this element once the nested level is popped.
        // The manager was copied out for the same reason. Backwards over three elements the
        // indexes are 2, 1, 0.
        level.next += backwards ? -1 : 1;
        if (!element) {
            continue;
        }
        const EStep step = visit(element, manager);
        if (step == EStep::kStop) {
            return element;
        }
        // A sub-box is visited before its content in both directions. The comparison with manager
        // catches only a sub-box that holds the very arrangement it sits in; longer loops run
        // until the depth limit, which counts the top level as one.
        if (step == EStep::kEnter && stack.size() < kMaxNesting) {
            if (ILayoutManager* sub = SubManagerOf(element); sub && sub != manager) {
                stack.push_back({sub, first(sub)});
            }
        }
    }
    return nullptr;
}

// The first element of the arrangement that matches, else the first match in the box's inner
// boxes, each searched the same way from its own arrangement.
template <class Match>
CQVBoxElement* FindElementWithInner(const CQVBox& box, ILayoutManager* top, const Match& match)
{
    // A non-matching element answers kEnter, so the content of a sub-box is searched before the
    // elements that follow the sub-box.
    CQVBoxElement* found = WalkElements(top, false, [&match](CQVBoxElement* e, ILayoutManager*) {
        return match(e) ? EStep::kStop : EStep::kEnter;
    });
    if (found) {
        return found;
    }
    // The recursion is depth first: the inner boxes of one inner box are searched before its next
    // sibling.
    for (const CQVBox* inner : box.GetInnerBoxes()) {
        if (CQVBoxElement* element =
                FindElementWithInner(*inner, inner->GetLayoutManager(), match)) {
            return element;
        }
    }
    return nullptr;
}

// The box's content geometry as the arrangements take it.
struct SGeometry {
    CDPoint origin;
    CDSize size;
    CDPoint contentOrigin;
    CDSize contentSize;
};

SGeometry GeometryOf(const CQVBox& box)
{
    SGeometry g;
    box.GetContentGeometry(g.origin, g.size, g.contentOrigin, g.contentSize);
    return g;
}

// The manager passed in is the one that holds the element. Walks hand it to their callback,
// because an element inside a sub-box is placed by the nested arrangement and not by the box's
// own.
CDPoint OffsetOf(const CQVBoxElement& element, ILayoutManager* manager, const SGeometry& g)
{
    CDPoint offset;
    if (manager) {
        manager->GetElementOrigin(offset, &element, g.origin, g.contentOrigin, g.size);
    }
    return offset;
}

CDRect OuterRectOf(const CQVBoxElement& element, ILayoutManager* manager, const SGeometry& g)
{
    const CDPoint offset = OffsetOf(element, manager, g);
    // The size arrives as a point: x is the width and y the height.
    CDPoint size;
    element.GetSize(size);
    CDRect r;
    r.SetOriginSize(offset.x, offset.y, size.x, size.y);
    return r;
}

// The label's origin counts from the element's offset, so the label rectangle can be smaller than
// the element's outer one. With offset (10, 20), origin (2, 3) and outer size 50 by 12, it starts
// at (12, 23) and is 50 wide and 12 high.
CDRect LabelRectOf(const CQVLabel& label, ILayoutManager* manager, const SGeometry& g)
{
    const CDPoint offset = OffsetOf(label, manager, g);
    CDRect r;
    r.SetOriginSize(offset.x + label.origin.x, offset.y + label.origin.y, label.outerSize.x,
                    label.outerSize.y);
    return r;
}

// Labels, or fields only.
CQVLabel* AsWanted(CQVBoxElement* element, bool fieldsOnly)
{
    if (fieldsOnly) {
        return dynamic_cast<CQVField*>(element);
    }
    // CQVField is a kind of CQVLabel, so fields are found here as well.
    return dynamic_cast<CQVLabel*>(element);
}

}  // namespace

// ---- Rectangles of the content ----

CDRect& CQVBox::GetElementRect(CDRect& out, const CQVLabel& label) const
{
    out = LabelRectOf(label, ManagerOf(label.GetArranger()), GeometryOf(*this));
    return out;
}

CDRect CQVBox::GetElementRect(const CQVElement& element) const
{
    // Labels must be tested first: they are box elements too, and the second branch would give
    // them the outer rectangle without their own origin and size.
    if (const auto* label = dynamic_cast<const CQVLabel*>(&element)) {
        CDRect r;
        return GetElementRect(r, *label);
    }
    if (const auto* boxElement = dynamic_cast<const CQVBoxElement*>(&element)) {
        return OuterRectOf(*boxElement, ManagerOf(boxElement->GetArranger()), GeometryOf(*this));
    }
    return {};
}

CDRect& CQVBox::GetInnerBoxRect(CDRect& out, const CQVMRBInnerBox& inner) const
{
    // Reset first, so that without a sub-box the caller gets an empty-constructed rectangle and
    // not its own old value.
    out = CDRect();
    const SGeometry g = GeometryOf(*this);
    // Sub-boxes are not entered here, so only the first one directly in the box's arrangement
    // counts.
    CQVBoxElement* subBox =
        WalkElements(m_layoutManager, false, [](CQVBoxElement* e, ILayoutManager*) {
            return dynamic_cast<CQVSubBox*>(e) ? EStep::kStop : EStep::kNext;
        });
    if (!subBox) {
        return out;
    }
    // The inner box's own origin member is its place inside the sub-box.
    const CQVBox& innerBox = inner;
    // A sub-box at (100, 40) and an inner origin of (0, 30) place the inner box at (100, 70).
    const CDPoint p =
        OffsetOf(*subBox, m_layoutManager, g).Add(innerBox.m_origin.x, innerBox.m_origin.y);
    out.SetOriginSize(p.x, p.y, innerBox.m_contentSize.cx, innerBox.m_contentSize.cy);
    return out;
}

CDRect& CQVBox::GetSubBoxRect(CDRect& out) const
{
    out = CDRect();
    CQVBoxElement* subBox =
        WalkElements(m_layoutManager, false, [](CQVBoxElement* e, ILayoutManager*) {
            return dynamic_cast<CQVSubBox*>(e) ? EStep::kStop : EStep::kNext;
        });
    if (subBox) {
        // The sub-box reports its rectangle itself; it is not computed from this box's geometry as
        // in GetInnerBoxRect.
        subBox->GetRect(out);
    }
    return out;
}

CDRect CQVBox::GetInnerRect() const
{
    CDRect r;
    return GetContentRect(r);
}

CDRect CQVBox::GetFrameRect() const
{
    CDRect r;
    return GetLayoutFrameRect(r, false);
}

CDRect CQVBox::GetLayoutRect() const
{
    return m_layoutRect;
}

XChSubChart* CQVBox::GetSubChartObject() const
{
    XChPosition* position = GetPosition();
    // A sub-chart object of another class gives null, just as a missing position does.
    return position ? dynamic_cast<XChSubChart*>(position->GetSubChartObject()) : nullptr;
}

double CQVBox::GetImageBorderWidth(const CQvImageStyle& imageStyle) const
{
    // A box style is built for this call only, to read the frame thickness that follows from the
    // image style.
    return CQVBoxStyle::ConstructFromImageStyle(imageStyle, nullptr, m_chart).GetFrameThickness();
}

IContentArranger* CQVBox::GetArranger()
{
    // Nearly always the box's own arrangement, found without a search of the hierarchy: the
    // level passes ask every box.
    if (m_activeLayout != nullptr && m_layoutManager == m_activeLayout) {
        return m_activeLayout;
    }
    // A manager that is no IContentArranger gives null, and so does a box without a manager.
    return dynamic_cast<IContentArranger*>(m_layoutManager);
}

// ---- Hit tests and searches ----

CQVLabel* CQVBox::HitTestContent(const CDPoint& point, CDRect* outRect, bool fieldsOnly,
                                 ILayoutManager* manager) const
{
    // A given manager replaces only this box's starting arrangement; the inner boxes below start
    // from their own.
    ILayoutManager* top = manager ? manager : m_layoutManager;
    if (top) {
        const SGeometry g = GeometryOf(*this);
        CQVLabel* hit = nullptr;
        WalkElements(top, false, [&](CQVBoxElement* e, ILayoutManager* m) {
            // A sub-box that does not contain the point is skipped here together with all its
            // content.
            if (!OuterRectOf(*e, m, g).PtInRect(point)) {
                return EStep::kNext;
            }
            if (SubManagerOf(e)) {
                return EStep::kEnter;
            }
            CQVLabel* label = AsWanted(e, fieldsOnly);
            if (!label) {
                return EStep::kNext;
            }
            // The point may lie in the outer rectangle but beside the label itself. That is a
            // miss, and the walk goes on.
            const CDRect r = LabelRectOf(*label, m, g);
            if (!r.PtInRect(point)) {
                return EStep::kNext;
            }
            // Written only on a hit; after a miss the caller's rectangle is unchanged.
            if (outRect) {
                *outRect = r;
            }
            hit = label;
            return EStep::kStop;
        });
        if (hit) {
            return hit;
        }
    }
    for (const CQVBox* inner : m_innerBoxes) {
        if (CQVLabel* hit = inner->HitTestContent(point, outRect, fieldsOnly, nullptr)) {
            return hit;
        }
    }
    return nullptr;
}

CQVField* CQVBox::HitTestField(const CDPoint& point, CDRect* outRect) const
{
    // With fieldsOnly set, a hit is already a field, so the cast only changes the pointer type.
    return dynamic_cast<CQVField*>(HitTestContent(point, outRect, true, nullptr));
}

CQVField* CQVBox::FindFieldElement(const XChField* fieldDef, ILayoutManager* manager) const
{
    ILayoutManager* top = manager ? manager : m_layoutManager;
    // The static_cast relies on the match accepting nothing but a CQVField. Definitions are
    // compared by address, so an equal copy of fieldDef finds nothing.
    return static_cast<CQVField*>(FindElementWithInner(*this, top, [fieldDef](CQVBoxElement* e) {
        auto* field = dynamic_cast<CQVField*>(e);
        return field && field->GetFieldDef() == fieldDef;
    }));
}

CQVLabel* CQVBox::FindLabelById(int32_t id, ILayoutManager* manager) const
{
    ILayoutManager* top = manager ? manager : m_layoutManager;
    // Only the low 16 bits of the id count: 65537 looks for sequence 1.
    const auto wanted = static_cast<int16_t>(id);
    return static_cast<CQVLabel*>(FindElementWithInner(*this, top, [wanted](CQVBoxElement* e) {
        // The cast alone would accept every class derived from CQVLabel; the kind test narrows it
        // to elements that report ekLabel.
        auto* label = e->GetKind() == ekLabel ? dynamic_cast<CQVLabel*>(e) : nullptr;
        return label && label->sequence == wanted;
    }));
}

CQVField* CQVBox::FindFirstField(ILayoutManager* manager) const
{
    ILayoutManager* top = manager ? manager : m_layoutManager;
    // Unlike FindFieldElement, this does not go on into inner boxes. A field inside a sub-box
    // comes before a field that follows the sub-box.
    return static_cast<CQVField*>(WalkElements(top, false, [](CQVBoxElement* e, ILayoutManager*) {
        return dynamic_cast<CQVField*>(e) ? EStep::kStop : EStep::kEnter;
    }));
}

// The search has two states: until current goes by, labels are only compared; after that the next
// wanted label is the answer. passed carries this state in and out, so one search can span several
// boxes, and if it is true on entry the first wanted label is returned. pass 1 is the box that may
// go on into its inner boxes, pass 2 an inner box called from there. With fieldsOnly set, a
// current that is no field is never met and the result is null.
CQVLabel* CQVBox::FindNextLabel(const CQVLabel* current, bool withInner, ILayoutManager* manager,
                                bool* passed, int pass, bool fieldsOnly) const
{
    // Tab moves across the records of a multi-record box: an inner box searches its owner.
    if (withInner && IsInnerBox()) {
        if (const CQVBox* owner = static_cast<const CQVMRBInnerBox*>(this)->GetOwnerBox()) {
            // The manager is dropped, since the owner has to search from its own arrangement.
            return owner->FindNextLabel(current, withInner, nullptr, passed, pass, fieldsOnly);
        }
    }
    bool met = passed && *passed;
    CQVBoxElement* found = WalkElements(manager ? manager : m_layoutManager, false,
                                        [&](CQVBoxElement* e, ILayoutManager*) {
                                            CQVLabel* label = AsWanted(e, fieldsOnly);
                                            if (!label) {
                                                return EStep::kEnter;
                                            }
                                            if (met) {
                                                return EStep::kStop;
                                            }
                                            met = label == current;
                                            return EStep::kNext;
                                        });
    CQVLabel* result = found ? static_cast<CQVLabel*>(found) : nullptr;
    if (!result && pass == 1 && withInner) {
        for (const CQVBox* inner : m_innerBoxes) {
            // A ghost is passed over entirely, so a current label inside one is not met either.
            if (inner->IsGhost()) {
                continue;
            }
            // withInner is false so that the inner box does not hand the search back to its owner.
            // met is shared across the loop: if current is the last label of one inner box, that
            // call returns null but leaves met true, and the next inner box returns its first
            // label.
            result = inner->FindNextLabel(current, false, nullptr, &met, 2, fieldsOnly);
            if (result) {
                break;
            }
        }
    }
    if (passed) {
        *passed = met;
    }
    return result;
}

// Mirrors FindNextLabel, with the same meaning of passed and pass, but in reverse order
// throughout.
CQVLabel* CQVBox::FindPreviousLabel(const CQVLabel* current, bool withInner,
                                    ILayoutManager* manager, bool* passed, int pass,
                                    bool fieldsOnly) const
{
    if (withInner && IsInnerBox()) {
        if (const CQVBox* owner = static_cast<const CQVMRBInnerBox*>(this)->GetOwnerBox()) {
            return owner->FindPreviousLabel(current, withInner, nullptr, passed, pass, fieldsOnly);
        }
    }
    bool met = passed && *passed;
    CQVLabel* result = nullptr;
    // Inner boxes follow the box's own labels in forward order, so they come first here, last one
    // first. With A and B in the box and C in an inner box, searching from C sets met there
    // without a result, and the backwards walk below then returns B.
    if (pass == 1 && withInner) {
        for (auto it = m_innerBoxes.rbegin(); it != m_innerBoxes.rend() && !result; ++it) {
            if (!(*it)->IsGhost()) {
                result = (*it)->FindPreviousLabel(current, false, nullptr, &met, 2, fieldsOnly);
            }
        }
    }
    if (!result) {
        CQVBoxElement* found = WalkElements(manager ? manager : m_layoutManager, true,
                                            [&](CQVBoxElement* e, ILayoutManager*) {
                                                CQVLabel* label = AsWanted(e, fieldsOnly);
                                                if (!label) {
                                                    return EStep::kEnter;
                                                }
                                                if (met) {
                                                    return EStep::kStop;
                                                }
                                                met = label == current;
                                                return EStep::kNext;
                                            });
        result = found ? static_cast<CQVLabel*>(found) : nullptr;
    }
    if (passed) {
        *passed = met;
    }
    return result;
}

// ---- Connection points of the first and last field line ----

namespace {

// The attach point of the topmost (bottom-most) shown field; false without one.
bool FindFieldPoint(const CQVBox& box, ILayoutManager* manager, bool bottom, CDPoint& out)
{
    // On a false return out is untouched, and the callers then fill it from the frame.
    if (!manager) {
        return false;
    }
    const SGeometry g = GeometryOf(box);
    bool found = false;
    // Only elements directly in this arrangement are looked at; fields inside sub-boxes do not
    // count.
    for (int i = 0; i < manager->GetElementCount(); ++i) {
        // A null element fails the cast as well and is skipped below.
        auto* field = dynamic_cast<CQVField*>(manager->GetElement(i));
        if (!field || field->isEmpty) {
            continue;
        }
        const CDRect r = LabelRectOf(*field, manager, g);
        // The attach point is on the left edge at half height: left 10, top 20 and height 12 give
        // (10, 26). Of two fields with middles at 26 and 46, bottom picks 46 and top picks 26.
        const CDPoint middle(r.left, r.top + r.Height() * 0.5);
        // A later field with an equal middle does not replace the kept one.
        if (!found || (bottom ? middle.y > out.y : middle.y < out.y)) {
            out = middle;
            found = true;
        }
    }
    return found;
}

}  // namespace

void CQVBox::GetTopFieldPoint(CDPoint& out) const
{
    if (FindFieldPoint(*this, m_layoutManager, false, out)) {
        return;
    }
    // Without a shown field the line attaches to the left edge of the layout frame, halfway down.
    CDRect frame;
    GetLayoutFrameRect(frame, false);
    out = {frame.left, frame.top + frame.Height() * 0.5};
}

void CQVBox::GetBottomFieldPoint(CDPoint& out) const
{
    if (FindFieldPoint(*this, m_layoutManager, true, out)) {
        return;
    }
    // Same fallback as for the top, so a box without a shown field has one common point for both.
    CDRect frame;
    GetLayoutFrameRect(frame, false);
    out = {frame.left, frame.top + frame.Height() * 0.5};
}

}  // namespace ywx
