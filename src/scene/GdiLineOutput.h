#pragma once

// Lines in whole device pixels for printers and pictures: dashes, dots and arrow heads keep
// device-exact sizes. Each renderer leaves the surface as it found it.

#include <QPen>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRegion>
#include <cstdint>
#include <vector>

#include "styles/Win32Values.h"
#include "util/CDPoint.h"
#include "util/CDRect.h"

namespace qvplatform {
class CGraphics;
}

namespace ywx {

class CLineStyle;
struct ChartDrawContext;

// Pen style words the device renderers build beyond those of line styles.
enum EDevicePenStyle : uint32_t {
    kPenGeometric = 0x10000,
    kPenUserDashes = 0x10207,  // geometric, flat ends, user dash pattern
    kPenFlatSolid = 0x12200,   // geometric, mitred joins, flat ends
    kPenFlatDashed = 0x12201,
    kPenFlatDotted = 0x12202,
};

// Arrow ends DrawArrowHeadGdi fills.
enum EArrowHeadFlags : int {
    kArrowHeadAtFrom = 1,
    kArrowHeadAtTo = 2,
    kSquareEndAtFrom = 4,
    kSquareEndAtTo = 8,
};

// The pen of a device pen style word at a whole-pixel width: width 0 or a non-geometric style
// is a one-pixel cosmetic pen. User dashes take their pattern in device pixels.
QPen MakeDevicePen(uint32_t style, int width, const QColor& colour,
                   const QVector<qreal>* userDashesInPixels = nullptr);

// The device rectangle base less the union of the cuts, built band by band (the cuts may
// overlap, reach outside base or be empty).
QRegion RectMinusRects(const QRect& base, const std::vector<QRect>& cuts);

// An open polyline on a surface in pixel units (callers switch an inch surface first). In
// alternate mode the pen is the average of the style's colour and the second colour, dashed
// {3, 1, 3, 1, 1, 1}, and a second line over a rectangle already drawn in this mode is left out.
void DrawPolylineGdi(qvplatform::CGraphics& g, ChartDrawContext* context, const CLineStyle& style,
                     double width, const QPointF* points, int count, bool alternate,
                     COLORREF secondColour);
void DrawLineGdi(qvplatform::CGraphics& g, ChartDrawContext* context, const CLineStyle& style,
                 double width, const CDPoint& start, const CDPoint& end, bool alternate,
                 COLORREF secondColour);

// Fills arrow heads and square ends of the segment from-to (EArrowHeadFlags) in the surface's
// whole-pixel device mode coordinates. Their sizes follow the pen width times the scale the
// drawing is made at (the page scale), so that they shrink and grow with the line they end.
void DrawArrowHeadGdi(qvplatform::CGraphics& dc, QPoint from, QPoint to, int width, COLORREF colour,
                      int flags, double scale = 1.0);

// A line or rectangle outline in whole device pixels with the pen's colour, dash and width; the
// clip rectangle (device pixels, from (x, y) to (x + width, y + height)) clamps the line's ends
// or cuts the rectangle.
void DrawDeviceLine(qvplatform::CGraphics& g, const QPen& pen, const CDPoint& start,
                    const CDPoint& end, const QRect* clip);
void DrawDeviceRectangle(qvplatform::CGraphics& g, const QPen& pen, const CDRect& rect,
                         const QRect* clip);
// A one-pixel solid outline without fill in device mode coordinates.
void DrawRectangleGdi(qvplatform::CGraphics& dc, const QRect& rect, COLORREF colour);

// The colour of a Windows colour value, opaque.
QColor ColourFromRef(COLORREF colour);
COLORREF RefFromColour(const QColor& colour);

}  // namespace ywx
