// The balanced order of a box's children: small and large branches alternate, smallest first.

#include <gtest/gtest.h>

#include <vector>

#include "boxes/CQVBox.h"
#include "core/TypeCodes.h"
#include "layout/BalancedOrder.h"
#include "scene/SceneFakes.h"

namespace {

using namespace ywx;
using scenetest::CScenePosition;

TEST(BalancedOrderTest, PlacesDealFromBothEndsToBothEnds)
{
    const std::vector<std::pair<size_t, std::vector<size_t>>> cases = {
        {0, {}},
        {1, {0}},
        {2, {0, 1}},
        {3, {0, 2, 1}},
        {4, {0, 3, 2, 1}},
        {5, {0, 4, 2, 3, 1}},
        {6, {0, 5, 2, 3, 4, 1}},
        {8, {0, 7, 2, 5, 4, 3, 6, 1}},
    };
    for (const auto& [n, expected] : cases) {
        EXPECT_EQ(StOptimizeLayoutCompare::BalancedPlaces(n), expected) << n;
    }
}

// A box whose children have the given numbers of children of their own, over scene positions.
struct SBranch {
    XPtr<CScenePosition> position{new CScenePosition};
    CQVBox box{nullptr, nullptr, position.Get(), 1};
    std::vector<CScenePosition*> children;

    explicit SBranch(const std::vector<int>& counts)
    {
        for (int count : counts) {
            CScenePosition* child = position->Add();
            children.push_back(child);
            auto* childBox = new CQVBox(nullptr, &box, child, 2);
            for (int i = 0; i < count; ++i) {
                new CQVBox(nullptr, childBox, child->Add(), 3);
            }
        }
    }
    XObj* Child(size_t i) const { return static_cast<XChPosition*>(children[i]); }
};

TEST(BalancedOrderTest, RanksFollowTheBalancedPlaces)
{
    // Counts 4, 0, 2 sort to 0, 2, 4; the places 0, 2, 1 give ranks 0 to the child with none,
    // 1 to the child with four and 2 to the child with two.
    SBranch branch({4, 0, 2});
    XPtr<StOptimizeLayoutCompare> compare(new StOptimizeLayoutCompare(branch.box));
    EXPECT_EQ(compare->GetComparedType(), kTypePosition);
    EXPECT_EQ(compare->GetRank(branch.Child(0)), 1);
    EXPECT_EQ(compare->GetRank(branch.Child(1)), 0);
    EXPECT_EQ(compare->GetRank(branch.Child(2)), 2);
    EXPECT_EQ(compare->Compare(branch.Child(1), branch.Child(0)), -1);
    EXPECT_EQ(compare->Compare(branch.Child(2), branch.Child(0)), 1);
    EXPECT_EQ(compare->Compare(branch.Child(2), branch.Child(2)), 0);

    // Equal counts keep their order: 1, 1, 1, 1 deal as 0, 3, 2, 1.
    SBranch equal({1, 1, 1, 1});
    XPtr<StOptimizeLayoutCompare> ties(new StOptimizeLayoutCompare(equal.box));
    EXPECT_EQ(ties->GetRank(equal.Child(0)), 0);
    EXPECT_EQ(ties->GetRank(equal.Child(3)), 1);
    EXPECT_EQ(ties->GetRank(equal.Child(2)), 2);
    EXPECT_EQ(ties->GetRank(equal.Child(1)), 3);
}

TEST(BalancedOrderTest, OneChildAndUnknownPositions)
{
    SBranch single({3});
    XPtr<StOptimizeLayoutCompare> compare(new StOptimizeLayoutCompare(single.box));
    EXPECT_EQ(compare->GetRankCount(), 1u);
    EXPECT_EQ(compare->GetRank(single.Child(0)), 0);

    // Objects that are no child of the box rank 0 and compare equal.
    SBranch other({0, 5});
    XPtr<StOptimizeLayoutCompare> ranks(new StOptimizeLayoutCompare(other.box));
    XPtr<CScenePosition> a(new CScenePosition);
    XPtr<CScenePosition> b(new CScenePosition);
    EXPECT_EQ(
        ranks->Compare(static_cast<XChPosition*>(a.Get()), static_cast<XChPosition*>(b.Get())), 0);
    EXPECT_EQ(ranks->Compare(nullptr, other.Child(0)), 0);
    EXPECT_EQ(ranks->Compare(other.Child(1), nullptr), 1);
}

}  // namespace
