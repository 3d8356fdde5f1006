/*
 * Paints the shadow of one box in one of ten kinds. The constructor settles colours, offset, box
 * and shadow rectangles and the box outline in the page unit of the surface, and Draw then picks
 * the painter for the kind, so both need a surface with the same unit. Most painters build paths
 * from those rectangles and fill them inside a CGraphicsStateScope, which undoes the clip that
 * ExcludeBox sets. The box is left out of the fill when it is unfilled, when the element is dimmed
 * or when the caller asks for it; the two-line kinds handle the box area by themselves.
 */
#include "boxes/style/CQVBoxShadow.h"

#include <QBrush>
#include <QPainter>
#include <QPen>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>

#include "boxes/BoxPaintSupport.h"
#include "boxes/style/CQVBoxStyle.h"
#include "platform/graphics/CGraphics.h"
#include "scene/CQVShape.h"
#include "scene/ChartDrawContext.h"
#include "scene/GdiLineOutput.h"
#include "styles/CBoxStyle.h"
#include "styles/CShadowStyle.h"
#include "styles/ShadowOffset.h"

namespace ywx {

using qvplatform::CGraphics;
using qvplatform::CGraphicsStateScope;

namespace {

// Out of 255, so a ghosted shadow is about 13 percent opaque.
constexpr int kGhostAlpha = 32;
constexpr int kGhostOutputGrey = 160;
// How far inside the box corner the gradient kind starts.
constexpr float kGradientInset = 0.1f;

QPainterPath Outline(int shape, const CDRect& rect, int unit)
{
    QPainterPath path;
    AddShapeOutlineByKind(shape, rect.ToRectF(), path, unit);
    return path;
}

CDRect Moved(const CDRect& rect, double dx, double dy)
{
    CDRect r = rect;
    r.Offset(dx, dy);
    return r;
}

// Moves a value away from zero; zero counts as positive.
double AwayFromZero(double v, double by)
{
    // With by at 0.5, 2 becomes 2.5, -2 becomes -2.5 and 0 becomes 0.5.
    return v < 0 ? v - by : v + by;
}

}  // namespace

CQVBoxShadow::CQVBoxShadow(CGraphics& g, const ChartDrawContext* context, const CBoxStyle& boxStyle,
                           const CShadowStyle& shadow, const CDRect& rect, bool boxUnfilled,
                           bool keepOut)
    : m_boxUnfilled(boxUnfilled), m_keepOut(keepOut), m_shape(boxStyle.shape), m_type(shadow.style)
{
    // The rectangles and the outline stay empty here; Draw does nothing for this kind, so they are
    // not used.
    if (m_type == kBoxShadowNone) {
        return;
    }
    m_boxRect = rect;
    // These two kinds share their painters with kBoxShadowRLine and kBoxShadowRaised; swapping the
    // colours here is what makes them look reversed.
    const bool exchanged = m_type == kBoxShadowSLine || m_type == kBoxShadowSunken;
    m_first = ColourFromRef(exchanged ? shadow.hiliteColor : shadow.shadowColor);
    m_second = ColourFromRef(exchanged ? shadow.shadowColor : shadow.hiliteColor);
    if (context != nullptr && context->dimmed) {
        // Counts a dimmed box as unfilled, so KeepsBoxOut holds and the shadow is not laid under
        // it.
        m_boxUnfilled = true;
        if (IsOutput(context)) {
            // Output gets an opaque grey in place of translucency. Both colours become equal, so
            // two-colour kinds turn flat.
            m_first = m_second = QColor(kGhostOutputGrey, kGhostOutputGrey, kGhostOutputGrey);
        } else {
            m_first.setAlpha(kGhostAlpha);
            m_second.setAlpha(kGhostAlpha);
        }
    }
    m_offset = ShadowOffset(shadow);
    const bool pixels = g.GetPageUnit() == qvplatform::kUnitPixel;
    const bool scaled = context != nullptr && context->hideSelection;
    // The offset is in inches until here: 0.05 inch at 96 dpi becomes 4.8 pixels. The style scale
    // applies only when the page unit is not the pixel.
    if (pixels) {
        m_offset.x *= g.GetDpiX();
        m_offset.y *= g.GetDpiY();
    } else if (scaled) {
        m_offset.x *= context->styleScale.x;
        m_offset.y *= context->styleScale.y;
    }
    // The line kinds start from the middle of the frame. Frame type 3 is 2 points thick, so h is
    // 1/72 inch, or 1.33 pixels at 96 dpi. The box shrinks by h on each side and the offset grows
    // by h, so even a zero offset leaves a visible line.
    if (m_type == kBoxShadowRLine || m_type == kBoxShadowSLine) {
        double h = FrameThicknessOfType(boxStyle.frameStyle) / 2;
        if (pixels) {
            h *= g.GetDpiX();
        } else if (scaled) {
            h *= context->styleScale.x;
        }
        m_offset.x = AwayFromZero(m_offset.x, h);
        m_offset.y = AwayFromZero(m_offset.y, h);
        m_boxRect.Inflate(-h, -h);
    }
    // Has to follow the adjustment above, because both the shadow rectangle and the outline derive
    // from the final m_boxRect.
    m_shadowRect = Moved(m_boxRect, m_offset.x, m_offset.y);
    m_boxOutline = Outline(m_shape, m_boxRect, g.GetPageUnit());
}

void CQVBoxShadow::ExcludeBox(CGraphics& g) const
{
    // The clip stays on the surface until its state is restored, so callers open a
    // CGraphicsStateScope first.
    g.SetClip(m_boxOutline, qvplatform::kClipExclude);
}

void CQVBoxShadow::Draw(CGraphics& g, const ChartDrawContext* context) const
{
    switch (m_type) {
        case kBoxShadowDrop:
            DrawDrop(g);
            return;
        case kBoxShadowCont:
            DrawContinuous(g);
            return;
        case kBoxShadowDiff:
            DrawDiff(g);
            return;
        case kBoxShadowPoint:
            DrawPoint(g, context);
            return;
        case kBoxShadowRLine:
        case kBoxShadowSLine:
            DrawLines(g);
            return;
        case kBoxShadowRaised:
        case kBoxShadowSunken:
            DrawBevel(g, context);
            return;
        case kBoxShadowLine:
            DrawLine(g);
            return;
        case kBoxShadowGradient:
            DrawGradient(g);
            return;
        default:
            return;
    }
}

void CQVBoxShadow::DrawDrop(CGraphics& g) const
{
    const QPainterPath path = Outline(m_shape, m_shadowRect, g.GetPageUnit());
    CGraphicsStateScope scope(g);
    if (KeepsBoxOut()) {
        ExcludeBox(g);
    }
    g.Painter().fillPath(path, m_first);
}

void CQVBoxShadow::DrawContinuous(CGraphics& g) const
{
    const int unit = g.GetPageUnit();
    QPainterPath band;
    GetShapeByKind(m_shape).AddSweepBand(m_boxRect.ToRectF(), m_shadowRect.ToRectF(), band, unit);
    const QPainterPath outline = Outline(m_shape, m_shadowRect, unit);
    CGraphicsStateScope scope(g);
    if (KeepsBoxOut()) {
        ExcludeBox(g);
    }
    g.Painter().fillPath(band, m_first);
    g.Painter().fillPath(outline, m_first);
}

void CQVBoxShadow::DrawDiff(CGraphics& g) const
{
    const int unit = g.GetPageUnit();
    // Limits the shift to half the box width: a box 2 wide with an offset of 3 uses 1. The sign of
    // the horizontal offset is dropped while the vertical one keeps its direction, so this kind
    // does not use m_shadowRect.
    const double x = std::min(std::fabs(m_offset.x), m_boxRect.Width() / 2);
    const CDRect shadow = Moved(m_boxRect, -x, m_offset.y);
    const CQVShape& shape = GetShapeByKind(m_shape);
    QPainterPath a;
    QPainterPath b;
    shape.AddNarrowSweepBand(m_boxRect.ToRectF(), shadow.ToRectF(), a, unit);
    shape.AddNarrowShadowOutline(m_boxRect.ToRectF(), shadow.ToRectF(), b, unit);
    CGraphicsStateScope scope(g);
    if (KeepsBoxOut()) {
        ExcludeBox(g);
    }
    g.Painter().fillPath(b, m_first);
    g.Painter().fillPath(a, m_first);
}

void CQVBoxShadow::DrawPoint(CGraphics& g, const ChartDrawContext* context) const
{
    const int unit = g.GetPageUnit();
    const double x = std::fabs(m_offset.x);
    CDRect shadow = m_boxRect;
    // Widens the rectangle on both sides whatever the sign of the offset: a box 2 wide with an
    // offset of -0.25 gets a shadow 2.5 wide.
    shadow.InflateRect(x, 0, x, 0);
    shadow.Offset(0, m_offset.y);
    const CQVShape& shape = GetShapeByKind(m_shape);
    QPainterPath a;
    QPainterPath b;
    shape.AddWideSweepBand(m_boxRect.ToRectF(), shadow.ToRectF(), a, unit);
    shape.AddWideShadowOutline(m_boxRect.ToRectF(), shadow.ToRectF(), b, unit);
    CGraphicsStateScope scope(g);
    if (KeepsBoxOut()) {
        ExcludeBox(g);
    }
    if (context != nullptr && context->offScreen) {
        g.Painter().fillPath(b, m_first);
        // Clipping out b before filling a keeps the overlap from being painted twice, as the union
        // below does for the other surfaces.
        g.SetClip(b, qvplatform::kClipExclude);
        g.Painter().fillPath(a, m_first);
        return;
    }
    // One fill of the union, so a translucent colour is not laid twice where the two overlap.
    g.Painter().fillPath(b.united(a), m_first);
}

// Lays two shadows in opposite directions, one in each colour, and then paints strips inside the
// box. The box is excluded from the first step regardless of KeepsBoxOut.
void CQVBoxShadow::DrawLines(CGraphics& g) const
{
    const int unit = g.GetPageUnit();
    const CQVShape& shape = GetShapeByKind(m_shape);
    const CDRect second = Moved(m_boxRect, -m_offset.x, -m_offset.y);
    QPainterPath a1;
    QPainterPath a2;
    shape.AddSweepBand(m_boxRect.ToRectF(), m_shadowRect.ToRectF(), a1, unit);
    shape.AddSweepBand(m_boxRect.ToRectF(), second.ToRectF(), a2, unit);
    const QPainterPath b1 = Outline(m_shape, m_shadowRect, unit);
    const QPainterPath b2 = Outline(m_shape, second, unit);
    {
        CGraphicsStateScope scope(g);
        ExcludeBox(g);
        g.Painter().fillPath(a1, m_first);
        g.Painter().fillPath(b1, m_first);
        g.Painter().fillPath(a2, m_second);
        g.Painter().fillPath(b2, m_second);
    }
    {
        // Fills what the shifted outline leaves bare inside the box. For a rectangle from 0 to 10
        // and an offset of 1, b1 covers 1 to 11, which leaves a strip from 0 to 1 on the left and
        // top; b2 covers -1 to 9 and leaves 9 to 10 on the right and bottom.
        CGraphicsStateScope scope(g);
        g.SetClip(b1, qvplatform::kClipExclude);
        g.Painter().fillPath(m_boxOutline, m_first);
    }
    // A fresh scope, since the exclusion of b1 must be gone before b2 is cut out. Where the strips
    // meet, the second colour lies on top.
    CGraphicsStateScope scope(g);
    g.SetClip(b2, qvplatform::kClipExclude);
    g.Painter().fillPath(m_boxOutline, m_second);
}

// Splits the enlarged outline along a diagonal and gives the first colour to the half the offset
// points to. With both offsets positive that is the lower right half; with x negative and y
// positive it is the lower left one.
void CQVBoxShadow::DrawBevel(CGraphics& g, const ChartDrawContext* context) const
{
    const int unit = g.GetPageUnit();
    CDRect grown = m_boxRect;
    grown.Inflate(std::fabs(m_offset.x), std::fabs(m_offset.y));
    const QPainterPath outline = Outline(m_shape, grown, unit);
    const QPointF tl(grown.left, grown.top);
    const QPointF tr(grown.right, grown.top);
    const QPointF bl(grown.left, grown.bottom);
    const QPointF br(grown.right, grown.bottom);
    const bool right = m_offset.x >= 0;
    const bool down = m_offset.y >= 0;
    QPolygonF rightTriangle;
    QPolygonF leftTriangle;
    bool rightIsFirst = right;
    if (right == down) {
        // Diagonal from bottom-left to top-right.
        rightTriangle << bl << br << tr;
        leftTriangle << bl << tl << tr;
    } else {
        // Diagonal from top-left to bottom-right.
        rightTriangle << tl << tr << br;
        leftTriangle << tl << bl << br;
    }
    const auto paint = [&](const QPolygonF& triangle, const QColor& colour) {
        QPainterPath path;
        path.addPolygon(triangle);
        path.closeSubpath();
        CGraphicsStateScope scope(g);
        if (KeepsBoxOut()) {
            ExcludeBox(g);
        }
        if (context != nullptr && context->offScreen) {
            // Clipping to the outline bounds the triangle here, in place of the path intersection
            // used below.
            g.SetClip(outline, qvplatform::kClipIntersect);
            g.Painter().fillPath(path, colour);
            return;
        }
        g.Painter().fillPath(outline.intersected(path), colour);
    };
    paint(rightTriangle, rightIsFirst ? m_first : m_second);
    paint(leftTriangle, rightIsFirst ? m_second : m_first);
}

void CQVBoxShadow::DrawLine(CGraphics& g) const
{
    QPen pen(m_first);
    // A cosmetic pen of width 0 stays one device pixel wide under any scaling.
    pen.setWidthF(0);
    pen.setCosmetic(true);
    GetShapeByKind(m_shape).Draw(g, m_shadowRect.ToRectF(), pen, 0);
}

// A zero offset counts as falling right and down. For a box ending at 3 and 2 with positive
// offsets the centre is 2.9, 1.9.
QPointF CQVBoxShadow::GradientCentre() const
{
    const double x =
        m_offset.x >= 0 ? m_boxRect.right - kGradientInset : m_boxRect.left + kGradientInset;
    const double y =
        m_offset.y >= 0 ? m_boxRect.bottom - kGradientInset : m_boxRect.top + kGradientInset;
    return {x, y};
}

void CQVBoxShadow::DrawGradient(CGraphics& g) const
{
    const QPainterPath outline = Outline(m_shape, m_shadowRect, g.GetPageUnit());
    const QPointF centre = GradientCentre();
    // A radial gradient from the centre out to the outline's farthest corner stands in for the
    // path gradient: the centre colour fades to the surround colour at the outline.
    const QRectF bounds = outline.boundingRect();
    double radius = 0;
    for (const QPointF& corner :
         {bounds.topLeft(), bounds.topRight(), bounds.bottomLeft(), bounds.bottomRight()}) {
        // Measures to the corners of the bounding rectangle: from 0, 0 with bounds 4 by 3 the
        // radius is 5.
        radius = std::max(radius, std::hypot(corner.x() - centre.x(), corner.y() - centre.y()));
    }
    // An outline collapsed to the centre point would give radius 0, so a tiny positive one
    // replaces it.
    QRadialGradient gradient(centre, radius > 0 ? radius : 1e-6);
    gradient.setColorAt(0, m_first);
    gradient.setColorAt(1, m_second);
    CGraphicsStateScope scope(g);
    if (KeepsBoxOut()) {
        ExcludeBox(g);
    }
    g.Painter().fillPath(outline, QBrush(gradient));
}

}  // namespace ywx
