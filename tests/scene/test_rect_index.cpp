#include <gtest/gtest.h>

#include <QRect>
#include <vector>

#include "scene/RectIndex.h"

using namespace ywx;

TEST(RectIndex, FindsNearbyRectanglesInOrderAndFollowsTheList)
{
    CRectIndex index(1.0);
    std::vector<CDRect> rects{{0, 0, 0.5, 0.5},
                              {10, 10, 11, 11},
                              {0.2, 0.2, 3, 0.4},
                              {-1000, -1000, 1000, 1000},
                              {2, 2, 1, 1}};
    index.Sync(rects);
    std::vector<int> found;
    index.Query(0.1, 0.1, 0.3, 0.3, found);
    EXPECT_EQ(found, (std::vector<int>{0, 2, 3}));
    index.Query(1.5, 1.5, 1.6, 1.6, found);  // an unnormalised rectangle is found too
    EXPECT_EQ(found, (std::vector<int>{3, 4}));

    // Appended rectangles join; a shorter list is indexed again.
    rects.push_back({10.5, 10.5, 10.6, 10.6});
    index.Sync(rects);
    index.Query(10.2, 10.2, 10.7, 10.7, found);
    EXPECT_EQ(found, (std::vector<int>{1, 3, 5}));
    rects.resize(1);
    index.Sync(rects);
    index.Query(10.2, 10.2, 10.7, 10.7, found);
    EXPECT_TRUE(found.empty());

    // An area the grid cannot hold asks every rectangle.
    index.Query(-1e300, 0, 1e300, 1, found);
    EXPECT_EQ(found, (std::vector<int>{0}));

    CRectIndex pixels(128);
    pixels.Sync(std::vector<QRect>{QRect(0, 0, 10, 10), QRect(500, 500, 10, 10)});
    pixels.Query(505, 505, 506, 506, found);
    EXPECT_EQ(found, (std::vector<int>{1}));
}
