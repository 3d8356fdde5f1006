#pragma once

#include <cstdint>

#include "styles/CBoxStyle.h"
#include "styles/CShadowStyle.h"
#include "util/CDRect.h"

namespace ywxl6 {
class ILSItem;
}

namespace qvplatform {
class CGraphics;
}

namespace ywx {

class CQVChart;
class CQVElement;
class CQVGroupBox;
class CQvImageStyle;
class XObj;
struct ChartDrawContext;

// Width in points of the outer and the inner line of a frame type; types outside the table
// draw a single one-point line.
void GetFrameLineWidths(int32_t frameType, int32_t& outerPoints, int32_t& innerPoints);
// Points to inches; answers the total, with the gap of a double frame.
double FrameWidthsToInches(int32_t outerPoints, int32_t innerPoints, double& outerInches,
                           double& innerInches);
double FrameThicknessOfType(int32_t frameType);
double FrameExtentOfType(int32_t frameType);
// From the inner edge of the outer line to the inner edge of the inner line; 0 when single.
double InnerFrameInsetOfType(int32_t frameType);
bool IsDoubleFrameType(int32_t frameType);
// How far the frame lines of a type reach into the box, in points, before any doubling.
int32_t FrameInsetPointsOfType(int32_t frameType);

// Which parts of a styled thing are drawn.
enum EBoxStyleParts : int32_t {
    kPartsFillAndFrame = 0,
    kPartsFillOnly = 1,
    kPartsFrameOnly = 2,
};

// The style one box-like thing is drawn and measured with: its box style and shadow joined,
// with drawing switches and the frame metrics derived from the frame type. A short-lived value,
// made right before a drawing or measuring step.
class CQVBoxStyle : public CBoxStyle, public CShadowStyle {
public:
    explicit CQVBoxStyle(CQVChart* chart = nullptr);
    CQVBoxStyle(const CQVBoxStyle&) = default;
    CQVBoxStyle& operator=(const CQVBoxStyle&) = default;
    ~CQVBoxStyle() override = default;

    // A box or group box; with groupFrame the style of the frame around its group, taken from
    // the source the layout chose, always a rectangle.
    static CQVBoxStyle ConstructForBox(const CQVGroupBox& box, bool groupFrame);
    // The chart-wide style of the chart element's model chart.
    static CQVBoxStyle ConstructFromData(CQVChart* chart);
    // Free boxes, comments, legends and titles: the model object's box style and shadow.
    static CQVBoxStyle ConstructForObject(XObj* object, CQVChart* chart);
    // The inner boxes of a multi-record box: a copy of the box style, no shadow.
    static CQVBoxStyle ConstructFromBoxStyle(const CBoxStyle& style, CQVChart* chart);
    // Labels and fields inside a box: the item's background and shadow, a rectangle.
    static CQVBoxStyle ConstructForContent(ywxl6::ILSItem* item, CQVChart* chart,
                                           CQVElement* anchor);
    // Picture items: the image style's frame and background, with an optional shadow.
    static CQVBoxStyle ConstructFromImageStyle(const CQvImageStyle& image,
                                               const CShadowStyle* shadow, CQVChart* chart);

    uint32_t GetAllFieldsMask() const override { return 0; }
    uint32_t GetUsedFieldsMask() const override { return CShadowStyle::GetUsedFieldsMask(); }

    // Derives the line widths and the thickness from the frame type. The constructors do it;
    // a caller that changes the frame type afterwards does it again when it needs them.
    void DeriveFrameMetrics();

    // Widens a box's bounds to take in its shadow as well; nothing without a shadow.
    void AddShadowToBounds(CDRect& rect) const;

    // Paints fill, the shadows that lie between fill and frame, and frame into the rectangle;
    // in the shadow pass the shadow alone. keepEmpty leaves a box without fill unfilled;
    // keepOut keeps the shadow out of the box.
    void Draw(qvplatform::CGraphics& g, ChartDrawContext* context, const CDRect& rect,
              bool keepEmpty, bool keepOut) const;
    // A box too small to see: one rectangle in the line or the background colour.
    void FillTiny(qvplatform::CGraphics& g, const CDRect& rect, bool useLineColour) const;
    const CShadowStyle* GetShadowPart() const { return this; }

    double GetFrameThickness() const { return m_frameThickness; }
    double GetOuterLineWidth() const { return m_outerLineWidth; }
    double GetInnerLineWidth() const { return m_innerLineWidth; }
    int32_t GetOuterLinePoints() const { return m_outerLinePoints; }
    int32_t GetInnerLinePoints() const { return m_innerLinePoints; }
    bool IsHairlineFrame() const { return hairline != 0; }
    CQVChart* GetOwnerChart() const { return m_chart; }

    // Drawing switches, set by callers between construction and drawing.
    uint8_t shapeAndShadow = 1;  // 0: a plain rectangle without shadow
    uint8_t fill = 1;            // 0: no background fill
    uint8_t frameOnly = 0;       // 1: no fill, and the frame even without the shape
    uint8_t hairline = 0;        // 1: frame lines one device pixel wide
    int32_t parts = kPartsFillAndFrame;
    CQVElement* backgroundAnchor = nullptr;
    uint8_t shadowWithoutFill = 0;  // 1: the shadow as if the box had a fill

private:
    CQVChart* m_chart;
    double m_frameThickness = 0.0;
    double m_outerLineWidth = 0.0;
    double m_innerLineWidth = 0.0;
    int32_t m_outerLinePoints = 0;
    int32_t m_innerLinePoints = 0;
};

}  // namespace ywx
