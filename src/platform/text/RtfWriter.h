#pragma once

#include <QString>
#include <QTextDocument>

namespace qvplatform {

// Writes the document's text from position from up to position to (-1: up to the final
// paragraph mark, which is never written) as an RTF document of 7-bit characters. Every run
// states its font, size, colour and emphasis and every paragraph its alignment and indents, so
// that reading it back gives the same text and formats whatever defaults the reader starts from.
// Characters that the run's code page cannot hold as one byte are written as \uN with a '?'
// fallback.
QString WriteRtf(const QTextDocument& document, int from = 0, int to = -1);

}  // namespace qvplatform
