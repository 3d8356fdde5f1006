#pragma once

#include <QByteArray>
#include <QStringList>
#include <cstdint>

namespace ywx {

// The cosmetic picture settings a document may carry. They change how pictures look (the
// stand-in pictures, one display setting and a list of display lines); they never widen which
// files or hosts the picture manager reads. A picture manager offers them when it has them.
class XPictureOptions {
public:
    // Each stand-in picture is made from the bytes only while it is not set yet.
    virtual void SetDefaultPictures(const QByteArray& bytes) = 0;
    virtual void SetDisplaySetting(int32_t value) = 0;
    virtual void SetDisplayLines(const QStringList& lines) = 0;

protected:
    ~XPictureOptions() = default;
};

}  // namespace ywx
