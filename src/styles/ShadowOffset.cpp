/*
 * Turns a shadow's stored offsets into lengths without sign, then lets the direction alone decide
 * the signs.
 */
#include "styles/ShadowOffset.h"

#include <cmath>

namespace ywx {

namespace {

constexpr double kZeroOffset = 1e-6;
constexpr double kOnePoint = 1.0 / 72.0;

double AtLeastOnePoint(double v)
{
    // The stored sign is dropped: -0.005 becomes 1/72, about 0.0139, and -0.05 becomes 0.05. A
    // magnitude up to 1e-6 counts as zero and is not lengthened.
    const double magnitude = std::fabs(v);
    return magnitude > kZeroOffset && magnitude < kOnePoint ? kOnePoint : magnitude;
}

}  // namespace

CDPoint ShadowOffset(const CShadowStyle& shadow)
{
    const double x = AtLeastOnePoint(shadow.offsetX);
    const double y = AtLeastOnePoint(shadow.offsetY);
    switch (shadow.direction) {
        case CShadowStyle::kDirectionXNegated:
            return {-x, y};
        case CShadowStyle::kDirectionBothNegated:
            return {-x, -y};
        case CShadowStyle::kDirectionYNegated:
            return {x, -y};
        default:
            return {x, y};
    }
}

}  // namespace ywx
