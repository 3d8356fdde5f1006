/*
 * Works out where a picture goes in its rectangle and paints it together with its background,
 * shadow and frame. DrawPictureItem paints from back to front, so each later part covers the
 * earlier ones: background, shadow, picture, then frame. DrawPictureItemOnDC only sets up pixel
 * units and a context at scale 1, then hands over to it. MeasurePictureItem paints nothing and
 * gives layout the sizes with frame and shadow, taking the image style's size when the picture
 * does not know its own. Nothing is kept between calls, and the pass number changed in the
 * caller's context for the shadow is put back.
 */
#include "boxes/content/PictureItemPainter.h"

#include <QPaintDevice>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "boxes/CQVBox.h"
#include "boxes/content/CQVField.h"
#include "boxes/style/CQVBoxStyle.h"
#include "platform/graphics/CGraphics.h"
#include "scene/BackgroundFill.h"
#include "scene/CQVChart.h"
#include "scene/ChartDrawContext.h"
#include "scene/ChartGeometry.h"
#include "styles/CQvImageStyle.h"
#include "styles/CShadowStyle.h"
#include "styles/IPUPicture.h"
#include "util/IQvImage.h"

namespace ywx {

using qvplatform::CGraphics;
using qvplatform::CGraphicsStateScope;

namespace {

constexpr int32_t kSizeFit = 2;
constexpr double kPercent = 100.0;
constexpr double kTolerance = 1e-6;
// A ghosted picture is drawn this far faded.
constexpr float kGhostFade = 0.8f;
// One point in inches, the unit the drawing uses unless the page unit is pixels.
constexpr double kPoint = 1.0 / 72;
[[maybe_unused]] constexpr int32_t kBackgroundKindMask = 0x3F;

// A negative distance grows the rectangle instead, which DrawPictureItem uses to get from the
// picture's area back to the item's outline.
QRectF Shrunk(const QRectF& r, double d)
{
    return r.adjusted(d, d, -d, -d);
}

CDRect FromRectF(const QRectF& r)
{
    return {r.left(), r.top(), r.right(), r.bottom()};
}

// The picture's own size, if it knows one.
bool OwnSize(ywxpu::IPUPicture* picture, CDPoint& size)
{
    return GetPictureNaturalSize(picture, size);
}

}  // namespace

// The scales are percentages: a scaleX of 50 gives half the standard width. In the other size
// modes the scales are ignored and the extent of the style's frame counts.
void GetPictureTargetSize(const CQvImageStyle& style, double& width, double& height)
{
    if (style.sizeMode == CQvImageStyle::kSizeStandard) {
        width = CQvImageStyle::kStandardWidth * style.scaleX / kPercent;
        height = CQvImageStyle::kStandardHeight * style.scaleY / kPercent;
        return;
    }
    width = style.frame.right - style.frame.left;
    height = style.frame.bottom - style.frame.top;
}

QRectF FitPictureRect(const QRectF& area, double pictureWidth, double pictureHeight,
                      const CQvImageStyle* style)
{
    // Written as negated comparisons so that a NaN size, like a zero or negative one, takes the
    // whole area instead of reaching the divisions.
    if (!(pictureWidth > 0) || !(pictureHeight > 0)) {
        return area;
    }
    const double sx = area.width() / pictureWidth;
    const double sy = area.height() / pictureHeight;
    const uint8_t align =
        style != nullptr ? style->align : static_cast<uint8_t>(CQvImageStyle::kAlignCenter);
    // The width is the tighter limit, so it is filled and the spare height is placed. An area of 4
    // by 4 and a picture of 2 by 1 give sx 2 and sy 4, hence a height of 2 with 2 left over.
    if (sy > sx) {
        const double h = pictureHeight * sx;
        const auto place =
            style != nullptr ? CQvImageStyle::PlaceDown(align) : CQvImageStyle::kPlaceCenter;
        const double y = area.top() + CQvImageStyle::PlaceOffset(place, area.height(), h);
        return {area.left(), y, area.width(), h};
    }
    if (sy < sx) {
        const double w = pictureWidth * sy;
        const auto place =
            style != nullptr ? CQvImageStyle::PlaceAcross(align) : CQvImageStyle::kPlaceCenter;
        const double x = area.left() + CQvImageStyle::PlaceOffset(place, area.width(), w);
        return {x, area.top(), w, area.height()};
    }
    return area;
}

void DrawPictureItem(CGraphics& g, ChartDrawContext* context, const CDRect& rect,
                     ywxpu::IPUPicture* picture, const CQvImageStyle& imageStyle,
                     const CShadowStyle* shadow, const CQVBox* box)
{
    CGraphicsStateScope scope(g);
    g.Painter().setRenderHint(QPainter::SmoothPixmapTransform, true);
    CQVChart* chart = box != nullptr ? box->GetChart() : nullptr;
    CQVBoxStyle style = CQVBoxStyle::ConstructFromImageStyle(imageStyle, shadow, chart);
    // The background is laid out against the page, the box's layout frame or the item itself,
    // depending on its flags. The item's rectangle is still passed along separately as the part to
    // fill.
    if (style.background.kind != CBackgroundValue::kNone) {
        CDRect area = rect;
        if (style.background.flags == 0 && chart != nullptr) {
            chart->GetPageRect(area, 0);
        } else if (style.background.flags == CBackgroundValue::kFlagBoxAligned && box != nullptr) {
            box->GetLayoutFrameRect(area, false);
        }
        FillBackground(g, style.background, area, rect, context);
    }
    double thickness = style.GetFrameThickness();
    const bool scaled = context != nullptr && context->hideSelection;
    // The thickness is in inches, so pixel units need the resolution: 1/72 inch at 96 dpi becomes
    // about 1.33 pixels. The style scale applies only in the other units.
    if (g.GetPageUnit() == qvplatform::kUnitPixel) {
        thickness *= g.GetDpiX();
    } else if (scaled && std::fabs(context->styleScale.x - 1) > kTolerance) {
        thickness *= context->styleScale.x;
    }
    const QRectF room = Shrunk(rect.ToRectF(), thickness);
    QRectF item = rect.ToRectF();
    QRectF pictureRect = room;
    QRectF clip;
    if (imageStyle.sizeMode == kSizeFit) {
        CDPoint target;
        if (!OwnSize(picture, target)) {
            GetPictureTargetSize(imageStyle, target.x, target.y);
        }
        const QRectF fitted = FitPictureRect(room, target.x, target.y, &imageStyle);
        // The item shrinks to the fitted picture plus its frame, so shadow and frame follow the
        // picture and not the whole rectangle that was given.
        item = Shrunk(fitted, -thickness);
        CDPoint natural = target;
        OwnSize(picture, natural);
        pictureRect = QRectF(fitted.left() + std::max(0.0, (fitted.width() - natural.x) / 2),
                             fitted.top() + std::max(0.0, (fitted.height() - natural.y) / 2),
                             natural.x, natural.y);
        if (natural.x > target.x + kTolerance || natural.y > target.y + kTolerance) {
            clip = fitted;
        }
    } else if (imageStyle.imageSwitch1 != 0) {
        // The standard size stands in when the picture does not know its own. With neither this
        // switch nor the fit mode, the picture is stretched over the whole room inside the frame.
        CDPoint own(CQvImageStyle::kStandardWidth, CQvImageStyle::kStandardHeight);
        if (picture == nullptr) {
            GetPictureTargetSize(imageStyle, own.x, own.y);
        } else {
            OwnSize(picture, own);
        }
        pictureRect = FitPictureRect(room, own.x, own.y, &imageStyle);
    }
    const CDRect itemRect = FromRectF(item);
    if (style.CShadowStyle::style != CShadowStyle::kShadowNone) {
        // The shadow pass needs a context, so a local one serves when the caller gave none. A
        // caller's context is shared with later drawing, which is why its pass is saved and
        // restored.
        ChartDrawContext local;
        ChartDrawContext* shadowContext = context != nullptr ? context : &local;
        const int savedPass = shadowContext->pass;
        shadowContext->pass = kPassShadows;
        CQVBoxStyle shadowed = style;
        shadowed.background.kind = CBackgroundValue::kSimpleColor;
        shadowed.Draw(g, shadowContext, itemRect, true, false);
        shadowContext->pass = savedPass;
    }
    const bool framed = style.frameStyle != CBoxStyle::kFrameNone;
    // The picture gets one point more to the right and bottom, so it reaches under the frame,
    // which is drawn later and covers that edge.
    if (framed && !scaled) {
        pictureRect.setWidth(pictureRect.width() + kPoint);
        pictureRect.setHeight(pictureRect.height() + kPoint);
    }
    IQvImage* image = picture != nullptr ? picture->GetImage() : nullptr;
    if (image != nullptr) {
        CGraphicsStateScope pictureScope(g);
        if (!clip.isNull()) {
            g.SetClip(clip, qvplatform::kClipIntersect);
        }
        CImgDrawRequest request(pictureRect);
        request.transparency = context != nullptr && context->dimmed ? kGhostFade : 0.0f;
        image->DrawOnGraphics(g.Painter(), request);
    }
    // These two shadow kinds are drawn once more after the picture, and therefore on top of it.
    // Fill is switched off in the copy so that the picture stays visible.
    if (style.CShadowStyle::style == CShadowStyle::kShadowRLine ||
        style.CShadowStyle::style == CShadowStyle::kShadowSLine) {
        CQVBoxStyle after = style;
        after.shadowWithoutFill = 1;
        after.fill = 0;
        after.parts = kPartsFillOnly;
        after.Draw(g, context, itemRect, true, false);
    }
    if (framed) {
        CQVBoxStyle frame = style;
        frame.parts = kPartsFrameOnly;
        frame.Draw(g, context, itemRect, true, false);
    }
}

void DrawPictureItemOnDC(QPainter& painter, const QRect& pixels, ywxpu::IPUPicture* picture,
                         const CQvImageStyle& style, const CShadowStyle* shadow)
{
    CGraphics g(painter);
    g.SetPageUnit(qvplatform::kUnitPixel);
    ChartDrawContext context;
    context.InitFromScale(1.0, nullptr);
    // Right and bottom are computed from the width and height because QRect::right() is one pixel
    // less: left 10 and width 5 give 14 there, but the edge needed here is 15.
    const CDRect rect(pixels.left(), pixels.top(), pixels.left() + pixels.width(),
                      pixels.top() + pixels.height());
    DrawPictureItem(g, &context, rect, picture, style, shadow, nullptr);
}

void MeasurePictureItem(ywxpu::IPUPicture* picture, const CQvImageStyle& style,
                        const CShadowStyle* shadow, CDPoint& totalSize, CDPoint& pictureSize,
                        CDPoint& shadowOffset)
{
    CDPoint size;
    if (!OwnSize(picture, size)) {
        if (style.sizeMode == CQvImageStyle::kSizeStandard) {
            size = CDPoint(CQvImageStyle::kStandardWidth, CQvImageStyle::kStandardHeight);
        } else {
            size =
                CDPoint(style.frame.right - style.frame.left, style.frame.bottom - style.frame.top);
        }
    }
    // The frame counts twice because it runs along both opposite sides.
    const double frame = 2 * FrameThicknessOfType(style.frameStyle);
    pictureSize = CDPoint(size.x + frame, size.y + frame);
    totalSize = pictureSize;
    shadowOffset = CDPoint();
    if (shadow == nullptr || shadow->style == CShadowStyle::kShadowNone) {
        return;
    }
    const CDRect own(0, 0, pictureSize.x, pictureSize.y);
    CDRect widened = own;
    if (!ExtendRectByShadow(widened, *shadow)) {
        return;
    }
    // A shadow reaching left or up pushes the item into the total by that amount. An item of 2 by
    // 1 widened to start at -0.1 gets an offset of 0.1 across and a total width of 2.1.
    shadowOffset = CDPoint(-std::min(widened.left, 0.0), -std::min(widened.top, 0.0));
    CDRect both = own;
    both.UnionWith(widened);
    totalSize = CDPoint(both.Width(), both.Height());
}

}  // namespace ywx
