/*
 * Checks how the children of a position are coded, ordered and grouped. The code test needs no
 * objects, and the peer tests use loose positions without an owner, whose link kind, side bits and
 * slot are set directly. The group tests put boxes below a manager in a project and compare the
 * ids in the lists that BuildPeerGroups returns. Those lists are built again after each change of
 * the boxes, before the next check.
 */
#include <gtest/gtest.h>

#include "PositionFixture.h"
#include "model/PositionGroups.h"

namespace qvtest {
namespace {

std::vector<int32_t> IdsOf(const std::vector<CPosition*>& list)
{
    std::vector<int32_t> ids;
    for (CPosition* position : list) {
        ids.push_back(position->GetId());
    }
    return ids;
}

TEST(PositionCodes, ArrangementFields)
{
    // A size of 5 comes back as 4: the bits above the low 16 hold 2, and the column count read
    // from them is 4.
    const int32_t code = MakeArrangementCode(kArrangementCompound, 5);
    EXPECT_EQ(code >> 16, 2);
    EXPECT_EQ(ColumnCount(code), 4);
    EXPECT_EQ(ArrangementKind(code), kArrangementCompound);
    EXPECT_EQ(CompoundVariant(MakeArrangementCode(kCompoundGrouped2, 6)), kCompoundGrouped2);
    EXPECT_EQ(ArrangementSideFlags(0x60 | kArrangementCompound), 0x60);
    EXPECT_TRUE(IsGroupedCode(kCompoundGrouped1));
    EXPECT_FALSE(IsGroupedCode(0x116));
    EXPECT_FALSE(IsNotKind20Or21(53));
    EXPECT_FALSE(IsNotKind20Or21(kArrangementCoManagers));
    EXPECT_TRUE(IsNotKind20Or21(kArrangementCompound));
    // A grouped code read from a file with no size still groups by two.
    EXPECT_EQ(GroupSizeOf(kCompoundGrouped1), kMinGroupSize);
    // A size of 1 lies below the minimum and is raised to it, just as a missing size is.
    EXPECT_EQ(GroupSizeOf(MakeArrangementCode(kCompoundGrouped1, 1)), kMinGroupSize);
}

// Loose positions whose state and slots a test sets directly.
class PeerTest : public ::testing::Test {
protected:
    // The position has no owner, so m_made keeps it alive and the raw pointer stays good until the
    // test ends. A negative slot leaves the slot property unset, which is not the same as slot 0.
    CPosition* Make(int32_t id, int32_t kind, uint32_t side, int32_t slot = -1)
    {
        m_made.emplace_back(new CPosition(nullptr, id));
        CPosition* position = m_made.back().Get();
        position->SetLinkKind(kind);
        position->SetStoredStateBits(side, true);
        if (slot >= 0) {
            position->SetProperty(kPosPropGroupSlot, &slot, 0);
        }
        return position;
    }
    std::vector<XPtr<CPosition>> m_made;
};

TEST_F(PeerTest, PeersSortBySideThenSlot)
{
    // Slots count outward from the middle: on the left the higher slot comes first (5, then 1), on
    // the right the lower one (1, then 3). The boxes without a slot stand between them.
    std::vector<CPosition*> peers = {
        Make(1, kLinkGroup, kSideRightSlot, 3), Make(2, kLinkGroup, kSideRightSlot, 1),
        Make(3, kLinkGroup, kSideLeftSlot, 1),  Make(4, kLinkGroup, kSideLeftSlot, 5),
        Make(5, kLinkSubordinate, kSideMiddle), Make(6, kLinkGroup, kSideRight),
    };
    SortPeers(peers);
    EXPECT_EQ(IdsOf(peers), (std::vector<int32_t>{4, 3, 5, 6, 2, 1}));
}

TEST_F(PeerTest, UnknownSidesRankLastAndKeepTheirOrder)
{
    // Neither odd box is less than the other, so they tie, and SortPeers has to be stable for
    // ties: 1 stays before 2 while the left box 3 moves to the front.
    CPosition* odd1 = Make(1, kLinkGroup, kStateGroupSlot);
    CPosition* odd2 = Make(2, kLinkGroup, kSideLeft | kSideRight);
    CPosition* left = Make(3, kLinkGroup, kSideLeft);
    EXPECT_FALSE(PeerLess(odd1, odd2));
    EXPECT_FALSE(PeerLess(odd2, odd1));
    EXPECT_TRUE(PeerLess(left, odd1));
    EXPECT_FALSE(PeerLess(odd1, left));
    EXPECT_FALSE(PeerLess(left, left));
    std::vector<CPosition*> peers = {odd1, odd2, left};
    SortPeers(peers);
    EXPECT_EQ(IdsOf(peers), (std::vector<int32_t>{3, 1, 2}));
    EXPECT_TRUE(
        PeerLess(static_cast<XChPosition*>(static_cast<detail::CPositionChAdaptor*>(left)),
                 static_cast<XChPosition*>(static_cast<detail::CPositionChAdaptor*>(odd1))));
}

TEST_F(PeerTest, MovingBeforeAndAfter)
{
    CPosition* a = Make(1, kLinkSubordinate, 0);
    CPosition* b = Make(2, kLinkSubordinate, 0);
    CPosition* c = Make(3, kLinkSubordinate, 0);
    PositionList list = {a, b, c};
    // Starts at c, so the null checked below proves that the call writes it even when nothing
    // moves.
    CPosition* previous = c;
    EXPECT_FALSE(MoveChildBefore(list, a, b, &previous));
    EXPECT_EQ(previous, nullptr);
    // A null neighbour means the end here and the front for MoveChildAfter. As c is last already,
    // nothing moves and the answer is false.
    EXPECT_FALSE(MoveChildBefore(list, c, nullptr, &previous));
    EXPECT_TRUE(MoveChildBefore(list, a, c, &previous));
    // The box reported is the one that stood before the moved box in the old order: a was first,
    // so null. When c later leaves b, a, c for the front, it is a.
    EXPECT_EQ(previous, nullptr);
    EXPECT_EQ((std::vector<CPosition*>(list.begin(), list.end())),
              (std::vector<CPosition*>{b, a, c}));

    EXPECT_FALSE(MoveChildAfter(list, b, nullptr, &previous));
    EXPECT_FALSE(MoveChildAfter(list, a, b, &previous));
    EXPECT_TRUE(MoveChildAfter(list, c, nullptr, &previous));
    EXPECT_EQ(previous, a);
    EXPECT_EQ((std::vector<CPosition*>(list.begin(), list.end())),
              (std::vector<CPosition*>{c, b, a}));
    EXPECT_TRUE(MoveChildAfter(list, c, a, &previous));
    EXPECT_EQ((std::vector<CPosition*>(list.begin(), list.end())),
              (std::vector<CPosition*>{b, a, c}));

    CPosition* stranger = Make(9, kLinkSubordinate, 0);
    EXPECT_FALSE(MoveChildBefore(list, stranger, a, &previous));
    EXPECT_FALSE(MoveChildAfter(list, a, a, &previous));
}

class PeerGroupTest : public PositionTest {};

TEST_F(PeerGroupTest, MainListPutsTheSpecialChildrenFirst)
{
    CSetUpScope setUp(*m_project);
    CPosition* manager = Person(m_root, 10);
    AddRecord(13, kRecordFlagGroup);
    Box(manager, 13);
    CPosition* assistants = Box(manager, 40);
    Set(assistants, kPosPropBranchArrangement, kArrangementAssistants);
    Person(manager, 11);
    // With 11 as the one ordinary child, box 13, whose record has the group flag, is left out;
    // once 12 joins, it is listed after the assistants.
    EXPECT_EQ(IdsOf(BuildPeerGroups(manager)->m_main), (std::vector<int32_t>{40, 11}));
    Person(manager, 12);
    EXPECT_EQ(IdsOf(BuildPeerGroups(manager)->m_main), (std::vector<int32_t>{40, 13, 11, 12}));
}

TEST_F(PeerGroupTest, CombinedChildrenFormOneGroup)
{
    CSetUpScope setUp(*m_project);
    CPosition* manager = Person(m_root, 10);
    std::vector<CPosition*> members;
    for (int32_t id : {11, 12, 13, 14}) {
        members.push_back(Person(manager, id));
    }
    for (CPosition* member : {members[0], members[2], members[3]}) {
        Set(member, kPosPropCombineNumber, 4);
        Set(member, kPosPropStateWord, kStateCombined);
    }
    std::unique_ptr<CPeerGroups> groups = BuildPeerGroups(manager);
    // Box 11 stands for the combined ones in the main list; the group found by number 4 holds just
    // the others, 13 and 14.
    EXPECT_EQ(IdsOf(groups->m_main), (std::vector<int32_t>{11, 12}));
    const std::vector<CPosition*>* group = FindPeerGroup(*groups, 4);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(IdsOf(*group), (std::vector<int32_t>{13, 14}));
    EXPECT_EQ(FindPeerGroup(*groups, 5), nullptr);
    XPtr<XIterator> out;
    EXPECT_TRUE(GetGroupMembers(*groups, members[0], &out));
    EXPECT_EQ(Ids(out), (std::vector<int32_t>{13, 14}));
    // Box 12 is in no group: the call also clears the iterator left by the call before.
    EXPECT_FALSE(GetGroupMembers(*groups, members[1], &out));
    EXPECT_TRUE(out.IsNull());
    EXPECT_FALSE(CollectGroupPeers(*groups, 5, &out));

    // The merged children of the combined box are ordered by side.
    CPosition* right = Box(members[2], 41);
    CPosition* plain = Person(members[0], 21);
    Set(right, kPosPropStateWord, kSideRight);
    (void)plain;
    // Box 41 hangs below 13 and 21 below 11, yet they come out in one list. As 41 was made first,
    // 21 in front shows the order by side.
    groups = BuildPeerGroups(manager);
    EXPECT_TRUE(CollectGroupPeers(*groups, 4, &out));
    EXPECT_EQ(Ids(out), (std::vector<int32_t>{21, 41}));
    DestroyPeerGroups(groups);
    EXPECT_EQ(groups, nullptr);
}

TEST_F(PeerGroupTest, VisibilityOverrideShowsExcludedBoxes)
{
    CPosition* manager = Person(m_root, 10);
    Person(manager, 11);
    CPosition* hidden = Person(manager, 12);
    hidden->SetStoredStateBits(kStateRefGroupExcluded, true);
    m_chart->m_split = 2;
    EXPECT_EQ(IdsOf(BuildPeerGroups(manager)->m_main), (std::vector<int32_t>{11}));
    {
        // The block ends the override's life before the last check, which expects the split value
        // back.
        CChartVisibilityOverride show(m_chart);
        EXPECT_EQ(IdsOf(BuildPeerGroups(manager)->m_main), (std::vector<int32_t>{11, 12}));
    }
    EXPECT_EQ(m_chart->m_split, 2);
}

}  // namespace
}  // namespace qvtest
