#include <gtest/gtest.h>

#include <iterator>
#include <limits>
#include <map>
#include <random>
#include <utility>
#include <vector>

#include "IdMapChecks.h"
#include "TestObjects.h"
#include "core/DenseIdMap.h"
#include "core/XIterator.h"

using namespace ywx;
using qvtest::CCounted;

namespace {

void ExpectDenseLikeReference(const CDenseIdMap<CCounted>& dense,
                              const std::map<int, CCounted*>& reference)
{
    ASSERT_EQ(reference.size(), dense.size());
    EXPECT_EQ(reference.empty(), dense.empty());
    EXPECT_EQ(qvtest::IdMapEntries(reference), qvtest::IdMapEntries(dense));
}

}  // namespace

// Ids of every kind (dense from 1, negative, far beyond the count, the extremes) in any order,
// with erasing in between: the map answers as a std::map would, and ids far apart never make
// the dense part large.
TEST(DenseIdMapTest, AnswersLikeAStdMapWhateverTheIds)
{
    std::vector<CCounted> values(8);
    std::mt19937 random(7);
    std::uniform_int_distribution<int> pick(0, 99);
    std::uniform_int_distribution<int> dense(0, 3000);
    const int extremes[] = {std::numeric_limits<int>::min(),
                            std::numeric_limits<int>::max(),
                            -1,
                            0,
                            1'000'000,
                            50'000,
                            4095,
                            4096,
                            4097};
    CDenseIdMap<CCounted> map;
    std::map<int, CCounted*> reference;
    for (int round = 0; round < 6000; ++round) {
        const int choice = pick(random);
        int id = dense(random);
        if (choice < 5) {
            id = extremes[static_cast<size_t>(round) % std::size(extremes)];
        } else if (choice < 10) {
            id = -dense(random);
        }
        CCounted* value = &values[static_cast<size_t>(round) % values.size()];
        if (choice < 70) {
            const auto [at, added] = map.emplace(id, value);
            const auto [expectedAt, expectedAdded] = reference.emplace(id, value);
            ASSERT_EQ(expectedAdded, added) << id;
            ASSERT_EQ(expectedAt->second, at->second) << id;
            ASSERT_EQ(id, at->first);
        } else if (choice < 90) {
            ASSERT_EQ(reference.erase(id), map.erase(id)) << id;
        } else {
            ASSERT_EQ(reference.count(id), map.count(id)) << id;
            const auto upper = map.upper_bound(id);
            const auto expected = reference.upper_bound(id);
            ASSERT_EQ(expected == reference.end(), upper == map.end()) << id;
            if (upper != map.end()) {
                EXPECT_EQ(expected->first, upper->first) << id;
                EXPECT_EQ(expected->second, upper->second) << id;
            }
        }
    }
    ExpectDenseLikeReference(map, reference);

    // A chart's ids: 100,000 from 1 up, then a few far ones, which stay out of the slots.
    CDenseIdMap<CCounted> chart;
    for (int id = 1; id <= 100'000; ++id) {
        chart.emplace(id, &values[0]);
    }
    chart.emplace(2'000'000'000, &values[1]);
    chart.emplace(-5, &values[2]);
    EXPECT_EQ(100'002U, chart.size());
    EXPECT_EQ(-5, chart.begin()->first);
    EXPECT_EQ(&values[1], chart.find(2'000'000'000)->second);
    EXPECT_EQ(chart.end(), chart.find(100'001));
}

// Taking the entries out from the front one by one, as removing every child does, and taking
// them out during a walk: the walk goes on by id, and the map empties.
TEST(DenseIdMapTest, EntriesGoWhileTheMapIsWalked)
{
    std::vector<CCounted> values(3);
    CDenseIdMap<CCounted> map;
    std::map<int, CCounted*> reference;
    for (int id = -3; id < 3000; id += 3) {
        map.emplace(id, &values[static_cast<size_t>(id + 3) % 3]);
        reference.emplace(id, &values[static_cast<size_t>(id + 3) % 3]);
    }
    map.emplace(90'000, &values[0]);
    reference.emplace(90'000, &values[0]);

    std::vector<int> walked;
    for (const auto& [id, value] : map) {
        walked.push_back(id);
        // The entry walked and the one after it go.
        map.erase(id);
        map.erase(id + 3);
        reference.erase(id);
        reference.erase(id + 3);
    }
    ExpectDenseLikeReference(map, reference);
    ASSERT_FALSE(walked.empty());
    EXPECT_EQ(-3, walked.front());
    EXPECT_EQ(3, walked[1]);

    size_t guard = map.size() + 1;
    while (!map.empty() && guard-- > 0) {
        reference.erase(map.begin()->first);
        map.erase(map.begin());
    }
    EXPECT_TRUE(map.empty());
    EXPECT_TRUE(reference.empty());
    EXPECT_EQ(map.end(), map.begin());
}

TEST(DenseIdMapTest, MapIteratorWalkSurvivesChanges)
{
    qvtest::ExpectMapWalkSurvivesChanges<CDenseIdMap<CCounted>>();
}
