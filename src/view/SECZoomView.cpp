#include "view/SECZoomView.h"

#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QResizeEvent>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

namespace ywx {

namespace {

// A size in device pixels from a 64-bit or floating computation: not a number or negative counts
// as 0, and nothing exceeds the largest extent.
int ClampExtent(double value)
{
    return ClampDevice(value, 0, kMaxDeviceExtent);
}

// Above this many rectangles an exposed region is drawn once over its bounds.
constexpr int kMaxPaintRects = 8;

// Whether the region's rectangles cover at least half of its bounding rectangle.
bool CoversMostOfItsBounds(const QRegion& region)
{
    const QRect bounds = region.boundingRect();
    qint64 covered = 0;
    for (const QRect& rect : region) {
        covered += qint64(rect.width()) * rect.height();
    }
    return 2 * covered >= qint64(bounds.width()) * bounds.height();
}

}  // namespace

SECZoomView::SECZoomView(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
}

SECZoomView::~SECZoomView() = default;

void SECZoomView::SetZoomMode(int mode)
{
    if (mode != m_zoomMode) {
        m_zoomMode = mode;
    }
}

void SECZoomView::SetZoomLimits(float minimum, float maximum)
{
    m_zoomMin = minimum;
    m_zoomMax = maximum;
}

void SECZoomView::SetZoomFactor(float factor)
{
    // A factor that is no number or not positive would collapse or poison every size: it is
    // refused whatever the limits.
    if (!std::isfinite(factor) || factor <= 0.0f) {
        OnZoomOutOfRange(!(factor > 0.0f), factor);
        return;
    }
    if (m_zoomMin == kNoZoomLimit && m_zoomMax == kNoZoomLimit) {
        m_zoomScale = factor;
        return;
    }
    if (m_zoomMin <= factor && factor <= m_zoomMax) {
        m_zoomScale = factor;
        return;
    }
    const bool underflow = factor < m_zoomMin;
    OnZoomOutOfRange(underflow, factor);
    if (m_zoomMode == kZoomFit) {
        m_zoomScale = underflow ? m_zoomMin : m_zoomMax;
    }
}

void SECZoomView::SetZoomScrollSizes(int mapMode, QSize totalLogical, QSize page, QSize line)
{
    if (mapMode != kMapAnisotropic && mapMode != kMapIsotropic) {
        mapMode = kMapAnisotropic;
    }
    const auto extent = [](int v) { return std::max(1, ClampExtent(double(v))); };
    m_mapMode = mapMode;
    m_totalLog = QSize(extent(totalLogical.width()), extent(totalLogical.height()));
    // At unit extents the device size equals the logical one.
    m_totalDev = m_totalLog;
    m_origTotalDev = m_totalDev;
    m_origPageDev = page;
    m_origLineDev = line;
    RecalcPageAndLineSizes();
    OnZoomChanged();
}

void SECZoomView::RecalcPageAndLineSizes()
{
    QSize pageDev = m_origPageDev;
    QSize lineDev = m_origLineDev;
    pageDev.setHeight(std::abs(pageDev.height()));
    lineDev.setHeight(std::abs(lineDev.height()));
    if (pageDev.width() == 0) {
        pageDev.setWidth(m_totalDev.width() / 10);
    }
    if (pageDev.height() == 0) {
        pageDev.setHeight(m_totalDev.height() / 10);
    }
    if (lineDev.width() == 0) {
        lineDev.setWidth(pageDev.width() / 10);
    }
    if (lineDev.height() == 0) {
        lineDev.setHeight(pageDev.height() / 10);
    }
    m_pageDev = pageDev;
    m_lineDev = lineDev;
    UpdateScrollBars();
    viewport()->update();
}

QPoint SECZoomView::ApplyZoomSizes(std::optional<QPoint> centre)
{
    const QPoint point = centre ? *centre : GetClientCentreLogical();
    m_totalDev = QSize(ClampExtent(double(m_origTotalDev.width()) * double(m_zoomScale)),
                       ClampExtent(double(m_origTotalDev.height()) * double(m_zoomScale)));
    RecalcPageAndLineSizes();
    return point;
}

void SECZoomView::ApplyZoom(std::optional<QPoint> centre)
{
    ApplyZoomSizes(centre);
    OnZoomChanged();
}

void SECZoomView::ZoomInBy(std::optional<QPoint> centre, float factor)
{
    if (m_zoomMode != kZoomFree) {
        return;
    }
    SetZoomFactor(m_zoomScale * factor);
    ApplyZoom(centre);
}

void SECZoomView::ZoomOutBy(std::optional<QPoint> centre, float factor)
{
    if (m_zoomMode != kZoomFree) {
        return;
    }
    SetZoomFactor(m_zoomScale / factor);
    ApplyZoom(centre);
}

void SECZoomView::ZoomToRect(QRect logical)
{
    if (m_zoomMode != kZoomFree) {
        return;
    }
    const QRect rect = logical.normalized();
    const QSize client = GetClientRect().size();
    float factor = m_zoomMax;
    if (rect.width() > 0 && rect.height() > 0) {
        factor = std::min(float(client.width()) / float(rect.width()),
                          float(client.height()) / float(rect.height()));
    }
    // An empty rectangle asks for the largest zoom; without limits there is none to take.
    if (m_zoomMax != kNoZoomLimit && factor > m_zoomMax) {
        factor = m_zoomMax;
    }
    if (factor == kNoZoomLimit) {
        return;
    }
    SetZoomFactor(factor);
    ApplyZoom(rect.center());
}

void SECZoomView::ZoomToFit()
{
    if (m_zoomMode != kZoomFit) {
        return;
    }
    QSize size = GetTrueClientSize();
    if (size.width() <= 0 || size.height() <= 0) {
        return;
    }
    QSize margin(0, 0);
    FitSizeToAspect(m_totalLog, size, margin);
    SetZoomFactor(float(size.width()) / float(std::max(1, m_origTotalDev.width())));
    ApplyZoom(GetClientCentreLogical());
    UpdateScrollBars();
    viewport()->update();
    OnZoomChanged();
}

void SECZoomView::FitSizeToAspect(QSize reference, QSize& size, QSize& margin)
{
    if (reference.width() <= 0 || reference.height() <= 0 || size.width() <= 0 ||
        size.height() <= 0) {
        return;
    }
    const float r = float(reference.width()) / float(reference.height());
    const float s = float(size.width()) / float(size.height());
    if (s < r) {
        const int height = static_cast<int>(float(size.width()) / r);
        margin = QSize(0, size.height() - height);
        size.setHeight(height);
    } else if (s > r) {
        const int width = static_cast<int>(float(size.height()) * r);
        margin = QSize(size.width() - width, 0);
        size.setWidth(width);
    }
}

void SECZoomView::OnPrepareDC(CViewDC& dc)
{
    dc.SetMapMode(m_mapMode);
    dc.SetWindowExt(m_totalLog);
    dc.SetViewportOrg(QPoint(0, 0));
    dc.SetViewportExt(m_totalDev);
    QPoint origin(0, 0);
    if (m_zoomMode != kZoomOverview) {
        origin = -GetDeviceScrollPosition();
    }
    if (m_center) {
        const QSize client = GetClientRect().size();
        if (m_totalDev.width() < client.width()) {
            origin.setX((client.width() - m_totalDev.width()) / 2);
        }
        if (m_totalDev.height() < client.height()) {
            origin.setY((client.height() - m_totalDev.height()) / 2);
        }
    }
    dc.SetViewportOrg(origin);
}

QPoint SECZoomView::GetClientCentreLogical()
{
    const QRect client = GetClientRect();
    QPoint centre(client.width() / 2, client.height() / 2);
    ViewDPtoLP(std::span<QPoint>(&centre, 1));
    return centre;
}

void SECZoomView::ViewLPtoDP(std::span<QPoint> points)
{
    CViewDC dc;
    OnPrepareDC(dc);
    dc.LPtoDP(points);
}

void SECZoomView::ViewDPtoLP(std::span<QPoint> points)
{
    CViewDC dc;
    OnPrepareDC(dc);
    dc.DPtoLP(points);
}

QRect SECZoomView::GetClientRect() const
{
    return QRect(QPoint(0, 0), viewport()->size());
}

QSize SECZoomView::GetTrueClientSize() const
{
    // The bars are the view's own and stay where they are: what they leave is the client area.
    return viewport()->size();
}

QPoint SECZoomView::GetDeviceScrollPosition() const
{
    return QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

QPoint SECZoomView::GetDeviceScrollLimit() const
{
    return QPoint(horizontalScrollBar()->maximum(), verticalScrollBar()->maximum());
}

void SECZoomView::ScrollToDevicePosition(QPoint position)
{
    horizontalScrollBar()->setValue(position.x());
    verticalScrollBar()->setValue(position.y());
}

void SECZoomView::resizeEvent(QResizeEvent* event)
{
    if (m_zoomMode == kZoomFit) {
        ZoomToFit();
    }
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
}

void SECZoomView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    CViewDC prepared(&painter);
    OnPrepareDC(prepared);
    // A diagonal scroll exposes two strips whose bounding rectangle is the whole window: each
    // rectangle of the exposed region is drawn on its own. A region split into many fragments, or
    // one that covers most of its bounds anyway, is drawn once over its bounds, clipped to the
    // region, which costs less than many passes.
    const QRegion& region = event->region();
    painter.setClipRegion(region);
    const auto draw = [&](const QRect& rect) {
        painter.save();
        painter.setClipRect(rect, Qt::IntersectClip);
        CViewDC dc = prepared;
        dc.SetDeviceClip(rect);
        dc.Apply();
        OnDraw(dc);
        painter.restore();
    };
    if (region.rectCount() > kMaxPaintRects || CoversMostOfItsBounds(region)) {
        draw(region.boundingRect());
        return;
    }
    for (const QRect& rect : region) {
        draw(rect);
    }
}

void SECZoomView::scrollContentsBy(int dx, int dy)
{
    viewport()->scroll(dx, dy);
}

}  // namespace ywx
