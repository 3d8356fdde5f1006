#pragma once

#include "scene/CQVTitle.h"

namespace ywx {

// One of the six header and footer texts of a chart page; its position (1 to 6: top left,
// centre, right, then bottom left, centre, right) is its place in the cycle that starts at the
// title.
class CQVHeader : public CQVTitle {
public:
    // Part codes of the side boundaries a header answers.
    enum EBoundary : int {
        kHitRightBoundary = 4,
        kHitLeftBoundary = 8,
    };

    explicit CQVHeader(CQVChart* chart = nullptr) : CQVTitle(chart) {}

    int GetKind() const override { return ekHeader; }
    // The body, or for the left (right) positions a point on the right (left) edge of the
    // layout rectangle: that boundary.
    std::unique_ptr<CElHitTestInfo> HitTest(const CDPoint& point, int mode,
                                            ChartDrawContext* context) override;
    void SetHeight(double width, double height) override
    {
        m_width = width;
        CQVTitle::SetHeight(width, height);
    }
    // A header's text goes in its override rectangle, set or not.
    void GetTextRect(CDRect& rect) const override { rect = GetPrintRect(); }
    // The title's rectangle, given some width when it has none.
    void GetTextRect(CDRect& rect, bool useRect) const override;
    int GetIndex() const override { return m_position; }

    void SetIndex(int position) { m_position = position; }
    // The element's width as measured.
    double GetWidth() const { return m_width; }

private:
    double m_width = 0.0;
    int m_position = 1;
};

}  // namespace ywx
