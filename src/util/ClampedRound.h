#pragma once

#include <QRect>
#include <algorithm>
#include <cmath>

#include "util/CDRect.h"

namespace ywx {

// Whole units as coordinates are rounded (half up), for values that may be out of range: a
// value that is not finite counts as 0 and the result stays within ±1e9, so that a damaged
// size or an extreme zoom never overflows an int.
inline int RoundClamped(double v)
{
    if (!std::isfinite(v)) {
        return 0;
    }
    constexpr double kLimit = 1e9;
    return static_cast<int>(std::trunc(std::clamp(v, -kLimit, kLimit) + 0.5));
}

// The rectangle with each edge rounded as above.
inline QRect RoundRectClamped(const CDRect& r)
{
    const int left = RoundClamped(r.left);
    const int top = RoundClamped(r.top);
    return QRect(left, top, RoundClamped(r.right) - left, RoundClamped(r.bottom) - top);
}

}  // namespace ywx
