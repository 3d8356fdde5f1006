/*
 * Small helpers for number entry, chart-file versions, image drawing and the release of hidden
 * rich edits. Number entry takes its refusal texts from the string table and passes them to one
 * process-wide sink, which has to be registered before a text can be shown.
 */
#include "util/SharedUtils.h"

#include <QImage>
#include <QPainter>
#include <atomic>

#include "text/ThreadAuxRichEdit.h"
#include "util/StringTable.h"

namespace ywx {

namespace {
std::atomic<MessageSink> g_messageSink{nullptr};

enum : int {
    kStrNotValidMeasurement = 12057,
    kStrNumberOutOfRange = 12058,
};
}  // namespace

void SetMessageSink(MessageSink sink)
{
    g_messageSink.store(sink);
}

void ShowMessageText(const QString& text)
{
    const MessageSink sink = g_messageSink.load();
    if (sink != nullptr) {
        sink(text);
    }
}

// On failure value keeps what the caller had in it. Empty text counts as not a number, because ok
// stays false when toInt is skipped.
bool ParseIntInRange(const QString& text, int minimum, int maximum, int& value, bool show,
                     QString* message)
{
    const QString trimmed = text.trimmed();
    bool ok = false;
    const int number = trimmed.isEmpty() ? 0 : trimmed.toInt(&ok, 10);
    QString reason;
    if (ok) {
        if (minimum >= maximum || (minimum <= number && number <= maximum)) {
            value = number;
            return true;
        }
        reason = LoadResString(kStrNumberOutOfRange);
        // The first replacement uses up the first "%d", so the same search then finds the second:
        // limits 1 and 10 give "between 1 and 10".
        reason.replace(reason.indexOf(QLatin1String("%d")), 2, QString::number(minimum));
        reason.replace(reason.indexOf(QLatin1String("%d")), 2, QString::number(maximum));
    } else {
        reason = LoadResString(kStrNotValidMeasurement);
    }
    if (message != nullptr) {
        *message = reason;
    }
    if (show) {
        ShowMessageText(reason);
    }
    return false;
}

bool IsKnownFormatVersion(uint32_t version)
{
    return (version & 0xFF) == 0xF2 &&
           (version <= 0xB00F2 || (version >= 0xB0000 && version <= 0xBFFFF));
}

void DrawTransparentBitmap(QPainter& painter, const QImage& image, int x, int y,
                           uint32_t transparent)
{
    QImage masked = image.convertToFormat(QImage::Format_ARGB32);
    // The colour carries red in its low byte while QRgb has blue there, so the channels are taken
    // apart: 0x0000FF becomes pure red, 0xFFFF0000.
    const QRgb key =
        qRgb(static_cast<int>(transparent & 0xFF), static_cast<int>((transparent >> 8) & 0xFF),
             static_cast<int>((transparent >> 16) & 0xFF));
    for (int row = 0; row < masked.height(); ++row) {
        auto* line = reinterpret_cast<QRgb*>(masked.scanLine(row));
        for (int col = 0; col < masked.width(); ++col) {
            // Alpha is masked out, so a pixel matches on its colour alone, however opaque it is.
            if ((line[col] & 0x00FFFFFF) == (key & 0x00FFFFFF)) {
                // Zero is fully transparent in ARGB32, and masked is a separate image, so the
                // caller's pixels stay as they were.
                line[col] = 0;
            }
        }
    }
    painter.drawImage(x, y, masked);
}

void FreeThreadAuxRichEditsNow()
{
    FreeThreadAuxRichEdits();
}

}  // namespace ywx
