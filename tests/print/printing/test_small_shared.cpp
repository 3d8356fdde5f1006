/*
 * Checks the unpacking of compare codes, the test of bit 16 and the collecting of group members.
 * CGroupedPosition supplies the positions: its parent link leads from a box to the group, and the
 * group hands out its members by index.
 */
#include <gtest/gtest.h>

#include <limits>

#include "core/XObj.h"
#include "model/XChPosition.h"
#include "print/ReportGridAids.h"

namespace {

using ywx::XChPosition;
using ywx::XPtr;

// A position of a type, with the group it hangs from.
class CGroupedPosition final : public ywx::CObj, public XChPosition {
public:
    explicit CGroupedPosition(int32_t kind) : m_kind(kind) {}
    int32_t GetKind() override { return m_kind; }
    int32_t GetParent(XPtr<XChPosition>* out) override
    {
        // The group is handed out even when it is null; the result, 1 or -1, tells the two apart.
        if (out != nullptr) {
            *out = m_group;
        }
        return m_group ? 1 : -1;
    }
    XChPosition* GetGroupMember(int32_t index) override
    {
        // An index below zero or past the end gives null, so a caller may count up until null.
        return index >= 0 && index < static_cast<int32_t>(m_members.size())
                   ? m_members[static_cast<size_t>(index)].Get()
                   : nullptr;
    }

    XPtr<XChPosition> m_group;
    std::vector<XPtr<XChPosition>> m_members;

private:
    int32_t m_kind;
};

TEST(SmallSharedTest, CompareCodesGiveTheirNumbers)
{
    // Code 3 negates the signed high half: 0xFFFF is -1 and gives 1, 0x0005 gives -5. Code 4 takes
    // the signed low half: 0x8000 gives -32768, and 0x12340007 drops its high half and gives 7.
    struct SCase {
        int code;
        uint32_t packed;
        bool known;
        int32_t number;
    } const cases[] = {
        {1, 0, true, -2147483647},
        {2, 0xFFFFFFFF, true, 0},
        {3, 0xFFFF0000, true, 1},
        {3, 0x00050000, true, -5},
        {4, 0x00008000, true, -32768},
        {4, 0x12340007, true, 7},
        {5, 0, true, std::numeric_limits<int32_t>::max()},
        {6, 0x1234, false, 0},
        {0, 0, false, 0},
    };
    for (const SCase& c : cases) {
        // Starts at 99 so that the unknown codes are seen to write 0 and not leave the number
        // alone.
        int32_t number = 99;
        EXPECT_EQ(ywx::CompareCodeToInt(c.code, c.packed, &number), c.known) << c.code;
        EXPECT_EQ(number, c.number) << c.code << " " << c.packed;
    }
    EXPECT_TRUE(ywx::CompareCodeToInt(6, 0, nullptr));
    EXPECT_EQ(ywx::IsBit16Set(0x10000), 1);
    // All bits but bit 16 are set here.
    EXPECT_EQ(ywx::IsBit16Set(0xFFFEFFFF), 0);
}

TEST(SmallSharedTest, GroupMembersOnlyOfAGroupBox)
{
    XPtr<CGroupedPosition> group(new CGroupedPosition(6));
    for (int i = 0; i < 3; ++i) {
        group->m_members.emplace_back(new CGroupedPosition(2));
    }
    XPtr<CGroupedPosition> box(new CGroupedPosition(ywx::kPositionKindGroupRecord));
    box->m_group = group.Get();

    // One entry is there beforehand, so 1 + 3 = 4 shows that members are appended and not
    // replaced.
    std::vector<XPtr<XChPosition>> members(1);
    ASSERT_TRUE(ywx::CollectGroupMembers(box.Get(), &members));
    ASSERT_EQ(members.size(), 4u);
    EXPECT_EQ(members[3].Get(), group->m_members[2].Get());

    // Another type, no group, or nothing to fill: false, and the vector stays.
    XPtr<CGroupedPosition> plain(new CGroupedPosition(0));
    // This one has a group but the wrong kind; the next has the right kind but no group. Each
    // fails for one reason alone.
    plain->m_group = group.Get();
    XPtr<CGroupedPosition> alone(new CGroupedPosition(ywx::kPositionKindGroupRecord));
    std::vector<XPtr<XChPosition>> kept(2);
    EXPECT_FALSE(ywx::CollectGroupMembers(plain.Get(), &kept));
    EXPECT_FALSE(ywx::CollectGroupMembers(alone.Get(), &kept));
    EXPECT_FALSE(ywx::CollectGroupMembers(nullptr, &kept));
    EXPECT_FALSE(ywx::CollectGroupMembers(box.Get(), nullptr));
    EXPECT_EQ(kept.size(), 2u);
}

}  // namespace
