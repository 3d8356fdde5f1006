#pragma once

#include "scene/CQVElement.h"

namespace ywx {

class CQVLineLabel;
class XChDrawing;

// The point a drawing's stored rectangle is relative to: the top-left of the page or of the
// bound position's box, moved by the anchor codes. (0, 0) without a chart, and for a box
// binding whose box the chart does not show.
CDPoint& ComputeAnchorOrigin(CDPoint& origin, const CQVChart* chart, int binding, const XObj* bound,
                             int horizontal, int vertical);

// A free object of a chart: a free box, free line, legend, comment or line label, placed on the
// page or bound to a box. It shows one model drawing, which it never owns; the kinds build on
// this base.
class CQVFreeObj : public CQVElement {
public:
    // Stored rectangles and sizes compare with this tolerance, inches.
    static constexpr double kEps = 1e-6;
    // The anchor codes of a drawing. Horizontal: the left edge, centre or right edge of the
    // page or box. Vertical: the top, below the title and headers, the middle, the bottom.
    static constexpr int kHorizontalLeft = 0;
    static constexpr int kHorizontalCentre = 1;
    static constexpr int kHorizontalRight = 2;
    static constexpr int kVerticalTop = 0;
    static constexpr int kVerticalBelowHeaders = 16;
    static constexpr int kVerticalMiddle = 32;
    static constexpr int kVerticalBottom = 48;

    // An element without a drawing: it answers 0, false or null throughout.
    explicit CQVFreeObj(CQVChart* chart) : CQVElement(chart) {}
    // pageObject: the element shows one of the chart's unbound (page) drawings.
    CQVFreeObj(XChDrawing* drawing, CQVChart* chart, bool pageObject);

    int GetKind() const override { return ekFreeObject; }
    // The drawing's model object; null without a drawing.
    XObj* GetData() const override;
    // The bounds: outline, frame, shadow and, for free lines, the label.
    CDRect& GetRect(CDRect& rect) const override;
    bool IsSelectable() const override { return true; }
    bool IsFreeForm() const override { return true; }
    // Cyclic neighbours in the chart list the drawing belongs to (the page list for a drawing
    // without binding); null without a chart or when the element is not in that list.
    CQVElement* GetPrevious() const override;
    CQVElement* GetNext() const override;

    // Whether the view offers the drawing's hyperlink (tooltip, Ctrl+click) on this object.
    virtual bool SupportsLink() const { return IsPicture(); }
    // The point the drawing's stored rectangle is relative to.
    virtual CDPoint GetAnchorOrigin() const;
    // The anchor origin with another vertical anchor code and the object's own binding and
    // horizontal code; false without a drawing.
    virtual bool GetAnchorOriginFor(int verticalAnchor, CDPoint& origin) const;
    // Moves a page object back onto the page and stores the moved rectangle in its drawing,
    // without an undo step: showing a chart never edits it.
    virtual void KeepOnPage();
    // Moves everything the element keeps.
    virtual void OffsetBy(const CDPoint& /*delta*/) {}
    // Recomputes the geometry from the drawing and, unless placement is suppressed, moves the
    // element to its anchor.
    virtual void Recalc() {}
    // The label of a free line; null for every other object.
    virtual CQVLineLabel* GetLineLabel() const { return nullptr; }
    // The label attached to the object as an element (the line label); null for none.
    virtual CQVElement* GetAttachedLabel() const;
    // Whether drawing compensates the free-object print scale for this element.
    virtual bool FollowsPageScale() const { return true; }
    // False only for a box-bound object whose box is missing or inside a collapsed branch.
    virtual bool IsAnchorBoxShown() const;
    // The drawing is a picture.
    virtual bool IsPicture() const;
    // The drawing's anchor codes; 0 without a drawing.
    virtual int GetHorizontalAnchor() const;
    virtual int GetVerticalAnchor() const;
    // The layout has placed every object: the object keeps itself on the page.
    virtual void OnLayoutDone() { KeepOnPage(); }
    // An item of the object (a legend's items) that shows the model object; null for none.
    virtual CQVElement* FindItemFor(const XObj* /*object*/) const { return nullptr; }
    // Whether a background object stands in front, so that clicks outside the background
    // layer find it.
    virtual bool IsInFront() const { return false; }

    // ---- What the chart's layout asks of a free object ----
    // The model drawing shown; null for none.
    virtual XChDrawing* GetDrawing() const { return m_drawing; }
    // Bound to the box of a position (binding 512) rather than placed on the page.
    virtual bool FreeObjectIsKind512() const;
    // The position whose box the object is bound to; null for a page object.
    virtual XObj* GetAnchorObject() const;
    // A box-bound object whose box lies in a free-form branch.
    virtual bool IsInFreeFormBranch() const;

    // While suppressed, Recalc leaves the geometry relative to the anchor.
    void SetPlacementSuppressed(bool on) { m_placementSuppressed = on; }
    bool IsPlacementEnabled() const { return !m_placementSuppressed; }
    // Recalc with placement suppressed for the time of the call.
    void RecalcUnplaced();
    bool IsPageObject() const { return m_pageObject; }
    // For a box-bound object: the bound position's marked state bit; false otherwise.
    bool IsAnchorPositionMarked() const;
    // The move that keeps a page object at its page anchor once the page is drawn at the
    // scale; (0, 0) without a chart.
    CDPoint& PageScaleOffset(CDPoint& offset, double scale) const;
    // The chart's free-object print scale when it applies to this element (a page object, the
    // scaling on and not forbidden, the scale neither zero nor one); false otherwise.
    bool GetPageScale(double& scale) const;
    // The drawing's type (EDrawingKind); 0 without a drawing.
    virtual int GetDrawingType() const;
    // Drawing types that carry text: text boxes, rich-text boxes, date boxes and labels.
    static bool IsTextDrawingType(int type);
    bool IsTextDrawing() const { return IsTextDrawingType(GetDrawingType()); }

    // The drawing's stored rectangle; empty when a side is missing or not finite.
    static CDRect ReadDrawingRect(XChDrawing* drawing);
    static bool IsFiniteRect(const CDRect& r);
    // A run of pixels of the context's view in chart units, per axis; (0, 0) without a view.
    static CDPoint PixelsToChart(ChartDrawContext* context, int pixels);

protected:
    // How far the bounds stick out of the page (content area), per axis; (0, 0) when they lie
    // within it or without a chart.
    CDPoint GetOffPageDelta() const;
    // Moves the recalculated object from the origin to its anchor, then back onto the page when
    // it sticks out (kind 512 excepted); nothing while placement is suppressed.
    void PlaceAtAnchor();
    // Walks the list the element belongs to; accept chooses the elements that count.
    CQVElement* Neighbour(bool next, bool (*accept)(const CQVElement*)) const;
    // Write the drawing's rectangle or size with recording suspended: showing a chart never
    // edits it. Nothing without a drawing.
    static void StoreDrawingRect(XChDrawing* drawing, const CDRect& rect);
    static void StoreDrawingSize(XChDrawing* drawing, const CDPoint& size);

    XChDrawing* m_drawing = nullptr;
    CDRect m_bounds;

private:
    bool m_placementSuppressed = false;
    bool m_pageObject = false;
};

}  // namespace ywx
