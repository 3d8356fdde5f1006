// The co-manager track solver, its keepers and the relation fixers, on real boxes.

#include <gtest/gtest.h>

#include "TrackStructureFixture.h"
#include "styles/CPosLayout.h"
#include "styles/EXProperty.h"
#include "styles/XPropT.h"
#include "undo/CCoManagerTrackSolver.h"
#include "undo/CUndoActionScope.h"
#include "undo/TrackDeletion.h"
#include "undo/TrackFixers.h"
#include "undo/XDoingGroups.h"

namespace qvtest {
namespace {

using Utils::CCoManagerTrackSolver;

class SolverTest : public TrackStructureTest {
protected:
    // R with a group holding P and Q.
    void BuildGroupCase()
    {
        CSetUpScope setUp(*m_project);
        m_r = Add(Root(), "R");
        m_p = Add(m_r, "P");
        m_q = Add(m_r, "Q");
        m_hierarchy->SetGroup(AsX(m_r), true, 256, kNextFreeId, 0);
    }
    void SwitchTracking(bool on)
    {
        Edit([&] { Tracking().SetTracking(on ? m_hierarchy->GetId() : -1); });
    }
    static void SetCombined(CPosition* box, int32_t number)
    {
        XPropAuto<CPropT<CPosLayout, kPropPositionLayout>> layout(CPosLayout::kMaskOrder);
        layout.layoutFlags = number >= 0 ? static_cast<uint32_t>(kStateCombined) : 0U;
        layout.order = number;
        box->SetStyle(layout);
    }
    static bool IsCombined(const CPosition* box)
    {
        return (box->StoredState() & kStateCombined) != 0;
    }

    CPosition* m_r = nullptr;
    CPosition* m_p = nullptr;
    CPosition* m_q = nullptr;
};

TEST_F(SolverTest, ItActsOnlyWhileTrackChangesRecordsOrWhenAskedTo)
{
    BuildGroupCase();
    const std::string before = Shape();
    ASSERT_EQ(before, "?5[R4[g6[P4 Q4]]]");
    Edit([&] {
        CCoManagerTrackSolver solver(m_p, 0, CCoManagerTrackSolver::kOwnerArrangement);
        EXPECT_FALSE(solver.IsActive());
        EXPECT_EQ(Shape(), before);
    });
    Edit([&] {
        CCoManagerTrackSolver solver(m_p, CCoManagerTrackSolver::kFlagAlways,
                                     CCoManagerTrackSolver::kOwnerArrangement);
        EXPECT_TRUE(solver.IsActive());
        // The box stands alone under its manager; the rest waits at the parking position.
        EXPECT_EQ(Shape(m_r), "R4[P4]");
        EXPECT_FALSE(Parking()->Children().empty());
    });
    EXPECT_TRUE(Parking()->Children().empty());
    EXPECT_NE(Shape().find("P4"), std::string::npos) << Shape();
    EXPECT_NE(Shape().find("Q4"), std::string::npos) << Shape();
}

TEST_F(SolverTest, TheTagHoldsTheEditsArrangementMeanwhile)
{
    BuildGroupCase();
    SwitchTracking(true);
    Tracking().SetInspectorTag(3);
    Edit([&] {
        CCoManagerTrackSolver solver(m_p, 0, 53);
        EXPECT_EQ(Tracking().GetInspectorTag(), 53);
    });
    EXPECT_EQ(Tracking().GetInspectorTag(), 3);
    Edit([&] {
        CUndoLocker suspended(&Tracking());
        CCoManagerTrackSolver solver(m_p, 0, 53);
        EXPECT_FALSE(solver.IsActive());
        EXPECT_EQ(Tracking().GetInspectorTag(), 3);
    });
}

// A twin stops the solver before it touches its manager's combined box; otherwise the
// manager leaves its combined box for the edit and comes back with its number.
TEST_F(SolverTest, TheManagersCombinedBoxIsLeftOnlyForAnOrdinaryBox)
{
    BuildGroupCase();
    Edit([&] { SetCombined(m_r, 4); });
    ASSERT_TRUE(IsCombined(m_r));
    Edit([&] {
        CCoManagerTrackSolver solver(m_p, CCoManagerTrackSolver::kFlagAlways, 0);
        EXPECT_FALSE(IsCombined(m_r));
    });
    EXPECT_TRUE(IsCombined(m_r));
    EXPECT_EQ(m_r->StoredCombineNumber(), 4);
    m_p->SetStoredStateBits(kStateTwin, true);
    Edit([&] {
        CCoManagerTrackSolver solver(m_p, CCoManagerTrackSolver::kFlagAlways, 0);
        EXPECT_TRUE(solver.IsActive());
        EXPECT_TRUE(IsCombined(m_r));
        EXPECT_EQ(Shape(m_r), "R4[g6[P4 Q4]]");
    });
    m_p->SetStoredStateBits(kStateTwin, false);
}

TEST_F(SolverTest, AnAssistantMovedAwayGetsAnAssistantsGroupWithItsFormerCode)
{
    CPosition* m = nullptr;
    CPosition* n = nullptr;
    CPosition* a = nullptr;
    {
        CSetUpScope setUp(*m_project);
        m = Add(Root(), "M");
        n = Add(Root(), "N");
        a = Add(m, "A", true);
    }
    ASSERT_EQ(a->GetLinkKind(), kLinkAssistant);
    const int32_t former = a->GetOwnerPosition()->BranchArrangement();
    Edit([&] {
        Utils::CoAssistantKeeper keeper(a);
        m_hierarchy->Relink(AsX(a), AsX(n), true);
        EXPECT_EQ(a->GetOwnerPosition(), n);
    });
    CPosition* group = n->AssistantGroupChild();
    ASSERT_NE(group, nullptr) << Shape();
    EXPECT_EQ(a->GetOwnerPosition(), group);
    EXPECT_EQ(group->BranchArrangement(), former);
}

TEST(RelationFixerTest, AParkedBranchMatchesTheTagOrAnyAssistantsCodeForAnAssistantsTag)
{
    struct SCase {
        int32_t code;
        int32_t tag;
        bool matches;
    };
    const SCase cases[] = {{21, 53, true},  {53, 21, true}, {20, 20, true}, {21, 20, false},
                           {20, 52, false}, {0, 0, true},   {0, 20, false}};
    for (const SCase& each : cases) {
        EXPECT_EQ(Utils::Fixers::CDelUndo::MatchesTag(each.code, each.tag), each.matches)
            << each.code << " " << each.tag;
    }
}

}  // namespace
}  // namespace qvtest

namespace qvtest {
namespace {

class RelationFixerBoxTest : public SolverTest {
protected:
    // Q with the children S1, S2 and P.
    void BuildSiblings()
    {
        CSetUpScope setUp(*m_project);
        m_qBox = Add(Root(), "Q");
        m_s1 = Add(m_qBox, "S1");
        Add(m_qBox, "S2");
        m_pBox = Add(m_qBox, "P");
    }
    // The doings of the newest item with the state.
    CTrackDoing* NewestDoingOf(int32_t state)
    {
        for (CTrackDoing* doing : Tracking().Items().Front()->Doings()) {
            if (doing->GetState() == state) {
                return doing;
            }
        }
        return nullptr;
    }

    CPosition* m_qBox = nullptr;
    CPosition* m_s1 = nullptr;
    CPosition* m_pBox = nullptr;
};

// A tracked deletion names the deleted box and its owner, a tracked move the moved box and
// its former owner; anything else gives no fixer.
TEST_F(RelationFixerBoxTest, DoingsClassifyAsDeletionsMovesOrNothing)
{
    BuildSiblings();
    SwitchTracking(true);
    constexpr int32_t kMoveBox = kChangeOnBoxes | kChangeMove;
    constexpr int32_t kDeleteBox = kChangeOnBoxes | kChangeDelete;
    Edit([&] {
        CUndoActionScope action(&Tracking(), kMoveBox);
        CDoingGroupScope group(m_project.Get(), kMoveBox);
        m_hierarchy->Relink(AsX(m_pBox), AsX(m_s1), true);
    });
    XPtr<CPosition> first;
    XPtr<CPosition> second;
    CTrackDoing* move = NewestDoingOf(kMoveBox);
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(CTracking::ClassifyFix(move, first, second), CTracking::kFixMove);
    EXPECT_EQ(first.Get(), m_qBox);
    EXPECT_EQ(second.Get(), m_pBox);
    EXPECT_NE(CTracking::MakeFixerFor(CTracking::kFixModeRedo, move), nullptr);

    Edit([&] {
        CUndoActionScope action(&Tracking(), kDeleteBox);
        m_project->RemoveObject(m_pBox);
    });
    CTrackDoing* deletion = NewestDoingOf(kDeleteBox);
    ASSERT_NE(deletion, nullptr);
    EXPECT_EQ(CTracking::ClassifyFix(deletion, first, second), CTracking::kFixDelete);
    EXPECT_EQ(first.Get(), m_s1);
    EXPECT_EQ(second.Get(), m_pBox);

    Edit([&] {
        CUndoActionScope action(&Tracking(), kChangeOnData | kChangeEdit);
        SetCombine(m_s1, 2);
    });
    CTrackDoing* edit = Tracking().Items().Front()->Doings().front();
    EXPECT_EQ(CTracking::ClassifyFix(edit, first, second), CTracking::kFixNone);
    EXPECT_EQ(first.Get(), nullptr);
    EXPECT_EQ(CTracking::MakeFixerFor(CTracking::kFixModeUndo, edit), nullptr);
}

// Around the return of a box, its owner's children wait at the parking position; the box
// then joins the parked branch of the tag's arrangement, or a new box there when none
// matches, and everything goes back under the owner.
TEST_F(RelationFixerBoxTest, AReturningBoxJoinsTheParkedBranchOfItsTag)
{
    BuildSiblings();
    Edit([&] {
        Utils::Fixers::CDelUndo fixer(m_pBox, m_qBox, 0);
        EXPECT_TRUE(m_qBox->Children().empty());
        EXPECT_FALSE(Parking()->Children().empty());
    });
    EXPECT_TRUE(Parking()->Children().empty());
    EXPECT_EQ(Shape(m_qBox), "Q4[S14 S24 P4]");

    Edit([&] { Utils::Fixers::CDelUndo fixer(m_pBox, m_qBox, 99); });
    EXPECT_TRUE(Parking()->Children().empty());
    CPosition* holder = m_pBox->GetOwnerPosition();
    ASSERT_NE(holder, nullptr);
    EXPECT_NE(holder, m_qBox);
    EXPECT_TRUE(holder->IsGroup());
    EXPECT_EQ(holder->GetCoBoxOwner(), m_qBox) << Shape(m_qBox);
}

// The owner's group box comes back as one child however many members it holds: a group the
// owner had keeps them, while the group made only to park its children goes again.
TEST_F(RelationFixerBoxTest, AReturningBoxLeavesTheGroupItsOwnerHadWhole)
{
    BuildSiblings();
    {
        CSetUpScope setUp(*m_project);
        m_hierarchy->SetGroup(AsX(m_qBox), true, 256, kNextFreeId, 0);
    }
    const std::string grouped = Shape(m_qBox);
    ASSERT_EQ(grouped, "Q4[g6[S14 S24 P4]]");
    Edit([&] { Utils::Fixers::CDelUndo fixer(m_pBox, m_qBox, m_qBox->BranchArrangement()); });
    EXPECT_TRUE(Parking()->Children().empty());
    EXPECT_EQ(Shape(m_qBox), grouped);
}

// Without a parking position the children stay where the replay leaves them.
TEST_F(RelationFixerBoxTest, WithoutAParkingPositionTheChildrenStayPut)
{
    BuildSiblings();
    {
        CSetUpScope setUp(*m_project);
        m_hierarchy->SetGroup(AsX(m_qBox), true, 256, kNextFreeId, 0);
        m_project->RemoveObject(m_chart->SpareSubChart(1));
    }
    ASSERT_EQ(Parking(), nullptr);
    const std::string before = Shape(m_qBox);
    Edit([&] {
        Utils::Fixers::CDelUndo fixer(m_pBox, m_qBox, 99);
        EXPECT_EQ(Shape(m_qBox), before);
    });
    EXPECT_EQ(Shape(m_qBox), before);
}

}  // namespace
}  // namespace qvtest

namespace qvtest {
namespace {

// R's co-managers B1 to B3 share a collapsed co-box with X under it.
class CoBoxSolverTest : public SolverTest {
protected:
    void BuildCoManagers()
    {
        CSetUpScope setUp(*m_project);
        m_r = Add(Root(), "R");
        m_b1 = Add(m_r, "B1");
        Add(m_r, "B2");
        Add(m_r, "B3");
        m_hierarchy->SetArrangement(AsX(m_r), kArrangementCoManagers, kNextFreeId);
        m_x = Add(m_r->CoBoxChild(), "X");
        XPropAuto<CPropT<CPosLayout, kPropPositionLayout>> layout(CPosLayout::kMaskFlag100);
        layout.layoutFlags = static_cast<uint32_t>(kStateCollapsed);
        m_r->CoBoxChild()->SetStyle(layout);
    }
    static bool Collapsed(const CPosition* box)
    {
        return (box->StoredState() & kStateCollapsed) != 0;
    }

    CPosition* m_b1 = nullptr;
    CPosition* m_x = nullptr;
};

// Meanwhile the box under the co-box waits below the first co-manager, opened, beside a holder
// box; afterwards the holder is gone with its record and the co-managers are collapsed again.
TEST_F(CoBoxSolverTest, ABoxUnderACollapsedCoBoxComesBackToIt)
{
    BuildCoManagers();
    const std::string before = Shape(m_r);
    ASSERT_EQ(before, "R4[co1[X4] B12 B22 B32]");
    ASSERT_TRUE(Collapsed(m_b1));
    int32_t holderId = -1;
    Edit([&] {
        CCoManagerTrackSolver solver(m_x, CCoManagerTrackSolver::kFlagAlways,
                                     CCoManagerTrackSolver::kOwnerArrangement);
        EXPECT_EQ(m_x->GetOwnerPosition(), m_b1) << Shape(m_r);
        EXPECT_FALSE(Collapsed(m_b1));
        for (CPosition* group : m_r->Children()) {
            for (CPosition* child : group->Children()) {
                if (m_names.count(child->GetId()) == 0 && !child->IsCoBox()) {
                    holderId = child->GetId();
                }
            }
        }
    });
    ASSERT_NE(holderId, -1);
    EXPECT_EQ(Shape(m_r), before);
    XPtr<XChRecord> record;
    EXPECT_FALSE(m_hierarchy->FindRecord(holderId, record));
    for (CPosition* child : m_r->Children()) {
        EXPECT_TRUE(Collapsed(child)) << child->GetId();
    }
}

}  // namespace
}  // namespace qvtest
