#pragma once

#include <QStringView>

#include "styles/Win32Values.h"
#include "util/CDRect.h"

namespace qvplatform {
class CGraphics;
}

namespace ywx {

class CAuxRichEdit;
class CTextStyle;
class CShadowStyle;

// Draws a formatted text in a rectangle of the surface's world units. The direct path lays it
// out at the device size of the rectangle (the world's offsets and the device resolution only)
// and paints it there; the exact path lays it out at screen resolution and scales the result into
// the rectangle with the surface's whole transform (rectInPixels: the rectangle already is in
// screen pixels). A shadow is drawn first; textScale sets the length of a trail shadow. Without
// a surface nothing is drawn.
void DrawRichTextScaled(qvplatform::CGraphics* g, const CTextStyle& style, QStringView text,
                        const CDRect& target, double textScale, bool exact,
                        const CShadowStyle* shadow, bool rectInPixels);

// Draws a formatted text in its own formats into a rectangle of device pixels.
void DrawRichTextToDC(qvplatform::CGraphics& g, bool wordWrap, QStringView text, const RECT& rect);

// A world rectangle in device pixels: moved by the world's offsets, then multiplied by the given
// resolution (the surface's own when dpiX or dpiY is not positive).
CDRect ToDeviceRect(const qvplatform::CGraphics* g, const CDRect& rect, double dpiX = 0,
                    double dpiY = 0);

}  // namespace ywx
