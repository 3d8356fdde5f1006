/*
 * Paints the cover page of a chart book from back to front: the picture, the top and bottom texts
 * in their bands, then the main text in the area that remains. Texts, styles and picture path all
 * come from the publishing source, and without one nothing is painted. Each text is clipped to its
 * own rectangle, so a long one cannot run into its neighbour's band.
 */
#include "scene/CQVCover.h"

#include <QImage>
#include <QPainter>

#include "platform/graphics/CGraphics.h"
#include "scene/BookPageSupport.h"
#include "scene/ChartDrawContext.h"
#include "scene/TextDrawing.h"
#include "styles/CTextStyle.h"
#include "util/StringTable.h"
#include "util/pictures/CXImgConverter.h"

namespace ywx {

namespace {

constexpr int kIdCoverName = 3011;

CTextStyle CoverStyle(IPublishingData* publishing, int which)
{
    CTextStyle style(0);
    if (publishing != nullptr) {
        publishing->GetCoverTextStyle(style, which);
    }
    return style;
}

// Draws a text clipped to its band, the surface's state given back after it.
void DrawClippedText(qvplatform::CGraphics& g, ChartDrawContext* context, const QString& text,
                     const CDRect& rect, const CTextStyle& style)
{
    qvplatform::CGraphicsStateScope keep(g);
    g.SetClip(rect.ToRectF(), qvplatform::kClipReplace);
    DrawStyledText(g, context, text, rect.ToRectF(), style, nullptr, true, -1, false);
}

}  // namespace

CQVCover::CQVCover(const PublishingDataHolder& holder) : CQVPrintElem(nullptr, holder, nullptr) {}

QString CQVCover::GetName() const
{
    return LoadResString(kIdCoverName);
}

void CQVCover::Draw(qvplatform::CGraphics& g, ChartDrawContext* context)
{
    if (context == nullptr) {
        return;
    }
    const LayoutOptions* layout = GetDrawingLayout(context);
    IPublishingData* publishing = GetPublishingData();
    const CTextStyle mainStyle = CoverStyle(publishing, IPublishingData::kCoverMain);
    QString mainText;
    QString topText;
    QString bottomText;
    if (publishing != nullptr) {
        publishing->GetCoverTexts(mainText, topText, bottomText);
    }
    CDRect area;
    GetPageRect(area, 0);

    const QString picturePath =
        publishing != nullptr ? publishing->GetCoverPicturePath() : QString();
    if (!picturePath.isEmpty()) {
        // Read only as a regular file of bounded size; anything else shows no picture.
        const CXImgConvHelper picture(picturePath);
        if (picture.IsOk()) {
            CDRect target = area;
            // With a printer as the page source and a layout at hand, the picture covers the whole
            // paper from its origin, while the texts stay within the page rectangle. A non-empty
            // path implies that publishing is not null here.
            if (layout != nullptr &&
                publishing->GetPageSourceKind() == IPublishingData::kSourcePrinter) {
                target = CDRect(0, 0, layout->paperSize.cx, layout->paperSize.cy);
            }
            g.Painter().drawImage(target.ToRectF(), picture.Picture().image);
        }
    }

    bool drewBand = false;
    // A page no higher than one band shows neither the top nor the bottom text.
    if (!topText.isEmpty() && area.Height() > kBandHeight) {
        CDRect band = area;
        band.bottom = area.top + kBandHeight;
        DrawClippedText(g, context, topText, band,
                        CoverStyle(publishing, IPublishingData::kCoverTop));
        drewBand = true;
    }
    if (!bottomText.isEmpty() && area.Height() > kBandHeight) {
        CDRect band = area;
        band.top = area.bottom - kBandHeight;
        DrawClippedText(g, context, bottomText, band,
                        CoverStyle(publishing, IPublishingData::kCoverBottom));
        drewBand = true;
    }
    // Both bands are taken off even if only one was drawn, which keeps the main text's area
    // symmetrical on the page: 11 inches leave 8. At 3 inches or less nothing would remain, so the
    // area stays whole.
    if (drewBand && area.Height() > 2 * kBandHeight) {
        area.top += kBandHeight;
        area.bottom -= kBandHeight;
    }
    if (!mainText.isEmpty()) {
        DrawClippedText(g, context, mainText, area, mainStyle);
    }
}

}  // namespace ywx
