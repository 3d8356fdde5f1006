#pragma once

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <cstdint>

class QPainter;
class QTransform;
class IQvImgMgr;

namespace qvplatform {
class ByteStream;
}
namespace ywx {
class CPictureStyle;
}

// Bits per pixel and size in pixels of a decoded picture.
struct CImgPixelInfo {
    int32_t bitsPerPixel = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// What a caller asks of a picture drawing.
struct CImgDrawRequest {
    enum EFlags : uint32_t {
        kNinePart = 0x1,
        kFloatTarget = 0x10,
    };

    explicit CImgDrawRequest(const QRect& target) : rect(target) {}
    explicit CImgDrawRequest(const QRectF& target) : rectF(target), flags(kFloatTarget) {}

    bool HasFloatTarget() const { return (flags & kFloatTarget) != 0; }
    double Width() const { return HasFloatTarget() ? rectF.width() : rect.width(); }
    double Height() const { return HasFloatTarget() ? rectF.height() : rect.height(); }
    double Left() const { return HasFloatTarget() ? rectF.x() : rect.left(); }
    double Top() const { return HasFloatTarget() ? rectF.y() : rect.top(); }

    QRect rect;
    QRectF rectF;
    uint32_t flags = 0;
    const ywx::CPictureStyle* style = nullptr;
    int32_t unused = 0;
    // 0 opaque to 1 invisible.
    float transparency = 0.0f;
    // Nine-part margins in source pixels.
    int32_t marginLeft = 0;
    int32_t marginTop = 0;
    int32_t marginRight = 0;
    int32_t marginBottom = 0;
};

// The fields of a picture frame record that sizing reads.
struct SPictureFrame {
    int32_t mode = 0;
    double percentX = 100.0;
    double percentY = 100.0;
    double left = 0.0;
    double top = 0.0;
    double right = 0.0;
    double bottom = 0.0;
};

// One picture held by a picture manager: a file, a web address or stored bytes. Only the
// manager makes and destroys pictures. The operations beyond the source kind and Release answer
// "not done" unless a picture implements them.
class IQvImage {
public:
    enum EImageKind : int32_t {
        kImagePath = 1,
        kImageUrl = 2,
        kImageEmbedded = 3,
    };
    enum EImageState : uint32_t {
        kStateReady = 0,
        kStatePending = 1,
        kStateDownloading = 2,
        kStateFailed = 3,
        kStateDownloaded = 4,
        kStateDestroyed = 5,
    };

    virtual int32_t GetSourceKind() = 0;
    // Hands the picture back to its manager, which destroys it.
    virtual void Release() = 0;

    virtual IQvImgMgr* GetManager() { return nullptr; }
    // Makes the state the last download produced visible.
    virtual void ApplyResult() {}
    virtual uint32_t GetFormat() { return 0; }
    virtual uint32_t GetState() { return kStateFailed; }
    virtual int32_t GetStreamId() { return 0; }
    virtual int32_t GetDecodeStreamId() { return 0; }
    virtual QString GetLocation() { return {}; }
    // Physical size in inches; false with zeros when unknown.
    virtual bool GetSizeInches(double& width, double& height)
    {
        width = height = 0;
        return false;
    }
    virtual bool GetSize(QSizeF& /*inches*/) { return false; }
    virtual bool GetInfo(CImgPixelInfo& /*info*/) { return false; }
    // Writes the picture's bytes; format 0 means its own. The format written comes back.
    virtual bool SaveToStream(qvplatform::ByteStream& /*stream*/, uint32_t& /*format*/)
    {
        return false;
    }
    virtual bool SaveToMemFile(uint32_t& /*format*/, bool /*resetFormat*/, QByteArray& /*bytes*/)
    {
        return false;
    }
    virtual bool IsOk() { return false; }
    virtual int32_t GetLastStatus() { return 1; }
    virtual QString GetStatusText() { return {}; }
    virtual bool IsDownloadCancelled() { return false; }
    virtual bool RequestDownload() { return false; }
    virtual void CancelDownload() {}

    // Sizes in inches that a picture style or a frame record gives the picture.
    virtual void GetStyleSize(const ywx::CPictureStyle& /*style*/, double& width, double& height)
    {
        width = height = 0;
    }
    virtual void GetFormatSize(const SPictureFrame& /*frame*/, double& width, double& height)
    {
        width = height = 0;
    }
    virtual void GetFrameSize(const SPictureFrame& /*frame*/, double& width, double& height)
    {
        width = height = 0;
    }
    // Where the picture goes inside bounds; empty when it cannot be placed.
    virtual QRect PlaceInRect(const QRect& /*bounds*/, const ywx::CPictureStyle* /*style*/)
    {
        return {};
    }
    virtual QRectF PlaceInRectF(const QRectF& /*bounds*/, const ywx::CPictureStyle& /*style*/)
    {
        return {};
    }

    // The decoded picture (or a placeholder); null when nothing could be made.
    virtual QImage GetImage() { return {}; }
    virtual QImage GetBitmap() { return {}; }
    virtual QImage MakeThumbnail(int /*width*/, int /*height*/, bool /*keepAspect*/,
                                 uint32_t /*background*/)
    {
        return {};
    }
    // Drawing; each is true only when the picture itself (no placeholder) was drawn.
    virtual bool DrawOnDC(QPainter& /*painter*/, const CImgDrawRequest& /*request*/)
    {
        return false;
    }
    virtual bool DrawOnGraphics(QPainter& /*painter*/, const CImgDrawRequest& /*request*/)
    {
        return false;
    }
    virtual bool DrawTransparent(QPainter& /*painter*/, const QRectF& /*rect*/,
                                 float /*transparency*/)
    {
        return false;
    }
    virtual bool FillRectOnDC(QPainter& /*painter*/, const QRect& /*rect*/) { return false; }
    virtual bool FillRectF(QPainter& /*painter*/, const QRectF& /*rect*/, bool /*angled*/,
                           const QTransform* /*transform*/, double /*angle*/)
    {
        return false;
    }

protected:
    ~IQvImage() = default;
};
