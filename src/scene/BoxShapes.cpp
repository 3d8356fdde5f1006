/*
 * Holds the geometry of the box shapes: outlines, fills, borders, the bands that join a box to its
 * shadow, and the conversion between outer and content rectangles. The base class builds filling,
 * drawing and shadows on AddOutline and AddSweepBand, so a shape overrides those and replaces
 * further steps where its form differs. Borders are stroked half a pen width inside the rectangle
 * given. GetShapeByKind hands out shared constant objects, which the drawing and measuring code
 * uses without owning them.
 */
#include "scene/BoxShapes.h"

#include <QPainter>
#include <QPolygonF>
#include <algorithm>
#include <cmath>

#include "platform/graphics/CGraphics.h"
#include "util/ScreenDpi.h"

namespace ywx {

namespace {

using qvplatform::CGraphics;

constexpr double kPointsPerInch = 72.0;
constexpr double kRoundRectRadius = 0.125;
// The smallest corner radius that narrows the spans of a round rectangle.
constexpr double kMinSpanRadius = 1.0 / 144;
// 1 - 1/sqrt 2 in single precision: where a band meets a corner arc at 45 degrees.
constexpr double kCornerBandFactor = static_cast<float>(0.29289323);
// 2 + sqrt 2: the corner's inset of the content area.
constexpr double kCornerContentDivisor = 3.414213562373095;
// One pointer size written in three units: half an inch is 36 points, and 48 pixels at the fixed
// resolution.
constexpr double kCommentPointer = 0.5;  // inches
constexpr double kCommentPointerPoints = 36.0;
constexpr double kCommentPointerPixels = 48.0;  // a fixed 96 pixels per inch
constexpr double kCommentIndent = 0.125;        // in every unit

// Names and icons of the display table.
enum EShapeText : int {
    kNameRectangle = 3013,
    kNameRoundRect = 3028,
    kNameOctagon = 3026,
    kNameRhombus = 3027,
    kIconRectangle = 3302,
    kIconRoundRect = 3301,
    kIconOctagon = 3304,
    kIconRhombus = 3303,
};

double R(const QRectF& r)
{
    return r.x() + r.width();
}
double B(const QRectF& r)
{
    return r.y() + r.height();
}

// Takes dx and dy off both sides, so a width of 10 with dx 1 becomes 8.
QRectF Deflated(const QRectF& r, double dx, double dy)
{
    return {r.x() + dx, r.y() + dy, r.width() - 2 * dx, r.height() - 2 * dy};
}

void AddPolygon(QPainterPath& path, const QPolygonF& polygon)
{
    path.addPolygon(polygon);
    // addPolygon leaves the figure open when its last point differs from the first; closing it
    // gives a stroke its final side and a proper join.
    path.closeSubpath();
}

void StrokePath(CGraphics& g, const QPainterPath& path, const QPen& pen)
{
    g.Painter().strokePath(path, pen);
}

// Changes the rectangle in place; the opposite step in the ContentToOuter methods is Inflate.
void Deflate(CDRect& rect, double dx, double dy)
{
    rect.left += dx;
    rect.right -= dx;
    rect.top += dy;
    rect.bottom -= dy;
}

// The rectangle band that joins two rectangles' opposite corners across the move.
void AddRectangleBand(const QRectF& from, const QRectF& to, QPainterPath& path)
{
    const bool movedLeft = to.x() < from.x();
    const bool movedRight = R(to) > R(from);
    const bool movedUp = to.y() < from.y();
    const bool movedDown = B(to) > B(from);
    // The two tests choose the corners that lie across the direction of the move. From a 10 by 10
    // square at (0, 0) to one at (3, 3) both are false, and the band runs (0, 10), (10, 0), (13,
    // 3), (3, 13); a move up and to the right makes both true and uses the other diagonal.
    const bool s1 = movedLeft == movedDown;
    const bool s2 = movedRight == movedUp;
    QPolygonF band;
    band << QPointF(from.x(), s1 ? from.y() : B(from)) << QPointF(R(from), s2 ? B(from) : from.y())
         << QPointF(R(to), s2 ? B(to) : to.y()) << QPointF(to.x(), s1 ? to.y() : B(to));
    AddPolygon(path, band);
}

QPolygonF OctagonPoints(const QRectF& rect)
{
    // The corner cut is a quarter of the shorter side: 20 for a rectangle of 200 by 80. The points
    // then run clockwise from the top side.
    const double c = std::min(rect.width(), rect.height()) / 4;
    const double x = rect.x();
    const double y = rect.y();
    const double r = R(rect);
    const double b = B(rect);
    return QPolygonF({{x + c, y},
                      {r - c, y},
                      {r, y + c},
                      {r, b - c},
                      {r - c, b},
                      {x + c, b},
                      {x, b - c},
                      {x, y + c}});
}

}  // namespace

// An eighth of an inch becomes 9 points, or 12 pixels on a screen of 96 dpi. Pixels use the
// vertical resolution in both directions, and units without a case are taken as inches.
double ShapeLengthInUnit(double inches, int unit)
{
    switch (unit) {
        case qvplatform::kUnitPixel:
            return inches * GetScreenDpi().y;
        case qvplatform::kUnitPoint:
            return inches * kPointsPerInch;
        default:
            return inches;
    }
}

// Base behaviour.

void CQVShape::AddInnerOutline(const QRectF& rect, QPainterPath& path, double inset,
                               double outset) const
{
    QRectF inner;
    GetInnerOutlineRect(rect, inner, inset, outset);
    // The unit is fixed to inches, so this is for rectangles measured in inches; corner sizes
    // would be converted differently otherwise.
    AddOutline(inner, path, qvplatform::kUnitInch);
}

void CQVShape::GetInnerOutlineRect(const QRectF& rect, QRectF& out, double inset,
                                   double outset) const
{
    // A positive difference grows the rectangle and a negative one shrinks it: inset 0.1 with
    // outset 0 moves each side in by 0.1.
    const double d = outset - inset;
    out = QRectF(rect.x() - d, rect.y() - d, rect.width() + 2 * d, rect.height() + 2 * d);
}

// The narrow and wide variants start out alike and take the box as an argument, so that a shape
// can treat one of them differently without touching the other.
void CQVShape::AddNarrowShadowOutline(const QRectF& /*box*/, const QRectF& shadow,
                                      QPainterPath& path, int unit) const
{
    AddOutline(shadow, path, unit);
}

void CQVShape::AddWideShadowOutline(const QRectF& /*box*/, const QRectF& shadow, QPainterPath& path,
                                    int unit) const
{
    AddOutline(shadow, path, unit);
}

void CQVShape::AddSweepBand(const QRectF& from, const QRectF& to, QPainterPath& path,
                            int /*unit*/) const
{
    // Suits outlines that reach the corners of their rectangle; shapes with cut or rounded corners
    // override this so that the band does not stick out.
    AddRectangleBand(from, to, path);
}

void CQVShape::AddNarrowSweepBand(const QRectF& box, const QRectF& shadow, QPainterPath& path,
                                  int unit) const
{
    // Goes through AddSweepBand, so a shape that overrides that one changes the narrow and wide
    // bands too.
    AddSweepBand(box, shadow, path, unit);
}

void CQVShape::AddWideSweepBand(const QRectF& box, const QRectF& shadow, QPainterPath& path,
                                int unit) const
{
    AddSweepBand(box, shadow, path, unit);
}

void CQVShape::Fill(CGraphics& g, const QRectF& rect, const QBrush& brush) const
{
    QPainterPath path;
    // The page unit matters to shapes with a corner or pointer of fixed size.
    AddOutline(rect, path, g.GetPageUnit());
    g.Painter().fillPath(path, brush);
}

void CQVShape::DrawDeviceOutline(CGraphics& dc, const QRect& rect) const
{
    // Uses the pen and brush already set on the painter, so the caller must choose them first.
    dc.Painter().drawRect(QRectF(rect));
}

void CQVShape::Draw(CGraphics& g, const QRectF& rect, const QPen& pen, double penWidth) const
{
    // A stroke lies half on either side of its path. With a rectangle 100 wide and a pen of 4 the
    // path runs from 2 to 98 and the ink from 0 to 100.
    const QRectF outer = Deflated(rect, penWidth / 2, penWidth / 2);
    QPainterPath path;
    AddOutline(outer, path, g.GetPageUnit());
    StrokePath(g, path, pen);
    if (HasInnerShape()) {
        // Deflating once more by half the pen brings the inner shape to the inner edge of the
        // border just drawn.
        DrawInnerShape(g, Deflated(outer, penWidth / 2, penWidth / 2), penWidth, pen);
    }
}

// The full width whatever the height asked for; shapes with cut or rounded corners narrow it near
// the top and bottom.
void CQVShape::GetHorizontalSpan(const CDRect& rect, double /*y*/, double& left,
                                 double& right) const
{
    left = rect.left;
    right = rect.right;
}

void CQVShape::GetVerticalSpan(const CDRect& rect, double /*x*/, double& top, double& bottom) const
{
    top = rect.top;
    bottom = rect.bottom;
}

CDSize CQVShape::GetContentInset(bool /*inDevice*/, const CDRect& /*rect*/, double margin,
                                 const CDPoint& /*anchor*/) const
{
    // Insets are returned as negative numbers, a sign the overriding shapes keep.
    return {-margin, -margin};
}

// Rectangle.

void CRectShape::AddOutline(const QRectF& rect, QPainterPath& path, int /*unit*/) const
{
    path.addRect(rect);
}

void CRectShape::Fill(CGraphics& g, const QRectF& rect, const QBrush& brush) const
{
    g.Painter().fillRect(rect, brush);
}

void CRectShape::Draw(CGraphics& g, const QRectF& rect, const QPen& pen, double penWidth) const
{
    QPainter& painter = g.Painter();
    painter.save();
    painter.setPen(pen);
    // Without this drawRect would also fill the interior with the painter's current brush and
    // cover the background.
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(Deflated(rect, penWidth / 2, penWidth / 2));
    painter.restore();
}

int CRectShape::GetNameId() const
{
    return kNameRectangle;
}
int CRectShape::GetIconId() const
{
    return kIconRectangle;
}

// Round rectangle.

double CRoundRectShape::GetCornerRadius() const
{
    return kRoundRectRadius;
}

double CTZNRoundRectShape::GetCornerRadius() const
{
    // Cached on the first read of the screen's resolution, 0 before it.
    return GetFivePixelsInInches();
}

void CRoundRectShape::AddOutline(const QRectF& rect, QPainterPath& path, int unit) const
{
    double p = ShapeLengthInUnit(GetCornerRadius(), unit);
    // The radius is capped at half the shorter side so that neighbouring arcs do not overlap:
    // 0.125 in a box of 1 by 0.1 becomes 0.05.
    p = std::min({p, rect.width() / 2, rect.height() / 2});
    // A radius of 0, which CTZNRoundRectShape can report, or an empty rectangle ends in a plain
    // rectangle instead of degenerate arcs.
    if (!(p > 0)) {
        path.addRect(rect);
        return;
    }
    const double x = rect.x();
    const double y = rect.y();
    const double r = R(rect);
    const double b = B(rect);
    // Qt takes the bounding box of the whole circle for an arc, hence the diameter.
    const double d = 2 * p;
    // Arcs from the left of the top-left corner round clockwise; Qt's angles run the other way.
    const QRectF topLeft(x, y, d, d);
    // Moves to the start of the arc without drawing, so that no line joins it to whatever the path
    // already holds.
    path.arcMoveTo(topLeft, -180);
    path.arcTo(topLeft, -180, -90);
    path.lineTo(r - p, y);
    path.arcTo(QRectF(r - d, y, d, d), -270, -90);
    path.lineTo(r, b - p);
    path.arcTo(QRectF(r - d, b - d, d, d), 0, -90);
    path.lineTo(x + p, b);
    path.arcTo(QRectF(x, b - d, d, d), -90, -90);
    path.closeSubpath();
}

void CRoundRectShape::AddSweepBand(const QRectF& from, const QRectF& to, QPainterPath& path,
                                   int unit) const
{
    // The distance from the rectangle's corner to the arc's 45 degree point along either axis,
    // about 0.037 inches for a radius of 0.125. Deflating by it puts the band's corners on the
    // arcs.
    const double k = ShapeLengthInUnit(GetCornerRadius() * kCornerBandFactor, unit);
    AddRectangleBand(Deflated(from, k, k), Deflated(to, k, k), path);
}

void CRoundRectShape::DrawDeviceOutline(CGraphics& dc, const QRect& rect) const
{
    // The ellipse size is cut to whole pixels before it is halved: 0.125 inches at 96 dpi gives 24
    // and so a radius of 12.
    const int ellipse = static_cast<int>(std::trunc(GetCornerRadius() * GetScreenDpi().y * 2));
    dc.Painter().drawRoundedRect(QRectF(rect), ellipse / 2.0, ellipse / 2.0);
}

namespace {

// How far a corner arc of radius r moves a side in, at the fraction t of the band.
double CornerInset(double r, double t)
{
    // The inset is 0 where the arc meets the straight side and r at the outer edge; t of 0.6 gives
    // 0.2 r. The maximum keeps a rounding error just above 1 from reaching the square root.
    return r * (1 - std::sqrt(std::max(0.0, 1 - t * t)));
}

}  // namespace

void CRoundRectShape::GetHorizontalSpan(const CDRect& rect, double y, double& left,
                                        double& right) const
{
    left = rect.left;
    right = rect.right;
    // The radius is not converted here, so the rectangle and y have to be in inches.
    const double r = GetCornerRadius();
    if (r < kMinSpanRadius) {
        return;
    }
    // Stays negative when y lies outside both corner bands, and the full width is then kept.
    double t = -1;
    if (rect.top <= y && y < rect.top + r) {
        // With r 0.125 and y 0.05 below the top, t is 0.6 and both sides move in by 0.025.
        t = (rect.top + r - y) / r;
    } else if (rect.bottom - r < y && y <= rect.bottom) {
        t = (y - (rect.bottom - r)) / r;
    }
    if (t >= 0) {
        const double inset = CornerInset(r, t);
        left += inset;
        right -= inset;
    }
}

// The counterpart of GetHorizontalSpan, with the corner bands at the left and right and the inset
// applied to top and bottom.
void CRoundRectShape::GetVerticalSpan(const CDRect& rect, double x, double& top,
                                      double& bottom) const
{
    top = rect.top;
    bottom = rect.bottom;
    const double r = GetCornerRadius();
    if (r < kMinSpanRadius) {
        return;
    }
    double t = -1;
    if (rect.left <= x && x < rect.left + r) {
        t = (rect.left + r - x) / r;
    } else if (rect.right - r < x && x <= rect.right) {
        t = (x - (rect.right - r)) / r;
    }
    if (t >= 0) {
        const double inset = CornerInset(r, t);
        top += inset;
        bottom -= inset;
    }
}

CDSize CRoundRectShape::GetContentInset(bool inDevice, const CDRect& /*rect*/, double margin,
                                        const CDPoint& /*anchor*/) const
{
    // Dividing by 2 + sqrt 2 equals multiplying by 1 - 1/sqrt 2, so the content's corner touches
    // the arc at 45 degrees.
    double i = GetCornerRadius() / kCornerContentDivisor;
    if (inDevice) {
        // Only the corner part is scaled to pixels; the margin is added as it stands and must
        // already be in device units.
        i *= GetScreenDpi().y;
    }
    return {-(i + margin), -(i + margin)};
}

void CRoundRectShape::OuterToContent(CDRect& rect, bool /*outerOnly*/) const
{
    const double i = GetCornerRadius() / kCornerContentDivisor;
    Deflate(rect, i, i);
}

void CRoundRectShape::ContentToOuter(CDRect& rect, bool /*outerOnly*/) const
{
    // The inset does not depend on the rectangle's size, so the same amount undoes OuterToContent
    // exactly.
    const double i = GetCornerRadius() / kCornerContentDivisor;
    rect.Inflate(i, i);
}

int CRoundRectShape::GetNameId() const
{
    return kNameRoundRect;
}
int CRoundRectShape::GetIconId() const
{
    return kIconRoundRect;
}

// Octagon.

void COctagonShape::AddOutline(const QRectF& rect, QPainterPath& path, int /*unit*/) const
{
    AddPolygon(path, OctagonPoints(rect));
}

void COctagonShape::Fill(CGraphics& g, const QRectF& rect, const QBrush& brush) const
{
    QPainterPath path;
    AddOutline(rect, path, g.GetPageUnit());
    g.Painter().fillPath(path, brush);
}

void COctagonShape::Draw(CGraphics& g, const QRectF& rect, const QPen& pen, double penWidth) const
{
    QPainterPath path;
    // The corner cut is taken from the deflated rectangle, so it shrinks slightly as the pen gets
    // wider.
    AddOutline(Deflated(rect, penWidth / 2, penWidth / 2), path, g.GetPageUnit());
    StrokePath(g, path, pen);
}

void COctagonShape::DrawDeviceOutline(CGraphics& dc, const QRect& rect) const
{
    // Whole-number division: a shorter side of 50 pixels gives a cut of 12.
    const int c = std::min(rect.width(), rect.height()) / 4;
    const int x = rect.x();
    const int y = rect.y();
    // Added up by hand because QRect::right() and bottom() lie one pixel short of position plus
    // size.
    const int r = rect.x() + rect.width();
    const int b = rect.y() + rect.height();
    const QPoint points[] = {{x + c, y}, {r - c, y}, {r, y + c}, {r, b - c},
                             {r - c, b}, {x + c, b}, {x, b - c}, {x, y + c}};
    dc.Painter().drawPolygon(points, 8);
}

void COctagonShape::AddSweepBand(const QRectF& from, const QRectF& to, QPainterPath& path,
                                 int /*unit*/) const
{
    // Box and shadow may differ in size, so each has its own cut. Deflating vertically alone puts
    // the band's corners on the ends of the upright sides.
    const double cf = std::min(from.width(), from.height()) / 4;
    const double ct = std::min(to.width(), to.height()) / 4;
    AddRectangleBand(Deflated(from, 0, cf), Deflated(to, 0, ct), path);
}

void COctagonShape::GetHorizontalSpan(const CDRect& rect, double y, double& left,
                                      double& right) const
{
    left = rect.left;
    right = rect.right;
    const double c = std::min(rect.Width(), rect.Height()) / 4;
    double inset = 0;
    if (rect.top <= y && y < rect.top + c) {
        inset = rect.top + c - y;
    } else if (rect.bottom - c < y && y <= rect.bottom) {
        inset = y - (rect.bottom - c);
    }
    left += inset;
    right -= inset;
}

void COctagonShape::GetVerticalSpan(const CDRect& rect, double x, double& top, double& bottom) const
{
    top = rect.top;
    bottom = rect.bottom;
    const double c = std::min(rect.Width(), rect.Height()) / 4;
    double inset = 0;
    if (rect.left <= x && x < rect.left + c) {
        inset = rect.left + c - x;
    } else if (rect.right - c < x && x <= rect.right) {
        inset = x - (rect.right - c);
    }
    top += inset;
    bottom -= inset;
}

CDSize COctagonShape::GetContentInset(bool /*inDevice*/, const CDRect& rect, double margin,
                                      const CDPoint& /*anchor*/) const
{
    // An eighth of the shorter side is half the corner cut, which places the content's corner on
    // the middle of the slanted edge.
    const double i = std::min(rect.Width(), rect.Height()) / 8 + margin;
    return {-i, -i};
}

void COctagonShape::OuterToContent(CDRect& rect, bool /*outerOnly*/) const
{
    const double i = std::min(rect.Width(), rect.Height()) / 8;
    Deflate(rect, i, i);
}

void COctagonShape::ContentToOuter(CDRect& rect, bool /*outerOnly*/) const
{
    // A sixth of the content equals an eighth of the outer size: a shorter side of 80 loses 10
    // twice and leaves 60, and 60 / 6 is 10 again.
    const double i = std::min(rect.Width(), rect.Height()) / 6;
    rect.Inflate(i, i);
}

int COctagonShape::GetNameId() const
{
    return kNameOctagon;
}
int COctagonShape::GetIconId() const
{
    return kIconOctagon;
}

// Rhombus.

namespace {

// The four vertices, which are the midpoints of the rectangle's sides, with the centre column and
// height range that LineOutside is tested against.
struct SRhombus {
    QPointF top, left, bottom, right;
    double cx;
    double y0, y1;  // vertical range
};

SRhombus RhombusOf(const QRectF& r)
{
    const double cx = (r.x() + R(r)) / 2;
    const double cy = (r.y() + B(r)) / 2;
    return {{cx, r.y()}, {r.x(), cy}, {cx, B(r)}, {R(r), cy}, cx, r.y(), B(r)};
}

// Whether the line through p and q, taken at x, leaves the vertical range of a rhombus. A line
// without horizontal extent leaves nothing.
bool LineOutside(const QPointF& p, const QPointF& q, double x, const SRhombus& rhombus)
{
    const double dx = q.x() - p.x();
    // Guards the division below against a vertical line.
    if (dx == 0) {
        return false;
    }
    // The height of the line at x, continued beyond p and q where needed.
    const double y = p.y() + (x - p.x()) * (q.y() - p.y()) / dx;
    return y > rhombus.y1 || y < rhombus.y0;
}

}  // namespace

void CRhombusShape::AddOutline(const QRectF& rect, QPainterPath& path, int /*unit*/) const
{
    const SRhombus r = RhombusOf(rect);
    AddPolygon(path, QPolygonF({r.top, r.left, r.bottom, r.right}));
}

void CRhombusShape::AddSweepBand(const QRectF& from, const QRectF& to, QPainterPath& path,
                                 int /*unit*/) const
{
    const SRhombus f = RhombusOf(from);
    const SRhombus t = RhombusOf(to);
    // A move without horizontal extent joins the bottom and top vertices.
    const bool vertical = f.left.x() - t.left.x() == 0;
    const auto outside = [&](const QPointF& p, const QPointF& q, double x, const SRhombus& r) {
        return !vertical && LineOutside(p, q, x, r);
    };
    // The band has to leave from the outermost vertices across the move. If the line joining the
    // two left vertices misses the rhombus at its centre column, the move is steeper than the
    // edges and the left vertex is used, otherwise the bottom one. For 10 by 10 boxes, a move by
    // (2, 8) reaches height 25 at the centre and picks left and right, while (8, 2) reaches 6.25
    // and picks bottom and top.
    const QPointF p0 = outside(f.left, t.left, f.cx, f) ? f.left : f.bottom;
    const QPointF p1 = outside(f.left, t.left, t.cx, t) ? t.left : t.bottom;
    const QPointF p2 = outside(f.right, t.right, t.cx, t) ? t.right : t.top;
    const QPointF p3 = outside(f.right, t.right, f.cx, f) ? f.right : f.top;
    AddPolygon(path, QPolygonF({p0, p1, p2, p3}));
}

CDSize CRhombusShape::GetContentInset(bool /*inDevice*/, const CDRect& rect, double margin,
                                      const CDPoint& /*anchor*/) const
{
    // A quarter off each side leaves a rectangle of half the width and height, with its corners on
    // the middles of the slanted edges.
    return {-(rect.Width() / 4 + margin), -(rect.Height() / 4 + margin)};
}

void CRhombusShape::OuterToContent(CDRect& rect, bool /*outerOnly*/) const
{
    // Both amounts are worked out from the original size before Deflate changes the rectangle.
    Deflate(rect, rect.Width() / 4, rect.Height() / 4);
}

void CRhombusShape::ContentToOuter(CDRect& rect, bool /*outerOnly*/) const
{
    // Half of the content is a quarter of the outer size: 80 shrinks to 40, and 40 grows by 20 on
    // both sides back to 80.
    rect.Inflate(rect.Width() / 2, rect.Height() / 2);
}

int CRhombusShape::GetNameId() const
{
    return kNameRhombus;
}
int CRhombusShape::GetIconId() const
{
    return kIconRhombus;
}

// Comment.

QPolygonF CCommentShape::Outline(const QRectF& rect, int unit, double penWidth)
{
    double a = kCommentPointer;
    if (unit == qvplatform::kUnitPoint) {
        a = kCommentPointerPoints;
    } else if (unit == qvplatform::kUnitPixel) {
        a = kCommentPointerPixels;
    }
    // The pointer is a quarter as wide as its distance from the top: 0.125 inches, the same as
    // kCommentIndent on an inch page.
    const double c = a / 4;
    const double h = penWidth != 0 ? penWidth / 2 : 0;
    const double x = rect.x();
    const double y = rect.y();
    const double r = R(rect);
    const double b = B(rect);
    // The body starts c to the right of the rectangle's edge, and the last three points form the
    // pointer. In inches its base runs from 0.5 to 0.75 below the top and its tip touches the left
    // edge at 0.625, whatever the height of the box.
    return QPolygonF({{x + c + h, y + h},
                      {r - h, y + h},
                      {r - h, b - h},
                      {x + c + h, b - h},
                      {x + c + h, y + a + a / 2},
                      {x + h, y + a + c},
                      {x + c + h, y + a}});
}

void CCommentShape::AddOutline(const QRectF& rect, QPainterPath& path, int unit) const
{
    AddPolygon(path, Outline(rect, unit, 0));
}

void CCommentShape::Fill(CGraphics& g, const QRectF& rect, const QBrush& brush) const
{
    QPainterPath path;
    AddOutline(rect, path, g.GetPageUnit());
    g.Painter().fillPath(path, brush);
}

void CCommentShape::Draw(CGraphics& g, const QRectF& rect, const QPen& pen, double penWidth) const
{
    QPainterPath path;
    // Half the pen width goes into Outline instead of deflating the rectangle, which keeps the
    // pointer at the same height for any pen.
    AddPolygon(path, Outline(rect, g.GetPageUnit(), penWidth));
    StrokePath(g, path, pen);
}

void CCommentShape::DrawDeviceOutline(CGraphics& dc, const QRect& rect) const
{
    // Rounded to whole pixels from the device's own horizontal resolution: 96 dpi gives 48, so the
    // base runs from 48 to 72 and the tip lies at 60.
    const int a = static_cast<int>(std::trunc(dc.GetDpiX() * kCommentPointer + 0.5));
    const int c = a / 4;
    const int h = a / 2;
    const int l = rect.x();
    const int t = rect.y();
    const int r = rect.x() + rect.width();
    const int b = rect.y() + rect.height();
    const QPoint points[] = {{l + c, t},         {r, t},         {r, b},        {l + c, b},
                             {l + c, t + a + h}, {l, t + a + c}, {l + c, t + a}};
    dc.Painter().drawPolygon(points, 7);
}

void CCommentShape::AddSweepBand(const QRectF& from, const QRectF& to, QPainterPath& path,
                                 int /*unit*/) const
{
    // Leaves out the strip that holds the pointer, so the band joins the two bodies.
    const auto indent = [](const QRectF& r) {
        return QRectF(r.x() + kCommentIndent, r.y(), r.width() - kCommentIndent, r.height());
    };
    AddRectangleBand(indent(from), indent(to), path);
}

void CCommentShape::OuterToContent(CDRect& rect, bool /*outerOnly*/) const
{
    // Only the left side has a pointer; ContentToOuter adds the same fixed amount back.
    rect.left += kCommentIndent;
}

void CCommentShape::ContentToOuter(CDRect& rect, bool /*outerOnly*/) const
{
    rect.left -= kCommentIndent;
}

// The kind table.

namespace {

// The shapes hold no state and are built at compile time, so a call finds its shape without
// passing a guard: the measure passes ask for one several times per box.
constinit const CRectShape kRectShape;
constinit const CRoundRectShape kRoundRectShape;
constinit const COctagonShape kOctagonShape;
constinit const CTriangleShape kTriangleShape;
constinit const CCircleShape kCircleShape;
constinit const CTriangleInRectangleShape kTriangleInRectShape;
constinit const CCircleInSquareShape kCircleInSquareShape;
constinit const CCircleInTriangleShape kCircleInTriangleShape;
constinit const CInvTriangleInRectangleShape kInvTriangleInRectShape;
constinit const CCommentShape kCommentShape;
constinit const CRhombusShape kRhombusShape;
constinit const CTZNRoundRectShape kTZNRoundRectShape;

}  // namespace

// The reference is to an object that lives as long as the program, so callers may keep it and must
// not delete it.
const CQVShape& GetShapeByKind(int kind)
{
    switch (kind) {
        case kShapeRoundRect:
            return kRoundRectShape;
        case kShapeOctagon:
            return kOctagonShape;
        case kShapeTriangle:
            return kTriangleShape;
        case kShapeCircle:
            return kCircleShape;
        case kShapeTriangleInRectangle:
            return kTriangleInRectShape;
        case kShapeCircleInSquare:
            return kCircleInSquareShape;
        case kShapeCircleInTriangle:
            return kCircleInTriangleShape;
        case kShapeInvTriangleInRectangle:
            return kInvTriangleInRectShape;
        case kShapeComment:
            return kCommentShape;
        case kShapeRhombus:
            return kRhombusShape;
        case kShapeTZNRoundRect:
            return kTZNRoundRectShape;
        // A plain rectangle also stands in for kinds without a case, so callers get a usable shape
        // for any number.
        default:
            return kRectShape;
    }
}

void AddShapeOutlineByKind(int kind, const QRectF& rect, QPainterPath& path, int unit)
{
    // Adds to what the path already holds, so outlines of several shapes can be gathered in one
    // path.
    GetShapeByKind(kind).AddOutline(rect, path, unit);
}

}  // namespace ywx
