/*
 * Checks object creation, deletion, lookup, change recording and batching through a test project,
 * mostly by comparing lines of an event log. The fixture gives one log to both the creators and
 * the project, so a test clears it after its setup and then compares the exact sequence that one
 * call leaves. The change recorder under test writes to a log of its own. A project made without a
 * data source starts with an error already stored, so tests that expect a particular new code
 * overwrite it first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "core/ChangeStamp.h"
#include "core/DataFixture.h"
#include "core/WatcherRegistry.h"

using namespace ywx;
using namespace qvtest;

namespace {

// Turns each recorder callback into one line of text, so a test can compare kind, object and id in
// order. Value pointers and sizes are dropped: two calls that differ only in them give equal
// lines.
class CLogRecorder final : public XChangeRecorder {
public:
    void RecordValueChange(CDataUnknown* object, int32_t id, const void*, const void*, int32_t,
                           int32_t) override
    {
        Log("value", object, id);
    }
    void RecordValueBefore(CDataUnknown* object, int32_t id, const void*, int32_t) override
    {
        Log("before", object, id);
    }
    void RecordValueAfter(CDataUnknown* object, int32_t id, const void*, int32_t) override
    {
        Log("after", object, id);
    }
    void RecordReferenceChange(CDataUnknown* object, int32_t id, CDataUnknown*,
                               CDataUnknown*) override
    {
        Log("reference", object, id);
    }
    void RecordReferenceBefore(CDataUnknown* object, int32_t id, CDataUnknown*) override
    {
        Log("reference before", object, id);
    }
    void RecordReferenceAfter(CDataUnknown* object, int32_t id, CDataUnknown*) override
    {
        Log("reference after", object, id);
    }
    void RecordReferenceChangeNewFirst(CDataUnknown* object, int32_t id, CDataUnknown*,
                                       CDataUnknown*) override
    {
        Log("reference new first", object, id);
    }
    // The flag becomes part of the text and the code takes the place of the id: code -52 with flag
    // 1 on scenario 1 reads "structure 1 -17:1 -52".
    void RecordStructure(CDataUnknown* object, int32_t code, CDataUnknown*, int32_t flag) override
    {
        Log("structure " + std::to_string(flag), object, code);
    }
    // The argument is logged in the id's place, the last two parameters are ignored, and the
    // answer is 1 whatever comes in.
    int32_t RecordCallbackChange(CDataUnknown* object, int32_t argument, int32_t, int64_t) override
    {
        Log("callback", object, argument);
        return 1;
    }

    // Separate from the fixture's log, so recorder lines never mix with the project's own collect
    // and created lines.
    EventLog m_log;

private:
    // Joins the kind, the object as "type:id" and a number, for instance "value -17:1 4" for id 4
    // on scenario 1.
    void Log(const std::string& what, CDataUnknown* object, int32_t id)
    {
        m_log.push_back(what + " " + Describe(object) + " " + std::to_string(id));
    }
};

// The order of the members matters. The log comes first because the creators and the project are
// given its address, and since members are destroyed in reverse, the project goes while the
// creators and the log still exist.
class DataFactoryTest : public ::testing::Test {
protected:
    DataFactoryTest() : m_creators(&m_log), m_project(new CTestProject(nullptr, &m_log)) {}

    // Without an owner the object goes directly under the project. The null last argument leaves
    // it to the factory to make the object; tests that pass an object there offer one they made
    // themselves. The result is null on refusal and holds no reference, so a test that needs the
    // object after its deletion must keep it in an XPtr.
    CDataUnknown* Create(int32_t typeCode, int32_t id, CDataUnknown* owner = nullptr)
    {
        return m_project->CreateObject(owner ? owner : m_project.Get(), typeCode, id, nullptr);
    }

    EventLog m_log;
    CTestCreators<kTypeFieldDef, kTypeBoxDesign, kTypeScenario, kTypeEasyDesign, kTypeProfile,
                  kTypeHierarchy, kTypePosition>
        m_creators;
    XPtr<CTestProject> m_project;
};

TEST_F(DataFactoryTest, LastErrorKeepsTheFirstCodeUnlessOverwritten)
{
    EXPECT_EQ(m_project->GetLastError(), kErrNoDataSource);
    EXPECT_FALSE(m_project->Attach());  // without a data source the factory's attach fails
    m_project->SetLastError(kResultOk, true);

    struct SCase {
        bool overwrite;
        int32_t expected;
    };
    for (const SCase& c : {SCase{false, -2}, SCase{true, -4}}) {
        // Reset with overwrite, as a plain set would leave the previous round's code standing.
        // Then -2 goes into the empty slot, and -4 replaces it only if the flag is true: false
        // ends with -2, true with -4.
        m_project->SetLastError(kResultOk, true);
        m_project->SetLastError(-2, false);
        m_project->SetLastError(-4, c.overwrite);
        EXPECT_EQ(m_project->GetLastError(), c.expected) << c.overwrite;
    }
    // The project still has no data source, yet Attach succeeds once the stored code is cleared.
    m_project->SetLastError(kResultOk, true);
    EXPECT_TRUE(m_project->Attach());
}

TEST_F(DataFactoryTest, CreationOfAFieldDefinitionNotifiesTheWatchPathsInOrder)
{
    // Id 2 is made before id 1 so that the deletion log below shows box designs visited by id,
    // -15:1 then -15:2, and not by time of creation.
    Create(kTypeBoxDesign, 2);
    Create(kTypeBoxDesign, 1);
    CDataUnknown* scenario = Create(kTypeScenario, 1);
    Create(kTypeEasyDesign, 1);
    ASSERT_NE(scenario, nullptr);
    // Only a scenario that holds something hears: the empty one is never visited.
    ASSERT_NE(Create(kTypeHierarchy, 1, scenario), nullptr);
    ASSERT_NE(Create(kTypeScenario, 2), nullptr);
    m_log.clear();

    // The project's box designs make a field's list when asked for it, and need not hear.
    CDataUnknown* field = Create(kTypeFieldDef, 0);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->GetId(), 0);
    // The new field is collected before anyone is told. Then the project hears, and after it
    // scenario 1, which holds a hierarchy; scenario 2 is absent.
    EXPECT_EQ(m_log,
              (EventLog{"project collect+ -18:0", "project created -18:0", "-17:1 created -18:0"}));

    // Field definitions hear of a deletion only when they registered for it (as formula fields
    // do); they are told at the place of their path.
    CDataUnknown* other = Create(kTypeFieldDef, 1);
    ASSERT_NE(other, nullptr);
    // The watcher is the very field that gets deleted, so it hears of its own deletion as "-18:0
    // deleted -18:0". Field 1 registered nothing and does not appear.
    const std::unique_ptr<CWatchRegistration> watch =
        AddWatcher(*m_project, CDataFactory::kWatchDeletion, kTypeFieldDef, kTypeFieldDef, field);
    m_log.clear();
    m_project->DeleteObject(field);
    // Deletion runs the other way round from creation: the watchers are told first, path by path,
    // and the project takes the field out of its collection last.
    EXPECT_EQ(m_log, (EventLog{"project deleted -18:0", "-18:0 deleted -18:0",
                               "-16:1 deleted -18:0", "-15:1 deleted -18:0", "-15:2 deleted -18:0",
                               "-17:1 deleted -18:0", "project collect- -18:0"}));
}

// A creation path to the project is filed for five codes, but only 4001 leads to a "created" line.
// Objects with the codes 0, 1180, 4000 and 10000 are collected and not announced, filed path or
// not.
TEST_F(DataFactoryTest, OnlyBuiltinTypeCodesAreWatched)
{
    // The registries live as long as the process: the paths are filed once.
    static const bool filed = [] {
        for (int32_t typeCode : {0, 1180, 4000, 10000, 4001}) {
            CDataFactory::AddWatchPath(CDataFactory::kWatchCreation, typeCode, {kTypeProject});
        }
        return true;
    }();
    ASSERT_TRUE(filed);
    for (int32_t typeCode : {0, 1180, 4000, 10000}) {
        m_log.clear();
        XPtr<CTestEntity> option = MakeEntity(m_project.Get(), 0, typeCode);
        // The object is passed in ready-made, so success means getting this same object back, not
        // a new one of the same type and id.
        ASSERT_EQ(m_project->CreateObject(m_project.Get(), typeCode, 0, option.Get()),
                  option.Get());
        EXPECT_EQ(m_log, (EventLog{"project collect+ " + std::to_string(typeCode) + ":0"}));
    }
    m_log.clear();
    XPtr<CTestEntity> legend = MakeEntity(m_project.Get(), 3, kTypeDrawingLegend);
    m_project->CreateObject(m_project.Get(), kTypeDrawingLegend, 3, legend.Get());
    EXPECT_EQ(m_log, (EventLog{"project collect+ 4001:3", "project created 4001:3"}));
}

TEST_F(DataFactoryTest, FindOrCreateIsQuiet)
{
    // The last argument decides what a miss does: false answers null, true makes the object and
    // attaches it. The same call with false then finds the one made before.
    EXPECT_EQ(m_project->FindOrCreate(m_project.Get(), kTypeScenario, 4, false), nullptr);
    EXPECT_EQ(m_project->GetLastError(), kErrNoDataSource);  // unchanged

    CDataUnknown* made = m_project->FindOrCreate(m_project.Get(), kTypeScenario, 4, true);
    ASSERT_NE(made, nullptr);
    EXPECT_FALSE(made->IsNotAttached());
    EXPECT_EQ(m_log, (EventLog{}));  // neither collected nor announced
    EXPECT_EQ(m_project->FindOrCreate(m_project.Get(), kTypeScenario, 4, false), made);
    EXPECT_EQ(m_project->GetRootObject(), m_project.Get());
}

TEST_F(DataFactoryTest, ObjectsOfOtherFactoriesAreRefused)
{
    m_project->SetLastError(kResultOk, true);
    XPtr<CTestProject> other(new CTestProject);
    XPtr<CTestEntity> foreign = MakeEntity(other.Get(), 1, kTypeScenario);
    // Owner and object both belong to the second project while the call goes to the first, which
    // refuses with kErrNotHere and leaves the object detached.
    EXPECT_EQ(m_project->CreateObject(other.Get(), kTypeScenario, 1, foreign.Get()), nullptr);
    EXPECT_EQ(m_project->GetLastError(), kErrNotHere);
    EXPECT_TRUE(foreign->IsDetached());

    // An existing object of this factory under an id its owner holds is refused and not
    // reported; the object there stays.
    m_project->SetLastError(kResultOk, true);
    CDataUnknown* first = Create(kTypeScenario, 1);
    ASSERT_NE(first, nullptr);
    XPtr<CTestEntity> twin = MakeEntity(m_project.Get(), 1, kTypeScenario);
    m_log.clear();
    EXPECT_EQ(m_project->CreateObject(m_project.Get(), kTypeScenario, 1, twin.Get()), nullptr);
    // Only an announcement is ruled out here; collect lines may or may not have been written.
    EXPECT_TRUE(std::none_of(m_log.begin(), m_log.end(), [](const std::string& line) {
        return line.find("created") != std::string::npos;
    }));
    EXPECT_EQ(m_project->GetLastError(), kErrIdTaken);
    EXPECT_TRUE(twin->IsDetached());
    XPtr<CDataUnknown> found;
    ASSERT_TRUE(m_project->FindObject(kTypeScenario, 1, &found));
    EXPECT_EQ(found.Get(), first);
    m_project->SetLastError(kResultOk, true);

    // No creator for the type: nothing is made.
    const CreateFunction former = BindCreateFunction(kTypeSubTitle, nullptr);
    EXPECT_EQ(Create(kTypeSubTitle, 1), nullptr);
    EXPECT_EQ(m_project->GetLastError(), kErrNotHere);
    // Bindings are not tied to the fixture's project, so the creator taken out above has to go
    // back for later tests. Only EXPECT checks stand in between, because a failing ASSERT would
    // return before this line.
    BindCreateFunction(kTypeSubTitle, former);
}

TEST_F(DataFactoryTest, RefusedCreationHandsOutNothing)
{
    m_project->SetLastError(kResultOk, true);
    m_project->m_refuseChildren = true;
    m_log.clear();
    EXPECT_EQ(Create(kTypeScenario, 1), nullptr);
    EXPECT_EQ(m_project->GetLastError(), kErrNotHere);
    // The collect line stands although the child is refused, but no "created" line may follow:
    // nobody hears of an object that did not get in.
    EXPECT_EQ(m_log, (EventLog{"project collect+ -17:1"}));
}

TEST_F(DataFactoryTest, DeletingTwiceReportsOnlyOnce)
{
    m_project->SetLastError(kResultOk, true);
    // The XPtr keeps the object alive through its own deletion, so that it can be passed in a
    // second time. With only the raw pointer from Create, the second call could be given freed
    // memory.
    XPtr<CDataUnknown> scenario(Create(kTypeScenario, 1));
    m_project->DeleteObject(scenario.Get());
    EXPECT_TRUE(scenario->IsDetached());
    m_log.clear();
    m_project->DeleteObject(scenario.Get());
    m_project->DeleteObject(nullptr);
    EXPECT_EQ(m_log, (EventLog{}));
    // Neither the repeated deletion nor the null one writes an event; what remains of them is this
    // stored code, which was cleared at the start.
    EXPECT_EQ(m_project->GetLastError(), kErrNotHere);
}

TEST_F(DataFactoryTest, RecordingEntriesStopWhileSuspended)
{
    CLogRecorder recorder;
    m_project->SetChangeRecorder(&recorder);
    CDataUnknown* scenario = Create(kTypeScenario, 1);
    const int value = 5;
    // Old and new value are the same address here, and the change is recorded all the same: the
    // entry does not filter out equal values.
    m_project->RecordValueChange(scenario, 4, &value, &value, 0, 0);
    {
        // The block leaves two lines, code -20 and then -36. Its braces end both objects before
        // the link calls, so whatever they write on destruction comes ahead of the link lines.
        CStructureRecordOnEntry entry(scenario);
        CStructureRecordOnExit exit(scenario);
    }
    // Setting and clearing a link share code -52 and differ only in the flag, 1 for set and 0 for
    // cleared.
    m_project->RecordLinkSet(scenario, m_project.Get());
    m_project->RecordLinkCleared(scenario, m_project.Get());
    EXPECT_EQ(m_project->SetPropertyQuiet(scenario, 3, u"quiet", 0), kErrNoDataSource);
    {
        // While this object lives, neither the recorder nor the project's log gets anything.
        // Change 1 therefore never shows up, while change 2, sent after the scope has ended, is
        // the last line of the log.
        CDataFactory::CQuietScope quiet(*m_project);
        EXPECT_TRUE(m_project->IsQuiet());
        m_project->RecordValueAfter(scenario, 4, &value, 0);
        m_project->NotifyChanged(scenario, 1);
    }
    m_project->NotifyChanged(scenario, 2);
    // Five lines from the whole test: the creation, the quiet property call and the value sent
    // inside the quiet scope leave none, although the recorder was set before all three.
    EXPECT_EQ(recorder.m_log,
              (EventLog{"value -17:1 4", "structure 0 -17:1 -20", "structure 0 -17:1 -36",
                        "structure 1 -17:1 -52", "structure 0 -17:1 -52"}));
    EXPECT_EQ(m_log.back(), "project collect~ -17:1 2");
    EXPECT_EQ(std::count(m_log.begin(), m_log.end(), "project collect~ -17:1 1"), 0);
    // The recorder is a local and dies with this body, while the fixture's project lives on, so
    // its pointer must be taken out first.
    m_project->SetChangeRecorder(nullptr);
}

TEST_F(DataFactoryTest, NestedPathStepsReachEveryLevel)
{
    // scenario 1 holds positions 1 (holding 2, holding 3) and 4.
    CDataUnknown* scenario = Create(kTypeScenario, 1);
    CDataUnknown* p1 = Create(kTypePosition, 1, scenario);
    CDataUnknown* p2 = Create(kTypePosition, 2, p1);
    Create(kTypePosition, 3, p2);
    Create(kTypePosition, 4, scenario);

    EventLog reached;
    const int32_t path[] = {kTypeScenario, kWatchPathNested, kTypePosition, kTypePosition};
    m_project->NotifyPathsWithCallback(
        path,
        [](CDataUnknown* object, void* data) {
            // The lambda captures nothing, so the log travels through the untyped pointer and has
            // to be cast back to the type it was passed as.
            static_cast<EventLog*>(data)->push_back(Describe(object));
        },
        &reached);
    // What is held comes before its holder: 3 lies in 2 and 2 in 1, so they come out as 3, 2, 1,
    // followed by the sibling 4. Each position is reached once.
    EXPECT_EQ(reached, (EventLog{"-39:3", "-39:2", "-39:1", "-39:4"}));
}

}  // namespace

// Inside a batch the thread's changes move the change stamp once, as the outermost batch ends,
// and not at all when none came; another thread's changes still move it at once.
TEST_F(DataFactoryTest, ABatchMovesTheChangeStampOnceAtItsEnd)
{
    CDataUnknown* scenario = Create(kTypeScenario, 1);
    // Read after the creation above, whose own move of the stamp would otherwise upset the sums
    // below.
    const uint64_t before = GetModelChangeStamp();
    {
        const CModelChangeBatch outer;
        m_project->NotifyChanged(scenario, 1);
        {
            const CModelChangeBatch inner;
            // Together with the two notices this makes three changes on this thread, one in the
            // outer batch and two in the inner, which add up to a single move.
            Create(kTypeScenario, 2);
            m_project->NotifyChanged(scenario, 2);
        }
        EXPECT_EQ(GetModelChangeStamp(), before) << "the inner batch ended inside the outer";
        XPtr<CTestProject> other(new CTestProject(nullptr, nullptr));
        // The thread works on a project of its own, so the two threads share no object. Joining it
        // ensures that its move has happened before the stamp is read.
        std::thread([&] { other->NotifyChanged(other.Get(), 1); }).join();
        EXPECT_EQ(GetModelChangeStamp(), before + 1) << "another thread's change";
    }
    // One move came from the other thread and one from the end of the outer batch.
    EXPECT_EQ(GetModelChangeStamp(), before + 2);
    {
        const CModelChangeBatch quiet;
    }
    EXPECT_EQ(GetModelChangeStamp(), before + 2) << "a batch without changes";
    m_project->NotifyChanged(scenario, 3);
    EXPECT_EQ(GetModelChangeStamp(), before + 3) << "after the batch, each change moves it";
}
