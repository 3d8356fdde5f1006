#pragma once

#include <QBrush>
#include <QPainterPath>
#include <QPen>
#include <QRect>
#include <QRectF>

#include "util/CDPoint.h"
#include "util/CDRect.h"
#include "util/CDSize.h"

namespace qvplatform {
class CGraphics;
}

namespace ywx {

// The outline kinds that box styles store.
enum ShapeKind : int {
    kShapeRectangle = 0,
    kShapeRectangleAlt = 1,
    kShapeRoundRect = 2,
    kShapeOctagon = 3,
    kShapeTriangle = 4,
    kShapeCircle = 5,
    kShapeTriangleInRectangle = 6,
    kShapeCircleInSquare = 7,
    kShapeCircleInTriangle = 8,
    kShapeInvTriangleInRectangle = 9,
    kShapeComment = 100,
    kShapeRhombus = 101,
    kShapeTZNRoundRect = 102,
};

// Line joins a shape asks of its border pen.
enum EShapeLineJoin : int {
    kShapeJoinMiter = 0,
    kShapeJoinRound = 2,
};

// The geometry of one box outline: the closed outline in a rectangle, filling and stroking it,
// where content may go inside it, its width at a height and its height at an x, and the outlines
// of box shadows. Shapes are stateless singletons reached through GetShapeByKind.
//
// Drawing rectangles (QRectF) are in the page unit of the surface or of the `unit` given
// (pixel, point or inch); layout rectangles (CDRect) are in inches. Fixed lengths of a shape are
// inches, converted for a unit: pixels through the screen's vertical resolution, points times 72.
class CQVShape {
public:
    CQVShape() = default;
    virtual ~CQVShape() = default;
    CQVShape(const CQVShape&) = delete;
    CQVShape& operator=(const CQVShape&) = delete;

    // Adds the closed outline to the path.
    virtual void AddOutline(const QRectF& rect, QPainterPath& path, int unit) const = 0;
    // Adds the outline of GetInnerOutlineRect in inches; inner-shape kinds add their inner shape.
    virtual void AddInnerOutline(const QRectF& rect, QPainterPath& path, double inset,
                                 double outset) const;
    virtual void GetInnerOutlineRect(const QRectF& rect, QRectF& out, double inset,
                                     double outset) const;
    // The outline of a shadow narrower, respectively wider, than its box.
    virtual void AddNarrowShadowOutline(const QRectF& box, const QRectF& shadow, QPainterPath& path,
                                        int unit) const;
    virtual void AddWideShadowOutline(const QRectF& box, const QRectF& shadow, QPainterPath& path,
                                      int unit) const;
    // A polygon that, filled with the outlines at both rectangles, covers the area the shape
    // sweeps when moved from one to the other.
    virtual void AddSweepBand(const QRectF& from, const QRectF& to, QPainterPath& path,
                              int unit) const;
    virtual void AddNarrowSweepBand(const QRectF& box, const QRectF& shadow, QPainterPath& path,
                                    int unit) const;
    virtual void AddWideSweepBand(const QRectF& box, const QRectF& shadow, QPainterPath& path,
                                  int unit) const;
    virtual void Fill(qvplatform::CGraphics& g, const QRectF& rect, const QBrush& brush) const;
    // Draws the outline in whole device pixels with the painter's pen and brush; the rectangle
    // runs from (x, y) to (x + width, y + height).
    virtual void DrawDeviceOutline(qvplatform::CGraphics& dc, const QRect& rect) const;
    // Strokes the outline inside the rectangle, then the inner shape when there is one.
    virtual void Draw(qvplatform::CGraphics& g, const QRectF& rect, const QPen& pen,
                      double penWidth) const;
    virtual bool HasDeviceOutline() const { return true; }
    virtual void GetHorizontalSpan(const CDRect& rect, double y, double& left, double& right) const;
    virtual void GetVerticalSpan(const CDRect& rect, double x, double& top, double& bottom) const;
    // Negative horizontal and vertical insets of the content area for a margin.
    virtual CDSize GetContentInset(bool inDevice, const CDRect& rect, double margin,
                                   const CDPoint& anchor) const;
    virtual bool IsRectangular() const { return false; }
    virtual bool ClipsContent() const { return false; }
    virtual int GetLineJoin() const { return kShapeJoinMiter; }
    // The outer rectangle to the content rectangle and back, in place. outerOnly asks the
    // inner-shape kinds to ignore their inner shape.
    virtual void OuterToContent(CDRect& rect, bool outerOnly) const = 0;
    virtual void ContentToOuter(CDRect& rect, bool outerOnly) const = 0;
    virtual bool HasInnerShape() const { return false; }
    virtual void DrawInnerShape(qvplatform::CGraphics& /*g*/, const QRectF& /*rect*/,
                                double /*penWidth*/, const QPen& /*pen*/) const
    {
    }
    // String-table id of the display name and icon id; -1 for none.
    virtual int GetNameId() const = 0;
    virtual int GetIconId() const = 0;
};

// The shape of a kind; kinds outside the table are the rectangle.
const CQVShape& GetShapeByKind(int kind);
void AddShapeOutlineByKind(int kind, const QRectF& rect, QPainterPath& path, int unit);

// An inch length in a page unit, as shapes convert their fixed lengths.
double ShapeLengthInUnit(double inches, int unit);

}  // namespace ywx
