#pragma once

// The one painter of box and page backgrounds: a solid colour, a two-colour gradient in six
// geometries, or a picture tiled at its natural size or fitted into the area.

#include <QColor>

#include "util/CDRect.h"

namespace qvplatform {
class CGraphics;
}

namespace ywx {

class CBackgroundValue;
struct ChartDrawContext;

// Gradient geometries of a background's style word.
enum EGradientGeometry : int {
    kGradientStyleMask = 0x7F00,
    kGradientTopToBottom = 0,
    kGradientLeftToRight = 256,
    kGradientForwardDiagonal = 512,
    kGradientBackwardDiagonal = 768,
    kGradientFromCorner = 1024,
    kGradientFromCentre = 1280,
};

// The two colours of a gradient in painting order, and whether it is drawn mirrored in two parts.
void GradientColours(const CBackgroundValue& record, QColor& first, QColor& second, bool& twoPart);

// Paints the background that describes the fill rectangle into the target rectangle (usually the
// same or the visible part of it), chart units.
void FillBackground(qvplatform::CGraphics& g, const CBackgroundValue& record, const CDRect& fill,
                    const CDRect& target, ChartDrawContext* context);

}  // namespace ywx
