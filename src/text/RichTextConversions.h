#pragma once

#include <QString>
#include <QStringView>
#include <cstdint>

#include "platform/text/RichEditFormats.h"

namespace ywx {

class CTextStyle;

// RTF (or plain text) to plain text, paragraph marks as CR LF.
void RtfToPlainText(QString& text);
// Gives the whole of a text, RTF or plain, a style; the text becomes RTF.
void ApplyStyleToRtf(QString& text, const CTextStyle& style);
// The second text, RTF or plain, appended to the first; an empty one leaves the other as it is.
void AppendRtf(QStringView first, QStringView second, QString& result);
// Makes the line breaks that word wrap gives at the width into paragraph breaks and drops the
// spaces that end paragraphs. False, text unchanged, without word wrap or for an empty text.
bool HardenWrapBreaks(const CTextStyle& style, QString& text, int width, int height);
// Rebuilds a text with only face, size, colour, bold, italic and underline per character and one
// alignment (the given one, or the first paragraph's); characters that are neither letters,
// digits, white space nor punctuation are dropped. False, text unchanged, when nothing remains.
bool NormalizeRichText(QString& text, bool useAlignment, uint16_t alignment);
// The character format of newly built text: Calibri, 12 points, black, no emphasis.
void InitDefaultCharFormat(qvplatform::CharFormat& format);

}  // namespace ywx
