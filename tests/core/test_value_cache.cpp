#include <gtest/gtest.h>

#include <stdexcept>

#include "core/DataFixture.h"
#include "util/IQvImgMgr.h"

using namespace ywx;
using namespace qvtest;

namespace {

class ValueCacheTest : public ::testing::TestWithParam<int32_t> {
protected:
    ValueCacheTest() : m_project(new CTestProject) {}

    CDataCached* Intern(int value)
    {
        return m_project->InternValue(Value(value).Get(), GetParam());
    }

    CTestRecordTypes m_records;
    XPtr<CTestProject> m_project;
};

TEST_P(ValueCacheTest, EqualValuesShareOneRecord)
{
    CDataCached* first = Intern(4);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetId(), 1);
    EXPECT_EQ(Intern(4), first);
    // 7 hashes like 4 in the test records and must still get its own record.
    CDataCached* second = Intern(7);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetId(), 2);
    EXPECT_EQ(Intern(7), second);
    EXPECT_EQ(Intern(4), first);
    EXPECT_EQ(Intern(5)->GetId(), 3);
    EXPECT_TRUE(first->GetUserBits() & kUserCachedValue);
}

TEST_P(ValueCacheTest, RecordsReadFromAFileAreFoundByValue)
{
    // A reader makes the record with its stored id, attaches it, then sets its value.
    XPtr<CDataUnknown> record;
    ASSERT_TRUE(m_project->CreateObjectOfType(GetParam(), 5, &record));
    m_project->AddObject(record.Get());
    const int value = 9;
    EXPECT_EQ(record->SetPropertyById(4, &value, 0), CDataCached::kRecordChanged);
    EXPECT_EQ(Intern(9), record.Get());

    // A changed value is found under its new value only.
    const int changed = 11;
    record->SetPropertyById(4, &changed, 0);
    EXPECT_EQ(Intern(11), record.Get());
    CDataCached* fresh = Intern(9);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->GetId(), 6);
}

INSTANTIATE_TEST_SUITE_P(HashedAndScanned, ValueCacheTest,
                         ::testing::Values(CTestRecordTypes::kHashed, CTestRecordTypes::kScanned));

TEST(ValueCacheTypesTest, EveryCachedTypeHasAnEntry)
{
    XPtr<CTestProject> project(new CTestProject);
    for (int32_t type : CDataCacher::kCachedTypes) {
        EXPECT_TRUE(project->HasCachedType(type)) << type;
    }
    EXPECT_FALSE(project->HasCachedType(kTypeFieldDef));
    auto value = Value(1);
    EXPECT_EQ(project->InternValue(value.Get(), kTypeFieldDef), nullptr);
}

TEST(ValueCacheTypesTest, IdInFactoryOfOwnRecordInternsNothing)
{
    CTestRecordTypes records;
    XPtr<CTestProject> project(new CTestProject);
    auto value = Value(3);
    XPtr<CDataCached> record(project->InternValue(value.Get(), CTestRecordTypes::kHashed));
    EXPECT_EQ(IdInFactory(record, project.Get()), 1);
    EXPECT_EQ(IdInFactory(XPtr<CDataCached>(), project.Get()), 0);
    auto other = Value(4);
    EXPECT_EQ(project->InternValue(other.Get(), CTestRecordTypes::kHashed)->GetId(), 2);
}

TEST(ValueCacheTypesTest, EmptyingDetachesAllButLayoutRecords)
{
    CTestRecordTypes records;
    const SCachedTypeFunctions old = CDataCacher::RegisterCachedType(
        kTypeBoxLayout, {&CreateTestRecord<kTypeBoxLayout>, nullptr, nullptr});
    {
        XPtr<CTestProject> project(new CTestProject);
        auto value = Value(3);
        XPtr<CDataCached> box(project->InternValue(value.Get(), CTestRecordTypes::kHashed));
        XPtr<CDataCached> layout(project->InternValue(value.Get(), kTypeBoxLayout));
        project->unComplete();
        EXPECT_TRUE(box->IsDetached());
        EXPECT_EQ(project->FindCachedRecord(CTestRecordTypes::kHashed, 1), nullptr);
        EXPECT_FALSE(layout->IsDetached());
    }
    CDataCacher::RegisterCachedType(kTypeBoxLayout, old);
}

// A download listener that logs and can be told to throw.
class CLogSink final : public IDwnldNotify {
public:
    void OnStarted(CQvImg*) override { Log("started"); }
    void OnDownloaded(CQvImg*, int32_t value) override
    {
        Log("downloaded " + std::to_string(value));
    }
    void OnFailed(CQvImg*, int32_t, const QString&, const QString&) override { Log("failed"); }
    void OnChanged(CQvImg*) override { Log("changed"); }

    EventLog m_log;
    bool m_throw = false;

private:
    void Log(const std::string& line)
    {
        m_log.push_back(line);
        if (m_throw) {
            throw std::runtime_error("listener failed");
        }
    }
};

CQvImg* Picture(uintptr_t n)
{
    return reinterpret_cast<CQvImg*>(n * 16);
}

TEST(ValueCacheDownloadTest, FinishedDownloadsAreQueuedUntilTaken)
{
    XPtr<CTestProject> project(new CTestProject);
    CLogSink sink;
    project->OnDownloaded(Picture(1), 0);  // no sink yet: still queued
    project->SetDownloadSink(&sink);
    project->OnStarted(Picture(2));
    project->OnFailed(Picture(2), -1, QStringLiteral("http://example.invalid/a.png"), {});
    project->OnDownloaded(Picture(1), 0);
    EXPECT_EQ(sink.m_log, (EventLog{"started", "failed", "downloaded 1"}));
    EXPECT_TRUE(project->HasPendingDownloads());

    // A listener that throws keeps the notice queued.
    sink.m_throw = true;
    project->OnChanged(Picture(2));
    sink.m_throw = false;
    // Both copies of a notice go.
    project->OnChanged(Picture(1));

    std::vector<CQvImg*> taken;
    project->TakeFinishedDownloads([&](CQvImg* picture) { taken.push_back(picture); });
    EXPECT_EQ(taken, (std::vector<CQvImg*>{Picture(2)}));
    EXPECT_FALSE(project->HasPendingDownloads());
}

// A picture manager that logs how the cache uses it.
class CFakeImgMgr final : public IQvImgMgr {
public:
    IQvStreamMgr* GetStreamManager() override { return nullptr; }
    IDwnldNotify* GetNotifySink() override { return m_sink; }
    void SetNotifySink(IDwnldNotify* sink) override
    {
        m_sink = sink;
        s_log.push_back(sink ? "sink set" : "sink cleared");
    }
    void Delete() override
    {
        s_log.push_back("deleted");
        delete this;
    }

    IDwnldNotify* m_sink = nullptr;
    static inline EventLog s_log;
    static inline int32_t s_limit = 0;
};

IQvImgMgr* MakeFakeImgMgr(IQvStreamMgr*, int32_t limit, bool ownsStore)
{
    CFakeImgMgr::s_limit = ownsStore ? -1 : limit;
    return new CFakeImgMgr;
}

TEST(ValueCacheDownloadTest, TheCacheListensToItsPictureManager)
{
    const ImgMgrMaker old = SetImgMgrMaker(&MakeFakeImgMgr);
    CFakeImgMgr::s_log.clear();
    {
        XPtr<CTestProject> project(new CTestProject);
        auto* manager = static_cast<CFakeImgMgr*>(project->GetPictureManager());
        ASSERT_NE(manager, nullptr);
        EXPECT_EQ(CFakeImgMgr::s_limit, CDataCacher::kProjectDownloadLimit);
        EXPECT_EQ(manager->m_sink, static_cast<IDwnldNotify*>(project.Get()));
        project->OnDownloaded(Picture(3), 1);
        project->unComplete();
        EXPECT_FALSE(project->HasPendingDownloads());
        EXPECT_EQ(CFakeImgMgr::s_log, (EventLog{"sink set", "sink cleared"}));
    }
    EXPECT_EQ(CFakeImgMgr::s_log.back(), "deleted");
    SetImgMgrMaker(old);
}

}  // namespace
