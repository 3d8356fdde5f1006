#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace nsLayout {

// The tree layout computes in whole units of 1/144 inch. Coordinates are kept within +-2^30
// units; sums and differences are 64-bit, so no packing of many branches can overflow.
using LUnit = int64_t;

constexpr LUnit kUnitsPerInch = 144;
constexpr LUnit kUnitLimit = LUnit{1} << 30;

// Inches to units, half up. NaN counts as 0 and values beyond the limit saturate, so a damaged
// style value can only make a branch large, never wrap.
// Every box converts a few dozen values per run, so the floor is taken by truncation and a
// correction rather than by a library call.
inline LUnit RoundTimes144(double inches)
{
    const double units = inches * double(kUnitsPerInch) + 0.5;
    if (std::isnan(units)) {
        return 0;
    }
    if (units >= double(kUnitLimit)) {
        return kUnitLimit;
    }
    if (units < double(1 - kUnitLimit)) {  // floors to -kUnitLimit or below
        return -kUnitLimit;
    }
    const LUnit truncated = static_cast<LUnit>(units);
    return double(truncated) > units ? truncated - 1 : truncated;
}

inline double DivideBy144(LUnit units)
{
    return double(units) / double(kUnitsPerInch);
}

// Halving that rounds towards minus infinity, so that mirrored frames give mirrored results.
constexpr LUnit FloorHalf(LUnit v)
{
    return v >= 0 ? v / 2 : -((-v + 1) / 2);
}

struct CPoint {
    LUnit x = 0;
    LUnit y = 0;

    friend constexpr bool operator==(const CPoint&, const CPoint&) = default;
};

// A rectangle in layout units: left, top, right, bottom.
struct CRect {
    LUnit left = 0;
    LUnit top = 0;
    LUnit right = 0;
    LUnit bottom = 0;

    constexpr LUnit Width() const { return right - left; }
    constexpr LUnit Height() const { return bottom - top; }
    constexpr LUnit CenterX() const { return FloorHalf(left + right); }
    constexpr LUnit CenterY() const { return FloorHalf(top + bottom); }
    void Offset(LUnit dx, LUnit dy)
    {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
    }
    void Union(const CRect& r)
    {
        left = std::min(left, r.left);
        top = std::min(top, r.top);
        right = std::max(right, r.right);
        bottom = std::max(bottom, r.bottom);
    }

    friend constexpr bool operator==(const CRect&, const CRect&) = default;
};

}  // namespace nsLayout
