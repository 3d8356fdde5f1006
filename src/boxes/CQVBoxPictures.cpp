/*
 * Draws the background of a content cell and places and draws the pictures inside a box.
 * DrawCellBackground cuts a content style down to its background and may clip it to the box's
 * outline. PlacePicture works out the rect for a picture, which DrawPicture then hands to the
 * shared painter.
 */
#include <QPainterPath>

#include "boxes/CQVBox.h"
#include "boxes/content/PictureItemPainter.h"
#include "boxes/style/CQVBoxStyle.h"
#include "platform/graphics/CGraphics.h"
#include "scene/CQVShape.h"
#include "styles/CQvImageStyle.h"

namespace ywx {

namespace {
constexpr int32_t kSizeFit = 2;
}  // namespace

void CQVBox::DrawCellBackground(qvplatform::CGraphics& g, ChartDrawContext* context,
                                ywxl6::ILSItem* styleSource, const CDRect& rect, bool clipToOutline)
{
    CQVBoxStyle style = CQVBoxStyle::ConstructForContent(styleSource, m_chart, this);
    if (style.background.kind == CBackgroundValue::kNone) {
        return;
    }
    // The cell's background alone: no frame, and its shadow is the label's own.
    style.frameStyle = CBoxStyle::kFrameNone;
    style.CShadowStyle::style = CShadowStyle::kShadowNone;
    // Must follow the two resets above, so that the metrics match a style without frame.
    style.DeriveFrameMetrics();
    qvplatform::CGraphicsStateScope scope(g);
    if (clipToOutline) {
        const CQVBoxStyle boxStyle = CQVBoxStyle::ConstructForBox(*this, false);
        CDRect inside;
        GetLayoutFrameRect(inside, false);
        // Shrinks by the frame's thickness, so the cell's fill stops inside the box's frame.
        inside.Inflate(-boxStyle.GetFrameThickness(), -boxStyle.GetFrameThickness());
        QPainterPath outline;
        AddShapeOutlineByKind(boxStyle.shape, inside.ToRectF(), outline, g.GetPageUnit());
        // Intersecting respects a clip already set; the state scope undoes it on return.
        g.SetClip(outline, qvplatform::kClipIntersect);
    }
    style.Draw(g, context, rect, true, false);
}

void CQVBox::DrawPicture(qvplatform::CGraphics& g, ChartDrawContext* context, const CDRect& rect,
                         ywxpu::IPUPicture* picture, const CQvImageStyle& imageStyle,
                         const CShadowStyle& shadow)
{
    DrawPictureItem(g, context, rect, picture, imageStyle, &shadow, this);
}

CDRect CQVBox::PlacePicture(const CQvImageStyle& imageStyle, const CDPoint& naturalSize,
                            const CDRect& room) const
{
    // The whole room is used unless the size mode is 2 or the switch is set.
    if (imageStyle.sizeMode != kSizeFit && imageStyle.imageSwitch1 == 0) {
        return room;
    }
    const QRectF r = FitPictureRect(room.ToRectF(), naturalSize.x, naturalSize.y, &imageStyle);
    return {r.left(), r.top(), r.right(), r.bottom()};
}

}  // namespace ywx
