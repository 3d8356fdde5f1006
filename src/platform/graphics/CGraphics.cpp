#include "platform/graphics/CGraphics.h"

#include <QPaintDevice>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <limits>

namespace qvplatform {

namespace {

constexpr double kPointsPerInch = 72.0;
constexpr double kFallbackDpi = 96.0;

double DeviceDpi(const QPainter& painter, bool horizontal)
{
    const QPaintDevice* device = painter.device();
    if (device == nullptr) {
        return kFallbackDpi;
    }
    const int dpi = horizontal ? device->logicalDpiX() : device->logicalDpiY();
    return dpi > 0 ? dpi : kFallbackDpi;
}

bool SmoothingAntialiases(int mode)
{
    return mode == kSmoothingHighQuality || mode == kSmoothingAntiAlias;
}

}  // namespace

int RoundToPixel(double v)
{
    if (std::isnan(v)) {
        return 0;
    }
    constexpr double kLowest = double(std::numeric_limits<int>::min());
    constexpr double kHighest = double(std::numeric_limits<int>::max());
    return static_cast<int>(std::clamp(std::floor(v + 0.5), kLowest, kHighest));
}

CGraphics::CGraphics(QPainter& painter)
    : CGraphics(painter, DeviceDpi(painter, true), DeviceDpi(painter, false))
{
}

CGraphics::CGraphics(QPainter& painter, double dpiX, double dpiY)
    : m_painter(painter),
      m_dpiX(dpiX > 0 ? dpiX : kFallbackDpi),
      m_dpiY(dpiY > 0 ? dpiY : kFallbackDpi)
{
    m_state.smoothing =
        painter.testRenderHint(QPainter::Antialiasing) ? kSmoothingAntiAlias : kSmoothingDefault;
    Apply();
}

void CGraphics::SetPageUnit(int unit)
{
    if (unit != kUnitPixel && unit != kUnitPoint && unit != kUnitInch) {
        return;
    }
    m_state.unit = unit;
    Apply();
}

void CGraphics::SetPageScale(double scale)
{
    if (!(scale > 0) || !std::isfinite(scale)) {
        return;
    }
    m_state.pageScale = scale;
    Apply();
}

double CGraphics::UnitToDevice(double dpi) const
{
    switch (m_state.unit) {
        case kUnitInch:
            return dpi * m_state.pageScale;
        case kUnitPoint:
            return dpi / kPointsPerInch * m_state.pageScale;
        default:
            return m_state.pageScale;
    }
}

double CGraphics::PageToDeviceX() const
{
    return UnitToDevice(m_dpiX);
}
double CGraphics::PageToDeviceY() const
{
    return UnitToDevice(m_dpiY);
}

void CGraphics::SetTransform(const QTransform& world)
{
    m_state.world = world;
    Apply();
}

void CGraphics::TranslateTransform(double dx, double dy)
{
    SetTransform(QTransform::fromTranslate(dx, dy) * m_state.world);
}

void CGraphics::ScaleTransform(double sx, double sy)
{
    SetTransform(QTransform::fromScale(sx, sy) * m_state.world);
}

QTransform CGraphics::MappingTransform() const
{
    const QSize w = m_state.windowExt;
    const QSize v = m_state.viewportExt;
    const double sx = w.width() != 0 ? static_cast<double>(v.width()) / w.width() : 1.0;
    const double sy = w.height() != 0 ? static_cast<double>(v.height()) / w.height() : 1.0;
    return QTransform::fromTranslate(-m_state.windowOrg.x(), -m_state.windowOrg.y()) *
           QTransform::fromScale(sx, sy) *
           QTransform::fromTranslate(m_state.viewportOrg.x(), m_state.viewportOrg.y());
}

QTransform CGraphics::GetDeviceTransform() const
{
    if (m_state.deviceMode) {
        return MappingTransform();
    }
    return m_state.world * QTransform::fromScale(PageToDeviceX(), PageToDeviceY());
}

void CGraphics::Apply()
{
    m_painter.setWorldTransform(GetDeviceTransform());
    m_painter.setRenderHint(QPainter::Antialiasing, SmoothingAntialiases(m_state.smoothing));
}

QRectF CGraphics::DeviceAreaInWorld() const
{
    const QPaintDevice* device = m_painter.device();
    if (device == nullptr) {
        return {};
    }
    bool invertible = false;
    const QTransform inverse = GetDeviceTransform().inverted(&invertible);
    if (!invertible) {
        return {};
    }
    return inverse.mapRect(QRectF(0, 0, device->width(), device->height()));
}

void CGraphics::SetClip(const QRectF& rect, EClipMode mode)
{
    QPainterPath path;
    path.addRect(rect);
    if (mode == kClipExclude) {
        SetClip(path, mode);
        return;
    }
    m_painter.setClipRect(rect, mode == kClipIntersect && m_painter.hasClipping()
                                    ? Qt::IntersectClip
                                    : Qt::ReplaceClip);
}

void CGraphics::SetClip(const QPainterPath& path, EClipMode mode)
{
    switch (mode) {
        case kClipIntersect:
            m_painter.setClipPath(path,
                                  m_painter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
            return;
        case kClipExclude: {
            QPainterPath current;
            if (m_painter.hasClipping()) {
                current = m_painter.clipPath();
            } else {
                current.addRect(DeviceAreaInWorld());
            }
            m_painter.setClipPath(current.subtracted(path), Qt::ReplaceClip);
            return;
        }
        default:
            m_painter.setClipPath(path, Qt::ReplaceClip);
            return;
    }
}

void CGraphics::ResetClip()
{
    m_painter.setClipping(false);
}

bool CGraphics::IsClipped() const
{
    return m_painter.hasClipping();
}

QRectF CGraphics::GetClipBounds() const
{
    const QRectF device = DeviceAreaInWorld();
    if (!m_painter.hasClipping()) {
        return device;
    }
    return m_painter.clipBoundingRect().intersected(device);
}

bool CGraphics::IsVisible(const QPointF& point) const
{
    if (!DeviceAreaInWorld().contains(point)) {
        return false;
    }
    return !m_painter.hasClipping() || m_painter.clipPath().contains(point);
}

bool CGraphics::IsVisible(const QRectF& rect) const
{
    const QRectF normal = rect.normalized();
    if (!DeviceAreaInWorld().intersects(normal)) {
        return false;
    }
    if (!m_painter.hasClipping()) {
        return true;
    }
    QPainterPath path;
    path.addRect(normal);
    return m_painter.clipPath().intersects(path);
}

void CGraphics::SetSmoothingMode(int mode)
{
    m_state.smoothing = mode;
    Apply();
}

CGraphics::State CGraphics::Save()
{
    const State state = m_saved.size();
    m_painter.save();
    m_saved.push_back(m_state);
    return state;
}

void CGraphics::Restore(State state)
{
    if (state >= m_saved.size()) {
        return;
    }
    while (m_saved.size() > state) {
        m_painter.restore();
        m_state = m_saved.back();
        m_saved.pop_back();
    }
    Apply();
}

void CGraphics::SetDeviceMode(bool on)
{
    m_state.deviceMode = on;
    Apply();
}

void CGraphics::SetWindowOrg(QPoint org)
{
    m_state.windowOrg = org;
    Apply();
}

void CGraphics::SetWindowExt(QSize ext)
{
    if (ext.width() == 0 || ext.height() == 0) {
        return;
    }
    m_state.windowExt = ext;
    Apply();
}

void CGraphics::SetViewportOrg(QPoint org)
{
    m_state.viewportOrg = org;
    Apply();
}

void CGraphics::SetViewportExt(QSize ext)
{
    if (ext.width() == 0 || ext.height() == 0) {
        return;
    }
    m_state.viewportExt = ext;
    Apply();
}

QPoint CGraphics::LogicalToDevice(QPoint p) const
{
    const QPointF d = MappingTransform().map(QPointF(p));
    return {RoundToPixel(d.x()), RoundToPixel(d.y())};
}

QPoint CGraphics::DeviceToLogical(QPoint p) const
{
    const QPointF l = MappingTransform().inverted().map(QPointF(p));
    return {RoundToPixel(l.x()), RoundToPixel(l.y())};
}

}  // namespace qvplatform
