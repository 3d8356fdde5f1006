#pragma once

// A picture shown with its own frame, background and shadow, inside a box or a profile cell:
// where the picture goes in its rectangle, painting the item, and its size for layout.

#include <QRectF>

#include "util/CDPoint.h"
#include "util/CDRect.h"

class QPainter;

namespace qvplatform {
class CGraphics;
}
namespace ywxpu {
class IPUPicture;
}

namespace ywx {

class CQVBox;
class CQvImageStyle;
class CShadowStyle;
struct ChartDrawContext;

// The size a picture is drawn at by its image style: a share of the standard size, or the
// style's explicit size.
void GetPictureTargetSize(const CQvImageStyle& style, double& width, double& height);
// The picture's rectangle in the area keeping its proportions; the spare room is placed by the
// style's alignment, or evenly without a style.
QRectF FitPictureRect(const QRectF& area, double pictureWidth, double pictureHeight,
                      const CQvImageStyle* style);
// Paints background, shadow, picture and frame of an item; picture, shadow and box may be null.
void DrawPictureItem(qvplatform::CGraphics& g, ChartDrawContext* context, const CDRect& rect,
                     ywxpu::IPUPicture* picture, const CQvImageStyle& style,
                     const CShadowStyle* shadow, const CQVBox* box);
// The same on a painter in device pixels, at scale 1.
void DrawPictureItemOnDC(QPainter& painter, const QRect& pixels, ywxpu::IPUPicture* picture,
                         const CQvImageStyle& style, const CShadowStyle* shadow);
// The item's size with its frame (picture size) and with its shadow (total size), and where the
// item lies inside the total.
void MeasurePictureItem(ywxpu::IPUPicture* picture, const CQvImageStyle& style,
                        const CShadowStyle* shadow, CDPoint& totalSize, CDPoint& pictureSize,
                        CDPoint& shadowOffset);

}  // namespace ywx
