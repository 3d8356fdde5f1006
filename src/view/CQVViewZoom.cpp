// The chart view's conversions between chart inches, logical units and device pixels, its zoom
// steps and limits, scrolling and the overview window's placement.

#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <iterator>

#include "app/CReaderOptions.h"
#include "boxes/CQVBox.h"
#include "scene/CQVChart.h"
#include "view/CQVView.h"
#include "view/CViewDC.h"
#include "view/QVSECPanWnd.h"
#include "view/ViewGuards.h"

namespace ywx {

namespace {

// A small rectangle is zoomed up to this size in device pixels when asked.
constexpr int kSmallRectTarget = 150;
// EnsureRectVisible and EnsurePointVisible keep this margin inside the client area.
constexpr int kVisibleMargin = 5;
// ZoomToContent leaves this share of the content around it.
constexpr double kContentMargin = 0.03;
// A title or header band counts from this height on, inches.
constexpr double kBandTolerance = 1e-6;
// FitPageWidth's rectangle is this low, so that only the width decides.
constexpr int kFitWidthHeight = 5;
// Works from width and height because QRect::right() is one less than x plus width: x 10 and width
// 20 give a right edge of 30, not 29. The sum is made in double so that large coordinates cannot
// overflow an int.
CDRect FromRect(const QRect& r)
{
    return CDRect(r.x(), r.y(), double(r.x()) + r.width(), double(r.y()) + r.height());
}

bool SameZoom(double a, double b)
{
    return std::fabs(a - b) <= CQVView::kZoomTolerance;
}

}  // namespace

// The mapping is set up by OnPrepareDC at the time of the call and does not follow later changes.
// Code that scrolls or zooms needs a new one afterwards, while a loop without such changes can
// share one.
CViewDC CQVView::PreparedDC()
{
    CViewDC dc;
    OnPrepareDC(dc);
    return dc;
}

// ---- Conversions ----

void CQVView::DeviceToLogicalSize(QSize& size)
{
    size = PreparedDC().DPtoLP(size);
}

void CQVView::DeviceToLogicalRect(QRect& rect)
{
    rect = PreparedDC().DPtoLP(rect);
}

void CQVView::DeviceToLogicalPoint(QPoint& point)
{
    point = PreparedDC().DPtoLP(point);
}

void CQVView::LogicalToDeviceSize(QSize& size)
{
    size = PreparedDC().LPtoDP(size);
}

void CQVView::LogicalToDeviceRect(QRect& rect)
{
    rect = PreparedDC().LPtoDP(rect);
}

void CQVView::LogicalToDevicePoint(QPoint& point)
{
    point = PreparedDC().LPtoDP(point);
}

// Runs in two steps: the scene's scale turns inches into logical units, then the prepared device
// context turns the rounded units into pixels. Without a scene the rectangle is left unchanged, as
// in the other conversions that need one.
void CQVView::ChartRectToDevice(CDRect& rect)
{
    const CQVChart* scene = GetChart();
    if (scene == nullptr) {
        return;
    }
    scene->ToDeviceRect(rect);
    rect = FromRect(PreparedDC().LPtoDP(RoundRectToDevice(rect)));
}

void CQVView::ChartPointToDevice(CDPoint& point)
{
    const CQVChart* scene = GetChart();
    if (scene == nullptr) {
        return;
    }
    scene->ToDevicePoint(point);
    const QPoint p = PreparedDC().LPtoDP(QPoint(RoundToDevice(point.x), RoundToDevice(point.y)));
    point = CDPoint(p.x(), p.y());
}

void CQVView::ChartSizeToDevice(CDSize& size)
{
    const CQVChart* scene = GetChart();
    if (scene == nullptr) {
        return;
    }
    scene->ScaleToDevice(size);
    const QSize s = PreparedDC().LPtoDP(QSize(RoundToDevice(size.cx), RoundToDevice(size.cy)));
    size = CDSize(s.width(), s.height());
}

// The same two steps in reverse order. Since whole units are rounded in between, a trip to pixels
// and back need not return the exact starting value.
void CQVView::DevicePointToChart(CDPoint& point)
{
    const CQVChart* scene = GetChart();
    if (scene == nullptr) {
        return;
    }
    const QPoint p = PreparedDC().DPtoLP(QPoint(RoundToDevice(point.x), RoundToDevice(point.y)));
    point = CDPoint(p.x(), p.y());
    scene->ToChartPoint(point);
}

CDPoint CQVView::DevicePointToChart(QPoint device)
{
    CDPoint point(device.x(), device.y());
    DevicePointToChart(point);
    return point;
}

void CQVView::DeviceRectToChart(CDRect& rect)
{
    const CQVChart* scene = GetChart();
    if (scene == nullptr) {
        return;
    }
    rect = FromRect(PreparedDC().DPtoLP(RoundRectToDevice(rect)));
    scene->ToChartRect(rect);
}

// Sizes are scaled in double by the ratio of window to viewport extent, so small distances are not
// rounded away. With a window extent of 100 and a viewport extent of 200, 30 pixels become 15
// logical units and 1 pixel becomes 0.5.
void CQVView::DeviceSizeToChart(CDSize& size)
{
    const CQVChart* scene = GetChart();
    if (scene == nullptr) {
        return;
    }
    const CViewDC dc = PreparedDC();
    const QSize window = dc.GetWindowExt();
    const QSize viewport = dc.GetViewportExt();
    // The lower bound of 1 prevents a division by zero when the viewport has no extent.
    size.cx = size.cx * window.width() / std::max(1, viewport.width());
    size.cy = size.cy * window.height() / std::max(1, viewport.height());
    scene->ScaleToChart(size);
}

// The conversions from here on apply just the scene's scale. They need no device context, so they
// do not depend on the scroll position and can be const.
void CQVView::LogicalPointToChart(CDPoint& point) const
{
    if (const CQVChart* scene = GetChart()) {
        scene->ToChartPoint(point);
    }
}

void CQVView::LogicalRectToChart(CDRect& rect) const
{
    if (const CQVChart* scene = GetChart()) {
        scene->ToChartRect(rect);
    }
}

void CQVView::LogicalSizeToChart(CDSize& size) const
{
    if (const CQVChart* scene = GetChart()) {
        scene->ScaleToChart(size);
    }
}

// What the scene calls device units are this view's logical units; the mapping to pixels is left
// to the caller.
void CQVView::ChartRectToLogical(CDRect& rect) const
{
    if (const CQVChart* scene = GetChart()) {
        scene->ToDeviceRect(rect);
    }
}

void CQVView::ChartSizeToLogical(CDSize& size) const
{
    if (const CQVChart* scene = GetChart()) {
        scene->ScaleToDevice(size);
    }
}

void CQVView::ChartPointToLogical(CDPoint& point) const
{
    if (const CQVChart* scene = GetChart()) {
        scene->ToDevicePoint(point);
    }
}

// ---- Zoom ----

float CQVView::ZoomToStep(bool up) const
{
    // The steps must be sorted in ascending order for both searches. If 1.0 and 1.5 are
    // neighbours, a zoom of 1.2 goes up to 1.5 and down to 1.0. The tolerance keeps a zoom that
    // lies a rounding error beside a step from being sent to that same step.
    const double z = SECZoomView::GetZoomFactor();
    if (up) {
        for (const float step : kZoomSteps) {
            if (z < step - kZoomTolerance) {
                return step;
            }
        }
        // No step is larger than the present zoom, so the last one is the answer. The search
        // downwards ends in the same way with the first.
        return kZoomSteps[std::size(kZoomSteps) - 1];
    }
    for (auto it = std::rbegin(kZoomSteps); it != std::rend(kZoomSteps); ++it) {
        if (*it + kZoomTolerance < z) {
            return *it;
        }
    }
    return kZoomSteps[0];
}

void CQVView::ZoomInBy(std::optional<QPoint> centre, float /*factor*/)
{
    const float z = SECZoomView::GetZoomFactor();
    // The caller's factor is ignored; the next step decides. The base class wants a ratio, so
    // going from 1.0 to 1.5 passes 1.5, and a ratio of about 1 means there is nothing to do.
    const float ratio = ZoomToStep(true) / z;
    if (std::fabs(ratio - 1.0) >= kZoomTolerance) {
        SizeChangeGuard sizeChange(this);
        QVSECPanView::ZoomInBy(centre, ratio);
    }
}

void CQVView::ZoomOutBy(std::optional<QPoint> centre, float /*factor*/)
{
    const float z = SECZoomView::GetZoomFactor();
    const float target = ZoomToStep(false);
    // The target is the divisor below. Written this way, the test also rejects a value that is not
    // a number.
    if (!(target > 0)) {
        return;
    }
    // The ratio is turned round compared with ZoomInBy: going from 1.5 down to 1.0 passes 1.5 to
    // the base class's ZoomOutBy.
    const float ratio = z / target;
    if (std::fabs(ratio - 1.0) >= kZoomTolerance) {
        SizeChangeGuard sizeChange(this);
        QVSECPanView::ZoomOutBy(centre, ratio);
    }
}

void CQVView::ZoomIn()
{
    // Stepping leaves a fitted mode, since the chosen step would not match the fit.
    if (GetZoomMode() != kZoomFree) {
        SetZoomMode(kZoomFree);
    }
    ZoomInBy(std::nullopt, 1.25f);
}

void CQVView::ZoomOut()
{
    if (GetZoomMode() != kZoomFree) {
        SetZoomMode(kZoomFree);
    }
    ZoomOutBy(std::nullopt, 1.25f);
}

void CQVView::ZoomToRect(QRect logical)
{
    SizeChangeGuard sizeChange(this);
    SetZoomMode(kZoomFree);
    // A rectangle dragged up or to the left has negative sizes; normalizing it makes the centre
    // and the size tests below valid.
    logical = logical.normalized();
    const QPoint centre(logical.x() + logical.width() / 2, logical.y() + logical.height() / 2);
    const QRect client = GetClientRect();
    float maximum = GetZoomMaximum();
    // A negative maximum means none was set. GetZoomLimits then supplies the default, lowered for
    // very large pages.
    if (maximum < 0) {
        float minimum = 0;
        GetZoomLimits(minimum, maximum);
    }
    // An empty rectangle asks for the largest zoom.
    float factor = maximum;
    if (logical.width() > 0 && logical.height() > 0) {
        // The client's right and bottom edges count inclusively, as the fits have always done.
        const double fx = (double(client.width()) + 1) / logical.width();
        const double fy = (double(client.height()) + 1) / logical.height();
        // The smaller ratio wins so that the rectangle fits both ways. A client of 799 by 599 and
        // a rectangle of 400 by 600 give 800/400 = 2 and 600/600 = 1, so the factor is 1.
        factor = static_cast<float>(std::min({fx, fy, double(maximum)}));
    }
    SetZoomFactor(factor);
    // The centre is in logical units, which the new factor does not change, so it still names the
    // same spot.
    ApplyZoom(centre);
}

void CQVView::ZoomToFit()
{
    QVSECPanView::ZoomToFit();
}

void CQVView::FitToWindow()
{
    // A view already in fit mode is left alone; code that wants to fit again calls ZoomToFit.
    if (GetZoomMode() == kZoomFit) {
        return;
    }
    SetZoomMode(kZoomFit);
    ZoomToFit();
    viewport()->update();
}

void CQVView::FitPageWidth()
{
    if (GetChart() == nullptr) {
        return;
    }
    const QSize total = GetTotalSize();
    // The rectangle is as wide as the whole chart but very low, so its height ratio is large and
    // the width ratio decides. Its centre lies near 0, which brings the top of the chart into
    // view.
    ZoomToRect(QRect(0, 0, total.width(), kFitWidthHeight));
}

void CQVView::ZoomToFactor(float factor, std::optional<QPoint> point)
{
    // A factor out of range is ignored, not moved to the nearest limit, and the zoom mode stays as
    // it was.
    if (!IsZoomInRange(factor)) {
        return;
    }
    SetZoomFactor(factor);
    SetZoomMode(kZoomFree);
    ApplyZoom(point);
}

void CQVView::ZoomToFactorAtCentre(float factor)
{
    SetZoomMode(kZoomFree);
    SetZoomFactor(factor);
    ApplyZoom(GetClientCentreLogical());
}

void CQVView::ZoomToContent()
{
    CQVChart* scene = GetChart();
    if (scene == nullptr) {
        return;
    }
    SetZoomMode(kZoomFree);
    CDRect bounds = scene->GetContentBounds(true, true);
    if (scene->GetTitleHeight(false) + scene->GetMaxHeaderHeight(false) > kBandTolerance) {
        // Title and headers are part of what is shown.
        bounds.top = 0;
    }
    scene->ToDeviceRect(bounds);
    // The margin is added after the conversion to logical units: a content width of 1000 is
    // inflated by 30.
    bounds.Inflate(bounds.Width() * kContentMargin, bounds.Height() * kContentMargin);
    ZoomToRect(RoundRectToDevice(bounds));
    viewport()->update();
}

void CQVView::GetZoomLimits(float& minimum, float& maximum) const
{
    minimum = GetZoomMinimum() == kNoZoomLimit ? kDefaultMinZoom : GetZoomMinimum();
    maximum = GetZoomMaximum() == kNoZoomLimit ? kDefaultMaxZoom : GetZoomMaximum();
    const CQVChart* scene = GetChart();
    if (scene == nullptr) {
        return;
    }
    const CDSize extent = scene->GetPageExtent();
    const CDPoint perInch = scene->GetZoom();
    // The page's longest side in logical units, which is its size at zoom 1. A side of a quarter
    // of kMaxPageDevice limits the zoom to 4.
    const double longest = std::max(extent.cx * perInch.x, extent.cy * perInch.y);
    // An empty page, or a scale that is infinite or not a number, skips the limit and so the
    // division.
    if (std::isfinite(longest) && longest > 0) {
        maximum = static_cast<float>(std::min<double>(maximum, kMaxPageDevice / longest));
    }
    // However large the page, zoom 1 remains allowed.
    maximum = std::max(maximum, 1.0f);
}

bool CQVView::IsZoomInRange(float factor) const
{
    float minimum = 0;
    float maximum = 0;
    GetZoomLimits(minimum, maximum);
    return minimum <= factor && factor <= maximum;
}

bool CQVView::ZoomWithWheel(Qt::KeyboardModifiers /*flags*/, int delta, QPoint screenPoint)
{
    // The flag is shared by all views. A wheel event that arrives while a zoom is still being
    // applied is consumed without a second zoom.
    static bool s_wheelZooming = false;
    // Touchpads send phase events without a delta, and fine wheels send parts of a notch: the
    // parts add up to one notch before a step, and a turn the other way starts over.
    if (delta == 0) {
        return true;
    }
    if ((delta > 0) != (m_wheelDelta > 0)) {
        m_wheelDelta = 0;
    }
    // The sum is held within two notches either way, so one large delta cannot store up further
    // steps.
    m_wheelDelta = std::clamp(m_wheelDelta + delta, -kWheelNotch * 2, kWheelNotch * 2);
    if (std::abs(m_wheelDelta) < kWheelNotch) {
        return true;
    }
    const bool up = m_wheelDelta > 0;
    // The remainder is carried over. With a notch of 120, three deltas of 50 reach 150 on the
    // third event: one step is made and 30 stay. A single delta of 240 also makes one step and
    // leaves 0.
    m_wheelDelta %= kWheelNotch;
    if (GetZoomMode() != kZoomFree) {
        SetZoomMode(kZoomFree);
    }
    if (s_wheelZooming) {
        return true;
    }
    s_wheelZooming = true;
    {
        ViewRefreshGuard refresh(this);
        const QPoint client = viewport()->mapFromGlobal(screenPoint);
        // The logical point under the mouse is taken before the zoom changes, because the mapping
        // used here depends on it.
        QPoint logical = client;
        DeviceToLogicalPoint(logical);
        const double z0 = SECZoomView::GetZoomFactor();
        const float target = ZoomToStep(up);
        if (!SameZoom(target, z0) && IsZoomInRange(target)) {
            SizeChangeGuard sizeChange(this);
            SetZoomFactor(target);
            // The factor is read back and not taken from the target, so the scroll position below
            // fits the zoom really in force. For logical x 300 under client x 100 at zoom 2, the
            // view scrolls to 600 - 100 = 500, and the point is again at 100.
            const double z1 = SECZoomView::GetZoomFactor();
            ApplyZoom(std::nullopt);
            // The chart point under the mouse stays under it.
            ScrollToPosition(RoundToDevice(logical.x() * z1 - client.x()),
                             RoundToDevice(logical.y() * z1 - client.y()));
        }
    }
    s_wheelZooming = false;
    return true;
}

void CQVView::wheelEvent(QWheelEvent* event)
{
    // A wheel turned sideways reports its angle in x alone, so x serves when y is 0.
    const int delta =
        event->angleDelta().y() != 0 ? event->angleDelta().y() : event->angleDelta().x();
    // Without the zoom flag the Control key still makes the wheel zoom; other wheel events scroll.
    if (GetWheelZoomFlag() || (event->modifiers() & Qt::ControlModifier)) {
        ZoomWithWheel(event->modifiers(), delta, event->globalPosition().toPoint());
        event->accept();
        return;
    }
    WheelScroll(event);
}

// ---- Scales for the scale dialog ----

double CQVView::GetFitScale()
{
    QSize fitted = GetTrueClientSize();
    QSize margin(0, 0);
    const QSize total = GetOrigTotalDeviceSize();
    // 0.0 stands for no usable scale. The test also keeps the width that is the divisor below from
    // being zero.
    if (fitted.isEmpty() || total.width() <= 0) {
        return 0.0;
    }
    // Shrinks the client size to the chart's proportions, so the width alone then gives the scale:
    // a fitted width of 500 for an original 1000 is 0.5.
    FitSizeToAspect(GetTotalSize(), fitted, margin);
    return double(fitted.width()) / total.width();
}

double CQVView::GetFitWidthScale()
{
    if (GetChart() == nullptr || GetTotalSize().width() <= 0) {
        return 0.0;
    }
    // Adds 1 to the client width just as ZoomToRect does, so the dialog shows the scale
    // FitPageWidth would set.
    return (double(GetClientRect().width()) + 1) / GetTotalSize().width();
}

double CQVView::GetMinScale()
{
    float minimum = 0;
    float maximum = 0;
    GetZoomLimits(minimum, maximum);
    return minimum;
}

double CQVView::GetMaxScale()
{
    float minimum = 0;
    float maximum = 0;
    GetZoomLimits(minimum, maximum);
    return maximum;
}

// ---- Scrolling ----

void CQVView::ScrollToPosition(int x, int y)
{
    ResetToolTipPoint();
    const QPoint old = GetDeviceScrollPosition();
    const QPoint limit = GetDeviceScrollLimit();
    const auto axis = [&](Qt::Orientation bar, int position, int max) {
        // An axis that cannot scroll, or a negative position, goes to 0. Other values are cut at
        // the limit, so callers such as ZoomWithWheel may pass results outside the range.
        if (!IsScrollableAxis(bar) || position < 0) {
            return 0;
        }
        return std::min(position, max);
    };
    const QPoint now(axis(Qt::Horizontal, x, limit.x()), axis(Qt::Vertical, y, limit.y()));
    ScrollToDevicePosition(now);
    // The position is read back, and listeners hear of the real movement alone. The difference is
    // old minus new, the way the content shifts: from 100 to 130 it is -30.
    const QPoint moved = GetDeviceScrollPosition();
    if (moved != old) {
        OnScrolledBy(old.x() - moved.x(), old.y() - moved.y());
    }
}

void CQVView::EnsureRectVisible(const QRect& rect, std::optional<QPoint> point)
{
    const QRect client = GetClientRect();
    const int clientRight = client.x() + client.width();
    const int clientBottom = client.y() + client.height();
    const int right = rect.x() + rect.width();
    const int bottom = rect.y() + rect.height();
    // A right edge beyond the margin gives a positive distance. With a client from 0 to 800, a
    // right edge at 820 gives 820 - 795 = 25.
    int dx = right > clientRight - kVisibleMargin ? right - (clientRight - kVisibleMargin) : 0;
    if (rect.x() < client.x() + kVisibleMargin) {
        // The rectangle sticks out on both sides, so it cannot be shown whole. If a point is
        // given, that point is made visible instead and the distances found so far are dropped;
        // without one the left edge wins.
        if (dx != 0 && point) {
            EnsurePointVisible(point->x(), point->y());
            return;
        }
        dx = rect.x() - (client.x() + kVisibleMargin);
    }
    int dy = bottom > clientBottom - kVisibleMargin ? bottom - (clientBottom - kVisibleMargin) : 0;
    if (rect.y() < client.y() + kVisibleMargin) {
        if (dy != 0 && point) {
            EnsurePointVisible(point->x(), point->y());
            return;
        }
        dy = rect.y() - (client.y() + kVisibleMargin);
    }
    // Read once before either bar moves, so both targets start from the same position.
    const QPoint position = GetDeviceScrollPosition();
    if (dx != 0) {
        ScrollBarTo(true, position.x() + dx);
    }
    if (dy != 0) {
        ScrollBarTo(false, position.y() + dy);
    }
}

void CQVView::EnsurePointVisible(int x, int y)
{
    const QRect client = GetClientRect();
    const int clientRight = client.x() + client.width();
    const int clientBottom = client.y() + client.height();
    int dx = 0;
    if (x > clientRight - kVisibleMargin) {
        dx = x - (clientRight - kVisibleMargin);
    } else if (x < client.x() + kVisibleMargin) {
        dx = x - (client.x() + kVisibleMargin);
    }
    int dy = 0;
    if (y > clientBottom - kVisibleMargin) {
        dy = y - (clientBottom - kVisibleMargin);
    } else if (y < client.y()) {
        dy = y - client.y();
    }
    const QPoint position = GetDeviceScrollPosition();
    if (dx != 0) {
        ScrollBarTo(true, position.x() + dx);
    }
    if (dy != 0) {
        ScrollBarTo(false, position.y() + dy);
    }
}

int CQVView::QueryScrollBar(Qt::Orientation bar, int request)
{
    // Until this view manages its scroll bars itself, the base class answers. Afterwards the
    // masked request shows or hides the bar, and only a needed bar asks for its range to be set.
    if (!m_scrollBarsManaged) {
        return QVSECPanView::QueryScrollBar(bar, request);
    }
    switch (request & kScrollBarRequestMask) {
        case kScrollBarNeeded:
            ShowScrollBarCtrl(bar, true);
            return kScrollBarSetRange;
        case kScrollBarNotNeeded:
            ShowScrollBarCtrl(bar, false);
            return 0;
        default:
            return 0;
    }
}

void CQVView::CenterOnRect(const QRect& logical, bool keepTop, bool zoomSmall)
{
    const QRect r = logical.normalized();
    // With keepTop the upper edge takes the place of the vertical middle, so the top of a tall
    // rectangle is not pushed out of the window.
    QPoint target(r.x() + r.width() / 2, keepTop ? r.y() : r.y() + r.height() / 2);
    if (zoomSmall) {
        QRect device = r;
        LogicalToDeviceRect(device);
        int side = std::max(std::abs(device.width()), std::abs(device.height()));
        // The size is measured in pixels at the present zoom. A longer side of 50 multiplies the
        // zoom by 150/50 = 3; a side of 0 is raised to 1 first, so that it can be the divisor.
        if (side < kSmallRectTarget) {
            side = std::max(side, 1);
            SetZoomMode(kZoomFree);
            SetZoomFactor(float(kSmallRectTarget) / float(side) * SECZoomView::GetZoomFactor());
            ApplyZoom(std::nullopt);
        }
    }
    // Centring comes after the zoom. The target is in logical units, so it needs no correction for
    // the new factor.
    CentreOnChartPoint(target);
    viewport()->update();
    m_pendingUpdate = QRegion(viewport()->rect());
    UpdateNow();
}

void CQVView::ScrollToBox(CQVBox* box, bool keepTop, bool zoomSmall)
{
    if (box == nullptr) {
        return;
    }
    CDRect rect;
    // With true the box gives its rectangle in the logical units that CenterOnRect takes, so no
    // scene conversion follows here. ShowElements passes false and converts afterwards.
    box->GetRect(rect, true);
    CenterOnRect(RoundRectToDevice(rect), keepTop, zoomSmall);
}

// ---- The overview window ----

void CQVView::ToggleThumbnail()
{
    if (HasOverview()) {
        HideOverview();
        return;
    }
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return;
    }
    const QRect desktop = screen->geometry();
    // Passes the right edge and the top of the screen; ShowThumbnailAt places the window to the
    // left of that edge.
    ShowThumbnailAt(desktop.x() + desktop.width(), desktop.y());
}

void CQVView::ShowThumbnailAt(int right, int top)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect desktop = screen != nullptr ? screen->geometry() : QRect(0, 0, 1024, 768);
    // A square of a quarter of the desktop's width.
    const int side = desktop.width() - desktop.width() / 4 * 3;
    // The side takes what three whole quarters leave over: for a width of 1920 it is 1920 - 1440 =
    // 480, and the square starts at 1440 when the right edge is 1920.
    const QRect square(right - side, top, side, side);
    // A square overview is the fallback when there is no scene or when a side of the page is
    // practically zero, which would spoil the division below.
    double aspect = 1.0;
    if (const CQVChart* scene = GetChart()) {
        const CDSize page = scene->GetPageExtent();
        if (page.cx > kZoomTolerance && page.cy > kZoomTolerance) {
            aspect = page.cx / page.cy;
        }
    }
    ShowOverview(square, aspect);
}

}  // namespace ywx
