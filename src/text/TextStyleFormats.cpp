/*
 * Hands conversions between a text style and the rich edit formats to the style record, and reads
 * the style's word-wrap setting.
 */
#include "text/TextStyleFormats.h"

#include "styles/CTextStyle.h"

namespace ywx {

using qvplatform::CharFormat;
using qvplatform::ParaFormat;

void StyleToFormats(const CTextStyle& style, ParaFormat& para, CharFormat& chars)
{
    style.ToRichEditFormats(para, chars);
}

void FormatsToStyle(CTextStyle& style, const ParaFormat& para, const CharFormat& chars)
{
    style.FromRichEditFormats(para, chars);
}

bool StyleWrapsWords(const CTextStyle& style)
{
    // A wrap value whose mask bit is clear counts as no wrap.
    return (style.mask & CTextStyle::kMaskWordWrap) != 0 && style.wordWrap != 0;
}

}  // namespace ywx
