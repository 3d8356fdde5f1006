/*
 * Measures, places and draws a picture that a layout item carries in its own style, without a
 * chart field. Measuring turns the picture, its image style and its shadow into innerSize and
 * outerSize; placing shifts the text origin inside the space given; drawing builds its rectangle
 * from that origin and size. The steps must run in that order, because each reads what the one
 * before left in the element.
 */
#include "boxes/content/CQVBoxPicture.h"

#include <algorithm>

#include "boxes/content/CQVField.h"
#include "boxes/content/IContentBox.h"
#include "definitions/BoxLayoutQueries.h"
#include "scene/ChartDrawContext.h"
#include "scene/ChartGeometry.h"
#include "styles/CL6ItemStyle.h"
#include "styles/CQvImageStyle.h"
#include "styles/CShadowStyle.h"
#include "styles/ILSItem.h"
#include "styles/IPUPicture.h"

namespace ywx {

namespace {
constexpr double kPlaceEpsilon = 0.000001;

// With extra 10, centred bits give 5, far bits give 10 and other bits give 0. Zero or negative
// extra gives 0, so a picture larger than its space keeps the near edge.
double AlignOffset(uint8_t bits, uint8_t far, uint8_t centre, double extra)
{
    if (extra <= kPlaceEpsilon) return 0;
    if (bits == centre) return extra / 2;
    if (bits == far) return extra;
    return 0;
}
}  // namespace

CQVBoxPicture::CQVBoxPicture(IContentBox* box, ywxl6::ILSItem* item, IContentArranger* arranger)
    : CQVLabel(box, item, arranger)
{
}

ywxpu::IPUPicture* CQVBoxPicture::GetPicture() const
{
    if (!m_item) {
        return nullptr;
    }
    CL6ItemStyle style(CL6ItemStyle::kMaskItemFormat);
    if (!m_item->GetStyle(style) || (style.mask & CL6ItemStyle::kMaskItemFormat) == 0 ||
        !style.itemFormat) {
        return nullptr;
    }
    // An item format of another class ends as null here, just as a missing one does.
    return dynamic_cast<ywxpu::IPUPicture*>(style.itemFormat.Get());
}

void CQVBoxPicture::GetImageStyle(CQvImageStyle& style) const
{
    if (m_item) {
        m_item->GetImageStyle(style);
    } else {
        style.mask = 0;
    }
}

void CQVBoxPicture::GetPictureShadow(CShadowStyle& style) const
{
    if (m_item) {
        m_item->GetPictureShadow(style);
    } else {
        // MeasurePictureElement reads a zero mask as no shadow.
        style.mask = 0;
    }
}

CDPoint& CQVBoxPicture::Measure(CDPoint& out, bool& wraps, double /*width*/,
                                IElementLayoutContext* /*context*/)
{
    wraps = false;
    CQvImageStyle imageStyle(CQvImageStyle::kAllFieldsMask);
    GetImageStyle(imageStyle);
    CShadowStyle shadow(CShadowStyle::kAllFieldsMask);
    GetPictureShadow(shadow);
    MeasurePictureElement(*this, m_box, GetPicture(), imageStyle, shadow);
    out = outerSize;
    return out;
}

void CQVBoxPicture::Place(const CDRect& rect)
{
    // Saved before the base call, after which innerSize is read as the space available; the
    // difference is the slack to align in.
    const CDPoint natural = innerSize;
    CQVLabel::Place(rect);
    CQvImageStyle imageStyle(CQvImageStyle::kAllFieldsMask);
    GetImageStyle(imageStyle);
    AdjustImageAlignment(imageStyle);
    CDPoint textOrigin = GetTextOrigin();
    textOrigin.x +=
        AlignOffset(imageStyle.align & CQvImageStyle::kAlignAcrossMask, CQvImageStyle::kAlignRight,
                    CQvImageStyle::kAlignCenterAcross, innerSize.x - natural.x);
    textOrigin.y +=
        AlignOffset(imageStyle.align & CQvImageStyle::kAlignDownMask, CQvImageStyle::kAlignBottom,
                    CQvImageStyle::kAlignCenterDown, innerSize.y - natural.y);
    SetTextOrigin(textOrigin);
    // Draw takes its rectangle from innerSize, so the measured size must come back or the picture
    // would be handed the whole placed space.
    innerSize = natural;
}

void CQVBoxPicture::Draw(qvplatform::CGraphics& g, ChartDrawContext* context)
{
    // The background comes before the picture test, so an item without a picture still shows it.
    if (ownBackground) {
        DrawCellBackground(g, context);
    }
    ywxpu::IPUPicture* picture = GetPicture();
    if (picture == nullptr || m_box == nullptr) {
        return;
    }
    CQvImageStyle imageStyle(CQvImageStyle::kAllFieldsMask);
    GetImageStyle(imageStyle);
    AdjustImageAlignment(imageStyle);
    CShadowStyle shadow(CShadowStyle::kAllFieldsMask);
    GetPictureShadow(shadow);
    const CDPoint textOrigin = GetTextOrigin();
    CDRect rect;
    rect.SetOriginSize(textOrigin.x + drawOffset.x, textOrigin.y + drawOffset.y, innerSize.x,
                       innerSize.y);
    m_box->DrawPicture(g, context, rect, picture, imageStyle, shadow);
}

}  // namespace ywx
