/*
 * Converts between the stored single-byte font record and the wide LOGFONTW. Both directions use
 * the same fixed offsets, so a change to one must be mirrored in the other. Numbers are moved byte
 * by byte, which makes the result independent of the machine's byte order and alignment.
 */
#include "reports/LogFontBytes.h"

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <cstring>

#include "platform/text/CodePages.h"

namespace ywx {

namespace {

// Five int32 values take 20 bytes and eight single bytes follow, so the face starts at 28; its 32
// bytes end the record at 60.
constexpr int kFaceOffset = 28;

// Assembled unsigned so that the top byte can be shifted into the sign bit: F4 FF FF FF gives -12.
int32_t Int32At(const uint8_t* at)
{
    return static_cast<int32_t>(static_cast<uint32_t>(at[0]) | (static_cast<uint32_t>(at[1]) << 8) |
                                (static_cast<uint32_t>(at[2]) << 16) |
                                (static_cast<uint32_t>(at[3]) << 24));
}

void PutInt32(uint8_t* at, int32_t value)
{
    const auto bits = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) {
        at[i] = static_cast<uint8_t>(bits >> (8 * i));
    }
}

}  // namespace

void ReadLogFontA(const uint8_t* bytes, LOGFONTW& out, int codePage)
{
    out.lfHeight = Int32At(bytes);
    out.lfWidth = Int32At(bytes + 4);
    out.lfEscapement = Int32At(bytes + 8);
    out.lfOrientation = Int32At(bytes + 12);
    out.lfWeight = Int32At(bytes + 16);
    out.lfItalic = bytes[20];
    out.lfUnderline = bytes[21];
    out.lfStrikeOut = bytes[22];
    out.lfCharSet = bytes[23];
    out.lfOutPrecision = bytes[24];
    out.lfClipPrecision = bytes[25];
    out.lfQuality = bytes[26];
    out.lfPitchAndFamily = bytes[27];
    const auto* face = reinterpret_cast<const char*>(bytes + kFaceOffset);
    // With no zero byte the search stops at 32, so it never leaves the record.
    const auto length =
        static_cast<qsizetype>(std::find(face, face + kLogFontFaceSize, '\0') - face);
    const QString text = qvplatform::BytesToText(QByteArrayView(face, length), codePage);
    std::fill(std::begin(out.lfFaceName), std::end(out.lfFaceName), u'\0');
    const qsizetype kept = std::min<qsizetype>(text.size(), kLogFontFaceSize - 1);
    std::copy_n(reinterpret_cast<const char16_t*>(text.utf16()), kept, out.lfFaceName);
}

void WriteLogFontA(const LOGFONTW& font, uint8_t* bytes, int codePage)
{
    PutInt32(bytes, font.lfHeight);
    PutInt32(bytes + 4, font.lfWidth);
    PutInt32(bytes + 8, font.lfEscapement);
    PutInt32(bytes + 12, font.lfOrientation);
    PutInt32(bytes + 16, font.lfWeight);
    bytes[20] = font.lfItalic;
    bytes[21] = font.lfUnderline;
    bytes[22] = font.lfStrikeOut;
    bytes[23] = font.lfCharSet;
    bytes[24] = font.lfOutPrecision;
    bytes[25] = font.lfClipPrecision;
    bytes[26] = font.lfQuality;
    bytes[27] = font.lfPitchAndFamily;
    const auto* wide = font.lfFaceName;
    const auto length =
        static_cast<qsizetype>(std::find(wide, wide + kLogFontFaceSize, u'\0') - wide);
    const QByteArray face = qvplatform::TextToBytes(QStringView(wide, length), codePage);
    // Zeroed first, since the copy writes at most 31 bytes: a 5-byte face leaves 27 zeros, the
    // first of them its terminator.
    std::memset(bytes + kFaceOffset, 0, kLogFontFaceSize);
    std::memcpy(bytes + kFaceOffset, face.constData(),
                static_cast<size_t>(std::min<qsizetype>(face.size(), kLogFontFaceSize - 1)));
}

}  // namespace ywx
