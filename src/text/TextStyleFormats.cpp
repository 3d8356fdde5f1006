#include "text/TextStyleFormats.h"

#include "styles/CTextStyle.h"

namespace ywx {

using qvplatform::CharFormat;
using qvplatform::ParaFormat;

namespace {

// The style record offers the conversion either as a member or as a static taking the style.
template <class Style>
void ToFormats(const Style& style, ParaFormat& para, CharFormat& chars)
{
    if constexpr (requires { Style::ToRichEditFormats(style, para, chars); }) {
        Style::ToRichEditFormats(style, para, chars);
    } else if constexpr (requires { style.ToRichEditFormats(para, chars); }) {
        style.ToRichEditFormats(para, chars);
    }
}

template <class Style>
void FromFormats(Style& style, const ParaFormat& para, const CharFormat& chars)
{
    if constexpr (requires { Style::FromRichEditFormats(style, para, chars); }) {
        Style::FromRichEditFormats(style, para, chars);
    } else if constexpr (requires { style.FromRichEditFormats(para, chars); }) {
        style.FromRichEditFormats(para, chars);
    }
}

}  // namespace

void StyleToFormats(const CTextStyle& style, ParaFormat& para, CharFormat& chars)
{
    para = ParaFormat();
    chars = CharFormat();
    ToFormats(style, para, chars);
}

void FormatsToStyle(CTextStyle& style, const ParaFormat& para, const CharFormat& chars)
{
    FromFormats(style, para, chars);
}

bool StyleWrapsWords(const CTextStyle& style)
{
    return (style.mask & CTextStyle::kMaskWordWrap) != 0 && style.wordWrap != 0;
}

}  // namespace ywx
