#pragma once

#include "scene/CQVElement.h"

namespace ywx {

class XChDrawing;

// A free object of a chart: a free box, free line, legend or comment, placed on the page or bound
// to a box. The kinds build on this base.
class CQVFreeObj : public CQVElement {
public:
    using CQVElement::CQVElement;

    int GetKind() const override { return ekFreeObject; }
    // The label attached to the object, null for none.
    virtual CQVElement* GetAttachedLabel() const { return nullptr; }
    // An item of the object (a legend's items) that shows the model object; null for none.
    virtual CQVElement* FindItemFor(const XObj* /*object*/) const { return nullptr; }

    // ---- What the chart's layout asks of a free object; the kinds answer ----
    // The model drawing shown; null for none.
    virtual XChDrawing* GetDrawing() const { return nullptr; }
    // Bound to the box of a position (binding 512) rather than placed on the page.
    virtual bool FreeObjectIsKind512() const { return false; }
    // The position whose box the object is bound to; null for a page object.
    virtual XObj* GetAnchorObject() const { return nullptr; }
    // False only for a box-bound object whose box is missing or inside a collapsed branch.
    virtual bool IsAnchorBoxShown() const { return true; }
    // A box-bound object whose box lies in a free-form branch.
    virtual bool IsInFreeFormBranch() const { return false; }
    // The anchor codes of the drawing: horizontal 0 left, 1 centre, 2 right; vertical 0 top,
    // 16 below the title and headers, 32 middle, 48 bottom.
    virtual int GetHorizontalAnchor() const { return 0; }
    virtual int GetVerticalAnchor() const { return 0; }
    // The point the drawing's stored rectangle is relative to.
    virtual CDPoint GetAnchorOrigin() const { return {}; }
    // The point the stored rectangle would be relative to with another vertical anchor code and
    // the object's own binding and horizontal code; false when the object cannot tell.
    virtual bool GetAnchorOriginFor(int /*verticalAnchor*/, CDPoint& /*origin*/) const
    {
        return false;
    }
    // Moves everything the element keeps.
    virtual void OffsetBy(const CDPoint& /*delta*/) {}
    // Recomputes the geometry from the drawing and, unless placement is suppressed, moves the
    // element to its anchor.
    virtual void Recalc() {}
    // The layout has placed every object.
    virtual void OnLayoutDone() {}

    // While suppressed, Recalc leaves the geometry relative to the anchor.
    void SetPlacementSuppressed(bool on) { m_placementSuppressed = on; }
    bool IsPlacementEnabled() const { return !m_placementSuppressed; }
    // Recalc with placement suppressed for the time of the call.
    void RecalcUnplaced()
    {
        const bool was = m_placementSuppressed;
        m_placementSuppressed = true;
        Recalc();
        m_placementSuppressed = was;
    }

private:
    bool m_placementSuppressed = false;
};

}  // namespace ywx
