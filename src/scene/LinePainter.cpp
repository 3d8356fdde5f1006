#include "scene/LinePainter.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/graphics/CGraphics.h"
#include "platform/graphics/GraphicsUnits.h"
#include "scene/ChartDrawContext.h"
#include "scene/GdiLineOutput.h"
#include "styles/CLineStyle.h"
#include "styles/CShadowStyle.h"
#include "styles/ShadowOffset.h"

namespace ywx {

namespace {

using qvplatform::CGraphics;

constexpr double kTiny = 1e-6;
constexpr double kMaxCapHeight = 4.0;
constexpr double kCapShare = 0.75;
constexpr double kMinCapWidth = 1.5;
// A head longer than this many pen widths has its base notched by one pen width.
constexpr double kNotchFromHeight = 3.0;
constexpr double kNotchDepth = 1.0;
// A square end: 2 pen widths across, over the line's last 2 pen widths.
constexpr double kSquareHalfWidth = 1.0;
constexpr double kSquareDepth = 2.0;
constexpr double kMinPixelWidth = 1.1;
constexpr double kVisibilityGrowth = 1.0;
constexpr int kDimmedAlpha = 32;
constexpr QRgb kDimmedOutput = 0xFFD3D3D3;
constexpr uint8_t kOpaque = 255;
// An extruded shadow draws about one copy per device pixel of its offset; an offset beyond
// this many pixels spreads this many copies over it instead.
constexpr int kMaxExtrusionCopies = 2048;

enum ECap { kCapNone, kCapArrow, kCapSquare };

struct SCaps {
    ECap start = kCapNone;
    ECap end = kCapNone;
    bool Any() const { return start != kCapNone || end != kCapNone; }
};

// One square end makes every capped end square.
SCaps CapsOf(const CLineStyle& style)
{
    SCaps caps;
    const int s = style.startArrow.kind;
    const int e = style.endArrow.kind;
    if (s == CArrowFormat::kArrowNone && e == CArrowFormat::kArrowNone) {
        return caps;
    }
    const ECap kind =
        s == CArrowFormat::kArrowSquare || e == CArrowFormat::kArrowSquare ? kCapSquare : kCapArrow;
    caps.start = s != CArrowFormat::kArrowNone ? kind : kCapNone;
    caps.end = e != CArrowFormat::kArrowNone ? kind : kCapNone;
    return caps;
}

bool IsDashed(const CLineStyle& style)
{
    return style.style == kPenDashed || style.style == kPenDotted;
}

bool ShadowUsed(const CShadowStyle* shadow, int mode)
{
    return shadow != nullptr && shadow->style != CShadowStyle::kShadowNone && mode != kLineDrawLine;
}

// Shadows extruded away from the line and, for the two-coloured ones, toward it.
bool IsExtruded(int shadowType)
{
    return shadowType == CShadowStyle::kShadowCont || shadowType == CShadowStyle::kShadowRaised ||
           shadowType == CShadowStyle::kShadowSunken;
}

struct SLayer {
    QColor colour;
    CDPoint offset;
    bool shadow = false;
};

// The layers in painting order: shadow colour 1, shadow colour 2, line.
std::vector<SLayer> Layers(const CLineStyle& style, const CShadowStyle* shadow, int mode, bool used)
{
    std::vector<SLayer> layers;
    if (used) {
        const CDPoint v = ShadowOffset(*shadow);
        const bool swapped = shadow->style == CShadowStyle::kShadowSunken;
        const COLORREF first = swapped ? shadow->hiliteColor : shadow->shadowColor;
        const COLORREF second = swapped ? shadow->shadowColor : shadow->hiliteColor;
        layers.push_back({ColourFromRef(first), v, true});
        if (shadow->style != CShadowStyle::kShadowDrop &&
            shadow->style != CShadowStyle::kShadowCont) {
            layers.push_back(
                {ColourFromRef(second), IsExtruded(shadow->style) ? v.Negated() : v, true});
        }
    }
    if (style.style != kPenNone && mode != kLineDrawShadow) {
        layers.push_back({ColourFromRef(style.color), {}, false});
    }
    return layers;
}

double PenWidth(const CGraphics& g, const CLineStyle& style)
{
    double w = style.style == kPenNone ? 0.0 : style.width;
    // A damaged width draws the thinnest line.
    if (!std::isfinite(w) || w < 0) {
        w = 0;
    }
    if (g.GetPageUnit() == qvplatform::kUnitPixel && w > kTiny) {
        w = std::max(w * g.GetDpiY(), kMinPixelWidth);
    }
    return w;
}

QPen LinePen(const QColor& colour, double width, int dashStyle)
{
    QPen pen(colour);
    pen.setWidthF(width);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    switch (dashStyle) {
        case kDashDash:
            pen.setDashPattern({3, 1});
            break;
        case kDashDot:
            pen.setDashPattern({1, 1});
            break;
        case kDashCustom:
            pen.setDashPattern({3, 1, 3, 1, 1, 1});
            break;
        default:
            break;
    }
    return pen;
}

// One end's cap as a filled polygon: the tip on the end point, toward it from `from`.
void DrawCap(QPainter& painter, const QPointF& from, const QPointF& tip, ECap cap, double length,
             double penWidth, double capUnit, const QColor& colour)
{
    const QPointF d = tip - from;
    const double size = std::hypot(d.x(), d.y());
    if (cap == kCapNone || !(size > 0) || !(capUnit > 0)) {
        return;
    }
    const QPointF u = d / size;
    const QPointF n(-u.y(), u.x());
    QPolygonF polygon;
    if (cap == kCapSquare) {
        const QPointF across = n * (kSquareHalfWidth * capUnit);
        const QPointF back = u * (kSquareDepth * capUnit);
        polygon << tip + across << tip + across - back << tip - across - back << tip - across;
    } else {
        const SArrowCapSize s = ArrowCapSize(length, penWidth);
        const double h = s.height * capUnit;
        const QPointF across = n * (s.width * capUnit / 2);
        polygon << tip << tip - u * h + across;
        if (s.height > kNotchFromHeight) {
            polygon << tip - u * (h - kNotchDepth * capUnit);
        }
        polygon << tip - u * h - across;
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawPolygon(polygon);
}

// A cosmetic pen's caps are sized by one device pixel.
double CapUnit(const CGraphics& g, double penWidth)
{
    if (penWidth > 0) {
        return penWidth;
    }
    const double perUnit = g.PageToDeviceX();
    return perUnit > 0 ? 1.0 / perUnit : 0.0;
}

double Manhattan(const QPointF& a, const QPointF& b)
{
    return std::fabs(b.x() - a.x()) + std::fabs(b.y() - a.y());
}

// A polyline (two points for a segment) in one colour with the style's dashes and caps.
void DrawStroke(CGraphics& g, const QPolygonF& points, const QColor& colour, double width,
                int dashStyle, const SCaps& caps)
{
    qvplatform::SmoothingScope smoothing(g, qvplatform::kLineSmoothingMode);
    QPainter& painter = g.Painter();
    painter.save();
    painter.setPen(LinePen(colour, width, dashStyle));
    painter.setBrush(Qt::NoBrush);
    if (points.size() == 2) {
        painter.drawLine(points[0], points[1]);
    } else {
        painter.drawPolyline(points);
    }
    const qsizetype last = points.size() - 1;
    const double unit = CapUnit(g, width);
    DrawCap(painter, points[1], points[0], caps.start, Manhattan(points[0], points[1]), width, unit,
            colour);
    DrawCap(painter, points[last - 1], points[last], caps.end,
            Manhattan(points[last - 1], points[last]), width, unit, colour);
    painter.restore();
}

// Copies of an offset about one device pixel apart, the last at the offset itself.
std::vector<CDPoint> ExtrusionSteps(const CGraphics& g, const ChartDrawContext* context,
                                    const CDPoint& w)
{
    CDPoint b = w;
    if (g.GetPageUnit() == qvplatform::kUnitInch) {
        b = {w.x * g.GetDpiX(), w.y * g.GetDpiY()};
    }
    const double d =
        std::max(std::fabs(b.x), std::fabs(b.y)) * (context != nullptr ? context->scale : 1.0);
    if (!(d > 0) || !std::isfinite(d)) {
        return {};
    }
    const double count = std::trunc(d + 0.5);
    if (count < 1) {
        return {};
    }
    const int n = static_cast<int>(std::min<double>(count, kMaxExtrusionCopies));
    const double divisor = count > kMaxExtrusionCopies ? n : d;
    std::vector<CDPoint> steps;
    steps.reserve(static_cast<size_t>(n));
    for (int j = 1; j <= n; ++j) {
        steps.push_back({w.x * j / divisor, w.y * j / divisor});
    }
    return steps;
}

void FillPolygon(CGraphics& g, const QPolygonF& polygon, const QColor& colour)
{
    QPainter& painter = g.Painter();
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawPolygon(polygon);
    painter.restore();
}

// The band a solid line sweeps when moved by its shadow offset.
void FillShadowBand(CGraphics& g, const CDPoint& a, const CDPoint& b, CDPoint w, double half,
                    const QColor& colour)
{
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const auto sign = [](double v) { return v < 0 ? -1.0 : 1.0; };
    if (std::fabs(dx) >= kTiny && std::fabs(dy) >= kTiny) {
        const double r = std::fabs(dy) / std::fabs(dx);
        const double gFactor = std::sqrt(1 / (r * r + 1));
        w.x += sign(w.x) * half * r * gFactor;
        w.y += sign(w.y) * half * gFactor;
        FillPolygon(
            g, QPolygonF({{a.x, a.y}, {b.x, b.y}, {b.x + w.x, b.y + w.y}, {a.x + w.x, a.y + w.y}}),
            colour);
        return;
    }
    double left = std::min(a.x, b.x);
    double right = std::max(a.x, b.x);
    double top = std::min(a.y, b.y);
    double bottom = std::max(a.y, b.y);
    if (std::fabs(dx) >= kTiny) {
        top -= half;
        bottom += half;
    } else {
        left -= half;
        right += half;
    }
    const QPointF tl(left, top), tr(right, top), bl(left, bottom), br(right, bottom);
    QPointF c0, c1, c2;
    if (w.x >= 0 && w.y >= 0) {
        c0 = bl, c1 = br, c2 = tr;
    } else if (w.x >= 0) {
        c0 = tl, c1 = tr, c2 = br;
    } else if (w.y >= 0) {
        c0 = tl, c1 = bl, c2 = br;
    } else {
        c0 = bl, c1 = tl, c2 = tr;
    }
    const QPointF o(w.x, w.y);
    FillPolygon(g, QPolygonF({c0, c1, c2, c2 + o, c1 + o, c0 + o}), colour);
}

// Whether a copy goes to the device output: dashed or capped lines off screen.
bool UsesDeviceOutput(const ChartDrawContext* context, const CLineStyle& style, const SCaps& caps)
{
    return context != nullptr && context->offScreen && (IsDashed(style) || caps.Any());
}

// Keeps a copy out of the rectangles listed for this paint (transparent labels, stretches painted
// as overlapped). Only those near one of the copy's pieces (its segments, or the band of a
// shadow) are cut out, so a line costs what lies along it, not what lies inside its bounding
// rectangle. Answers the state to restore when the clip was changed.
std::optional<CGraphics::State> ExcludeNearLineRects(CGraphics& g, ChartDrawContext* context,
                                                     const QRectF* pieces, size_t count,
                                                     double width, bool capped)
{
    if (context == nullptr || context->lineRects.empty() || count == 0 ||
        g.GetPageUnit() != qvplatform::kUnitInch) {
        return std::nullopt;
    }
    // Room for the pen's joins and caps beyond its half width.
    constexpr double kCapRoom = 1.0 / 36;
    const double grow = width + kCapRoom;
    QRectF whole = pieces[0].normalized();
    for (size_t i = 1; i < count; ++i) {
        whole = whole.united(pieces[i].normalized());
    }
    // The rectangles cut out are those meeting the copy's bounds, as ever; of them only those
    // within reach of a piece's ink can change a pixel.
    const QRectF bounds = whole.adjusted(-grow, -grow, grow, grow);
    // Rectangles are looked for as near as the line's own room: far out, where a device pixel
    // spans inches, the pixels they share with the line are left to the antialiasing alone.
    const double near = std::max(grow, 1.5 * width);
    const double margin = LineInkMargin(g, width, capped);
    context->lineRectIndex.Sync(context->lineRects);
    std::vector<int> found;
    std::vector<int> nearby;
    for (size_t i = 0; i < count; ++i) {
        const QRectF piece = pieces[i].normalized().adjusted(-near, -near, near, near);
        const QRectF area = piece.intersected(bounds);
        if (area.isEmpty()) {
            continue;
        }
        // A rectangle kept below meets both the piece and the bounds, so it meets their
        // common part too (boxes that meet pairwise share a point): long ones far off need
        // not come back.
        const CDRect wideArea(area.left(), area.top(), area.right(), area.bottom());
        context->lineRectIndex.Query(area.left(), area.top(), area.right(), area.bottom(), found,
                                     &wideArea);
        for (const int k : found) {
            const QRectF r = context->lineRects[static_cast<size_t>(k)].ToRectF().normalized();
            if (r.intersects(bounds) && r.intersects(piece)) {
                nearby.push_back(k);
            }
        }
    }
    if (nearby.empty()) {
        return std::nullopt;
    }
    std::sort(nearby.begin(), nearby.end());
    nearby.erase(std::unique(nearby.begin(), nearby.end()), nearby.end());
    std::vector<QRectF> cut;
    cut.reserve(nearby.size());
    for (const int k : nearby) {
        cut.push_back(context->lineRects[static_cast<size_t>(k)].ToRectF().normalized());
    }
    const QRectF reach = whole.adjusted(-margin, -margin, margin, margin);
    const CGraphics::State saved = g.Save();
    g.ExcludeRects(cut, &reach);
    return saved;
}

void DrawSegmentCopy(CGraphics& g, ChartDrawContext* context, const CDPoint& a, const CDPoint& b,
                     const CLineStyle& style, const QColor& colour, double width, const SCaps& caps,
                     int dashStyle)
{
    QPointF pa(a.x, a.y);
    QPointF pb(b.x, b.y);
    const QRectF piece(pa, pb);
    const std::optional<CGraphics::State> excluded =
        ExcludeNearLineRects(g, context, &piece, 1, width, caps.Any());
    const auto restoreExcluded = [&] {
        if (excluded) g.Restore(*excluded);
    };
    std::optional<CGraphics::State> saved;
    if (UsesDeviceOutput(context, style, caps)) {
        if (g.GetPageUnit() == qvplatform::kUnitInch) {
            saved = g.Save();
            qvplatform::InchesToPixelsLine(g, &pa, &pb, &width);
        }
        if (IsDashed(style)) {
            CLineStyle layerStyle(style);
            layerStyle.color = RefFromColour(colour);
            DrawLineGdi(g, context, layerStyle, width, {pa.x(), pa.y()}, {pb.x(), pb.y()}, false,
                        0);
            if (saved) g.Restore(*saved);
            restoreExcluded();
            return;
        }
    }
    DrawStroke(g, QPolygonF({pa, pb}), colour, width, dashStyle, caps);
    if (saved) g.Restore(*saved);
    restoreExcluded();
}

void DrawPolylineCopy(CGraphics& g, ChartDrawContext* context, const std::vector<CDPoint>& points,
                      const CDPoint& offset, const CLineStyle& style, const QColor& colour,
                      double width, const SCaps& caps, int dashStyle)
{
    QPolygonF moved;
    moved.reserve(static_cast<qsizetype>(points.size()));
    for (const CDPoint& p : points) moved << QPointF(p.x + offset.x, p.y + offset.y);
    std::vector<QRectF> pieces;
    pieces.reserve(static_cast<size_t>(moved.size()));
    for (qsizetype i = 0; i + 1 < moved.size(); ++i) {
        pieces.push_back(QRectF(moved[i], moved[i + 1]));
    }
    if (pieces.empty()) {
        pieces.push_back(moved.boundingRect());
    }
    const std::optional<CGraphics::State> excluded =
        ExcludeNearLineRects(g, context, pieces.data(), pieces.size(), width, caps.Any());
    if (UsesDeviceOutput(context, style, caps) && g.GetPageUnit() == qvplatform::kUnitInch) {
        const CGraphics::State saved = g.Save();
        qvplatform::InchesToPixelsPolyline(g, moved.data(), static_cast<int>(moved.size()), &width);
        CLineStyle layerStyle(style);
        layerStyle.color = RefFromColour(colour);
        DrawPolylineGdi(g, context, layerStyle, width, moved.constData(),
                        static_cast<int>(moved.size()), false, 0);
        g.Restore(saved);
    } else {
        DrawStroke(g, moved, colour, width, dashStyle, caps);
    }
    if (excluded) g.Restore(*excluded);
}

bool IsFinite(const CDPoint& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

QColor Dimmed(const ChartDrawContext* context, QColor colour)
{
    if (context == nullptr || !context->dimmed) {
        return colour;
    }
    if (context->IsOutput()) {
        return QColor::fromRgba(kDimmedOutput);
    }
    colour.setAlpha(kDimmedAlpha);
    return colour;
}

}  // namespace

double LineInkMargin(const CGraphics& g, double width, bool capped)
{
    // Arrow heads reach 1.5 pen widths across the line and mitres one; antialiased edges one
    // device pixel more. The device output's heads reach 6 device pixels a pen width (at
    // least 2) with 3 pixels to spare. One pixel more than that is kept for rounding.
    constexpr double kPenWidths = 1.5;
    constexpr double kEdgePixels = 2.0;
    constexpr double kHeadPixelsPerWidth = 6.0;
    constexpr double kMinHeadWidth = 2.0;
    constexpr double kHeadSparePixels = 4.0;
    const QTransform device = g.GetDeviceTransform();
    const double perUnit = std::min(std::fabs(device.m11()), std::fabs(device.m22()));
    const double pixel = perUnit > 0 && std::isfinite(perUnit) ? 1.0 / perUnit : 0.0;
    const double w = std::isfinite(width) && width > 0 ? width : 0.0;
    double pixels = kEdgePixels;
    if (capped) {
        const double penPixels = std::max(std::round(w * perUnit), kMinHeadWidth);
        pixels += kHeadPixelsPerWidth * penPixels + kHeadSparePixels;
    }
    return kPenWidths * w + pixels * pixel;
}

CUnseenCuts::CUnseenCuts(const CGraphics& g, const ChartDrawContext* context)
{
    // The rasteriser resolves coverage in steps of about this much of a pixel.
    constexpr double kUnseenPixels = 1.0 / 256;
    if (context == nullptr || context->IsOutput()) {
        return;
    }
    const QTransform device = g.GetDeviceTransform();
    const double sx = std::fabs(device.m11());
    const double sy = std::fabs(device.m22());
    // Turned or sheared surfaces, and damaged scales, keep every rectangle.
    if (device.type() > QTransform::TxScale || !(sx > 0) || !(sy > 0) || !std::isfinite(sx) ||
        !std::isfinite(sy)) {
        return;
    }
    m_minWidth = kUnseenPixels / sx;
    m_minHeight = kUnseenPixels / sy;
}

SArrowCapSize ArrowCapSize(double length, double penWidth)
{
    double h = penWidth > kTiny ? kCapShare * length / penWidth : kMaxCapHeight;
    h = std::min(h, kMaxCapHeight);
    double k = h > kTiny ? kCapShare * h : 0.0;
    k = std::max(k, kMinCapWidth);
    return {h, k};
}

int PenStyleToDashStyle(uint32_t penStyle)
{
    switch (penStyle) {
        case kPenDashed:
            return kDashDash;
        case kPenDotted:
            return kDashDot;
        default:
            return kDashSolid;
    }
}

void DrawLineSegment(CGraphics& g, ChartDrawContext* context, const CDPoint& start,
                     const CDPoint& end, const CLineStyle& style, const CShadowStyle* shadow,
                     int mode, bool extendStart, bool extendEnd)
{
    if (context != nullptr && g.GetPageUnit() == qvplatform::kUnitInch &&
        context->IsSamePoint(start, end)) {
        return;
    }
    // Damaged geometry has no place on the page.
    if (!IsFinite(start) || !IsFinite(end)) {
        return;
    }
    const bool used = ShadowUsed(shadow, mode);
    if ((style.style == kPenNone && (mode == kLineDrawLine || !used)) ||
        (!used && mode == kLineDrawShadow)) {
        return;
    }
    const double w = PenWidth(g, style);
    const double half = w / 2;

    // Out of sight: no pen, cap or layer is made.
    const double grow = std::max(half, kVisibilityGrowth);
    const QRectF visible = QRectF(QPointF(start.x, start.y), QPointF(end.x, end.y))
                               .normalized()
                               .adjusted(-grow, -grow, grow, grow);
    if (!g.IsVisible(visible)) {
        return;
    }

    CDPoint a = start;
    CDPoint b = end;
    const bool extendable =
        context == nullptr ||
        ((!context->offScreen || style.style == kPenSolid) && !context->forWindowsMetafile);
    if ((extendStart || extendEnd) && extendable) {
        // Along y for a vertical segment, else along x; each end away from the other.
        const bool vertical = std::fabs(start.x - end.x) < kTiny;
        double& as = vertical ? a.y : a.x;
        double& bs = vertical ? b.y : b.x;
        const double direction = bs >= as ? 1.0 : -1.0;
        if (extendStart) as -= direction * half;
        if (extendEnd) bs += direction * half;
    }

    const SCaps caps = CapsOf(style);
    const int dashStyle = PenStyleToDashStyle(style.style);
    for (const SLayer& layer : Layers(style, shadow, mode, used)) {
        const QColor colour = Dimmed(context, layer.colour);
        if (!layer.shadow) {
            DrawSegmentCopy(g, context, a, b, style, colour, w, caps, dashStyle);
            continue;
        }
        if (!IsExtruded(shadow->style)) {
            DrawSegmentCopy(g, context, a.Add(layer.offset.x, layer.offset.y),
                            b.Add(layer.offset.x, layer.offset.y), style, colour, w, caps,
                            dashStyle);
            continue;
        }
        if (IsDashed(style) || caps.Any()) {
            for (const CDPoint& o : ExtrusionSteps(g, context, layer.offset)) {
                DrawSegmentCopy(g, context, a.Add(o.x, o.y), b.Add(o.x, o.y), style, colour, w,
                                caps, dashStyle);
            }
            continue;
        }
        // The band keeps out of labels and overlapped stretches as the line itself does.
        const QRectF line = QRectF(QPointF(a.x, a.y), QPointF(b.x, b.y)).normalized();
        const QRectF band = line.united(line.translated(layer.offset.x, layer.offset.y));
        const std::optional<CGraphics::State> excluded =
            ExcludeNearLineRects(g, context, &band, 1, w, false);
        FillShadowBand(g, a, b, layer.offset, half, colour);
        if (excluded) {
            g.Restore(*excluded);
        }
    }
}

void DrawPolyline(CGraphics& g, ChartDrawContext* context, const std::vector<CDPoint>& points,
                  const CLineStyle& style, const CShadowStyle* shadow, int mode, uint8_t alpha)
{
    if (points.size() < 2 || !std::all_of(points.begin(), points.end(), IsFinite)) {
        return;
    }
    const bool used = ShadowUsed(shadow, mode);
    if ((style.style == kPenNone && (mode == kLineDrawLine || !used)) ||
        (!used && mode == kLineDrawShadow)) {
        return;
    }
    const double w = PenWidth(g, style);
    const SCaps caps = CapsOf(style);
    const int dashStyle = alpha != kOpaque ? kDashCustom : PenStyleToDashStyle(style.style);
    for (const SLayer& layer : Layers(style, shadow, mode, used)) {
        QColor colour = layer.colour;
        if (alpha != kOpaque) {
            colour.setAlpha(alpha);
        }
        if (layer.shadow && IsExtruded(shadow->style)) {
            for (const CDPoint& o : ExtrusionSteps(g, context, layer.offset)) {
                DrawPolylineCopy(g, context, points, o, style, colour, w, caps, dashStyle);
            }
            continue;
        }
        DrawPolylineCopy(g, context, points, layer.offset, style, colour, w, caps, dashStyle);
    }
}

void DrawLineSegmentOnDC(CGraphics& dc, ChartDrawContext* context, const CDPoint& start,
                         const CDPoint& end, const CLineStyle& style, const CShadowStyle* shadow,
                         bool pointsInPixels)
{
    qvplatform::CGraphicsStateScope scope(dc);
    // A plain surface on the device: whole pixels, no transform.
    dc.SetDeviceMode(false);
    dc.SetPageUnit(qvplatform::kUnitPixel);
    dc.SetPageScale(1.0);
    dc.ResetTransform();
    if (!pointsInPixels) {
        DrawLineSegment(dc, context, start, end, style, shadow, kLineDrawAll, false, false);
        return;
    }
    dc.SetPageUnit(qvplatform::kUnitInch);
    const CDPoint a(start.x / dc.GetDpiX(), start.y / dc.GetDpiY());
    const CDPoint b(end.x / dc.GetDpiX(), end.y / dc.GetDpiY());
    if (context != nullptr) {
        DrawLineSegment(dc, context, a, b, style, shadow, kLineDrawAll, false, false);
        return;
    }
    ChartDrawContext local;
    local.InitFromScale(1.0, nullptr);
    local.referenceDC = dc.Painter().device();
    DrawLineSegment(dc, &local, a, b, style, shadow, kLineDrawAll, false, false);
}

}  // namespace ywx
