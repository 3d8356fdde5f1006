#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

#include "TestObjects.h"
#include "core/SortedIdMap.h"
#include "core/XIterator.h"

using namespace ywx;
using qvtest::CCounted;

namespace {

using Entries = std::vector<std::pair<int, CCounted*>>;

Entries EntriesOf(const CSortedIdMap<CCounted>& map)
{
    return Entries(map.begin(), map.end());
}

}  // namespace

// The sorted map answers as the std::map it stands in for, whatever order the ids come in.
TEST(SortedIdMapTest, AnswersLikeAStdMap)
{
    CCounted a, b, c, d;
    const std::vector<std::pair<int, CCounted*>> inserts{{4, &a}, {-2, &b}, {9, &c}, {4, &d},
                                                         {0, &d}, {7, &a},  {-2, &c}};
    CSortedIdMap<CCounted> sorted;
    std::map<int, CCounted*> reference;
    for (const auto& [id, value] : inserts) {
        const auto [at, added] = sorted.emplace(id, value);
        const auto [expectedAt, expectedAdded] = reference.emplace(id, value);
        EXPECT_EQ(expectedAdded, added) << id;
        EXPECT_EQ(expectedAt->second, at->second) << id;
    }
    EXPECT_EQ(Entries(reference.begin(), reference.end()), EntriesOf(sorted));

    for (const int id : {-3, -2, 0, 3, 4, 9, 10}) {
        EXPECT_EQ(reference.count(id), sorted.count(id)) << id;
        const auto upper = sorted.upper_bound(id);
        const auto expected = reference.upper_bound(id);
        ASSERT_EQ(expected == reference.end(), upper == sorted.end()) << id;
        if (upper != sorted.end()) {
            EXPECT_EQ(expected->first, upper->first) << id;
        }
    }

    EXPECT_EQ(1U, sorted.erase(4));
    EXPECT_EQ(0U, sorted.erase(4));
    sorted.erase(sorted.find(-2));
    reference.erase(4);
    reference.erase(-2);
    EXPECT_EQ(Entries(reference.begin(), reference.end()), EntriesOf(sorted));
    EXPECT_EQ(sorted.end(), sorted.find(-2));
}

// A walk over the map goes on by key when entries are taken out or put in behind its back.
TEST(SortedIdMapTest, MapIteratorWalkSurvivesChanges)
{
    XPtr<CCounted> a(new CCounted), b(new CCounted), c(new CCounted);
    CSortedIdMap<CCounted> map;
    map.emplace(1, a.Get());
    map.emplace(5, b.Get());
    XPtr<XObj> owner(new CCounted);
    XPtr<XMapIterator> it(new CMapIterator<CCounted, CSortedIdMap<CCounted>>(owner.Get(), &map));
    int key = 0;
    XPtr<XObj> out;
    ASSERT_TRUE(it->NextWithKey(key, out));
    EXPECT_EQ(1, key);
    map.erase(1);
    map.emplace(3, c.Get());
    ASSERT_TRUE(it->NextWithKey(key, out));
    EXPECT_EQ(3, key);
    EXPECT_TRUE(out.EqualsObject(c.Get()));
    ASSERT_TRUE(it->NextWithKey(key, out));
    EXPECT_EQ(5, key);
    EXPECT_FALSE(it->NextWithKey(key, out));
    EXPECT_EQ(-1, key);
    EXPECT_EQ(2, it->GetCount());
}
