/*
 * Reads pictures whole from files or streams, decodes them with DecodePicture, and either encodes
 * the image again or paints it. Encoding starts by choosing an SPictureEncoder, by MIME type or by
 * picture format, and EncodePicture then sends GIF through giflib and the rest through
 * QImageWriter. CXImgConverter funnels its file and stream entry points into ConvertBytes, which
 * keeps JPEG bytes in the object. CXImgConvHelper keeps the decoded picture instead, for the
 * drawing and thumbnail functions.
 */
#include "util/pictures/CXImgConverter.h"

#include <gif_lib.h>

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageWriter>
#include <QPainter>

#include "platform/io/BoundedFileRead.h"
#include "platform/io/ByteStream.h"
#include "platform/io/SafeFileWriter.h"
#include "util/pictures/PictureFormats.h"

namespace ywx {

namespace {

const QByteArray kGifMime = QByteArrayLiteral("image/gif");

// giflib calls this for each piece of output; UserData is the QByteArray given to EGifOpen.
// Returning the full length reports success, as giflib takes a different count for a write error.
int WriteToBytes(GifFileType* gif, const GifByteType* data, int length)
{
    auto* out = static_cast<QByteArray*>(gif->UserData);
    out->append(reinterpret_cast<const char*>(data), length);
    return length;
}

// At most 256 colours: exactly when the picture has no more, else Qt's dithered reduction.
QImage ToIndexed(const QImage& image)
{
    // RGB32 fixes the alpha byte, so pixels that differ only in alpha share one table entry, and
    // each scan line can be read as QRgb values.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    QHash<QRgb, int> index;
    QImage out(rgb.size(), QImage::Format_Indexed8);
    if (out.isNull()) {
        return {};
    }
    QList<QRgb> table;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        uchar* line = out.scanLine(y);
        for (int x = 0; x < rgb.width(); ++x) {
            auto it = index.constFind(in[x]);
            if (it == index.constEnd()) {
                // Indexes 0 to 255 are taken, so a 257th colour has no index that fits a byte. The
                // partial result is dropped and Qt reduces the whole picture; exactly 256 colours
                // stay exact.
                if (table.size() == 256) {
                    return rgb.convertToFormat(QImage::Format_Indexed8, Qt::DiffuseDither);
                }
                it = index.insert(in[x], static_cast<int>(table.size()));
                table.append(in[x]);
            }
            line[x] = static_cast<uchar>(it.value());
        }
    }
    out.setColorTable(table);
    return out;
}

bool EncodeGif(const QImage& image, QByteArray& bytes)
{
    if (image.isNull()) {
        return false;
    }
    const QImage indexed = ToIndexed(image);
    const QList<QRgb> table = indexed.colorTable();
    if (indexed.isNull() || table.isEmpty() || table.size() > 256) {
        return false;
    }
    // The colour map's size must be a power of two.
    int mapSize = 2;
    // Five colours take the size from 2 through 4 to 8; a single colour keeps 2, and 256 colours
    // end at 256.
    while (mapSize < table.size()) {
        mapSize *= 2;
    }
    // Entries beyond the picture's own colours stay zero, and no pixel refers to them.
    std::vector<GifColorType> colors(static_cast<size_t>(mapSize));
    for (qsizetype i = 0; i < table.size(); ++i) {
        colors[static_cast<size_t>(i)] = {static_cast<GifByteType>(qRed(table[i])),
                                          static_cast<GifByteType>(qGreen(table[i])),
                                          static_cast<GifByteType>(qBlue(table[i]))};
    }
    QByteArray out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, &WriteToBytes, &error);
    if (gif == nullptr) {
        return false;
    }
    ColorMapObject* map = GifMakeMapObject(mapSize, colors.data());
    // The first failing call stops the chain. giflib copies the map into the screen description,
    // so this function still owns its own and frees it below; the null map of the image makes it
    // use the screen's colours.
    bool ok =
        map != nullptr &&
        EGifPutScreenDesc(gif, indexed.width(), indexed.height(), 8, 0, map) == GIF_OK &&
        EGifPutImageDesc(gif, 0, 0, indexed.width(), indexed.height(), false, nullptr) == GIF_OK;
    for (int y = 0; ok && y < indexed.height(); ++y) {
        // Passes width bytes only, leaving out the padding that QImage may add to a scan line.
        ok = EGifPutLine(gif, const_cast<GifPixelType*>(indexed.constScanLine(y)),
                         indexed.width()) == GIF_OK;
    }
    // Closing comes first in the condition so that it runs after a failure too: it releases the
    // handle. It also writes the end of the file, so its own failure spoils the result.
    ok = EGifCloseFile(gif, &error) == GIF_OK && ok;
    GifFreeMapObject(map);
    if (ok) {
        bytes = out;
    }
    return ok;
}

}  // namespace

// Resets the encoder first, so a failed call leaves none of its earlier content. GIF is accepted
// without asking Qt and gets no writerFormat, because EncodePicture never hands it to
// QImageWriter.
bool GetEncoderClsidOfMime(const QByteArray& mime, SPictureEncoder& encoder)
{
    encoder = SPictureEncoder();
    if (mime == kGifMime) {
        encoder.mime = mime;
        return true;
    }
    if (mime.isEmpty() || !QImageWriter::supportedMimeTypes().contains(mime)) {
        return false;
    }
    // Takes the first format Qt lists; an empty list falls through to failure.
    for (const QByteArray& format : QImageWriter::imageFormatsForMimeType(mime)) {
        encoder.mime = mime;
        encoder.writerFormat = format;
        return true;
    }
    return false;
}

// Falls back to other formats in the listed order when the wanted one has no encoder, so success
// does not mean the wanted format: encoder.mime tells which was chosen.
bool GetEncoderClsidOfFormat(uint32_t format, SPictureEncoder& encoder)
{
    if (GetEncoderClsidOfMime(GetMimeOfPictureFormat(format), encoder)) {
        return true;
    }
    for (const uint32_t fallback :
         {kPictureJpeg, kPictureBmp, kPictureGif, kPicturePng, kPictureTiff}) {
        if (GetEncoderClsidOfMime(GetMimeOfPictureFormat(fallback), encoder)) {
            return true;
        }
    }
    return false;
}

bool EncodePicture(const QImage& image, const SPictureEncoder& encoder, QByteArray& bytes)
{
    if (image.isNull() || !encoder.IsValid()) {
        return false;
    }
    if (encoder.mime == kGifMime) {
        return EncodeGif(image, bytes);
    }
    // Encodes into a local array, so the caller's bytes stay as they were when writing fails.
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, encoder.writerFormat);
    // JPEG has no alpha; flatten on white rather than on black.
    QImage source = image;
    if (encoder.mime == "image/jpeg" && image.hasAlphaChannel()) {
        source = QImage(image.size(), QImage::Format_RGB32);
        source.fill(Qt::white);
        // The painter must be gone before the writer reads the image; the end of this block sees
        // to that.
        QPainter painter(&source);
        painter.drawImage(0, 0, image);
    }
    if (!writer.write(source)) {
        return false;
    }
    bytes = out;
    return true;
}

// A missing path, a folder and a file that cannot be opened all give kPictureFileNotFound; a file
// over the limit gives kPictureOutOfMemory. The status pointer may be null.
bool ReadPictureFile(const QString& path, QByteArray& bytes, int32_t* status)
{
    const auto fail = [&](int32_t code) {
        if (status != nullptr) {
            *status = code;
        }
        return false;
    };
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile()) {
        return fail(kPictureFileNotFound);
    }
    if (info.size() > kMaxPictureBytes) {
        return fail(kPictureOutOfMemory);
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return fail(kPictureFileNotFound);
    }
    // The limit is applied again because the file can grow after the size check above.
    if (!qvplatform::ReadWholeFileWithin(file, kMaxPictureBytes, bytes)) {
        return fail(kPictureOutOfMemory);
    }
    if (status != nullptr) {
        *status = kPictureOk;
    }
    return true;
}

// Reads from the start wherever the stream stands. An empty stream succeeds with empty bytes.
bool ReadPictureStream(qvplatform::ByteStream& stream, QByteArray& bytes)
{
    const int64_t size = stream.Size();
    if (size < 0 || size > kMaxPictureBytes || !stream.Seek(0, qvplatform::SeekOrigin::Begin)) {
        return false;
    }
    QByteArray out(static_cast<qsizetype>(size), Qt::Uninitialized);
    int64_t done = 0;
    // A read may return less than asked: 10 bytes may come as 4 and then 6. A zero or negative
    // count before the end fails, which also keeps the loop from running forever.
    while (done < size) {
        const int64_t n = stream.Read(out.data() + done, size - done);
        if (n <= 0) {
            return false;
        }
        done += n;
    }
    bytes = out;
    return true;
}

bool CXImgConverter::ConvertBytes(const QByteArray& bytes, uint32_t format)
{
    SDecodedPicture picture;
    if (DecodePicture(bytes, format, picture) != kPictureOk) {
        return false;
    }
    SPictureEncoder jpeg;
    QByteArray encoded;
    if (!GetEncoderClsidOfMime("image/jpeg", jpeg) ||
        !EncodePicture(picture.image, jpeg, encoded)) {
        return false;
    }
    // Set only after decoding and encoding succeeded, so a failed call leaves an earlier result in
    // place.
    m_result = encoded;
    m_hasResult = true;
    return true;
}

bool CXImgConverter::ConvertFile(const QString& path)
{
    uint32_t format = kPictureUnknown;
    return GetPictureFormatOfPath(path, format) && ConvertFileAs(path, format);
}

bool CXImgConverter::ConvertFileAs(const QString& path, uint32_t format)
{
    QByteArray bytes;
    return ReadPictureFile(path, bytes) && ConvertBytes(bytes, format);
}

bool CXImgConverter::ConvertStream(qvplatform::ByteStream& input, qvplatform::ByteStream& output,
                                   uint32_t format)
{
    QByteArray bytes;
    if (!IsConvertedStreamFormat(format) || !ReadPictureStream(input, bytes) ||
        !ConvertBytes(bytes, format)) {
        return false;
    }
    // A short write counts as failure and withdraws the result, although the conversion itself
    // worked.
    if (output.Write(m_result.constData(), m_result.size()) != m_result.size()) {
        m_hasResult = false;
        return false;
    }
    return true;
}

CXImgConvHelper::CXImgConvHelper(const QString& path)
{
    uint32_t format = kPictureUnknown;
    GetPictureFormatOfPath(path, format);
    if (format == kPictureUnknown) {
        return;
    }
    QByteArray bytes;
    if (!ReadPictureFile(path, bytes, &m_status)) {
        return;
    }
    m_status = DecodePicture(bytes, format, m_picture);
}

QRect FitPictureInRect(QSize pixels, QSizeF physical, const QRect& rect, bool fit)
{
    if (!fit) {
        return rect;
    }
    // A picture that fits is centred at its pixel size, not enlarged: 40 x 20 in a 100 x 100
    // rectangle at the origin lands at 30, 40.
    if (pixels.width() <= rect.width() && pixels.height() <= rect.height()) {
        return QRect(rect.left() + (rect.width() - pixels.width()) / 2,
                     rect.top() + (rect.height() - pixels.height()) / 2, pixels.width(),
                     pixels.height());
    }
    // Proportions come from the physical size, so a picture with different horizontal and vertical
    // resolutions keeps its shape. A side near zero would break the divisions below.
    const double w0 = physical.width();
    const double h0 = physical.height();
    if (std::abs(w0) < 0.0001 || std::abs(h0) < 0.0001) {
        return QRect();
    }
    double width = rect.width();
    double height = rect.height();
    // For 4 x 3 inches in 100 x 60, full width would need a height of 75. Only 60 is there, so the
    // width becomes 4 * 60 / 3 = 80 and the picture is moved 10 to the right.
    const double fullWidthHeight = width * h0 / w0;
    if (height < fullWidthHeight) {
        width = w0 * height / h0;
    } else {
        height = fullWidthHeight;
    }
    QRect placed(rect.left(), rect.top(), static_cast<int>(width + 0.5),
                 static_cast<int>(height + 0.5));
    if (placed.width() < rect.width()) {
        placed.translate((rect.width() - placed.width()) / 2, 0);
    } else if (placed.height() < rect.height()) {
        placed.translate(0, (rect.height() - placed.height()) / 2);
    }
    return placed;
}

bool DrawPictureInRect(const SDecodedPicture& picture, QPainter& painter, const QRect& rect,
                       bool fit)
{
    if (picture.image.isNull()) {
        return false;
    }
    const QRect target = FitPictureInRect(picture.pixels, picture.inches, rect, fit);
    // Also catches very thin pictures: 10 x 0.01 inches shrunk to a width of 100 gets a height of
    // 0.1, which rounds to 0.
    if (target.isEmpty()) {
        return false;
    }
    painter.drawImage(target, picture.image);
    return true;
}

bool DrawPictureFileInRect(const QString& path, QPainter& painter, const QRect& rect, bool fit)
{
    const CXImgConvHelper helper(path);
    return helper.IsOk() && DrawPictureInRect(helper.Picture(), painter, rect, fit);
}

// Stretches the picture to exactly the given size without keeping its proportions. Failure gives a
// null image.
QImage MakeThumbnailBitmap(const QString& path, int width, int height)
{
    const CXImgConvHelper helper(path);
    if (!helper.IsOk() || width <= 0 || height <= 0) {
        return QImage();
    }
    QImage thumbnail(width, height, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory; clearing it lets the picture's transparent parts
    // stay transparent.
    thumbnail.fill(Qt::transparent);
    QPainter painter(&thumbnail);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(0, 0, width, height), helper.Picture().image);
    return thumbnail;
}

bool SavePictureAs(const QImage& image, const QString& path, uint32_t format)
{
    SPictureEncoder encoder;
    QByteArray bytes;
    // Encoding finishes in memory before the writer is begun, so a picture that cannot be encoded
    // never reaches the path.
    if (image.isNull() || path.isEmpty() || !GetEncoderClsidOfFormat(format, encoder) ||
        !EncodePicture(image, encoder, bytes)) {
        return false;
    }
    qvplatform::CSafeFileWriter writer;
    if (writer.Begin(path) != 0 || !writer.Write(bytes.constData(), bytes.size())) {
        writer.Discard();
        return false;
    }
    return writer.Commit() == 0;
}

}  // namespace ywx
