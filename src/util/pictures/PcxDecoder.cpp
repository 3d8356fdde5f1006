/*
 * Turns the bytes of a PCX picture into a QImage. Recognition and decoding go through the same
 * header check, so they agree on what counts as PCX. Decoding then refuses sizes over the limits
 * and data too short for the picture, picks a palette, and expands one scan line at a time, its
 * planes one after another, before turning it into pixels. The caller's image is assigned last, so
 * a failed decode leaves it as it was.
 */
#include <array>
#include <cstring>
#include <vector>

#include "util/pictures/PictureDecoder.h"

namespace ywx {

namespace {

constexpr qsizetype kHeaderSize = 128;
constexpr uint8_t kPcxMaker = 0x0A;
constexpr uint8_t kPaletteMark = 0x0C;
constexpr qsizetype kPaletteSize = 768;
// One run of the encoding expands two bytes to at most 63.
constexpr int64_t kMaxRunExpansion = 63;

// Low byte first: 0x80 0x02 gives 0x0280 = 640. The caller must have checked that at + 1 lies
// inside the bytes.
uint16_t U16(QByteArrayView b, qsizetype at)
{
    return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) |
                                 (static_cast<uint8_t>(b[at + 1]) << 8));
}

struct SPcxHeader {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    int planes = 0;
    int bytesPerLine = 0;
    bool rle = false;
    double dpiX = 0;
    double dpiY = 0;
};

// The size test has to come first, as the reads below it go up to byte 67 unchecked. On false, h
// may be partly filled.
bool ReadHeader(QByteArrayView b, SPcxHeader& h)
{
    if (b.size() < kHeaderSize || static_cast<uint8_t>(b[0]) != kPcxMaker ||
        static_cast<uint8_t>(b[2]) > 1) {
        return false;
    }
    h.rle = b[2] == 1;
    h.bitsPerPixel = static_cast<uint8_t>(b[3]);
    const int xmin = U16(b, 4);
    const int ymin = U16(b, 6);
    const int xmax = U16(b, 8);
    const int ymax = U16(b, 10);
    h.dpiX = U16(b, 12);
    h.dpiY = U16(b, 14);
    h.planes = static_cast<uint8_t>(b[65]);
    h.bytesPerLine = U16(b, 66);
    if (xmax < xmin || ymax < ymin) {
        return false;
    }
    h.width = xmax - xmin + 1;
    h.height = ymax - ymin + 1;
    const bool supported = (h.planes == 1 && (h.bitsPerPixel == 1 || h.bitsPerPixel == 2 ||
                                              h.bitsPerPixel == 4 || h.bitsPerPixel == 8)) ||
                           (h.bitsPerPixel == 1 && (h.planes == 3 || h.planes == 4)) ||
                           (h.bitsPerPixel == 8 && (h.planes == 3 || h.planes == 4));
    // Bytes that one plane's row needs, rounded up: 10 pixels of 1 bit need (10 + 7) / 8 = 2. A
    // longer line is padding, read but not drawn; a shorter one would make the pixel loop read
    // past its plane.
    const int64_t minLine = (static_cast<int64_t>(h.width) * h.bitsPerPixel + 7) / 8;
    return supported && h.bytesPerLine >= minLine && h.bytesPerLine > 0;
}

QRgb EgaColor(QByteArrayView b, int index)
{
    const qsizetype at = 16 + 3 * index;
    return qRgb(static_cast<uint8_t>(b[at]), static_cast<uint8_t>(b[at + 1]),
                static_cast<uint8_t>(b[at + 2]));
}

}  // namespace

bool LooksLikePcx(QByteArrayView bytes)
{
    SPcxHeader h;
    return ReadHeader(bytes, h);
}

int32_t DecodePcx(QByteArrayView b, QImage& out, QSize* headerSize)
{
    SPcxHeader h;
    if (!ReadHeader(b, h)) {
        return kPictureUnknownFormat;
    }
    // Set before the limits are checked, so the caller learns the size even of a picture refused
    // below.
    if (headerSize != nullptr) {
        *headerSize = QSize(h.width, h.height);
    }
    if (h.width > kMaxPictureSide || h.height > kMaxPictureSide ||
        static_cast<int64_t>(h.width) * h.height > kMaxPicturePixels) {
        return kPictureOutOfMemory;
    }
    const int64_t lineBytes = static_cast<int64_t>(h.bytesPerLine) * h.planes;
    const int64_t total = lineBytes * h.height;
    const int64_t available = b.size() - kHeaderSize;
    // The data cannot hold the picture: refuse before allocating for it.
    if ((h.rle ? available * kMaxRunExpansion / 2 + 1 : available) < total) {
        return kPictureUnknownFormat;
    }

    // The palette of 256-colour pictures follows the data.
    std::array<QRgb, 256> palette{};
    if (h.planes == 1 && h.bitsPerPixel == 8) {
        // The mark stands 769 bytes before the end, ahead of 256 RGB triples. Without it a grey
        // ramp is used. Testing at first keeps a short file from being read at a negative index.
        const qsizetype at = b.size() - kPaletteSize - 1;
        if (at < kHeaderSize || static_cast<uint8_t>(b[at]) != kPaletteMark) {
            for (int i = 0; i < 256; ++i) {
                palette[i] = qRgb(i, i, i);
            }
        } else {
            for (int i = 0; i < 256; ++i) {
                palette[i] = qRgb(static_cast<uint8_t>(b[at + 1 + 3 * i]),
                                  static_cast<uint8_t>(b[at + 2 + 3 * i]),
                                  static_cast<uint8_t>(b[at + 3 + 3 * i]));
            }
        }
    } else if (h.planes == 1 && h.bitsPerPixel == 1) {
        palette[0] = qRgb(0, 0, 0);
        palette[1] = qRgb(255, 255, 255);
    } else if (h.bitsPerPixel == 1 || h.bitsPerPixel == 2 || h.bitsPerPixel == 4) {
        for (int i = 0; i < 16; ++i) {
            palette[i] = EgaColor(b, i);
        }
    }

    QImage image(
        h.width, h.height,
        h.planes == 4 && h.bitsPerPixel == 8 ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull()) {
        return kPictureOutOfMemory;
    }
    std::vector<uint8_t> line(static_cast<size_t>(lineBytes));
    qsizetype pos = kHeaderSize;
    // Kept outside the row loop, so a run that crosses the end of a plane or row goes on in the
    // next.
    int runLeft = 0;
    uint8_t runValue = 0;
    for (int y = 0; y < h.height; ++y) {
        for (int64_t i = 0; i < lineBytes; ++i) {
            if (!h.rle) {
                if (pos >= b.size()) {
                    return kPictureUnknownFormat;
                }
                line[static_cast<size_t>(i)] = static_cast<uint8_t>(b[pos++]);
                continue;
            }
            if (runLeft == 0) {
                if (pos >= b.size()) {
                    return kPictureUnknownFormat;
                }
                const auto c = static_cast<uint8_t>(b[pos++]);
                // Both top bits set mark a run with its count in the low six bits: 0xC5 0x20 gives
                // five bytes of 0x20. A byte below 0xC0 stands for itself, so a single 0xC0 or
                // above has to be written as a run.
                if ((c & 0xC0) == 0xC0) {
                    if (pos >= b.size()) {
                        return kPictureUnknownFormat;
                    }
                    runLeft = c & 0x3F;
                    runValue = static_cast<uint8_t>(b[pos++]);
                } else {
                    runLeft = 1;
                    runValue = c;
                }
                if (runLeft == 0) {
                    // A run of zero yields nothing; stepping i back cancels the loop's increment,
                    // so the same place is filled by the next code. Each such pair uses up input,
                    // so the loop still ends.
                    --i;
                    continue;
                }
            }
            line[static_cast<size_t>(i)] = runValue;
            --runLeft;
        }
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        const uint8_t* d = line.data();
        const int bpl = h.bytesPerLine;
        for (int x = 0; x < h.width; ++x) {
            if (h.bitsPerPixel == 8 && h.planes >= 3) {
                const int a = h.planes == 4 ? d[3 * bpl + x] : 255;
                row[x] = qRgba(d[x], d[bpl + x], d[2 * bpl + x], a);
            } else if (h.bitsPerPixel == 8) {
                row[x] = palette[d[x]];
            } else if (h.planes == 1) {
                const int bits = h.bitsPerPixel;
                const int bitPos = x * bits;
                // The leftmost pixel is in the highest bits: at 2 bits, x = 5 starts at bit 10, so
                // byte 1 is shifted right by 4 and masked with 3.
                const int shift = 8 - bits - (bitPos % 8);
                const int index = (d[bitPos / 8] >> shift) & ((1 << bits) - 1);
                row[x] = palette[static_cast<size_t>(index)];
            } else {
                int index = 0;
                for (int p = 0; p < h.planes; ++p) {
                    // Plane p supplies bit p of the index: a pixel set in planes 0 and 2 gives 1 +
                    // 4 = 5.
                    index |= ((d[p * bpl + x / 8] >> (7 - x % 8)) & 1) << p;
                }
                row[x] = palette[static_cast<size_t>(index)];
            }
        }
    }
    // Dots per inch become dots per metre: 300 / 0.0254 rounds to 11811. A zero in either
    // direction leaves the image's default resolution.
    if (h.dpiX > 0 && h.dpiY > 0) {
        image.setDotsPerMeterX(qRound(h.dpiX / 0.0254));
        image.setDotsPerMeterY(qRound(h.dpiY / 0.0254));
    }
    out = std::move(image);
    return kPictureOk;
}

}  // namespace ywx
