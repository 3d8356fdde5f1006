/*
 * Paints the background of a box or page from a background record. FillBackground picks the
 * painter by the low six bits of the record's kind and passes on two rectangles: the fill
 * rectangle fixes the geometry of a gradient or picture, while the target normally bounds what is
 * painted, so a partial repaint shows the matching section of the whole. Gradients take their
 * colours in painting order from GradientColours and dim them afterwards. A null context is
 * accepted and stands for no dimming and a scale of 1.
 */
#include "scene/BackgroundFill.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QTransform>
#include <cmath>

#include "platform/graphics/CGraphics.h"
#include "scene/ChartDrawContext.h"
#include "scene/GdiLineOutput.h"
#include "styles/CBackgroundValue.h"
#include "styles/CPictureStyle.h"
#include "styles/IPUPicture.h"
#include "util/IQvImage.h"
#include "util/ScreenDpi.h"

namespace ywx {

namespace {

using qvplatform::CGraphics;
using qvplatform::CGraphicsStateScope;

constexpr int kDimmedAlpha = 32;
// Opaque light grey, in the 0xAARRGGBB order of QRgb.
constexpr QRgb kDimmedOutput = 0xFFD3D3D3;
constexpr QRgb kBlankPage = 0xFFFFFFFF;
// The two halves of a mirrored gradient overlap by four device pixels.
constexpr double kOverlapPixels = 4.0;
// One point, used as pen width when the page unit is the inch; in other units the pen is 1 unit
// wide.
constexpr double kDiagonalPenInches = 1.0 / 72;
constexpr double kFittedGrowth = 1.0 / 144;
constexpr double kTextureDimming = 0.5;
constexpr double kPictureDimming = 0.8;
// Picture-flags bits handed to the fitted picture.
constexpr uint32_t kUseSourceRect = 0x1;
constexpr uint32_t kPictureFlag2 = 0x2;

// Directions in the unit square that LinearBrush stretches over a rectangle: kForward runs from
// top left to bottom right, kBackward from top right to bottom left.
enum EGradientDirection { kHorizontal, kVertical, kForward, kBackward };

// On output the colour is replaced by one opaque grey, so different colours become equal there.
// Elsewhere the alpha is set to 32 of 255, about an eighth, and replaces whatever alpha the colour
// had.
QColor DimColour(const ChartDrawContext* context, QColor colour)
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

// A linear brush over a rectangle, repeating beyond it. Diagonal brushes keep their isolines
// parallel to the rectangle's other diagonal, as if drawn in a square and stretched.
QBrush LinearBrush(const QRectF& rect, EGradientDirection direction, const QColor& from,
                   const QColor& to)
{
    // The gradient is laid out in the unit square and the brush transform carries it to the
    // rectangle: for one at (10, 20) sized 200 by 50, the point (1, 1) lands on (210, 70).
    QLinearGradient gradient;
    switch (direction) {
        case kHorizontal:
            gradient = QLinearGradient(0, 0, 1, 0);
            break;
        case kVertical:
            gradient = QLinearGradient(0, 0, 0, 1);
            break;
        case kForward:
            gradient = QLinearGradient(0, 0, 1, 1);
            break;
        case kBackward:
            gradient = QLinearGradient(1, 0, 0, 1);
            break;
    }
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    // The two-part diagonals depend on the repetition: their brush spans one quarter of the area
    // but has to shade half of it.
    gradient.setSpread(QGradient::RepeatSpread);
    QBrush brush(gradient);
    // A zero side would make the transform singular, so 1 stands in for it.
    const double w = rect.width() != 0 ? rect.width() : 1;
    const double h = rect.height() != 0 ? rect.height() : 1;
    brush.setTransform(QTransform(w, 0, 0, h, rect.x(), rect.y()));
    return brush;
}

// An area without positive width and height paints nothing, which also covers an empty
// intersection.
void FillArea(CGraphics& g, const QRectF& area, const QBrush& brush)
{
    if (area.width() > 0 && area.height() > 0) {
        g.Painter().fillRect(area, brush);
    }
}

// A gradient from a centre point to the rectangle's outline: four triangles from the point to
// the sides, each shaded along its perpendicular to that side.
void FillPathGradient(CGraphics& g, const QRectF& f, const QPointF& centre, const QColor& inner,
                      const QColor& outer, const QRectF& target)
{
    QPainter& painter = g.Painter();
    painter.save();
    painter.setPen(Qt::NoPen);
    // The triangles together cover f exactly, so a clip is needed just when the target differs. An
    // existing clip is narrowed, not replaced, to keep what the caller has set.
    if (f != target) {
        painter.setClipRect(target, painter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    }
    const QPointF tl = f.topLeft();
    const QPointF tr(f.x() + f.width(), f.y());
    const QPointF bl(f.x(), f.y() + f.height());
    const QPointF br(f.x() + f.width(), f.y() + f.height());
    // One side of the rectangle from a to b, and the foot of the perpendicular from the centre
    // point to it.
    struct SSide {
        QPointF a, b, foot;
    };
    // For a rectangle of 100 by 60 at the origin with its centre at (50, 30), the feet are (50,
    // 0), (100, 30), (50, 60) and (0, 30).
    const SSide sides[] = {{tl, tr, {centre.x(), f.y()}},
                           {tr, br, {f.x() + f.width(), centre.y()}},
                           {br, bl, {centre.x(), f.y() + f.height()}},
                           {bl, tl, {f.x(), centre.y()}}};
    for (const SSide& side : sides) {
        // With the centre in a corner this skips the two sides that meet there, and two triangles
        // cover the rectangle. It also avoids a gradient of zero length.
        if (side.foot == centre) {
            continue;  // the point lies on this side: its triangle has no area
        }
        // Lines of equal colour run at right angles to the line from centre to foot, hence
        // parallel to the side, so the outer colour is reached along the whole side.
        QLinearGradient gradient(centre, side.foot);
        gradient.setColorAt(0, inner);
        gradient.setColorAt(1, outer);
        painter.setBrush(gradient);
        painter.drawPolygon(QPolygonF({centre, side.a, side.b}));
    }
    painter.restore();
}

// A single colour has no geometry, so the fill rectangle plays no part.
void FillSolid(CGraphics& g, const CBackgroundValue& record, const CDRect& /*fill*/,
               const CDRect& target, ChartDrawContext* context)
{
    FillArea(g, target.ToRectF(), DimColour(context, ColourFromRef(record.color)));
}

void FillGradient(CGraphics& g, const CBackgroundValue& record, const CDRect& fill,
                  const CDRect& target, ChartDrawContext* context)
{
    QColor first, second;
    bool twoPart = false;
    GradientColours(record, first, second, twoPart);
    // Dimming comes after the swap in GradientColours. For dimmed output both colours turn into
    // the same grey and the gradient becomes flat.
    first = DimColour(context, first);
    second = DimColour(context, second);
    const QRectF f = fill.ToRectF();
    const QRectF t = target.ToRectF();
    const double x = f.x(), y = f.y(), w = f.width(), h = f.height();
    const double r = x + w, b = y + h;
    // Keeps bits 8 to 14 of the style word, which hold the geometry.
    const int style = record.gradStyle & kGradientStyleMask;
    const double scale = context != nullptr ? context->scale : 1.0;
    const bool inches = g.GetPageUnit() == qvplatform::kUnitInch;

    switch (style) {
        case kGradientFromCentre:
            FillPathGradient(g, f, f.center(), first, second, t);
            return;
        case kGradientFromCorner: {
            // The variant chooses the corner here: 0 top left, 1 bottom left, 2 top right, 3
            // bottom right. The mask keeps the index inside the array.
            const QPointF corners[] = {{x, y}, {x, b}, {r, y}, {r, b}};
            FillPathGradient(g, f, corners[record.gradVar & 3], first, second, t);
            return;
        }
        case kGradientTopToBottom:
        case kGradientLeftToRight: {
            const bool across = style == kGradientLeftToRight;
            const EGradientDirection direction = across ? kHorizontal : kVertical;
            // The brush is laid over the whole fill rectangle even when the target is just a part
            // of it, so the shades do not shift with the target.
            if (!twoPart) {
                FillArea(g, t, LinearBrush(f, direction, first, second));
                return;
            }
            const double dpi = across ? g.GetDpiX() : g.GetDpiY();
            // Converts the overlap into page units: on an inch page at 96 dpi and scale 1 it is 4
            // / 96, about 0.042 inches; in other units it is 4 divided by the scale.
            const double e = kOverlapPixels / ((inches ? dpi : 1.0) * scale);
            if (across) {
                // With x 0, w 100 and e 4 the first half covers 0 to 54 and the second 46 to 100;
                // the second is painted later and so lies on top in the shared strip.
                const QRectF left(x, y, w / 2 + e, h);
                if (left.intersects(t)) {
                    const QRectF brushRect(x, y, w / 2 + e / 2, h);
                    FillArea(g, left.intersected(t),
                             LinearBrush(brushRect, direction, first, second));
                }
                const QRectF right(r - w / 2 - e, y, w / 2 + e, h);
                if (right.intersects(t)) {
                    const QRectF brushRect(r - w / 2 - e / 2, y, w / 2 + e / 2, h);
                    FillArea(g, right.intersected(t),
                             LinearBrush(brushRect, direction, second, first));
                }
            } else {
                const QRectF top(x, y, w, h / 2 + e);
                if (top.intersects(t)) {
                    const QRectF brushRect(x, y, w, h / 2 + e / 2);
                    FillArea(g, top.intersected(t),
                             LinearBrush(brushRect, direction, first, second));
                }
                const QRectF bottom(x, b - h / 2 - e, w, h / 2 + e);
                if (bottom.intersects(t)) {
                    const QRectF brushRect(x, b - h / 2 - e / 2, w, h / 2 + e / 2);
                    FillArea(g, bottom.intersected(t),
                             LinearBrush(brushRect, direction, second, first));
                }
            }
            return;
        }
        case kGradientForwardDiagonal:
        case kGradientBackwardDiagonal: {
            const bool forward = style == kGradientForwardDiagonal;
            const EGradientDirection direction = forward ? kForward : kBackward;
            if (!twoPart) {
                FillArea(g, t, LinearBrush(f, direction, first, second));
                return;
            }
            // The first brush spans the quarter at the starting corner. Its ramp ends on the
            // diagonal that divides the area, where the second colour is reached. The backward
            // gradient starts at the top right, so its colours are passed in reverse to put the
            // first colour in the bottom left corner.
            const QRectF firstQuarter =
                forward ? QRectF(x, y, w / 2, h / 2) : QRectF(x, y + h / 2, w / 2, h / 2);
            // This covers the whole target, including the far side of the diagonal, where the
            // brush starts over; the triangle drawn below must follow to cover that part.
            FillArea(g, t,
                     forward ? LinearBrush(firstQuarter, direction, first, second)
                             : LinearBrush(firstQuarter, direction, second, first));
            const QRectF secondQuarter = forward ? QRectF(x + w / 2, y + h / 2, w / 2, h / 2)
                                                 : QRectF(x + w / 2, y, w / 2, h / 2);
            // The half beyond the dividing diagonal, shaded from the second colour at the diagonal
            // back to the first in the far corner.
            const QPolygonF triangle =
                forward ? QPolygonF({{r, y}, {r, b}, {x, b}}) : QPolygonF({{x, y}, {r, y}, {r, b}});
            QPainter& painter = g.Painter();
            painter.save();
            // Triangle and line are built from the fill rectangle, not the target, so they need
            // the clip when the two differ. Records with non-zero flags go without it.
            if (record.flags == 0 && f != t) {
                painter.setClipRect(t, painter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
            }
            painter.setPen(Qt::NoPen);
            painter.setBrush(forward ? LinearBrush(secondQuarter, direction, second, first)
                                     : LinearBrush(secondQuarter, direction, first, second));
            painter.drawPolygon(triangle);
            // Both ramps meet in the second colour on the diagonal, so a line in that colour
            // covers the seam.
            QPen pen(second);
            pen.setWidthF(inches ? kDiagonalPenInches : 1.0);
            painter.setPen(pen);
            painter.drawLine(forward ? QLineF(x, b, r, y) : QLineF(x, y, r, b));
            painter.restore();
            return;
        }
        default:
            return;
    }
}

// The size copied here is provisional: FillFittedPicture replaces it unless flag 512 is set in the
// style.
CPictureStyle PictureStyleOf(const CBackgroundValue& record)
{
    CPictureStyle style(CPictureStyle::kAllFieldsMask);
    style.options = record.placement;
    style.targetSize = {record.size.width, record.size.height};
    return style;
}

IQvImage* ImageOf(const CBackgroundValue& record)
{
    // The cast gives null for an empty picture as well as for one of another class, so callers
    // have a single null result to handle.
    auto* picture = dynamic_cast<ywxpu::IPUPicture*>(record.picture.Get());
    return picture != nullptr ? picture->GetImage() : nullptr;
}

void FillPicture(CGraphics& g, const CBackgroundValue& record, const CDRect& fill,
                 const CDRect& target, ChartDrawContext* context)
{
    // A record without a picture paints nothing, even on a page; the blank page further down is
    // for a picture that yields no image.
    if (!record.picture) {
        return;
    }
    IQvImage* image = ImageOf(record);
    const bool differ = fill != target;
    if (image == nullptr) {
        // The page background still covers the page when its picture is missing.
        if (context != nullptr && context->drawingPage) {
            CGraphicsStateScope scope(g);
            if (differ) {
                g.SetClip(target.ToRectF(), qvplatform::kClipIntersect);
            }
            g.Painter().fillRect(fill.ToRectF(), QColor::fromRgba(kBlankPage));
        }
        return;
    }
    // Image pixels per page unit: the dpi on an inch page, giving 1/96 inch per pixel at 96 dpi,
    // and 1 on a pixel page.
    double resX = g.GetDpiX();
    double resY = g.GetDpiY();
    if (g.GetPageUnit() == qvplatform::kUnitPixel) {
        resX = resY = 1;
    }
    double f = 1;
    if (context != nullptr && context->hideSelection) {
        const SScreenDpi screen = GetScreenDpi();
        resX = screen.x;
        resY = screen.y;
        // A printed page draws at its device's resolution; elsewhere the style scale counts.
        if (context->page == nullptr && context->styleScale.x != 0) {
            // Being inverted here and again in the transform, the style scale multiplies the
            // picture: with 2 at 96 dpi, f is 0.5 and one image pixel becomes 1/48 inch. The zero
            // test above prevents a division by zero.
            f = 1 / context->styleScale.x;
        }
    }
    // Anchoring at the fill rectangle keeps the pattern in place when a smaller target is
    // repainted; non-zero flags anchor it at the target instead.
    const CDPoint origin = record.flags != 0 ? target.TopLeft() : fill.TopLeft();
    const QTransform transform(1 / (f * resX), 0, 0, 1 / (f * resY), origin.x, origin.y);
    CGraphicsStateScope scope(g);
    if (differ) {
        g.SetClip(target.ToRectF(), qvplatform::kClipIntersect);
    }
    const double reduction = context != nullptr && context->dimmed ? kTextureDimming : 0.0;
    // Without a context the image gets no transform, and the resolution and origin worked out
    // above have no effect.
    image->FillRectF(g.Painter(), fill.ToRectF(), true, context != nullptr ? &transform : nullptr,
                     reduction);
}

void FillFittedPicture(CGraphics& g, const CBackgroundValue& record, const CDRect& fill,
                       const CDRect& target, ChartDrawContext* context)
{
    if (!record.picture) {
        return;
    }
    IQvImage* image = ImageOf(record);
    if (image == nullptr) {
        return;
    }
    CPictureStyle style = PictureStyleOf(record);
    // Must come before the destination grows below, so that the target size stays that of the fill
    // rectangle.
    if (!style.IsFlag512Set()) {
        style.targetSize = {fill.Width(), fill.Height()};
    }
    CGraphicsStateScope scope(g);
    if (fill != target) {
        g.SetClip(target.ToRectF(), qvplatform::kClipIntersect);
    }
    QRectF destination = fill.ToRectF();
    // On an inch page the picture grows by half a point to the right and downwards; the top left
    // corner stays put.
    if (g.GetPageUnit() == qvplatform::kUnitInch) {
        destination.setWidth(destination.width() + kFittedGrowth);
        destination.setHeight(destination.height() + kFittedGrowth);
    }
    CImgDrawRequest request(destination);
    // Just these two bits of the record pass through; other bits in its rectFlags are dropped.
    request.flags |= record.rectFlags & (kUseSourceRect | kPictureFlag2);
    // The request holds a pointer to the local style, which therefore has to live until the draw
    // call below returns.
    request.style = &style;
    request.transparency =
        static_cast<float>(context != nullptr && context->dimmed ? kPictureDimming : 0.0);
    // The margins are copied only with this bit; otherwise those of a new request stay.
    if ((record.rectFlags & kUseSourceRect) != 0) {
        request.marginLeft = record.rect.left;
        request.marginTop = record.rect.top;
        request.marginRight = record.rect.right;
        request.marginBottom = record.rect.bottom;
    }
    image->DrawOnGraphics(g.Painter(), request);
}

}  // namespace

void GradientColours(const CBackgroundValue& record, QColor& first, QColor& second, bool& twoPart)
{
    first = ColourFromRef(record.color);
    second = ColourFromRef(record.gradColor2);
    const int variant = record.gradVar;
    bool swap = false;
    twoPart = false;
    switch (record.gradStyle & kGradientStyleMask) {
        case kGradientTopToBottom:
        case kGradientLeftToRight:
            // Variants here are 0 plain, 1 swapped, 2 two-part, 3 two-part and swapped.
            swap = variant == 1 || variant == 3;
            twoPart = variant >= 2;
            break;
        case kGradientForwardDiagonal:
        case kGradientBackwardDiagonal:
            // For the diagonals the two bits trade places: 1 is two-part, 2 swapped, 3 both.
            swap = variant >= 2;
            twoPart = variant == 1 || variant == 3;
            break;
        case kGradientFromCentre:
            swap = variant != 0;
            break;
        // The corner geometry ends up here unswapped, because FillGradient uses its variant to
        // choose the corner.
        default:
            break;
    }
    if (swap) {
        std::swap(first, second);
    }
}

void FillBackground(CGraphics& g, const CBackgroundValue& record, const CDRect& fill,
                    const CDRect& target, ChartDrawContext* context)
{
    // Higher bits of the kind are ignored, and a kind without a case paints nothing.
    switch (record.kind & 0x3F) {
        case CBackgroundValue::kSimpleColor:
            FillSolid(g, record, fill, target, context);
            return;
        case CBackgroundValue::kGradient:
            FillGradient(g, record, fill, target, context);
            return;
        case CBackgroundValue::kTexture:
            FillPicture(g, record, fill, target, context);
            return;
        case CBackgroundValue::kPicture:
            FillFittedPicture(g, record, fill, target, context);
            return;
        default:
            return;
    }
}

}  // namespace ywx
