// Structure edits of a hierarchy: each edit made on a box of one chart is made on the box of the
// same record in every chart, and undoes and redoes as one step.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "ChartFixture.h"
#include "PositionFixture.h"
#include "core/XCommand.h"
#include "entities/CFieldFmt.h"
#include "entities/COnnector.h"
#include "entities/CSubChart.h"
#include "entities/CSubTitle.h"
#include "model/CChart.h"
#include "model/CPosition.h"
#include "model/CRecord.h"

namespace qvtest {
namespace {

// The cast goes through the adaptor base class, from which the pointer converts to XChPosition. A
// null position stays null, so the result of a failed Box lookup can be passed in.
XChPosition* AsX(CPosition* position)
{
    return static_cast<detail::CPositionChAdaptor*>(position);
}

// The project's move command as the commands module gives it: one box moved onto a target.
void MoveOneBox(CProject&, const XCommand& command)
{
    auto* box = dynamic_cast<CPosition*>(command.Target());
    auto* target = dynamic_cast<CPosition*>(command.Value().GetObject());
    XPtr<XChHierarchy> hierarchy;
    // The checks run left to right, so GetHierarchy is asked only once box is known to be
    // non-null. A command of another kind, or one without two positions, is dropped without an
    // error.
    if (command.Kind() != kCmdSubtreeMove || !box || !target || !box->GetHierarchy(&hierarchy)) {
        return;
    }
    // The target may come from another chart than the box, so it is first exchanged for the box of
    // the same record in the box's chart. The object word of the command value is handed on as the
    // move mode.
    CPosition* primary = box->FindContinuationInChart(nullptr);
    hierarchy->MovePositionGuarded(AsX(primary),
                                   AsX(target->FindContinuationInChart(box->GetChartObject())),
                                   command.Value().GetObjectWord());
}

// A move command that moves the first box it is given and refuses every later one.
int g_movesLeft = 0;
void MoveOnce(CProject& project, const XCommand& command)
{
    // The count is compared before it is lowered. Set to 1, the first call sees 1 and moves; the
    // next sees 0 and does nothing, and later calls go on below zero and stay refused.
    if (g_movesLeft-- > 0) {
        MoveOneBox(project, command);
    }
}

// Fixture with one scenario and one hierarchy, to which each test adds its charts. Tests edit
// through a box of one chart, then compare all charts as text with Both and, where arrangements
// and owners matter, row by row with Details.
class HierarchyStructureTest : public EntityTest {
protected:
    HierarchyStructureTest()
    {
        // The creator bindings are members and so are in place before this body runs; the scenario
        // and hierarchy made here already use them.
        CSetUpScope setUp(*m_project);
        m_scenario = AddScenario();
        XPtr<XChHierarchy> made;
        m_scenario->CreateHierarchy(made);
        m_hierarchy = dynamic_cast<CHierarchy*>(made.Get());
        m_oldHandler = SetChartCommandHandler(&MoveOneBox);
    }
    ~HierarchyStructureTest() override
    {
        // Members are destroyed after this body, so the project is exchanged while the creator and
        // design bindings still stand. The handler goes back first because it is set outside the
        // project and would otherwise reach the next test.
        SetChartCommandHandler(m_oldHandler);
        m_project->SetChangeRecorder(nullptr);
        m_project = MakeProject();
    }

    // Charts are kept in the order they were made, so m_charts[0] is the first one added. A failed
    // creation returns null and adds no entry.
    CChart* AddChart(int32_t id)
    {
        CSetUpScope setUp(*m_project);
        auto* chart =
            dynamic_cast<CChart*>(m_project->CreateObject(m_hierarchy, kTypeChart, id, nullptr));
        if (chart) {
            m_charts.push_back(chart);
        }
        return chart;
    }
    static CPosition* Root(CChart* chart)
    {
        return dynamic_cast<CPosition*>(chart->GetRootPosition());
    }
    // The box of the record in the chart.
    CPosition* Box(CChart* chart, int32_t id)
    {
        XPtr<XChRecord> record;
        if (!m_hierarchy->FindRecord(id, record)) {
            return nullptr;
        }
        auto* typed = dynamic_cast<CRecord*>(record.Get());
        // A record lists its boxes from all charts, so the chart picks the right one. Null comes
        // back both for an unknown record and for a record that has no box in this chart.
        for (XChPosition* shown : typed->Positions()) {
            auto* position = dynamic_cast<CPosition*>(shown);
            if (position && position->GetChartObject() == chart) {
                return position;
            }
        }
        return nullptr;
    }
    // Names the record ids; a box without a name shows its link kind.
    std::string Shape(CPosition* position)
    {
        std::string out;
        auto name = m_names.find(position->GetId());
        if (name != m_names.end()) {
            out = name->second;
        } else {
            out = position->IsGroup() ? "g" : position->IsCoBox() ? "co" : "?";
        }
        out += std::to_string(position->GetLinkKind());
        if (!position->Children().empty()) {
            out += "[";
            for (CPosition* child : position->Children()) {
                // The space goes before each child except the first, which is recognised by the
                // bracket just written.
                out += (out.back() == '[' ? "" : " ") + Shape(child);
            }
            out += "]";
        }
        return out;
    }
    // Every position's arrangements, link kind and owner, in the walk order.
    static std::vector<std::vector<int32_t>> Details(CPosition* position)
    {
        std::vector<std::vector<int32_t>> out;
        std::vector<CPosition*> stack{position};
        while (!stack.empty()) {
            // Taking from the back visits the last child first, so siblings come out in reverse.
            // The order is still fixed by the tree, which means two results are equal only if the
            // order of children is equal too. Owner 0 stands for a position without an owner.
            CPosition* at = stack.back();
            stack.pop_back();
            CPosition* owner = at->GetOwnerPosition();
            out.push_back({at->GetId(), at->GetLinkKind(), at->AssistantArrangement(),
                           at->BranchArrangement(), owner ? owner->GetId() : 0});
            for (CPosition* child : at->Children()) {
                stack.push_back(child);
            }
        }
        return out;
    }
    int32_t Subordinate(CPosition* under, const std::string& name)
    {
        XPtr<XChPosition> made;
        // The new id is recorded under its name at once, because Shape can name a box only through
        // m_names. The same id names the record's boxes in the other charts as well.
        const int32_t id = m_hierarchy->InsertSubordinate(&made, AsX(under), kNextFreeId);
        m_names[id] = name;
        return id;
    }
    int32_t Assistant(CPosition* of, const std::string& name)
    {
        XPtr<XChPosition> made;
        const int32_t id = m_hierarchy->InsertGroupMember(&made, AsX(of), kNextFreeId);
        m_names[id] = name;
        return id;
    }
    // Two charts: R with X, M, Y; M with the assistants a1, a2 and the children c1, c2, c3.
    void BuildManagerCase()
    {
        AddChart(700);
        AddChart(701);
        CSetUpScope setUp(*m_project);
        m_r = Subordinate(Root(m_charts[0]), "R");
        CPosition* r = Box(m_charts[0], m_r);
        m_x = Subordinate(r, "X");
        m_m = Subordinate(r, "M");
        m_y = Subordinate(r, "Y");
        // R and its children are inserted through the first chart, M's own members through the
        // second, so inserts are tried from both sides.
        CPosition* m = Box(m_charts[1], m_m);
        Assistant(m, "a1");
        Assistant(m, "a2");
        for (const char* name : {"c1", "c2", "c3"}) {
            Subordinate(m, name);
        }
    }
    // Brackets the change between BeginDoing and EndDoing, so that whatever it does to however
    // many charts is taken back by a single UndoRedoCommand(-1).
    void Edit(const std::function<void()>& change)
    {
        m_project->BeginDoing(0, 0, true);
        change();
        m_project->EndDoing(kResultOk, false);
    }
    std::string Both()
    {
        // The first chart is the measure for the others. A difference is reported with the chart's
        // id but does not stop the test, and the first chart's text is returned for the caller to
        // compare with its own expectation.
        const std::string first = Shape(Root(m_charts[0]));
        for (CChart* chart : m_charts) {
            EXPECT_EQ(Shape(Root(chart)), first) << chart->GetId();
        }
        return first;
    }

    CScenario* m_scenario = nullptr;
    CHierarchy* m_hierarchy = nullptr;
    std::vector<CChart*> m_charts;
    // Keyed by id and therefore sorted by it: the first entry is the box named first and the last
    // entry the one named last, as long as ids are handed out rising. Two tests pick boxes this
    // way.
    std::map<int32_t, std::string> m_names;
    int32_t m_r = -1;
    int32_t m_x = -1;
    int32_t m_m = -1;
    int32_t m_y = -1;

private:
    ChartCommandHandler m_oldHandler = nullptr;
    // Charts, positions, sub-charts, subtitles, connectors and field formats are made by their
    // real creators; box designs, drawings, auxiliary lines and clampings are fakes, as the
    // structure tests look at none of them.
    CCreatorBindings m_fakes{
        {kTypeSubChart, &CSubChart::Creator},
        {kTypeSubTitle, &CSubTitle::Creator},
        {kTypeBoxDesign, &MakeFake<CFakeDesign, kTypeBoxDesign>},
        {kTypeDrawing, &MakeFake<CFakeDrawing, kTypeDrawing>},
        {kTypeAuxLine, &MakeFake<CChartChildFake<XChAuxLine>, kTypeAuxLine>},
        {kTypeClamping, &MakeFake<CChartChildFake<XChClamping>, kTypeClamping>},
        {kTypeConnector, &COnnector::Creator},
        {kTypeFieldFmt, &CFieldFmt::Creator},
        {kTypeChart, &CChart::Creator},
        {kTypePosition, &CPosition::Creator},
    };
    CSubChartDesignBinding m_designs{&MakeFakeSubChartDesign};
};

// The root has kind 5, ordinary subordinates 4, the assistants group 6 and the assistants inside
// it 3. Refused edits and undone edits must come back to exactly this text.
constexpr const char* kManagerCase = "?5[R4[X4 M4[g6[a13 a23] c14 c24 c34] Y4]]";

TEST_F(HierarchyStructureTest, InsertsMakeTheSameBoxesInEveryChart)
{
    BuildManagerCase();
    ASSERT_EQ(m_charts.size(), 2u);
    EXPECT_EQ(Both(), kManagerCase);
}

TEST_F(HierarchyStructureTest, DeletingAManagerKeepsItsPeopleInOrderInBothCharts)
{
    BuildManagerCase();
    ASSERT_EQ(Both(), kManagerCase);
    // Shape leaves out ids, owners and arrangements, so they are kept here for each chart to prove
    // that undo restores them too.
    const auto before0 = Details(Root(m_charts[0]));
    const auto before1 = Details(Root(m_charts[1]));
    CPosition* m = Box(m_charts[0], m_m);
    ASSERT_NE(m, nullptr);
    Edit([&] { m->DeletePosition(0); });
    EXPECT_EQ(m_project->GetLastError(), kResultOk);
    // M's assistants group moves to the front of R's children, while c1, c2 and c3 take M's place
    // between X and Y. The link kinds stay as they were.
    const std::string after = "?5[R4[g6[a13 a23] X4 c14 c24 c34 Y4]]";
    EXPECT_EQ(Both(), after);
    const auto deleted0 = Details(Root(m_charts[0]));

    // One step: undo gives both charts back exactly, redo repeats the deletion.
    m_project->UndoRedoCommand(-1);
    EXPECT_EQ(Both(), kManagerCase);
    EXPECT_EQ(Details(Root(m_charts[0])), before0);
    EXPECT_EQ(Details(Root(m_charts[1])), before1);
    m_project->UndoRedoCommand(1);
    EXPECT_EQ(Both(), after);
    // The rows hold ids, so redo must give the boxes the same ids as the first deletion did, the
    // group's included.
    EXPECT_EQ(Details(Root(m_charts[0])), deleted0);
}

TEST_F(HierarchyStructureTest, ADeleteWhoseChildCannotMoveIsRefusedAndRolledBack)
{
    BuildManagerCase();
    const auto before = Details(Root(m_charts[1]));
    SetChartCommandHandler(&MoveOnce);
    // One of M's boxes may move away before the next move is refused, so the deletion fails
    // halfway and has a finished move to take back.
    g_movesLeft = 1;
    CPosition* m = Box(m_charts[1], m_m);
    Edit([&] { m->DeletePosition(0); });
    SetChartCommandHandler(&MoveOneBox);
    EXPECT_EQ(Both(), kManagerCase);
    EXPECT_EQ(Details(Root(m_charts[1])), before);
    // The box itself must survive the failed deletion, still attached, and not merely be replaced
    // by an equal one.
    EXPECT_FALSE(m->IsDetached());
}

TEST_F(HierarchyStructureTest, InsertingBesideInThreeChartsSharesOneNewRecord)
{
    BuildManagerCase();
    AddChart(702);
    ASSERT_EQ(m_charts.size(), 3u);
    // A chart added later shows the hierarchy's records only once they are placed in it; this
    // one gets R's and X's boxes as a reader would.
    {
        // Creating positions with the ids of R's and X's records makes this chart show those same
        // records. M and Y are left out, so the three charts differ in shape and the test compares
        // positions among siblings instead of using Both.
        CSetUpScope setUp(*m_project);
        CPosition* r = dynamic_cast<CPosition*>(
            m_project->CreateObject(Root(m_charts[2]), kTypePosition, m_r, nullptr));
        m_project->CreateObject(r, kTypePosition, m_x, nullptr);
    }
    CPosition* x = Box(m_charts[1], m_x);
    XPtr<XChPosition> made;
    // Starts at the value that asks for a free id, so the check after the edit shows that a real
    // id was returned.
    int32_t id = kNextFreeId;
    Edit([&] { id = m_hierarchy->InsertPositionBeside(&made, AsX(x), false, kNextFreeId); });
    ASSERT_NE(id, kNextFreeId);
    XPtr<XChRecord> record;
    EXPECT_TRUE(m_hierarchy->FindRecord(id, record));
    for (CChart* chart : m_charts) {
        CPosition* box = Box(chart, id);
        ASSERT_NE(box, nullptr) << chart->GetId();
        // Right after X in every chart.
        const auto& siblings = Box(chart, m_r)->Children();
        ASSERT_GE(siblings.size(), 2u);
        EXPECT_EQ(siblings[1], box) << chart->GetId();
    }
    // The box handed back belongs to the chart of the box passed in, here the second chart, and
    // not to the first chart.
    EXPECT_EQ(made.Get(), AsX(Box(m_charts[1], id)));
    m_project->UndoRedoCommand(-1);
    EXPECT_FALSE(m_hierarchy->FindRecord(id, record));
    for (CChart* chart : m_charts) {
        EXPECT_EQ(Box(chart, id), nullptr);
    }
}

TEST_F(HierarchyStructureTest, MovesReachEveryChartAndRefuseTheOwnBranch)
{
    BuildManagerCase();
    struct Case {
        const char* what;
        int32_t mode;
        std::string box;
        std::string target;
        const char* expected;
    };
    // Mode 2 places the box under the target, 1 before it and 0 after it. An assistant moved under
    // X stays an assistant: X gets a group of its own for a1, while M's group keeps a2.
    const Case cases[] = {
        {"under a sibling", 2, "X", "Y", "?5[R4[M4[g6[a13 a23] c14 c24 c34] Y4[X4]]]"},
        {"before a sibling", 1, "Y", "X", "?5[R4[Y4 X4 M4[g6[a13 a23] c14 c24 c34]]]"},
        {"after a sibling", 0, "X", "M", "?5[R4[M4[g6[a13 a23] c14 c24 c34] X4 Y4]]"},
        {"an assistant under another box", 2, "a1", "X",
         "?5[R4[X4[g6[a13]] M4[g6[a23] c14 c24 c34] Y4]]"},
        {"into its own branch", 2, "M", "c2", kManagerCase},
        {"onto itself", 0, "M", "M", kManagerCase},
    };
    // Turns the id-to-name map round so that the cases can name their boxes.
    std::map<std::string, int32_t> ids;
    for (const auto& [id, name] : m_names) {
        ids[name] = id;
    }
    for (const Case& c : cases) {
        CPosition* box = Box(m_charts[0], ids[c.box]);
        CPosition* target = Box(m_charts[0], ids[c.target]);
        Edit([&] { m_hierarchy->MovePositionGuarded(AsX(box), AsX(target), c.mode); });
        EXPECT_EQ(Both(), c.expected) << c.what;
        if (std::string(c.expected) == kManagerCase) {
            continue;  // refused: no step to undo
        }
        m_project->UndoRedoCommand(-1);
        EXPECT_EQ(Both(), kManagerCase) << c.what;
        m_project->UndoRedoCommand(1);
        EXPECT_EQ(Both(), c.expected) << c.what;
        // Leaves the starting shape behind, since the next case expects to begin from it.
        m_project->UndoRedoCommand(-1);
    }
}

TEST_F(HierarchyStructureTest, MovingABranchTakesEveryMemberButTheBox)
{
    BuildManagerCase();
    CPosition* m = Box(m_charts[0], m_m);
    CPosition* x = Box(m_charts[1], m_x);
    // The box and the target come from different charts. M stays where it is and only its group
    // and children go to X.
    Edit([&] { m_hierarchy->MoveBranch(AsX(m), AsX(x), 2); });
    EXPECT_EQ(Both(), "?5[R4[X4[g6[a13 a23] c14 c24 c34] M4 Y4]]");
    m_project->UndoRedoCommand(-1);
    EXPECT_EQ(Both(), kManagerCase);

    // After the target, each in turn, keeping their order; the assistants join first.
    CPosition* y = Box(m_charts[1], m_y);
    Edit([&] { m_hierarchy->MoveBranch(AsX(m), AsX(y), 0); });
    // Next to Y the assistants are no longer in a group, so their link kind changes from 3 to 4
    // and M's group is gone.
    EXPECT_EQ(Both(), "?5[R4[X4 M4 Y4 a14 a24 c14 c24 c34]]");
    m_project->UndoRedoCommand(-1);
    EXPECT_EQ(Both(), kManagerCase);

    // Onto a box of its own branch: refused.
    CPosition* c1 = Box(m_charts[0], m_names.rbegin()->first);
    Edit([&] { m_hierarchy->MoveBranch(AsX(m), AsX(c1), 2); });
    EXPECT_EQ(Both(), kManagerCase);
}

TEST_F(HierarchyStructureTest, CoManagersGetACoBoxInEveryChartAndLoseIt)
{
    AddChart(700);
    AddChart(701);
    {
        CSetUpScope setUp(*m_project);
        CPosition* root = Root(m_charts[0]);
        const int32_t p = Subordinate(root, "P");
        for (const char* name : {"b1", "b2", "b3"}) {
            Subordinate(Box(m_charts[0], p), name);
        }
    }
    const std::string plain = "?5[P4[b14 b24 b34]]";
    ASSERT_EQ(Both(), plain);
    // P was inserted before b1, b2 and b3, so it has the lowest id.
    const int32_t p = m_names.begin()->first;
    Edit([&] {
        m_hierarchy->SetArrangement(AsX(Box(m_charts[1], p)), kArrangementCoManagers, kNextFreeId);
    });
    // P gains a co-box with link kind 1, and its subordinates change from kind 4 to kind 2. Going
    // back to arrangement 0 removes the co-box and restores kind 4.
    EXPECT_EQ(Both(), "?5[P4[co1 b12 b22 b32]]");
    for (CChart* chart : m_charts) {
        CPosition* box = Box(chart, p);
        EXPECT_EQ(box->BranchArrangement(), kArrangementCoManagers);
        CPosition* coBox = box->CoBoxChild();
        ASSERT_NE(coBox, nullptr);
        XPtr<XChRecord> record;
        ASSERT_TRUE(m_hierarchy->FindRecord(coBox->GetId(), record));
        // The co-box has a record of its own in the hierarchy, marked by the lowest flag bit.
        EXPECT_EQ(dynamic_cast<CRecord*>(record.Get())->GetFlags() & 0x1, 0x1);
    }
    Edit([&] { m_hierarchy->SetArrangement(AsX(Box(m_charts[0], p)), 0, kNextFreeId); });
    EXPECT_EQ(Both(), plain);
    m_project->UndoRedoCommand(-1);
    EXPECT_EQ(Both(), "?5[P4[co1 b12 b22 b32]]");
    m_project->UndoRedoCommand(-1);
    EXPECT_EQ(Both(), plain);
}

TEST_F(HierarchyStructureTest, CoManagersShareTheirSubordinatesThroughTheCoBox)
{
    AddChart(700);
    AddChart(701);
    int32_t p = -1;
    {
        CSetUpScope setUp(*m_project);
        p = Subordinate(Root(m_charts[0]), "P");
        const int32_t b1 = Subordinate(Box(m_charts[0], p), "b1");
        const int32_t b2 = Subordinate(Box(m_charts[0], p), "b2");
        Subordinate(Box(m_charts[1], b1), "d1");
        Subordinate(Box(m_charts[1], b2), "d2");
    }
    const std::string plain = "?5[P4[b14[d14] b24[d24]]]";
    ASSERT_EQ(Both(), plain);
    Edit([&] {
        m_hierarchy->SetArrangement(AsX(Box(m_charts[0], p)), kArrangementCoManagers, kNextFreeId);
    });
    // The subordinates of b1 and b2 move under the co-box, each former manager's in a separate
    // group, so d1 and d2 stay apart.
    const std::string shared = "?5[P4[co1[g6[d14] g6[d24]] b12 b22]]";
    EXPECT_EQ(Both(), shared);
    // Leaving: the first member takes the co-box's place, arrangements and subordinates.
    Edit([&] { m_hierarchy->SetArrangement(AsX(Box(m_charts[1], p)), 0, kNextFreeId); });
    // Leaving does not restore the plain shape: b1 now holds both groups, d2's included, and b2
    // has nothing below it. Only the two undo steps lead back to the start.
    EXPECT_EQ(Both(), "?5[P4[b14[g6[d14] g6[d24]] b24]]");
    for (CChart* chart : m_charts) {
        // The root of the spare sub-chart must end up with no children and with these arrangements
        // in every chart, so that nothing from the change is left parked there.
        auto* spare = dynamic_cast<XChSubChart*>(chart->SpareSubChart(0));
        ASSERT_NE(spare, nullptr);
        auto* parking = dynamic_cast<CPosition*>(spare->GetRootPosition());
        ASSERT_NE(parking, nullptr);
        EXPECT_TRUE(parking->Children().empty());
        EXPECT_EQ(parking->BranchArrangement(), 0);
        EXPECT_EQ(parking->AssistantArrangement(), kArrangementAssistants);
    }
    m_project->UndoRedoCommand(-1);
    EXPECT_EQ(Both(), shared);
    m_project->UndoRedoCommand(-1);
    EXPECT_EQ(Both(), plain);
}

TEST_F(HierarchyStructureTest, AManagerInsertedAboveABoxInEveryChart)
{
    BuildManagerCase();
    CPosition* x = Box(m_charts[1], m_x);
    XPtr<XChPosition> made;
    int32_t id = kNextFreeId;
    Edit([&] { id = m_hierarchy->InsertManager(&made, AsX(x), kNextFreeId); });
    // The name has to be entered before Both is called, or the new box would show as "?".
    m_names[id] = "N";
    EXPECT_EQ(Both(), "?5[R4[N4[X4] M4[g6[a13 a23] c14 c24 c34] Y4]]");
    EXPECT_EQ(made.Get(), AsX(Box(m_charts[1], id)));
    // An assistant of X: X gets its assistants group in every chart first.
    Edit([&] { id = m_hierarchy->InsertGroupMember(&made, AsX(x), kNextFreeId); });
    m_names[id] = "s";
    EXPECT_EQ(Both(), "?5[R4[N4[X4[g6[s3]]] M4[g6[a13 a23] c14 c24 c34] Y4]]");
    // Takes back two steps at once, the assistant and then the manager.
    m_project->UndoRedoCommand(-2);
    EXPECT_EQ(Both(), kManagerCase);
}

TEST_F(HierarchyStructureTest, GroupsComeAndGoInEveryChart)
{
    BuildManagerCase();
    CPosition* m = Box(m_charts[0], m_m);
    // Gathers c1, c2 and c3 in a group of their own beside the assistants group, which is left
    // alone.
    Edit([&] { m_hierarchy->SetGroup(AsX(m), true, 256, kNextFreeId, 0); });
    EXPECT_EQ(Both(), "?5[R4[X4 M4[g6[a13 a23] g6[c14 c24 c34]] Y4]]");
    // A new group with a child beside it; then the second-last member's deletion leaves one
    // group, which is dissolved.
    XPtr<XChPosition> made;
    Edit([&] { m_hierarchy->CreateGroupAndChild(&made, AsX(m), kNextFreeId); });
    EXPECT_EQ(Both(), "?5[R4[X4 M4[g6[a13 a23] g6[c14 c24 c34] g6] Y4]]");
    // Takes the empty group away again, so the next edit starts with the assistants group and the
    // group of c1, c2 and c3.
    m_project->UndoRedoCommand(-1);
    Edit([&] { m_hierarchy->SetGroup(AsX(m), false, 256, kNextFreeId, 0); });
    EXPECT_EQ(Both(), kManagerCase);
    m_project->UndoRedoCommand(-1);
    EXPECT_EQ(Both(), "?5[R4[X4 M4[g6[a13 a23] g6[c14 c24 c34]] Y4]]");
}

TEST_F(HierarchyStructureTest, ARootFindsTheOtherChartsRoot)
{
    AddChart(700);
    AddChart(701);
    // A root is matched with the root of the other chart. Asked for its own chart or for null, the
    // first chart's root gives itself, which is what MoveOneBox relies on when it asks for null.
    CPosition* first = Root(m_charts[0]);
    CPosition* second = Root(m_charts[1]);
    EXPECT_EQ(first->FindContinuationInChart(m_charts[1]), second);
    EXPECT_EQ(first->FindContinuationInChart(m_charts[0]), first);
    EXPECT_EQ(first->FindContinuationInChart(nullptr), first);
    // A subordinate of the root is made once in each chart, not twice in the first.
    CSetUpScope setUp(*m_project);
    Subordinate(first, "R");
    EXPECT_EQ(first->Children().size(), 1u);
    EXPECT_EQ(second->Children().size(), 1u);
}

}  // namespace
}  // namespace qvtest
