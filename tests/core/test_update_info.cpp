/*
 * Tests the collector that gathers what an edit did to objects. It keeps flags for each object,
 * lists of created and deleted objects, a type word that gathers the flags seen for a type, the
 * old values of type changes, and a scope. Objects go in through the Collect calls, AddFlags,
 * SetFlags and NoteTypeChange, and come out through Enumerate and the getters until Reset empties
 * everything. A fake owner stands in for the project and logs the hooks that Close and Reset call.
 */
#include <gtest/gtest.h>

#include "core/CUpdateInfo.h"
#include "core/DataFixture.h"
#include "core/XUpdateOwner.h"

using namespace ywx;
using namespace qvtest;

namespace {

// The project's side of the collector: answers the test project and logs the hooks.
class CFakeUpdateOwner final : public XUpdateOwner {
public:
    explicit CFakeUpdateOwner(CDataFactory* factory) : m_factory(factory) {}

    XObj* GetUpdateProject() override { return m_factory; }
    CDataFactory* GetUpdateFactory() override { return m_factory; }
    void OnCollectorClosed() override { m_log.push_back("closed"); }
    void BeforeUpdatesCleared() override { m_log.push_back("before"); }
    void AfterUpdatesCleared() override { m_log.push_back("after"); }

    // Holds the hooks in call order, so a test can check the sequence as well as the calls.
    EventLog m_log;

private:
    CDataFactory* m_factory;
};

class UpdateInfoTest : public ::testing::Test {
protected:
    // The objects reached through an iterator, described.
    static std::vector<std::string> Listed(XIterator* iterator)
    {
        std::vector<std::string> result;
        XPtr<XObj> next;
        while (iterator && iterator->Next(next)) {
            result.push_back(Describe(next->AsDataObject()));
            // Lets go of the last object before Next writes the following one into the same
            // pointer.
            next.ResetObjectPtr();
        }
        return result;
    }
    std::vector<std::string> Enumerated(int32_t kind, int32_t type)
    {
        XPtr<XIterator> iterator;
        EXPECT_TRUE(m_updates.Enumerate(kind, type, &iterator));
        return Listed(iterator.Get());
    }

    // The order of these three members matters: the owner is built from the project and the
    // collector from the owner, and they are destroyed in reverse.
    XPtr<CTestProject> m_project{new CTestProject};
    CFakeUpdateOwner m_owner{m_project.Get()};
    CUpdateInfo m_updates{m_owner};
};

// Flags add up on one entry, so the object is found under the created kind as well as under 0x100,
// once in each. The type word holds the same union, and 0x4, which nothing set, lists nothing.
TEST_F(UpdateInfoTest, CreatedThenChangedIsListedOnceWithBothFlags)
{
    XPtr<CTestEntity> chart = MakeEntity(m_project.Get(), 4, kTypeChart);
    m_updates.CollectCreatedObject(chart.Get());
    m_updates.AddFlags(chart.Get(), 0x100);
    EXPECT_EQ(Enumerated(kUpdateCreated, kTypeChart), (std::vector<std::string>{"-42:4"}));
    EXPECT_EQ(m_updates.GetFlags(chart.Get()), kUpdateCreated | 0x100u);
    EXPECT_EQ(m_updates.GetTypeWord(kTypeChart), kUpdateCreated | 0x100u);
    EXPECT_EQ(Enumerated(0x100, kTypeChart), (std::vector<std::string>{"-42:4"}));
    EXPECT_TRUE(Enumerated(0x4, kTypeChart).empty());
}

// Flags 0 remove the object's entry and both of its places in the created list. The type word
// stays as it was, so it can name a kind that no listed object has any more.
TEST_F(UpdateInfoTest, SetFlagsZeroTakesACreatedObjectOutButKeepsTheTypeWord)
{
    XPtr<CTestEntity> chart = MakeEntity(m_project.Get(), 4, kTypeChart);
    const int before = chart->RefCount();
    m_updates.CollectCreatedObject(chart.Get());
    m_updates.CollectCreatedObject(chart.Get());  // reported twice, listed twice
    EXPECT_EQ(Enumerated(kUpdateCreated, kTypeChart).size(), 2u);
    m_updates.SetFlags(chart.Get(), 0);
    EXPECT_EQ(m_updates.GetFlags(chart.Get()), 0u);
    EXPECT_TRUE(Enumerated(kUpdateCreated, kTypeChart).empty());
    EXPECT_EQ(m_updates.GetTypeWord(kTypeChart), static_cast<uint32_t>(kUpdateCreated));
    EXPECT_TRUE(m_updates.GetFlaggedObjects(kTypeChart).empty());
    // Both list places and the flag entry have given back their references.
    EXPECT_EQ(chart->RefCount(), before);
}

// SetFlags overwrites where AddFlags would add: created goes, deleted stays and 0x8000 is new. The
// type word still gathers, so it ends with all three bits.
TEST_F(UpdateInfoTest, SetFlagsReplacesAndDropsOnlyTheListsWhoseBitsGo)
{
    XPtr<CTestEntity> chart = MakeEntity(m_project.Get(), 4, kTypeChart);
    m_updates.CollectCreatedObject(chart.Get());
    m_updates.CollectDeletedObject(chart.Get());
    m_updates.SetFlags(chart.Get(), kUpdateDeleted | 0x8000);
    EXPECT_TRUE(Enumerated(kUpdateCreated, kTypeChart).empty());
    EXPECT_EQ(Enumerated(kUpdateDeleted, kTypeChart), (std::vector<std::string>{"-42:4"}));
    EXPECT_EQ(m_updates.GetFlags(chart.Get()), kUpdateDeleted | 0x8000u);
    EXPECT_EQ(m_updates.GetTypeWord(kTypeChart), kUpdateCreated | kUpdateDeleted | 0x8000u);

    // An object without an entry gains one; with flags 0 nothing happens.
    XPtr<CTestEntity> other = MakeEntity(m_project.Get(), 5, kTypeChart);
    m_updates.SetFlags(other.Get(), 0);
    EXPECT_EQ(m_updates.GetFlags(other.Get()), 0u);
    m_updates.SetFlags(other.Get(), 0x40);
    EXPECT_EQ(m_updates.GetFlags(other.Get()), 0x40u);
}

// Whether an object is collected depends on its type and on the event: a constant is ignored when
// created, and a connector is ignored when created but listed when deleted.
TEST_F(UpdateInfoTest, OnlyListedTypesAreCollectedAsCreatedOrDeleted)
{
    XPtr<CTestEntity> constant = MakeEntity(m_project.Get(), 7, kTypeConstant);
    XPtr<CTestEntity> connector = MakeEntity(m_project.Get(), 8, kTypeConnector);
    m_updates.CollectCreatedObject(constant.Get());
    m_updates.CollectCreatedObject(connector.Get());
    m_updates.CollectDeletedObject(connector.Get());
    EXPECT_EQ(m_updates.GetFlags(constant.Get()), 0u);
    EXPECT_EQ(m_updates.GetTypeWord(kTypeConstant), 0u);
    EXPECT_EQ(m_updates.GetFlags(connector.Get()), static_cast<uint32_t>(kUpdateDeleted));
    EXPECT_EQ(Enumerated(kUpdateDeleted, kTypeConnector), (std::vector<std::string>{"-38:8"}));

    // Lists of unlisted types and empty lists both answer an empty iterator.
    EXPECT_TRUE(Enumerated(kUpdateCreated, kTypeConstant).empty());
    EXPECT_TRUE(Enumerated(kUpdateCreated, kTypeChart).empty());
    EXPECT_TRUE(Enumerated(kUpdateKind8, kTypeConstant).empty());
    // A flag kind of a type nothing flagged: false and an empty out pointer.
    XPtr<XIterator> iterator(new CFakeIterator);
    // The pointer is filled beforehand, so the check after this shows that a failed Enumerate
    // clears it and leaves no stale iterator with the caller.
    EXPECT_FALSE(m_updates.Enumerate(0x4, kTypeConstant, &iterator));
    EXPECT_FALSE(iterator);
}

// Flags reported for the project itself go to the type word alone, without an object entry.
// SetFlags adds to that word here too: 0x4000 and 0x10 give 0x4010.
TEST_F(UpdateInfoTest, TheProjectOnlyReachesItsTypeWord)
{
    m_updates.AddFlags(m_project.Get(), 0x4000);
    m_updates.SetFlags(m_project.Get(), 0x10);
    EXPECT_EQ(m_updates.GetTypeWord(kTypeProject), 0x4010u);
    EXPECT_EQ(m_updates.GetFlags(m_project.Get()), 0u);
    EXPECT_TRUE(m_updates.GetFlaggedObjects(kTypeProject).empty());
    XPtr<XIterator> iterator;
    EXPECT_FALSE(m_updates.Enumerate(0x4000, kTypeProject, &iterator));
}

// The foreign chart has an ordinary type and id; belonging to another project is what makes
// GetFlags answer 0. Null gets the same answer.
TEST_F(UpdateInfoTest, ObjectsOfAnotherProjectHaveNoFlags)
{
    XPtr<CTestProject> other(new CTestProject);
    XPtr<CTestEntity> foreign = MakeEntity(other.Get(), 4, kTypeChart);
    m_updates.AddFlags(foreign.Get(), 0x100);
    EXPECT_EQ(m_updates.GetFlags(foreign.Get()), 0u);
    EXPECT_EQ(m_updates.GetFlags(nullptr), 0u);
}

// A scope of 0 means none was given, so it never wins over a real one. From 0, merging 0, 4 and 9
// gives 0, 4 and 4; from 5, merging 3 and 0 gives 3 and 3.
TEST_F(UpdateInfoTest, ScopesMergeToTheSmallestNonZero)
{
    const struct {
        int32_t start;
        std::vector<int32_t> merged;
        int32_t expected;
    } cases[] = {
        {5, {3, 0}, 3},
        {0, {7}, 7},
        {0, {0, 4, 9}, 4},
        {2, {0}, 2},
    };
    for (const auto& c : cases) {
        // Sets the scope afresh, so nothing carries over from the case before.
        m_updates.Start(0, c.start);
        for (int32_t scope : c.merged) {
            m_updates.MergeScope(scope);
        }
        EXPECT_EQ(m_updates.GetScope(), c.expected) << "from " << c.start;
    }
}

// Follows one collector from Start to Reset. Start stores hint and scope, Close calls its hook,
// and Reset calls one hook before and one after it empties flags, lists, type words and type
// changes.
TEST_F(UpdateInfoTest, StartCloseAndResetTalkToTheProject)
{
    m_updates.Start(6, 2);
    SUpdateRect rect{1, 2, 3, 4};
    m_updates.GetUpdateRect(rect);
    EXPECT_EQ(rect.left + rect.top + rect.right + rect.bottom, 0.0);
    EXPECT_EQ(m_updates.GetHint(), 6);
    EXPECT_EQ(m_updates.GetProject(), static_cast<XObj*>(m_project.Get()));
    EXPECT_EQ(m_updates.GetDataFactory(), m_project.Get());
    m_updates.SetNothingToReport(true);
    EXPECT_FALSE(m_updates.HasUpdates());
    m_updates.SetNothingToReport(false);
    EXPECT_TRUE(m_updates.HasUpdates());

    XPtr<CTestEntity> position = MakeEntity(m_project.Get(), 9, kTypePosition);
    // Taken before anything is collected, so the last check can show that every reference was
    // returned.
    const int before = position->RefCount();
    m_updates.CollectCreatedObject(position.Get());
    m_updates.AddFlags(position.Get(), 0x200000);
    m_updates.NoteTypeChange(position.Get(), XVariant::InitInt(3), 1);
    XPtr<XIterator> handedOut;
    // Taken before Reset on purpose, to show that the iterator does not depend on the collector's
    // own list.
    m_updates.Enumerate(kUpdateCreated, kTypePosition, &handedOut);
    m_updates.Close();
    m_updates.Reset();
    EXPECT_EQ(m_owner.m_log, (EventLog{"closed", "before", "after"}));
    EXPECT_EQ(m_updates.GetFlags(position.Get()), 0u);
    EXPECT_EQ(m_updates.GetTypeWord(kTypePosition), 0u);
    EXPECT_TRUE(Enumerated(kUpdateCreated, kTypePosition).empty());
    TypeChangeMap changes;
    EXPECT_FALSE(m_updates.GetTypeChanges(changes));
    // An iterator handed out earlier keeps its copy of the list.
    EXPECT_EQ(Listed(handedOut.Get()), (std::vector<std::string>{"-39:9"}));
    // The iterator's copy still holds a reference to the position, so it must go before the counts
    // are compared.
    handedOut.ResetObjectPtr();
    EXPECT_EQ(position->RefCount(), before);
}

// Two notes for one object make one entry. The old value stays at 3, what it was before the first
// change, while the flag follows the latest note and goes from 1 to 0.
TEST_F(UpdateInfoTest, TypeChangesKeepTheFirstOldValueAndTheLatestFlag)
{
    XPtr<CTestEntity> field = MakeEntity(m_project.Get(), 2, kTypeFieldDef);
    m_updates.NoteTypeChange(field.Get(), XVariant::InitInt(3), 1);
    m_updates.NoteTypeChange(field.Get(), XVariant::InitInt(8), 0);
    TypeChangeMap changes;
    ASSERT_TRUE(m_updates.GetTypeChanges(changes));
    ASSERT_EQ(changes.size(), 1u);
    const CTypeChange& change = changes.begin()->second;
    EXPECT_EQ(change.GetFlag(), 0);
    XVariant old;
    EXPECT_TRUE(change.GetOldValue(&old));
    EXPECT_EQ(old.GetInt(), 3);
}

}  // namespace
