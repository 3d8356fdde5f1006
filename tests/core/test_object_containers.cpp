#include <gtest/gtest.h>

#include <string>

#include "core/ObjectContainers.h"
#include "core/ProjectFixture.h"

using namespace ywx;
using namespace qvtest;

namespace {

// A list of objects with ids 1 to 4, attached in that order to no owner.
class ObjectContainersTest : public ::testing::Test {
protected:
    ObjectContainersTest()
    {
        for (int32_t id = 1; id <= 4; ++id) {
            m_objects.emplace_back(new CFakeEntity<XNoInterface>(nullptr, id, kTypeScenario));
            EXPECT_TRUE(AttachToList(m_list, m_objects.back().Get()));
        }
    }
    ~ObjectContainersTest() override
    {
        for (CDataUnknown* item : m_list.TakeAll()) {
            item->Release();
        }
    }

    CDataUnknown* At(int32_t id) { return id == 0 ? nullptr : m_objects[id - 1].Get(); }
    std::string Order() const
    {
        std::string order;
        for (CDataUnknown* item : m_list.Items()) {
            order += std::to_string(item->GetId());
        }
        return order;
    }

    CIdList<CDataUnknown> m_list;
    std::vector<XPtr<CDataUnknown>> m_objects;
};

TEST_F(ObjectContainersTest, ListRefusesATakenIdAndFindsById)
{
    XPtr<CDataUnknown> twin(new CFakeEntity<XNoInterface>(nullptr, 2, kTypeScenario));
    EXPECT_FALSE(AttachToList(m_list, twin.Get()));
    XPtr<CDataUnknown> found;
    EXPECT_TRUE(FindObjectInListById(m_list, 2, &found));
    EXPECT_EQ(found.Get(), At(2));
    EXPECT_FALSE(FindObjectInListById(m_list, 9, &found));
    EXPECT_TRUE(found.IsNull());
    // Detaching an object the list does not hold changes nothing.
    DetachFromList(m_list, twin.Get());
    EXPECT_EQ(Order(), "1234");
}

TEST_F(ObjectContainersTest, MovesReportThePreviousNeighbour)
{
    struct SCase {
        bool after;
        int32_t object;
        int32_t neighbour;  // 0: none
        bool moved;
        int32_t previous;  // 0: none
        const char* order;
    };
    const SCase cases[] = {
        {true, 3, 0, true, 2, "3124"},    // to the front
        {true, 3, 1, true, 2, "1324"},    // behind another
        {true, 3, 2, false, 0, "1234"},   // already behind it
        {true, 1, 0, false, 0, "1234"},   // already first
        {true, 2, 2, false, 0, "1234"},   // behind itself
        {false, 1, 4, true, 0, "2314"},   // before another
        {false, 2, 0, true, 1, "1342"},   // to the end
        {false, 3, 4, false, 0, "1234"},  // already before it
        {false, 4, 0, false, 0, "1234"},  // already last
    };
    for (const SCase& c : cases) {
        CIdList<CDataUnknown> list;
        for (CDataUnknown* item : m_list.Items()) {
            list.Append(item);
        }
        std::swap(list, m_list);
        XPtr<CDataUnknown> previous;
        const bool moved = c.after ? MoveAfter(m_list, At(c.object), At(c.neighbour), &previous)
                                   : MoveBefore(m_list, At(c.object), At(c.neighbour), &previous);
        EXPECT_EQ(moved, c.moved) << c.order;
        EXPECT_EQ(previous.Get(), At(c.previous)) << c.order;
        EXPECT_EQ(Order(), c.order);
        XPtr<CDataUnknown> found;
        EXPECT_TRUE(FindObjectInListById(m_list, c.object, &found));
        std::swap(list, m_list);
    }
}

TEST(ObjectMapTest, MapRefusesATakenIdAndDetachesOnlyItsOwn)
{
    CIdMap<CDataUnknown> map;
    XPtr<CDataUnknown> first(new CFakeEntity<XNoInterface>(nullptr, 5, kTypeConstant));
    XPtr<CDataUnknown> twin(new CFakeEntity<XNoInterface>(nullptr, 5, kTypeConstant));
    EXPECT_TRUE(AttachToMap(map, first.Get()));
    EXPECT_FALSE(AttachToMap(map, twin.Get()));
    MapDetachChild(map, twin.Get());
    ASSERT_EQ(map.size(), 1u);
    EXPECT_EQ(map.begin()->second, first.Get());
    MapDetachChild(map, first.Get());
    EXPECT_TRUE(map.empty());
}

}  // namespace
