/*
 * Checks the maps that hold child entities by id, the creation of typed objects and a small
 * pointer list. Children are attached to a map under their ids, then read back through an
 * iterator, a visitor and lookups that also test the type asked for. Reference counts and state
 * words show what attaching and detaching change. Creation runs through a project whose log shows
 * that a step is opened and closed even when it fails. The list test follows the order of entries
 * through growth and erasing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/DataFixture.h"
#include "model/InlineList.h"

using namespace ywx;
using namespace qvtest;

namespace {

TEST(ObjectMapTest, EmptyMapIterator)
{
    XPtr<CTestProject> project(new CTestProject);
    CObjectMap<CTestEntity> map;
    XPtr<XIterator> iterator;
    ASSERT_TRUE(MapGetObjects(map, project.Get(), iterator));
    auto* mapIterator = dynamic_cast<XMapIterator*>(iterator.Get());
    ASSERT_NE(mapIterator, nullptr);
    // An empty map still yields an iterator, but one that cannot be placed on a first entry.
    EXPECT_FALSE(mapIterator->Rewind());
    EXPECT_FALSE(iterator->Reset());
    EXPECT_EQ(iterator->GetCount(), 0);
    // The 5 is there to be overwritten: at the end the key is set to -1, so a stale key cannot
    // pass for a result.
    int key = 5;
    XPtr<XObj> out;
    EXPECT_FALSE(mapIterator->NextWithKey(key, out));
    EXPECT_EQ(key, -1);
    EXPECT_TRUE(out.IsNull());
}

TEST(ObjectMapTest, ChildrenByIdInIdOrder)
{
    XPtr<CTestProject> project(new CTestProject);
    XPtr<CTestEntity> owner = MakeEntity(project.Get(), 1, kTypeHierarchy);
    CObjectMap<CTestEntity> map;
    std::vector<XPtr<CTestEntity>> charts;
    // Attached out of order on purpose: charts[0] has id 7, charts[1] id 2 and charts[2] id 5,
    // while the map must return 2, 5, 7.
    for (int id : {7, 2, 5}) {
        charts.push_back(MakeEntity(owner.Get(), id, kTypeChart));
        ASSERT_TRUE(MapAttachChild(map, charts.back().Get()));
    }
    EXPECT_EQ(charts[0]->RefCount(), 2);  // the map holds one reference

    XPtr<XIterator> iterator;
    MapGetObjects(map, owner.Get(), iterator);
    auto* walk = dynamic_cast<XMapIterator*>(iterator.Get());
    std::vector<int> keys;
    int key = 0;
    XPtr<XObj> out;
    while (walk->NextWithKey(key, out)) {
        keys.push_back(key);
        // Lets go of the object before the next round writes into the same pointer.
        out.ResetObjectPtr();
    }
    EXPECT_EQ(keys, (std::vector<int>{2, 5, 7}));

    struct CChildren final : XAction {
        EventLog seen;
        void OnChild(CDataUnknown* object) override { seen.push_back(Describe(object)); }
    } visitor;
    EnumerateObjectMapToVisitor(map, visitor);
    EXPECT_EQ(visitor.seen, (EventLog{"-42:2", "-42:5", "-42:7"}));

    XPtr<CTestEntity> found;
    EXPECT_TRUE(LookupObjectById(map, 5, found));
    EXPECT_EQ(found.Get(), charts[2].Get());
    XPtr<CDataUnknown> asBase;
    EXPECT_TRUE(LookupObjectById(map, 5, asBase));
    // The pointer must be the entity's own base part, so it is compared after the same conversion
    // instead of as a raw address.
    EXPECT_EQ(asBase.Get(), static_cast<CDataUnknown*>(charts[2].Get()));
    XPtr<XObj> asRoot;
    EXPECT_TRUE(LookupObjectById(map, 5, asRoot));
    EXPECT_EQ(asRoot.Get(), static_cast<XObj*>(charts[2].Get()));
    // Id 5 exists, but its object is no project, so the lookup fails on the type alone.
    XPtr<CTestProject> wrong;
    EXPECT_FALSE(LookupObjectById(map, 5, wrong));
    // A miss also clears the pointer, which still held chart 5 from the lookup above.
    EXPECT_FALSE(LookupObjectById(map, 6, found));
    EXPECT_TRUE(found.IsNull());

    MapDetachChild(map, charts[1].Get());
    EXPECT_EQ(map.count(2), 0u);
    EXPECT_TRUE(charts[1]->IsDetached());
    // The map has given up its reference, so the count falls from 2 to 1, the one held by the
    // vector.
    EXPECT_EQ(charts[1]->RefCount(), 1);
    MapReleaseAll(map);
}

TEST(ObjectMapTest, DetachingAStrangerChangesNothing)
{
    XPtr<CTestProject> project(new CTestProject);
    XPtr<CTestEntity> owner = MakeEntity(project.Get(), 1, kTypeHierarchy);
    ASSERT_TRUE(owner->Attach());
    XPtr<CTestEntity> member = MakeEntity(owner.Get(), 3, kTypeChart);
    ASSERT_TRUE(member->Attach());
    // Same id, never attached: neither the map nor the stranger changes.
    XPtr<CTestEntity> stranger = MakeEntity(owner.Get(), 3, kTypeChart);
    // A known bit is set first, so that a detach which touches the state would show in the
    // comparison.
    stranger->SetStateBits(0x0100, true);
    const uint32_t state = stranger->GetStateWord();
    // The id matches an attached child but the object does not, so the member stored under 3 must
    // stay.
    owner->DetachChild(stranger.Get());
    EXPECT_EQ(stranger->GetStateWord(), state);
    XPtr<CDataUnknown> still;
    EXPECT_TRUE(owner->FindObject(kTypeChart, 3, &still));
    EXPECT_EQ(still.Get(), member.Get());
}

TEST(ObjectMapTest, CreateObjectTypedTakesIdsFromTheSharedSpace)
{
    EventLog log;
    CTestCreators<kTypeChart, kTypePosition, kTypeHierarchy> creators;
    XPtr<CTestProject> project(new CTestProject(nullptr, &log));
    XPtr<CTestEntity> hierarchy;
    EXPECT_EQ(project->CreateObjectTyped(kTypeHierarchy, hierarchy, -1), 0);
    ASSERT_FALSE(hierarchy.IsNull());
    XPtr<CTestEntity> chart;
    EXPECT_EQ(hierarchy->CreateObjectTyped(kTypeChart, chart, -1), 1);
    XPtr<CTestEntity> position;
    EXPECT_EQ(chart->CreateObjectTyped(kTypePosition, position, -1), 2);
    // An id given explicitly is used as it stands and moves the shared counter past it: after 40
    // the next free id is 41, for records too, although none was made here.
    EXPECT_EQ(chart->CreateObjectTyped(kTypePosition, position, 40), 40);
    EXPECT_EQ(project->PeekNextId(kTypeRecord), 41);

    log.clear();
    XPtr<CTestProject> wrong;
    // Binding null takes the creator away and returns the former one, which is put back at the end
    // so that later tests still find it.
    const CreateFunction former = BindCreateFunction(kTypeSubTitle, nullptr);
    EXPECT_EQ(project->CreateObjectTyped(kTypeSubTitle, wrong, -1), -1);  // no creator
    EXPECT_EQ(log, (EventLog{"project begin doing", "project end doing"}));
    BindCreateFunction(kTypeSubTitle, former);
}

}  // namespace

TEST(InlineListTest, GrowsPastItsInlineEntryAndErasesInOrder)
{
    // The list stores addresses, so the six equal zeros are still six different entries.
    int values[6] = {};
    CInlineList<int*> list;
    EXPECT_TRUE(list.empty());
    for (int& value : values) {
        list.push_back(&value);
    }
    ASSERT_EQ(list.size(), 6U);
    EXPECT_EQ(list.front(), &values[0]);
    EXPECT_EQ(list.back(), &values[5]);
    list.erase(list.begin() + 1);
    // The first erase leaves 0, 2, 3, 4, 5; removing the address of values[4] then leaves 0, 2, 3,
    // 5 in their old order.
    list.erase(std::remove(list.begin(), list.end(), &values[4]), list.end());
    EXPECT_EQ(std::vector<int*>(list.begin(), list.end()),
              (std::vector<int*>{&values[0], &values[2], &values[3], &values[5]}));
    list.erase(list.begin(), list.end());
    EXPECT_TRUE(list.empty());
    // A list that has been emptied must take new entries again, starting at index 0.
    list.push_back(&values[1]);
    EXPECT_EQ(list[0], &values[1]);
}
