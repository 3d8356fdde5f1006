#include "util/pictures/PictureDecoder.h"

#include <QBuffer>
#include <QImageReader>
#include <cmath>

#include "util/pictures/PictureFormats.h"

namespace ywx {

namespace {

bool WithinLimits(QSize size)
{
    return size.width() <= kMaxPictureSide && size.height() <= kMaxPictureSide &&
           static_cast<int64_t>(size.width()) * size.height() <= kMaxPicturePixels;
}

int32_t BitsPerPixel(const QImage& image)
{
    switch (image.format()) {
        case QImage::Format_Mono:
        case QImage::Format_MonoLSB:
            return 1;
        case QImage::Format_Indexed8:
        case QImage::Format_Grayscale8:
        case QImage::Format_Alpha8:
            return image.colorCount() > 0 && image.colorCount() <= 16 ? 4 : 8;
        case QImage::Format_RGB16:
        case QImage::Format_RGB555:
        case QImage::Format_Grayscale16:
        case QImage::Format_ARGB8555_Premultiplied:
            return 16;
        case QImage::Format_RGB888:
        case QImage::Format_BGR888:
            return 24;
        case QImage::Format_RGBX64:
        case QImage::Format_RGBA64:
        case QImage::Format_RGBA64_Premultiplied:
            return 64;
        default:
            return 32;
    }
}

// The size in inches from the resolution of the picture as read, which a scaled read scales
// with the picture.
void Describe(SDecodedPicture& out, QSize pixels, const QImage& read)
{
    out.pixels = pixels;
    const double sx = read.width() > 0 ? double(pixels.width()) / read.width() : 1.0;
    const double sy = read.height() > 0 ? double(pixels.height()) / read.height() : 1.0;
    out.inches = QSizeF(pixels.width() / PictureDpi(read.dotsPerMeterX() * sx),
                        pixels.height() / PictureDpi(read.dotsPerMeterY() * sy));
}

// Decodes by content through Qt's readers, within the limits.
int32_t ReadWithQt(QByteArrayView bytes, QImage& image)
{
    const QByteArray data = QByteArray::fromRawData(bytes.data(), bytes.size());
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader;
    reader.setAllocationLimit(kPictureAllocationLimitMb);
    reader.setAutoTransform(false);
    reader.setDevice(&buffer);
    if (!reader.canRead()) {
        return kPictureUnknownFormat;
    }
    const QSize size = reader.size();
    if (size.isValid() && !WithinLimits(size)) {
        return kPictureOutOfMemory;
    }
    // Some readers (MNG) answer success on a damaged file and leave the picture empty.
    if (!reader.read(&image) || image.isNull()) {
        image = QImage();
        return kPictureUnknownFormat;
    }
    // A header may announce another size than the picture has; the picture decides.
    if (!WithinLimits(image.size())) {
        image = QImage();
        return kPictureOutOfMemory;
    }
    return kPictureOk;
}

}  // namespace

// Resolutions are stored in dots per metre; a tenth of a dot per inch is all they can tell.
double PictureDpi(double dotsPerMeter)
{
    const double dpi = std::round(dotsPerMeter * 0.0254 * 10.0) / 10.0;
    return dpi >= 1.0 ? dpi : kDefaultPictureDpi;
}

int32_t DecodePicture(QByteArrayView bytes, uint32_t formatHint, SDecodedPicture& out,
                      QSize maxSize)
{
    out = SDecodedPicture();
    if (bytes.isEmpty()) {
        return kPictureUnknownFormat;
    }
    if (bytes.size() > kMaxPictureBytes) {
        return kPictureOutOfMemory;
    }
    QImage image;
    int32_t status = kPictureUnknownFormat;
    if (LooksLikePcx(bytes)) {
        status = DecodePcx(bytes, image);
    } else if (formatHint == kPictureTga) {
        // TGA has no mark of its own; the hint says what the bytes are.
        status = DecodeTga(bytes, image);
    }
    if (status != kPictureOk) {
        if (status == kPictureOutOfMemory || LooksLikePcx(bytes)) {
            return status;
        }
        status = ReadWithQt(bytes, image);
        if (status != kPictureOk) {
            return status;
        }
    }
    // The size in inches is the picture's own, whatever size it is kept at.
    Describe(out, image.size(), image);
    out.bitsPerPixel = BitsPerPixel(image);
    if (maxSize.isValid() &&
        (image.width() > maxSize.width() || image.height() > maxSize.height())) {
        image =
            image.scaled(maxSize.expandedTo({1, 1}), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    out.image = std::move(image);
    return kPictureOk;
}

}  // namespace ywx
