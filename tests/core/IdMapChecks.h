#pragma once

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "TestObjects.h"
#include "core/XIterator.h"

namespace qvtest {

// The entries of an id map (or of the std::map it stands in for), in walking order.
template <class Map>
std::vector<std::pair<int, CCounted*>> IdMapEntries(const Map& map)
{
    return std::vector<std::pair<int, CCounted*>>(map.begin(), map.end());
}

// The project's walk over an id map goes on by key when entries are taken out or put in
// behind its back.
template <class Map>
void ExpectMapWalkSurvivesChanges()
{
    ywx::XPtr<CCounted> a(new CCounted), b(new CCounted), c(new CCounted);
    Map map;
    map.emplace(1, a.Get());
    map.emplace(5, b.Get());
    ywx::XPtr<ywx::XObj> owner(new CCounted);
    ywx::XPtr<ywx::XMapIterator> it(new ywx::CMapIterator<CCounted, Map>(owner.Get(), &map));
    EXPECT_EQ(2, it->GetMapCount());
    int key = 0;
    ywx::XPtr<ywx::XObj> out;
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

}  // namespace qvtest
