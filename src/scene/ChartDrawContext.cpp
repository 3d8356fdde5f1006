/*
 * Sets up the state of one drawing run and answers size questions at its scale. One of the two
 * Init methods comes first, as each resets the whole context, including the remembered device
 * point, and then fills in the scale that the size tests multiply by.
 */
#include "scene/ChartDrawContext.h"

#include <algorithm>
#include <cmath>

#include "scene/IChartDrawView.h"
#include "util/ScreenDpi.h"

namespace ywx {

namespace {

constexpr double kTooSmall = 0.1;
constexpr double kNegligible = 0.05;
constexpr double kSamePoint = 0.01;
constexpr double kTextScaleMinimum = 1e-6;

}  // namespace

void ChartDrawContext::InitFromView(IChartDrawView* v)
{
    *this = ChartDrawContext();
    view = v;
    // Without a view the context keeps its defaults.
    if (v == nullptr) {
        return;
    }
    selection = v->GetSelection();
    overview = v->GetZoomMode() == IChartDrawView::kZoomModePanOver;
    scale = v->GetZoomFactor();
    if (overview) {
        const SScreenDpi dpi = GetScreenDpi();
        const QSize client = v->GetClientSize();
        const CDSize pageSize = v->GetPageSize();
        // A client of 960 by 480 pixels at 96 dpi is 10 by 5 inches; a page of 10 by 10 then gets
        // min(1, 0.5) = 0.5. A page without size keeps the zoom factor.
        if (pageSize.cx > 0 && pageSize.cy > 0) {
            scale = std::min(client.width() / dpi.x / pageSize.cx,
                             client.height() / dpi.y / pageSize.cy);
        }
    }
    pageFrameOnly = v->ShowsPageFrameOnly();
}

void ChartDrawContext::InitFromScale(double s, CQVSelection* sel)
{
    *this = ChartDrawContext();
    selection = sel;
    scale = s;
}

bool ChartDrawContext::IsTooSmall(const CDRect& rect) const
{
    // Both sides must be small, so a long thin rectangle does not count.
    return rect.Width() * scale < kTooSmall && rect.Height() * scale < kTooSmall;
}

bool ChartDrawContext::IsNegligible(const CDPoint& point, double a, double b) const
{
    // One small coordinate is enough, while a and b must both be small.
    return a * scale < kNegligible && b * scale < kNegligible &&
           (point.x * scale < kNegligible || point.y * scale < kNegligible);
}

bool ChartDrawContext::IsSamePoint(const CDPoint& p, const CDPoint& q) const
{
    return std::fabs(p.x - q.x) * scale < kSamePoint && std::fabs(p.y - q.y) * scale < kSamePoint;
}

CDPoint ChartDrawContext::DeviceToChart(int x, int y)
{
    const QPoint device(x, y);
    // A repeat of the last point is answered without asking the view.
    if (device == lastDevicePoint) {
        return lastChartPoint;
    }
    if (view == nullptr) {
        return {};
    }
    lastChartPoint = view->DevicePointToChart(device);
    lastDevicePoint = device;
    return lastChartPoint;
}

double ChartDrawContext::EffectiveTextScale() const
{
    // Zero and negative values also give 1.0, so the result can be divided by.
    return textScale > kTextScaleMinimum ? textScale : 1.0;
}

}  // namespace ywx
