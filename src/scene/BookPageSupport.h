#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "scene/CQVPrintElem.h"
#include "styles/CTextStyle.h"

namespace qvplatform {
class CGraphics;
}

namespace ywx {

class IPublishingData;
struct ChartDrawContext;

// What the cover, index and contents pages share: the heading band with its " Continued" on
// later pages, the publishing styles, page-number texts and safe counts from page geometry.
namespace bookpage {

// Right-aligned and vertically centred, for page numbers.
inline constexpr uint8_t kAlignRightCentred = 0x1A;
// The vertical alignment bits of a text alignment code; none set is the top.
inline constexpr uint8_t kAlignVerticalMask = 0x18;
// Upper bound of entries and of rows and columns taken from the publishing source or from page
// geometry, so that no count overflows and no list grows without bound.
inline constexpr int kMaxCount = 1000000;

// The publishing source's styles; a default style when there is no source or it has none.
CTextStyle HeadingStyle(IPublishingData* publishing);
CTextStyle IndexEntryStyle(IPublishingData* publishing);
CTextStyle ContentsEntryStyle(IPublishingData* publishing);
CTextStyle ContentsSubEntryStyle(IPublishingData* publishing);

// The heading measured at the page width: its height, and half a line of it as the gap.
CQVPrintElem::SPageBand MeasureHeading(const QString& heading, const CTextStyle& style,
                                       double width);

// Draws the heading at the top of the page rectangle, " Continued" added after the first page
// of the element, in the heading style with the entry style's colour and a top alignment; the
// rectangle's top then lies below the band.
void DrawHeading(qvplatform::CGraphics& g, ChartDrawContext* context, CDRect& rect, QString heading,
                 int pageInElement, const CTextStyle& headingStyle, const CTextStyle& entryStyle,
                 const CQVPrintElem::SPageBand& band);

// A count from page geometry: the value cut to an integer, 0 when it is not a positive number,
// at most kMaxCount.
int CountFrom(double value);

// Page numbers written out and joined by ", ".
QString JoinPageNumbers(const std::vector<int>& numbers);

// The width of a plain text on one line in the style, inches.
double TextWidth(const QString& text, const CTextStyle& style);

// The output kind 2 counts pages without the page-count flag.
bool PageCountFlag(IPublishingData* publishing);

}  // namespace bookpage

}  // namespace ywx
