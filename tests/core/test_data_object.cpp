/*
 * Checks the life of a single data object: its state word, attaching and detaching, the references
 * it holds on its owners, the walk over its children, its storage key and loading on demand. Most
 * tests place objects under one attached scenario and read the outcome as raw bits, reference
 * counts or log lines. The load test builds its own projects, because the function that makes the
 * loader has to be set before a project is constructed with a data source.
 */
#include <gtest/gtest.h>

#include "core/DataFixture.h"

using namespace ywx;
using namespace qvtest;

namespace {

class DataObjectTest : public ::testing::Test {
protected:
    // Done here and not in a constructor because ASSERT needs a function that returns void, and a
    // fatal failure in SetUp keeps the test body from running. Project and owner write to the same
    // log.
    void SetUp() override
    {
        m_project = XPtr<CTestProject>(new CTestProject(nullptr, &m_log));
        m_owner = MakeEntity(m_project.Get(), 1, kTypeScenario, &m_log);
        ASSERT_TRUE(m_owner->Attach());
    }

    EventLog m_log;
    XPtr<CTestProject> m_project;
    XPtr<CTestEntity> m_owner;
};

TEST_F(DataObjectTest, NewObjectIsDetachedWithoutPins)
{
    // Held by a raw pointer at first, since an XPtr would already raise the count from 0 to 1 and
    // hide the starting state.
    auto* object = new CTestEntity(m_owner.Get(), 5, kTypeHierarchy);
    // Bits 31 and 27 are set from the start and the rest are zero.
    EXPECT_EQ(object->GetStateWord(), 0x88000000u);
    EXPECT_EQ(object->RefCount(), 0);
    EXPECT_FALSE(CDataUnknown::HasOwnerPins(object));
    EXPECT_TRUE(object->IsDetached());
    EXPECT_TRUE(object->IsNotAttached());
    XPtr<CTestEntity> held(object);
    EXPECT_EQ(object->RefCount(), 1);
}

TEST_F(DataObjectTest, UserAndStateBitsChangeOnlyTheirByte)
{
    XPtr<CTestEntity> object = MakeEntity(m_owner.Get(), 5, kTypeHierarchy);
    // Only bits 16 to 23 belong to the user. Of 0x12345678 that leaves 0x00340000, which joins the
    // starting 0x88000000 to give 0x88340000.
    object->SetUserBits(0x12345678);
    EXPECT_EQ(object->GetStateWord(), 0x88340000u);
    EXPECT_EQ(object->GetUserBits(), 0x00340000u);

    // State bits lie in bits 8 to 15, so 0xFFFF sets just 0xFF00. Clearing 0x0F00 then leaves
    // 0xF000, with the user's 0x34 as it was.
    object->SetStateBits(0xFFFF, true);
    EXPECT_EQ(object->GetStateWord(), 0x8834FF00u);
    EXPECT_EQ(object->GetStateBits(), 0xFF00u);
    object->SetStateBits(0x0F00, false);
    EXPECT_EQ(object->GetStateBits(), 0xF000u);
    EXPECT_EQ(object->GetUserBits(), 0x00340000u);
}

TEST_F(DataObjectTest, RefusedAttachPinsOwnersUpToTheFactory)
{
    XPtr<CTestEntity> middle = MakeEntity(m_owner.Get(), 2, kTypeHierarchy);
    ASSERT_TRUE(middle->Attach());
    middle->m_refuseChildren = true;
    // Counted after the middle object has attached, so any later difference comes from the child
    // alone.
    const int ownerCount = m_owner->RefCount();
    const int middleCount = middle->RefCount();
    const int projectCount = m_project->RefCount();

    XPtr<CTestEntity> child = MakeEntity(middle.Get(), 3, kTypeChart);
    EXPECT_FALSE(child->Attach());
    EXPECT_TRUE(child->GetStateWord() & kStateDetached);
    EXPECT_FALSE(child->GetStateWord() & kStateAttachBegun);
    EXPECT_TRUE(CDataUnknown::HasOwnerPins(child.Get()));
    // A refused child takes one extra reference on each owner above it, which keeps them alive as
    // long as the child exists. The project, where the chain ends, is not counted.
    EXPECT_EQ(middle->RefCount(), middleCount + 1);
    EXPECT_EQ(m_owner->RefCount(), ownerCount + 1);
    EXPECT_EQ(m_project->RefCount(), projectCount);

    // Serves only as an address: the reset below drops the last reference to the child, so the
    // pointer may be looked up but not followed.
    CDataUnknown* raw = child.Get();
    child.ResetObjectPtr();
    EXPECT_FALSE(CDataUnknown::HasOwnerPins(raw));
    EXPECT_EQ(middle->RefCount(), middleCount);
    EXPECT_EQ(m_owner->RefCount(), ownerCount);
}

TEST_F(DataObjectTest, LastReleaseRunsTheFinalHookOnce)
{
    // The counter is static and keeps its value between tests, so it starts from zero here.
    CTestEntity::m_finalReleases = 0;
    XPtr<CTestEntity> object = MakeEntity(m_owner.Get(), 5, kTypeHierarchy);
    object->m_pokeOnFinalRelease = true;
    XPtr<CTestEntity> second = object;
    // One of two references goes, so the hook stays silent; it runs when the other goes too.
    second.ResetObjectPtr();
    EXPECT_EQ(CTestEntity::m_finalReleases, 0);
    object.ResetObjectPtr();
    EXPECT_EQ(CTestEntity::m_finalReleases, 1);
}

TEST_F(DataObjectTest, AttachNotesTheIdAndRegistersOnlyRealStorageKeys)
{
    XPtr<CTestEntity> keyless = MakeEntity(m_project.Get(), 41, kTypeChart);
    XPtr<CTestEntity> keyed = MakeEntity(m_project.Get(), 3, kTypeHierarchy);
    // The upper 32 bits of the key carry a type code and the lower ones a number. The other object
    // keeps its default key, and the log below has no register line for it.
    keyed->m_storageKey = (static_cast<int64_t>(kTypeProject) << 32) | 7;
    m_log.clear();

    EXPECT_TRUE(keyless->Attach());
    EXPECT_TRUE(keyed->Attach());
    EXPECT_FALSE(keyless->IsNotAttached());
    EXPECT_EQ(m_project->PeekNextId(kTypePosition), 42);  // charts share the id space
    EXPECT_EQ(m_log, (EventLog{"project register -47:3"}));

    m_log.clear();
    keyless->Detach();
    keyed->Detach();
    keyed->Detach();  // already detached: nothing more happens
    EXPECT_EQ(m_log, (EventLog{"project unregister -47:3"}));
    EXPECT_TRUE(keyed->IsDetached());
    XPtr<CDataUnknown> found;
    EXPECT_FALSE(m_project->FindObject(kTypeHierarchy, 3, &found));
}

TEST_F(DataObjectTest, UpdateAttachedBitTouchesOnlyThatBit)
{
    const uint32_t before = m_owner->GetStateWord();
    // The argument means "not attached": true clears kStateAttached and false sets it again. The
    // answer is the word as it was before the change.
    EXPECT_EQ(m_owner->UpdateAttachedBit(true), before);
    EXPECT_TRUE(m_owner->IsNotAttached());
    EXPECT_EQ(m_owner->GetStateWord(), before & ~static_cast<uint32_t>(kStateAttached));
    m_owner->UpdateAttachedBit(false);
    EXPECT_EQ(m_owner->GetStateWord(), before);
}

TEST_F(DataObjectTest, ForAllDataVisitsParentsBeforeChildren)
{
    XPtr<CTestEntity> a = MakeEntity(m_owner.Get(), 1, kTypeHierarchy);
    XPtr<CTestEntity> b = MakeEntity(a.Get(), 2, kTypeChart);
    XPtr<CTestEntity> c = MakeEntity(a.Get(), 3, kTypeChart);
    XPtr<CTestEntity> d = MakeEntity(m_owner.Get(), 4, kTypeHierarchy);
    for (auto* object : {a.Get(), b.Get(), c.Get(), d.Get()}) {
        ASSERT_TRUE(object->Attach());
    }
    struct CNames final : XDataAction {
        EventLog seen;
        void Apply(CDataUnknown& object) override { seen.push_back(Describe(&object)); }
    } action;
    m_owner->forAllData(action);
    // The walk goes down before it goes on: hierarchy 1 is followed by its charts 2 and 3, and
    // only then by its sibling 4. The starting object comes first.
    EXPECT_EQ(action.seen, (EventLog{"-17:1", "-47:1", "-42:2", "-42:3", "-47:4"}));
}

TEST_F(DataObjectTest, InternValueWithoutCachedTypeAnswersMinusOne)
{
    XPtr<CDataCached> record;
    EXPECT_EQ(m_owner->InternValue(Value(3).Get(), kTypeFieldDef, &record), -1);
    EXPECT_TRUE(record.IsNull());
}

TEST_F(DataObjectTest, ChangeStorageKeyReKeysThroughTheFactory)
{
    int32_t field = 1;
    m_log.clear();
    // The caller's field receives the new key. An attached object is taken out of the register
    // before it is entered again, so it does not stand there twice.
    m_owner->ChangeStorageKey(9, &field);
    EXPECT_EQ(field, 9);
    EXPECT_EQ(m_log, (EventLog{"project unregister -17:1", "project register -17:1"}));

    // An object that is not attached, before its attach or after its detach, is never put in
    // the register, where it would outlive itself.
    XPtr<CTestEntity> loose = MakeEntity(m_project.Get(), 5, kTypeHierarchy);
    int32_t looseKey = 1;
    m_log.clear();
    loose->ChangeStorageKey(11, &looseKey);
    EXPECT_EQ(looseKey, 11);
    EXPECT_EQ(m_log, (EventLog{"project unregister -47:5"}));
    ASSERT_TRUE(loose->Attach());
    loose->Detach();
    m_log.clear();
    loose->ChangeStorageKey(12, &looseKey);
    EXPECT_EQ(m_log, (EventLog{"project unregister -47:5"}));
}

// A loader that records what it is asked to load.
class CFakeLoader final : public CObj, public XAccessFilter {
public:
    explicit CFakeLoader(EventLog* log) : m_log(log) {}
    int32_t RunPrimaryAccess(XAccessOperation&) override { return 0; }
    int32_t RunSecondaryAccess(XAccessOperation&) override { return 0; }
    void RequestLoad(CDataUnknown* object, uint32_t bits) override
    {
        // Clears exactly the bits asked for. Bits left standing would still mark the object as not
        // loaded at its next use.
        object->SetUserBits(object->GetUserBits() & ~bits);
        m_log->push_back("load " + Describe(object) + " " + std::to_string(bits));
    }
    void GetSelector(XPtr<XObj>& out) override { out.ResetObjectPtr(); }

private:
    EventLog* m_log;
};

// The maker is a plain function with a fixed signature and no room for a log, so the load test
// passes its log through this global.
EventLog* g_loaderLog = nullptr;

int32_t MakeFakeLoader(XPtr<XAccessFilter>& out, int32_t handle, CDataFactory* factory)
{
    // Without a handle nothing is made and the out pointer stays as it was. The second half of the
    // load test relies on this: handle 0 leaves the project with no filter and with
    // kErrNoDataSource.
    if (handle == 0 || !factory) {
        return kAccessFilterMissingInput;
    }
    out = XPtr<XAccessFilter>(new CFakeLoader(g_loaderLog));
    return 0;
}

class CFakeSource final : public XDataSource {
public:
    explicit CFakeSource(int32_t handle) : m_handle(handle) {}
    int32_t GetAccessHandle() override { return m_handle; }

private:
    int32_t m_handle;
};

TEST(DataObjectLoadTest, DemandBitsLoadBeforeUse)
{
    EventLog log;
    g_loaderLog = &log;
    const AccessFilterMaker old = SetAccessFilterMaker(&MakeFakeLoader);
    {
        // Declared before the project and so destroyed after it. Both end with this block, before
        // the maker and the log pointer are reset.
        CFakeSource source(17);
        XPtr<CTestProject> project(new CTestProject(&source));
        EXPECT_EQ(project->GetLastError(), kResultOk);
        XPtr<CTestEntity> parent = MakeEntity(project.Get(), 1, kTypeScenario);
        ASSERT_TRUE(parent->Attach());
        XPtr<CTestEntity> child = MakeEntity(parent.Get(), 2, kTypeHierarchy);
        ASSERT_TRUE(child->Attach());
        // Set only after both objects are attached, so the loads logged below come from the calls
        // that follow.
        parent->SetUserBits(kUserOwnNotLoaded | kUserChildrenNotLoaded);

        EXPECT_TRUE(parent->FindObject(kTypeHierarchy, 2));  // no out pointer, still an answer
        // Looking for a child asks for the children's bit alone: 131072 is 0x20000. The bit for
        // the object's own data stays set until that data is needed.
        EXPECT_EQ(log, (EventLog{"load -17:1 131072"}));
        EXPECT_EQ(parent->GetUserBits(), static_cast<uint32_t>(kUserOwnNotLoaded));
        XPtr<XIterator> children;
        parent->GetObjects(kTypeHierarchy, &children);
        // The children's bit is already clear, so listing them asks for no second load.
        EXPECT_EQ(log.size(), 1u);

        XVariant name;
        parent->GetValue(name);
        // Reading the object's own value triggers the other load, 65536 or 0x10000, and no user
        // bit is left.
        EXPECT_EQ(log.back(), "load -17:1 65536");
        EXPECT_EQ(parent->GetUserBits(), 0u);
    }
    {
        CFakeSource noHandle(0);
        XPtr<CTestProject> project(new CTestProject(&noHandle));
        EXPECT_EQ(project->GetAccessFilter(), nullptr);
        EXPECT_EQ(project->GetLastError(), kErrNoDataSource);
    }
    // The maker is set for the whole process, so the former one goes back; the log is a local, and
    // the global must not keep its address.
    SetAccessFilterMaker(old);
    g_loaderLog = nullptr;
}

}  // namespace
