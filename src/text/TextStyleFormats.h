#pragma once

#include "platform/text/RichEditFormats.h"

namespace ywx {

class CTextStyle;

// The rich edit formats of a text style, and a style from formats; the style record does the
// conversion.
void StyleToFormats(const CTextStyle& style, qvplatform::ParaFormat& para,
                    qvplatform::CharFormat& chars);
void FormatsToStyle(CTextStyle& style, const qvplatform::ParaFormat& para,
                    const qvplatform::CharFormat& chars);

// True when the style asks for word wrap.
bool StyleWrapsWords(const CTextStyle& style);

}  // namespace ywx
