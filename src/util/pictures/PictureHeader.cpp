/*
 * Measures a PNG, JPEG or BMP picture from its header fields, without decoding pixels. The public
 * function turns away what belongs to the decoder, then tries the three readers in turn; each
 * checks its own signature and field bounds and fills one SHeaderSize with pixel sides and dots
 * per metre. The public function then applies the common size limits, supplies a default
 * resolution where none was found, and converts pixels to inches. False means only that the header
 * was not measured here, so the picture still has to go to the decoder.
 */
#include "util/pictures/PictureDecoder.h"

#include <QImage>
#include <array>
#include <climits>
#include <cstdint>

#include "util/pictures/PictureFormats.h"

namespace ywx {

namespace {

// Resolutions stay unknown (0) where the header names none.
struct SHeaderSize {
    // Sixty-four bits hold both an unsigned 32-bit PNG side, which would turn negative in an int,
    // and the negated height of a BMP.
    int64_t width = 0;
    int64_t height = 0;
    int64_t dotsPerMeterX = 0;
    int64_t dotsPerMeterY = 0;
};

uint32_t Byte(QByteArrayView b, qsizetype at)
{
    // The cast comes first because char may be signed: a byte 0xFF would otherwise widen to
    // 0xFFFFFFFF and flood the higher bytes when the callers combine it. The index is not checked
    // here, so each reader must test the size before it reads.
    return static_cast<uint8_t>(b[at]);
}

uint32_t BigEndian32(QByteArrayView b, qsizetype at)
{
    return Byte(b, at) << 24 | Byte(b, at + 1) << 16 | Byte(b, at + 2) << 8 | Byte(b, at + 3);
}

uint32_t BigEndian16(QByteArrayView b, qsizetype at)
{
    return Byte(b, at) << 8 | Byte(b, at + 1);
}

uint32_t LittleEndian32(QByteArrayView b, qsizetype at)
{
    return Byte(b, at) | Byte(b, at + 1) << 8 | Byte(b, at + 2) << 16 | Byte(b, at + 3) << 24;
}

uint32_t LittleEndian16(QByteArrayView b, qsizetype at)
{
    return Byte(b, at) | Byte(b, at + 1) << 8;
}

// The CRC that PNG uses, over length bytes starting at from. The table is built on the first call
// and kept for later ones.
uint32_t Crc32(QByteArrayView b, qsizetype from, qsizetype length)
{
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) {
                c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            }
            t[n] = c;
        }
        return t;
    }();
    uint32_t c = 0xFFFFFFFFu;
    for (qsizetype i = from; i < from + length; ++i) {
        c = table[(c ^ Byte(b, i)) & 0xFF] ^ (c >> 8);
    }
    return c ^ 0xFFFFFFFFu;
}

// PNG: the image header, and a resolution in dots per metre before the first image data. A
// chunk whose check sum fails, a second resolution or anything unusual leaves it to the decoder.
bool ReadPngHeader(QByteArrayView b, SHeaderSize& out)
{
    static const char kSignature[] = "\x89PNG\r\n\x1a\n";
    // 33 bytes are the signature (8), the length and type of the first chunk (8), its 13 data
    // bytes and its check sum (4), so a complete image header can be read.
    if (b.size() < 33 || !b.startsWith(QByteArrayView(kSignature, 8))) {
        return false;
    }
    qsizetype at = 8;
    bool sawHeader = false;
    bool sawResolution = false;
    // Twelve bytes are the least a chunk takes: length, type and check sum of four bytes each. The
    // condition also keeps the subtraction in the length test below from going negative.
    while (at + 12 <= b.size()) {
        const uint32_t length = BigEndian32(b, at);
        const QByteArrayView type = b.sliced(at + 4, 4);
        if (length > static_cast<uint32_t>(b.size() - at - 12)) {
            return false;
        }
        const qsizetype data = at + 8;
        const bool isHeader = type == "IHDR";
        const bool isResolution = type == "pHYs";
        if (isHeader || isResolution) {
            // The check sum covers the type and the data but not the length field, hence the start
            // at the type and the four extra bytes. Other chunks are stepped over without this
            // check.
            if (Crc32(b, at + 4, length + 4) != BigEndian32(b, data + length)) {
                return false;
            }
        }
        if (!sawHeader) {
            // The image header comes first, thirteen bytes long.
            if (!isHeader || length != 13) {
                return false;
            }
            const uint32_t depth = Byte(b, data + 8);
            const uint32_t colour = Byte(b, data + 9);
            // Palette pictures (3) stop at 8 bits, grey ones (0) go up to 16, and true colour or
            // alpha kinds (2, 4, 6) have 8 or 16 bits per sample.
            const bool depthFits =
                (colour == 0 &&
                 (depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16)) ||
                (colour == 3 && (depth == 1 || depth == 2 || depth == 4 || depth == 8)) ||
                ((colour == 2 || colour == 4 || colour == 6) && (depth == 8 || depth == 16));
            // Compression and filter method must be 0, and interlacing 0 or 1, the values PNG
            // defines.
            if (!depthFits || Byte(b, data + 10) != 0 || Byte(b, data + 11) != 0 ||
                Byte(b, data + 12) > 1) {
                return false;
            }
            out.width = BigEndian32(b, data);
            out.height = BigEndian32(b, data + 4);
            sawHeader = true;
        } else if (isHeader) {
            return false;
        } else if (isResolution) {
            if (sawResolution || length != 9) {
                return false;
            }
            sawResolution = true;
            // Unit 1 is the metre. With another unit the two numbers give only the pixel
            // proportions, so the resolution stays 0 and the default is used later.
            if (Byte(b, data + 8) == 1) {
                out.dotsPerMeterX = BigEndian32(b, data);
                out.dotsPerMeterY = BigEndian32(b, data + 4);
                if (out.dotsPerMeterX == 0 || out.dotsPerMeterY == 0) {
                    return false;
                }
            }
        } else if (type == "IDAT") {
            // Success is reported only here, because a resolution chunk has to come before the
            // image data; stopping earlier could miss it.
            return true;
        } else if (type == "IEND") {
            return false;
        }
        // Steps over the data and the check sum: the image header starts at 8, its data at 16, and
        // the next chunk at 16 + 13 + 4 = 33.
        at = data + length + 4;
    }
    return false;
}

// JPEG: the frame header of a baseline, extended or progressive picture, and the resolution of
// a JFIF header, read up to the start of the scan.
bool ReadJpegHeader(QByteArrayView b, SHeaderSize& out)
{
    if (b.size() < 4 || Byte(b, 0) != 0xFF || Byte(b, 1) != 0xD8) {
        return false;
    }
    // Segments start right after the two-byte start marker.
    qsizetype at = 2;
    bool sawFrame = false;
    bool sawJfif = false;
    while (at + 4 <= b.size()) {
        if (Byte(b, at) != 0xFF) {
            return false;
        }
        uint32_t marker = Byte(b, at + 1);
        while (marker == 0xFF && at + 2 < b.size()) {
            ++at;  // fill bytes
            marker = Byte(b, at + 1);
        }
        // The size is tested again because skipping fill bytes moved the position. The markers
        // listed carry no length field, so reading one after them would take unrelated bytes for a
        // length.
        if (at + 4 > b.size() || marker == 0xD8 || marker == 0xD9 || marker == 0x01 ||
            (marker >= 0xD0 && marker <= 0xD7)) {
            return false;
        }
        const uint32_t length = BigEndian16(b, at + 2);
        // The length counts its own two bytes but not the marker, so it is at least 2 and the
        // segment ends at at + 2 + length.
        if (length < 2 || at + 2 + length > b.size()) {
            return false;
        }
        const qsizetype data = at + 4;
        if (marker == 0xDA) {
            // Without a frame header before the scan there is no size to report.
            return sawFrame;
        }
        // Markers 0xC0 to 0xCF are frame headers, apart from 0xC4, 0xC8 and 0xCC, which are passed
        // over like any other segment.
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 &&
            marker != 0xCC) {
            // Only the processes every decoder reads are measured here.
            if (sawFrame || marker > 0xC2 || length < 8) {
                return false;
            }
            out.height = BigEndian16(b, data + 1);
            out.width = BigEndian16(b, data + 3);
            // JPEG allows a height of 0 that is given only after the scan; such a picture is left
            // to the decoder.
            if (out.width == 0 || out.height == 0) {
                return false;
            }
            sawFrame = true;
        } else if (marker == 0xE0 && length >= 16 &&
                   b.sliced(data, 5) == QByteArrayView("JFIF\0", 5)) {
            if (sawJfif || Byte(b, data + 5) != 1) {
                return false;
            }
            sawJfif = true;
            const uint32_t unit = Byte(b, data + 7);
            const uint32_t x = BigEndian16(b, data + 8);
            const uint32_t y = BigEndian16(b, data + 10);
            // Unit 0 gives only proportions, so zeros are accepted there and the resolution stays
            // unknown.
            if (unit > 2 || (unit != 0 && (x == 0 || y == 0))) {
                return false;
            }
            // Dots per inch or per centimetre, turned into whole dots per metre.
            if (unit == 1) {
                // The fraction is cut off, not rounded: 72 dots per inch give 7200 / 2.54 =
                // 2834.6, stored as 2834.
                out.dotsPerMeterX = static_cast<int64_t>(100.0 * x / 2.54);
                out.dotsPerMeterY = static_cast<int64_t>(100.0 * y / 2.54);
            } else if (unit == 2) {
                out.dotsPerMeterX = 100LL * x;
                out.dotsPerMeterY = 100LL * y;
            }
        }
        at += 2 + length;
    }
    return false;
}

// BMP with a Windows information header, uncompressed or with bit fields, its pixels all there.
bool ReadBmpHeader(QByteArrayView b, SHeaderSize& out)
{
    // 54 bytes are the file header (14) and the smallest information header accepted (40), which
    // covers the fixed offsets read below.
    if (b.size() < 54 || Byte(b, 0) != 'B' || Byte(b, 1) != 'M') {
        return false;
    }
    const uint32_t offset = LittleEndian32(b, 10);
    const uint32_t headerSize = LittleEndian32(b, 14);
    if (headerSize != 40 && headerSize != 108 && headerSize != 124) {
        return false;
    }
    const int32_t width = static_cast<int32_t>(LittleEndian32(b, 18));
    const int32_t height = static_cast<int32_t>(LittleEndian32(b, 22));
    const uint32_t planes = LittleEndian16(b, 26);
    const uint32_t bits = LittleEndian16(b, 28);
    const uint32_t compression = LittleEndian32(b, 30);
    const int32_t pelsX = static_cast<int32_t>(LittleEndian32(b, 38));
    const int32_t pelsY = static_cast<int32_t>(LittleEndian32(b, 42));
    const bool bitsFit =
        bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
    if (planes != 1 || !bitsFit || width <= 0 || height == 0 || height == INT32_MIN || pelsX < 0 ||
        pelsY < 0) {
        return false;
    }
    if (compression != 0 && !(compression == 3 && (bits == 16 || bits == 32))) {
        return false;
    }
    out.width = width;
    // A negative height marks rows stored from the top down; only its magnitude is a size.
    out.height = height < 0 ? -static_cast<int64_t>(height) : height;
    // Rows are padded to whole groups of four bytes: 10 pixels of 24 bits are 240 bits, (240 + 31)
    // / 32 = 8 groups, so 32 bytes instead of 30.
    const int64_t stride = ((static_cast<int64_t>(width) * bits + 31) / 32) * 4;
    if (offset < 14 + headerSize || static_cast<int64_t>(offset) + stride * out.height > b.size()) {
        return false;
    }
    // A resolution of 0 is none: the picture gets the one a new picture has.
    if (pelsX != 0 && pelsY != 0) {
        out.dotsPerMeterX = pelsX;
        out.dotsPerMeterY = pelsY;
    }
    return true;
}

}  // namespace

// The hint matters for TGA alone; otherwise the bytes decide. Both results are written only on
// success, so a caller's values survive a false answer.
bool ReadPictureHeaderSize(QByteArrayView bytes, uint32_t formatHint, QSize& pixels, QSizeF& inches)
{
    // What the decoder reads with a reader of its own, or refuses, stays with the decoder.
    if (bytes.isEmpty() || bytes.size() > kMaxPictureBytes || formatHint == kPictureTga ||
        LooksLikePcx(bytes)) {
        return false;
    }
    SHeaderSize h;
    // One SHeaderSize can serve all three readers although a failing one may leave values in it:
    // the signatures differ in their first byte, so once one has matched, the others refuse before
    // writing anything.
    if (!ReadPngHeader(bytes, h) && !ReadJpegHeader(bytes, h) && !ReadBmpHeader(bytes, h)) {
        return false;
    }
    // The sides are tested before their product, which is therefore formed only from sides within
    // the limit. The resolutions must fit an int as well, since a PNG can name up to 4294967295.
    if (h.width <= 0 || h.height <= 0 || h.width > kMaxPictureSide || h.height > kMaxPictureSide ||
        h.width * h.height > kMaxPicturePixels || h.dotsPerMeterX > INT_MAX ||
        h.dotsPerMeterY > INT_MAX) {
        return false;
    }
    if (h.dotsPerMeterX == 0 || h.dotsPerMeterY == 0) {
        // A picture without a resolution gets the one a new picture has.
        const QImage blank(1, 1, QImage::Format_Mono);
        h.dotsPerMeterX = blank.dotsPerMeterX();
        h.dotsPerMeterY = blank.dotsPerMeterY();
    }
    pixels = QSize(static_cast<int>(h.width), static_cast<int>(h.height));
    inches = QSizeF(pixels.width() / PictureDpi(static_cast<double>(h.dotsPerMeterX)),
                    pixels.height() / PictureDpi(static_cast<double>(h.dotsPerMeterY)));
    return true;
}

}  // namespace ywx
