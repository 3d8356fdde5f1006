#pragma once

#include <memory>

#include "scene/CQVFreeObj.h"

namespace ywx {

class CQVFreeLineLabel;

// A free line of a chart: a straight line from one corner or edge of its drawing's rectangle to
// another, drawn with the drawing's line style and shadow, perhaps carrying a label that it owns
// and draws in the chart's label pass.
class CQVFreeObjLine : public CQVFreeObj {
public:
    // The thinnest a line counts for its bounds, inches.
    static constexpr double kMinWidth = 1.0 / 72;
    // The line handles: at the start and at the end.
    static constexpr int kHandleStart = 1;
    static constexpr int kHandleEnd = 5;

    // The direction codes of the line style: where the ends lie on the rectangle.
    enum EDirection : int {
        kTopLeftToBottomRight = 1,
        kBottomLeftToTopRight = 2,
        kAlongTop = 3,
        kAlongTopBackwards = 4,
        kDownLeft = 5,
        kUpLeft = 6,
        kBottomRightToTopLeft = 7,
        kTopRightToBottomLeft = 8,
    };

    // Makes the label of the drawing's first bound label drawing, when it has one.
    CQVFreeObjLine(XChDrawing* drawing, CQVChart* chart, bool pageObject);
    ~CQVFreeObjLine() override;
    CQVFreeObjLine(const CQVFreeObjLine&) = delete;
    CQVFreeObjLine& operator=(const CQVFreeObjLine&) = delete;

    // ---- Element ----
    bool GetSelectionMark(SelectionMark& mark) const override;
    // Within half the line's width and three device pixels of the line; a line without length
    // contains nothing.
    bool ContainsPoint(const CDPoint& point, ChartDrawContext* context) override;
    bool IsInsideRect(const CDRect& rect, ChartDrawContext* context) override;
    int HitHandle(const CDPoint& point, ChartDrawContext* context) override;
    std::unique_ptr<CElHitTestInfo> HitTest(const CDPoint& point, int mode,
                                            ChartDrawContext* context) override;
    // The line in every pass but the label pass, which draws only the label.
    void Draw(qvplatform::CGraphics& g, ChartDrawContext* context) override;
    // Among the free lines of the list only.
    CQVElement* GetPrevious() const override;
    CQVElement* GetNext() const override;

    // ---- Free object ----
    void OffsetBy(const CDPoint& delta) override;
    void Recalc() override;
    CQVLineLabel* GetLineLabel() const override;

    const CDPoint& GetStart() const { return m_start; }
    const CDPoint& GetEnd() const { return m_end; }
    double GetWidth() const { return m_width; }
    bool IsHorizontal() const { return m_horizontal; }
    bool IsVertical() const { return m_vertical; }

private:
    CDPoint m_start;
    CDPoint m_end;
    double m_width = 0.0;
    bool m_horizontal = false;
    bool m_vertical = false;
    std::unique_ptr<CQVFreeLineLabel> m_label;
};

}  // namespace ywx
