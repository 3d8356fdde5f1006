#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/ChildIdMap.h"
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

// The map keyed by its objects' own ids answers as a std::map of the same entries, whatever
// order the objects come in, and refuses a second object of a taken id.
TEST(ObjectMapTest, ChildIdMapAnswersLikeAStdMap)
{
    std::vector<XPtr<CDataUnknown>> objects;
    CChildIdMap<CDataUnknown> map;
    std::map<int, CDataUnknown*> reference;
    for (const int32_t id : {4, -2, 9, 4, 0, 7, -2}) {
        objects.emplace_back(new CFakeEntity<XNoInterface>(nullptr, id, kTypeConstant));
        CDataUnknown* object = objects.back().Get();
        const auto [at, added] = map.emplace(id, object);
        const auto [expectedAt, expectedAdded] = reference.emplace(id, object);
        EXPECT_EQ(expectedAdded, added) << id;
        EXPECT_EQ(expectedAt->second, at->second) << id;
        EXPECT_EQ(id, at->first);
    }
    auto entries = [](const auto& m) {
        return std::vector<std::pair<int, CDataUnknown*>>(m.begin(), m.end());
    };
    EXPECT_EQ(entries(reference), entries(map));
    for (const int id : {-3, -2, 0, 3, 4, 9, 10}) {
        EXPECT_EQ(reference.count(id), map.count(id)) << id;
        const auto found = map.find(id);
        EXPECT_EQ(reference.count(id) ? reference.find(id)->second : nullptr,
                  found == map.end() ? nullptr : found->second)
            << id;
        const auto lower = map.lower_bound(id);
        const auto expectedLower = reference.lower_bound(id);
        EXPECT_EQ(std::distance(reference.begin(), expectedLower), lower - map.begin()) << id;
        const auto upper = map.upper_bound(id);
        const auto expectedUpper = reference.upper_bound(id);
        EXPECT_EQ(std::distance(reference.begin(), expectedUpper), upper - map.begin()) << id;
    }

    EXPECT_EQ(1U, map.erase(4));
    EXPECT_EQ(0U, map.erase(4));
    map.erase(map.find(-2));
    reference.erase(4);
    reference.erase(-2);
    EXPECT_EQ(entries(reference), entries(map));
    EXPECT_EQ(map.end(), map.find(-2));
}

// Ids with a gap: an entry is found where its id says and, past the gap, by the search; an id
// in the gap is not found.
TEST(ObjectMapTest, ChildIdMapFindsAcrossAGap)
{
    std::vector<XPtr<CDataUnknown>> objects;
    CChildIdMap<CDataUnknown> map;
    for (const int32_t id : {10, 11, 13, 14}) {
        objects.emplace_back(new CFakeEntity<XNoInterface>(nullptr, id, kTypeConstant));
        map.emplace(id, objects.back().Get());
    }
    for (const int32_t id : {10, 11, 13, 14}) {
        ASSERT_NE(map.end(), map.find(id)) << id;
        EXPECT_EQ(id, map.find(id)->first);
    }
    for (const int32_t id : {9, 12, 15, INT32_MIN, INT32_MAX}) {
        EXPECT_EQ(map.end(), map.find(id)) << id;
    }
}

// Filing a newer object of an id in place of the one there, as a file's value replaces the
// fresh one a person was given, leaves one entry: the newer one.
TEST(ObjectMapTest, ChildIdMapTakesAReplacement)
{
    CChildIdMap<CDataUnknown> map;
    XPtr<CDataUnknown> fresh(new CFakeEntity<XNoInterface>(nullptr, 3, kTypeConstant));
    XPtr<CDataUnknown> other(new CFakeEntity<XNoInterface>(nullptr, 1, kTypeConstant));
    XPtr<CDataUnknown> read(new CFakeEntity<XNoInterface>(nullptr, 3, kTypeConstant));
    EXPECT_TRUE(MapAttachChild(map, fresh.Get()));
    EXPECT_TRUE(MapAttachChild(map, other.Get()));
    EXPECT_TRUE(MapReplaceChild(map, read.Get()));
    ASSERT_EQ(2U, map.size());
    EXPECT_EQ(other.Get(), map.begin()->second);
    EXPECT_EQ(read.Get(), map.find(3)->second);
    MapReleaseAll(map);
    EXPECT_TRUE(map.empty());
}

}  // namespace
