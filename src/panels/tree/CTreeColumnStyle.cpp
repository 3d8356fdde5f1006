/*
 * Turns a text style record into the font, colour and alignment of a tree column, lets a link
 * column override part of that look, and translates the alignment word into Qt flags when a cell
 * is drawn or laid out.
 */
#include "panels/tree/CTreeColumnStyle.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "styles/CTextStyle.h"

namespace ywx {

namespace {

constexpr int kPointsPerInch = 72;
constexpr int32_t kBoldFrom = 600;
constexpr int64_t kMostPixels = 4096;

}  // namespace

CTreeColumnStyle CTreeColumnStyle::FromTextStyle(const CTextStyle& style, int screenDpi,
                                                 const QFont& fallback)
{
    // Each mask bit says whether the record carries that property. Without it, colour and
    // alignment become 0, and each font property stays as the fallback font has it.
    CTreeColumnStyle column;
    column.colour = (style.mask & CTextStyle::kMaskColor) ? style.color : 0;
    column.alignment = (style.mask & CTextStyle::kMaskAlign) ? style.align : 0;
    const LOGFONTW& log = style.logFont;
    QFont font(fallback);
    if ((style.mask & CTextStyle::kMaskFaceName) && !style.FaceName().isEmpty()) {
        font.setFamily(style.FaceName());
    }
    // The sign of lfHeight is dropped, so -12 and 12 both mean 12 points. A height of 0 keeps the
    // fallback size.
    const int64_t points = std::llabs(static_cast<int64_t>(log.lfHeight));
    if ((style.mask & CTextStyle::kMaskHeight) && points > 0) {
        // Rounded as the platform's multiply-and-divide rounds.
        const int64_t pixels =
            (points * std::max(screenDpi, 1) + kPointsPerInch / 2) / kPointsPerInch;
        // At 96 dpi, 11 points give (11 * 96 + 36) / 72 = 15 pixels, where plain division would
        // give 14. The clamp keeps the size at 1 or more, as Qt rejects a pixel size of 0.
        font.setPixelSize(static_cast<int>(std::clamp<int64_t>(pixels, 1, kMostPixels)));
    }
    if (style.mask & CTextStyle::kMaskWeight) {
        font.setBold(log.lfWeight >= kBoldFrom);
    }
    if (style.mask & CTextStyle::kMaskItalic) {
        font.setItalic(log.lfItalic != 0);
    }
    if (style.mask & CTextStyle::kMaskUnderline) {
        font.setUnderline(log.lfUnderline != 0);
    }
    if (style.mask & CTextStyle::kMaskStrikeOut) {
        font.setStrikeOut(log.lfStrikeOut != 0);
    }
    column.font = font;
    return column;
}

// Leaves face, size, weight and alignment alone, so it has to follow FromTextStyle, whose result
// would replace these settings.
void CTreeColumnStyle::MakeLink()
{
    font.setItalic(true);
    font.setUnderline(true);
    colour = kLinkColour;
}

Qt::Alignment CTreeColumnStyle::QtAlignment() const
{
    Qt::Alignment align;
    // The masked bits are compared as a pair, because centre (0x06) contains the far bit (0x02).
    // The word 0x1A gives 0x02 here and 0x18 below, so right and vertically centred; 0 gives left
    // and top.
    switch (alignment & kAlignHorizontalMask) {
        case kAlignHorizontalCenter:
            align = Qt::AlignHCenter;
            break;
        case kAlignHorizontalFar:
            align = Qt::AlignRight;
            break;
        default:
            align = Qt::AlignLeft;
            break;
    }
    switch (alignment & kAlignVerticalMask) {
        case kAlignVerticalCenter:
            return align | Qt::AlignVCenter;
        case kAlignVerticalFar:
            return align | Qt::AlignBottom;
        default:
            return align | Qt::AlignTop;
    }
}

}  // namespace ywx
