/*
 * Supplies the geometry of the box kinds: outlines for a QPainterPath, bands that bridge a box and
 * its shadow, the free span at a given x or y, and the change between outer and content rectangle.
 * The classes override hooks of CQVShape and add no data members, so results come from the
 * arguments. Kinds with an inner shape return true from HasInnerShape and also override
 * GetInnerOutlineRect, AddInnerOutline and DrawInnerShape. OuterToContent and ContentToOuter form
 * a pair, and a change to one needs the matching change in the other.
 */
#pragma once

// The outline classes behind GetShapeByKind. Callers use CQVShape; the classes are public for
// the round rectangles' corner radius.

#include "scene/CQVShape.h"

namespace ywx {

// Keeps the base class's spans, content inset, sweep bands and device outline, since it overrides
// none of them.
class CRectShape : public CQVShape {
public:
    void AddOutline(const QRectF& rect, QPainterPath& path, int unit) const override;
    void Fill(qvplatform::CGraphics& g, const QRectF& rect, const QBrush& brush) const override;
    void Draw(qvplatform::CGraphics& g, const QRectF& rect, const QPen& pen,
              double penWidth) const override;
    bool IsRectangular() const override { return true; }
    // The content rectangle equals the frame here, so both conversions leave the rectangle
    // untouched whatever outerOnly says.
    void OuterToContent(CDRect& /*rect*/, bool /*outerOnly*/) const override {}
    void ContentToOuter(CDRect& /*rect*/, bool /*outerOnly*/) const override {}
    int GetNameId() const override;
    int GetIconId() const override;
};

// A subclass can change the corners by overriding GetCornerRadius alone, as CTZNRoundRectShape
// does.
class CRoundRectShape : public CQVShape {
public:
    void AddOutline(const QRectF& rect, QPainterPath& path, int unit) const override;
    void AddSweepBand(const QRectF& from, const QRectF& to, QPainterPath& path,
                      int unit) const override;
    void DrawDeviceOutline(qvplatform::CGraphics& dc, const QRect& rect) const override;
    void GetHorizontalSpan(const CDRect& rect, double y, double& left,
                           double& right) const override;
    void GetVerticalSpan(const CDRect& rect, double x, double& top, double& bottom) const override;
    CDSize GetContentInset(bool inDevice, const CDRect& rect, double margin,
                           const CDPoint& anchor) const override;
    void OuterToContent(CDRect& rect, bool outerOnly) const override;
    void ContentToOuter(CDRect& rect, bool outerOnly) const override;
    int GetNameId() const override;
    int GetIconId() const override;
    // The corner radius in inches.
    virtual double GetCornerRadius() const;
};

// The round rectangle with corners of five screen pixels.
class CTZNRoundRectShape : public CRoundRectShape {
public:
    // The result is still in inches, as the base method promises, although the corner is defined
    // in pixels.
    double GetCornerRadius() const override;
};

// The geometry is spread over the path, the fill and stroke, the device outline, the bands and the
// spans, so a change to the cut corners has to be carried through all of them.
class COctagonShape : public CQVShape {
public:
    void AddOutline(const QRectF& rect, QPainterPath& path, int unit) const override;
    void Fill(qvplatform::CGraphics& g, const QRectF& rect, const QBrush& brush) const override;
    void Draw(qvplatform::CGraphics& g, const QRectF& rect, const QPen& pen,
              double penWidth) const override;
    void DrawDeviceOutline(qvplatform::CGraphics& dc, const QRect& rect) const override;
    void AddSweepBand(const QRectF& from, const QRectF& to, QPainterPath& path,
                      int unit) const override;
    void GetHorizontalSpan(const CDRect& rect, double y, double& left,
                           double& right) const override;
    void GetVerticalSpan(const CDRect& rect, double x, double& top, double& bottom) const override;
    CDSize GetContentInset(bool inDevice, const CDRect& rect, double margin,
                           const CDPoint& anchor) const override;
    void OuterToContent(CDRect& rect, bool outerOnly) const override;
    void ContentToOuter(CDRect& rect, bool outerOnly) const override;
    int GetNameId() const override;
    int GetIconId() const override;
};

class CRhombusShape : public CQVShape {
public:
    void AddOutline(const QRectF& rect, QPainterPath& path, int unit) const override;
    void AddSweepBand(const QRectF& from, const QRectF& to, QPainterPath& path,
                      int unit) const override;
    // Matches the class having no DrawDeviceOutline override; a caller has to ask here before it
    // relies on one.
    bool HasDeviceOutline() const override { return false; }
    bool ClipsContent() const override { return true; }
    CDSize GetContentInset(bool inDevice, const CDRect& rect, double margin,
                           const CDPoint& anchor) const override;
    void OuterToContent(CDRect& rect, bool outerOnly) const override;
    void ContentToOuter(CDRect& rect, bool outerOnly) const override;
    int GetNameId() const override;
    int GetIconId() const override;
};

// A rectangle with its left side set in and a pointer to the left, 0.5 in below the top.
class CCommentShape : public CQVShape {
public:
    void AddOutline(const QRectF& rect, QPainterPath& path, int unit) const override;
    void Fill(qvplatform::CGraphics& g, const QRectF& rect, const QBrush& brush) const override;
    void Draw(qvplatform::CGraphics& g, const QRectF& rect, const QPen& pen,
              double penWidth) const override;
    void DrawDeviceOutline(qvplatform::CGraphics& dc, const QRect& rect) const override;
    void AddSweepBand(const QRectF& from, const QRectF& to, QPainterPath& path,
                      int unit) const override;
    // True although the outline has seven points. Unlike CRectShape, this class also overrides the
    // content conversions, so IsRectangular does not imply that content and outer rectangle are
    // equal.
    bool IsRectangular() const override { return true; }
    void OuterToContent(CDRect& rect, bool outerOnly) const override;
    void ContentToOuter(CDRect& rect, bool outerOnly) const override;
    // This kind has neither a name nor an icon id; -1 is returned for both.
    int GetNameId() const override { return -1; }
    int GetIconId() const override { return -1; }
    // The seven outline points, moved inwards by half a pen width when the width is not 0.
    static QPolygonF Outline(const QRectF& rect, int unit, double penWidth);
};

// An isosceles triangle with its apex at the middle of the top edge and its base on the bottom
// edge. CCircleInTriangleShape inherits the outline, bands, spans, content inset, clipping and
// line join, so changes here reach that kind too.
class CTriangleShape : public CQVShape {
public:
    void AddOutline(const QRectF& rect, QPainterPath& path, int unit) const override;
    void DrawDeviceOutline(qvplatform::CGraphics& dc, const QRect& rect) const override;
    // Here the inner outline is the triangle itself, moved inwards; HasInnerShape is not
    // overridden. AddInnerOutline calls this method virtually for its rectangle.
    void GetInnerOutlineRect(const QRectF& rect, QRectF& out, double inset,
                             double outset) const override;
    void AddInnerOutline(const QRectF& rect, QPainterPath& path, double inset,
                         double outset) const override;
    // Keeps the box's proportions: the shadow triangle gets its height from the shadow's width and
    // stands on the shadow's bottom edge. AddNarrowSweepBand uses the same reshaped rectangle, so
    // the band meets the outline.
    void AddNarrowShadowOutline(const QRectF& box, const QRectF& shadow, QPainterPath& path,
                                int unit) const override;
    void AddSweepBand(const QRectF& from, const QRectF& to, QPainterPath& path,
                      int unit) const override;
    void AddNarrowSweepBand(const QRectF& box, const QRectF& shadow, QPainterPath& path,
                            int unit) const override;
    // Treats the wide shadow as a trapezium whose flat top starts half a box width in from either
    // end.
    void AddWideSweepBand(const QRectF& box, const QRectF& shadow, QPainterPath& path,
                          int unit) const override;
    // Neither span method clamps its coordinate, so y has to lie between top and bottom, and x
    // between left and right.
    void GetHorizontalSpan(const CDRect& rect, double y, double& left,
                           double& right) const override;
    void GetVerticalSpan(const CDRect& rect, double x, double& top, double& bottom) const override;
    // The horizontal part depends on the slope and on the anchor's y; the anchor's x is not used.
    CDSize GetContentInset(bool inDevice, const CDRect& rect, double margin,
                           const CDPoint& anchor) const override;
    // The upper corners of the bounding rectangle lie outside the triangle, so content laid out by
    // rectangle can cross the outline.
    bool ClipsContent() const override { return true; }
    // Mitred joins would grow into long spikes at the sharp corners of a flat or narrow triangle.
    int GetLineJoin() const override { return kShapeJoinRound; }
    // The content gets the lower half of the height and the middle half of the width.
    // ContentToOuter reverses this exactly: 100 by 80 becomes 50 by 40 and goes back to 100 by 80.
    void OuterToContent(CDRect& rect, bool outerOnly) const override;
    void ContentToOuter(CDRect& rect, bool outerOnly) const override;
    int GetNameId() const override;
    int GetIconId() const override;
};

// An ellipse touching all four sides of its rectangle, and a circle only when that rectangle is
// square.
class CCircleShape : public CQVShape {
public:
    void AddOutline(const QRectF& rect, QPainterPath& path, int unit) const override;
    void DrawDeviceOutline(qvplatform::CGraphics& dc, const QRect& rect) const override;
    void AddNarrowShadowOutline(const QRectF& box, const QRectF& shadow, QPainterPath& path,
                                int unit) const override;
    // Builds a stadium-like outline from two half ellipses of the box's size and a rectangle
    // between them; the shadow's own height is not used.
    void AddWideShadowOutline(const QRectF& box, const QRectF& shadow, QPainterPath& path,
                              int unit) const override;
    void AddSweepBand(const QRectF& from, const QRectF& to, QPainterPath& path,
                      int unit) const override;
    void AddNarrowSweepBand(const QRectF& box, const QRectF& shadow, QPainterPath& path,
                            int unit) const override;
    void AddWideSweepBand(const QRectF& box, const QRectF& shadow, QPainterPath& path,
                          int unit) const override;
    // Outside the ellipse both span methods collapse to the middle, so the caller gets an empty
    // span rather than an error.
    void GetHorizontalSpan(const CDRect& rect, double y, double& left,
                           double& right) const override;
    void GetVerticalSpan(const CDRect& rect, double x, double& top, double& bottom) const override;
    // Depends on the size and margin alone; the anchor is ignored.
    CDSize GetContentInset(bool inDevice, const CDRect& rect, double margin,
                           const CDPoint& anchor) const override;
    bool ClipsContent() const override { return true; }
    void OuterToContent(CDRect& rect, bool outerOnly) const override;
    void ContentToOuter(CDRect& rect, bool outerOnly) const override;
    int GetNameId() const override;
    int GetIconId() const override;
};

// The rectangle kinds that draw a second shape inside the frame.
class CInnerShapeInRectangle : public CQVShape {
public:
    void AddOutline(const QRectF& rect, QPainterPath& path, int unit) const override;
    // The base hook is switched off for the whole group, and none of the subclasses below turns it
    // on again.
    bool HasDeviceOutline() const override { return false; }
    bool IsRectangular() const override { return true; }
    // Subclasses have to supply DrawInnerShape, GetInnerOutlineRect and AddInnerOutline to go with
    // this answer.
    bool HasInnerShape() const override { return true; }
};

// The inner triangle points up and its base shares the frame's bottom edge.
class CTriangleInRectangleShape : public CInnerShapeInRectangle {
public:
    void GetInnerOutlineRect(const QRectF& rect, QRectF& out, double inset,
                             double outset) const override;
    void AddInnerOutline(const QRectF& rect, QPainterPath& path, double inset,
                         double outset) const override;
    void DrawInnerShape(qvplatform::CGraphics& g, const QRectF& rect, double penWidth,
                        const QPen& pen) const override;
    // With outerOnly set, only the rectangular frame counts and the rectangle stays as it is;
    // otherwise the content is fitted into the triangle.
    void OuterToContent(CDRect& rect, bool outerOnly) const override;
    void ContentToOuter(CDRect& rect, bool outerOnly) const override;
    int GetNameId() const override;
    int GetIconId() const override;
};

// The mirror image of CTriangleInRectangleShape: the base shares the frame's top edge and the
// content takes the upper half.
class CInvTriangleInRectangleShape : public CInnerShapeInRectangle {
public:
    void GetInnerOutlineRect(const QRectF& rect, QRectF& out, double inset,
                             double outset) const override;
    void AddInnerOutline(const QRectF& rect, QPainterPath& path, double inset,
                         double outset) const override;
    void DrawInnerShape(qvplatform::CGraphics& g, const QRectF& rect, double penWidth,
                        const QPen& pen) const override;
    void OuterToContent(CDRect& rect, bool outerOnly) const override;
    void ContentToOuter(CDRect& rect, bool outerOnly) const override;
    int GetNameId() const override;
    int GetIconId() const override;
};

// Despite the name, the frame need not be square; the inner shape is an ellipse that follows its
// proportions.
class CCircleInSquareShape : public CInnerShapeInRectangle {
public:
    void GetInnerOutlineRect(const QRectF& rect, QRectF& out, double inset,
                             double outset) const override;
    void AddInnerOutline(const QRectF& rect, QPainterPath& path, double inset,
                         double outset) const override;
    void DrawInnerShape(qvplatform::CGraphics& g, const QRectF& rect, double penWidth,
                        const QPen& pen) const override;
    void OuterToContent(CDRect& rect, bool outerOnly) const override;
    void ContentToOuter(CDRect& rect, bool outerOnly) const override;
    int GetNameId() const override;
    int GetIconId() const override;
};

// Overrides only what the inner ellipse changes and takes the frame from CTriangleShape.
class CCircleInTriangleShape : public CTriangleShape {
public:
    void GetInnerOutlineRect(const QRectF& rect, QRectF& out, double inset,
                             double outset) const override;
    void AddInnerOutline(const QRectF& rect, QPainterPath& path, double inset,
                         double outset) const override;
    void DrawInnerShape(qvplatform::CGraphics& g, const QRectF& rect, double penWidth,
                        const QPen& pen) const override;
    // Turned off because the inherited DrawDeviceOutline draws the triangle without the ellipse.
    bool HasDeviceOutline() const override { return false; }
    bool HasInnerShape() const override { return true; }
    // With outerOnly set the content is fitted into the triangle, otherwise into the smaller
    // ellipse inside it. Both conversions must be given the same flag to cancel out.
    void OuterToContent(CDRect& rect, bool outerOnly) const override;
    void ContentToOuter(CDRect& rect, bool outerOnly) const override;
    int GetNameId() const override;
    int GetIconId() const override;
};

}  // namespace ywx
