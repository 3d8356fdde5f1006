/*
 * Checks how a project picks ids for new objects, which creators and watch paths are registered
 * for a type code, and how cached records are numbered, added and purged. Noting a used id raises
 * a counter and peeking reads it without using it up, so the tests drive counters by noting and
 * see the effect by peeking. Creators and watch paths are not tied to one project, so a test that
 * binds another creator has to put the old one back.
 */
#include <gtest/gtest.h>

#include "core/DataFixture.h"

using namespace ywx;
using namespace qvtest;

namespace {

// Registration runs again for every test in the process, yet the chain test below expects each
// code once, so repeating it must not add entries.
class DataHolderTest : public ::testing::Test {
protected:
    DataHolderTest() : m_project(new CTestProject) { RegisterDataCreators(); }

    // Declared before the project and therefore destroyed after it, so the record types are still
    // there while the project is torn down.
    CTestRecordTypes m_records;
    XPtr<CTestProject> m_project;
};

TEST_F(DataHolderTest, IdSpacesAndReservedIds)
{
    struct SCase {
        int32_t noteType;  // 0: nothing noted
        int32_t noteId;
        int32_t peekType;
        int32_t expected;
    };
    // With nothing noted, constants start at 0 and clamping items at 1. Some types share a
    // counter: chart 17 makes the next position 18, field definition 40 the next profile item 41.
    // After constant 99 comes 101, because 100 is reserved. A field value answers -1 whether or
    // not an id was noted.
    const SCase cases[] = {
        {0, 0, kTypeConstant, 0},
        {0, 0, kTypeClampingItem, 1},
        {0, 0, kTypeFieldVal, -1},
        {kTypeChart, 17, kTypePosition, 18},
        {kTypeFieldDef, 40, kTypeProfileItem, 41},
        {kTypeRefGroup, 3, kTypeCriteria, 4},
        {kTypeConstant, 99, kTypeConstant, 101},
        {kTypeFieldVal, 5, kTypeFieldVal, -1},
    };
    for (const SCase& c : cases) {
        // A fresh project for each case keeps the ids noted in one from raising the counters of
        // the next.
        XPtr<CTestProject> holder(new CTestProject);
        if (c.noteType != 0) {
            holder->NoteUsedId(c.noteType, c.noteId);
        }
        EXPECT_EQ(holder->PeekNextId(c.peekType), c.expected) << c.noteType << " " << c.peekType;
    }
}

TEST_F(DataHolderTest, CountersOnlyGrow)
{
    m_project->NoteUsedId(kTypeFieldDef, 9);
    // 5 lies below the 9 noted before, so the next id stays 10.
    m_project->NoteUsedId(kTypeFieldDef, 5);
    EXPECT_EQ(m_project->PeekNextId(kTypeFieldDef), 10);
    m_project->NoteUsedId(kTypeFieldDef, 10);
    EXPECT_EQ(m_project->PeekNextId(kTypeFieldDef), 11);

    // The constant counter stays on a reserved id until an id is noted.
    m_project->NoteUsedId(kTypeConstant, 99);
    EXPECT_EQ(m_project->PeekNextId(kTypeConstant), 101);
    EXPECT_EQ(m_project->PeekNextId(kTypeConstant), 101);
    m_project->NoteUsedId(kTypeConstant, 101);
    EXPECT_EQ(m_project->PeekNextId(kTypeConstant), 102);

    m_project->NoteUsedId(kTypeFieldDef, INT32_MAX);  // no successor: the counter never wraps
    EXPECT_EQ(m_project->PeekNextId(kTypeFieldDef), 11);

    EXPECT_EQ(m_project->GetCounter(0), 1);
    // A counter stands one above the highest number it was raised to: 5 turns the initial 1 into
    // 6, and the later 3 changes nothing.
    m_project->RaiseCounter(0, 5);
    m_project->RaiseCounter(0, 3);
    EXPECT_EQ(m_project->GetCounter(0), 6);
}

// Ids from the ceiling up, as a file may give them, leave the counter alone, so that new ids,
// which stay below, never meet them; a counter that reaches the ceiling hands out none.
TEST_F(DataHolderTest, IdsAtTheCeilingLeaveTheCounterAlone)
{
    for (const int32_t type : {kTypePerson, kTypeFieldDef, kTypePosition, kTypeConstant}) {
        SCOPED_TRACE(type);
        XPtr<CTestProject> holder(new CTestProject);
        holder->NoteUsedId(type, 5);
        for (const int32_t high : {kIdCeiling, INT32_MAX - 1, INT32_MAX}) {
            holder->NoteUsedId(type, high);
        }
        EXPECT_EQ(holder->PeekNextId(type), 6);
        // The last id that can be handed out is kIdCeiling - 1. Noting the id two below the
        // ceiling still leaves that one; noting that one as well leaves kNoFreeId.
        holder->NoteUsedId(type, kIdCeiling - 2);
        EXPECT_EQ(holder->PeekNextId(type), kIdCeiling - 1);
        holder->NoteUsedId(type, kIdCeiling - 1);
        EXPECT_EQ(holder->PeekNextId(type), kNoFreeId);
    }
}

TEST_F(DataHolderTest, RegistryKeepsTheTypeCodeTableOrder)
{
    std::vector<int32_t> fromHead;
    // The chain is walked from its head, where the table's last code, 4008, stands, so the
    // collected codes are compared from back to front. Adding, dropping or moving a creator means
    // changing the table too.
    for (auto* c = CDataHolder::FirstCreator(); c; c = c->Next()) {
        fromHead.push_back(c->TypeCode());
    }
    const std::vector<int32_t> table = {
        -48, -18, -16,  -15, 4020, -14, -52, -13, -53, -12, -55, -58, -57,  -56,  -11,
        -54, -10, 4005, -7,  -17,  -8,  -47, -45, -44, -43, -36, -46, -42,  -41,  -40,
        -39, -38, -37,  -33, -60,  -59, -62, -61, -63, -64, -35, -6,  4006, 4007, 4008};
    EXPECT_EQ(std::vector<int32_t>(fromHead.rbegin(), fromHead.rend()), table);
}

TEST_F(DataHolderTest, WatchPathsComeOutInRegistrationOrder)
{
    using P = std::vector<WatchPath>;
    struct SCase {
        CDataFactory::EWatchRegistry registry;
        int32_t typeCode;
        P paths;
    };
    const auto kC = CDataFactory::kWatchCreation;
    const auto kD = CDataFactory::kWatchDeletion;
    // Each inner brace is one path and its numbers are the steps: {{-48}, {-17, -47}} means two
    // paths, the second leading through -17 to -47. Whole lists are compared, so a path that is
    // added, missing or moved fails the case.
    const SCase cases[] = {
        // The project's box designs make a field's list when asked for it: they need not hear
        // of new fields.
        {kC, -18, {{-48}, {-17}}},
        // Profiles' rule sets make a new criteria's rule when they are next looked at.
        {kC, 4020, {{-48}, {-17, -47}}},
        {kC, -11, {{-17}}},
        {kD, -18, {{-48}, {-18}, {-16}, {-15}, {-12}, {-11}, {-10}, {-7}, {-17}}},
        {kD, 4020, {{-48}, {-12}, {-17, -47}}},
        {kD, -12, {{-16}, {-15}, {-12}, {-17}}},
        {kD, -14, {{-16}, {-17, -47, -42}}},
        {kD, -8, {{-17}}},
    };
    for (const SCase& c : cases) {
        const P* paths = CDataFactory::WatchPaths(c.registry, c.typeCode);
        ASSERT_NE(paths, nullptr) << c.typeCode;
        EXPECT_EQ(*paths, c.paths) << c.registry << " " << c.typeCode;
    }
    // A type with no path gives a null pointer and not an empty list, so a caller must test the
    // result before using it.
    EXPECT_EQ(CDataFactory::WatchPaths(kC, kTypePosition), nullptr);
}

// Adds nothing to its base. Both creators below give the same type code, so only the C++ type
// tells a test which of them ran.
class CExpGroupStandIn final : public CTestEntity {
public:
    using CTestEntity::CTestEntity;
};

bool MakeRefGroup(CDataUnknown* owner, int32_t id, XPtr<CDataUnknown>& out)
{
    out = XPtr<CDataUnknown>(new CTestEntity(owner, id, kTypeRefGroup));
    return true;
}
bool MakeExpGroup(CDataUnknown* owner, int32_t id, XPtr<CDataUnknown>& out)
{
    out = XPtr<CDataUnknown>(new CExpGroupStandIn(owner, id, kTypeRefGroup));
    return true;
}

// One type code can have two creators. The one bound with kCreateUnderProject serves the project
// as owner, the plain one a field definition; without an owner nothing is made.
TEST_F(DataHolderTest, GroupsUnderTheProjectAreExpressionGroups)
{
    const CreateFunction oldRef = BindCreateFunction(kTypeRefGroup, &MakeRefGroup);
    const CreateFunction oldExp =
        BindCreateFunction(kTypeRefGroup, &MakeExpGroup, kCreateUnderProject);
    XPtr<CTestEntity> field = MakeEntity(m_project.Get(), 1, kTypeFieldDef);

    XPtr<CDataUnknown> underProject;
    m_project->CreateFromRegistry(m_project.Get(), kTypeRefGroup, 1, underProject);
    EXPECT_NE(dynamic_cast<CExpGroupStandIn*>(underProject.Get()), nullptr);
    XPtr<CDataUnknown> underField;
    m_project->CreateFromRegistry(field.Get(), kTypeRefGroup, 1, underField);
    // A null object has to be ruled out first: dynamic_cast of null is null too, and the next
    // check would pass with nothing made.
    ASSERT_FALSE(underField.IsNull());
    EXPECT_EQ(dynamic_cast<CExpGroupStandIn*>(underField.Get()), nullptr);
    XPtr<CDataUnknown> orphan;
    m_project->CreateFromRegistry(nullptr, kTypeRefGroup, 1, orphan);
    EXPECT_TRUE(orphan.IsNull());

    // Each former creator goes back to the slot it came from, so the second call needs the same
    // flag as the binding above.
    BindCreateFunction(kTypeRefGroup, oldRef);
    BindCreateFunction(kTypeRefGroup, oldExp, kCreateUnderProject);
}

TEST_F(DataHolderTest, ProjectsAndUnregisteredCodesAreNotMadeByTheRegistry)
{
    XPtr<CDataUnknown> project;
    m_project->CreateFromRegistry(m_project.Get(), kTypeProject, 0, project);
    EXPECT_TRUE(project.IsNull());

    XPtr<CTestEntity> marker = MakeEntity(m_project.Get(), 1, kTypeScenario);
    XPtr<CDataUnknown> untouched(marker.Get());
    m_project->CreateFromRegistry(m_project.Get(), kTypeL6Root, 0, untouched);
    // The pointer was filled beforehand so that "left alone" can be told from "set to null": an
    // unregistered code must not touch it.
    EXPECT_EQ(untouched.Get(), marker.Get());
}

TEST_F(DataHolderTest, CachedRecordsByTypeCode)
{
    const int32_t type = CTestRecordTypes::kHashed;
    XPtr<CDataUnknown> first;
    XPtr<CDataUnknown> second;
    // An id of -1 asks for the next free one, which gives 1 and then 2. Asking for 7 outright
    // raises the counter as well, so the next -1 gives 8.
    ASSERT_TRUE(m_project->CreateObjectOfType(type, -1, &first));
    ASSERT_TRUE(m_project->CreateObjectOfType(type, -1, &second));
    EXPECT_EQ(first->GetId(), 1);
    EXPECT_EQ(second->GetId(), 2);

    XPtr<CDataUnknown> seven;
    ASSERT_TRUE(m_project->CreateObjectOfType(type, 7, &seven));
    XPtr<CDataUnknown> next;
    ASSERT_TRUE(m_project->CreateObjectOfType(type, -1, &next));
    EXPECT_EQ(next->GetId(), 8);

    // A record is not in the project until it is added. From here on id 7 is taken, and asking for
    // it again fails and clears the out pointer, which is filled beforehand to show that.
    m_project->AddObject(seven.Get());
    XPtr<CDataUnknown> again(seven.Get());
    EXPECT_FALSE(m_project->CreateObjectOfType(type, 7, &again));
    EXPECT_TRUE(again.IsNull());
    EXPECT_FALSE(m_project->CreateObjectOfType(kTypeFieldDef, -1, nullptr));

    // Through the factory, with the project as owner.
    m_project->SetLastError(kResultOk, true);
    CDataUnknown* made = m_project->CreateObject(m_project.Get(), type, -1, nullptr);
    ASSERT_NE(made, nullptr);
    // 8 went to a record that was never added, and it is still not given out again.
    EXPECT_EQ(made->GetId(), 9);
    EXPECT_EQ(m_project->CreateObject(m_project.Get(), type, 7, nullptr), nullptr);
    EXPECT_EQ(m_project->GetLastError(), kErrNotHere);
}

TEST_F(DataHolderTest, PurgeDropsRecordsOnlyTheCacheHolds)
{
    auto one = Value(1);
    auto two = Value(2);
    // Only the cache refers to this record, while the XPtr on the next line gives the other a
    // second holder. The purge may free the first, so its raw pointer must not be followed
    // afterwards; the test looks it up by id instead.
    CDataCached* loose = m_project->InternValue(one.Get(), CTestRecordTypes::kHashed);
    XPtr<CDataCached> kept(m_project->InternValue(two.Get(), CTestRecordTypes::kHashed));
    ASSERT_NE(loose, nullptr);
    m_project->PurgeUnreferenced();
    EXPECT_EQ(m_project->FindCachedRecord(CTestRecordTypes::kHashed, 1), nullptr);
    EXPECT_EQ(m_project->FindCachedRecord(CTestRecordTypes::kHashed, 2), kept.Get());
    EXPECT_FALSE(kept->IsDetached());
}

}  // namespace
