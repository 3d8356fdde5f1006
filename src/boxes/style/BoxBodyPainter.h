#pragma once

// Painting what a box style describes: the background clipped to the outline, the frame of one
// or two lines, the shadows that lie between fill and frame, the printed dashed frames on device
// pens, and the borders of content cells and of pieces of the box outline.

#include <QColor>
#include <QPainterPath>
#include <array>
#include <cstdint>
#include <vector>

#include "styles/CBoxStyle.h"
#include "util/CDRect.h"

namespace qvplatform {
class CGraphics;
}

namespace ywx {

class CQVBox;
class CQVBoxStyle;
class CShadowStyle;
struct ChartDrawContext;

// The widths of a frame pen: the total and the outer and inner lines of a double frame.
struct SFrameWidths {
    double total = 0;
    double outer = 0;
    double inner = 0;

    bool IsCompound() const { return inner > 1e-6; }
    // Where the two lines lie across the pen: 0, outer / total, (total - inner) / total, 1.
    std::array<double, 4> CompoundPositions() const;
};

// Widths from a style's frame metrics in inches (all 0 for a hairline frame).
SFrameWidths FrameWidthsOf(const CQVBoxStyle& style);
// Widths of a frame type in points, as the frame table gives them.
SFrameWidths FrameWidthsInPoints(int32_t frameType);
// The opaque line colour, faded for a ghosted element: grey on output, else translucent.
QColor FramePenColour(COLORREF colour, const ChartDrawContext* context);
// The dash pattern of a line pattern word in pen widths; empty for a solid line.
QVector<qreal> FrameDashPattern(uint32_t linePattern);

bool IsShadowDrawnAfterFill(const CShadowStyle* style);

// Corners of the octagon are cut by a quarter of the smaller side.
double CornerCutSize(double width, double height);
float CornerCutSize(float width, float height);
int CornerCutSize(int width, int height);

// Paints the background over the area, clipped to the outline in the shape rectangle, and the
// frame inside the shape rectangle.
void DrawBoxBackgroundAndFrame(qvplatform::CGraphics& g, const CQVBoxStyle& style,
                               const CDRect& area, const CDRect& shapeRect, bool fill, bool frame,
                               ChartDrawContext* context);
// Strokes a ready path with the frame pen of the style.
void DrawFrameAlongPath(qvplatform::CGraphics& g, const CQVBoxStyle& style,
                        const QPainterPath& path);
// The printing path of dashed and dotted frames: whole device pixels, flat-capped pens.
void DrawDashedFrameWithDeviceContext(qvplatform::CGraphics& g, ChartDrawContext* context,
                                      const CQVBoxStyle& style, const CDRect& rect,
                                      const SFrameWidths& widths);

// One piece of the box outline drawn in a cell border's style; the rectangle limits it.
struct SExtBorder {
    CBoxStyle style{0};
    CDRect rect;
};
using CExtBorderList = std::vector<SExtBorder>;

// The four borders of a content cell, left, top, right and bottom; any may be null. Equal
// neighbouring sides are drawn as one line.
void DrawSideBorders(qvplatform::CGraphics& g, const CDRect& rect, const CBoxStyle* left,
                     const CBoxStyle* top, const CBoxStyle* right, const CBoxStyle* bottom,
                     ChartDrawContext* context);
void DrawExtendedBorders(qvplatform::CGraphics& g, ChartDrawContext* context, const CQVBox& box,
                         const CExtBorderList& borders);

}  // namespace ywx
