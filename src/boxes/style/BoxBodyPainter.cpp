/*
 * Paints the body of a box: background, frame and shadow, and also borders given side by side or
 * as separate pieces. CQVBoxStyle::Draw settles which parts apply, deals with tiny boxes and the
 * shadow pass, and fixes the order of fill, shadow and frame. DrawBoxBackgroundAndFrame then fills
 * and strokes, passing dashed frames for off-screen output to a routine that works in device
 * pixels. Line widths travel as SFrameWidths and must be in the surface's page unit, inches or
 * points. Clip and page changes are made inside a CGraphicsStateScope.
 */
#include "boxes/style/BoxBodyPainter.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>
#include <algorithm>
#include <cmath>

#include "boxes/BoxPaintSupport.h"
#include "boxes/CQVBox.h"
#include "boxes/style/CQVBoxShadow.h"
#include "boxes/style/CQVBoxStyle.h"
#include "platform/graphics/CGraphics.h"
#include "scene/BackgroundFill.h"
#include "scene/CQVChart.h"
#include "scene/CQVShape.h"
#include "scene/ChartDrawContext.h"
#include "scene/GdiLineOutput.h"
#include "styles/CShadowStyle.h"
#include "styles/IPUPicture.h"
#include "styles/Win32Values.h"

namespace ywx {

using qvplatform::CGraphics;
using qvplatform::CGraphicsStateScope;

namespace {

constexpr double kPointsPerInch = 72.0;
[[maybe_unused]] constexpr double kTinyLimit = 0.1;
constexpr int kGhostAlpha = 32;
constexpr int kGhostOutputGrey = 170;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBackgroundKindMask = 0x3F;
// A side border whose style lacks a field is shown as a hatched line this many points wide.
constexpr double kIncompleteBorderPoints = 4.0;
const QColor kIncompleteBorderBack(192, 192, 192);
constexpr uint32_t kSideBorderFields =
    CBoxStyle::kMaskFrameStyle | CBoxStyle::kMaskLineColor | CBoxStyle::kMaskLineStyle;

bool IsPrinting(const ChartDrawContext* context)
{
    return context != nullptr && context->offScreen;
}

bool IsDashedPattern(uint32_t pattern)
{
    return pattern == kPenDashed || pattern == kPenDotted;
}

QPen MakePen(const QColor& colour, double width, uint32_t pattern, int join)
{
    QPen pen(colour);
    pen.setWidthF(width);
    pen.setJoinStyle(join == kShapeJoinRound ? Qt::RoundJoin : Qt::MiterJoin);
    pen.setCapStyle(Qt::FlatCap);
    // Qt measures dash lengths in pen widths, so one pattern serves every width and page unit.
    // Flat caps keep the dashes from growing into the gaps; with square caps a 1-on, 1-off pattern
    // would close up.
    const QVector<qreal> dashes = FrameDashPattern(pattern);
    if (!dashes.isEmpty()) {
        pen.setDashPattern(dashes);
    }
    return pen;
}

QRectF Deflated(const QRectF& r, double d)
{
    return r.adjusted(d, d, -d, -d);
}

// Strokes the outline of a shape inside the rectangle; a double frame is two strokes, the outer
// line along the edge and the inner line further in, with the gap between.
void StrokeFrame(CGraphics& g, const CQVShape& shape, const QRectF& rect, const QColor& colour,
                 uint32_t pattern, int join, const SFrameWidths& w)
{
    if (!w.IsCompound()) {
        shape.Draw(g, rect, MakePen(colour, w.total, pattern, join), w.total);
        return;
    }
    shape.Draw(g, rect, MakePen(colour, w.outer, pattern, join), w.outer);
    // With outer 1, inner 1 and total 4, the second rectangle lies 4 - 1 = 3 further in, so the
    // inner line takes the last unit of the frame's width and the gap of 2 stays open.
    shape.Draw(g, Deflated(rect, w.total - w.inner), MakePen(colour, w.inner, pattern, join),
               w.inner);
}

SFrameWidths Scaled(SFrameWidths w, double f)
{
    w.total *= f;
    w.outer *= f;
    w.inner *= f;
    return w;
}

// The frame widths in the surface's page unit: inches on an inch page, else the point table.
SFrameWidths PageWidths(const CGraphics& g, int32_t frameType)
{
    // The table is in points, so an inch page divides by 72: a frame 4 points wide becomes about
    // 0.056. Skipping this on an inch page would make it 4 inches wide.
    const SFrameWidths points = FrameWidthsInPoints(frameType);
    return g.GetPageUnit() == qvplatform::kUnitInch ? Scaled(points, 1 / kPointsPerInch) : points;
}

// Offsets an axis-parallel polyline sideways by d (positive: to the right of the direction of
// travel, which is inside for a clockwise run of sides).
QPolygonF OffsetPolyline(const QPolygonF& points, double d)
{
    QPolygonF out;
    const int n = static_cast<int>(points.size());
    // Turns a segment's direction by a quarter to get its unit normal. With y pointing down, a top
    // side running right gives (0, 1), which points into the box. A segment of no length gives a
    // zero shift instead of dividing by zero.
    const auto normal = [&](int i) {
        const QPointF v = points[i + 1] - points[i];
        const double len = std::hypot(v.x(), v.y());
        return len > 0 ? QPointF(-v.y() / len, v.x() / len) : QPointF();
    };
    for (int i = 0; i < n; ++i) {
        QPointF shift;
        if (i > 0) {
            shift += normal(i - 1);
        }
        if (i + 1 < n) {
            shift += normal(i);
        }
        // An inner point gets the normals of both its segments. At a right-angled corner their
        // sum, such as (1, 1) at the top left, moves the point by d along each axis and so onto
        // the offset corner. This holds only for right angles: on a straight continuation the
        // shift would be doubled.
        out << points[i] + shift * d;
    }
    return out;
}

void StrokePolyline(CGraphics& g, const QPolygonF& points, const QColor& colour, uint32_t pattern,
                    const SFrameWidths& w)
{
    QPainter& painter = g.Painter();
    painter.setBrush(Qt::NoBrush);
    if (!w.IsCompound()) {
        painter.setPen(MakePen(colour, w.total, pattern, kShapeJoinMiter));
        painter.drawPolyline(points);
        return;
    }
    painter.setPen(MakePen(colour, w.outer, pattern, kShapeJoinMiter));
    // The double line straddles the given points. With outer 1, inner 1 and total 4 the centre
    // lines lie at -1.5 and +1.5, so the strokes cover -2 to -1 and 1 to 2, with the gap of 2
    // between them. Negative offsets are the outside of a clockwise run.
    painter.drawPolyline(OffsetPolyline(points, -w.total / 2 + w.outer / 2));
    painter.setPen(MakePen(colour, w.inner, pattern, kShapeJoinMiter));
    painter.drawPolyline(OffsetPolyline(points, w.total / 2 - w.inner / 2));
}

// A side whose style lacks a field: a hatched line 4 points wide, drawn in device pixels so that
// the hatch keeps its pixel pattern.
void DrawIncompleteSide(CGraphics& g, const QPointF& from, const QPointF& to)
{
    // The ends must be mapped to device pixels before the page unit and transform are reset, since
    // the mapping depends on both. The pen width is converted by hand for the same reason: 4
    // points at 96 dpi are about 5.3 pixels.
    const QTransform toDevice = g.GetDeviceTransform();
    const QPointF a = toDevice.map(from);
    const QPointF b = toDevice.map(to);
    CGraphicsStateScope scope(g);
    g.SetPageUnit(qvplatform::kUnitPixel);
    g.SetPageScale(1);
    g.ResetTransform();
    QPainter& painter = g.Painter();
    QPen pen(QBrush(Qt::black, Qt::DiagCrossPattern),
             kIncompleteBorderPoints * g.GetDpiX() / kPointsPerInch);
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    painter.setBackground(kIncompleteBorderBack);
    // Opaque mode paints the spaces of the hatch in the grey background colour; otherwise whatever
    // lies beneath would show through.
    painter.setBackgroundMode(Qt::OpaqueMode);
    painter.drawLine(a, b);
}

}  // namespace

std::array<double, 4> SFrameWidths::CompoundPositions() const
{
    // Avoids dividing by a zero total, and the negated test also catches NaN. For outer 1, inner 1
    // and total 4 the positions are 0, 0.25, 0.75 and 1, the start and end of each line as
    // fractions of the whole width.
    if (!(total > 0)) {
        return {0, 0, 1, 1};
    }
    return {0, outer / total, (total - inner) / total, 1};
}

SFrameWidths FrameWidthsOf(const CQVBoxStyle& style)
{
    if (style.IsHairlineFrame()) {
        return {};
    }
    return {style.GetFrameThickness(), style.GetOuterLineWidth(), style.GetInnerLineWidth()};
}

SFrameWidths FrameWidthsInPoints(int32_t frameType)
{
    int32_t outer = 0;
    int32_t inner = 0;
    GetFrameLineWidths(frameType, outer, inner);
    SFrameWidths w;
    w.outer = outer;
    w.inner = inner;
    // The gap of 2 points exists only when there is an inner line: 1 and 1 give a total of 4,
    // while a single line of 3 stays 3.
    w.total = outer + inner + (inner > 0 ? 2 : 0);
    return w;
}

QColor FramePenColour(COLORREF colour, const ChartDrawContext* context)
{
    QColor c = ColourFromRef(colour);
    // Without a context the colour is used as it is. A dimmed box loses its own colour on output,
    // where it becomes opaque grey, but keeps it on screen at an alpha of 32 out of 255.
    if (context == nullptr || !context->dimmed) {
        return c;
    }
    if (IsOutput(context)) {
        return QColor(kGhostOutputGrey, kGhostOutputGrey, kGhostOutputGrey);
    }
    c.setAlpha(kGhostAlpha);
    return c;
}

QVector<qreal> FrameDashPattern(uint32_t linePattern)
{
    switch (linePattern) {
        case kPenDashed:
            return {3, 1};
        case kPenDotted:
            return {1, 1};
        default:
            return {};
    }
}

bool IsShadowDrawnAfterFill(const CShadowStyle* style)
{
    return style != nullptr && (style->style == kBoxShadowRLine || style->style == kBoxShadowSLine);
}

double CornerCutSize(double width, double height)
{
    return std::min(width, height) / 4;
}

float CornerCutSize(float width, float height)
{
    return std::min(width, height) / 4;
}

int CornerCutSize(int width, int height)
{
    // Integer division drops the remainder, so a box of 10 by 7 gets a cut of 1 where the
    // floating-point overloads give 1.75. A shorter side below 4 gives no cut at all.
    return std::min(width, height) / 4;
}

void CQVBoxStyle::FillTiny(CGraphics& g, const CDRect& rect, bool useLineColour) const
{
    const COLORREF colour = useLineColour ? lineColor : background.color;
    g.Painter().fillRect(rect.ToRectF(), ColourFromRef(colour));
}

void CQVBoxStyle::Draw(CGraphics& g, ChartDrawContext* context, const CDRect& rect, bool keepEmpty,
                       bool keepOut) const
{
    // The two switches are independent of what there is to paint. With shapeAndShadow at 0 the
    // frame is suppressed unless frameOnly is set, and frameOnly in turn rules out the fill.
    const bool fillEnabled = frameOnly == 0 && parts != kPartsFrameOnly && fill != 0;
    const bool frameEnabled = frameStyle != kFrameNone && (shapeAndShadow != 0 || frameOnly != 0) &&
                              parts != kPartsFillOnly;
    const uint32_t kind = background.kind & kBackgroundKindMask;
    bool noFill = background.kind == CBackgroundValue::kNone;
    if (kind == CBackgroundValue::kPicture) {
        auto* picture = dynamic_cast<ywxpu::IPUPicture*>(background.picture.Get());
        // A picture background whose picture is missing or has no image counts as no fill, so it
        // takes the same path as a box without background.
        noFill = noFill || picture == nullptr || picture->GetImage() == nullptr;
    }
    const bool output = IsOutput(context);
    const bool shadowPass = context != nullptr && context->IsShadowPass();
    // Only screen drawing takes the shortcut; output draws even the smallest box in full. The line
    // colour stands in when there is no plain background colour to use, and a shadow pass leaves a
    // tiny box without a shadow.
    if (context != nullptr && context->IsTooSmall(rect) && !output) {
        if (!shadowPass) {
            FillTiny(g, rect, noFill || kind != CBackgroundValue::kSimpleColor);
        }
        return;
    }
    const int32_t shadowType = CShadowStyle::style;
    const bool afterFill = IsShadowDrawnAfterFill(this);
    // The shadow treats a box without fill as filled when asked to.
    const bool shadowNoFill = shadowWithoutFill != 0 ? false : noFill;
    const auto drawShadow = [&] {
        CQVBoxShadow shadow(g, context, *this, *this, rect, shadowNoFill, keepOut);
        shadow.Draw(g, context);
    };
    // A shadow pass paints nothing but the shadow. The kinds that belong on top of the fill are
    // skipped here and drawn in the body pass instead, so they are not painted twice. A box with
    // neither a fill that counts nor a frame casts none.
    if (shadowPass) {
        if (afterFill || shadowType == kShadowNone) {
            return;
        }
        if (shapeAndShadow != 0 && ((fillEnabled && !shadowNoFill) || frameStyle != kFrameNone)) {
            drawShadow();
        }
        return;
    }
    // The substitutions go into a copy because the style is const and the shadow is still built
    // from the unchanged one.
    CQVBoxStyle painted(*this);
    if (shapeAndShadow == 0) {
        painted.shape = kShapeRect;
    }
    // Unless the caller wants the box left empty, a missing background is painted white, and from
    // here on the box counts as filled.
    if (noFill && !keepEmpty) {
        painted.background.kind = CBackgroundValue::kSimpleColor;
        painted.background.color = kWhite;
        noFill = false;
    }
    // The area is what the background is laid out over, while rect remains the part that is
    // painted. Flags of 0 use the chart's page rectangle unless the context keeps the target
    // rectangle, box alignment uses the anchor's rectangle, and anything else stays with the box
    // itself.
    CDRect area = rect;
    if (painted.background.flags == 0 && GetOwnerChart() != nullptr) {
        if (context == nullptr || !context->useTargetRect) {
            GetOwnerChart()->GetPageRect(area, 0);
        }
    } else if (painted.background.flags == CBackgroundValue::kFlagBoxAligned &&
               backgroundAnchor != nullptr) {
        backgroundAnchor->GetRect(area);
    }
    if (afterFill) {
        // Fill, shadow and frame are separate steps here, so that the shadow lines lie over the
        // fill but under the frame. Drawing fill and frame in one call would put the shadow over
        // the frame.
        DrawBoxBackgroundAndFrame(g, painted, area, rect, fillEnabled, false, context);
        if (shapeAndShadow != 0 && frameOnly == 0 &&
            (!noFill || shadowWithoutFill != 0 || frameStyle != kFrameNone)) {
            drawShadow();
        }
        DrawBoxBackgroundAndFrame(g, painted, area, rect, false, frameEnabled, context);
        return;
    }
    DrawBoxBackgroundAndFrame(g, painted, area, rect, fillEnabled, frameEnabled, context);
}

void DrawBoxBackgroundAndFrame(CGraphics& g, const CQVBoxStyle& style, const CDRect& area,
                               const CDRect& shapeRect, bool fill, bool frame,
                               ChartDrawContext* context)
{
    const bool drawFrame = frame && style.frameStyle != CBoxStyle::kFrameNone;
    SFrameWidths widths;
    if (drawFrame) {
        // Inch pages take the widths from the style, other pages from the point table. A hairline
        // frame keeps the default widths on both, and the context's scale applies only to inch
        // pages.
        if (g.GetPageUnit() == qvplatform::kUnitInch) {
            widths = FrameWidthsOf(style);
            if (context != nullptr && context->hideSelection) {
                widths = Scaled(widths, context->styleScale.x);
            }
        } else if (!style.IsHairlineFrame()) {
            widths = FrameWidthsInPoints(style.frameStyle);
        }
    }
    const CQVShape& shape = GetShapeByKind(style.shape);
    QRectF rect = shapeRect.ToRectF();
    if (style.background.kind != CBackgroundValue::kNone && fill) {
        // The fill stops at the middle of the outer line, so an outer width of 2 insets it by 1.
        // It therefore reaches under the line without a seam and does not show outside it. Without
        // a frame it covers the whole rectangle.
        const double inset = drawFrame ? widths.outer / 2 : 0.0;
        const QRectF inner = Deflated(rect, inset);
        CGraphicsStateScope scope(g);
        const bool pictureOnRound =
            style.shape == kShapeTZNRoundRect &&
            (style.background.kind & kBackgroundKindMask) == CBackgroundValue::kPicture;
        // The outline clip gives the fill the shape of the box, as the target handed to the
        // background is only a rectangle. A picture on this one round shape is painted without
        // that clip.
        if (!pictureOnRound) {
            QPainterPath outline;
            shape.AddOutline(inner, outline, g.GetPageUnit());
            g.SetClip(outline, qvplatform::kClipIntersect);
        }
        const CDRect target(inner.left(), inner.top(), inner.right(), inner.bottom());
        FillBackground(g, style.background, area, target, context);
    }
    if (!drawFrame) {
        return;
    }
    const QColor colour = FramePenColour(style.lineColor, context);
    const bool printing = IsPrinting(context);
    // Shapes that lack a device outline fall through to the ordinary stroke, dashed or not.
    if (printing && IsDashedPattern(style.lineStyle) && shape.HasDeviceOutline()) {
        DrawDashedFrameWithDeviceContext(g, context, style, shapeRect, widths);
        return;
    }
    CGraphicsStateScope scope(g);
    if (printing && style.shape == kShapeRectangleAlt && context->overview) {
        g.SetClip(rect, qvplatform::kClipIntersect);
    }
    const int smoothing = g.GetSmoothingMode();
    g.SetSmoothingMode(qvplatform::kSmoothingHighQuality);
    StrokeFrame(g, shape, rect, colour, style.lineStyle, shape.GetLineJoin(), widths);
    g.SetSmoothingMode(smoothing);
}

void DrawFrameAlongPath(CGraphics& g, const CQVBoxStyle& style, const QPainterPath& path)
{
    if (style.frameStyle == CBoxStyle::kFrameNone) {
        return;
    }
    const SFrameWidths w = FrameWidthsOf(style);
    const QColor colour = ColourFromRef(style.lineColor);
    const int join = GetShapeByKind(style.shape).GetLineJoin();
    CGraphicsStateScope scope(g);
    g.SetSmoothingMode(qvplatform::kSmoothingHighQuality);
    QPainter& painter = g.Painter();
    painter.setBrush(Qt::NoBrush);
    if (!w.IsCompound()) {
        painter.setPen(MakePen(colour, w.total, style.lineStyle, join));
        painter.drawPath(path);
        return;
    }
    // A path has no known inside: the two lines lie either side of a gap centred on it.
    QPainterPathStroker stroker(MakePen(colour, w.total, style.lineStyle, join));
    QPainterPath band = stroker.createStroke(path);
    // Subtracting a stroke as wide as the gap splits the band into two equal lines: outer 1, inner
    // 1 and total 4 leave 1 on each side. Since the gap is centred, widths of 3 and 1 with a total
    // of 6 come out as 2 and 2.
    const double gap = w.total - w.outer - w.inner;
    if (gap > 0) {
        stroker.setWidth(gap);
        band = band.subtracted(stroker.createStroke(path));
    }
    painter.fillPath(band, colour);
}

void DrawDashedFrameWithDeviceContext(CGraphics& g, ChartDrawContext* context,
                                      const CQVBoxStyle& style, const CDRect& rect,
                                      const SFrameWidths& widths)
{
    CDRect r = rect;
    // A pen is centred on its path, so moving in by half the outer width keeps the outer line
    // inside the frame rectangle.
    r.Inflate(-widths.outer / 2, -widths.outer / 2);
    const QTransform toDevice = g.GetDeviceTransform();
    const bool useClipBounds = context != nullptr && context->clipToGraphics;
    // The clip bounds and the rectangle are mapped to pixels while the page transform is still in
    // place; after the reset below the same calls would give other results.
    const QRectF clip = useClipBounds ? toDevice.mapRect(g.GetClipBounds()) : QRectF();
    const double res = g.GetDpiX();
    const QRectF device = toDevice.mapRect(r.ToRectF());
    // Adding 0.5 before the cast rounds non-negative coordinates to the nearest pixel, so 10.6
    // becomes 11. The right and bottom edges take one pixel more: 20.4 becomes 21.
    QRect pixels(
        QPoint(static_cast<int>(device.left() + 0.5), static_cast<int>(device.top() + 0.5)),
        QPoint(static_cast<int>(device.right() + 0.5) + 1,
               static_cast<int>(device.bottom() + 0.5) + 1));
    CGraphicsStateScope scope(g);
    g.SetPageUnit(qvplatform::kUnitPixel);
    g.SetPageScale(1);
    g.ResetTransform();
    if (useClipBounds) {
        g.SetClip(clip, qvplatform::kClipIntersect);
    }
    const bool hairline = context != nullptr && context->hairlines;
    const QColor colour = FramePenColour(style.lineColor, context);
    const CQVShape& shape = GetShapeByKind(style.shape);
    QPainter& painter = g.Painter();
    painter.setBrush(Qt::NoBrush);
    const auto drawWith = [&](double width) {
        // A width of 0 is Qt's cosmetic pen, one pixel wide whatever the transform.
        QPen pen = MakePen(colour, hairline ? 0.0 : width, style.lineStyle, kShapeJoinMiter);
        painter.setPen(pen);
        if (useClipBounds) {
            // The clip grows by the pen width rounded up, so the half of the stroke outside the
            // outline is not cut off. Clips intersect within this scope, so the outer line has to
            // be drawn before the smaller inner one.
            const int grow = static_cast<int>(std::ceil(width));
            g.SetClip(QRectF(pixels.adjusted(-grow, -grow, grow, grow)),
                      qvplatform::kClipIntersect);
        }
        shape.DrawDeviceOutline(g, pixels);
    };
    // Widths are multiplied by dots per inch, so they have to arrive in inches. An outer line of
    // 8.3 pixels is drawn as 8, and one of 0.4 still gets a full pixel.
    drawWith(std::max(1.0, std::trunc(widths.outer * res)));
    if (widths.inner * res > 1e-6) {
        // The distance between the two centre lines is the total less half of each line: 34 pixels
        // in total with lines of 8 and 8 give 34 - 8 = 26. It is at least 1, so the inner line
        // never lands on the outer one.
        const int v = std::max(
            1, static_cast<int>(
                   std::trunc(widths.total * res - (widths.inner * res + widths.outer * res) / 2)));
        pixels.adjust(v, v, -v, -v);
        drawWith(std::max(1.0, std::trunc(widths.inner * res)));
    }
}

void DrawSideBorders(CGraphics& g, const CDRect& rect, const CBoxStyle* left, const CBoxStyle* top,
                     const CBoxStyle* right, const CBoxStyle* bottom, ChartDrawContext* context)
{
    const CBoxStyle* sides[4] = {left, top, right, bottom};
    CDRect r = rect;
    for (int i = 0; i < 4; ++i) {
        if (sides[i] == nullptr || !IsDoubleFrameType(sides[i]->frameStyle)) {
            continue;
        }
        // A side with a double frame moves in by half its inner inset, and only that side's edge
        // moves. The corners below are taken from the adjusted rectangle, so neighbouring sides
        // still meet.
        const double d = InnerFrameInsetOfType(sides[i]->frameStyle) / 2;
        switch (i) {
            case 0:
                r.left += d;
                break;
            case 1:
                r.top += d;
                break;
            case 2:
                r.right -= d;
                break;
            default:
                r.bottom -= d;
                break;
        }
    }
    // Side ends, clockwise: left runs up, top right, right down, bottom left.
    const QPointF tl(r.left, r.top);
    const QPointF tr(r.right, r.top);
    const QPointF br(r.right, r.bottom);
    const QPointF bl(r.left, r.bottom);
    const QPointF starts[4] = {bl, tl, tr, br};
    const QPointF ends[4] = {tl, tr, br, bl};
    const auto drawable = [&](int i) {
        const CBoxStyle* s = sides[i];
        return s != nullptr && s->frameStyle != CBoxStyle::kFrameNone && s->lineColor != kNoColor;
    };
    bool drawn[4] = {false, false, false, false};
    int i = 0;
    while (i < 4) {
        if (!drawable(i)) {
            ++i;
            continue;
        }
        const CBoxStyle& style = *sides[i];
        // Neighbouring sides of equal style are joined into one polyline, so their corners are
        // mitred instead of being left as two butted ends. If left, top and right match and the
        // bottom differs, the first run has a count of 3 and the bottom is drawn alone from index
        // 3.
        int count = 1;
        while (count < 4) {
            const int next = (i + count) % 4;
            // The run may go on past the bottom to the left side, if that was not drawn.
            if (next < i && drawn[next]) {
                break;
            }
            if (!drawable(next) || !sides[next]->IsEqual(style)) {
                break;
            }
            ++count;
        }
        for (int k = 0; k < count; ++k) {
            drawn[(i + k) % 4] = true;
        }
        // All three fields must be present for a normal line. As the sides of a run have equal
        // styles, the first one's mask decides for the whole run.
        if ((style.mask & kSideBorderFields) != kSideBorderFields) {
            for (int k = 0; k < count; ++k) {
                const int s = (i + k) % 4;
                DrawIncompleteSide(g, starts[s], ends[s]);
            }
            i += count;
            continue;
        }
        const SFrameWidths w = PageWidths(g, style.frameStyle);
        const QColor colour = FramePenColour(style.lineColor, context);
        CGraphicsStateScope scope(g);
        const int smoothing = g.GetSmoothingMode();
        g.SetSmoothingMode(qvplatform::kSmoothingHighQuality);
        if (i == 0 && count == 4) {
            QPolygonF closed;
            closed << bl << tl << tr << br << bl;
            StrokePolyline(g, closed, colour, style.lineStyle, w);
        } else {
            // The run holds one point more than it has sides: starting at the top with a count of
            // 2 gives top left, top right and bottom right.
            QPolygonF run;
            run << starts[i];
            for (int k = 0; k < count; ++k) {
                run << ends[(i + k) % 4];
            }
            StrokePolyline(g, run, colour, style.lineStyle, w);
        }
        g.SetSmoothingMode(smoothing);
        i += count;
    }
}

void DrawExtendedBorders(CGraphics& g, ChartDrawContext* context, const CQVBox& box,
                         const CExtBorderList& borders)
{
    if (borders.empty()) {
        return;
    }
    const CQVBoxStyle boxStyle = CQVBoxStyle::ConstructForBox(box, false);
    CDRect boxRect;
    box.GetLayoutFrameRect(boxRect, false);
    const bool inch = g.GetPageUnit() == qvplatform::kUnitInch;
    // The style's thickness is in inches, so it is multiplied by 72 when the page is not in
    // inches. The rectangle it later deflates must be in the same unit.
    const double thickness =
        inch ? boxStyle.GetFrameThickness() : boxStyle.GetFrameThickness() * kPointsPerInch;
    const CQVShape& shape = GetShapeByKind(boxStyle.shape);
    for (const SExtBorder& item : borders) {
        const SFrameWidths w = PageWidths(g, item.style.frameStyle);
        const double width = inch ? FrameThicknessOfType(item.style.frameStyle)
                                  : FrameThicknessOfType(item.style.frameStyle) * kPointsPerInch;
        CGraphicsStateScope scope(g);
        // Each piece strokes the outline of the whole box, and this clip leaves only the part
        // within the piece's own rectangle. Pieces therefore follow the box's shape, corners
        // included, without a path of their own.
        g.SetClip(item.rect.ToRectF(), qvplatform::kClipIntersect);
        const QColor colour = FramePenColour(item.style.lineColor, context);
        // The piece runs inside the box frame: its outer edge is the frame's inner edge.
        const QRectF along = Deflated(boxRect.ToRectF(), thickness);
        SFrameWidths pen = w;
        // The outer and inner widths come from the point table, but the total is the thickness of
        // the frame type, which sets how far in StrokeFrame places the inner line.
        pen.total = width;
        StrokeFrame(g, shape, along, colour, item.style.lineStyle, kShapeJoinMiter, pen);
    }
}

}  // namespace ywx
