/*
 * Collects a box's background, frame and shadow into one style and converts frame types into line
 * widths. The free functions read the widths in points from a table and turn them into inches. The
 * Construct functions start from a default style, fill its box and shadow parts from a position, a
 * data object, a legend item or an image style, apply the overrides of their case and finish with
 * DeriveFrameMetrics. That last call matters because the style keeps the line widths and thickness
 * as copies derived from frameStyle.
 */
#include "boxes/style/CQVBoxStyle.h"

#include <iterator>

#include "boxes/CQVBox.h"
#include "core/CDataUnknown.h"
#include "core/TypedLookups.h"
#include "model/XChPosition.h"
#include "model/XChart.h"
#include "scene/CQVChart.h"
#include "scene/ChartGeometry.h"
#include "styles/CQvImageStyle.h"
#include "styles/EXProperty.h"
#include "styles/ILSItem.h"

namespace ywx {

namespace {

constexpr double kPointsPerInch = 72.0;
// The gap between the two lines of a double frame, in points.
constexpr int32_t kDoubleFrameGapPoints = 2;

// Widths in whole points; inner is 0 for a frame with a single line.
struct SFrameWidths {
    int32_t outer;
    int32_t inner;
};

// Outer and inner line points of frame types 0 to 12.
constexpr SFrameWidths kFrameWidths[] = {
    {0, 0}, {0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {1, 1},
    {1, 2}, {1, 3}, {1, 4}, {2, 1}, {3, 1}, {4, 1},
};
// This count also guards the reads from kFrameInsetPoints below, so both tables must keep the same
// length.
constexpr int32_t kFrameTypeCount = static_cast<int32_t>(std::size(kFrameWidths));

// How far the lines of frame types 0 to 12 reach into the box, in points.
constexpr int32_t kFrameInsetPoints[] = {0, 0, 1, 2, 3, 4, 4, 5, 6, 7, 5, 6, 7};

}  // namespace

// An unknown type falls back to a single line of 1 point, so callers get usable widths without
// checking the type.
void GetFrameLineWidths(int32_t frameType, int32_t& outerPoints, int32_t& innerPoints)
{
    if (frameType < 0 || frameType >= kFrameTypeCount) {
        outerPoints = 1;
        innerPoints = 0;
        return;
    }
    outerPoints = kFrameWidths[frameType].outer;
    innerPoints = kFrameWidths[frameType].inner;
}

double FrameWidthsToInches(int32_t outerPoints, int32_t innerPoints, double& outerInches,
                           double& innerInches)
{
    outerInches = outerPoints / kPointsPerInch;
    innerInches = innerPoints / kPointsPerInch;
    double total = outerInches + innerInches;
    // The gap exists only between two lines. Type 7 has lines of 1 and 2 points, so its total is 1
    // + 2 + 2 = 5 points, or 0.069 inch.
    if (innerPoints != 0) {
        total += kDoubleFrameGapPoints / kPointsPerInch;
    }
    return total;
}

double FrameThicknessOfType(int32_t frameType)
{
    int32_t outer = 0;
    int32_t inner = 0;
    GetFrameLineWidths(frameType, outer, inner);
    double outerInches = 0;
    double innerInches = 0;
    return FrameWidthsToInches(outer, inner, outerInches, innerInches);
}

// Counts the inner line and the gap twice, unlike FrameThicknessOfType: type 7 gives 1 + (2 + 2) *
// 2 = 9 points, or 0.125 inch, while a single line gives just its own width.
double FrameExtentOfType(int32_t frameType)
{
    int32_t outer = 0;
    int32_t inner = 0;
    GetFrameLineWidths(frameType, outer, inner);
    double extent = outer / kPointsPerInch;
    if (inner > 0) {
        extent += (inner + kDoubleFrameGapPoints) * 2 / kPointsPerInch;
    }
    return extent;
}

double InnerFrameInsetOfType(int32_t frameType)
{
    int32_t outer = 0;
    int32_t inner = 0;
    GetFrameLineWidths(frameType, outer, inner);
    // For type 7 this is 2 + 2 = 4 points, or 0.056 inch; the outer line is not part of it.
    return inner <= 0 ? 0.0 : (inner + kDoubleFrameGapPoints) / kPointsPerInch;
}

bool IsDoubleFrameType(int32_t frameType)
{
    // Works by order: in the width table the types with an inner line come after all the single
    // ones.
    return frameType >= CBoxStyle::kFrameSingleSingle;
}

int32_t FrameInsetPointsOfType(int32_t frameType)
{
    if (frameType < 0 || frameType >= kFrameTypeCount) {
        return 0;
    }
    // The table entry equals the lines plus the gap of a double frame: type 10 has 2 + 1 + 2 = 5
    // points.
    return kFrameInsetPoints[frameType];
}

CQVBoxStyle::CQVBoxStyle(CQVChart* chart) : CBoxStyle(0), CShadowStyle(0), m_chart(chart)
{
    DeriveFrameMetrics();
}

// Must run again after any change to frameStyle, or the stored widths and thickness still describe
// the previous frame.
void CQVBoxStyle::DeriveFrameMetrics()
{
    GetFrameLineWidths(frameStyle, m_outerLinePoints, m_innerLinePoints);
    m_frameThickness = FrameWidthsToInches(m_outerLinePoints, m_innerLinePoints, m_outerLineWidth,
                                           m_innerLineWidth);
}

void CQVBoxStyle::AddShadowToBounds(CDRect& rect) const
{
    if (style == kShadowNone) {
        return;
    }
    // The shadow may be shifted clear of the box; the bounds keep both.
    CDRect shadow = rect;
    // When the call reports false, rect stays as it was.
    if (ExtendRectByShadow(shadow, *this)) {
        rect.UnionWith(shadow);
    }
}

// Without a position the result is the default style. A group frame may borrow its look from the
// parent or from the first child that is not a group; if that one has no position, the box's own
// is used.
CQVBoxStyle CQVBoxStyle::ConstructForBox(const CQVGroupBox& box, bool groupFrame)
{
    CQVBoxStyle result(box.GetChart());
    XChPosition* source = box.GetPosition();
    if (!source) {
        return result;
    }
    const bool inherited = box.GetChart() != nullptr;
    CBoxStyle& boxPart = result;
    CShadowStyle& shadowPart = result;
    if (groupFrame) {
        if (box.GetGroupFrameSource() == kGroupFrameParent) {
            auto* parent = dynamic_cast<const CQVBox*>(box.GetParent());
            if (parent && parent->GetPosition()) {
                source = parent->GetPosition();
            }
        } else if (box.GetGroupFrameSource() == kGroupFrameFirstChild) {
            for (const CQVGroupBox* child : box.GetChildren()) {
                if (!child->IsGroup() && child->GetPosition()) {
                    source = child->GetPosition();
                    break;
                }
            }
        }
        shadowPart.mask = CShadowStyle::kAllFieldsMask;
        if (!source->GetBoxShadow(shadowPart, inherited)) {
            // A zero mask marks no field as set, undoing the full mask that was the request for
            // every field.
            shadowPart.mask = 0;
        }
        boxPart.mask = CBoxStyle::kAllFieldsMask;
        if (!source->GetBoxStyle(boxPart, inherited)) {
            boxPart.mask = 0;
        }
        // Group frames are always rectangles.
        result.shape = kShapeRect;
    } else {
        boxPart.mask = CBoxStyle::kAllFieldsMask;
        if (!source->GetBoxStyle(boxPart, inherited)) {
            boxPart.mask = 0;
        }
        shadowPart.mask = CShadowStyle::kAllFieldsMask;
        if (!source->GetBoxShadow(shadowPart, inherited)) {
            shadowPart.mask = 0;
        }
        // These overrides come after the styles are read, since reading would replace them: link
        // mode 0 drops the frame, and without the layout flag the box is a plain rectangle that
        // casts no shadow.
        if (box.GetLinkMode() == 0) {
            result.frameStyle = kFrameNone;
        }
        if (!(box.GetLayoutFlags() & kLayoutShapeSwitch)) {
            result.shape = kShapeRect;
            result.CShadowStyle::style = kShadowNone;
        }
    }
    // Last, because frameStyle may have been replaced just above.
    result.DeriveFrameMetrics();
    return result;
}

CQVBoxStyle CQVBoxStyle::ConstructFromData(CQVChart* chart)
{
    XChart* model = chart ? chart->GetModelChart() : nullptr;
    // A null chart gives a null object, for which ConstructForObject returns the default style.
    return ConstructForObject(model, chart);
}

CQVBoxStyle CQVBoxStyle::ConstructForObject(XObj* object, CQVChart* chart)
{
    CQVBoxStyle result(chart);
    CDataUnknown* data = object ? object->AsDataObject() : nullptr;
    if (!data) {
        return result;
    }
    CBoxStyle& boxPart = result;
    CShadowStyle& shadowPart = result;
    boxPart.mask = CBoxStyle::kAllFieldsMask;
    GetTypedStyle(*data, boxPart, kPropBoxStyle, 1);
    shadowPart.mask = CShadowStyle::kAllFieldsMask;
    GetTypedStyle(*data, shadowPart, kPropBoxShadow, 1);
    result.DeriveFrameMetrics();
    return result;
}

CQVBoxStyle CQVBoxStyle::ConstructFromBoxStyle(const CBoxStyle& style, CQVChart* chart)
{
    CQVBoxStyle result(chart);
    // Copies the box part alone; the shadow part stays as the constructor left it.
    static_cast<CBoxStyle&>(result).CopyFrom(style);
    result.DeriveFrameMetrics();
    return result;
}

CQVBoxStyle CQVBoxStyle::ConstructForContent(ywxl6::ILSItem* item, CQVChart* chart,
                                             CQVElement* anchor)
{
    CQVBoxStyle result(chart);
    result.backgroundAnchor = anchor;
    if (item) {
        // The mask bit is added only when the item supplies a background, so a missing one is not
        // taken for a set value.
        if (item->GetBackground(result.background)) {
            result.CBoxStyle::mask |= CBoxStyle::kMaskBackground;
        }
        CShadowStyle& shadowPart = result;
        shadowPart.mask = CShadowStyle::kAllFieldsMask;
        item->GetBoxShadow(shadowPart);
        result.shape = kShapeRect;
    }
    result.DeriveFrameMetrics();
    return result;
}

CQVBoxStyle CQVBoxStyle::ConstructFromImageStyle(const CQvImageStyle& image,
                                                 const CShadowStyle* shadow, CQVChart* chart)
{
    CQVBoxStyle result(chart);
    if (shadow) {
        static_cast<CShadowStyle&>(result).CopyFrom(*shadow);
    } else {
        // Records the absence of a shadow as a value that was set, with the mask naming just that
        // field.
        result.CShadowStyle::mask = CShadowStyle::kMaskStyle;
        result.CShadowStyle::style = kShadowNone;
    }
    result.shape = kShapeRect;
    result.background = image.background;
    result.frameStyle = image.frameStyle;
    result.lineColor = image.lineColor;
    result.lineStyle = image.lineStyle;
    // Assigning the fields directly leaves the mask alone, so their bits are added by hand; bits
    // already set are kept.
    result.CBoxStyle::mask |= CBoxStyle::kMaskShape | CBoxStyle::kMaskBackground |
                              CBoxStyle::kMaskFrameStyle | CBoxStyle::kMaskLineColor |
                              CBoxStyle::kMaskLineStyle;
    result.DeriveFrameMetrics();
    return result;
}

}  // namespace ywx
