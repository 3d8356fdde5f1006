/*
 * Converts points, rectangles and sizes between logical units and device pixels. The origins and
 * extents are set beforehand; ScaleX and ScaleY derive the factors from them on each call, and
 * integer points and rectangles go through the unrounded point forms. Rounding comes last, in
 * RoundToDevice, which also bounds the result. A painter gets the same mapping through
 * GetTransform, but only when Apply is called.
 */
#include "view/CViewDC.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "platform/graphics/CGraphics.h"

namespace ywx {

namespace {

QSize AtLeastOne(QSize ext)
{
    // Only zero is replaced; a negative extent stays and lets an axis run the other way.
    return QSize(ext.width() == 0 ? 1 : ext.width(), ext.height() == 0 ? 1 : ext.height());
}

}  // namespace

int ClampDevice(double value, int64_t low, int64_t high)
{
    high = std::max(low, high);
    // Clamped as a double, before the cast, because casting a value outside int's range is
    // undefined.
    const double v = std::isfinite(value) ? std::trunc(value) : 0.0;
    return static_cast<int>(std::clamp(v, double(low), double(high)));
}

int RoundToDevice(double value)
{
    return ClampDevice(qvplatform::RoundToPixel(value));
}

QRect RoundRectToDevice(const CDRect& r)
{
    // The size is the difference of the rounded edges, so rectangles that share an edge still
    // meet: 0.4 to 1.6 becomes 0 to 2, although a width of 1.2 alone would round to 1.
    const int left = RoundToDevice(r.left);
    const int top = RoundToDevice(r.top);
    return QRect(left, top, RoundToDevice(r.right) - left, RoundToDevice(r.bottom) - top);
}

void CViewDC::SetWindowExt(QSize ext)
{
    m_windowExt = AtLeastOne(ext);
}

void CViewDC::SetViewportExt(QSize ext)
{
    // The scales are divisors on the way back to logical units, so this extent must not be zero
    // either.
    m_viewportExt = AtLeastOne(ext);
}

double CViewDC::ScaleX() const
{
    if (m_mapMode == kMapText) {
        return 1.0;
    }
    const double sx = double(m_viewportExt.width()) / m_windowExt.width();
    if (m_mapMode != kMapIsotropic) {
        return sx;
    }
    const double sy = double(m_viewportExt.height()) / m_windowExt.height();
    // The smaller factor serves both axes, but each keeps its own sign: factors of 2 and -0.5 give
    // 0.5 here and -0.5 in ScaleY.
    return std::copysign(std::min(std::abs(sx), std::abs(sy)), sx);
}

double CViewDC::ScaleY() const
{
    if (m_mapMode == kMapText) {
        return 1.0;
    }
    const double sy = double(m_viewportExt.height()) / m_windowExt.height();
    if (m_mapMode != kMapIsotropic) {
        return sy;
    }
    const double sx = double(m_viewportExt.width()) / m_windowExt.width();
    return std::copysign(std::min(std::abs(sx), std::abs(sy)), sy);
}

QPointF CViewDC::LPtoDPF(QPointF p) const
{
    return QPointF((p.x() - m_windowOrg.x()) * ScaleX() + m_viewportOrg.x(),
                   (p.y() - m_windowOrg.y()) * ScaleY() + m_viewportOrg.y());
}

QPointF CViewDC::DPtoLPF(QPointF p) const
{
    return QPointF((p.x() - m_viewportOrg.x()) / ScaleX() + m_windowOrg.x(),
                   (p.y() - m_viewportOrg.y()) / ScaleY() + m_windowOrg.y());
}

QPoint CViewDC::LPtoDP(QPoint p) const
{
    const QPointF d = LPtoDPF(QPointF(p));
    return QPoint(RoundToDevice(d.x()), RoundToDevice(d.y()));
}

QPoint CViewDC::DPtoLP(QPoint p) const
{
    const QPointF l = DPtoLPF(QPointF(p));
    return QPoint(RoundToDevice(l.x()), RoundToDevice(l.y()));
}

QRect CViewDC::LPtoDP(const QRect& r) const
{
    // Corners as the platform keeps them: right and bottom are exclusive.
    const QPoint a = LPtoDP(r.topLeft());
    // QRect's right() is x + width - 1, so the exclusive corner is summed here, as doubles to
    // avoid int overflow.
    const QPointF end(double(r.x()) + r.width(), double(r.y()) + r.height());
    const QPointF d = LPtoDPF(end);
    const QPoint b(RoundToDevice(d.x()), RoundToDevice(d.y()));
    return QRect(a, QSize(b.x() - a.x(), b.y() - a.y()));
}

QRect CViewDC::DPtoLP(const QRect& r) const
{
    const QPoint a = DPtoLP(r.topLeft());
    const QPointF end(double(r.x()) + r.width(), double(r.y()) + r.height());
    const QPointF l = DPtoLPF(end);
    const QPoint b(RoundToDevice(l.x()), RoundToDevice(l.y()));
    return QRect(a, QSize(b.x() - a.x(), b.y() - a.y()));
}

void CViewDC::LPtoDP(std::span<QPoint> points) const
{
    for (QPoint& p : points) {
        p = LPtoDP(p);
    }
}

void CViewDC::DPtoLP(std::span<QPoint> points) const
{
    for (QPoint& p : points) {
        p = DPtoLP(p);
    }
}

QSize CViewDC::LPtoDP(QSize s) const
{
    return QSize(RoundToDevice(s.width() * ScaleX()), RoundToDevice(s.height() * ScaleY()));
}

QSize CViewDC::DPtoLP(QSize s) const
{
    return QSize(RoundToDevice(s.width() / ScaleX()), RoundToDevice(s.height() / ScaleY()));
}

QRect CViewDC::GetClipBox() const
{
    if (m_deviceClip.isEmpty()) {
        return QRect();
    }
    return DPtoLP(m_deviceClip).normalized();
}

QTransform CViewDC::GetTransform() const
{
    const double sx = ScaleX();
    const double sy = ScaleY();
    // The translation is viewport origin - window origin * scale: with origins 5 and 10 and scale
    // 2 it is -15, so logical 12 lands on 24 - 15 = 9, as in LPtoDPF.
    return QTransform(sx, 0.0, 0.0, sy, m_viewportOrg.x() - m_windowOrg.x() * sx,
                      m_viewportOrg.y() - m_windowOrg.y() * sy);
}

void CViewDC::Apply() const
{
    if (m_painter) {
        // This replaces the painter's world transform, and the setters do not call it, so Apply
        // must run again after the mapping changes.
        m_painter->setWorldTransform(GetTransform());
    }
}

}  // namespace ywx
