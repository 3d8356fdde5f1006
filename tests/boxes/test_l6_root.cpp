#include <gtest/gtest.h>

#include "boxes/BoxLayoutBuilding.h"
#include "boxes/CL6Root.h"

using namespace ywx;

namespace {

TEST(L6RootKeysTest, CellKeysKeepTheBandCodes)
{
    EXPECT_EQ(ywxl6::MakeCellKey(2, -4), 0x0002FFFC);
    EXPECT_EQ(ywxl6::CellKeyRow(0x0002FFFC), 2);
    EXPECT_EQ(ywxl6::CellKeyColumn(0x0002FFFC), -4);
}

}  // namespace
