#pragma once

// The painter of every connecting, auxiliary and free line: up to three layers (two shadow
// layers, then the line) with dashes, arrow or square ends, extruded or banded shadows, dimming,
// and for dashed or capped lines off screen the whole-pixel device output.

#include <QRectF>
#include <cmath>
#include <cstdint>
#include <vector>

#include "util/CDPoint.h"

namespace qvplatform {
class CGraphics;
}

namespace ywx {

class CLineStyle;
class CShadowStyle;
struct ChartDrawContext;

// What a call paints.
enum ELineDrawMode : int {
    kLineDrawAll = 0,     // shadow layers and line
    kLineDrawShadow = 1,  // only the shadow layers
    kLineDrawLine = 2,    // only the line
};

// Dash styles of a line pen.
enum EDashStyle : int {
    kDashSolid = 0,
    kDashDash = 1,
    kDashDot = 2,
    kDashCustom = 5,
};

// An arrow head's length along the line and width across it, in pen widths.
struct SArrowCapSize {
    double height = 0;
    double width = 0;
};

// A long line's head is 4 pen widths long and 3 wide; a short one's three quarters of the line
// (|dx| + |dy|), never narrower than 1.5 pen widths.
SArrowCapSize ArrowCapSize(double length, double penWidth);
int PenStyleToDashStyle(uint32_t penStyle);
// How far beyond its points a line of this width (page units) may put ink on the surface,
// antialiased edges included, and with arrow or square ends their heads as the device output
// draws them.
double LineInkMargin(const qvplatform::CGraphics& g, double width, bool capped);

// Tells the rectangles that keep lines out which are too thin on a screen's device to move any
// pixel by more than a level of its antialiasing. Far zoomed out thousands of them lie along
// one line (a line's crossings, the stretches painted as overlapped), so on-screen paints leave
// them out; outputs (and paints without a context) keep every one. The surface's transform is
// read once, when made.
class CUnseenCuts {
public:
    CUnseenCuts(const qvplatform::CGraphics& g, const ChartDrawContext* context);
    bool IsUnseen(const QRectF& rect) const
    {
        return std::fabs(rect.width()) < m_minWidth || std::fabs(rect.height()) < m_minHeight;
    }

private:
    // In world units; zero keeps every rectangle.
    double m_minWidth = 0;
    double m_minHeight = 0;
};

// One straight segment in the surface's page unit. An end asked to extend moves outward by half
// the line width so consecutive segments meet without a notch.
void DrawLineSegment(qvplatform::CGraphics& g, ChartDrawContext* context, const CDPoint& start,
                     const CDPoint& end, const CLineStyle& style, const CShadowStyle* shadow,
                     int mode, bool extendStart, bool extendEnd);
// An open polyline; an alpha other than 255 fades every layer and draws it dashed.
void DrawPolyline(qvplatform::CGraphics& g, ChartDrawContext* context,
                  const std::vector<CDPoint>& points, const CLineStyle& style,
                  const CShadowStyle* shadow, int mode, uint8_t alpha);
// One segment on a device surface; with pointsInPixels the points are device pixels and the
// segment is drawn in inches through a context of scale 1 when none is given.
void DrawLineSegmentOnDC(qvplatform::CGraphics& dc, ChartDrawContext* context, const CDPoint& start,
                         const CDPoint& end, const CLineStyle& style, const CShadowStyle* shadow,
                         bool pointsInPixels);

}  // namespace ywx
