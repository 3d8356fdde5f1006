#pragma once

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "styles/CChartStyle.h"
#include "util/CDRect.h"

namespace ywx {

class CShadowStyle;
class CQVGroupBox;
class XChDrawing;
class XDataUnknown;

// Whether two rectangles overlap with a positive area; rectangles that only touch do not.
inline bool RectsOverlap(const CDRect& a, const CDRect& b)
{
    return b.right > a.left && a.right > b.left && a.top < b.bottom && a.bottom > b.top;
}

// The overlap of two rectangles with a positive area into result; rectangles that only touch
// do not overlap and leave result unchanged.
bool IntersectRects(CDRect& result, const CDRect& a, const CDRect& b);

// Grows a rectangle by the extent of its shadow, or shrinks one that includes it; false, with
// the rectangle unchanged, when there is no shadow.
bool ExtendRectByShadow(CDRect& rect, const CShadowStyle& shadow);
bool ShrinkRectByShadow(CDRect& rect, const CShadowStyle& shadow);

// The offset pair of an object's position layout; (0, 0) without an object.
std::pair<double, double> GetPosLayoutPair(XDataUnknown* object);

// Whether a drawing's type is one that carries text.
bool DrawingHasText(XChDrawing* drawing);

// The platform always counts as the NT family.
inline bool IsWindowsNT()
{
    return true;
}

// A line rectangle drawn over others, with its two colours.
struct COverlappedRect {
    CDRect rect;
    uint32_t color1 = 0;
    uint32_t color2 = 0;
};

// A mark's place in the order of all marks of a chart: its line, then the kind of line it lies
// on (a connecting line before an earlier auxiliary line), then its place among those.
struct SOverlapOrder {
    uint32_t line = 0;
    uint32_t group = 0;
    uint64_t first = 0;
    uint32_t second = 0;
};

// Work records of the page geometry: four values and a list.
struct CPageRects {
    double values[4] = {0, 0, 0, 0};
    std::vector<CDRect> rects;
};
struct COverlappedRects {
    double values[4] = {0, 0, 0, 0};
    std::vector<COverlappedRect> rects;
};

// A chart style with per-group values that the layout optimisation keeps.
class CExtChartStyle : public CChartStyle {
public:
    CExtChartStyle() : CChartStyle(0) {}

    std::unordered_map<const CQVGroupBox*, int> groupValues;
};

}  // namespace ywx
