// Triangle, ellipse and the kinds that draw an inner shape inside their frame.

#include <QPainter>
#include <QPolygonF>
#include <algorithm>
#include <cmath>

#include "platform/graphics/CGraphics.h"
#include "scene/BoxShapes.h"

namespace ywx {

namespace {

using qvplatform::CGraphics;

// 1 - 1/sqrt 2 and sqrt 2 - 1: an ellipse's content rectangle and back.
constexpr double kEllipseInset = 0.2928932188134524;
// Both factors apply to half the size, per side. A width of 100 loses 14.64 on either side and
// leaves 70.71; half of 70.71 times this factor is 14.64 again.
constexpr double kEllipseOutset = 0.41421356237309515;
constexpr double kRadiansToDegrees = 180 * 0.31830987;
// Shadows and boxes at most this wide have no narrow ellipse outline.
constexpr double kMinEllipseWidth = 0.00001;

// In an equilateral triangle the inscribed circle's diameter is the side divided by this, which
// InnerEllipseOfTriangle and the conversions of CCircleInTriangleShape build on.
const double kSqrt3 = std::sqrt(3.0);

// The values are written out one by one, so adding or reordering entries does not shift the
// others.
enum EShapeText : int {
    kNameTriangle = 3029,
    kNameCircle = 3030,
    kNameTriangleInRect = 3031,
    kNameCircleInRect = 3032,
    kNameCircleInTriangle = 3033,
    kNameInvTriangleInRect = 3034,
    kIconTriangle = 3306,
    kIconCircle = 3307,
    kIconTriangleInRect = 3308,
    kIconCircleInRect = 3309,
    kIconCircleInTriangle = 3310,
    kIconInvTriangleInRect = 3311,
};

double R(const QRectF& r)
{
    return r.x() + r.width();
}
double B(const QRectF& r)
{
    return r.y() + r.height();
}
double Mid(const QRectF& r)
{
    return (r.x() + R(r)) / 2;
}

// Negative distances enlarge the rectangle. Nothing is clamped: a distance above half the size
// gives a negative width or height, which HasArea then rejects.
QRectF Deflated(const QRectF& r, double dx, double dy)
{
    return {r.x() + dx, r.y() + dy, r.width() - 2 * dx, r.height() - 2 * dy};
}

// addPolygon leaves the last edge open. Closing the subpath adds it and makes the stroke join at
// the first corner instead of ending in two caps.
void AddPolygon(QPainterPath& path, const QPolygonF& polygon)
{
    path.addPolygon(polygon);
    path.closeSubpath();
}

QPolygonF ApexUp(const QRectF& r)
{
    return QPolygonF({{r.x(), B(r)}, {Mid(r), r.y()}, {R(r), B(r)}});
}

// The points run the opposite way round from those of ApexUp, which matters if both are put into
// one path with winding fill.
QPolygonF ApexDown(const QRectF& r)
{
    return QPolygonF({{r.x(), r.y()}, {Mid(r), B(r)}, {R(r), r.y()}});
}

// Whether a rectangle has an area; degenerate ones add no inner outline.
bool HasArea(const QRectF& r)
{
    return r.width() > 0 && r.height() > 0;
}

// The cross product of q - p and s - p; its sign tells on which side of the line through p and q
// the point s lies. With y growing downwards, p (0,0), q (1,0) and s (0,1) give +1. It is 0 for
// points on the line and also when p equals q.
double Orient(const QPointF& p, const QPointF& q, const QPointF& s)
{
    return (s.x() - p.x()) * (p.y() - q.y()) - (s.y() - p.y()) * (p.x() - q.x());
}

// The shadow given the box's proportions, bottom-aligned.
QRectF ReshapedShadow(const QRectF& box, const QRectF& shadow)
{
    // Callers check the box's width first, because it is the divisor. For a box of 100 by 50, a
    // shadow 40 wide becomes 20 high.
    const double height = shadow.width() * box.height() / box.width();
    return {shadow.x(), B(shadow) - height, shadow.width(), height};
}

// strokePath takes the pen as an argument, so the painter's own pen and brush are neither used nor
// changed.
void StrokePolygon(CGraphics& g, const QPolygonF& polygon, const QPen& pen)
{
    QPainterPath path;
    AddPolygon(path, polygon);
    g.Painter().strokePath(path, pen);
}

void StrokeEllipse(CGraphics& g, const QRectF& rect, const QPen& pen)
{
    QPainterPath path;
    path.addEllipse(rect);
    g.Painter().strokePath(path, pen);
}

void Deflate(CDRect& rect, double dx, double dy)
{
    rect.left += dx;
    rect.right -= dx;
    rect.top += dy;
    rect.bottom -= dy;
}

void EllipseOuterToContent(CDRect& rect)
{
    // Leaves the largest rectangle that fits into the ellipse, with each side shortened by the
    // factor 1/sqrt 2.
    Deflate(rect, rect.Width() / 2 * kEllipseInset, rect.Height() / 2 * kEllipseInset);
}

void EllipseContentToOuter(CDRect& rect)
{
    rect.Inflate(rect.Width() / 2 * kEllipseOutset, rect.Height() / 2 * kEllipseOutset);
}

void TriangleOuterToContent(CDRect& rect)
{
    // The size is read before any edge moves; otherwise the second change of a side would use an
    // already shortened width.
    const double w = rect.Width();
    const double h = rect.Height();
    rect.left += w / 4;
    rect.top += h / 2;
    rect.right -= w / 4;
}

void TriangleContentToOuter(CDRect& rect)
{
    // Reverses TriangleOuterToContent. The content is half as wide and half as high as the
    // triangle, so half its width goes to either side and its full height on top.
    const double w = rect.Width();
    const double h = rect.Height();
    rect.left -= w / 2;
    rect.top -= h;
    rect.right += w / 2;
}

// The ellipse resting on the base of a triangle drawn in the rectangle.
QRectF InnerEllipseOfTriangle(const QRectF& t)
{
    // This is the inscribed circle of an equilateral triangle, stretched with the rectangle. For a
    // side of 6 and a height of 5.196 the inset is 1.268, and the result is 3.464 wide and 3.464
    // high.
    const double inset = t.width() / 2 * (1 - 1 / kSqrt3);
    return {t.x() + inset, t.y() + t.height() / 3, t.width() - 2 * inset, t.height() * 2 / 3};
}

}  // namespace

// Triangle, apex up.

void CTriangleShape::AddOutline(const QRectF& rect, QPainterPath& path, int /*unit*/) const
{
    AddPolygon(path, ApexUp(rect));
}

void CTriangleShape::DrawDeviceOutline(CGraphics& dc, const QRect& rect) const
{
    // Computed from the size because QRect::right() and bottom() give the last pixel inside, one
    // less than the edge wanted here.
    const int b = rect.y() + rect.height();
    const int r = rect.x() + rect.width();
    const QPoint points[] = {{rect.x(), b}, {(rect.x() + r) / 2, rect.y()}, {r, b}};
    dc.Painter().drawPolygon(points, 3);
}

void CTriangleShape::GetInnerOutlineRect(const QRectF& rect, QRectF& out, double inset,
                                         double outset) const
{
    // The distance is used in two steps: first the rectangle shrinks by s, then the sides of the
    // triangle in that smaller rectangle move inwards by s.
    const double s = (inset - outset) / 2;
    out = Deflated(rect, s, s);
    const double h = out.height();
    const double hw = out.width() / 2;
    // A flat or zero-width triangle has no slope to divide by, so out stays the evenly shrunk
    // rectangle.
    if (h == 0 || hw == 0) {
        return;
    }
    // Moving a slanted side by s shifts the apex down by s * l / hw and each base corner sideways
    // by (l + hw) * s / h. For 8 by 6 and s = 1, the shrunk rectangle is 6 by 4 and l is 5; e is 2
    // and g 1.667, leaving 2 by 1.333 in the same 3 to 2 proportion.
    const double l = std::sqrt(h * h + hw * hw);
    const double e = (l + hw) * s / h;
    const double g = s * l / hw;
    out = QRectF(out.x() + e, out.y() + g, out.width() - 2 * e, out.height() - g - s);
}

void CTriangleShape::AddInnerOutline(const QRectF& rect, QPainterPath& path, double inset,
                                     double outset) const
{
    if (!HasArea(rect)) {
        return;
    }
    QRectF inner;
    GetInnerOutlineRect(rect, inner, inset, outset);
    AddPolygon(path, ApexUp(inner));
}

void CTriangleShape::AddNarrowShadowOutline(const QRectF& box, const QRectF& shadow,
                                            QPainterPath& path, int /*unit*/) const
{
    // Written as a negated comparison so that a NaN width is turned away along with zero and
    // negative ones, before ReshapedShadow divides by it.
    if (!(box.width() > 0)) {
        return;
    }
    AddPolygon(path, ApexUp(ReshapedShadow(box, shadow)));
}

void CTriangleShape::AddSweepBand(const QRectF& from, const QRectF& to, QPainterPath& path,
                                  int /*unit*/) const
{
    // Both arrays list bottom left, bottom right and apex in that order; the indices below rely on
    // matching corners having the same index.
    const QPointF a[] = {{from.x(), B(from)}, {R(from), B(from)}, {Mid(from), from.y()}};
    const QPointF b[] = {{to.x(), B(to)}, {R(to), B(to)}, {Mid(to), to.y()}};
    int i = 1;
    int j = 2;
    // The band is bounded by the paths of the two outermost corners. If the apex is on the same
    // side of both base corners' paths, it is one of them, and the inner test picks its partner:
    // bottom left when the bottom right corner lies between the other two. A move straight to the
    // right pairs the apex with the bottom left corner.
    if ((Orient(a[0], b[0], a[2]) > 0) == (Orient(a[1], b[1], a[2]) > 0)) {
        if ((Orient(a[0], b[0], a[1]) > 0) != (Orient(a[2], b[2], a[1]) > 0)) {
            i = 0;
        }
    } else {
        // The apex travels between the two base corners, so these bound the band, as in a move
        // straight down.
        j = 0;
    }
    AddPolygon(path, QPolygonF({a[i], b[i], b[j], a[j]}));
}

void CTriangleShape::AddNarrowSweepBand(const QRectF& box, const QRectF& shadow, QPainterPath& path,
                                        int unit) const
{
    if (!(box.width() > 0)) {
        return;
    }
    // The target has the same reshaped rectangle as AddNarrowShadowOutline, so the band ends on
    // the corners drawn there.
    AddSweepBand(box, ReshapedShadow(box, shadow), path, unit);
}

void CTriangleShape::AddWideSweepBand(const QRectF& box, const QRectF& shadow, QPainterPath& path,
                                      int /*unit*/) const
{
    const double m = box.x() + box.width() / 2;
    const QPointF k(R(box), B(box));
    const QPointF shadowCorner(R(shadow), B(shadow));
    QPolygonF band;
    band << QPointF(shadow.x() + box.width() / 2, shadow.y());
    // Only a box apex above the shadow's flat top sticks out of the band and needs a point of its
    // own.
    if (shadow.y() > box.y()) {
        band << QPointF(m, box.y());
    }
    band << QPointF(R(shadow) - box.width() / 2, shadow.y());
    // With the shadow's base higher than the box's, the outline runs down through both pairs of
    // base corners to the box's base.
    if (B(shadow) < B(box)) {
        // The orientation test below looks at the box's bottom right corner: 0 or more means it
        // lies on or inside the shadow's right slope, and the shadow's corners suffice. The
        // outcome on the right decides for both sides.
        band << shadowCorner << k << QPointF(box.x(), B(box)) << QPointF(shadow.x(), B(shadow));
    } else if (Orient(band.last(), shadowCorner, k) >= 0) {
        band << shadowCorner << QPointF(shadow.x(), B(shadow));
    } else {
        band << k << shadowCorner << QPointF(shadow.x(), B(shadow)) << QPointF(box.x(), B(box));
    }
    AddPolygon(path, band);
}

void CTriangleShape::GetHorizontalSpan(const CDRect& rect, double y, double& left,
                                       double& right) const
{
    const double mid = (rect.left + rect.right) / 2;
    if (rect.bottom == rect.top) {
        left = right = mid;
        return;
    }
    // The inset grows linearly from 0 at the base to half the width at the apex. In a rectangle
    // from 0 to 100 and 0 to 50, y = 25 gives 25, so the span runs from 25 to 75.
    const double a = (rect.bottom - y) * (rect.right - mid) / (rect.bottom - rect.top);
    left = rect.left + a;
    right = rect.right - a;
}

void CTriangleShape::GetVerticalSpan(const CDRect& rect, double x, double& top,
                                     double& bottom) const
{
    bottom = rect.bottom;
    if (rect.left == rect.right) {
        top = bottom;
        return;
    }
    // The distance to the nearer side serves both slopes with one formula. For 100 by 50 and x =
    // 25, the top lies 25 * 2 * 50 / 100 = 25 above the base.
    const double dx = rect.left + rect.right < 2 * x ? rect.right - x : x - rect.left;
    top = bottom - dx * 2 * rect.Height() / rect.Width();
}

CDSize CTriangleShape::GetContentInset(bool /*inDevice*/, const CDRect& rect, double margin,
                                       const CDPoint& anchor) const
{
    const double h = rect.Height();
    // A flat triangle has no slope to keep the content from.
    if (h == 0) {
        return {-margin, -margin};
    }
    const double w = rect.Width();
    // w / (2 * h) is how far the side runs horizontally per unit of height. For 100 by 50 that is
    // 1, so a margin of 2 and an anchor y of 10 give -(2 + 2 + 10) = -14 across and -2 down.
    return {-(margin + w * margin / (2 * h) + w * anchor.y / (2 * h)), -margin};
}

void CTriangleShape::OuterToContent(CDRect& rect, bool /*outerOnly*/) const
{
    TriangleOuterToContent(rect);
}

void CTriangleShape::ContentToOuter(CDRect& rect, bool /*outerOnly*/) const
{
    TriangleContentToOuter(rect);
}

int CTriangleShape::GetNameId() const
{
    return kNameTriangle;
}
int CTriangleShape::GetIconId() const
{
    return kIconTriangle;
}

// Ellipse.

void CCircleShape::AddOutline(const QRectF& rect, QPainterPath& path, int /*unit*/) const
{
    path.addEllipse(rect);
}

void CCircleShape::DrawDeviceOutline(CGraphics& dc, const QRect& rect) const
{
    // drawEllipse uses the pen and brush set on the painter, so the caller has to select them
    // first.
    dc.Painter().drawEllipse(QRectF(rect));
}

void CCircleShape::AddNarrowShadowOutline(const QRectF& box, const QRectF& shadow,
                                          QPainterPath& path, int /*unit*/) const
{
    if (!(shadow.width() > kMinEllipseWidth) || !(box.width() > kMinEllipseWidth)) {
        return;
    }
    // The outline is a lens made of two arcs from ellipses as wide as the box, set apart by the
    // difference in width. c is the angle cut from both ends of each arc. For a box and shadow
    // height of 100 and a shadow width of 50, q is 0.5, b 0.866 and c 30 degrees, so each arc
    // spans 120. Equal widths give c = 0 and a full ellipse.
    const double q = 1 - shadow.width() / box.width();
    const double b = std::sqrt(std::max(0.0, 1 - q * q));
    const double c =
        std::atan2(box.width() - shadow.width(), b * shadow.height()) * kRadiansToDegrees;
    QRectF e(shadow.x(), shadow.y(), box.width(), shadow.height());
    // Qt's angles run counter-clockwise, the opposite of the outline's.
    path.arcMoveTo(e, -(c + 90));
    // Runs from near the bottom over the left side to near the top. The second arc then uses the
    // same ellipse aligned with the shadow's right edge and returns over the right side.
    path.arcTo(e, -(c + 90), -(180 - 2 * c));
    e.moveLeft(R(shadow) - box.width());
    path.arcTo(e, -(c - 90), -(180 - 2 * c));
    path.closeSubpath();
}

void CCircleShape::AddWideShadowOutline(const QRectF& box, const QRectF& shadow, QPainterPath& path,
                                        int /*unit*/) const
{
    // Both end ellipses have the box's size. With a box 40 wide and a shadow 100 wide, the halves
    // take 20 at either end and the rectangle between them takes 60.
    QRectF e(R(shadow) - box.width(), shadow.y(), box.width(), box.height());
    path.moveTo(e.center());
    // Clockwise from the top over the right side; starting at the centre makes the closed piece a
    // half ellipse whose straight edge meets the rectangle.
    path.arcTo(e, 90, -180);
    path.closeSubpath();
    e.moveLeft(shadow.x());
    path.moveTo(e.center());
    path.arcTo(e, -90, -180);
    path.closeSubpath();
    path.addRect(QRectF(shadow.x() + box.width() / 2, shadow.y(), shadow.width() - box.width(),
                        box.height()));
}

void CCircleShape::AddSweepBand(const QRectF& from, const QRectF& to, QPainterPath& path,
                                int /*unit*/) const
{
    if (!HasArea(from)) {
        return;
    }
    // Dividing y by k turns the ellipse into a circle, where the tangent points lie at right
    // angles to the direction of travel. Only the centre of the target rectangle is used, so both
    // ends get the size of the first.
    const double k = from.height() / from.width();
    const QPointF c1 = from.center();
    const QPointF c2 = to.center();
    const double e = (c2.y() - c1.y()) / k;
    const double d = c2.x() - c1.x();
    const double l = std::sqrt(d * d + e * e);
    // Equal centres sweep nothing beyond the outline itself.
    if (l == 0) {
        return;
    }
    // Scales the direction to the radius; t is multiplied by k to return to real heights. A 20 by
    // 10 ellipse moved 30 to the right gives s = 1/3, t = 5 and o = 0, so the band joins the tops
    // and bottoms.
    const double s = from.width() / (2 * l);
    const double t = s * k * d;
    const double o = s * e;
    AddPolygon(path, QPolygonF({{c1.x() - o, c1.y() + t},
                                {c1.x() + o, c1.y() - t},
                                {c2.x() + o, c2.y() - t},
                                {c2.x() - o, c2.y() + t}}));
}

namespace {

// The shared measures of an ellipse's shadow bands; false when the band is not defined.
struct SEllipseBand {
    // c is the box's centre; rx and lx are the centre x of box-sized ellipses at the shadow's
    // right and left ends, and ty their centre y. g is the run from c to rx, and v and t are the
    // sideways and vertical distances from a centre to its tangent point.
    QPointF c;
    double rx, lx, ty, g, t, v;
};

bool EllipseBand(const QRectF& box, const QRectF& shadow, SEllipseBand& band)
{
    if (!HasArea(box)) {
        return false;
    }
    const double k = box.height() / box.width();
    band.c = box.center();
    band.rx = R(shadow) - box.width() / 2;
    band.lx = shadow.x() + box.width() / 2;
    band.ty = shadow.y() + box.height() / 2;
    const double e = (band.ty - band.c.y()) / k;
    band.g = band.rx - band.c.x();
    const double l = std::sqrt(band.g * band.g + e * e);
    // The right end ellipse coincides with the box's, so there is no direction to take a tangent
    // from and s would divide by 0.
    if (l == 0) {
        return false;
    }
    const double s = box.width() / (2 * l);
    band.t = s * k * band.g;
    // Picks the tangent points on the other side of the centres when the shadow starts above the
    // box.
    if (shadow.y() < box.y()) {
        band.t = -band.t;
    }
    band.v = std::fabs(s * e);
    return true;
}

}  // namespace

void CCircleShape::AddNarrowSweepBand(const QRectF& box, const QRectF& shadow, QPainterPath& path,
                                      int /*unit*/) const
{
    SEllipseBand b;
    if (!EllipseBand(box, shadow, b)) {
        return;
    }
    QPolygonF band;
    band << QPointF(b.c.x() - b.v, b.c.y() - b.t) << QPointF(b.c.x() + b.v, b.c.y() - b.t);
    // The two slanted sides meet before they reach the shadow's end ellipses, so the band is a
    // triangle. With a box of 100 by 100 at 0,0 and a shadow at x 40, y 30 and 20 wide, g is -40,
    // v 30 and t -40. The sides start at (20,90) and (80,90) and meet at (50,112.5).
    if (b.c.x() > b.rx + b.v) {
        band << QPointF(b.c.x(), (b.c.y() - b.ty) * b.v / b.g + b.c.y() - b.t);
    } else {
        band << QPointF(b.rx + b.v, b.ty - b.t) << QPointF(b.lx - b.v, b.ty - b.t);
    }
    AddPolygon(path, band);
}

void CCircleShape::AddWideSweepBand(const QRectF& box, const QRectF& shadow, QPainterPath& path,
                                    int /*unit*/) const
{
    SEllipseBand b;
    if (!EllipseBand(box, shadow, b)) {
        return;
    }
    // The sides spread outwards here and need no crossing test. For the same box and a shadow from
    // x -40 to 140 at y 30, the corners are (20,10), (80,10), (120,40) and (-20,40).
    AddPolygon(path, QPolygonF({{b.c.x() - b.v, b.c.y() - b.t},
                                {b.c.x() + b.v, b.c.y() - b.t},
                                {b.rx + b.v, b.ty - b.t},
                                {b.lx - b.v, b.ty - b.t}}));
}

void CCircleShape::GetHorizontalSpan(const CDRect& rect, double y, double& left,
                                     double& right) const
{
    const double mid = (rect.left + rect.right) / 2;
    if (y > rect.bottom || y < rect.top || rect.Height() == 0) {
        left = right = mid;
        return;
    }
    // d is the distance from the centre as a fraction of the half height, from -1 to 1. For 100 by
    // 100 and y = 20 it is 0.6, so h is 0.8 * 50 = 40 and the span runs from 10 to 90. The max
    // keeps rounding from putting a negative number under the root.
    const double d = (2 * y - rect.bottom - rect.top) / (rect.top - rect.bottom);
    const double h = std::sqrt(std::max(0.0, 1 - d * d)) * rect.Width() / 2;
    left = mid - h;
    right = mid + h;
}

void CCircleShape::GetVerticalSpan(const CDRect& rect, double x, double& top, double& bottom) const
{
    const double mid = (rect.top + rect.bottom) / 2;
    if (x > rect.right || x < rect.left || rect.Width() == 0) {
        top = bottom = mid;
        return;
    }
    const double d = (2 * x - rect.right - rect.left) / (rect.left - rect.right);
    const double h = std::sqrt(std::max(0.0, 1 - d * d)) * rect.Height() / 2;
    top = mid - h;
    bottom = mid + h;
}

CDSize CCircleShape::GetContentInset(bool /*inDevice*/, const CDRect& rect, double margin,
                                     const CDPoint& /*anchor*/) const
{
    // The same inset as EllipseOuterToContent plus the margin, returned negative. 100 by 50 with a
    // margin of 2 gives about -16.64 and -9.32.
    return {-(rect.Width() / 2 * kEllipseInset + margin),
            -(rect.Height() / 2 * kEllipseInset + margin)};
}

void CCircleShape::OuterToContent(CDRect& rect, bool /*outerOnly*/) const
{
    EllipseOuterToContent(rect);
}

void CCircleShape::ContentToOuter(CDRect& rect, bool /*outerOnly*/) const
{
    EllipseContentToOuter(rect);
}

int CCircleShape::GetNameId() const
{
    return kNameCircle;
}
int CCircleShape::GetIconId() const
{
    return kIconCircle;
}

// Inner shapes in a rectangle.

void CInnerShapeInRectangle::AddOutline(const QRectF& rect, QPainterPath& path, int /*unit*/) const
{
    path.addRect(rect);
}

void CTriangleInRectangleShape::GetInnerOutlineRect(const QRectF& rect, QRectF& out, double a,
                                                    double b) const
{
    out = Deflated(rect, a, a);
    const double d = (a - b) / 2;
    // setTop keeps the bottom edge in place, so only the apex comes down and the height shrinks by
    // d.
    out.setTop(out.y() + d);
    const double f = out.height();
    const double g = out.width() / 2;
    if (f == 0 || g == 0) {
        return;
    }
    // Moves the slanted sides by d while the base stays at its level. For 10 by 9 with a = 2 and b
    // = 0, d is 1 and the rectangle here is 6 by 4; q is 5, which leaves 3.5 by 2.333.
    const double q = std::sqrt(f * f + g * g) * d;
    out = QRectF(out.x() + q / f, out.y() + q / g, out.width() - 2 * q / f, out.height() - q / g);
}

void CTriangleInRectangleShape::AddInnerOutline(const QRectF& rect, QPainterPath& path,
                                                double inset, double outset) const
{
    if (!HasArea(rect)) {
        return;
    }
    QRectF inner;
    GetInnerOutlineRect(rect, inner, inset, outset);
    AddPolygon(path, ApexUp(inner));
}

void CTriangleInRectangleShape::DrawInnerShape(CGraphics& g, const QRectF& rect, double penWidth,
                                               const QPen& pen) const
{
    const QRectF q = Deflated(rect, penWidth / 2, penWidth / 2);
    // The base uses the corners of the full rectangle so that it coincides with the frame's bottom
    // edge; only the apex comes down by half a pen width to keep the stroke from crossing the top.
    StrokePolygon(g, QPolygonF({{rect.x(), B(rect)}, {Mid(q), q.y()}, {R(rect), B(rect)}}), pen);
}

void CTriangleInRectangleShape::OuterToContent(CDRect& rect, bool outerOnly) const
{
    if (!outerOnly) {
        TriangleOuterToContent(rect);
    }
}

void CTriangleInRectangleShape::ContentToOuter(CDRect& rect, bool outerOnly) const
{
    if (!outerOnly) {
        TriangleContentToOuter(rect);
    }
}

int CTriangleInRectangleShape::GetNameId() const
{
    return kNameTriangleInRect;
}
int CTriangleInRectangleShape::GetIconId() const
{
    return kIconTriangleInRect;
}

void CInvTriangleInRectangleShape::GetInnerOutlineRect(const QRectF& rect, QRectF& out, double a,
                                                       double b) const
{
    out = Deflated(rect, a, a);
    const double d = (a - b) / 2;
    // setHeight keeps the top edge, where the base of this triangle lies, so the apex moves up
    // instead.
    out.setHeight(out.height() - d);
    const double f = out.height();
    const double g = out.width() / 2;
    if (f == 0 || g == 0) {
        return;
    }
    const double q = std::sqrt(f * f + g * g) * d;
    out = QRectF(out.x() + q / f, out.y(), out.width() - 2 * q / f, out.height() - q / g);
}

void CInvTriangleInRectangleShape::AddInnerOutline(const QRectF& rect, QPainterPath& path,
                                                   double inset, double outset) const
{
    if (!HasArea(rect)) {
        return;
    }
    QRectF inner;
    GetInnerOutlineRect(rect, inner, inset, outset);
    AddPolygon(path, ApexDown(inner));
}

void CInvTriangleInRectangleShape::DrawInnerShape(CGraphics& g, const QRectF& rect, double penWidth,
                                                  const QPen& pen) const
{
    const QRectF q = Deflated(rect, penWidth / 2, penWidth / 2);
    StrokePolygon(g, QPolygonF({{rect.x(), rect.y()}, {Mid(q), B(q)}, {R(rect), rect.y()}}), pen);
}

void CInvTriangleInRectangleShape::OuterToContent(CDRect& rect, bool outerOnly) const
{
    if (outerOnly) {
        return;
    }
    // The triangle is widest at the top, so the lower half is given up; ContentToOuter adds the
    // content's full height below to restore it.
    const double w = rect.Width();
    const double h = rect.Height();
    rect.left += w / 4;
    rect.right -= w / 4;
    rect.bottom -= h / 2;
}

void CInvTriangleInRectangleShape::ContentToOuter(CDRect& rect, bool outerOnly) const
{
    if (outerOnly) {
        return;
    }
    const double w = rect.Width();
    const double h = rect.Height();
    rect.left -= w / 2;
    rect.right += w / 2;
    rect.bottom += h;
}

int CInvTriangleInRectangleShape::GetNameId() const
{
    return kNameInvTriangleInRect;
}
int CInvTriangleInRectangleShape::GetIconId() const
{
    return kIconInvTriangleInRect;
}

void CCircleInSquareShape::GetInnerOutlineRect(const QRectF& rect, QRectF& out, double a,
                                               double b) const
{
    // Usually negative, which shrinks the rectangle: a = 2 and b = 1 give -3, so each side moves
    // in by 3.
    const double g = b - 2 * a;
    out = QRectF(rect.x() - g, rect.y() - g, rect.width() + 2 * g, rect.height() + 2 * g);
}

void CCircleInSquareShape::AddInnerOutline(const QRectF& rect, QPainterPath& path, double inset,
                                           double outset) const
{
    QRectF inner;
    GetInnerOutlineRect(rect, inner, inset, outset);
    path.addEllipse(inner);
}

void CCircleInSquareShape::DrawInnerShape(CGraphics& g, const QRectF& rect, double penWidth,
                                          const QPen& pen) const
{
    // The pen is centred on the path, so moving in by half its width makes the outer edge of the
    // stroke touch the frame rectangle.
    StrokeEllipse(g, Deflated(rect, penWidth / 2, penWidth / 2), pen);
}

void CCircleInSquareShape::OuterToContent(CDRect& rect, bool outerOnly) const
{
    if (!outerOnly) {
        EllipseOuterToContent(rect);
    }
}

void CCircleInSquareShape::ContentToOuter(CDRect& rect, bool outerOnly) const
{
    if (!outerOnly) {
        EllipseContentToOuter(rect);
    }
}

int CCircleInSquareShape::GetNameId() const
{
    return kNameCircleInRect;
}
int CCircleInSquareShape::GetIconId() const
{
    return kIconCircleInRect;
}

// Ellipse in a triangle.

void CCircleInTriangleShape::GetInnerOutlineRect(const QRectF& rect, QRectF& out, double a,
                                                 double b) const
{
    // The triangle shrinks by a first, and the ellipse found in it then changes by b - a per side.
    // With a = 2 and b = 1 the ellipse loses one more unit on each side.
    const QRectF ellipse = InnerEllipseOfTriangle(Deflated(rect, a, a));
    const double g = b - a;
    out =
        QRectF(ellipse.x() - g, ellipse.y() - g, ellipse.width() + 2 * g, ellipse.height() + 2 * g);
}

void CCircleInTriangleShape::AddInnerOutline(const QRectF& rect, QPainterPath& path, double inset,
                                             double outset) const
{
    QRectF inner;
    GetInnerOutlineRect(rect, inner, inset, outset);
    path.addEllipse(inner);
}

void CCircleInTriangleShape::DrawInnerShape(CGraphics& g, const QRectF& rect, double penWidth,
                                            const QPen& pen) const
{
    StrokeEllipse(g, Deflated(InnerEllipseOfTriangle(rect), penWidth / 2, penWidth / 2), pen);
}

void CCircleInTriangleShape::OuterToContent(CDRect& rect, bool outerOnly) const
{
    if (outerOnly) {
        TriangleOuterToContent(rect);
        return;
    }
    const double w = rect.Width();
    const double h = rect.Height();
    // The same ellipse as in InnerEllipseOfTriangle, so these two have to change together. The
    // last call then fits the content into it.
    const double inset = w / 2 * (1 - 1 / kSqrt3);
    rect.left += inset;
    rect.right -= inset;
    rect.top += h / 3;
    EllipseOuterToContent(rect);
}

void CCircleInTriangleShape::ContentToOuter(CDRect& rect, bool outerOnly) const
{
    if (outerOnly) {
        TriangleContentToOuter(rect);
        return;
    }
    // The steps of OuterToContent in reverse order: the ellipse around the content first, then the
    // triangle around the ellipse. w and h must be read after this call, because they are the
    // ellipse's size.
    EllipseContentToOuter(rect);
    const double w = rect.Width();
    const double h = rect.Height();
    // Widens the ellipse by the factor sqrt 3, back to the triangle's base. Its height is two
    // thirds of the triangle's, so half of it is added on top.
    rect.left -= w / 2 * (kSqrt3 - 1);
    rect.right += w / 2 * (kSqrt3 - 1);
    rect.top -= h / 2;
}

int CCircleInTriangleShape::GetNameId() const
{
    return kNameCircleInTriangle;
}
int CCircleInTriangleShape::GetIconId() const
{
    return kIconCircleInTriangle;
}

}  // namespace ywx
