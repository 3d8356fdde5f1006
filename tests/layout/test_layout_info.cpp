/*
 * Checks the object that carries a layout request: why the layout was asked for, which measure
 * pass is running, and the largest automatic box sizes per level. The size arrays get their length
 * from ResetLevels, which has to run before boxes are accumulated. Each box then adds its width or
 * height only if its position has the matching automatic state. Level n is kept in entry n - 1,
 * and -1 means that no size was recorded.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "../boxes/BoxOutlineFakes.h"
#include "boxes/CQVBox.h"
#include "layout/CLayoutInfo.h"
#include "model/PositionCodes.h"

namespace {

using namespace ywx;
using ywx::CLayoutInfo;

TEST(LayoutInfo, FreshRequestAndReasons)
{
    CLayoutInfo info;
    EXPECT_TRUE(info.IsRebuildContent());
    EXPECT_FALSE(info.IsPartialChange());
    EXPECT_FALSE(info.IsRescaleOnly());
    EXPECT_EQ(info.GetMeasurePass(), 0);
    EXPECT_FALSE(info.IsSecondMeasurePass());
    EXPECT_EQ(info.GetRequester(), nullptr);
    EXPECT_EQ(info.GetRecordContext(), nullptr);
    EXPECT_EQ(info.GetLevelCount(), -1);

    struct SCase {
        int32_t reason;
        bool partial;
        bool rescale;
    };
    // Reasons from 1 to 127 count as partial here, while 0, 128 and above, and negative ones do
    // not. Only 63 is rescale-only; its neighbour 64 is not.
    const SCase cases[] = {{0, false, false},   {1, true, false},    {8, true, false},
                           {63, true, true},    {64, true, false},   {127, true, false},
                           {128, false, false}, {255, false, false}, {-1, false, false}};
    // One object takes all the reasons in turn, so each SetReason must also clear what the last
    // one left: 64 follows 63 and has to end rescale-only.
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.reason);
        info.SetReason(c.reason);
        EXPECT_EQ(info.IsPartialChange(), c.partial);
        EXPECT_EQ(info.IsRescaleOnly(), c.rescale);
    }

    // Turning the second pass off sets the pass number back to 0, even though 2 was set directly
    // before.
    info.SetMeasurePass(2);
    info.SetSecondMeasurePass(false);
    EXPECT_EQ(info.GetMeasurePass(), 0);
    info.SetSecondMeasurePass(true);
    EXPECT_TRUE(info.IsSecondMeasurePass());
}

TEST(LayoutInfo, ResetLevels)
{
    CLayoutInfo info;
    // Three levels give four entries, 0 to 3, so index 4 is the first one out of range.
    info.ResetLevels(3);
    EXPECT_EQ(info.GetLevelEntryCount(), 4);
    EXPECT_EQ(info.GetLevelWidths(), std::vector<double>(4, -1.0));
    EXPECT_EQ(info.GetLevelHeights(), std::vector<double>(4, -1.0));
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(info.GetLevelFlag(i));
    }
    EXPECT_EQ(info.GetUniformSize(), CDSize(-1.0, -1.0));
    // Out of range reads answer "none".
    EXPECT_EQ(info.GetLevelWidth(4), -1.0);
    EXPECT_EQ(info.GetLevelHeight(-1), -1.0);
}

// A box of a level and size whose position has the given state bits, reset for a layout.
std::unique_ptr<CQVBox> MakeBox(int level, double width, double height, uint32_t state)
{
    XPtr<qvtest::COutlinePosition> position(new qvtest::COutlinePosition(kLinkSubordinate, state));
    auto box = std::make_unique<CQVBox>(nullptr, nullptr, position.Get(), level);
    // The size is set after the reset, so it is the last thing written to the box before it is
    // accumulated.
    box->ResetLayout();
    box->SetSize(CDSize(width, height));
    return box;
}

TEST(LayoutInfo, LevelWidthsNeverNarrowUpwards)
{
    // Automatic-width boxes of widths 2.0 (level 3), 1.0 (level 1) and 1.5 (level 2), in every
    // order.
    std::array<int, 3> order{0, 1, 2};
    // Alone, levels 1 to 3 would record 1.0, 1.5 and 2.0. The 2.0 of level 3 also raises both
    // levels above it, giving 2.0 three times in whatever order the boxes arrive.
    const double widths[] = {2.0, 1.0, 1.5};
    const int levels[] = {3, 1, 2};
    // next_permutation stops after the last ordering, so the indices must start sorted for all six
    // orders to be tried.
    do {
        CLayoutInfo info;
        info.ResetLevels(3);
        std::vector<std::unique_ptr<CQVBox>> boxes;
        for (int i : order) {
            auto box = MakeBox(levels[i], widths[i], 0.5, kStateAutoWidth);
            info.AccumulateBoxSize(box.get());
            boxes.push_back(std::move(box));
        }
        EXPECT_EQ(info.GetLevelWidths(), (std::vector<double>{2.0, 2.0, 2.0, -1.0}));
        EXPECT_EQ(info.GetLevelHeights(), std::vector<double>(4, -1.0));
    } while (std::next_permutation(order.begin(), order.end()));
}

TEST(LayoutInfo, LevelHeightsAndOutOfRangeLevels)
{
    CLayoutInfo info;
    info.ResetLevels(2);
    // Heights stay with their own level, unlike widths: the 0.8 of level 2 does not raise the 0.3
    // of level 1.
    const auto tall = MakeBox(2, 1, 0.8, kStateAutoHeight);
    info.AccumulateBoxSize(tall.get());
    const auto shallow = MakeBox(1, 1, 0.3, kStateAutoHeight);
    info.AccumulateBoxSize(shallow.get());
    // A multi-record box never raises its level's height.
    const auto records = MakeBox(1, 1, 3.0, kStateAutoHeight | uint32_t{kStateMultiRecordPosition});
    info.AccumulateBoxSize(records.get());
    EXPECT_EQ(info.GetLevelHeights(), (std::vector<double>{0.3, 0.8, -1.0}));
    // A level outside the arrays, and level 0, are ignored.
    const auto deep = MakeBox(9, 5, 5, kStateAutoWidth | kStateAutoHeight);
    // Level 9 lies past the three entries, and level 0 would need entry -1. Both boxes are 5 by 5
    // with both automatic states, so either would show in the arrays if it were counted.
    info.AccumulateBoxSize(deep.get());
    const auto none = MakeBox(0, 5, 5, kStateAutoWidth | kStateAutoHeight);
    info.AccumulateBoxSize(none.get());
    EXPECT_EQ(info.GetLevelWidths(), std::vector<double>(3, -1.0));
    EXPECT_EQ(info.GetLevelHeights(), (std::vector<double>{0.3, 0.8, -1.0}));
}

}  // namespace
