/*
 * Checks what the end of an edit makes of the flags gathered during it. A test opens a doing,
 * makes a change, collects flag words on objects and commits; the commit runs passes on charts,
 * forwards work to sub-charts and leaves flags that are compared with a table. Fakes stand in for
 * the chart, position, field and profile, and the chart can raise further flags from inside two of
 * its passes. Flags are read from the collector before it is reset, and a chart's storage key is
 * unregistered while the chart is still alive.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "core/ProjectEditFixture.h"
#include "definitions/XChFieldDef.h"
#include "model/XChartUpdate.h"
#include "reports/XChProfile.h"
#include "styles/CFieldDefStyle.h"
#include "styles/CFormula6.h"
#include "styles/XPropT.h"

using namespace ywx;
using namespace qvtest;

namespace {

// A chart that logs the passes the end of an edit runs on it, with an owner and a root whose
// flags a case chooses, and an arrangement pass that may flag the chart itself.
class CTableChart final : public CDataHolded, public XChartUpdate {
public:
    CTableChart(CDataUnknown* owner, int32_t id) : CDataHolded(owner, id)
    {
        m_root = XPtr<CValueObject>(new CValueObject(this, 1, kTypePosition));
        m_subChart = XPtr<CValueObject>(new CValueObject(this, 2, kTypeSubChart));
    }
    int32_t GetTypeCode() override { return kTypeChart; }
    int64_t GetStorageKey() override
    {
        // The key carries the project's type code in its upper half, not the chart's. The cast to
        // unsigned keeps a negative id from spreading ones into that half: -1 fills only the lower
        // 32 bits.
        return (static_cast<int64_t>(kTypeProject) << 32) | static_cast<uint32_t>(GetId());
    }
    bool HasName() override { return false; }
    void GetDisplayName(QString& out) override { out.clear(); }

    CDataUnknown* GetChartRoot() override { return m_root.Get(); }
    bool IsSecondRootEmpty() override { return m_secondRootEmpty; }
    // Logs the pass and then flags the chart itself while the commit is still running, so later
    // steps have to take the new flags into account. ApplyRefGroupHighlight does the same. With
    // m_flagsOnArrange at 0 nothing is added.
    bool RefreshRefGroupMarks() override
    {
        m_log += "rebuild ";
        GetDataFactory()->CollectChanged(this, m_flagsOnArrange);
        return false;
    }
    bool ApplyRefGroupHighlight(bool flag) override
    {
        m_log += flag ? "refresh(1) " : "refresh(0) ";
        GetDataFactory()->CollectChanged(this, m_flagsOnArrange);
        return false;
    }
    void FixLevels() override { m_log += "levels "; }
    void RecalculateFormulas() override { m_log += "formulas "; }
    void RefreshConnections() override { m_log += "connections "; }
    void RebuildSubChartLists() override { m_log += "branches "; }
    void GetSubCharts(XPtr<XIterator>& out) override
    {
        XPtr<CStdListIterator> list(new CStdListIterator);
        list->Add(m_subChart.Get());
        list->Reset();
        out = XPtr<XIterator>(list.Get());
    }

    XPtr<CValueObject> m_root;
    XPtr<CValueObject> m_subChart;
    uint32_t m_flagsOnArrange = 0;
    bool m_secondRootEmpty = false;
    std::string m_log;
};

// The words from project to root are put on their objects before the commit, and 0 adds no flag.
// onArrange is different: the rebuild and refresh passes raise it during the commit. The expected
// log must match to the letter, including the space behind each pass.
struct SChartCase {
    const char* rule;
    uint32_t project;  // the project's type word
    uint32_t field;    // the field definitions' type word
    uint32_t owner;    // the chart's owner
    uint32_t chart;    // the chart itself
    uint32_t root;     // the chart's root
    uint32_t onArrange;
    bool secondRootEmpty;
    uint32_t expectedChart;
    const char* expectedLog;
    uint32_t expectedSubChart;
};

// The passes a new or fully refreshed chart runs, and the flags it ends with.
constexpr uint32_t kFullWorkLeft = 0x4000000 | 0x40000 | 0x8000 | 0x4000 | 0x2000 | 0x800 | 0x8;
constexpr const char* kFullLog = "rebuild formulas rebuild connections branches ";

// In the root rows the chart carries 0x40, which starts no pass by itself: in the last row 0x44
// ends as 0x40 with an empty log. The passes come from the root, where 0x4000 gives refresh(0) and
// 0x6000, with 0x2000 added, gives refresh(1). In the arranged rows that refresh raises onArrange
// in mid-commit; for 0x80000 that bit is used up and the chart ends with 0x40, 0x40000, 0x800 and
// 0x200, together 0x40A40.
const SChartCase kChartCases[] = {
    {"untouched chart: its sub-charts refresh", 0, 0, 0, 0, 0, 0, false, 0, "", 0x8000},
    {"created chart", 0, 0, 0, 0x1, 0, 0, false, 0x1 | kFullWorkLeft, kFullLog, 0x280},
    {"project refreshes all", 0x8000, 0, 0, 0, 0, 0, false, kFullWorkLeft, kFullLog, 0x280},
    {"project arranges all", 0x10000, 0, 0, 0, 0, 0, false, 0x2000, "", 0},
    {"project repaints all", 0x20000, 0, 0, 0, 0, 0, false, 0x1000 | 0x40000 | 0x200,
     "formulas rebuild ", 0},
    {"project lays out all", 0x40000, 0, 0, 0, 0, 0, false, 0x2000, "", 0},
    {"arranging wins over laying out", 0x50000, 0, 0, 0, 0, 0, false, 0x2000, "", 0},
    {"project levels", 0x200000, 0, 0, 0, 0, 0, false, 0x4000000, "", 0},
    {"project recalculates", 0x80000, 0, 0, 0, 0, 0, false, 0x40000, "formulas rebuild ", 0},
    {"project sub-charts", 0x100000, 0, 0, 0, 0, 0, false, 0, "", 0x280},
    {"field word 0x4000", 0, 0x4000, 0, 0, 0, 0, false, 0x2000, "", 0},
    {"field word 0x10000", 0, 0x10000, 0, 0, 0, 0, false, 0x2000, "", 0},
    {"field word 8", 0, 0x8, 0, 0, 0, 0, false, 0x2000, "", 0},
    {"owner rebuilt too", 0, 0, 0x20000, 0, 0, 0, false, 0x40000,
     "rebuild formulas rebuild connections ", 0},
    {"owner rebuilt: sub-charts arrange", 0, 0, 0x10000, 0x1000000, 0, 0, false, 0, "", 0x900},
    {"chart layout", 0, 0, 0, 0x40000, 0, 0, false, 0x8000, "rebuild ", 0x280},
    {"chart rebuild", 0, 0, 0, 0x10000, 0, 0, false, 0, "rebuild ", 0x8000},
    {"chart rebuild too", 0, 0, 0, 0x20000, 0, 0, false, 0, "rebuild ", 0x8000},
    {"root refreshes all", 0, 0, 0, 0x40, 0x8000, 0, false, 0x40, "rebuild ", 0},
    {"root refreshes", 0, 0, 0, 0x40, 0x4000, 0, false, 0x40, "refresh(0) ", 0},
    {"root refreshes with its flag", 0, 0, 0, 0x40, 0x6000, 0, false, 0x40, "refresh(1) ", 0},
    {"root changed", 0, 0, 0, 0x40, 0x8, 0, false, 0x40, "", 0x280},
    {"chart root changed", 0, 0, 0, 0x8, 0, 0, false, 0x8, "", 0x280},
    {"arranged, recalculated", 0, 0, 0, 0x40, 0x4000, 0x80000, false,
     0x40 | 0x40000 | 0x800 | 0x200, "refresh(0) formulas rebuild branches ", 0},
    {"arranged, second root not empty", 0, 0, 0, 0x40, 0x4000, 0x100000, false,
     0x40 | 0x2000 | 0x40000 | 0x200, "refresh(0) formulas rebuild ", 0},
    {"arranged, second root empty", 0, 0, 0, 0x40, 0x4000, 0x100000, true,
     0x40 | 0x100 | 0x40000 | 0x200, "refresh(0) formulas rebuild ", 0},
    {"arranged, empty", 0, 0, 0, 0x40, 0x4000, 0x100, false, 0x40 | 0x100, "refresh(0) ", 0},
    {"arranged, kept", 0, 0, 0, 0x40, 0x4000, 0x20, false, 0x40 | 0x20, "refresh(0) ", 0},
    {"chart connections", 0, 0, 0, 0x2000000, 0, 0, false, 0, "connections ", 0x8000},
    {"chart branches", 0, 0, 0, 0x800, 0, 0, false, 0x800, "branches ", 0},
    {"chart branches too", 0, 0, 0, 0x400, 0, 0, false, 0x400, "branches ", 0},
    {"chart sub-chart branches", 0, 0, 0, 0x1000000, 0, 0, false, 0, "", 0x800},
    {"removed bit is dropped", 0, 0, 0, 0x4 | 0x40, 0, 0, false, 0x40, "", 0},
};

class ProjectUpdateFlagsTest : public CProjectEditTest,
                               public ::testing::WithParamInterface<SChartCase> {};

TEST_P(ProjectUpdateFlagsTest, ChartsGetTheirWorkAndFlags)
{
    const SChartCase& c = GetParam();
    XPtr<CValueObject> owner(new CValueObject(m_project.Get(), 5, kTypeHierarchy));
    XPtr<CTableChart> chart(new CTableChart(owner.Get(), 4));
    XPtr<CValueObject> field(new CValueObject(m_project.Get(), 6, kTypeFieldDef));
    chart->m_flagsOnArrange = c.onArrange;
    chart->m_secondRootEmpty = c.secondRootEmpty;
    // Makes the chart known to the project by its key. The chart is a local, so the key has to be
    // taken out again at the end, before the chart is released.
    m_project->RegisterStorageKey(chart.Get());
    m_project->BeginDoing(0, 0, true);
    // The first row collects nothing but zeros, so this change is what gives its commit something
    // to work on.
    m_object->Change(1);
    m_project->CollectChanged(m_project.Get(), c.project);
    m_project->CollectChanged(field.Get(), c.field);
    m_project->CollectChanged(owner.Get(), c.owner);
    m_project->CollectChanged(chart.Get(), c.chart);
    m_project->CollectChanged(chart->m_root.Get(), c.root);
    CUpdateInfo* collector = m_project->CommitDoing();
    ASSERT_NE(collector, nullptr);
    EXPECT_EQ(collector->GetFlags(chart.Get()), c.expectedChart) << std::hex << c.expectedChart;
    EXPECT_EQ(collector->GetTypeWord(kTypeChart), c.expectedChart);
    EXPECT_EQ(chart->m_log, c.expectedLog);
    EXPECT_EQ(collector->GetFlags(chart->m_subChart.Get()), c.expectedSubChart);
    collector->Reset();
    m_project->UnregisterStorageKey(chart.Get());
}

INSTANTIATE_TEST_SUITE_P(Rules, ProjectUpdateFlagsTest, ::testing::ValuesIn(kChartCases),
                         [](const ::testing::TestParamInfo<SChartCase>& info) {
                             std::string name;
                             // A gtest name may not hold blanks or punctuation, so these are
                             // dropped: "root refreshes all" becomes rootrefreshesall. Two rules
                             // must still differ after that, as names have to be unique. The cast
                             // is needed because isalnum is undefined for negative char values.
                             for (const char* p = info.param.rule; *p; ++p) {
                                 if (std::isalnum(static_cast<unsigned char>(*p))) {
                                     name += *p;
                                 }
                             }
                             return name;
                         });

// A position whose owning sub-chart a case chooses.
class CMappedPosition final : public CDataHolded, public XPositionUpdate {
public:
    // The sub-chart is kept as a plain pointer and must outlive the position. It is given apart
    // from the owner, so a case can put the position under one sub-chart and have it name another.
    CMappedPosition(CDataUnknown* owner, int32_t id, CDataUnknown* subChart)
        : CDataHolded(owner, id), m_subChart(subChart)
    {
    }
    int32_t GetTypeCode() override { return kTypePosition; }
    bool HasName() override { return false; }
    void GetDisplayName(QString& out) override { out.clear(); }
    void NormalizeGroupedArrangement() override {}
    void SortGroupChildren() override {}
    CDataUnknown* FindOwningSubChart() override { return m_subChart; }
    bool IsDeletable() override { return false; }
    void DeleteWithBranch() override {}
    CDataUnknown* GetParentPosition() override { return nullptr; }
    void GetSubordinates(std::vector<XPtr<CDataUnknown>>& out) override { out.clear(); }
    CDataUnknown* GetSpecialSubordinate(int32_t) override { return nullptr; }
    bool HasSubPosition() override { return false; }

private:
    CDataUnknown* m_subChart;
};

struct SPositionCase {
    uint32_t position;
    bool underRemovedSubChart;
    uint32_t expectedSubChart;
    uint32_t expectedPosition;
};

TEST_F(CProjectEditTest, ChangedPositionsReportToTheirSubChart)
{
    // The bits are translated on their way to the sub-chart, and they add up: 0x13000 is 0x1000,
    // 0x2000 and 0x10000, which arrive as 0x4, 0x2000 and 0x200, while the position keeps 0x3000
    // and loses 0x10000. A move, 0x100000, turns into 0x8000 on the position and takes the deleted
    // bit 0x2 away with it.
    const SPositionCase cases[] = {
        {0x8000, false, 0x4000, 0x8000},
        {0x80000, false, 0x4000, 0},
        {0x10, false, 0x4000, 0x10},
        {0x10000, false, 0x200, 0},
        {0x20000, false, 0x800, 0},
        {0x40000, false, 0x400, 0},
        {0x4000, false, 0x1000, 0x4000},
        {0x2000, false, 0x2000, 0x2000},
        {0x1000, false, 0x4, 0x1000},
        {0x800, false, 0x4, 0x800},
        {0x1000 | 0x2000 | 0x10000, false, 0x4 | 0x2000 | 0x200, 0x3000},
        // A position moved to another sub-chart refreshes, even when it was deleted.
        {0x100000 | 0x2, false, 0x4000, 0x8000},
        // Deleted positions, and those on the removed sub-chart, report nothing.
        {0x2 | 0x8000, false, 0, 0x2 | 0x8000},
        {0x8000, true, 0, 0x8000},
    };
    for (const SPositionCase& c : cases) {
        SCOPED_TRACE(c.position);
        XPtr<CValueObject> subChart(new CValueObject(m_project.Get(), 7, kTypeSubChart));
        XPtr<CValueObject> removed(new CValueObject(m_project.Get(), kNextFreeId, kTypeSubChart));
        // FindOwningSubChart answers subChart in each case, even when the owner is the removed
        // one. The last row thus shows that the owner decides whether the position reports at all:
        // 0x8000 stays on it and subChart gets 0.
        XPtr<CMappedPosition> position(new CMappedPosition(
            c.underRemovedSubChart ? removed.Get() : subChart.Get(), 3, subChart.Get()));
        // Detached positions are passed over; this one is in its owner.
        ASSERT_TRUE(position->Attach());
        m_project->BeginDoing(0, 0, true);
        m_object->Change(1);
        m_project->CollectChanged(position.Get(), c.position);
        CUpdateInfo* collector = m_project->CommitDoing();
        ASSERT_NE(collector, nullptr);
        EXPECT_EQ(collector->GetFlags(subChart.Get()), c.expectedSubChart);
        EXPECT_EQ(collector->GetFlags(position.Get()), c.expectedPosition);
        // The type word shows 0x8000 even for positions that report nothing to their sub-chart. A
        // move counts too, because it is turned into 0x8000.
        EXPECT_EQ((collector->GetTypeWord(kTypePosition) & 0x8000) != 0,
                  (c.position & 0x100000) != 0 || (c.position & 0x8000) != 0);
        collector->Reset();
        position->Detach();
    }
}

// A formula field definition that maps other fields' values.
class CMapFormulaField final : public CFakeEntity<XChFieldDef> {
public:
    using CFakeEntity::CFakeEntity;
    uint32_t GetTypeWord() override { return 0; }
    int32_t GetBaseType() override { return 0; }
    int32_t GetKind() override { return m_kind; }
    bool GetStyle(XProperty& property, uint8_t flag) override
    {
        // The casts tell which record is asked for: the field style receives the flags, the
        // formula record the list kind. Other requests go on to the base class.
        if (auto* field = dynamic_cast<XPropT<CFieldDefStyle>*>(&property)) {
            field->GetRecord().flags = m_flags;
            return true;
        }
        if (auto* formula = dynamic_cast<XPropT<CFormula6>*>(&property)) {
            formula->GetRecord().listKind = m_listKind;
            return true;
        }
        return CFakeEntity::GetStyle(property, flag);
    }

    int32_t m_kind = kFieldDefKindFormula;
    uint32_t m_flags = CFieldDefStyle::kFlagLink;
    int32_t m_listKind = 0x006D6170;
};

// A profile that hears the field definitions' flag notices.
class CHearingProfile final : public CFakeEntity<XChProfile> {
public:
    using CFakeEntity::CFakeEntity;
    void OnFieldFlagChanged(XChFieldDef* fieldDef) override { Heard().push_back(fieldDef); }
    // Profiles are made by the bound creation function, so the test holds no typed pointer to one;
    // a list shared by all instances is how it learns what they heard. The list lives on between
    // cases and must be cleared for each.
    static std::vector<XChFieldDef*>& Heard()
    {
        static std::vector<XChFieldDef*> heard;
        return heard;
    }
};

TEST_F(CProjectEditTest, NewMappedFormulasReachTheDependantsHook)
{
    const CreateFunction oldProfile =
        BindCreateFunction(kTypeProfile, &MakeFake<CHearingProfile, kTypeProfile>, kCreateDefault);
    {
        // The inner block ends the project's life before the old creation function is bound again.
        XPtr<CProject> project = MakeProject();
        XPtr<CValueObject> object(new CValueObject(project.Get(), 1));
        ASSERT_NE(Create(*project, kTypeProfile, 1), nullptr);
        XPtr<CTableChart> chart(new CTableChart(project.Get(), 4));
        project->RegisterStorageKey(chart.Get());
        struct SField {
            int32_t kind;
            uint32_t flags;
            int32_t listKind;
            bool heard;
        };
        // A new field is announced only if it is a formula, has the link flag and has the list
        // kind of the first row. Rows two to four each spoil one of these: the kind, the flag, the
        // list kind.
        const SField fields[] = {
            {kFieldDefKindFormula, CFieldDefStyle::kFlagLink, 0x006D6170, true},
            {kFieldDefKindPerson, CFieldDefStyle::kFlagLink, 0x006D6170, false},
            {kFieldDefKindFormula, 0, 0x006D6170, false},
            {kFieldDefKindFormula, CFieldDefStyle::kFlagLink, 1, false},
        };
        for (const SField& f : fields) {
            CHearingProfile::Heard().clear();
            XPtr<CMapFormulaField> field(new CMapFormulaField(project.Get(), 9, kTypeFieldDef));
            field->m_kind = f.kind;
            field->m_flags = f.flags;
            field->m_listKind = f.listKind;
            project->BeginDoing(0, 0, true);
            object->Change(1);
            project->CollectCreated(field.Get());
            // The chart recalculates its formulas in this edit.
            project->CollectChanged(chart.Get(), 0x200000);
            CUpdateInfo* collector = project->CommitDoing();
            ASSERT_NE(collector, nullptr);
            collector->Reset();
            EXPECT_EQ(CHearingProfile::Heard().size(), f.heard ? 1u : 0u);
            // A failed EXPECT does not stop the test, and front on an empty vector is undefined,
            // so the list is checked again. The field is cast to XChFieldDef, the type in which
            // the notice delivered it.
            if (f.heard && !CHearingProfile::Heard().empty()) {
                EXPECT_EQ(CHearingProfile::Heard().front(), static_cast<XChFieldDef*>(field.Get()));
            }
        }
        project->UnregisterStorageKey(chart.Get());
    }
    BindCreateFunction(kTypeProfile, oldProfile, kCreateDefault);
}

}  // namespace
