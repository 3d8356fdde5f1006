#pragma once

#include "scene/CQVFreeObjBox.h"

namespace ywx {

class CQVAuxLine;
class CQVFreeObjLine;

// A short text written on a line: a free box sized by its text and centred on a point that the
// label finds on its line. This class labels the connecting line into the box of the position
// its drawing is bound to; the chart keeps these in its line-label list. The labels of free
// lines and auxiliary lines build on it and belong to their line.
class CQVLineLabel : public CQVFreeObjBox {
public:
    // Inches: the content of a label without text, and the least content of one with text.
    static constexpr double kEmptyWidth = 0.2;
    static constexpr double kEmptyHeight = 0.1;
    static constexpr double kMinWidth = 0.1;
    static constexpr double kMinHeight = 0.05;
    // The preferred room between a label and the end of its segment, inches.
    static constexpr double kEndGap = 7.0 / 72;

    // An element without a drawing, for the kinds that make their drawing later.
    explicit CQVLineLabel(CQVChart* chart) : CQVFreeObjBox(chart) {}
    CQVLineLabel(XChDrawing* drawing, CQVChart* chart);

    // ---- Element ----
    int GetKind() const override { return ekLineLabel; }
    // Nothing while the line the label sits on is hidden.
    void Draw(qvplatform::CGraphics& g, ChartDrawContext* context) override;
    // The mode as the part, the text for mode 0; no geometric test.
    std::unique_ptr<CElHitTestInfo> HitTest(const CDPoint& point, int mode,
                                            ChartDrawContext* context) override;

    // ---- Free object ----
    bool FollowsPageScale() const override { return false; }
    // The move that brings the label's centre onto its point on the connecting line into the
    // bound box; it also finds whether that line is hidden.
    CDPoint GetAnchorOrigin() const override;
    // Measures the label and, unless placement is suppressed, moves it onto its line.
    void Recalc() override;

    // ---- Line label ----
    // The content, outer and bounds rectangles from the text, centred on (0, 0).
    virtual void Measure();
    // The line the label belongs to; null for the label of a connecting line.
    virtual CQVElement* GetOwnerLine() const { return nullptr; }
    // A hidden label is not drawn and keeps no line out of its area.
    virtual bool IsHidden() const { return m_hidden; }

    // The label's centre on the straight segment a-b: near b, half the label's extent along the
    // segment and a gap back from it; the gap shrinks on a short segment, and a segment no
    // longer than the label gets the label at its middle.
    CDPoint& PlaceOnSegment(CDPoint& out, const CDPoint& a, const CDPoint& b) const;

protected:
    // Found again whenever the label is placed on its connecting line.
    mutable bool m_hidden = false;
};

// The label of a free line: it follows the line's anchors, print scale and keyboard order.
class CQVFreeLineLabel final : public CQVLineLabel {
public:
    CQVFreeLineLabel(XChDrawing* drawing, CQVFreeObjLine* owner, CQVChart* chart);

    CQVElement* GetPrevious() const override;
    CQVElement* GetNext() const override;
    bool FollowsPageScale() const override { return true; }
    int GetHorizontalAnchor() const override;
    int GetVerticalAnchor() const override;
    // On a straight line the segment rule; on a diagonal two thirds of the way to the end.
    CDPoint GetAnchorOrigin() const override;
    CQVElement* GetOwnerLine() const override;

private:
    CQVFreeObjLine* m_owner;
};

// The label of an auxiliary line: it sits on the last straight run of the line's route.
class CQVAuxLineLabel final : public CQVLineLabel {
public:
    CQVAuxLineLabel(XChDrawing* drawing, CQVAuxLine* owner, CQVChart* chart);

    CQVElement* GetPrevious() const override;
    CQVElement* GetNext() const override;
    CDPoint GetAnchorOrigin() const override;
    CQVElement* GetOwnerLine() const override;

private:
    CQVAuxLine* m_owner;
};

}  // namespace ywx
