/*
 * Checks how ShadowOffset turns a shadow's offsets and direction into a signed point: offsets
 * shorter than 1/72 are raised to it, but zero stays zero.
 */
#include <gtest/gtest.h>

#include "styles/ShadowOffset.h"

using namespace ywx;

TEST(ShadowOffset, RaisesShortOffsetsAndSignsByDirection)
{
    CShadowStyle s(CShadowStyle::kAllFieldsMask);
    // 0.005 lies under 1/72 (about 0.0139) and is raised; 0.1 is kept.
    s.offsetX = 0.005;
    s.offsetY = 0.1;
    s.direction = CShadowStyle::kDirectionBothNegated;
    const CDPoint p = ShadowOffset(s);
    EXPECT_DOUBLE_EQ(p.x, -1.0 / 72);
    EXPECT_DOUBLE_EQ(p.y, -0.1);

    struct Case {
        int direction;
        double x, y;
    };
    // Direction 9 is outside 0 to 3 and behaves like 0.
    const Case cases[] = {
        {0, 0.2, 0.1}, {1, -0.2, 0.1}, {2, -0.2, -0.1}, {3, 0.2, -0.1}, {9, 0.2, 0.1}};
    s.offsetX = -0.2;  // magnitudes count, whatever their sign
    for (const Case& c : cases) {
        s.direction = c.direction;
        EXPECT_EQ(ShadowOffset(s), CDPoint(c.x, c.y)) << c.direction;
    }

    s.offsetX = 0;
    s.offsetY = 0;
    for (int direction = 0; direction < 4; ++direction) {
        s.direction = direction;
        const CDPoint zero = ShadowOffset(s);
        // Magnitudes are added so that a positive x and a negative y cannot cancel out.
        EXPECT_EQ(std::fabs(zero.x) + std::fabs(zero.y), 0.0);
    }
}
