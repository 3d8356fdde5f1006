/*
 * Maps picture formats to their extensions and MIME types and tells which ones need converting,
 * all from one constant table. Lookups scan it in order and stop at the first match. The questions
 * about conversion chain down: an address is reduced to its path and query, a path to its
 * extension, and the extension to a format that is then tested.
 */
#include "util/pictures/PictureFormats.h"

#include <QUrl>

#include "util/PathUtils.h"

namespace ywx {

namespace {

struct SFormatRow {
    uint32_t format;
    const char* first;
    // Null for a format with a single extension; mime is null too where the table gives no type,
    // so both are tested before use.
    const char* second;
    const char* mime;
};

constexpr SFormatRow kFormats[] = {
    {kPictureBmp, ".bmp", ".dib", "image/bmp"},  {kPictureGif, ".gif", nullptr, "image/gif"},
    {kPicturePng, ".png", nullptr, "image/png"}, {kPictureJpeg, ".jpg", ".jpeg", "image/jpeg"},
    {kPictureIco, ".ico", nullptr, nullptr},     {kPictureEmf, ".emf", nullptr, "image/x-emf"},
    {kPictureWmf, ".wmf", nullptr, nullptr},     {kPictureTiff, ".tif", ".tiff", "image/tiff"},
    {kPictureExif, ".exif", nullptr, nullptr},   {kPicturePcx, ".pcx", nullptr, nullptr},
    {kPictureTga, ".tga", nullptr, nullptr},
};

const SFormatRow* RowOf(uint32_t format)
{
    for (const SFormatRow& row : kFormats) {
        if (row.format == format) {
            return &row;
        }
    }
    return nullptr;
}

}  // namespace

// The extension must carry its leading dot, in any case: ".JPEG" gives kPictureJpeg, "jpeg" gives
// kPictureUnknown.
uint32_t GetPictureFormatOfExtension(const QString& extension)
{
    if (extension.isEmpty()) {
        return kPictureUnknown;
    }
    for (const SFormatRow& row : kFormats) {
        if (extension.compare(QLatin1String(row.first), Qt::CaseInsensitive) == 0 ||
            (row.second != nullptr &&
             extension.compare(QLatin1String(row.second), Qt::CaseInsensitive) == 0)) {
            return row.format;
        }
    }
    return kPictureUnknown;
}

bool GetPictureFormatExtensions(uint32_t format, QString& first, QString& second)
{
    const SFormatRow* row = RowOf(format);
    if (row == nullptr) {
        first.clear();
        second.clear();
        return false;
    }
    first = QLatin1String(row->first);
    second = row->second != nullptr ? QString(QLatin1String(row->second)) : QString();
    return true;
}

QByteArray GetMimeOfPictureFormat(uint32_t format)
{
    const SFormatRow* row = RowOf(format);
    return row != nullptr && row->mime != nullptr ? QByteArray(row->mime) : QByteArray();
}

// format is set even when the answer is false: ".png" gives kPicturePng and false.
bool IsConvertedExtension(const QString& extension, uint32_t& format)
{
    format = GetPictureFormatOfExtension(extension);
    return format == kPicturePcx || format == kPictureTga;
}

bool GetPictureFormatOfPath(const QString& path, uint32_t& format)
{
    const QString extension = GetFileExtension(path);
    if (extension.isEmpty()) {
        return false;
    }
    return IsConvertedExtension(extension, format);
}

bool GetPictureFormatOfUrl(const QString& address, uint32_t& format)
{
    const QUrl url(address, QUrl::TolerantMode);
    if (!url.isValid() || url.scheme().isEmpty()) {
        return false;
    }
    QString object = url.path(QUrl::FullyDecoded);
    if (url.hasQuery()) {
        // The query stays in the text because the file name may stand there, as in
        // /get?file=a.pcx.
        object += QLatin1Char('?') + url.query(QUrl::FullyDecoded);
    }
    return GetPictureFormatOfPath(object, format);
}

// EMF counts here but not in IsConvertedExtension, so the extension ".emf" answers false there
// while kPictureEmf answers true here.
bool IsConvertedStreamFormat(uint32_t format)
{
    return format == kPicturePcx || format == kPictureTga || format == kPictureEmf;
}

}  // namespace ywx
