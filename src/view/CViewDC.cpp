#include "view/CViewDC.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <limits>

namespace ywx {

namespace {

int ToInt(double value)
{
    if (!std::isfinite(value)) {
        return 0;
    }
    const double rounded = std::round(value);
    return static_cast<int>(std::clamp(rounded, double(std::numeric_limits<int>::min()),
                                       double(std::numeric_limits<int>::max())));
}

QSize AtLeastOne(QSize ext)
{
    return QSize(ext.width() == 0 ? 1 : ext.width(), ext.height() == 0 ? 1 : ext.height());
}

}  // namespace

void CViewDC::SetWindowExt(QSize ext)
{
    m_windowExt = AtLeastOne(ext);
}

void CViewDC::SetViewportExt(QSize ext)
{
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
    return QPoint(ToInt(d.x()), ToInt(d.y()));
}

QPoint CViewDC::DPtoLP(QPoint p) const
{
    const QPointF l = DPtoLPF(QPointF(p));
    return QPoint(ToInt(l.x()), ToInt(l.y()));
}

QRect CViewDC::LPtoDP(const QRect& r) const
{
    // Corners as the platform keeps them: right and bottom are exclusive.
    const QPoint a = LPtoDP(r.topLeft());
    const QPoint b = LPtoDP(QPoint(r.x() + r.width(), r.y() + r.height()));
    return QRect(a, QSize(b.x() - a.x(), b.y() - a.y()));
}

QRect CViewDC::DPtoLP(const QRect& r) const
{
    const QPoint a = DPtoLP(r.topLeft());
    const QPoint b = DPtoLP(QPoint(r.x() + r.width(), r.y() + r.height()));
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
    return QSize(ToInt(s.width() * ScaleX()), ToInt(s.height() * ScaleY()));
}

QSize CViewDC::DPtoLP(QSize s) const
{
    return QSize(ToInt(s.width() / ScaleX()), ToInt(s.height() / ScaleY()));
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
    return QTransform(sx, 0.0, 0.0, sy, m_viewportOrg.x() - m_windowOrg.x() * sx,
                      m_viewportOrg.y() - m_windowOrg.y() * sy);
}

void CViewDC::Apply() const
{
    if (m_painter) {
        m_painter->setWorldTransform(GetTransform());
    }
}

}  // namespace ywx
