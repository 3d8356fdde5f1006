/*
 * Tests the list, group, state-bit and box-layout helpers of the chart model against small fakes
 * instead of a real chart. The list tests share four numbered items that the fixture keeps alive,
 * so that the lists under test can use raw pointers. The other fakes write down the calls they
 * receive, and each test compares that log with the calls it expects. The layout tests swap in a
 * global service for the length of a test and put the earlier one back afterwards.
 */
#include <gtest/gtest.h>

#include "ChartFixture.h"
#include "styles/IL6BoxLayout.h"
#include "styles/IBoxLayoutService.h"
#include "core/CDataCached.h"
#include "model/ChartHelpers.h"
#include "model/ExternActions.h"
#include "styles/FakeBoxLayout.h"

namespace qvtest {
namespace {

class CListItem final : public CChartChildFake<XNoInterface> {
public:
    using CChartChildFake::CChartChildFake;
};

class ListTest : public ::testing::Test {
protected:
    ListTest()
    {
        for (int32_t id = 1; id <= 4; ++id) {
            m_items.emplace_back(new CListItem(nullptr, id, kTypeDrawing));
        }
    }
    std::vector<CDataUnknown*> List(std::initializer_list<int32_t> ids)
    {
        std::vector<CDataUnknown*> list;
        for (int32_t id : ids) {
            list.push_back(m_items[static_cast<size_t>(id - 1)].Get());
        }
        return list;
    }
    CDataUnknown* Item(int32_t id)
    {
        // Id 0 stands for "no item" and gives null, as the case table needs; other ids are one
        // above their index, so 4 reads m_items[3], and larger ones are out of range.
        return id ? m_items[static_cast<size_t>(id - 1)].Get() : nullptr;
    }
    static std::vector<int32_t> Ids(const std::vector<CDataUnknown*>& list)
    {
        std::vector<int32_t> ids;
        for (CDataUnknown* item : list) {
            ids.push_back(item->GetId());
        }
        return ids;
    }

    // Holds one reference to each item, which keeps the raw pointers from List and Item valid for
    // the whole test.
    std::vector<XPtr<CDataUnknown>> m_items;
};

// One move on a fresh list {1, 2, 3}. Item 4 exists but is not in that list, so it tests an absent
// element or place.
struct SMoveCase {
    bool before;
    int32_t element;
    int32_t place;  // 0: none
    bool moved;
    std::vector<int32_t> result;
    int32_t previous;  // 0: none
};

TEST_F(ListTest, MovesBeforeAndAfterAPlaceOrToAnEnd)
{
    // Without a place, "before" moves to the end and "after" to the front: after 3/0 turns {1, 2,
    // 3} into {3, 1, 2} and reports 2, the item that stood ahead of 3. An absent place works the
    // same way in after 2/4. A move that changes nothing returns false and reports no previous
    // item, even if the element has one, as in before 3/0.
    const SMoveCase cases[] = {
        {true, 1, 3, true, {2, 1, 3}, 0},   {true, 1, 2, false, {1, 2, 3}, 0},
        {true, 1, 0, true, {2, 3, 1}, 0},   {true, 3, 0, false, {1, 2, 3}, 0},
        {true, 2, 2, false, {1, 2, 3}, 0},  {true, 4, 1, false, {1, 2, 3}, 0},
        {true, 3, 4, false, {1, 2, 3}, 0},  {false, 3, 1, true, {1, 3, 2}, 2},
        {false, 2, 1, false, {1, 2, 3}, 0}, {false, 3, 0, true, {3, 1, 2}, 2},
        {false, 1, 0, false, {1, 2, 3}, 0}, {false, 2, 4, true, {2, 1, 3}, 1},
    };
    for (const SMoveCase& c : cases) {
        std::vector<CDataUnknown*> list = List({1, 2, 3});
        XPtr<CDataUnknown> previous;
        const bool moved = c.before
                               ? MoveBeforeInList(list, Item(c.element), Item(c.place), &previous)
                               : MoveAfterInList(list, Item(c.element), Item(c.place), &previous);
        const std::string name = (c.before ? "before " : "after ") + std::to_string(c.element) +
                                 "/" + std::to_string(c.place);
        EXPECT_EQ(moved, c.moved) << name;
        EXPECT_EQ(Ids(list), c.result) << name;
        EXPECT_EQ(previous.Get(), Item(c.previous)) << name;
    }
}

TEST_F(ListTest, AnIndexedListRefusesATakenIdAndFindsByIt)
{
    CIdIndexedList list;
    EXPECT_TRUE(list.Insert(Item(1)));
    EXPECT_TRUE(list.Insert(Item(2)));
    // A different object with the same id: Insert refuses it by id, while Contains compares the
    // object itself and so answers false although id 2 is taken.
    XPtr<CDataUnknown> sameId(new CListItem(nullptr, 2, kTypeDrawing));
    EXPECT_FALSE(list.Insert(sameId.Get()));
    EXPECT_FALSE(list.Insert(nullptr));
    EXPECT_EQ(list.FindById(2), Item(2));
    EXPECT_FALSE(list.Contains(sameId.Get()));
    EXPECT_FALSE(list.Remove(Item(3)));
    EXPECT_TRUE(list.Remove(Item(1)));
    EXPECT_EQ(Ids(list.Items()), std::vector<int32_t>{2});
    EXPECT_FALSE(list.ContainsId(1));
    // One reference is the fixture's and one the list's; ReleaseAll gives up only the latter.
    EXPECT_EQ(Item(2)->RefCount(), 2);
    list.ReleaseAll();
    EXPECT_EQ(Item(2)->RefCount(), 1);
}

TEST_F(ListTest, TypedLookupsAnswerMinusOneForOtherObjects)
{
    XPtr<XChExpGroup> group;
    EXPECT_EQ(GroupIdIfExpGroup(Item(1), group), -1);
    // A failed lookup leaves the out pointer null besides returning -1.
    EXPECT_TRUE(group.IsNull());
    XPtr<XChDrawing> drawing;
    EXPECT_EQ(GetIdAsDrawing(nullptr, drawing), -1);
    EXPECT_EQ(FindOwningHierarchy(Item(1)), nullptr);
    EXPECT_EQ(ReadExpGroupSplitMode(Item(1)), 0);
}

// Logs the tag at each begin and 0 at each end, so one balanced group reads {tag, 0}.
class CGroupLog final : public CObj, public XDoingGroups {
public:
    void BeginDoingGroup(int32_t tag) override { m_log.push_back(tag); }
    void EndDoingGroup() override { m_log.push_back(0); }
    std::vector<int32_t> m_log;
};

TEST(ExternActionTest, AnAttachRunsInsideOneTaggedGroup)
{
    XPtr<CGroupLog> project(new CGroupLog);
    {
        // The group opens in the constructor and closes when the unique_ptr destroys the action at
        // the end of this block, which is why the 0 appears only after it.
        std::unique_ptr<IExternAction> action(
            new Utils::CSepAutoDel(project.Get(), Utils::CSepAutoDel::kTagAddBox));
        EXPECT_EQ(project->m_log, std::vector<int32_t>{0x102});
    }
    EXPECT_EQ(project->m_log, (std::vector<int32_t>{0x102, 0}));
    // An object that keeps no groups is left alone.
    Utils::CSepAutoDel none(nullptr, Utils::CSepAutoDel::kTagAddBox);
}

TEST(ExternActionTest, StateBitsAreSetThroughTheStorageInterface)
{
    XPtr<CFakePosition> position(new CFakePosition(1));
    SetObjectStateBits(static_cast<XChPosition*>(position.Get()), 0x100, true);
    EXPECT_EQ(position->GetStateBits(), 0x100u);
    SetObjectStateBits(nullptr, 0x100, true);
    // Ring bits lie outside the storage interface's bits: they go to the stored word.
    position->SetStoredStateBits(0x80, true);
    // 0x80 is 1 << 7, so only the bit 7 query answers true; the 0x100 set earlier is bit 8 and
    // affects none of these three.
    EXPECT_TRUE(IsStateBit7Set(position.Get()));
    EXPECT_FALSE(IsStateBit20Set(position.Get()));
    EXPECT_FALSE(IsAttaching(position.Get()));
}

class CFakeLayout final : public CObj, public qvtest::CFakeLayoutOps {
public:
    // Equality is identity, so a copy made by the fake service never equals its source.
    bool IsEqual(ywxl6::ILSInfo* other) override { return other == this; }
};

class CFakeLayoutService final : public ywxl6::IBoxLayoutService {
public:
    void ApplyLayout(ywxl6::ILSBoxLayout*, ywxl6::ILSBoxLayout*, int32_t) override {}
    XPtr<ywxl6::ILSBoxLayout> MakeLayoutCopy(CDataFactory&, XObj* source) override
    {
        // Only the address is noted, without a reference, so the source must outlive any use of
        // the entry beyond comparing it.
        m_sources.push_back(source);
        return XPtr<ywxl6::ILSBoxLayout>(new CFakeLayout);
    }
    std::vector<XObj*> m_sources;
};

class BoxLayoutTest : public ChartTest {
protected:
    BoxLayoutTest() { m_old = ywxl6::SetBoxLayoutService(&m_service); }
    // The destructor body runs before m_service is destroyed, so the global pointer never refers
    // to a dead service.
    ~BoxLayoutTest() override { ywxl6::SetBoxLayoutService(m_old); }

    CFakeLayoutService m_service;
    ywxl6::IBoxLayoutService* m_old = nullptr;
};

TEST_F(BoxLayoutTest, ADirectResetIsStoredWithoutARecordAndAnOrdinaryOneIsAProperty)
{
    XPtr<CChartChildFake<XNoInterface>> position(
        new CChartChildFake<XNoInterface>(m_project.Get(), 1, kTypePosition));
    int stored = 0;
    XPtr<CFakeLayout> source(new CFakeLayout);
    // The direct way hands the result to the callback and must leave the position's property log
    // empty.
    EXPECT_TRUE(ResetBoxLayout(position.Get(), static_cast<ywxl6::ILSBoxLayout*>(source.Get()),
                               true, [&stored](CDataCached*) { ++stored; }));
    EXPECT_EQ(stored, 1);
    EXPECT_TRUE(position->m_ids.empty());
    ASSERT_EQ(m_service.m_sources.size(), 1u);
    EXPECT_EQ(m_service.m_sources.front(), static_cast<XObj*>(source.Get()));

    // The ordinary way sets a property instead: the callback may be empty, a null source is
    // accepted, and the stored count stays at 1.
    EXPECT_TRUE(ResetBoxLayout(position.Get(), nullptr, false, {}));
    EXPECT_EQ(position->m_ids, std::vector<int32_t>{kPositionPropBoxLayout});
    EXPECT_EQ(stored, 1);

    // With no service installed the reset reports failure; the fixture's destructor still restores
    // the earlier service.
    ywxl6::SetBoxLayoutService(nullptr);
    EXPECT_FALSE(ResetBoxLayout(position.Get(), nullptr, false, {}));
}

}  // namespace
}  // namespace qvtest
