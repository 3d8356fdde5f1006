/*
 * Checks the rounding, comparison and arithmetic of CDPoint and CDRect with small numbers.
 */
#include <gtest/gtest.h>

#include "util/CDPoint.h"
#include "util/CDRect.h"

using namespace ywx;

TEST(Geometry, RoundingAddsHalfAndTruncates)
{
    // Truncation goes toward zero: 1.49 + 0.5 gives 1, and -1.5 + 0.5 gives -1. Below, -1.7 + 0.5
    // is -1.2 and becomes -1, not the nearer -2.
    const RECT r = CDRect(0.5, -0.5, 1.49, -1.5).ToRect();
    EXPECT_EQ(r, (RECT{1, 0, 1, -1}));
    EXPECT_EQ(CDPoint(-1.7, 2.5).ToPoint(), QPoint(-1, 3));
    EXPECT_EQ(CDRect::FromRect(RECT{1, 2, 3, 4}), CDRect(1, 2, 3, 4));
}

TEST(Geometry, NullEqualityAndHalfOpenContainment)
{
    EXPECT_TRUE(CDRect().IsNull());
    EXPECT_TRUE(CDRect(1e-7, 0, 0, 0).IsNull());
    EXPECT_FALSE(CDRect(1e-5, 0, 0, 0).IsNull());
    // Edges that differ by 1e-7 count as equal, while 2e-6 is a difference.
    EXPECT_FALSE(CDRect(0, 0, 1, 1) != CDRect(1e-7, 0, 1, 1 - 1e-7));
    EXPECT_TRUE(CDRect(0, 0, 1, 1) != CDRect(2e-6, 0, 1, 1));

    const CDRect r(0, 0, 2, 1);
    EXPECT_TRUE(r.PtInRect(0, 0));
    EXPECT_FALSE(r.PtInRect(2, 0.5));  // right edge
    EXPECT_FALSE(r.PtInRect(1, 1));    // bottom edge
}

TEST(Geometry, RectangleOperations)
{
    CDRect r;
    r.SetOriginSize(1, 2, 3, 4);
    EXPECT_EQ(r, CDRect(1, 2, 4, 6));
    EXPECT_DOUBLE_EQ(r.Width(), 3);
    EXPECT_EQ(r.Center(), CDPoint(2.5, 4));

    r.Inflate(1, 0.5);
    EXPECT_EQ(r, CDRect(0, 1.5, 5, 6.5));
    r.OffsetBack(1, 0.5);
    EXPECT_EQ(r, CDRect(1, 2, 4, 6));
    // Each side has its own amount: left goes to 0 and bottom to 8 before the offset.
    r.InflateRect(1, 0, 0, 2);
    r.Offset(1, -2);
    EXPECT_EQ(r, CDRect(1, 0, 5, 6));

    CDRect reversed(3, 4, 1, 2);
    reversed.Normalize();
    EXPECT_EQ(reversed, CDRect(1, 2, 3, 4));

    CDRect u(1, 1, 2, 2);
    u.UnionWith(u);
    EXPECT_EQ(u, CDRect(1, 1, 2, 2));
    // A null rectangle is not skipped but pulls the union to the origin.
    u.UnionWith(CDRect());
    EXPECT_EQ(u, CDRect(0, 0, 2, 2));

    EXPECT_EQ(CDPoint(1, 2).Add(1, 1), CDPoint(2, 3));
    EXPECT_EQ(CDPoint(1, 2).Subtract(1, 1), CDPoint(0, 1));
    EXPECT_EQ(CDPoint(1, -2).Negated(), CDPoint(-1, 2));
}
