#pragma once

#include <QByteArray>
#include <QString>

#include "platform/io/SecretBytes.h"

namespace ywx {

// The text in the ANSI code page; characters it cannot hold become '?'. lossless tells whether
// the text survives the way there and back.
QByteArray TextToAnsi(const QString& text, bool* lossless = nullptr);
// ANSI bytes back to text.
QString AnsiToText(const QByteArray& bytes);

// Key bytes of a text: its ANSI bytes when the text survives the round trip through the ANSI code
// page, else FF FE and its UTF-16 little-endian code units; empty for an empty text.
qvplatform::CSecretBytes MakeKeyBlob(const QString& text);

}  // namespace ywx
