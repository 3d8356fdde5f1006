#include <gtest/gtest.h>

#include <QString>
#include <utility>
#include <vector>

#include "core/CProject.h"
#include "core/ProjectFixture.h"
#include "core/XCommand.h"
#include "entities/CFieldVal.h"
#include "entities/CScenario.h"
#include "entities/CSubChart.h"
#include "entities/XChDrawing.h"
#include "model/CChart.h"
#include "model/CHierarchy.h"
#include "model/CPosition.h"
#include "model/PositionCodes.h"
#include "model/XChRecord.h"
#include "storage/copy/CSubChartKeeper.h"
#include "styles/CDrawingStyle.h"
#include "styles/CSplitStyle.h"
#include "styles/CSubChartStyle.h"
#include "styles/XPropT.h"
#include "undo/XChTracking.h"

namespace qvtest {
namespace {

using namespace ywx;

// A manager (10) with three subordinates (20, 21, 22), each with one box below it (30, 31,
// 32), so that each of them may be split onto a sub-chart of its own.
class SubChartKeeperTest : public CProjectTest {
protected:
    SubChartKeeperTest()
    {
        m_oldScenario = BindCreateFunction(kTypeScenario, &CScenario::Creator);
        m_project = MakeProject();
        {
            CSetUpScope setUp(*m_project);
            auto* scenario = dynamic_cast<CScenario*>(
                m_project->CreateObject(m_project.Get(), kTypeScenario, 1, nullptr));
            XPtr<XChHierarchy> hierarchy;
            scenario->CreateHierarchy(hierarchy);
            m_hierarchy = dynamic_cast<CHierarchy*>(hierarchy.Get());
            XPtr<XChart> chart;
            m_hierarchy->CreateChart(chart);
            m_chart = dynamic_cast<CChart*>(chart.Get());
        }
        m_main = Find(m_chart->GetId());
        m_manager = AddBox(Root(m_main), 10);
        for (int32_t id : {20, 21, 22}) {
            CPosition* member = AddBox(m_manager, id);
            AddBox(member, id + 10);
            m_members.push_back(member);
        }
    }

    ~SubChartKeeperTest() override
    {
        m_project.ResetObjectPtr();
        BindCreateFunction(kTypeScenario, m_oldScenario);
    }

    CSubChart* Find(int32_t id)
    {
        XPtr<CDataUnknown> found;
        m_chart->FindObject(kTypeSubChart, id, &found);
        return dynamic_cast<CSubChart*>(found.Get());
    }
    static CPosition* Root(CSubChart* subChart)
    {
        return subChart ? dynamic_cast<CPosition*>(subChart->GetRootPosition()) : nullptr;
    }
    // A box of a new record with the id under the parent.
    CPosition* AddBox(CDataUnknown* parent, int32_t id)
    {
        CSetUpScope setUp(*m_project);
        m_project->CreateObject(m_hierarchy, kTypeRecord, id, nullptr);
        return dynamic_cast<CPosition*>(
            m_project->CreateObject(parent, kTypePosition, id, nullptr));
    }
    static XChPosition* Face(CPosition* position)
    {
        return static_cast<detail::CPositionChAdaptor*>(position);
    }
    CSubChartKeeper* Keeper()
    {
        return dynamic_cast<CSubChartKeeper*>(m_project->GetSubChartKeeper());
    }
    void Split(CPosition* position, int32_t number)
    {
        m_hierarchy->SetNumberedGroup(Face(position), true, number);
    }
    void Unsplit(CPosition* position) { m_hierarchy->SetNumberedGroup(Face(position), false, -1); }
    CSubChart* MakeSubChart(CPosition* position, const QString& name)
    {
        CDoingScope doing(m_project.Get());
        XPtr<XObj> made;
        position->CreateSubChart(&made, false);
        auto* subChart = dynamic_cast<CSubChart*>(made.Get());
        if (subChart) {
            m_project->ExecuteCommand(XCommand::InitKind5WithText(name, subChart));
        }
        return subChart;
    }
    void PlaceBefore(CPosition* child, CPosition* neighbour)
    {
        CDoingScope doing(m_project.Get());
        CDataUnknown* pair[2] = {child, neighbour};
        m_manager->SetProperty(kPosPropPlaceBefore, pair, kTypePosition);
    }
    // The ids of the boxes the sub-chart's root twins stand for, in the root's order.
    std::vector<int32_t> RootTwins(CSubChart* subChart)
    {
        std::vector<int32_t> ids;
        CPosition* root = Root(subChart);
        for (CPosition* child = nullptr; root && ids.size() < root->Children().size();) {
            child = root->Children()[ids.size()];
            ids.push_back(child->Twin() ? child->Twin()->GetId() : -99);
        }
        return ids;
    }
    // The sub-charts of the chart besides its main one, as (id, name), in id order.
    std::vector<std::pair<int32_t, QString>> SplitSubCharts()
    {
        std::vector<std::pair<int32_t, QString>> out;
        for (int32_t id : {20, 21, 22}) {
            if (CSubChart* subChart = Find(id)) {
                out.emplace_back(id, subChart->Name());
            }
        }
        return out;
    }
    // A (20) and B (21) in group 1 with a sub-chart under A named "Team".
    CSubChart* SplitPair()
    {
        Split(A(), 1);
        Split(B(), 1);
        return MakeSubChart(A(), "Team");
    }

    CPosition* A() { return m_members[0]; }
    CPosition* B() { return m_members[1]; }
    CPosition* C() { return m_members[2]; }

    using Named = std::vector<std::pair<int32_t, QString>>;
    CreateFunction m_oldScenario = nullptr;
    XPtr<CProject> m_project;
    CHierarchy* m_hierarchy = nullptr;
    CChart* m_chart = nullptr;
    CSubChart* m_main = nullptr;
    CPosition* m_manager = nullptr;
    std::vector<CPosition*> m_members;
};

TEST_F(SubChartKeeperTest, SplitReorderUnsplitAndDeleteKeepTheSubChartsInStep)
{
    ASSERT_NE(Keeper(), nullptr);
    // Marks that come without a twin make nothing.
    Split(A(), 1);
    Split(B(), 1);
    EXPECT_EQ(SplitSubCharts(), Named{});

    CSubChart* team = MakeSubChart(A(), "Team");
    ASSERT_NE(team, nullptr);
    EXPECT_EQ(RootTwins(team), (std::vector<int32_t>{20, 21}));
    // A group whose sub-chart lists its members in order is left alone.
    Split(C(), 2);
    EXPECT_EQ(Find(20), team);
    EXPECT_EQ(SplitSubCharts(), (Named{{20, "Team"}}));

    // Reordering the members moves the sub-chart to the new head, with its old name.
    PlaceBefore(B(), A());
    EXPECT_EQ(SplitSubCharts(), (Named{{21, "Team"}}));
    EXPECT_EQ(RootTwins(Find(21)), (std::vector<int32_t>{21, 20}));

    // One undo step takes the edit and the keeper's work back; no event is noted meanwhile.
    m_project->UndoRedoCommand(-1);
    EXPECT_EQ(SplitSubCharts(), (Named{{20, "Team"}}));
    EXPECT_EQ(RootTwins(Find(20)), (std::vector<int32_t>{20, 21}));
    EXPECT_EQ(Keeper()->PendingCount(), 0U);
    m_project->UndoRedoCommand(1);
    EXPECT_EQ(SplitSubCharts(), (Named{{21, "Team"}}));
    EXPECT_EQ(RootTwins(Find(21)), (std::vector<int32_t>{21, 20}));

    // A member that leaves the group asks for a sub-chart of its own, named by the chart's
    // count of sub-charts after its creation; the group's sub-chart is made anew for B alone.
    Unsplit(A());
    EXPECT_EQ(SplitSubCharts(), (Named{{20, "Sub-chart2"}, {21, "Team"}}));
    EXPECT_EQ(RootTwins(Find(21)), (std::vector<int32_t>{21}));

    // A newly split member joins the group that has a sub-chart.
    Unsplit(C());
    Split(C(), 1);
    EXPECT_EQ(SplitSubCharts(), (Named{{20, "Sub-chart2"}, {21, "Team"}}));
    EXPECT_EQ(RootTwins(Find(21)), (std::vector<int32_t>{21, 22}));

    // Deleting a split position looks at its group again.
    {
        CDoingScope doing(m_project.Get());
        m_project->ExecuteCommand(XCommand::InitKind4ForObject(static_cast<CDataUnknown*>(C())));
    }
    EXPECT_EQ(SplitSubCharts(), (Named{{20, "Sub-chart2"}, {21, "Team"}}));
    EXPECT_EQ(RootTwins(Find(21)), (std::vector<int32_t>{21}));
    EXPECT_EQ(Keeper()->PendingCount(), 0U);
}

TEST_F(SubChartKeeperTest, ChangesUndoneWithinOneEditLeaveTheSubChartAlone)
{
    CSubChart* team = SplitPair();
    ASSERT_NE(team, nullptr);
    {
        // Two edits inside one outer doing: one pass at its end finds the order unchanged.
        CDoingScope outer(m_project.Get());
        PlaceBefore(B(), A());
        PlaceBefore(A(), B());
    }
    EXPECT_EQ(Find(20), team);
    {
        // A mark cleared and set again within one edit.
        CDoingScope outer(m_project.Get());
        Unsplit(A());
        Split(A(), 1);
    }
    EXPECT_EQ(Find(20), team);
    EXPECT_EQ(RootTwins(team), (std::vector<int32_t>{20, 21}));
}

TEST_F(SubChartKeeperTest, ReCreatedSubChartCarriesItsLooksAndItsOwnDrawings)
{
    CSubChart* team = SplitPair();
    ASSERT_NE(team, nullptr);
    {
        CDoingScope doing(m_project.Get());
        XPropAuto<CPropT<CSubChartStyle, kPropSubChartStyle>> look(
            CSubChartStyle::kMaskCenterVertically);
        look.SetCenterVertically(true);
        team->SetStyle(look);
        // A shape on the sub-chart follows it; a comment, and a drawing on one of its boxes,
        // do not.
        for (int32_t kind : {kDrawingComment, kDrawingShape}) {
            SDrawingRequest request;
            request.drawingKind = kind;
            team->CreateDrawing(request);
        }
        SDrawingRequest onBox;
        onBox.drawingKind = kDrawingTextBox;
        onBox.anchor = Face(Root(team)->Children()[0]);
        m_chart->CreateDrawing(onBox);
    }
    XPtr<XIterator> before;
    ASSERT_TRUE(team->GetBoundDrawings(before));
    EXPECT_EQ(before->GetCount(), 3);
    CSubChartKeeper::SSubChartSettings old;
    CSubChartKeeper::CaptureSubChart(team, old);
    EXPECT_EQ(old.drawings.size(), 1U);
    EXPECT_FALSE(old.properties.empty());

    PlaceBefore(B(), A());
    CSubChart* moved = Find(21);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->Name(), "Team");
    // The new sub-chart holds the same looks as the old one did.
    ASSERT_EQ(moved->GetId(), 21);
    CSubChartKeeper::SSubChartSettings now;
    CSubChartKeeper::CaptureSubChart(moved, now);
    ASSERT_EQ(now.properties.size(), old.properties.size());
    for (size_t i = 0; i < old.properties.size(); ++i) {
        EXPECT_EQ(now.properties[i]->GetPropId(), old.properties[i]->GetPropId());
        EXPECT_TRUE(now.properties[i]->IsEqual(old.properties[i].Get())) << i;
    }
    XPtr<XIterator> after;
    ASSERT_TRUE(moved->GetBoundDrawings(after));
    ASSERT_EQ(after->GetCount(), 1);
    XPtr<XObj> item;
    ASSERT_TRUE(after->Next(item));
    auto* drawing = dynamic_cast<XChDrawing*>(item.Get());
    ASSERT_NE(drawing, nullptr);
    EXPECT_EQ(drawing->GetDrawingType(), kDrawingShape);
    XPropAuto<CPropT<CDrawingStyle, kPropDrawingStyle>> anchor(CDrawingStyle::kMaskAnchor);
    ASSERT_TRUE(item->AsDataObject()->GetStyle(anchor, 0));
    EXPECT_EQ(anchor.anchorKind, CDrawingStyle::kAnchorClass256);
    ASSERT_TRUE(anchor.anchor);
    EXPECT_EQ(anchor.anchor->AsDataObject(), static_cast<CDataUnknown*>(moved));
    anchor.anchor.ResetObjectPtr();
}

TEST_F(SubChartKeeperTest, EventsOutsideARecordedEditAreNotNoted)
{
    Split(A(), 1);
    CSubChartKeeper* keeper = Keeper();
    ASSERT_NE(keeper, nullptr);
    XChTracking* tracking = m_project->GetTrackingObject();
    ASSERT_NE(tracking, nullptr);
    {
        CUndoLocker suspended(tracking);
        keeper->OnSplitSet(Face(A()));
    }
    keeper->OnSplitSet(nullptr);
    EXPECT_EQ(keeper->PendingCount(), 0U);
    {
        // Inside an edit the event waits for the pass at its end, which empties the list.
        CDoingScope doing(m_project.Get());
        keeper->OnSplitSet(Face(A()));
        EXPECT_EQ(keeper->PendingCount(), 1U);
    }
    EXPECT_EQ(keeper->PendingCount(), 0U);
    EXPECT_EQ(SplitSubCharts(), Named{});
}

TEST_F(SubChartKeeperTest, TheSplitSetFollowsMarksUndoAndDeletion)
{
    auto marked = [this](CPosition* position) {
        return m_hierarchy->SplitMarked().count(position) != 0;
    };
    Split(A(), 1);
    EXPECT_TRUE(marked(A()));
    EXPECT_FALSE(marked(B()));
    m_project->UndoRedoCommand(-1);
    EXPECT_FALSE(marked(A()));
    m_project->UndoRedoCommand(1);
    EXPECT_TRUE(marked(A()));
    {
        CDoingScope doing(m_project.Get());
        m_project->ExecuteCommand(XCommand::InitKind4ForObject(static_cast<CDataUnknown*>(A())));
    }
    EXPECT_FALSE(marked(A()));
    m_project->UndoRedoCommand(-1);
    EXPECT_TRUE(marked(A()));
}

// A formula field of general text: every box keeps its own value of it.
constexpr uint32_t kKeeperTextType = 0x0101;
class CKeeperNameField final : public CFakeEntity<XChFieldDef> {
public:
    using CFakeEntity::CFakeEntity;
    XChFieldDef* AsFieldDef() override { return this; }
    uint32_t GetTypeWord() override { return kKeeperTextType; }
    int32_t GetBaseType() override { return static_cast<int32_t>(kKeeperTextType & 0xFF); }
    int32_t GetKind() override { return kFieldDefKindFormula; }
};

TEST_F(SubChartKeeperTest, AChartThatNamesByAFieldNamesTheNewSubChartByTheHeadsValue)
{
    ASSERT_NE(SplitPair(), nullptr);
    const CreateFunction former =
        BindCreateFunction(kTypeFieldDef, &MakeFake<CKeeperNameField, kTypeFieldDef>);
    CDataUnknown* field = Create(*m_project, kTypeFieldDef, 5);
    BindCreateFunction(kTypeFieldDef, former);
    ASSERT_NE(field, nullptr);
    XPtr<XObj> value;
    ASSERT_TRUE(B()->FindValue(5, value));
    EXPECT_FALSE(CSubChartKeeper::IsNamedByField(B()));
    {
        CSetUpScope setUp(*m_project);
        value->AsDataObject()->SetPropertyById(kFieldValText, u"Sales", 0);
        XPropAuto<CPropT<CSplitStyle, kPropSplitStyle>> split(CSplitStyle::kMaskSplitFieldDef);
        split.splitFieldDef = XPtr<XObj>(static_cast<XObj*>(field));
        m_chart->CDataUnknown::SetStyle(&split);
    }
    EXPECT_TRUE(CSubChartKeeper::IsNamedByField(B()));
    // The saved name gives way to the field's value of the new head.
    PlaceBefore(B(), A());
    EXPECT_EQ(SplitSubCharts(), (Named{{21, "Sales"}}));
}

}  // namespace
}  // namespace qvtest
