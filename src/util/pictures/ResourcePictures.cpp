/*
 * Draws the program's own small pictures in code and hands them out as encoded bytes, decoded
 * images, temporary files or painted output. An id leads to a drawing that is encoded at once;
 * CXResLoader keeps those bytes and CXResImage decodes them into the picture it saves or shows.
 * The free functions at the end build a CXResImage for each call, so drawing, encoding and
 * decoding are repeated each time and nothing is cached.
 */
#include "util/pictures/ResourcePictures.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryFile>
#include <cmath>

#include "util/pictures/CXImgConverter.h"
#include "util/pictures/PictureDecoder.h"
#include "util/pictures/PictureFormats.h"

namespace ywx {

namespace {

constexpr int kIconSide = 32;

// Gives no bytes when the format has no encoder, which callers then see just like an unknown id.
QByteArray Encode(const QImage& image, uint32_t format)
{
    SPictureEncoder encoder;
    QByteArray bytes;
    if (GetEncoderClsidOfMime(GetMimeOfPictureFormat(format), encoder)) {
        EncodePicture(image, encoder, bytes);
    }
    return bytes;
}

// A framed square with a red cross: the picture cannot be shown.
QImage DrawMissing()
{
    QImage image(kIconSide, kIconSide, QImage::Format_ARGB32);
    image.fill(QColor(255, 255, 255));
    QPainter p(&image);
    p.setPen(QPen(QColor(128, 128, 128), 1));
    // An outline drawn with a one-pixel pen reaches one pixel past the given size, so 31 by 31
    // covers pixels 0 to 31.
    p.drawRect(0, 0, kIconSide - 1, kIconSide - 1);
    p.setPen(QPen(QColor(200, 0, 0), 3));
    // The strokes run between 9 and 22, leaving the same margin of nine pixels on both sides.
    p.drawLine(9, 9, kIconSide - 10, kIconSide - 10);
    p.drawLine(kIconSide - 10, 9, 9, kIconSide - 10);
    return image;
}

// A framed square with an hourglass: the picture is on its way.
QImage DrawDownloading()
{
    QImage image(kIconSide, kIconSide, QImage::Format_ARGB32);
    image.fill(QColor(240, 240, 240));
    QPainter p(&image);
    p.setPen(QPen(QColor(128, 128, 128), 1));
    p.drawRect(0, 0, kIconSide - 1, kIconSide - 1);
    p.setBrush(QColor(70, 110, 180));
    // Without this the grey frame pen would also outline the two triangles, which meet at (16,
    // 16).
    p.setPen(Qt::NoPen);
    const QPointF top[3] = {{9, 7}, {23, 7}, {16, 16}};
    const QPointF bottom[3] = {{16, 16}, {23, 25}, {9, 25}};
    p.drawPolygon(top, 3);
    p.drawPolygon(bottom, 3);
    return image;
}

}  // namespace

QByteArray LoadResourceBytes(int id)
{
    switch (id) {
        case kResPictureMissing:
            return Encode(DrawMissing(), kPicturePng);
        case kResPictureDownloading:
            return Encode(DrawDownloading(), kPicturePng);
        case kResPictureOnePixelGif: {
            QImage pixel(1, 1, QImage::Format_RGB32);
            pixel.fill(Qt::white);
            return Encode(pixel, kPictureGif);
        }
        default:
            return {};
    }
}

bool CXResLoader::LoadResource(int id)
{
    // Freed first, so that a failed load leaves no bytes of the earlier resource.
    Free();
    m_bytes = LoadResourceBytes(id);
    return !m_bytes.isEmpty();
}

// When the bytes load but do not decode, they stay held while the picture is null; test
// GetPicture, not GetHandle, to learn whether there is a picture.
bool CXResImage::Load(int id)
{
    ReleasePicture();
    if (!LoadResource(id)) {
        return false;
    }
    SDecodedPicture decoded;
    if (DecodePicture(m_bytes, kPictureUnknown, decoded) != kPictureOk) {
        return false;
    }
    m_picture = decoded.image;
    return true;
}

void CXResImage::ReleasePicture()
{
    m_picture = QImage();
    Free();
}

// Only the picture is set: the resource bytes are released and not replaced, so GetHandle is empty
// afterwards.
bool CXResImage::LoadFromFile(const QString& path)
{
    ReleasePicture();
    const CXImgConvHelper helper(path);
    if (!helper.IsOk()) {
        return false;
    }
    m_picture = helper.Picture().image;
    return true;
}

bool CXResImage::SaveToTempFile(uint32_t format, QString& path) const
{
    path.clear();
    QString first;
    QString second;
    SPictureEncoder encoder;
    QByteArray bytes;
    // Encoding finishes before any file is created, so a failure up to here leaves nothing on
    // disk.
    if (m_picture.isNull() || !GetPictureFormatExtensions(format, first, second) ||
        !GetEncoderClsidOfMime(GetMimeOfPictureFormat(format), encoder) ||
        !EncodePicture(m_picture, encoder, bytes)) {
        return false;
    }
    QTemporaryFile file(QDir(QDir::tempPath()).filePath(QStringLiteral("~riXXXXXX") + first));
    // The file must outlive this object, so whoever receives the path has to delete it.
    file.setAutoRemove(false);
    if (!file.open()) {
        return false;
    }
    const bool written = file.write(bytes) == bytes.size() && file.flush();
    file.close();
    // With automatic removal off, a partly written file has to be deleted by hand.
    if (!written) {
        QFile::remove(file.fileName());
        return false;
    }
    path = file.fileName();
    return true;
}

// An unknown id gives a null picture, so the save answers false and clears the path.
bool SaveResourceToTempFile(uint32_t format, QString& path, int id)
{
    const CXResImage image(id);
    return image.SaveToTempFile(format, path);
}

void DeleteFileIfExists(const QString& path)
{
    if (!path.isEmpty() && QFile::exists(path)) {
        QFile::remove(path);
    }
}

bool DrawResourceBitmap(int id, QPainter& painter, const QRect& rect, bool keepAspect)
{
    const CXResImage image(id);
    // The painter is left untouched when there is no picture.
    if (image.GetPicture().isNull()) {
        return false;
    }
    QRect target = rect;
    const int w = image.GetPicture().width();
    const int h = image.GetPicture().height();
    if (keepAspect && w > 0 && h > 0) {
        if (h < w) {
            const int drawn = static_cast<int>(std::lround(rect.height() * double(h) / w));
            target.adjust(0, (rect.height() - drawn) / 2, 0, -(rect.height() - drawn) / 2);
        } else if (h > w) {
            const int drawn = static_cast<int>(std::lround(rect.width() * double(w) / h));
            target.adjust((rect.width() - drawn) / 2, 0, -(rect.width() - drawn) / 2, 0);
        }
    }
    painter.drawImage(target, image.GetPicture());
    return true;
}

}  // namespace ywx
