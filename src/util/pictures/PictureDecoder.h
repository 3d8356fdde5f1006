#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <QSize>
#include <QSizeF>
#include <cstdint>

namespace ywx {

// Status codes of a decode, in the numbering of the status texts.
enum EPictureStatus : int32_t {
    kPictureOk = 0,
    kPictureGenericError = 1,
    kPictureOutOfMemory = 3,
    kPictureFileNotFound = 10,
    kPictureUnknownFormat = 13,
};

// Limits on what one picture may cost: its bytes, its sides and its decoded pixels.
constexpr int64_t kMaxPictureBytes = 64LL * 1024 * 1024;
constexpr int kMaxPictureSide = 16384;
constexpr int64_t kMaxPicturePixels = 64LL * 1024 * 1024;
// QImageReader's allocation limit in megabytes: the pixel limit at 4 bytes a pixel.
constexpr int kPictureAllocationLimitMb = 256;
// Resolution of a picture whose file names none.
constexpr double kDefaultPictureDpi = 96.0;

// A decoded picture with its size in pixels and in inches.
struct SDecodedPicture {
    QImage image;
    QSize pixels;
    QSizeF inches;
    int32_t bitsPerPixel = 0;
};

// Decodes picture bytes: the format comes from the content (PCX by our own decoder, TGA by its
// format hint when the content does not tell). Within the limits above or it fails; a picture
// larger than maxSize (when valid) is kept scaled down to fit it, its size in pixels and inches
// still its own. kPictureOk or the reason.
int32_t DecodePicture(QByteArrayView bytes, uint32_t formatHint, SDecodedPicture& out,
                      QSize maxSize = QSize());

// The size in pixels and inches that decoding would give, read from the header of a PNG, JPEG
// or BMP picture without decoding it; false when the header does not tell for certain (another
// format, or anything unusual), and the picture must be decoded to know.
bool ReadPictureHeaderSize(QByteArrayView bytes, uint32_t formatHint, QSize& pixels,
                           QSizeF& inches);
// Dots per inch of a resolution in dots per metre, to a tenth; kDefaultPictureDpi below one.
double PictureDpi(double dotsPerMeter);

// PCX: 1, 2, 4 or 8 bits a pixel in one plane, 1 bit in 3 or 4 planes, 8 bits in 3 or 4.
int32_t DecodePcx(QByteArrayView bytes, QImage& out, QSize* headerSize = nullptr);
// TGA (no mark of its own, so only by the format hint): colour-mapped, true-colour or grey,
// plain or run-length encoded.
int32_t DecodeTga(QByteArrayView bytes, QImage& out);
// True when the bytes begin like a PCX file.
bool LooksLikePcx(QByteArrayView bytes);

}  // namespace ywx
