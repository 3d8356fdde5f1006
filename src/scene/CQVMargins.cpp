/*
 * Draws the page margin guides and tells which of them a point hits. Drawing and testing both read
 * the page rectangle and the printable area from the chart on each call, so no geometry is kept
 * here that could go stale. HitGuide does the geometric test; ContainsPoint and HitTest turn its
 * answer into their own results.
 */
#include "scene/CQVMargins.h"

#include <QPainter>
#include <QPen>

#include "platform/graphics/CGraphics.h"
#include "scene/CQVChart.h"
#include "scene/CQVConnectorSegment.h"

namespace ywx {

int CQVMargins::HitGuide(const CDPoint& point, ChartDrawContext* context) const
{
    if (m_chart == nullptr) {
        return kGuideNone;
    }
    CDRect page;
    m_chart->GetPageRect(page, 0);
    const CDRect area = m_chart->GetPageAreaRect(0);
    struct SGuide {
        CDPoint from;
        CDPoint to;
        int part;
    };
    // The order settles ties: at the crossing of the left and top guides the vertical one wins,
    // giving kGuideLeft.
    const SGuide guides[] = {
        {{area.left, page.bottom}, {area.left, page.top}, kGuideLeft},
        {{area.right, page.bottom}, {area.right, page.top}, kGuideRight},
        {{page.right, area.top}, {page.left, area.top}, kGuideTop},
        {{page.right, area.bottom}, {page.left, area.bottom}, kGuideBottom},
    };
    for (const SGuide& guide : guides) {
        // The guides are hit like connecting lines, with the same tolerance.
        CQVConnectorSegment segment(m_chart, guide.from, guide.to);
        if (segment.ContainsPoint(point, context)) {
            return guide.part;
        }
    }
    return kGuideNone;
}

bool CQVMargins::ContainsPoint(const CDPoint& point, ChartDrawContext* context)
{
    return HitGuide(point, context) != kGuideNone;
}

std::unique_ptr<CElHitTestInfo> CQVMargins::HitTest(const CDPoint& point, int mode,
                                                    ChartDrawContext* context)
{
    const int guide = HitGuide(point, context);
    if (guide == kGuideNone) {
        return nullptr;
    }
    // A non-zero mode takes the place of the guide code, so only mode 0 tells the caller which
    // guide was hit.
    return std::make_unique<CElHitTestInfo>(mode != 0 ? mode : guide);
}

void CQVMargins::Draw(qvplatform::CGraphics& g, ChartDrawContext* /*context*/)
{
    if (m_chart == nullptr) {
        return;
    }
    CDRect page;
    m_chart->GetPageRect(page, 0);
    const CDRect area = m_chart->GetPageAreaRect(0);
    QPen pen(QColor(0, 0, 0, 255));
    // A cosmetic pen stays one device pixel wide under any transform; otherwise width 1 would be
    // scaled with the page. Dashes count in pen widths.
    pen.setCosmetic(true);
    pen.setWidth(1);
    pen.setDashPattern({1.0, 1.0});
    qvplatform::CGraphicsStateScope state(g);
    QPainter& painter = g.Painter();
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawLine(QPointF(area.left, page.top), QPointF(area.left, page.bottom));
    painter.drawLine(QPointF(area.right, page.top), QPointF(area.right, page.bottom));
    painter.drawLine(QPointF(page.left, area.top), QPointF(page.right, area.top));
    painter.drawLine(QPointF(page.left, area.bottom), QPointF(page.right, area.bottom));
}

}  // namespace ywx
