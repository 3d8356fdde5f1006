#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace ywx {

// Picture format codes, stored in chart files beside embedded picture bytes.
enum EPictureFormat : uint32_t {
    kPictureUnknown = 0,
    kPictureBmp = 1,
    kPictureGif = 2,
    kPicturePng = 3,
    kPictureJpeg = 4,
    kPictureIco = 5,
    kPictureEmf = 6,
    kPictureWmf = 7,
    kPictureTiff = 8,
    kPictureExif = 9,
    kPicturePcx = 10,
    kPictureTga = 11,
};

// The format whose first or second extension equals the text, case ignored; 0 for none.
uint32_t GetPictureFormatOfExtension(const QString& extension);
// The format's two extensions (the second empty where it has one only); false, both emptied,
// for an unknown format.
bool GetPictureFormatExtensions(uint32_t format, QString& first, QString& second);
// The MIME type of the format's encoder; empty for a format without one.
QByteArray GetMimeOfPictureFormat(uint32_t format);
// Sets the extension's format; true when it is one that files must convert (PCX, TGA).
bool IsConvertedExtension(const QString& extension, uint32_t& format);
// From the extension of the path's last component: sets the format and answers whether it
// must be converted; a path without extension answers false and leaves the format alone.
bool GetPictureFormatOfPath(const QString& path, uint32_t& format);
// The same for the path part, query included, of a web address; false when it does not parse.
bool GetPictureFormatOfUrl(const QString& address, uint32_t& format);
// Formats whose stored bytes are converted before use (PCX, TGA, EMF).
bool IsConvertedStreamFormat(uint32_t format);

}  // namespace ywx
