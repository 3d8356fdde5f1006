/*
 * Provides text styles, heading layout, page-number text and bounded counts for book pages. A page
 * first calls MeasureHeading and hands the resulting band to DrawHeading, which draws the heading
 * and moves the rectangle's top to where the entries begin. The style getters pass a fresh style
 * to the publishing source to be filled in and accept a null source.
 */
#include "scene/BookPageSupport.h"

#include <cmath>

#include "layout/IPublishingData.h"
#include "platform/graphics/CGraphics.h"
#include "scene/ChartDrawContext.h"
#include "scene/TextDrawing.h"
#include "util/StringTable.h"

namespace ywx::bookpage {

namespace {

constexpr int kIdContinued = 3002;

}  // namespace

CTextStyle HeadingStyle(IPublishingData* publishing)
{
    CTextStyle style(0);
    if (publishing != nullptr) {
        publishing->GetHeaderFooterTextStyle(style);
    }
    return style;
}

CTextStyle IndexEntryStyle(IPublishingData* publishing)
{
    CTextStyle style(0);
    if (publishing != nullptr) {
        publishing->GetIndexEntryStyle(style);
    }
    return style;
}

CTextStyle ContentsEntryStyle(IPublishingData* publishing)
{
    CTextStyle style(0);
    if (publishing != nullptr) {
        publishing->GetContentsEntryStyle(style);
    }
    return style;
}

CTextStyle ContentsSubEntryStyle(IPublishingData* publishing)
{
    CTextStyle style(0);
    if (publishing != nullptr) {
        publishing->GetContentsSubEntryStyle(style);
    }
    return style;
}

CQVPrintElem::SPageBand MeasureHeading(const QString& heading, const CTextStyle& style,
                                       double width)
{
    // Drawn with wrapping at the page width, so measured the same way: a long heading takes
    // its real number of lines and the entries start below it.
    CTextStyle wrapping = style;
    wrapping.wordWrap = 1;
    int lines = 1;
    const CDSize size = MeasureTextSizeInches(heading, wrapping, width, &lines);
    CQVPrintElem::SPageBand band;
    band.height = size.cy;
    // Half of one line's height: a heading of three lines, 0.6 inches high, gives 0.1. The test
    // keeps a line count of 0 from dividing.
    band.gap = lines > 0 ? size.cy * 0.5 / lines : size.cy * 0.5;
    return band;
}

void DrawHeading(qvplatform::CGraphics& g, ChartDrawContext* context, CDRect& rect, QString heading,
                 int pageInElement, const CTextStyle& headingStyle, const CTextStyle& entryStyle,
                 const CQVPrintElem::SPageBand& band)
{
    CTextStyle style = headingStyle;
    style.color = entryStyle.color;
    // Clearing the vertical bits leaves the horizontal ones: 0x1A becomes 0x02.
    style.align = static_cast<uint8_t>(style.align & ~kAlignVerticalMask);
    style.mask |= CTextStyle::kMaskColor | CTextStyle::kMaskAlign;
    // Pages of an element count from 0. The band comes from the caller, so the added word does not
    // change the space reserved.
    if (pageInElement > 0) {
        heading += u' ';
        heading += LoadResString(kIdContinued);
    }
    rect.top += band.gap;
    if (!heading.isEmpty()) {
        DrawStyledText(g, context, heading, rect.ToRectF(), style, nullptr, true, -1, false);
    }
    // With a height of 0.6 and a gap of 0.1 the top moves down by 0.8 in total, even when the
    // heading is empty.
    rect.top += band.height + band.gap;
}

int CountFrom(double value)
{
    // Written as a negated comparison so that NaN, which compares false, also gives 0.
    if (!(value > 0.0)) {
        return 0;
    }
    // The limit is applied before the cast, because converting a double beyond the range of int is
    // undefined.
    if (value >= kMaxCount) {
        return kMaxCount;
    }
    return static_cast<int>(value);
}

QString JoinPageNumbers(const std::vector<int>& numbers)
{
    QString text;
    for (size_t i = 0; i < numbers.size(); ++i) {
        if (i > 0) {
            text += QStringLiteral(", ");
        }
        text += QString::number(numbers[i]);
    }
    return text;
}

double TextWidth(const QString& text, const CTextStyle& style)
{
    CTextStyle oneLine = style;
    oneLine.wordWrap = 0;
    return MeasureTextSizeInches(text, oneLine, -1.0).cx;
}

bool PageCountFlag(IPublishingData* publishing)
{
    return publishing == nullptr ||
           publishing->GetPageSourceKind() != IPublishingData::kSourceComponent;
}

}  // namespace ywx::bookpage
