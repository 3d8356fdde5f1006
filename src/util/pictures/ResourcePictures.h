#pragma once

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QString>
#include <cstdint>

class QPainter;

namespace ywx {

// Ids of the program's own pictures.
enum EResourcePicture : int {
    kResPictureDownloading = 8024,
    kResPictureMissing = 8025,
    kResPictureOnePixelGif = 12884,
};

// The bytes of one of the program's own pictures (PNG, or GIF for the one-pixel picture); empty
// for an unknown id.
QByteArray LoadResourceBytes(int id);

// Holds the bytes of a resource.
class CXResLoader {
public:
    virtual ~CXResLoader() = default;
    // False for an unknown or empty resource.
    bool LoadResource(int id);
    void Free() { m_bytes.clear(); }
    const QByteArray& GetHandle() const { return m_bytes; }

protected:
    QByteArray m_bytes;
};

// A resource decoded as a picture.
class CXResImage : public CXResLoader {
public:
    CXResImage() = default;
    explicit CXResImage(int id) { Load(id); }

    // True when a picture was decoded.
    bool Load(int id);
    virtual void ReleasePicture();
    virtual bool LoadFromFile(const QString& path);
    const QImage& GetPicture() const { return m_picture; }
    // Saves the picture as a new "~ri" file in the temporary folder with the format's first
    // extension, through the format's own encoder only; false, path empty, when the format has
    // no extension or encoder.
    bool SaveToTempFile(uint32_t format, QString& path) const;

private:
    QImage m_picture;
};

bool SaveResourceToTempFile(uint32_t format, QString& path, int id);
void DeleteFileIfExists(const QString& path);
// Draws the resource into the rectangle, filling it or, with keepAspect, keeping its
// proportions (centred on the shrunk side).
bool DrawResourceBitmap(int id, QPainter& painter, const QRect& rect, bool keepAspect);

}  // namespace ywx
