#pragma once

#include <QString>
#include <cstdint>

class QImage;
class QPainter;

namespace ywx {

// Where the texts of number entry are shown; the application registers a message box. Without
// one the text is not shown.
using MessageSink = void (*)(const QString& text);
void SetMessageSink(MessageSink sink);
// Shows a text through the registered sink; without one it is not shown.
void ShowMessageText(const QString& text);

// Reads a whole, trimmed decimal integer within [minimum, maximum] (any integer when minimum >=
// maximum). Otherwise the reason ("This is not a valid measurement." or "The number must be
// between %d and %d.") goes to message and, when show is set, to the message sink.
bool ParseIntInRange(const QString& text, int minimum, int maximum, int& value, bool show,
                     QString* message = nullptr);

// Format versions of chart files that this program reads: low byte 0xF2, and at most 0xB00F2
// or within 0xB0000 to 0xBFFFF.
bool IsKnownFormatVersion(uint32_t version);

namespace ProjectFileInfo {
// Bit of the flags word of a chart-file record: the file can be read.
constexpr uint32_t kFlagReadable = 0x4;
// The status word: the low 16 bits of the record's second field, signed.
inline int16_t GetStatus(uint32_t secondField)
{
    return static_cast<int16_t>(secondField & 0xFFFF);
}
// Readable, a positive status and a known format version.
inline bool IsReadableKnownVersion(uint32_t flags, uint32_t secondField, uint32_t version)
{
    return (flags & kFlagReadable) != 0 && GetStatus(secondField) > 0 &&
           IsKnownFormatVersion(version);
}
}  // namespace ProjectFileInfo

// Draws the image at (x, y) in its own size, leaving the pixels of the transparent colour
// (0x00BBGGRR) unpainted.
void DrawTransparentBitmap(QPainter& painter, const QImage& image, int x, int y,
                           uint32_t transparent);

// Destroys the calling thread's hidden rich edits; previews call it when a load ends.
void FreeThreadAuxRichEditsNow();

}  // namespace ywx
