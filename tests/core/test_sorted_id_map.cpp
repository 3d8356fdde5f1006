/*
 * Runs the same inserts, lookups and erasures on CSortedIdMap and on std::map and compares the
 * answers, then checks through a shared helper that a map iterator survives changes to the map.
 */
#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

#include "IdMapChecks.h"
#include "TestObjects.h"
#include "core/SortedIdMap.h"
#include "core/XIterator.h"

using namespace ywx;
using qvtest::CCounted;

// The sorted map answers as the std::map it stands in for, whatever order the ids come in.
TEST(SortedIdMapTest, AnswersLikeAStdMap)
{
    CCounted a, b, c, d;
    // Ids 4 and -2 come twice with different values. The second emplace must report false and keep
    // the first value, so 4 stays at &a and never becomes &d.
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
    EXPECT_EQ(qvtest::IdMapEntries(reference), qvtest::IdMapEntries(sorted));

    // Covers ids below, between, on and above the stored ones: upper_bound(3) is 4, while 9 and 10
    // give end().
    for (const int id : {-3, -2, 0, 3, 4, 9, 10}) {
        EXPECT_EQ(reference.count(id), sorted.count(id)) << id;
        const auto upper = sorted.upper_bound(id);
        const auto expected = reference.upper_bound(id);
        ASSERT_EQ(expected == reference.end(), upper == sorted.end()) << id;
        if (upper != sorted.end()) {
            EXPECT_EQ(expected->first, upper->first) << id;
        }
    }

    // Erasing by id returns how many entries went, so the repeat gives 0.
    EXPECT_EQ(1U, sorted.erase(4));
    EXPECT_EQ(0U, sorted.erase(4));
    // Erasing by iterator needs a found entry; -2 is still stored here.
    sorted.erase(sorted.find(-2));
    reference.erase(4);
    reference.erase(-2);
    EXPECT_EQ(qvtest::IdMapEntries(reference), qvtest::IdMapEntries(sorted));
    EXPECT_EQ(sorted.end(), sorted.find(-2));
}

TEST(SortedIdMapTest, MapIteratorWalkSurvivesChanges)
{
    qvtest::ExpectMapWalkSurvivesChanges<CSortedIdMap<CCounted>>();
}
