#include "scene/CQVPrintElem.h"

#include <algorithm>

#include "platform/graphics/CGraphics.h"

namespace ywx {

namespace {

constexpr double kZoomEpsilon = 1e-6;

}  // namespace

CQVPrintElem::CQVPrintElem(CQVChart* chart, const PublishingDataHolder& holder,
                           const CDRect* fixedPageRect)
    : CQVElement(chart), m_publishing(holder)
{
    if (fixedPageRect != nullptr) {
        m_fixedPageRect = *fixedPageRect;
    }
}

CQVPrintElem::~CQVPrintElem() = default;

void CQVPrintElem::GetPageRect(CDRect& rect, int /*flag*/) const
{
    if (m_fixedPageRect) {
        rect = *m_fixedPageRect;
        return;
    }
    const LayoutOptions* layout = m_pageLayout.get();
    if (layout == nullptr) {
        rect = CDRect();
        return;
    }
    const CDSize printable = layout->GetPrintableSize();
    const double left = std::max(0.0, layout->margins.left);
    const double top = std::max(0.0, layout->margins.top);
    rect = CDRect(left, top, left + printable.cx, top + printable.cy);
}

LayoutOptions* CQVPrintElem::GetLayoutOptions(bool recompute)
{
    if (recompute) {
        m_pageLayout.reset();
    }
    // Without a publishing source there is nothing to build a page layout from.
    return m_pageLayout.get();
}

LayoutOptions* CQVPrintElem::CachePageLayout(std::unique_ptr<LayoutOptions> layout)
{
    m_pageLayout = std::move(layout);
    return m_pageLayout.get();
}

CDRect CQVPrintElem::MapRectToOutput(const qvplatform::CGraphics& g, const CDRect& pageRect) const
{
    const QTransform world = g.GetTransform();
    const QPointF tl = world.map(QPointF(pageRect.left, pageRect.top));
    const QPointF br = world.map(QPointF(pageRect.right, pageRect.bottom));
    double scale = g.GetPageScale();
    if (m_outputZoom > kZoomEpsilon) {
        scale /= m_outputZoom;
    }
    return {tl.x() * scale, tl.y() * scale, br.x() * scale, br.y() * scale};
}

}  // namespace ywx
