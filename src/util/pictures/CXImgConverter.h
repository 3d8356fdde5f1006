#pragma once

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QString>
#include <cstdint>

#include "util/pictures/PictureDecoder.h"

namespace qvplatform {
class ByteStream;
}

class QPainter;

namespace ywx {

// An encoder of pictures: the MIME type it writes and how.
struct SPictureEncoder {
    QByteArray mime;
    QByteArray writerFormat;  // QImageWriter's format; empty for our own GIF writer
    bool IsValid() const { return !mime.isEmpty(); }
};

// The encoder of exactly that MIME type; false (encoder cleared) when there is none.
bool GetEncoderClsidOfMime(const QByteArray& mime, SPictureEncoder& encoder);
// The format's own encoder, else the first present of JPEG, BMP, GIF, PNG and TIFF.
bool GetEncoderClsidOfFormat(uint32_t format, SPictureEncoder& encoder);
// Encodes the picture; GIF pictures are reduced to 256 colours.
bool EncodePicture(const QImage& image, const SPictureEncoder& encoder, QByteArray& bytes);

// A regular file's bytes, at most the picture byte limit; false for anything else.
bool ReadPictureFile(const QString& path, QByteArray& bytes, int32_t* status = nullptr);
// A stream's bytes from its start, at most the picture byte limit.
bool ReadPictureStream(qvplatform::ByteStream& stream, QByteArray& bytes);

// Turns a picture in a format that callers cannot take as it is (PCX, TGA, EMF) into JPEG
// bytes.
class CXImgConverter {
public:
    // Converts a file whose extension says it needs it; whether a result exists.
    bool ConvertFile(const QString& path);
    bool ConvertFileAs(const QString& path, uint32_t format);
    // Converts the whole input stream, writing the JPEG bytes at the output's position; false,
    // with nothing written, for a format that is not converted or bytes that do not decode.
    bool ConvertStream(qvplatform::ByteStream& input, qvplatform::ByteStream& output,
                       uint32_t format);
    // The converted bytes, null before a conversion succeeded.
    const QByteArray* GetStream() const { return m_hasResult ? &m_result : nullptr; }

private:
    bool ConvertBytes(const QByteArray& bytes, uint32_t format);

    QByteArray m_result;
    bool m_hasResult = false;
};

// One picture file loaded for drawing: converted first when its extension asks for it; a path
// of unknown format gives nothing.
class CXImgConvHelper {
public:
    explicit CXImgConvHelper(const QString& path);
    bool IsOk() const { return m_status == kPictureOk && !m_picture.image.isNull(); }
    const SDecodedPicture& Picture() const { return m_picture; }

private:
    SDecodedPicture m_picture;
    int32_t m_status = kPictureGenericError;
};

// Where DrawPictureInRect puts a picture of that size in pixels and in inches: with fit a
// picture that fits keeps its pixel size, centred; else it is fitted by its physical size
// keeping its proportions; without fit it fills the rectangle. Empty when it cannot be placed.
QRect FitPictureInRect(QSize pixels, QSizeF physical, const QRect& rect, bool fit);
bool DrawPictureInRect(const SDecodedPicture& picture, QPainter& painter, const QRect& rect,
                       bool fit);
bool DrawPictureFileInRect(const QString& path, QPainter& painter, const QRect& rect, bool fit);
// A width × height thumbnail of a picture file; null when it cannot be read.
QImage MakeThumbnailBitmap(const QString& path, int width, int height);
// Saves a picture with the format's encoder (or the fallback one).
bool SavePictureAs(const QImage& image, const QString& path, uint32_t format);

}  // namespace ywx
