/*
 * Keeps one reusable image and paints a view's client area into it before copying the asked part
 * to the target. RenderClient checks whether the image fits the client at the target's pixel ratio
 * and calls EnsureBitmap when it does not. Sizes come in as logical pixels, while the image is
 * measured in device pixels, so each comparison and the copy's source rectangle are scaled by the
 * ratio.
 */
#include "view/COffscreenDC.h"

#include <QGuiApplication>
#include <QPaintDevice>
#include <QPainter>
#include <QScreen>
#include <algorithm>
#include <cmath>

namespace ywx {

namespace {

// Without a screen the image starts from this size.
constexpr QSize kFallbackScreen(1920, 1080);
// A client larger than the screen gets this much room beyond it.
constexpr int kGrowthMargin = 2;

// Rounds up so that a partly covered last pixel has room: 101 at a ratio of 1.5 is 151.5 and gives
// 152.
int DevicePixels(int logical, qreal ratio)
{
    return static_cast<int>(std::ceil(logical * ratio));
}

}  // namespace

COffscreenDC& COffscreenDC::Shared()
{
    static COffscreenDC instance;
    return instance;
}

QSize COffscreenDC::ScreenSize() const
{
    // A default QSize is invalid, so the real screen is used until a test sets a size.
    if (m_screenForTest.isValid()) {
        return m_screenForTest;
    }
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->size() : kFallbackScreen;
}

bool COffscreenDC::EnsureBitmap(int width, int height, qreal pixelRatio)
{
    // Writing the ratio test as a negation also rejects NaN, for which every comparison is false.
    if (width < 0 || height < 0 || !(pixelRatio > 0) || !std::isfinite(pixelRatio)) {
        return false;
    }
    const QSize screen = ScreenSize();
    qint64 w = screen.width();
    qint64 h = screen.height();
    // On a 1920 wide screen a client of 1000 gets 1920 and one of 2500 gets 2502. The 64-bit type
    // keeps the addition from overflowing.
    if (w < width) {
        w = qint64(width) + kGrowthMargin;
    }
    if (h < height) {
        h = qint64(height) + kGrowthMargin;
    }
    w = std::max<qint64>(1, std::llround(std::ceil(double(w) * pixelRatio)));
    h = std::max<qint64>(1, std::llround(std::ceil(double(h) * pixelRatio)));
    // Earlier sizes are kept only at the same ratio; another ratio starts again from the screen
    // and client size.
    if (!m_image.isNull() && qFuzzyCompare(m_image.devicePixelRatio(), pixelRatio)) {
        // The image only grows.
        w = std::max<qint64>(w, m_image.width());
        h = std::max<qint64>(h, m_image.height());
    }
    if (w * h > kMaxPixels) {
        return false;
    }
    QImage image(static_cast<int>(w), static_cast<int>(h), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) {
        return false;
    }
    image.setDevicePixelRatio(pixelRatio);
    // Replaced only once the new image exists, so a failure above leaves the old one usable.
    m_image = std::move(image);
    return true;
}

bool COffscreenDC::RenderClient(QPainter& target, const QSize& client, const QRect& paintRect,
                                const QColor& fill, const std::function<void(QPainter&)>& paint)
{
    const QPaintDevice* device = target.device();
    const qreal ratio = device != nullptr ? device->devicePixelRatioF() : 1.0;
    const bool fits = !m_image.isNull() && qFuzzyCompare(m_image.devicePixelRatio(), ratio) &&
                      m_image.width() >= DevicePixels(client.width(), ratio) &&
                      m_image.height() >= DevicePixels(client.height(), ratio);
    if (!fits && !EnsureBitmap(client.width(), client.height(), ratio)) {
        return false;
    }
    const QRect clientRect(QPoint(0, 0), client);
    const QRect area = paintRect.intersected(clientRect);
    // Nothing to copy counts as success, so the caller does not fall back to drawing directly.
    if (area.isEmpty()) {
        return true;
    }
    {
        // The inner block ends this painter before the image is read for the copy. A new image has
        // undefined pixels, so the fill must come before the content.
        QPainter painter(&m_image);
        painter.setClipRect(area.adjusted(-1, -1, 1, 1));
        painter.fillRect(clientRect.adjusted(-1, -1, 1, 1), fill);
        if (paint) {
            painter.save();
            paint(painter);
            painter.restore();
        }
    }
    // The source rectangle is in image pixels, the destination in logical ones: an area at 10,20
    // sized 100 by 50 at ratio 2 is read from 20,40 sized 200 by 100.
    const QRectF source(area.x() * ratio, area.y() * ratio, area.width() * ratio,
                        area.height() * ratio);
    // The copy goes to the same device pixels, whatever mapping the target is in.
    target.save();
    target.resetTransform();
    target.drawImage(QRectF(area), m_image, source);
    target.restore();
    return true;
}

}  // namespace ywx
