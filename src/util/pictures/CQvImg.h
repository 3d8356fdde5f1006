#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <atomic>
#include <cstdint>
#include <mutex>

#include "util/IQvImage.h"

class CQvImgMgr;

namespace ywx {
struct SDecodedPicture;
}

// The one object behind every picture a chart shows: a file, a web address or bytes in the
// manager's stream store. Made and destroyed only by its manager, used on its manager's thread;
// its size alone (GetSize, GetSizeInches) may be asked on any thread at once, as the layout's
// measuring threads do.
class CQvImg final : public IQvImage {
public:
    // A picture of a file path or of a web address.
    CQvImg(CQvImgMgr* manager, int32_t kind, const QString& location);
    // A picture of a stored stream.
    CQvImg(CQvImgMgr* manager, int32_t streamId, uint32_t format);
    ~CQvImg();
    CQvImg(const CQvImg&) = delete;
    CQvImg& operator=(const CQvImg&) = delete;

    int32_t GetSourceKind() override { return m_kind; }
    void Release() override;
    IQvImgMgr* GetManager() override;
    void ApplyResult() override;
    uint32_t GetFormat() override { return m_format; }
    uint32_t GetState() override { return m_state; }
    int32_t GetStreamId() override { return m_streamId; }
    int32_t GetDecodeStreamId() override { return m_decodeStreamId; }
    QString GetLocation() override { return m_location; }
    bool GetSizeInches(double& width, double& height) override;
    bool GetSize(QSizeF& inches) override;
    bool GetInfo(CImgPixelInfo& info) override;
    bool SaveToStream(qvplatform::ByteStream& stream, uint32_t& format) override;
    bool SaveToMemFile(uint32_t& format, bool resetFormat, QByteArray& bytes) override;
    bool IsOk() override { return m_lastStatus == 0; }
    int32_t GetLastStatus() override { return m_lastStatus; }
    QString GetStatusText() override;
    bool IsDownloadCancelled() override { return m_downloadCancelled; }
    bool RequestDownload() override;
    void CancelDownload() override;

    void GetStyleSize(const ywx::CPictureStyle& style, double& width, double& height) override;
    void GetFormatSize(const SPictureFrame& frame, double& width, double& height) override;
    void GetFrameSize(const SPictureFrame& frame, double& width, double& height) override;
    QRect PlaceInRect(const QRect& bounds, const ywx::CPictureStyle* style) override;
    QRectF PlaceInRectF(const QRectF& bounds, const ywx::CPictureStyle& style) override;

    QImage GetImage() override;
    QImage GetBitmap() override { return GetImage(); }
    QImage MakeThumbnail(int width, int height, bool keepAspect, uint32_t background) override;
    bool DrawOnDC(QPainter& painter, const CImgDrawRequest& request) override;
    bool DrawOnGraphics(QPainter& painter, const CImgDrawRequest& request) override;
    bool DrawTransparent(QPainter& painter, const QRectF& rect, float transparency) override;
    bool FillRectOnDC(QPainter& painter, const QRect& rect) override;
    bool FillRectF(QPainter& painter, const QRectF& rect, bool angled, const QTransform* transform,
                   double angle) override;

    // The decoded picture, at most maxSize in pixels when valid (decoded scaled, or taken from
    // the manager's cache); isPicture tells whether it is the picture or a placeholder.
    QImage Decode(QSize maxSize, bool& isPicture);
    // The bytes the picture comes from; false when there are none (pending, missing file).
    bool ReadSourceBytes(QByteArray& bytes, int32_t* status = nullptr);

    // Used by the manager.
    uint32_t GetResultState() const { return m_resultState; }
    void SetResultState(uint32_t state) { m_resultState = state; }
    // Sets the visible state and the result state together.
    void SetStates(uint32_t state) { m_state = m_resultState = state; }
    void SetStreamId(int32_t id)
    {
        m_streamId = id;
        m_decodeStreamId = id;
    }
    void Detach() { m_manager = nullptr; }

private:
    bool MeasureOnce();
    // Measures a picture from its header alone; false when the header does not tell.
    bool MeasureFromHeader();
    void Fail(int32_t status);
    QSizeF NaturalSizeOrDefault();

    CQvImgMgr* m_manager;
    int32_t m_kind = 0;
    uint32_t m_format = 0;
    uint32_t m_state = kStateReady;
    int32_t m_streamId = 0;
    int32_t m_decodeStreamId = 0;
    QString m_location;
    bool m_needsConversion = false;
    bool m_downloadCancelled = false;
    QSizeF m_inches;
    // Set once m_inches and m_info hold the size, after them.
    std::atomic<bool> m_sizeCached{false};
    // Held while the size is read: one thread reads it, the others wait for this picture alone.
    std::mutex m_measureLock;
    bool m_bitsKnown = false;
    CImgPixelInfo m_info;
    int32_t m_lastStatus = 0;
    uint32_t m_resultState = kStateReady;
};
