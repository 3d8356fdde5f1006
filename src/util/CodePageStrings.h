#pragma once

#include <QByteArray>
#include <QString>

namespace ywx {

class XVariant;

// Text in a code page, for the places that keep or hand on single-byte text. An empty text
// gives an empty result (no lone terminator). Code page 0 is the program's current code page.
const char* WideToMultiByteString(const QString& text, QByteArray& out, int codePage);
const QString& MultiByteToWideString(const QByteArray& text, QString& out, int codePage);

// Converts a zero-terminated text into buffer in the program's current code page, terminator
// included, and answers the bytes written. With no buffer and size 0 it answers the size
// needed; a buffer of size 0, or one too small for the whole text, receives nothing and the
// answer is 0.
int WideToNarrow(char* buffer, const char16_t* text, int size);

// A text value in the code page; any other value empties out and answers false.
bool GetString(const XVariant& value, QByteArray& out, int codePage);
// The same as a new string, empty for a value that is no text.
QByteArray VariantToString(const XVariant& value, int codePage);

}  // namespace ywx
