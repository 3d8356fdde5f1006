#include <gtest/gtest.h>

#include "util/ScreenDpi.h"

namespace {

// Without a GUI application there is no screen: the resolution is 96 by 96, and it stays what the
// first call read.
TEST(ScreenDpi, DefaultsWithoutScreenAndIsCached)
{
    const ywx::SScreenDpi first = ywx::GetScreenDpi();
    EXPECT_DOUBLE_EQ(first.x, 96.0);
    EXPECT_DOUBLE_EQ(first.y, 96.0);
    EXPECT_DOUBLE_EQ(ywx::GetFivePixelsInInches(), 5.0 / 96.0);
    const ywx::SScreenDpi again = ywx::GetScreenDpi();
    EXPECT_DOUBLE_EQ(again.x, first.x);
    EXPECT_DOUBLE_EQ(again.y, first.y);
}

}  // namespace
