#pragma once

#include "scene/CQVElement.h"

namespace ywx {

// The page margin guides: dotted lines along the four edges of the printable area, across
// the whole page, that the view lets the user drag. Both rectangles come from the chart's
// page geometry each time.
class CQVMargins : public CQVElement {
public:
    // Part codes of the guides.
    enum EGuide : int {
        kGuideNone = 0,
        kGuideTop = 2,
        kGuideRight = 4,
        kGuideBottom = 6,
        kGuideLeft = 8,
    };

    explicit CQVMargins(CQVChart* chart = nullptr) : CQVElement(chart) {}

    int GetKind() const override { return ekMargins; }
    // The guides never widen the chart's extent.
    CDRect& GetRect(CDRect& rect) const override
    {
        rect = CDRect();
        return rect;
    }
    bool ContainsPoint(const CDPoint& point, ChartDrawContext* context) override;
    std::unique_ptr<CElHitTestInfo> HitTest(const CDPoint& point, int mode,
                                            ChartDrawContext* context) override;
    void Draw(qvplatform::CGraphics& g, ChartDrawContext* context) override;

    void SetChart(CQVChart* chart) { m_chart = chart; }
    // The guide under the point, tested left, right, top, bottom; kGuideNone for none.
    int HitGuide(const CDPoint& point, ChartDrawContext* context) const;
};

}  // namespace ywx
