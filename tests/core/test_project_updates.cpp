/*
 * Tests what a project does when an edit ends: it refreshes charts, runs arrangements that were
 * put off, and gives a formula group field its marker; type changes are announced while the edit
 * is still open. Each test opens an edit with BeginDoing, reports objects or old values, and
 * closes it with EndDoing or with CommitDoing, which also hands back the collector to read. The
 * fakes note what they were asked in logs and counters that the assertions compare. Tests whose
 * fakes the project must build itself swap the create function of a type code first and put the
 * old one back last, since that binding outlives the project.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/CTypeChange.h"
#include "core/ProjectEditFixture.h"
#include "core/XTypeChangeSink.h"
#include "model/XChartUpdate.h"
#include "styles/CFieldDefStyle.h"
#include "styles/XPropT.h"

using namespace ywx;
using namespace qvtest;

namespace {

// Collector flags the end of an edit reads and writes.
constexpr uint32_t kRefreshAll = 0x8000;
// In the nested edit test an object carrying this bit and kDeferredB gets both arrangement calls,
// while one that also carries kUpdateDeleted gets neither.
constexpr uint32_t kDeferredA = 0x200000;
constexpr uint32_t kDeferredB = 0x400000;

// A chart that logs what the end of an edit asks of it.
class CLoggingChart final : public CDataHolded, public XChartUpdate {
public:
    CLoggingChart(CDataUnknown* owner, int32_t id) : CDataHolded(owner, id) {}
    int32_t GetTypeCode() override { return kTypeChart; }
    // The type code fills the high 32 bits and the id the low 32. The id goes through uint32_t
    // first because a negative one would otherwise sign-extend and overwrite the type half: -1
    // must add 0xFFFFFFFF, not 64 set bits.
    int64_t GetStorageKey() override
    {
        return (static_cast<int64_t>(kTypeChart) << 32) | static_cast<uint32_t>(GetId());
    }
    bool HasName() override { return false; }
    void GetDisplayName(QString& out) override { out.clear(); }

    CDataUnknown* GetChartRoot() override { return nullptr; }
    bool IsSecondRootEmpty() override { return false; }
    bool RefreshRefGroupMarks() override
    {
        m_log.push_back("rebuild");
        return true;
    }
    bool ApplyRefGroupHighlight(bool) override
    {
        m_log.push_back("refresh");
        return true;
    }
    void FixLevels() override { m_log.push_back("levels"); }
    void RecalculateFormulas() override { m_log.push_back("formulas"); }
    void RefreshConnections() override { m_log.push_back("connections"); }
    void RebuildSubChartLists() override { m_log.push_back("branches"); }
    // Builds a new list on every call, so the caller walks a copy and not m_subCharts itself. The
    // local pointer holds the list until out has its own reference.
    void GetSubCharts(XPtr<XIterator>& out) override
    {
        XPtr<CStdListIterator> list(new CStdListIterator);
        for (const XPtr<CValueObject>& subChart : m_subCharts) {
            list->Add(subChart.Get());
        }
        list->Reset();
        out = XPtr<XIterator>(list.Get());
    }

    // Calls in the order they came. The words differ from the method names: "rebuild" stands for
    // RefreshRefGroupMarks and "refresh" for ApplyRefGroupHighlight.
    std::vector<std::string> m_log;
    // Holds the references that keep the sub charts alive; GetSubCharts is how the project reaches
    // them.
    std::vector<XPtr<CValueObject>> m_subCharts;
};

// A position that counts its deferred arrangements.
class CDeferredPosition final : public CDataHolded, public XPositionUpdate {
public:
    CDeferredPosition(CDataUnknown* owner, int32_t id) : CDataHolded(owner, id) {}
    int32_t GetTypeCode() override { return kTypePosition; }
    bool HasName() override { return false; }
    void GetDisplayName(QString& out) override { out.clear(); }

    void NormalizeGroupedArrangement() override { ++m_first; }
    void SortGroupChildren() override { ++m_second; }
    CDataUnknown* FindOwningSubChart() override { return nullptr; }
    bool IsDeletable() override { return false; }
    void DeleteWithBranch() override {}
    CDataUnknown* GetParentPosition() override { return nullptr; }
    void GetSubordinates(std::vector<XPtr<CDataUnknown>>& out) override { out.clear(); }
    CDataUnknown* GetSpecialSubordinate(int32_t) override { return nullptr; }
    bool HasSubPosition() override { return false; }

    // Counts NormalizeGroupedArrangement calls, and m_second counts SortGroupChildren calls, so a
    // repeated run shows up as 2.
    int m_first = 0;
    int m_second = 0;
};

using ProjectUpdateTest = CProjectEditTest;

// A chart both created and deleted within one edit cancels out to flags 0, while one that existed
// before keeps kUpdateDeleted. The type word must show the deletion alone, with no created bit
// left over from the first chart.
TEST_F(ProjectUpdateTest, DeletedChartsAreReportedUnlessTheyWereNew)
{
    XPtr<CValueObject> fresh(new CValueObject(m_project.Get(), 1, kTypeChart));
    XPtr<CValueObject> old(new CValueObject(m_project.Get(), 2, kTypeChart));
    m_project->BeginDoing(0, 0, true);
    m_object->Change(1);
    m_project->CollectCreated(fresh.Get());
    m_project->CollectDeleted(fresh.Get());
    m_project->CollectDeleted(old.Get());
    CUpdateInfo* collector = m_project->CommitDoing();
    ASSERT_NE(collector, nullptr);
    EXPECT_EQ(collector->GetFlags(fresh.Get()), 0u);
    EXPECT_EQ(collector->GetFlags(old.Get()), kUpdateDeleted);
    EXPECT_EQ(collector->GetTypeWord(kTypeChart), kUpdateDeleted);
    // CommitDoing returns the collector still filled, so the flags are read first and it is
    // emptied by hand afterwards.
    collector->Reset();
}

// An edit made under a quiet scope leaves no record of what changed, so the project refreshes the
// registered chart even though nothing was reported for it. The ordinary edit that follows must
// leave the same chart untouched.
TEST_F(ProjectUpdateTest, AnUnrecordedEditRefreshesEveryChart)
{
    XPtr<CLoggingChart> chart(new CLoggingChart(m_project.Get(), 4));
    chart->m_subCharts.emplace_back(new CValueObject(chart.Get(), 1, kTypeSubChart));
    // The chart is made directly and not through the project's create function, so it is
    // registered by hand for the project to find, and unregistered before the local pointer lets
    // go of it.
    m_project->RegisterStorageKey(chart.Get());
    {
        // Lives until the closing brace, which makes the second edit below an ordinary one.
        CDataFactory::CQuietScope quiet(*m_project);
        m_project->BeginDoing(0, 0, true);
        CUpdateInfo* collector = m_project->CommitDoing();
        ASSERT_NE(collector, nullptr);
        // The order matters: the group marks are rebuilt before the formulas and once more after
        // them, then connections and branches follow. Neither "levels" nor "refresh" may appear.
        EXPECT_EQ(chart->m_log, (std::vector<std::string>{"rebuild", "formulas", "rebuild",
                                                          "connections", "branches"}));
        EXPECT_NE(collector->GetFlags(chart.Get()) & kRefreshAll, 0u);
        // The test never reports the sub chart; its flags come from the refresh of the chart that
        // lists it.
        EXPECT_NE(collector->GetFlags(chart->m_subCharts[0].Get()), 0u);
        collector->Reset();
    }
    // An edit that changed nothing of the charts leaves them alone.
    chart->m_log.clear();
    m_project->BeginDoing(0, 0, true);
    CUpdateInfo* collector = m_project->CommitDoing();
    ASSERT_NE(collector, nullptr);
    EXPECT_TRUE(chart->m_log.empty());
    collector->Reset();
    m_project->UnregisterStorageKey(chart.Get());
}

// Two edits are nested and the flags are collected in the inner one. Closing the inner edit must
// run nothing; closing the outer one runs each arrangement once.
TEST_F(ProjectUpdateTest, DeferredArrangementsRunOnceAtTheEnd)
{
    XPtr<CDeferredPosition> position(new CDeferredPosition(m_project.Get(), 3));
    XPtr<CDeferredPosition> removed(new CDeferredPosition(m_project.Get(), 4));
    m_project->BeginDoing(0, 0, true);
    m_project->BeginDoing(0, 0, true);
    m_project->CollectChanged(position.Get(), kDeferredA | kDeferredB);
    // An object flagged as deleted in the same edit is passed over, so its pending arrangement
    // must not run.
    m_project->CollectChanged(removed.Get(), kDeferredA | kUpdateDeleted);
    m_project->EndDoing(kResultOk, false);
    EXPECT_EQ(position->m_first, 0);
    m_project->EndDoing(kResultOk, false);
    EXPECT_EQ(position->m_first, 1);
    EXPECT_EQ(position->m_second, 1);
    EXPECT_EQ(removed->m_first, 0);
}

// A constant that hears of type changes.
class CListeningConstant final : public CFakeEntity<XNoInterface>, public XTypeChangeSink {
public:
    using CFakeEntity::CFakeEntity;
    void OnTypeChanges(const expression::CTypeChangeMap& changes) override
    {
        for (const auto& [object, change] : changes) {
            XVariant old;
            change->GetValue(old);
            // Packs the old value and the removed state into one number: an old value of 4 gives
            // 40 while not removed and 41 once removed.
            Heard().push_back(old.GetInt() * 10 + (change->IsRemoved() ? 1 : 0));
        }
    }
    // Shared by every instance, because the test has no pointer to the constant that listens. It
    // also lasts from one test to the next, so it has to be cleared before use.
    static std::vector<int32_t>& Heard()
    {
        static std::vector<int32_t> heard;
        return heard;
    }
};

// Finalize is called twice for one object, with old values 4 and 5. The second announcement still
// carries 4, since the first old value wins, but takes the new flag: hence 40, then 41. Both are
// heard before the edit ends.
TEST_F(ProjectUpdateTest, TypeChangesKeepTheFirstOldValueAndAreAnnounced)
{
    // Returns the function bound before. The project lives in the inner block so that it is gone
    // before that function is bound again.
    const CreateFunction old = BindCreateFunction(
        kTypeConstant, &MakeFake<CListeningConstant, kTypeConstant>, kCreateDefault);
    {
        XPtr<CProject> project = MakeProject();
        XPtr<CValueObject> object(new CValueObject(project.Get(), 1));
        CListeningConstant::Heard().clear();
        project->BeginDoing(0, 0, true);
        XVariant first = XVariant::InitInt(4);
        project->Finalize(object.Get(), first, 0);
        XVariant second = XVariant::InitInt(5);
        project->Finalize(object.Get(), second, 1);
        EXPECT_EQ(CListeningConstant::Heard(), (std::vector<int32_t>{40, 41}));
        TypeChangeMap changes;
        EXPECT_TRUE(project->GetUpdateInfo().GetTypeChanges(changes));
        project->EndDoing(kResultOk, false);
    }
    BindCreateFunction(kTypeConstant, old, kCreateDefault);
}

// A constant that logs its id when it hears of a type change, and may delete another constant
// of the project as it hears.
class CSinkConstant final : public CFakeEntity<XNoInterface>, public XTypeChangeSink {
public:
    using CFakeEntity::CFakeEntity;
    // Logs its own id before deleting, so the log shows who was told first. The exchange empties
    // m_deletes up front, which makes the deletion happen once, and the local pointer holds the
    // other constant while it is being deleted.
    void OnTypeChanges(const expression::CTypeChangeMap&) override
    {
        Heard().push_back(GetId());
        if (m_deletes) {
            XPtr<CDataUnknown> other(std::exchange(m_deletes, nullptr));
            GetDataFactory()->DeleteObject(other.Get());
        }
    }
    static std::vector<int32_t>& Heard()
    {
        static std::vector<int32_t> heard;
        return heard;
    }
    // Not owned and used once; it must still point to a living object when the next change is
    // announced.
    CDataUnknown* m_deletes = nullptr;
};

TEST_F(ProjectUpdateTest, OnlyAttachedListenersHearTypeChanges)
{
    const CreateFunction old =
        BindCreateFunction(kTypeConstant, &MakeFake<CSinkConstant, kTypeConstant>, kCreateDefault);
    {
        XPtr<CProject> project = MakeProject();
        XPtr<CValueObject> object(new CValueObject(project.Get(), 1));
        project->BeginDoing(0, 0, true);
        auto* early = dynamic_cast<CSinkConstant*>(
            project->CreateObject(project.Get(), kTypeConstant, 7, nullptr));
        auto* late = dynamic_cast<CSinkConstant*>(
            project->CreateObject(project.Get(), kTypeConstant, 8, nullptr));
        ASSERT_NE(early, nullptr);
        ASSERT_NE(late, nullptr);
        // Announces one type change and returns the ids that heard it, in order. Ids other than 7
        // and 8 are dropped because the project may hold further constants of this fake type.
        const auto heardBy = [&](int32_t flag) {
            CSinkConstant::Heard().clear();
            XVariant value = XVariant::InitInt(1);
            project->Finalize(object.Get(), value, flag);
            std::vector<int32_t> heard;
            for (int32_t id : CSinkConstant::Heard()) {
                if (id == 7 || id == 8) {
                    heard.push_back(id);
                }
            }
            return heard;
        };
        // Listeners made within the edit hear at once, in the order they were attached.
        EXPECT_EQ(heardBy(0), (std::vector<int32_t>{7, 8}));
        // One that is deleted while another hears is not told any more, this time or later.
        early->m_deletes = late;
        // Constant 7 logs itself and then deletes 8, which was next in line for the same
        // announcement.
        EXPECT_EQ(heardBy(0), (std::vector<int32_t>{7}));
        // By now m_deletes is null, so 7 just logs, and 8 must be gone for later announcements
        // too.
        EXPECT_EQ(heardBy(1), (std::vector<int32_t>{7}));
        project->EndDoing(kResultOk, false);
    }
    BindCreateFunction(kTypeConstant, old, kCreateDefault);
}

// A field definition with a field type and 16-bit flags.
class CFlaggedFieldDef final : public CFakeEntity<XChFieldDef> {
public:
    using CFakeEntity::CFakeEntity;
    uint32_t GetTypeWord() override { return static_cast<uint32_t>(m_type); }
    // The low byte is the base type and the bits above it name the group: 13 << 8 | 1 is 0xD01,
    // whose base type is 1.
    int32_t GetBaseType() override { return m_type & 0xFF; }
    int32_t GetKind() override { return kFieldDefKindPerson; }
    // Hands type and flags to a caller that asks with a field definition style; other properties
    // go to the base class.
    bool GetStyle(XProperty& property, uint8_t flag) override
    {
        auto* typed = dynamic_cast<XPropT<CFieldDefStyle>*>(&property);
        if (!typed) {
            return CFakeEntity::GetStyle(property, flag);
        }
        typed->GetRecord().type = m_type;
        typed->GetRecord().flags = m_flags;
        return true;
    }
    // Reads exactly 16 bits, so value must point to a uint16_t. Other ids are ignored and not
    // counted.
    int32_t SetPropertyById(int32_t id, const void* value, int32_t) override
    {
        if (id == kFieldFlagsProperty) {
            m_flags = *static_cast<const uint16_t*>(value);
            ++m_sets;
        }
        return 0;
    }

    static constexpr int32_t kFieldFlagsProperty = 370;
    int32_t m_type = 0;
    uint32_t m_flags = 0;
    int m_sets = 0;
};

// Of three fields the last two belong to the formula group, and the first of those must get the
// marker. The project keeps the fields alive; the vector holds plain pointers.
TEST_F(ProjectUpdateTest, TheFirstFormulaGroupFieldGetsTheMarkerOnce)
{
    constexpr int32_t kFormulaGroupType = 13 << 8;
    constexpr uint32_t kMarker = 0x40;
    constexpr uint32_t kMarkerPending = 0x80000;
    const CreateFunction old = BindCreateFunction(
        kTypeFieldDef, &MakeFake<CFlaggedFieldDef, kTypeFieldDef>, kCreateDefault);
    {
        XPtr<CProject> project = MakeProject();
        std::vector<CFlaggedFieldDef*> fields;
        for (int32_t id = 1; id <= 3; ++id) {
            fields.push_back(dynamic_cast<CFlaggedFieldDef*>(Create(*project, kTypeFieldDef, id)));
            ASSERT_NE(fields.back(), nullptr);
        }
        fields[1]->m_type = kFormulaGroupType | 1;
        fields[1]->m_flags = 0x3;
        fields[2]->m_type = kFormulaGroupType | 2;
        // The second round reports the same pending bit again and must write nothing, as the
        // marker is already there.
        for (int round = 0; round < 2; ++round) {
            project->BeginDoing(0, 0, true);
            // The bit is reported on a field outside the group: it asks for the marker to be
            // placed but does not say where.
            project->CollectChanged(fields[0], kMarkerPending);
            project->EndDoing(kResultOk, false);
        }
        EXPECT_EQ(fields[0]->m_sets, 0);
        EXPECT_EQ(fields[1]->m_sets, 1);
        // The marker is added to the flags already there: 0x3 becomes 0x43.
        EXPECT_EQ(fields[1]->m_flags, 0x3 | kMarker);
        EXPECT_EQ(fields[2]->m_sets, 0);
    }
    BindCreateFunction(kTypeFieldDef, old, kCreateDefault);
}

}  // namespace
