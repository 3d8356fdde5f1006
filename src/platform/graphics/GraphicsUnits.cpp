/*
 * Moves a surface from inches to pixels or points and scales the caller's geometry in place by the
 * same factors, so that it still lands in the same spot. SwitchFromInches decides: on a surface in
 * another unit, neither surface nor geometry changes. The new unit stays set afterwards, so a
 * second call scales nothing, and everything for one drawing has to go through a single call.
 */
#include "platform/graphics/GraphicsUnits.h"

#include <cmath>

namespace qvplatform {

namespace {

constexpr double kPointsPerInch = 72.0;

// Moves the surface to a new unit, its world offsets scaled by (fx, fy); answers false when the
// surface was not in inches.
bool SwitchFromInches(CGraphics& g, int unit, double fx, double fy, bool wholeOffsets)
{
    if (g.GetPageUnit() != kUnitInch) {
        return false;
    }
    // World offsets are in page units and must grow with them. At 96 dpi a point at 2 inches with
    // an offset of 1.5 lands at 3.5 * 96 = 336, and afterwards at 192 + 144 = 336.
    const QTransform t = g.GetTransform();
    double dx = t.dx() * fx;
    double dy = t.dy() * fy;
    if (wholeOffsets) {
        // Truncation goes toward zero: 191.04 becomes 191 and -95.04 becomes -95.
        dx = std::trunc(dx);
        dy = std::trunc(dy);
    }
    g.SetPageUnit(unit);
    g.SetTransform(QTransform(t.m11(), t.m12(), t.m21(), t.m22(), dx, dy));
    return true;
}

void ScalePoints(QPointF* points, int count, double fx, double fy)
{
    if (points == nullptr) {
        return;
    }
    // A count of zero or less leaves the points alone.
    for (int i = 0; i < count; ++i) {
        points[i] = QPointF(points[i].x() * fx, points[i].y() * fy);
    }
}

void ScaleRect(QRectF* rect, double fx, double fy)
{
    if (rect != nullptr) {
        *rect = QRectF(rect->x() * fx, rect->y() * fy, rect->width() * fx, rect->height() * fy);
    }
}

void ScaleWidth(double* width, double f)
{
    if (width != nullptr) {
        *width *= f;
    }
}

}  // namespace

void InchesToPixelsRect(CGraphics& g, QRectF* rect)
{
    const double rx = g.GetDpiX();
    const double ry = g.GetDpiY();
    // Only the world offset is cut to whole pixels here; the rectangle keeps its fractions.
    if (SwitchFromInches(g, kUnitPixel, rx, ry, true)) {
        ScaleRect(rect, rx, ry);
    }
}

void InchesToPixelsLine(CGraphics& g, QPointF* a, QPointF* b, double* width)
{
    const double rx = g.GetDpiX();
    const double ry = g.GetDpiY();
    if (SwitchFromInches(g, kUnitPixel, rx, ry, false)) {
        ScalePoints(a, 1, rx, ry);
        ScalePoints(b, 1, rx, ry);
        // A width is one number for both axes and follows the horizontal resolution.
        ScaleWidth(width, rx);
    }
}

void InchesToPixelsPolyline(CGraphics& g, QPointF* points, int count, double* width)
{
    const double rx = g.GetDpiX();
    const double ry = g.GetDpiY();
    if (SwitchFromInches(g, kUnitPixel, rx, ry, false)) {
        ScalePoints(points, count, rx, ry);
        ScaleWidth(width, rx);
    }
}

void InchesToPointsRect(CGraphics& g, QRectF* rect)
{
    // Points do not depend on the device's resolution: half an inch is 36 on every surface.
    if (SwitchFromInches(g, kUnitPoint, kPointsPerInch, kPointsPerInch, false)) {
        ScaleRect(rect, kPointsPerInch, kPointsPerInch);
    }
}

void InchesToPointsLine(CGraphics& g, QPointF* a, QPointF* b, double* width)
{
    if (SwitchFromInches(g, kUnitPoint, kPointsPerInch, kPointsPerInch, false)) {
        ScalePoints(a, 1, kPointsPerInch, kPointsPerInch);
        ScalePoints(b, 1, kPointsPerInch, kPointsPerInch);
        ScaleWidth(width, kPointsPerInch);
    }
}

void InchesToPointsPolyline(CGraphics& g, QPointF* points, int count, double* width)
{
    if (SwitchFromInches(g, kUnitPoint, kPointsPerInch, kPointsPerInch, false)) {
        ScalePoints(points, count, kPointsPerInch, kPointsPerInch);
        ScaleWidth(width, kPointsPerInch);
    }
}

}  // namespace qvplatform
