/*
 * Runs arranging, moving and dropping commands on the first of two charts and checks that the
 * structure changes in both. A command gets its boxes from Selection, goes through the project's
 * ExecuteCommand, and is then judged by the text form that Children gives of the boxes. Boxes are
 * looked up again by record id after a command or an undo instead of being kept as pointers. Undo
 * steps are counted as well, since an accepted command has to be one step and a refused one none.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "core/XCommand.h"
#include "entities/DrawingFixture.h"
#include "model/CRecord.h"
#include "model/ChartCommands.h"
#include "model/PositionCodes.h"
#include "model/PositionGroups.h"

namespace qvtest {
namespace {

// Two charts of one hierarchy with the same boxes; edits are made on the first.
class ChartCommandTest : public DrawingTest {
protected:
    ChartCommandTest()
    {
        // Each chart's page root holds one top box of a record; the tests build below it.
        for (int chart = 0; chart < 2; ++chart) {
            m_charts[chart] = MakeChart();
            // m_root is read anew after each MakeChart, so the order of these two lines decides
            // which chart the top box goes to.
            m_roots[chart] = AddBox(m_root, kTopId);
            // Where a co-manager change parks boxes meanwhile: the root of a spare sub-chart.
            CSetUpScope setUp(*m_project);
            m_project->CreateObject(m_charts[chart]->SpareSubChart(0), kTypePosition,
                                    m_project->PeekNextId(kTypePosition), nullptr);
        }
    }

    // Adds the box of the record id under the parent box of the id (0: the root) in both charts.
    void Add(int32_t parentId, int32_t id)
    {
        // Both charts get a box for the same record, which is what lets a test expect equal
        // children in them. A failing ASSERT in here ends this helper only, not the test that
        // called it.
        for (int chart = 0; chart < 2; ++chart) {
            CPosition* parent = parentId == 0 ? m_roots[chart] : Box(chart, parentId);
            ASSERT_NE(parent, nullptr);
            ASSERT_NE(AddBox(parent, id), nullptr);
        }
    }
    // Goes from the record id to the record and from there to its box in the given chart, so one
    // id names a box in each chart. An unknown record gives null.
    CPosition* Box(int chart, int32_t id)
    {
        XPtr<XChRecord> record;
        if (!m_hierarchy->FindRecord(id, record)) {
            return nullptr;
        }
        return dynamic_cast<CPosition*>(
            dynamic_cast<CRecord*>(record.Get())->GetPositionInChart(m_charts[chart]));
    }
    // The boxes of chart one as a command's target.
    XPtr<XObj> Selection(const std::vector<int32_t>& ids)
    {
        XPtr<CStdListIterator> list(new CStdListIterator);
        for (int32_t id : ids) {
            list->Add(static_cast<XChPosition*>(Box(0, id)));
        }
        // The list is rewound after filling, so that the command reads it from the first box. The
        // order of the ids is kept.
        list->Reset();
        return XPtr<XObj>(list.Root());
    }
    // "id:kind" of every child, in order.
    static std::vector<std::string> Children(CPosition* position)
    {
        // A group box is printed as -1 because its id is assigned while the command runs. So
        // "-1:6" is a link group and "11:4" is box 11 with kind 4.
        std::vector<std::string> out;
        for (CPosition* child : position->Children()) {
            out.push_back(std::to_string(child->GetKind() == kLinkGroup ? -1 : child->GetId()) +
                          ":" + std::to_string(child->GetKind()));
        }
        return out;
    }
    int32_t UndoSteps()
    {
        XPtr<XIterator> steps;
        m_project->GetUndoSteps(&steps);
        // A missing iterator counts as no steps.
        return steps ? steps->GetCount() : 0;
    }

    static constexpr int32_t kTopId = 5;
    std::array<CChart*, 2> m_charts{};
    // The top box of each chart, not its page root; parent id 0 in Add leads here.
    std::array<CPosition*, 2> m_roots{};
};

TEST_F(ChartCommandTest, ArrangingSomeBoxesAsAssistantsGroupsThemInEveryChart)
{
    Add(0, 10);
    for (int32_t id : {11, 12, 13}) {
        Add(10, id);
    }
    constexpr int32_t kCode = 53;  // an assistants arrangement
    // Just two of the three children are selected. They move into a new group with kind 3, and the
    // group comes before 11, which stays where it is with kind 4.
    m_project->ExecuteCommand(XCommand::InitKind13WithInt(kCode, Selection({12, 13}).Get()));
    for (int chart = 0; chart < 2; ++chart) {
        CPosition* parent = Box(chart, 10);
        CPosition* group = parent->AssistantGroupChild();
        ASSERT_NE(group, nullptr) << chart;
        EXPECT_EQ(group->GetKind(), kLinkGroup);
        EXPECT_EQ(Children(group), (std::vector<std::string>{"12:3", "13:3"})) << chart;
        EXPECT_EQ(Children(parent), (std::vector<std::string>{"-1:6", "11:4"})) << chart;
    }
    // The arrangement code is the edited chart's own.
    EXPECT_EQ(Box(0, 10)->AssistantArrangement(), kCode);
    EXPECT_EQ(Box(0, 10)->AssistantGroupChild()->BranchArrangement(), kCode);
    // The changes in both charts make up one step, so the single undo below has to bring back the
    // old children in each of them.
    EXPECT_EQ(UndoSteps(), 1);
    m_project->UndoRedoCommand(-1);
    for (int chart = 0; chart < 2; ++chart) {
        EXPECT_EQ(Children(Box(chart, 10)), (std::vector<std::string>{"11:4", "12:4", "13:4"}));
    }
}

TEST_F(ChartCommandTest, MakingAllChildrenCoManagersGivesThemACoBoxInEveryChart)
{
    Add(0, 10);
    for (int32_t id : {11, 12, 13}) {
        Add(10, id);
    }
    m_project->ExecuteCommand(
        XCommand::InitKind13WithInt(kArrangementCoManagers, Selection({11, 12, 13}).Get()));
    int32_t coBoxId = -1;
    for (int chart = 0; chart < 2; ++chart) {
        CPosition* parent = Box(chart, 10);
        EXPECT_EQ(parent->BranchArrangement(), kArrangementCoManagers);
        CPosition* coBox = parent->CoBoxChild();
        ASSERT_NE(coBox, nullptr) << chart;
        // The id is taken from the first chart and kept for the second pass, where the next check
        // compares it. Both charts must show the same new record.
        coBoxId = chart == 0 ? coBox->GetId() : coBoxId;
        EXPECT_EQ(coBox->GetId(), coBoxId);
        const std::string co = std::to_string(coBoxId) + ":1";
        EXPECT_EQ(Children(parent), (std::vector<std::string>{co, "11:2", "12:2", "13:2"}));
    }
    XPtr<XChRecord> record;
    // The id of the co box is that of its record too, and the record carries the group flag.
    ASSERT_TRUE(m_hierarchy->FindRecord(coBoxId, record));
    EXPECT_EQ(dynamic_cast<CRecord*>(record.Get())->GetFlags() & kRecordFlagGroup,
              kRecordFlagGroup);
}

TEST_F(ChartCommandTest, RefusedCommandsChangeNothingAndRecordNoStep)
{
    Add(0, 10);
    Add(10, 11);
    Add(0, 20);
    const std::vector<std::string> before = Children(m_roots[0]);
    // Boxes of two parents cannot be arranged together.
    m_project->ExecuteCommand(
        XCommand::InitKind13WithInt(kArrangementAssistants, Selection({11, 20}).Get()));
    // An arrangement code must be a number.
    XCommand notANumber = XCommand::InitKind13WithInt(0, Selection({11}).Get());
    // The text would read as a number, but the value is a string. The command is judged by the
    // type of the value, so it is refused.
    notANumber.SetValue(XVariant::InitString(QStringLiteral("21")));
    m_project->ExecuteCommand(notANumber);

    // Boxes of another hierarchy do not move onto this one's.
    XPtr<XChHierarchy> otherMade;
    {
        CSetUpScope setUp(*m_project);
        // The second hierarchy is made in the same scenario, so the hierarchy is what sets its
        // boxes apart, not the project or the scenario.
        dynamic_cast<CScenario*>(m_hierarchy->GetOwner())->CreateHierarchy(otherMade);
    }
    auto* other = dynamic_cast<CHierarchy*>(otherMade.Get());
    ASSERT_NE(other, nullptr);
    XPtr<XChart> otherChart;
    {
        CSetUpScope setUp(*m_project);
        other->CreateChart(otherChart);
    }
    XPtr<CDataUnknown> main;
    ASSERT_TRUE(dynamic_cast<CChart*>(otherChart.Get())
                    ->FindObject(kTypeSubChart, otherChart->GetId(), &main));
    CPosition* stranger = nullptr;
    {
        CSetUpScope setUp(*m_project);
        CPosition* root = dynamic_cast<CPosition*>(m_project->CreateObject(
            main.Get(), kTypePosition, m_project->PeekNextId(kTypePosition), nullptr));
        // The record comes first because the box created next has the same id 90 and stands for
        // it.
        m_project->CreateObject(other, kTypeRecord, 90, nullptr);
        stranger =
            dynamic_cast<CPosition*>(m_project->CreateObject(root, kTypePosition, 90, nullptr));
    }
    ASSERT_NE(stranger, nullptr);
    // Both directions are tried: first the foreign box is moved under box 20, then boxes 10 and 20
    // under the foreign one.
    m_project->ExecuteCommand(XCommand::InitKind14ForObjects(
        static_cast<XChPosition*>(Box(0, 20)), 2, static_cast<XChPosition*>(stranger)));
    m_project->ExecuteCommand(XCommand::InitKind14ForObjects(static_cast<XChPosition*>(stranger), 2,
                                                             Selection({10, 20}).Get()));
    EXPECT_EQ(Children(m_roots[0]), before);
    EXPECT_EQ(Children(Box(0, 10)), std::vector<std::string>{"11:4"});
    // Setting up leaves no undo steps, so a count of 0 shows that none of the four commands
    // recorded one.
    EXPECT_EQ(UndoSteps(), 0);
}

TEST_F(ChartCommandTest, ABoxAndItsOnlyChildMoveAsOneBranchInEitherOrder)
{
    Add(0, 20);
    Add(20, 21);
    Add(0, 30);
    // Box 21 is selected along with its parent 20. It has to travel inside that branch and not
    // become a second child of 30, whichever of the two comes first in the selection.
    for (const std::vector<int32_t>& order : {std::vector<int32_t>{20, 21}, {21, 20}}) {
        m_project->ExecuteCommand(XCommand::InitKind14ForObjects(
            static_cast<XChPosition*>(Box(0, 30)), 2, Selection(order).Get()));
        for (int chart = 0; chart < 2; ++chart) {
            EXPECT_EQ(Children(Box(chart, 30)), std::vector<std::string>{"20:4"}) << order[0];
            EXPECT_EQ(Children(Box(chart, 20)), std::vector<std::string>{"21:4"}) << order[0];
        }
        // The undo restores the starting tree, so the second order is tried on the same boxes; the
        // two checks after it confirm this.
        m_project->UndoRedoCommand(-1);
        EXPECT_TRUE(Box(0, 30)->Children().empty());
        EXPECT_EQ(Children(Box(0, 20)), std::vector<std::string>{"21:4"});
    }
}

TEST_F(ChartCommandTest, DroppingBoxesMovesThoseOfTheTargetsHierarchyUnderIt)
{
    Add(0, 20);
    Add(0, 30);
    Add(0, 40);
    // The object of the command is the target box and its value the boxes dropped on it. They end
    // up under 40 in the order of the selection.
    XCommand drop = XCommand::XCommandWithObject(
        kCmdReparent, static_cast<XChPosition*>(Box(0, 40)), Selection({20, 30}).Get());
    m_project->ExecuteCommand(drop);
    for (int chart = 0; chart < 2; ++chart) {
        EXPECT_EQ(Children(Box(chart, 40)), (std::vector<std::string>{"20:4", "30:4"})) << chart;
    }
}

}  // namespace
}  // namespace qvtest
