/*
 * Decodes a complete TGA picture, plain or run-length encoded, into a 32-bit image. The header is
 * checked first, then an optional colour map is read into a palette, and a single loop turns the
 * remaining bytes into pixels for all supported types. Malformed or short data gives
 * kPictureUnknownFormat, and a picture too large to hold gives kPictureOutOfMemory. The output
 * image is assigned only on success.
 */
#include <vector>

#include "util/pictures/PictureDecoder.h"

namespace ywx {

namespace {

// The identification field, the colour map and the pixels follow this fixed header in that order.
constexpr qsizetype kTgaHeaderSize = 18;

enum ETgaType : uint8_t {
    kTgaColorMapped = 1,
    kTgaTrueColor = 2,
    kTgaGrey = 3,
    kTgaRleColorMapped = 9,
    kTgaRleTrueColor = 10,
    kTgaRleGrey = 11,
};

uint16_t U16(QByteArrayView b, qsizetype at)
{
    return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) |
                                 (static_cast<uint8_t>(b[at + 1]) << 8));
}

// One pixel of depth bits at p as a colour.
QRgb ReadPixel(const uint8_t* p, int depth, bool grey)
{
    if (grey) {
        return qRgb(p[0], p[0], p[0]);
    }
    switch (depth) {
        case 15:
        case 16: {
            const int v = p[0] | (p[1] << 8);
            // Repeats the top bits in the low ones so that five bits span the full range: 31
            // becomes 248 | 7 = 255, and 16 becomes 128 | 4 = 132. The top bit of a 16-bit pixel
            // is ignored.
            const auto scale = [](int c) { return (c << 3) | (c >> 2); };
            return qRgb(scale((v >> 10) & 0x1F), scale((v >> 5) & 0x1F), scale(v & 0x1F));
        }
        case 24:
            // Pixels are stored blue first.
            return qRgb(p[2], p[1], p[0]);
        default:
            return qRgba(p[2], p[1], p[0], p[3]);
    }
}

}  // namespace

int32_t DecodeTga(QByteArrayView b, QImage& out)
{
    if (b.size() < kTgaHeaderSize) {
        return kPictureUnknownFormat;
    }
    const int idLength = static_cast<uint8_t>(b[0]);
    const int mapType = static_cast<uint8_t>(b[1]);
    const auto type = static_cast<uint8_t>(b[2]);
    const int mapFirst = U16(b, 3);
    const int mapLength = U16(b, 5);
    const int mapDepth = static_cast<uint8_t>(b[7]);
    const int width = U16(b, 12);
    const int height = U16(b, 14);
    const int depth = static_cast<uint8_t>(b[16]);
    const bool topDown = (static_cast<uint8_t>(b[17]) & 0x20) != 0;
    const bool rle = type >= kTgaRleColorMapped;
    // Run-length types lie 8 above their plain ones, so 10 becomes 2. Type numbers outside the two
    // groups give a base that the test below refuses.
    const int base = rle ? type - 8 : type;
    const bool grey = base == kTgaGrey;
    const bool mapped = base == kTgaColorMapped;
    const bool depthOk =
        mapped || grey ? depth == 8 : depth == 15 || depth == 16 || depth == 24 || depth == 32;
    if ((base != kTgaColorMapped && base != kTgaTrueColor && base != kTgaGrey) || !depthOk ||
        width == 0 || height == 0 || (mapped && mapType != 1)) {
        return kPictureUnknownFormat;
    }
    if (width > kMaxPictureSide || height > kMaxPictureSide ||
        static_cast<int64_t>(width) * height > kMaxPicturePixels) {
        return kPictureOutOfMemory;
    }
    qsizetype pos = kTgaHeaderSize + idLength;
    std::vector<QRgb> palette;
    // A map is read even for true-colour pictures that carry one, because the pixels start only
    // after it.
    if (mapType == 1) {
        const int entryBytes = (mapDepth + 7) / 8;
        const qsizetype mapBytes = static_cast<qsizetype>(mapLength) * entryBytes;
        // If the identification field runs past the end, the remainder is negative and even an
        // empty map is refused.
        if ((mapDepth != 15 && mapDepth != 16 && mapDepth != 24 && mapDepth != 32) ||
            mapBytes > b.size() - pos) {
            return kPictureUnknownFormat;
        }
        // Padding the front with mapFirst black entries lets pixel values index the palette
        // directly.
        palette.resize(static_cast<size_t>(mapFirst + mapLength), qRgb(0, 0, 0));
        const auto* p = reinterpret_cast<const uint8_t*>(b.data() + pos);
        for (int i = 0; i < mapLength; ++i) {
            palette[static_cast<size_t>(mapFirst + i)] =
                ReadPixel(p + static_cast<qsizetype>(i) * entryBytes, mapDepth, false);
        }
        pos += mapBytes;
    }
    // Rounds up to whole bytes, so 15-bit pixels take two.
    const int pixelBytes = (depth + 7) / 8;
    const int64_t count = static_cast<int64_t>(width) * height;
    // Runs hold at most 128 pixels in 1 + pixelBytes bytes; refuse data that cannot be enough.
    const int64_t available = b.size() - pos;
    // Done before the image memory is taken. For runs this is only a lower bound: 10000 pixels
    // need at least 79 bytes, as 78 * 128 is 9984. The loop therefore still checks each read.
    if ((rle ? available * 128 : available / pixelBytes) < count) {
        return kPictureUnknownFormat;
    }
    QImage image(width, height, QImage::Format_ARGB32);
    if (image.isNull()) {
        return kPictureOutOfMemory;
    }
    const auto* data = reinterpret_cast<const uint8_t*>(b.data());
    const auto colour = [&](const uint8_t* p, QRgb& c) {
        if (mapped) {
            // An index beyond the palette makes the whole picture fail.
            if (p[0] >= palette.size()) {
                return false;
            }
            c = palette[p[0]];
            return true;
        }
        c = ReadPixel(p, depth, grey);
        if (depth != 32) {
            c |= 0xFF000000u;
        }
        return true;
    };
    int64_t done = 0;
    while (done < count) {
        int run = 1;
        bool repeat = false;
        if (rle) {
            if (pos >= b.size()) {
                return kPictureUnknownFormat;
            }
            const uint8_t head = data[pos++];
            // The low seven bits hold the count less one and the top bit marks a repeat: 0x83 is
            // one pixel shown four times, 0x03 four separate pixels.
            run = (head & 0x7F) + 1;
            repeat = (head & 0x80) != 0;
        }
        QRgb c = 0;
        // The position comes from done alone, so a run may continue into the next row; one that
        // exceeds the picture is cut off.
        for (int i = 0; i < run && done < count; ++i) {
            // A repeated run reads its pixel once and keeps the colour in c for the rest.
            if (!repeat || i == 0) {
                if (pixelBytes > b.size() - pos || !colour(data + pos, c)) {
                    return kPictureUnknownFormat;
                }
                pos += pixelBytes;
            }
            const int x = static_cast<int>(done % width);
            const int row = static_cast<int>(done / width);
            // Without the top-down flag the first stored row is the lowest: in a picture ten rows
            // high, row 0 goes to y = 9.
            const int y = topDown ? row : height - 1 - row;
            reinterpret_cast<QRgb*>(image.scanLine(y))[x] = c;
            ++done;
        }
    }
    out = std::move(image);
    return kPictureOk;
}

}  // namespace ywx
