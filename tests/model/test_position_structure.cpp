/*
 * Checks that structure edits asked of a position are passed on to its hierarchy. The fixture
 * binds its own creators and builds a scenario, a hierarchy, a chart and a root box from them. The
 * hierarchy answers record lookups from what was attached to it, but only writes edits to a log
 * and hands out a box prepared by the test. The tests call a position, compare the log with the
 * expected entries in order, and clear it between steps.
 */
#include <gtest/gtest.h>

#include <map>

#include "PositionFixture.h"
#include "core/XCommand.h"
#include "model/XChartUpdate.h"
#include "styles/CBranchLayout.h"
#include "styles/EXProperty.h"
#include "styles/XPropT.h"

namespace qvtest {
namespace {

// A hierarchy that keeps its records and charts and logs the structure edits asked of it.
class CLoggingHierarchy final : public CFakeEntity<XChHierarchy> {
public:
    CLoggingHierarchy(CDataUnknown* owner, int32_t id, int32_t typeCode)
        : CFakeEntity(owner, id, typeCode)
    {
    }
    int64_t GetStorageKey() override { return kNoStorageKey; }
    int32_t GetId() override { return CDataUnknown::GetId(); }
    int32_t GetScenario(XPtr<XChScenario>& out) override
    {
        out.ResetObjectPtr();
        return -1;
    }
    void GetCharts(XPtr<XIterator>& out) override { out.ResetObjectPtr(); }
    void GetRecords(XPtr<XIterator>& out) override { out.ResetObjectPtr(); }
    // Always overwrites the caller's pointer, with null when the id is unknown, so a stale record
    // never survives a failed lookup.
    bool FindRecord(int32_t id, XPtr<XChRecord>& out) override
    {
        auto it = m_records.find(id);
        out = XPtr<XChRecord>::Cast(it == m_records.end() ? nullptr : it->second.Get());
        return !out.IsNull();
    }
    bool GetRecordPositions(int32_t, XPtr<XIterator>& out) override
    {
        out.ResetObjectPtr();
        return false;
    }
    bool HasNoRecords() override { return m_records.empty(); }
    // Records are keyed by id, so a second one with the same id takes the place of the first.
    // Anything but a record or a chart is refused.
    bool AttachChild(CDataUnknown* child) override
    {
        if (child->GetTypeCode() == kTypeRecord) {
            m_records[child->GetId()] = XPtr<CDataUnknown>(child);
            return true;
        }
        if (child->GetTypeCode() == kTypeChart) {
            m_charts.emplace_back(child);
            return true;
        }
        return false;
    }
    // Only records leave here; charts stay in their list until unComplete takes them out.
    void DetachChild(CDataUnknown* child) override
    {
        if (child->GetTypeCode() == kTypeRecord) {
            m_records.erase(child->GetId());
        }
    }
    // Each chart is taken off the list before it is removed, while the local pointer keeps it
    // alive, so calls made during the removal never meet a half-removed entry. The last chart goes
    // first, and the base class finishes only when none is left.
    void unComplete() override
    {
        while (!m_charts.empty()) {
            XPtr<CDataUnknown> chart = m_charts.back();
            m_charts.pop_back();
            GetDataFactory()->RemoveObject(chart.Get());
        }
        CFakeEntity::unComplete();
    }

    int32_t InsertPositionBeside(XPtr<XChPosition>* out, XChPosition*, bool before,
                                 int32_t) override
    {
        return Log(before ? "InsertBefore" : "InsertAfter", out);
    }
    // The only insert that logs its id, which lets a test tell a chosen id from the -1 of a plain
    // request.
    int32_t InsertSubordinate(XPtr<XChPosition>* out, XChPosition*, int32_t id) override
    {
        return Log("InsertSubordinate " + std::to_string(id), out);
    }
    int32_t InsertGroupMember(XPtr<XChPosition>* out, XChPosition*, int32_t) override
    {
        return Log("InsertGroupMember", out);
    }
    int32_t InsertManager(XPtr<XChPosition>* out, XChPosition*, int32_t) override
    {
        return Log("InsertManager", out);
    }
    int32_t CreateGroupPositions(XPtr<XChPosition>* out, XChPosition*, int32_t) override
    {
        return Log("CreateGroupPositions", out);
    }
    int32_t CreateGroupAndChild(XPtr<XChPosition>* out, XChPosition*, int32_t) override
    {
        return Log("CreateGroupAndChild", out);
    }
    bool ApplyLevelDefaults(XChPosition*, XChart*) override
    {
        m_log.push_back("ApplyLevelDefaults");
        return true;
    }
    // Logs and nothing more. When a box is detached after a deletion, the position did that
    // itself.
    void DeletePositionEverywhere(XChPosition* position) override
    {
        m_log.push_back("DeleteEverywhere " + std::to_string(position->GetId()));
    }
    void SetPositionValue84(XChPosition*, int32_t value) override
    {
        m_log.push_back("Value84 " + std::to_string(value));
    }
    // The code is logged, not stored on the position, so a test must not expect the arrangement to
    // change through this call.
    void SetArrangement(XChPosition* position, int32_t code, int32_t) override
    {
        m_log.push_back("SetArrangement " + std::to_string(position->GetId()) + " " +
                        std::to_string(code));
    }
    void SetGroup(XChPosition* position, bool on, int32_t code, int32_t, int32_t) override
    {
        m_log.push_back("SetGroup " + std::to_string(position->GetId()) + (on ? " on " : " off ") +
                        std::to_string(code));
    }

    std::vector<std::string> m_log;
    // What the insert operations hand out.
    XPtr<XChPosition> m_next;

private:
    // Shared by all inserts: out may be null, and the result is the id of the prepared box, or -1
    // when the test has prepared none.
    int32_t Log(const std::string& entry, XPtr<XChPosition>* out)
    {
        m_log.push_back(entry);
        if (out) {
            *out = m_next;
        }
        return m_next ? m_next->GetId() : -1;
    }

    std::map<int32_t, XPtr<CDataUnknown>> m_records;
    std::vector<XPtr<CDataUnknown>> m_charts;
};

// A scenario that holds whatever is made under it.
class CHoldingScenario final : public CFakeEntity<XNoInterface> {
public:
    using CFakeEntity::CFakeEntity;
    bool AttachChild(CDataUnknown* child) override
    {
        m_children.emplace_back(child);
        return true;
    }
    // Takes the children down from last to first, each off the list before its removal, as the
    // hierarchy does with its charts.
    void unComplete() override
    {
        while (!m_children.empty()) {
            XPtr<CDataUnknown> child = m_children.back();
            m_children.pop_back();
            GetDataFactory()->RemoveObject(child.Get());
        }
        CFakeEntity::unComplete();
    }
    std::vector<XPtr<CDataUnknown>> m_children;
};

// The creators are replaced for the whole process, so the fixture keeps the old ones and puts them
// back when it ends. They must be bound before the first object is made, or the scenario,
// hierarchy and chart would be of other classes and the casts would give null.
class PositionStructureTest : public EntityTest {
protected:
    PositionStructureTest()
    {
        m_oldHierarchy =
            BindCreateFunction(kTypeHierarchy, &MakeFake<CLoggingHierarchy, kTypeHierarchy>);
        m_oldChart = BindCreateFunction(kTypeChart, &MakeFake<CPosFakeChart, kTypeChart>);
        m_oldScenario =
            BindCreateFunction(kTypeScenario, &MakeFake<CHoldingScenario, kTypeScenario>);
        CSetUpScope setUp(*m_project);
        CDataUnknown* scenario = Create(*m_project, kTypeScenario, 1);
        m_hierarchy = dynamic_cast<CLoggingHierarchy*>(
            m_project->CreateObject(scenario, kTypeHierarchy, 2, nullptr));
        m_chart = dynamic_cast<CPosFakeChart*>(
            m_project->CreateObject(m_hierarchy, kTypeChart, 3, nullptr));
        m_root = Box(m_chart, kNextFreeId);
    }
    ~PositionStructureTest() override
    {
        // The hierarchy's reference to the prepared box is dropped first, so that it does not keep
        // the box alive during the teardown.
        m_hierarchy->m_next = nullptr;
        m_project->BeginEdit();
        m_project->EndEdit();
        BindCreateFunction(kTypeScenario, m_oldScenario);
        BindCreateFunction(kTypeChart, m_oldChart);
        BindCreateFunction(kTypeHierarchy, m_oldHierarchy);
    }
    CPosition* Box(CDataUnknown* owner, int32_t id)
    {
        CSetUpScope setUp(*m_project);
        return dynamic_cast<CPosition*>(m_project->CreateObject(owner, kTypePosition, id, nullptr));
    }
    // The record comes first and shares the id of the box, so the box can find it from the moment
    // it is made. Box alone makes no record.
    CPosition* Person(CDataUnknown* owner, int32_t id)
    {
        CSetUpScope setUp(*m_project);
        m_project->CreateObject(m_hierarchy, kTypeRecord, id, nullptr);
        return Box(owner, id);
    }

    CLoggingHierarchy* m_hierarchy = nullptr;
    CPosFakeChart* m_chart = nullptr;
    CPosition* m_root = nullptr;

private:
    CreateFunction m_oldHierarchy = nullptr;
    CreateFunction m_oldChart = nullptr;
    CreateFunction m_oldScenario = nullptr;
};

TEST_F(PositionStructureTest, RelativesAreMadeByTheHierarchy)
{
    CSetUpScope setUp(*m_project);
    ASSERT_NE(m_hierarchy, nullptr);
    ASSERT_NE(m_chart, nullptr);
    ASSERT_NE(m_root, nullptr);
    CPosition* box = Person(m_root, 10);
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->GetLinkKind(), kLinkSubordinate);
    CPosition* made = Person(m_root, 11);
    // The cast goes through the adaptor to pick the base of the position that carries the
    // XChPosition interface.
    m_hierarchy->m_next = XPtr<XChPosition>(static_cast<detail::CPositionChAdaptor*>(made));
    // The place in this list is the kind passed to CreateRelative, so 0 inserts after the box and
    // 4 inserts a manager.
    const char* expected[] = {"InsertAfter", "InsertBefore", "InsertSubordinate -1",
                              "InsertGroupMember", "InsertManager"};
    for (int32_t kind = 0; kind <= 4; ++kind) {
        m_hierarchy->m_log.clear();
        XPtr<XChPosition> out;
        EXPECT_TRUE(box->CreateRelative(kind, &out)) << kind;
        EXPECT_EQ(out.Get(), m_hierarchy->m_next.Get());
        EXPECT_EQ(m_hierarchy->m_log,
                  (std::vector<std::string>{expected[kind], "ApplyLevelDefaults"}));
    }
    m_hierarchy->m_log.clear();
    XPtr<XChPosition> out;
    // One past the last known kind. The log is checked only after the next refusal, so it covers
    // both.
    EXPECT_FALSE(box->CreateRelative(5, &out));
    // A split chart shows only part of the boxes: no structure edits then.
    m_chart->m_split = 2;
    EXPECT_FALSE(box->CreateRelative(0, &out));
    EXPECT_TRUE(m_hierarchy->m_log.empty());
    m_chart->m_split = 0;

    // A subordinate with a given id needs a free record id.
    EXPECT_FALSE(box->InsertSubordinate(&out, 11, true));
    // Record 11 came with the second box, so that id is refused, while 20 is free. The log holds
    // the entry for 20 alone, which shows that the refused call never got as far as the hierarchy.
    EXPECT_TRUE(box->InsertSubordinate(&out, 20, true));
    EXPECT_EQ(m_hierarchy->m_log,
              (std::vector<std::string>{"InsertSubordinate 20", "ApplyLevelDefaults"}));
    m_hierarchy->m_log.clear();
    // The box has no such group yet, so one is made; unlike the inserts above, this applies no
    // level defaults.
    EXPECT_TRUE(box->GetOrCreateAssistantGroup(&out, false));
    EXPECT_EQ(m_hierarchy->m_log, (std::vector<std::string>{"CreateGroupAndChild"}));
}

TEST_F(PositionStructureTest, BranchStyleGoesThroughTheHierarchy)
{
    CSetUpScope setUp(*m_project);
    CPosition* box = Person(m_root, 10);
    // The mask names the two fields that the style carries.
    XPropAuto<CPropT<CBranchLayout, kPropBranchStyle>> style(CBranchLayout::kMaskAssistantStyle |
                                                             CBranchLayout::kMaskStyle);
    style.assistantStyle = 85;
    style.style = 6;
    box->SetStyle(style);
    // The order counts: the assistant style is passed on before the arrangement, which also names
    // the box, 10.
    EXPECT_EQ(m_hierarchy->m_log, (std::vector<std::string>{"Value84 85", "SetArrangement 10 6"}));

    // Fields holding 256 ask for no change; a branch continued on a sub-chart takes nothing.
    m_hierarchy->m_log.clear();
    style.assistantStyle = 256;
    style.style = 256;
    box->SetStyle(style);
    EXPECT_TRUE(m_hierarchy->m_log.empty());
    box->SetStoredStateBits(kStateBranchOnSubChart, true);
    // The assistant style still holds 256, so the arrangement is the one thing that could be
    // logged here, and the state bit must stop it.
    style.style = 6;
    box->SetStyle(style);
    EXPECT_TRUE(m_hierarchy->m_log.empty());
}

// Hands a child up beside its reference, as the chart model's subtree move does.
void MoveBeside(CProject&, const XCommand& command)
{
    // A cast gives null when the target or the value is no position, and the command is then
    // ignored. Otherwise the child gets the owner of its reference: moved beside box 10, child 11
    // ends up under the root.
    auto* child = dynamic_cast<CPosition*>(command.Target());
    auto* reference = dynamic_cast<CPosition*>(command.Value().GetObject());
    if (child && reference) {
        child->SetProperty(kPosPropReparent,
                           static_cast<CDataUnknown*>(reference->GetOwnerPosition()), 0);
    }
}

TEST_F(PositionStructureTest, DeletingDissolvesTheArrangementFirst)
{
    CSetUpScope setUp(*m_project);
    CPosition* box = Person(m_root, 10);
    Person(box, 11);
    const int32_t coManagers = kArrangementCoManagers;
    box->SetProperty(kPosPropBranchArrangement, &coManagers, 0);
    // Keeps the box alive past its deletion, so that IsDetached can still be asked.
    XPtr<CPosition> hold(box);
    // The handler is global. Only EXPECT checks stand between here and the call that restores it,
    // since a failing ASSERT would return early and leave this one installed.
    const ChartCommandHandler old = SetChartCommandHandler(&MoveBeside);
    // With 1 the arrangement is dissolved but the box stays; with 0 the box goes as well. As the
    // hierarchy only logs the request, the second call makes it again.
    box->DeletePosition(1);
    EXPECT_EQ(m_hierarchy->m_log, (std::vector<std::string>{"SetArrangement 10 0"}));
    EXPECT_FALSE(box->IsDetached());

    m_hierarchy->m_log.clear();
    box->DeletePosition(0);
    SetChartCommandHandler(old);
    EXPECT_EQ(m_hierarchy->m_log,
              (std::vector<std::string>{"SetArrangement 10 0", "DeleteEverywhere 10"}));
    EXPECT_TRUE(box->IsDetached());
    // The child was handed up to the root, not deleted with the box.
    ASSERT_EQ(m_root->Children().size(), 1u);
    EXPECT_EQ(m_root->Children().front()->GetId(), 11);
}

}  // namespace
}  // namespace qvtest
