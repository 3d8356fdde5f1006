#pragma once

#include <QImage>
#include <QRect>
#include <QSize>
#include <functional>

class QPainter;

namespace ywx {

// One image for the whole program into which a chart view paints its client area before it is
// copied to the screen in one block, so that the synchronous repaints of selection changes,
// relayouts and resizing never show a half-drawn chart. The image is at least the size of the
// screen and only grows, so no image is made per paint.
class COffscreenDC {
public:
    // The largest image, in device pixels, that is ever asked for; a larger wish fails and the
    // view draws directly.
    static constexpr qint64 kMaxPixels = qint64(1) << 26;

    COffscreenDC() = default;
    COffscreenDC(const COffscreenDC&) = delete;
    COffscreenDC& operator=(const COffscreenDC&) = delete;

    // The program's one instance, used by one paint at a time on the user-interface thread.
    static COffscreenDC& Shared();

    // Makes the image hold at least a client of width × height logical pixels at the pixel
    // ratio: the screen size, or the client size plus 2 in a direction where the screen is
    // smaller. False, with the image as it was, when the new image cannot be made.
    bool EnsureBitmap(int width, int height, qreal pixelRatio);

    // Paints a client area of the given size into the image and copies the paint rectangle to
    // the target at the same place. fill is the colour the client is cleared with first; paint
    // draws the content with the view's mapping. False when the image cannot be made; the
    // target is then untouched.
    bool RenderClient(QPainter& target, const QSize& client, const QRect& paintRect,
                      const QColor& fill, const std::function<void(QPainter&)>& paint);

    // The image's size in device pixels; empty before the first paint.
    QSize GetBitmapSize() const { return m_image.size(); }
    qreal GetPixelRatio() const { return m_image.isNull() ? 1.0 : m_image.devicePixelRatio(); }
    // Replaces the screen size that the image starts from (tests; empty: the primary screen's).
    void SetScreenSizeForTest(const QSize& size) { m_screenForTest = size; }
    // Drops the image.
    void Reset() { m_image = QImage(); }

private:
    QSize ScreenSize() const;

    QImage m_image;
    QSize m_screenForTest;
};

}  // namespace ywx
