// The end of a tracked edit keeps the chart's reference-group marks and sub-chart lists, and the
// search for the earlier item a new edit or move settles, without walking everything: after
// every step of a mixed series the results equal those of the full walks.

#include <gtest/gtest.h>

#include <map>
#include <tuple>
#include <vector>

#include "TrackStructureFixture.h"
#include "core/ChartUpkeepNotes.h"
#include "undo/CUndoActionScope.h"
#include "undo/TrackSearches.h"
#include "undo/XDoingGroups.h"

namespace qvtest {
namespace {

// 0x70 is bits 4 to 6 of a box's stored state. The rest is masked out, so other state bits cannot
// make the comparison fail.
constexpr uint32_t kUpkeepMarkBits = 0x70;
constexpr int32_t kUpkeepEdit = kChangeOnBoxes | kChangeEdit;
constexpr int32_t kUpkeepMove = kChangeOnBoxes | kChangeMove;
constexpr int32_t kUpkeepDelete = kChangeOnBoxes | kChangeDelete;
constexpr int32_t kUpkeepAdd = kChangeOnBoxes | kChangeAdd;
// Group 3 is created in the constructor; 99 is never created, so setting it makes the chart refer
// to a group that does not exist.
constexpr int32_t kUpkeepGroupId = 3;
constexpr int32_t kUpkeepNoGroupId = 99;

// What the upkeep leaves: every box's marks by id, both sub-chart lists by id, the split state.
struct SUpkeepState {
    std::map<int32_t, uint32_t> marks;
    std::vector<int32_t> subCharts;
    std::vector<int32_t> shownSubCharts;
    int32_t splitState = 0;
    bool operator==(const SUpkeepState&) const = default;
};

// Each check compares two results on the same chart: the state that the normal end of an edit
// left, and the state after the full walks have run.
class TrackedUpkeepTest : public TrackStructureTest {
protected:
    TrackedUpkeepTest()
    {
        CSetUpScope setUp(*m_project);
        m_top = Add(Root(), "T");
        // Leaf j of manager i has index 4 * i + j: m_leaves[5] is L11 below M1, and m_leaves[9] is
        // L21 below M2.
        for (int i = 0; i < 4; ++i) {
            CPosition* manager = Add(m_top, "M" + std::to_string(i));
            m_managers.push_back(manager);
            for (int j = 0; j < 4; ++j) {
                m_leaves.push_back(Add(manager, "L" + std::to_string(i) + std::to_string(j)));
            }
        }
        Create(*m_project, kTypeRefGroup, kUpkeepGroupId);
    }
    void StartTracking()
    {
        Edit([&] { Tracking().SetTracking(m_hierarchy->GetId()); });
    }
    void TrackedUpkeepStep(int32_t code, const std::function<void()>& change)
    {
        Edit([&] {
            // The two scopes are destroyed in reverse order: the group closes first, then the
            // action, and both before the edit itself ends.
            CUndoActionScope action(&Tracking(), code);
            CDoingGroupScope group(m_project.Get(), code);
            change();
        });
    }
    void Collect(CPosition* position, SUpkeepState& out) const
    {
        out.marks[position->GetId()] = position->StoredState() & kUpkeepMarkBits;
        for (CPosition* child : position->Children()) {
            Collect(child, out);
        }
    }
    SUpkeepState Observed() const
    {
        SUpkeepState state;
        Collect(Root(), state);
        for (CDataUnknown* subChart : m_chart->SubChartList()) {
            state.subCharts.push_back(subChart->GetId());
        }
        for (CDataUnknown* subChart : m_chart->ShownSubChartList()) {
            state.shownSubCharts.push_back(subChart->GetId());
        }
        state.splitState = m_chart->SplitState();
        return state;
    }
    // The marks and lists the full walks make now.
    SUpkeepState Rebuilt()
    {
        // Outlives the edit, so the end of the edit is covered too. The rebuilt state stays in the
        // chart, so the next step starts from it and a difference in one step does not carry over
        // into the following ones.
        CFullChartUpkeepScope full;
        Edit([&] {
            m_chart->RefreshRefGroupMarks();
            m_chart->RebuildSubChartLists();
        });
        return Observed();
    }
    // Every item finds the same earlier item through the index as by comparing with all.
    void ExpectSameUndoneItems()
    {
        for (CTrackItem* item : Tracking().Items().Items()) {
            EXPECT_EQ(FindUndoneItem(Tracking(), item).Get(),
                      FindUndoneItemByScan(Tracking(), item).Get())
                << "item " << item->GetId();
        }
    }
    void ExpectUpkeepOfFullWalks(const char* step)
    {
        // Read before Rebuilt, which overwrites the marks and lists; the other order would compare
        // the rebuilt state with itself.
        const SUpkeepState kept = Observed();
        EXPECT_EQ(kept, Rebuilt()) << step;
        ExpectSameUndoneItems();
    }
    void SetRefGroup(int32_t id)
    {
        Edit([&] { m_chart->SetProperty(kChartPropRefGroup, &id, 0); });
    }

    CPosition* m_top = nullptr;
    std::vector<CPosition*> m_managers;
    std::vector<CPosition*> m_leaves;
    // Raised before each edit, so two edits of one box never write the same number.
    int32_t m_value = 1;
};

TEST_F(TrackedUpkeepTest, MixedTrackedStepsKeepWhatTheFullWalksMake)
{
    StartTracking();
    EXPECT_FALSE(PositionMarksNoted(m_project->GetDataFactory()))
        << "a chart that never had a group has no marks to walk for";
    // Some steps remove leaves that m_leaves still points to. These references keep the objects
    // alive, so the raw pointers stay valid for the rest of the test.
    std::vector<XPtr<CPosition>> held(m_leaves.begin(), m_leaves.end());
    auto edit = [&](CPosition* box) {
        TrackedUpkeepStep(kUpkeepEdit, [&] { SetCombine(box, ++m_value); });
    };
    auto move = [&](CPosition* box, CPosition* to) {
        TrackedUpkeepStep(kUpkeepMove, [&] { m_hierarchy->Relink(AsX(box), AsX(to), true); });
    };
    auto remove = [&](CPosition* box) {
        TrackedUpkeepStep(kUpkeepDelete, [&] { m_project->RemoveObject(box); });
    };
    // Every step runs on what the ones before it left. Leaf 1, for example, starts under M0, goes
    // to M2, then to M3 and back to M0, and is edited and removed after that, so the search meets
    // several earlier items for the same box.
    const std::vector<std::tuple<const char*, std::function<void()>>> steps = {
        {"edit", [&] { edit(m_leaves[0]); }},
        {"edit again", [&] { edit(m_leaves[0]); }},
        {"edit another", [&] { edit(m_leaves[5]); }},
        {"move", [&] { move(m_leaves[1], m_managers[2]); }},
        {"move on", [&] { move(m_leaves[1], m_managers[3]); }},
        {"move back", [&] { move(m_leaves[1], m_managers[0]); }},
        {"move a manager", [&] { move(m_managers[1], m_managers[2]); }},
        {"delete", [&] { remove(m_leaves[9]); }},
        {"add an assistant",
         [&] { TrackedUpkeepStep(kUpkeepAdd, [&] { Add(m_managers[3], "A", true); }); }},
        {"edit a moved box", [&] { edit(m_leaves[1]); }},
        {"delete a moved box", [&] { remove(m_leaves[1]); }},
    };
    for (const auto& [name, step] : steps) {
        step();
        ExpectUpkeepOfFullWalks(name);
    }
    EXPECT_FALSE(PositionMarksNoted(m_project->GetDataFactory()));

    // Boxes with marks (as a file can bring them) are noted: from then on the project is
    // walked, and the next pass without a group clears them.
    Edit([&] {
        m_leaves[2]->SetStoredStateBits(kStateRefGroupMark2, true);
        m_leaves[4]->SetStoredStateBits(kStateRefGroupExcluded, true);
    });
    EXPECT_TRUE(PositionMarksNoted(m_project->GetDataFactory()));
    // No group is set, so the pass after this move clears the marks of both leaves 2 and 4, though
    // only leaf 4 moves.
    move(m_leaves[4], m_managers[3]);
    ExpectUpkeepOfFullWalks("move of a marked box");
    SetRefGroup(kUpkeepGroupId);
    ExpectUpkeepOfFullWalks("group set");
    edit(m_leaves[2]);
    ExpectUpkeepOfFullWalks("edit under a group");
    move(m_leaves[3], m_managers[2]);
    ExpectUpkeepOfFullWalks("move under a group");
    // Marks made for the previous group must go when the new id names no group; leaf 2 is checked
    // by itself below.
    SetRefGroup(kUpkeepNoGroupId);
    ExpectUpkeepOfFullWalks("group dropped");
    EXPECT_EQ(Observed().marks[m_leaves[2]->GetId()], 0u);
    remove(m_leaves[3]);
    ExpectUpkeepOfFullWalks("delete after the group");
    edit(m_leaves[2]);
    ExpectUpkeepOfFullWalks("edit after the group");
}

TEST_F(TrackedUpkeepTest, RejectingAndAcceptingKeepTheIndexedSearchEqualToTheScan)
{
    StartTracking();
    std::vector<XPtr<CPosition>> held(m_leaves.begin(), m_leaves.end());
    for (int round = 0; round < 2; ++round) {
        // Edits go to leaves 0 to 5 and moves to leaves 6 to 11. The target shifts by one manager
        // in the second round: leaf 6 goes to M0, then to M1. The second round thus repeats the
        // kind of change each box had in the first.
        for (size_t i = 0; i < 6; ++i) {
            TrackedUpkeepStep(kUpkeepEdit, [&] { SetCombine(m_leaves[i], ++m_value); });
            TrackedUpkeepStep(kUpkeepMove, [&] {
                m_hierarchy->Relink(AsX(m_leaves[i + 6]), AsX(m_managers[(i + round) % 4]), true);
            });
        }
    }
    ExpectSameUndoneItems();
    // With four or more items, the one at the front, rejected next, and the one at the back,
    // accepted after it, are different items.
    ASSERT_GE(Tracking().Items().Size(), 4u);
    Edit([&] { Tracking().RejectItem(Tracking().Items().Front()); });
    ExpectUpkeepOfFullWalks("reject");
    Edit([&] { Tracking().AcceptItem(Tracking().Items().Back()); });
    ExpectUpkeepOfFullWalks("accept");
    // An edit after the reject finds its earlier item through the index as before.
    TrackedUpkeepStep(kUpkeepEdit, [&] { SetCombine(m_leaves[2], ++m_value); });
    ExpectUpkeepOfFullWalks("edit after reject");
}

}  // namespace
}  // namespace qvtest
