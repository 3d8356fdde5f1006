#pragma once

#include <QStringView>
#include <cstdint>

namespace ywx {

// The Windows code page that can represent a text (windows-1252 when it can), judged by the
// code pages of the text's first run of characters; 0 when none can. charset, when given,
// receives the code page's GDI character set (0 when unknown).
int DetectTextCodePage(QStringView text, uint8_t* charset = nullptr);

// The GDI character set that DetectTextCodePage reports for the whole text.
uint8_t DetectTextCharset(QStringView text);

}  // namespace ywx
