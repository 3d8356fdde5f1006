#include "scene/CQVChart.h"

#include "platform/graphics/CGraphics.h"
#include "util/ScreenDpi.h"

namespace ywx {

namespace {

constexpr double kHimetricPerInch = 2540.0;

}  // namespace

CDRect& CQVChart::GetRect(CDRect& rect) const
{
    rect = m_extent;
    return rect;
}

void CQVChart::ToDevicePoint(CDPoint& p) const
{
    p.x = (p.x + m_extent.left) * m_zoom.x;
    p.y = (p.y + m_extent.top) * m_zoom.y;
}

void CQVChart::ToChartPoint(CDPoint& p) const
{
    p.x = p.x / m_zoom.x - m_extent.left;
    p.y = p.y / m_zoom.y - m_extent.top;
}

void CQVChart::ToDeviceRect(CDRect& r) const
{
    r.Offset(m_extent.left, m_extent.top);
    r.SetRect(r.left * m_zoom.x, r.top * m_zoom.y, r.right * m_zoom.x, r.bottom * m_zoom.y);
}

void CQVChart::ToChartRect(CDRect& r) const
{
    r.SetRect(r.left / m_zoom.x, r.top / m_zoom.y, r.right / m_zoom.x, r.bottom / m_zoom.y);
    r.Offset(-m_extent.left, -m_extent.top);
}

void CQVChart::ScaleToDevice(CDPoint& s) const
{
    ScaleToDeviceXY(s.x, s.y);
}
void CQVChart::ScaleToDevice(CDSize& s) const
{
    ScaleToDeviceXY(s.cx, s.cy);
}

void CQVChart::ScaleToChart(CDPoint& s) const
{
    s.x /= m_zoom.x;
    s.y /= m_zoom.y;
}

void CQVChart::ScaleToChart(CDSize& s) const
{
    s.cx /= m_zoom.x;
    s.cy /= m_zoom.y;
}

void CQVChart::ScaleToDeviceXY(double& x, double& y) const
{
    x *= m_zoom.x;
    y *= m_zoom.y;
}

void CQVChart::ToDevicePixelPoint(CDPoint& p, const qvplatform::CGraphics& dc) const
{
    ToDevicePoint(p);
    p = CDPoint::FromPoint(dc.LogicalToDevice(p.ToPoint()));
}

void CQVChart::ToDevicePixelRect(CDRect& r, const qvplatform::CGraphics& dc) const
{
    ToDeviceRect(r);
    const RECT whole = r.ToRect();
    const QPoint tl = dc.LogicalToDevice(QPoint(whole.left, whole.top));
    const QPoint br = dc.LogicalToDevice(QPoint(whole.right, whole.bottom));
    r.SetRect(tl.x(), tl.y(), br.x(), br.y());
}

void CQVChart::ScaleToDevicePixels(CDSize& s, const qvplatform::CGraphics& dc) const
{
    ScaleToDevice(s);
    const QSize v = dc.GetViewportExt();
    const QSize w = dc.GetWindowExt();
    s.cx = v.width() * s.cx / w.width();
    s.cy = v.height() * s.cy / w.height();
}

void CQVChart::PixelToChartPoint(CDPoint& p, const qvplatform::CGraphics& dc) const
{
    p = CDPoint::FromPoint(dc.DeviceToLogical(p.ToPoint()));
    ToChartPoint(p);
}

void CQVChart::PixelToChartRect(CDRect& r, const qvplatform::CGraphics& dc) const
{
    const RECT whole = r.ToRect();
    const QPoint tl = dc.DeviceToLogical(QPoint(whole.left, whole.top));
    const QPoint br = dc.DeviceToLogical(QPoint(whole.right, whole.bottom));
    r.SetRect(tl.x(), tl.y(), br.x(), br.y());
    ToChartRect(r);
}

void CQVChart::PixelsToChartSize(CDSize& s, const qvplatform::CGraphics& dc) const
{
    const QSize v = dc.GetViewportExt();
    const QSize w = dc.GetWindowExt();
    s.cx = w.width() * s.cx / v.width();
    s.cy = w.height() * s.cy / v.height();
    ScaleToChart(s);
}

void CQVChart::SetZoomFromScreen()
{
    const SScreenDpi dpi = GetScreenDpi();
    m_zoom = {dpi.x, dpi.y};
}

void CQVChart::SetZoomInches()
{
    m_zoom = {1.0, 1.0};
}

void CQVChart::SetZoomHimetric()
{
    m_zoom = {kHimetricPerInch, kHimetricPerInch};
}

bool CQVChart::GetPageMargins(CDRect& /*margins*/) const
{
    return false;
}

CDRect CQVChart::FoldMargins() const
{
    CDRect margins;
    if (m_subChartPage || !GetPageMargins(margins)) {
        return {};
    }
    return margins;
}

void CQVChart::FoldShift()
{
    m_savedShift = m_shift;
    m_extent.Offset(-m_shift.x, -m_shift.y);
    m_shift = {};
    m_shiftFolded = true;
}

void CQVChart::UnfoldShift()
{
    if (!m_shiftFolded) {
        return;
    }
    m_shift = m_savedShift;
    m_extent.Offset(m_shift.x, m_shift.y);
    m_shiftFolded = false;
}

void CQVChart::FoldShiftAndMargins()
{
    const CDRect m = FoldMargins();
    m_savedShift = m_shift;
    m_extent.left -= m_shift.x + m.left;
    m_extent.right -= m_shift.x + m.right;
    m_extent.top -= m_shift.y + m.top;
    m_extent.bottom -= m_shift.y + m.bottom;
    m_shift = {};
    m_shiftFolded = true;
}

void CQVChart::UnfoldShiftAndMargins()
{
    if (!m_shiftFolded) {
        return;
    }
    const CDRect m = FoldMargins();
    m_shift = m_savedShift;
    m_extent.left += m_shift.x + m.left;
    m_extent.right += m_shift.x + m.right;
    m_extent.top += m_shift.y + m.top;
    m_extent.bottom += m_shift.y + m.bottom;
    m_shiftFolded = false;
}

}  // namespace ywx
