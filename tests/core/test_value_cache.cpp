#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "core/DataFixture.h"
#include "core/XStyleServices.h"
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

// A style property with two fields: a (mask 0x1) and b (mask 0x2).
class CPairStyle final : public CObj {
public:
    explicit CPairStyle(int32_t kind) : m_kind(kind) {}
    // The style family is not known here: the property's own address stands for it.
    XProperty* AsProperty() override { return reinterpret_cast<XProperty*>(this); }
    static CPairStyle* From(XProperty& property)
    {
        return reinterpret_cast<CPairStyle*>(&property);
    }
    int32_t m_kind;
    uint32_t m_mask = 0;
    int m_a = 0;
    int m_b = 0;
};
constexpr uint32_t kFieldA = 0x1;
constexpr uint32_t kFieldB = 0x2;

class CPairServices final : public XStyleServices {
public:
    bool CreateProperty(int32_t kind, XPtr<XObj>& out) override
    {
        out = XPtr<XObj>(new CPairStyle(kind));
        return true;
    }
    int32_t GetKind(XObj* property) override { return Pair(property)->m_kind; }
    uint32_t GetMask(XObj* property) override { return Pair(property)->m_mask; }
    void SetMask(XObj* property, uint32_t mask) override { Pair(property)->m_mask = mask; }
    void Merge(XObj* target, XObj* source, uint32_t fields) override
    {
        CPairStyle* to = Pair(target);
        CPairStyle* from = Pair(source);
        if (fields == 0) {
            fields = to->m_mask == 0 ? from->m_mask : from->m_mask & ~to->m_mask;
        }
        if (fields & kFieldA) {
            to->m_a = from->m_a;
        }
        if (fields & kFieldB) {
            to->m_b = from->m_b;
        }
        to->m_mask |= fields & from->m_mask;
    }
    void Clear(XProperty& property) override
    {
        CPairStyle::From(property)->m_mask = 0;
        ++m_clears;
    }
    bool SelectorHasKind(IXPropSelector& selector, int32_t kind) override
    {
        const auto& kinds = Selector(selector).kinds;
        return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
    }
    bool SelectorAccepts(IXPropSelector& selector, XObj* property) override
    {
        return Selector(selector).rejected != Pair(property)->m_kind;
    }
    bool FilterSkipsKind(XObj& filter, int32_t kind, CDataUnknown&) override
    {
        return dynamic_cast<CFilter&>(filter).skipped == kind;
    }
    bool FilterNarrowsMask(XObj& filter, int32_t, uint32_t& mask) override
    {
        mask = dynamic_cast<CFilter&>(filter).mask;
        return true;
    }
    void Visit(XObj& visitor, XObj* property) override
    {
        dynamic_cast<CVisitor&>(visitor).seen.push_back(
            std::to_string(Pair(property)->m_kind) + "/" + std::to_string(Pair(property)->m_mask));
    }
    static CPairStyle* Pair(XObj* property) { return dynamic_cast<CPairStyle*>(property); }

    struct SSelector {
        std::vector<int32_t> kinds;
        int32_t rejected = -1;
    };
    static SSelector& Selector(IXPropSelector& selector)
    {
        return *reinterpret_cast<SSelector*>(&selector);
    }
    struct CFilter final : CObj {
        int32_t skipped = -1;
        uint32_t mask = 0;
    };
    struct CVisitor final : CObj {
        EventLog seen;
    };
    int m_clears = 0;
};

// A value record of two fields.
class CPairRecord final : public CDataCached {
public:
    CPairRecord(CDataUnknown* owner, int32_t id) : CDataCached(owner, id) {}
    int32_t GetTypeCode() override { return kTypeShadow; }
    bool GetName(XVariant& out) override
    {
        CPairStyle* style = CPairServices::Pair(out.GetObject());
        if (!style) {
            return false;
        }
        style->m_a = m_a;
        style->m_b = m_b;
        return true;
    }
    void SetName(const XVariant& value) override
    {
        if (CPairStyle* style = CPairServices::Pair(value.GetObject())) {
            m_a = style->m_a;
            m_b = style->m_b;
        }
    }
    bool IsEqualTo(XObj* property) override
    {
        CPairStyle* style = CPairServices::Pair(property);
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

TEST(InternedPropertyTest, MissingFieldsComeFromTheCurrentRecord)
{
    CPairServices services;
    XStyleServices* oldServices = SetStyleServices(&services);
    const SCachedTypeFunctions oldType =
        CDataCacher::RegisterCachedType(kTypeShadow, {&MakePairRecord, nullptr, nullptr});
    {
        XPtr<CTestProject> project(new CTestProject);
        XPtr<CShadowHolder> holder(new CShadowHolder(project.Get(), 1, kTypePosition));
        XPtr<CPairStyle> current(new CPairStyle(1));
        current->m_mask = kFieldA | kFieldB;
        current->m_a = 1;
        current->m_b = 2;
        XPtr<CDataCached> currentRecord;
        ASSERT_EQ(holder->InternValue(current.Get(), kTypeShadow, &currentRecord), 1);

        XPtr<CPairStyle> change(new CPairStyle(1));
        holder->SetInternedProperty(change.Get(), currentRecord.Get(),
                                    CShadowHolder::kShadowProperty, kTypeShadow, kFieldA | kFieldB);
        EXPECT_EQ(holder->m_shadowId, -1);  // the change sets none of the fields

        change->m_mask = kFieldA;
        change->m_a = 5;
        holder->SetInternedProperty(change.Get(), currentRecord.Get(),
                                    CShadowHolder::kShadowProperty, kTypeShadow, kFieldA | kFieldB);
        ASSERT_EQ(holder->m_shadowId, 2);
        auto* made = static_cast<CPairRecord*>(project->FindCachedRecord(kTypeShadow, 2));
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->m_a, 5);
        EXPECT_EQ(made->m_b, 2);
        EXPECT_EQ(change->m_mask, kFieldA);  // the caller's property is left as it was

        change->m_mask = kFieldA | kFieldB;
        change->m_b = 2;
        holder->SetInternedProperty(change.Get(), currentRecord.Get(),
                                    CShadowHolder::kShadowProperty, kTypeShadow, kFieldA | kFieldB);
        EXPECT_EQ(holder->m_shadowId, 2);
    }
    CDataCacher::RegisterCachedType(kTypeShadow, oldType);
    SetStyleServices(oldServices);
}

// Carries the style kinds 0, 1 and 4; it holds values of kinds 0 and 4 (fields 0x3).
class CStyled final : public CTestEntity {
public:
    using CTestEntity::CTestEntity;
    int32_t GetPropIds(const int32_t** kinds) override
    {
        static const int32_t kKinds[] = {0, 1, 4};
        *kinds = kKinds;
        return 3;
    }
    bool GetStyle(XProperty& property, uint8_t) override
    {
        CPairStyle* style = CPairStyle::From(property);
        if (style->m_kind == 1) {
            return false;
        }
        style->m_mask = kFieldA | kFieldB;
        return true;
    }
};

TEST(EnumPropertiesTest, SelectorAndFilterNarrowWhatTheVisitorSees)
{
    CPairServices services;
    XStyleServices* oldServices = SetStyleServices(&services);
    {
        XPtr<CTestProject> project(new CTestProject);
        XPtr<CStyled> styled(new CStyled(project.Get(), 1, kTypePosition));
        using SSelector = CPairServices::SSelector;
        struct SCase {
            bool useSelector;
            SSelector selector;
            bool useFilter;
            int32_t skipped;
            uint32_t mask;
            EventLog expected;
        };
        const SCase cases[] = {
            {false, {}, false, -1, 0, {"0/3", "4/3"}},  {true, {{4, 1}, -1}, false, -1, 0, {"4/3"}},
            {true, {{0, 4}, 4}, false, -1, 0, {"0/3"}}, {false, {}, true, 0, kFieldA, {"4/1"}},
            {false, {}, true, -1, 0x7, {"0/3", "4/3"}},  // a wider mask is not taken
        };
        for (const SCase& c : cases) {
            XPtr<CPairServices::CVisitor> visitor(new CPairServices::CVisitor);
            XPtr<CPairServices::CFilter> filter(new CPairServices::CFilter);
            filter->skipped = c.skipped;
            filter->mask = c.mask;
            SSelector selector = c.selector;
            styled->EnumProperties(
                0, visitor.Get(),
                c.useSelector ? reinterpret_cast<IXPropSelector*>(&selector) : nullptr,
                c.useFilter ? filter.Get() : nullptr);
            EXPECT_EQ(visitor->seen, c.expected);
        }
        // The base answer clears the property it is handed.
        XPtr<CTestEntity> plain = MakeEntity(project.Get(), 2, kTypePosition);
        XPtr<CPairStyle> style(new CPairStyle(0));
        style->m_mask = kFieldA;
        EXPECT_FALSE(plain->GetStyle(*style->AsProperty(), 0));
        EXPECT_EQ(style->m_mask, 0u);
    }
    SetStyleServices(oldServices);
}

}  // namespace
