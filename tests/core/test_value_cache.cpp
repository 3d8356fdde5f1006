#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <stdexcept>

#include "core/DataFixture.h"
#include "styles/IXPropSelector.h"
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

TEST_P(ValueCacheTest, IdsFromAFileNearTheTopLeaveNewIdsFree)
{
    // A file names ids at the very top of the range; new records still get ids of their own.
    for (const int32_t stored : {0x7FFFFFFE, 0x7FFFFFFF, 0x7FFF0000}) {
        XPtr<CDataUnknown> record;
        ASSERT_TRUE(m_project->CreateObjectOfType(GetParam(), stored, &record));
        m_project->AddObject(record.Get());
        const int value = 100;
        record->SetPropertyById(4, &value, 0);
    }
    CDataCached* first = Intern(1);
    CDataCached* second = Intern(2);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(1, first->GetId());
    EXPECT_EQ(2, second->GetId());
    EXPECT_EQ(Intern(100)->GetId(), 0x7FFF0000);

    // An id below the ceiling still moves the counter past it, and a new id is never one in use.
    XPtr<CDataUnknown> low;
    ASSERT_TRUE(m_project->CreateObjectOfType(GetParam(), 40, &low));
    m_project->AddObject(low.Get());
    EXPECT_EQ(41, Intern(3)->GetId());
    XPtr<CDataUnknown> next;
    ASSERT_TRUE(m_project->CreateObjectOfType(GetParam(), kNextFreeId, &next));
    EXPECT_EQ(42, next->GetId());
}

TEST_P(ValueCacheTest, AKeptValueGetsTheRecordAFreshInternWould)
{
    // The kept property is asked again and again; after every change of the type's records the
    // answer must be the one InternValue gives for an equal property made anew.
    const XPtr<CTestStyle> kept = Value(4);
    CDataCacher::SInternMemo memo;
    auto keptAnswer = [&] { return m_project->InternKeptValue(kept.Get(), GetParam(), memo); };
    auto freshAnswer = [&] { return Intern(4); };

    CDataCached* first = Intern(1);
    ASSERT_NE(Intern(2), nullptr);
    CDataCached* record = keptAnswer();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->GetId(), 3);
    EXPECT_EQ(keptAnswer(), record);
    EXPECT_EQ(freshAnswer(), record);

    // An equal record filed under a lower id is found first.
    m_project->DetachCachedChild(first);
    XPtr<CDataUnknown> lower;
    ASSERT_TRUE(m_project->CreateObjectOfType(GetParam(), 1, &lower));
    m_project->AddObject(lower.Get());
    const int four = 4;
    lower->SetPropertyById(4, &four, 0);
    EXPECT_EQ(freshAnswer(), lower.Get());
    EXPECT_EQ(keptAnswer(), lower.Get());

    // A record whose value changes no longer answers for the old value.
    const int changed = 12;
    lower->SetPropertyById(4, &changed, 0);
    EXPECT_EQ(keptAnswer(), record);
    EXPECT_EQ(freshAnswer(), record);

    // Nor does a record that left the cache.
    XPtr<CDataCached> hold(record);
    m_project->DetachCachedChild(record);
    CDataCached* replacement = keptAnswer();
    ASSERT_NE(replacement, nullptr);
    EXPECT_NE(replacement, record);
    EXPECT_EQ(freshAnswer(), replacement);

    // A memo made in one project means nothing to another.
    XPtr<CTestProject> other(new CTestProject);
    CDataCached* elsewhere = other->InternKeptValue(kept.Get(), GetParam(), memo);
    ASSERT_NE(elsewhere, nullptr);
    EXPECT_EQ(elsewhere->GetDataFactory(), other.Get());
    EXPECT_EQ(other->InternValue(Value(4).Get(), GetParam()), elsewhere);
}

TEST_P(ValueCacheTest, AnInternOverTheCurrentRecordGetsWhatAFreshInternWould)
{
    // Each answer is checked against a fresh intern of an equal value made right after it.
    auto over = [&](int value, const CDataUnknown* current) {
        CDataCached* answer = m_project->InternValueOver(Value(value).Get(), GetParam(), current);
        EXPECT_EQ(answer, Intern(value)) << value;
        return answer;
    };
    CDataCached* two = Intern(2);
    CDataCached* four = Intern(4);
    ASSERT_NE(four, nullptr);
    EXPECT_EQ(over(4, four), four);
    EXPECT_EQ(over(4, nullptr), four);
    EXPECT_EQ(over(4, two), four);
    // 7 shares 4's hash in the test records: the current record is not equal to it.
    CDataCached* seven = over(7, four);
    ASSERT_NE(seven, nullptr);
    EXPECT_NE(seven, four);
    EXPECT_EQ(over(7, seven), seven);

    // A value changed without telling the cache is still found as a search finds it.
    static_cast<CTestRecord*>(four)->m_value = 10;
    EXPECT_EQ(over(10, four), Intern(10));
    static_cast<CTestRecord*>(four)->m_value = 4;
    EXPECT_EQ(over(4, four), four);

    // An equal record filed under a lower id is found first.
    const int32_t twoId = two->GetId();
    m_project->DetachCachedChild(two);
    XPtr<CDataUnknown> lower;
    ASSERT_TRUE(m_project->CreateObjectOfType(GetParam(), twoId, &lower));
    m_project->AddObject(lower.Get());
    const int value = 4;
    lower->SetPropertyById(4, &value, 0);
    EXPECT_EQ(over(4, four), lower.Get());

    // A record that left the cache is not answered.
    XPtr<CDataCached> hold(seven);
    m_project->DetachCachedChild(seven);
    CDataCached* replacement = over(7, seven);
    ASSERT_NE(replacement, nullptr);
    EXPECT_NE(replacement, seven);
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

    // Telling a picture may report back on the same thread; a later copy of it goes too.
    project->OnDownloaded(Picture(2), 1);
    project->OnDownloaded(Picture(4), 1);
    std::vector<CQvImg*> taken;
    project->TakeFinishedDownloads([&](CQvImg* picture) {
        taken.push_back(picture);
        project->OnChanged(picture);
    });
    EXPECT_EQ(taken, (std::vector<CQvImg*>{Picture(2), Picture(4)}));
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

// A value record of two fields.
class CPairRecord final : public CDataCached {
public:
    CPairRecord(CDataUnknown* owner, int32_t id) : CDataCached(owner, id) {}
    int32_t GetTypeCode() override { return kTypeShadow; }
    // Fills the fields the property asks for.
    bool GetName(XVariant& out) override
    {
        auto* style = dynamic_cast<CTestStyle*>(out.GetObject());
        if (!style) {
            return false;
        }
        if (style->m_mask & CTestStyle::kFieldA) {
            style->m_a = m_a;
        }
        if (style->m_mask & CTestStyle::kFieldB) {
            style->m_b = m_b;
        }
        return true;
    }
    void SetName(const XVariant& value) override
    {
        if (auto* style = dynamic_cast<CTestStyle*>(value.GetObject())) {
            m_a = style->m_a;
            m_b = style->m_b;
        }
    }
    bool IsEqualTo(XProperty* property) override
    {
        auto* style = dynamic_cast<CTestStyle*>(property);
        return style && style->m_a == m_a && style->m_b == m_b;
    }
    void WriteProperties(XAction&) override {}
    void ReadProperty(int32_t, const void*, int32_t) override {}

    int m_a = 0;
    int m_b = 0;
};

CDataCached* MakePairRecord(CDataUnknown* owner, int32_t id)
{
    return new CPairRecord(owner, id);
}

// An entity that keeps the id of its shadow record in property 0x14.
class CShadowHolder final : public CTestEntity {
public:
    using CTestEntity::CTestEntity;
    int32_t SetPropertyById(int32_t id, const void* value, int32_t extra) override
    {
        if (id == kShadowProperty) {
            m_shadowId = *static_cast<const int32_t*>(value);
            return 1;
        }
        return CTestEntity::SetPropertyById(id, value, extra);
    }
    static constexpr int32_t kShadowProperty = 0x14;
    int32_t m_shadowId = -1;
};

constexpr int32_t kTestShadowKind = kPropBoxShadow;

XPtr<CTestStyle> Pair(uint32_t mask, int a, int b)
{
    XPtr<CTestStyle> style(new CTestStyle(kTestShadowKind));
    style->m_mask = mask;
    style->m_a = a;
    style->m_b = b;
    return style;
}

// Pair records stand for shadows while one lives.
class CPairShadows {
public:
    CPairShadows()
        : m_old(CDataCacher::RegisterCachedType(kTypeShadow, {&MakePairRecord, nullptr, nullptr}))
    {
    }
    ~CPairShadows() { CDataCacher::RegisterCachedType(kTypeShadow, m_old); }
    CPairShadows(const CPairShadows&) = delete;
    CPairShadows& operator=(const CPairShadows&) = delete;

private:
    const CTestStyleKinds<kTestShadowKind> m_kinds;
    const SCachedTypeFunctions m_old;
};

// A holder in a project of its own whose shadow is the record (1, 2), of id 1.
struct SPairHolder {
    static constexpr uint32_t kBoth = CTestStyle::kAllFields;
    XPtr<CTestProject> project{new CTestProject};
    XPtr<CShadowHolder> holder{new CShadowHolder(project.Get(), 1, kTypePosition)};
    XPtr<CDataCached> current;
    int32_t currentId = holder->InternValue(Pair(kBoth, 1, 2).Get(), kTypeShadow, &current);
};

TEST(InternedPropertyTest, MissingFieldsComeFromTheCurrentRecord)
{
    const CPairShadows shadows;
    {
        constexpr uint32_t kBoth = SPairHolder::kBoth;
        SPairHolder pair;
        ASSERT_EQ(pair.currentId, 1);
        XPtr<CTestProject>& project = pair.project;
        XPtr<CShadowHolder>& holder = pair.holder;
        XPtr<CDataCached>& current = pair.current;

        const auto set = [&](const XPtr<CTestStyle>& change) {
            holder->SetInternedProperty(change.Get(), current.Get(), CShadowHolder::kShadowProperty,
                                        kTypeShadow, kBoth);
        };
        set(Pair(0, 5, 0));
        EXPECT_EQ(holder->m_shadowId, -1);  // the change sets none of the fields

        XPtr<CTestStyle> change = Pair(CTestStyle::kFieldA, 5, 0);
        set(change);
        ASSERT_EQ(holder->m_shadowId, 2);
        auto* made = static_cast<CPairRecord*>(project->FindCachedRecord(kTypeShadow, 2));
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->m_a, 5);
        EXPECT_EQ(made->m_b, 2);
        EXPECT_EQ(change->m_mask, CTestStyle::kFieldA);  // the caller's property stays

        set(Pair(kBoth, 5, 2));
        EXPECT_EQ(holder->m_shadowId, 2);
        set(Pair(kBoth, 1, 2));
        EXPECT_EQ(holder->m_shadowId, 1);
    }
}

TEST(InternedPropertyTest, AKeptStyleGetsWhatAFreshInternWould)
{
    const CPairShadows shadows;
    {
        constexpr uint32_t kBoth = SPairHolder::kBoth;
        SPairHolder pair;
        ASSERT_EQ(pair.currentId, 1);
        XPtr<CTestProject>& project = pair.project;
        XPtr<CShadowHolder>& holder = pair.holder;
        XPtr<CDataCached>& current = pair.current;
        auto* held = static_cast<CPairRecord*>(current.Get());
        const XPtr<CTestStyle> style = Pair(CTestStyle::kFieldA, 5, 0);
        // The id the holder takes for the style, applied as kept or not.
        const auto apply = [&](bool kept) {
            holder->m_shadowId = -1;
            std::optional<CDataCacher::CKeptStyle> promise;
            if (kept) {
                promise.emplace(*project, style.Get());
            }
            holder->SetInternedProperty(style.Get(), held, CShadowHolder::kShadowProperty,
                                        kTypeShadow, kBoth);
            return holder->m_shadowId;
        };
        const auto valueOf = [&](int32_t id) {
            auto* record = static_cast<CPairRecord*>(project->FindCachedRecord(kTypeShadow, id));
            return record ? std::pair(record->m_a, record->m_b) : std::pair(-1, -1);
        };
        {
            const CDataCacher::CKeptStylesScope scope(*project);
            const int32_t first = apply(true);
            EXPECT_EQ(valueOf(first), std::pair(5, 2));
            EXPECT_EQ(apply(true), first);

            // The holder's record takes another value: the kept answer no longer stands.
            held->m_b = 3;
            project->NoteRecordChanged(*held);
            const int32_t changed = apply(true);
            EXPECT_NE(changed, first);
            EXPECT_EQ(valueOf(changed), std::pair(5, 3));
            EXPECT_EQ(apply(true), changed);

            // The same style carrying other fields is another style.
            style->m_mask = kBoth;
            style->m_b = 9;
            const int32_t wider = apply(true);
            EXPECT_EQ(valueOf(wider), std::pair(5, 9));
            style->m_mask = CTestStyle::kFieldA;
            EXPECT_EQ(apply(true), changed);

            // Applied without the promise, a changed style is read afresh.
            style->m_a = 6;
            EXPECT_EQ(valueOf(apply(false)), std::pair(6, 3));
        }
        // Nothing is kept once the scope is over, even for a style applied as kept.
        style->m_a = 7;
        EXPECT_EQ(valueOf(apply(true)), std::pair(7, 3));
    }
}

// Many styles kept in one scope: each keeps its own answer, however many came after it. A style
// changed in place while kept still gets the answer it had, which a fresh intern would not give.
// Each new record ends the answers kept before it, so the records are all made first.
TEST(InternedPropertyTest, ManyKeptStylesKeepTheirOwnAnswers)
{
    const CPairShadows shadows;
    {
        SPairHolder pair;
        XPtr<CTestProject>& project = pair.project;
        XPtr<CShadowHolder>& holder = pair.holder;
        auto* held = static_cast<CPairRecord*>(pair.current.Get());
        constexpr int kStyles = 100;
        std::vector<XPtr<CTestStyle>> styles;
        for (int i = 0; i < kStyles; ++i) {
            styles.push_back(Pair(CTestStyle::kFieldA, 10 + i, 0));
        }
        const auto apply = [&](const XPtr<CTestStyle>& style) {
            holder->m_shadowId = -1;
            const CDataCacher::CKeptStyle promise(*project, style.Get());
            holder->SetInternedProperty(style.Get(), held, CShadowHolder::kShadowProperty,
                                        kTypeShadow, SPairHolder::kBoth);
            return holder->m_shadowId;
        };
        const CDataCacher::CKeptStylesScope scope(*project);
        for (const XPtr<CTestStyle>& style : styles) {
            apply(style);
        }
        // Every record is made by now: answers kept from here on all stand.
        std::vector<int32_t> first;
        for (const XPtr<CTestStyle>& style : styles) {
            first.push_back(apply(style));
        }
        for (int i = 0; i < kStyles; ++i) {
            styles[static_cast<size_t>(i)]->m_a = 1000 + i;
            EXPECT_EQ(apply(styles[static_cast<size_t>(i)]), first[static_cast<size_t>(i)]) << i;
        }
    }
}

// Takes the id of its shadow record and asks the cache for the record itself, after running
// what the test wants to happen in between.
class COfferTaker final : public CTestEntity {
public:
    using CTestEntity::CTestEntity;
    int32_t SetPropertyById(int32_t id, const void* value, int32_t extra) override
    {
        if (id != CShadowHolder::kShadowProperty) {
            return CTestEntity::SetPropertyById(id, value, extra);
        }
        const int32_t recordId = *static_cast<const int32_t*>(value);
        if (m_between) {
            m_between();
        }
        offered = GetDataFactory()->InternedRecord(kTypeShadow, recordId);
        offeredForOtherType = GetDataFactory()->InternedRecord(kTypeLineFmt, recordId);
        offeredForOtherId = GetDataFactory()->InternedRecord(kTypeShadow, recordId + 1);
        return 1;
    }
    void Take(int a, std::function<void()> between = {})
    {
        m_between = std::move(between);
        SetInternedProperty(Pair(CTestStyle::kAllFields, a, 0).Get(), nullptr,
                            CShadowHolder::kShadowProperty, kTypeShadow, CTestStyle::kAllFields);
        m_between = nullptr;
    }
    CDataCached* offered = nullptr;
    CDataCached* offeredForOtherType = nullptr;
    CDataCached* offeredForOtherId = nullptr;

private:
    std::function<void()> m_between;
};

TEST(InternedPropertyTest, TheHolderIsOfferedTheInternedRecordOnlyWhileItIsFiled)
{
    const CPairShadows shadows;
    {
        XPtr<CTestProject> project(new CTestProject);
        XPtr<COfferTaker> outer(new COfferTaker(project.Get(), 1, kTypePosition));
        XPtr<COfferTaker> inner(new COfferTaker(project.Get(), 2, kTypePosition));

        // A new record and an equal one found again are both offered, for their own key only.
        for (int round = 0; round < 2; ++round) {
            outer->Take(7);
            CDataCached* filed = project->FindCachedRecord(kTypeShadow, 1);
            ASSERT_NE(filed, nullptr);
            EXPECT_EQ(outer->offered, filed);
            EXPECT_EQ(outer->offeredForOtherType, nullptr);
            EXPECT_EQ(outer->offeredForOtherId, nullptr);
        }
        EXPECT_EQ(project->InternedRecord(kTypeShadow, 1), nullptr);  // nothing outside

        // A record that leaves the cache before the holder asks is not offered.
        outer->Take(7,
                    [&] { project->DetachCachedChild(project->FindCachedRecord(kTypeShadow, 1)); });
        EXPECT_EQ(outer->offered, nullptr);

        // An inner interning offers its own record, and the outer one again after it; unless
        // the inner step took the outer record out of the cache.
        outer->Take(8, [&] { inner->Take(9); });
        CDataCached* eight = project->FindCachedRecord(kTypeShadow, 2);
        ASSERT_NE(eight, nullptr);
        EXPECT_EQ(inner->offered, project->FindCachedRecord(kTypeShadow, 3));
        EXPECT_EQ(outer->offered, eight);
        outer->Take(8, [&] { inner->Take(9, [&] { project->DetachCachedChild(eight); }); });
        EXPECT_EQ(inner->offered, project->FindCachedRecord(kTypeShadow, 3));
        EXPECT_EQ(outer->offered, nullptr);
    }
}

// Carries the style kinds 0, 1 and 4; it holds values of kinds 0 and 4 (both fields).
class CStyled final : public CTestEntity {
public:
    using CTestEntity::CTestEntity;
    int32_t GetPropIds(const int32_t** kinds) override
    {
        static const int32_t kKinds[] = {kPropBoxStyle, kPropBoxShadow, kPropTextStyle};
        *kinds = kKinds;
        return 3;
    }
    bool GetStyle(XProperty& property, uint8_t) override
    {
        if (property.GetPropId() == kPropBoxShadow) {
            return false;
        }
        property.SetMask(CTestStyle::kAllFields);
        return true;
    }
};

class CKindSelector final : public IXPropSelector, public CObj {
public:
    CKindSelector(std::vector<int32_t> kinds, int32_t rejected)
        : m_kinds(std::move(kinds)), m_rejected(rejected)
    {
    }
    int GetPropIds(const int32_t** out) const override
    {
        *out = m_kinds.data();
        return static_cast<int>(m_kinds.size());
    }
    bool Accept(XProperty* property) override { return property->GetPropId() != m_rejected; }
    bool HasPropId(int kind) const override
    {
        return std::find(m_kinds.begin(), m_kinds.end(), kind) != m_kinds.end();
    }

private:
    std::vector<int32_t> m_kinds;
    int32_t m_rejected;
};

class CKindFilter final : public XPropFilter {
public:
    CKindFilter(int32_t skipped, uint32_t mask) : m_skipped(skipped), m_mask(mask) {}
    bool SkipsKind(int32_t kind, CDataUnknown*) override { return kind == m_skipped; }
    bool NarrowsMask(int32_t, uint32_t* mask) override
    {
        *mask = m_mask;
        return true;
    }

private:
    int32_t m_skipped;
    uint32_t m_mask;
};

class CSeen final : public XPropVisitor {
public:
    void VisitProperty(XProperty* property) override
    {
        seen.push_back(std::to_string(property->GetPropId()) + "/" +
                       std::to_string(property->GetMask()));
    }
    EventLog seen;
};

TEST(EnumPropertiesTest, SelectorAndFilterNarrowWhatTheVisitorSees)
{
    const CTestStyleKinds<kPropBoxStyle, kPropBoxShadow, kPropTextStyle> testKinds;
    XPtr<CTestProject> project(new CTestProject);
    XPtr<CStyled> styled(new CStyled(project.Get(), 1, kTypePosition));
    struct SCase {
        XPtr<IXPropSelector> selector;
        const CKindFilter* filter;
        EventLog expected;
    };
    const CKindFilter skipBoxNarrowToA(kPropBoxStyle, CTestStyle::kFieldA);
    const CKindFilter widening(-1, 0x7);
    const SCase cases[] = {
        {nullptr, nullptr, {"0/3", "4/3"}},
        {XPtr<IXPropSelector>(new CKindSelector({4, 1}, -1)), nullptr, {"4/3"}},
        {XPtr<IXPropSelector>(new CKindSelector({0, 4}, 4)), nullptr, {"0/3"}},
        {nullptr, &skipBoxNarrowToA, {"4/1"}},
        {nullptr, &widening, {"0/3", "4/3"}},  // a wider mask is not taken
    };
    for (const SCase& c : cases) {
        CSeen visitor;
        CKindFilter filter = c.filter ? *c.filter : CKindFilter(-1, 0);
        styled->EnumProperties(0, &visitor, c.selector.Get(), c.filter ? &filter : nullptr);
        EXPECT_EQ(visitor.seen, c.expected);
    }

    // The base answer clears the property it is handed.
    XPtr<CTestEntity> plain = MakeEntity(project.Get(), 2, kTypePosition);
    XPtr<CTestStyle> style = Value(3);
    EXPECT_FALSE(plain->GetStyle(*style, 0));
    EXPECT_EQ(style->GetMask(), 0u);
    EXPECT_EQ(style->GetMarkedMask(), 0u);
}

TEST(ValueCacheTypesTest, IdInFactoryOfAForeignRecordInternsItsPicture)
{
    const CTestStyleKinds<kPropPictureImage> testKinds;
    const SCachedTypeFunctions old = CDataCacher::RegisterCachedType(
        kTypePictureUrl, {&CreateTestRecord<kTypePictureUrl>, nullptr, nullptr});
    {
        XPtr<CTestProject> source(new CTestProject);
        XPtr<CTestProject> target(new CTestProject);
        target->InternValue(Value(1).Get(), kTypePictureUrl);
        XPtr<CDataCached> picture(source->InternValue(Value(8).Get(), kTypePictureUrl));
        EXPECT_EQ(IdInFactory(picture, target.Get()), 2);
        EXPECT_EQ(IdInFactory(picture, target.Get()), 2);
        EXPECT_EQ(IdInFactory(picture, source.Get()), 1);
    }
    CDataCacher::RegisterCachedType(kTypePictureUrl, old);
}

}  // namespace
