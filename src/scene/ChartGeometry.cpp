/*
 * Rectangle arithmetic for chart elements, overlap and growth or reduction by a shadow, together
 * with two small queries on chart objects that accept null. Both shadow functions take their
 * displacement from ShadowOffset and sort the style's kind into the same three groups, so a kind
 * moved to another group changes both. No state is kept between calls: rectangles are changed in
 * place, and the returned flag tells whether there was an overlap or a shadow.
 */
#include "scene/ChartGeometry.h"

#include <algorithm>
#include <cmath>

#include "core/XDataUnknown.h"
#include "entities/XChDrawing.h"
#include "styles/CPosLayout.h"
#include "styles/CShadowStyle.h"
#include "styles/EXProperty.h"
#include "styles/ShadowOffset.h"
#include "styles/XPropT.h"

namespace ywx {

namespace {

// Shadow kinds that shift the whole shape.
bool ShiftsWhole(int kind)
{
    return kind == CShadowStyle::kShadowDrop || kind == CShadowStyle::kShadowCont ||
           kind == CShadowStyle::kShadowLine || kind == 10;
}

bool SurroundsWhole(int kind)
{
    return kind >= CShadowStyle::kShadowRLine && kind <= CShadowStyle::kShadowSunken;
}

// Drawing types that carry text.
constexpr int32_t kTextDrawingTypes[] = {3, 4, 5, 8};

}  // namespace

bool IntersectRects(CDRect& result, const CDRect& a, const CDRect& b)
{
    // Testing first guarantees that the rectangle built below has positive width and height: spans
    // 0 to 2 and 1 to 3 give 1 to 2, while 0 to 1 and 1 to 2 stop here.
    if (!RectsOverlap(a, b)) {
        return false;
    }
    result.SetRect(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                   std::min(a.bottom, b.bottom));
    return true;
}

bool ExtendRectByShadow(CDRect& rect, const CShadowStyle& shadow)
{
    const int kind = shadow.style;
    if (kind == CShadowStyle::kShadowNone) {
        return false;
    }
    const CDPoint d = ShadowOffset(shadow);
    if (ShiftsWhole(kind)) {
        rect.Offset(d.x, d.y);
    } else if (kind == CShadowStyle::kShadowDiff || kind == CShadowStyle::kShadowPoint) {
        if (kind == CShadowStyle::kShadowPoint) {
            rect.left -= std::fabs(d.x);
            rect.right += std::fabs(d.x);
        }
        // Only the side the shadow falls on moves: an offset of -0.1 raises the top by 0.1 and
        // leaves the bottom, +0.1 lowers the bottom alone.
        rect.top += std::min(d.y, 0.0);
        rect.bottom += std::max(d.y, 0.0);
    } else if (SurroundsWhole(kind)) {
        rect.Inflate(std::fabs(d.x), std::fabs(d.y));
    }
    return true;
}

bool ShrinkRectByShadow(CDRect& rect, const CShadowStyle& shadow)
{
    const int kind = shadow.style;
    if (kind == CShadowStyle::kShadowNone) {
        return false;
    }
    const CDPoint d = ShadowOffset(shadow);
    if (ShiftsWhole(kind)) {
        // The size is taken before any edge moves, since right and bottom are rebuilt from it.
        // With a width of 2 and an offset of -0.1, left moves in by 0.1 and right stays put; with
        // +0.1, left stays and right moves in.
        const double width = rect.Width() - std::fabs(d.x);
        const double height = rect.Height() - std::fabs(d.y);
        if (d.x < 0) {
            rect.left += std::fabs(d.x);
        }
        if (d.y < 0) {
            rect.top += std::fabs(d.y);
        }
        rect.right = rect.left + width;
        rect.bottom = rect.top + height;
    } else if (kind == CShadowStyle::kShadowDiff || kind == CShadowStyle::kShadowPoint) {
        if (kind == CShadowStyle::kShadowPoint) {
            rect.left += std::fabs(d.x);
            rect.right -= std::fabs(d.x);
        }
        if (d.y > 0) {
            rect.bottom -= d.y;
        } else {
            rect.top += std::fabs(d.y);
        }
    } else if (SurroundsWhole(kind)) {
        rect.Inflate(-std::fabs(d.x), -std::fabs(d.y));
    }
    return true;
}

std::pair<double, double> GetPosLayoutPair(XDataUnknown* object)
{
    // The offset read together with its companion switch.
    constexpr uint32_t kOffsetFieldsMask = CPosLayout::kMaskOffset | CPosLayout::kMaskFlag100000;
    if (object == nullptr) {
        return {0.0, 0.0};
    }
    // The mask limits the request to these two fields, so no other member of the layout should be
    // relied on here.
    XPropAuto<CPropT<CPosLayout, kPropPositionLayout>> layout(kOffsetFieldsMask);
    object->GetStyle(layout, 0);
    return {layout.offset.first, layout.offset.second};
}

bool DrawingHasText(XChDrawing* drawing)
{
    if (drawing == nullptr) {
        return false;
    }
    const int32_t type = drawing->GetDrawingType();
    return std::find(std::begin(kTextDrawingTypes), std::end(kTextDrawingTypes), type) !=
           std::end(kTextDrawingTypes);
}

}  // namespace ywx
