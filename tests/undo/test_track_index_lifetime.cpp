// The object index of the Track Changes doings names only doings that are still listed: every
// road a doing leaves the list by (accept, reject, discard, accepting all, undo and redo, a
// removal while a copy is read in) takes its entries with it.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "TrackStructureFixture.h"
#include "undo/CUndoActionScope.h"
#include "undo/TrackAcceptReject.h"
#include "undo/XDoingGroups.h"

namespace qvtest {
namespace {

constexpr int32_t kLifeEditBox = kChangeOnBoxes | kChangeEdit;
constexpr int32_t kLifeDeleteBox = kChangeOnBoxes | kChangeDelete;

class TrackIndexLifetimeTest : public TrackStructureTest {
protected:
    // R with A and B; Track Changes on.
    TrackIndexLifetimeTest()
    {
        {
            CSetUpScope setUp(*m_project);
            m_r = Add(Root(), "R");
            m_a = Add(m_r, "A");
            m_b = Add(m_r, "B");
        }
        Edit([&] { Tracking().SetTracking(m_hierarchy->GetId()); });
    }
    CTrackItem* LifeTracked(int32_t code, const std::function<void()>& change)
    {
        Edit([&] {
            CUndoActionScope action(&Tracking(), code);
            CDoingGroupScope group(m_project.Get(), code);
            change();
        });
        return Tracking().Items().Front();
    }
    CTrackItem* LifeEdit(CPosition* box, int32_t value)
    {
        return LifeTracked(kLifeEditBox, [&] { SetCombine(box, value); });
    }
    CTrackItem* LifeDelete(CPosition* box)
    {
        return LifeTracked(kLifeDeleteBox, [&] { m_project->RemoveObject(box); });
    }
    // Every doing the index names is listed, and every listed doing with records is indexed.
    // Only pointers are compared: a doing that left may be gone.
    void ExpectIndexOfListedDoings(const std::string& step)
    {
        const CTrackObjectIndex& index = Tracking().ObjectIndex();
        for (CTrackDoing* doing : index.IndexedDoings()) {
            EXPECT_TRUE(Tracking().Doings().Holds(doing)) << step;
            for (CDataUnknown* object : index.ObjectsOf(doing)) {
                const auto* entries = index.EntriesOf(object);
                ASSERT_NE(entries, nullptr) << step;
                for (const auto& entry : *entries) {
                    EXPECT_TRUE(Tracking().Doings().Holds(entry.doing)) << step;
                }
            }
        }
        for (CTrackDoing* doing : Tracking().Doings().Items()) {
            EXPECT_FALSE(index.ObjectsOf(doing).empty()) << step << ": doing " << doing->GetId();
        }
    }

    CPosition* m_r = nullptr;
    CPosition* m_a = nullptr;
    CPosition* m_b = nullptr;
};

TEST_F(TrackIndexLifetimeTest, EveryRoadOutOfTheListTakesTheDoingsEntries)
{
    XPtr<CTrackItem> editA(LifeEdit(m_a, 5));
    XPtr<CTrackItem> editB(LifeEdit(m_b, 7));
    XPtr<CTrackItem> deletion(LifeDelete(m_b));
    ExpectIndexOfListedDoings("made");
    ASSERT_FALSE(Tracking().ObjectIndex().Empty());

    // Undoing the step that made an item takes its doings out of the list.
    m_project->UndoRedoCommand(-1);
    ExpectIndexOfListedDoings("undo of the deletion");
    EXPECT_FALSE(Tracking().Items().Holds(deletion.Get()));
    m_project->UndoRedoCommand(1);
    ExpectIndexOfListedDoings("redo of the deletion");
    EXPECT_TRUE(Tracking().Items().Holds(deletion.Get()));

    Edit([&] { Tracking().AcceptItem(editA.Get()); });
    ExpectIndexOfListedDoings("accept");
    m_project->UndoRedoCommand(-1);
    ExpectIndexOfListedDoings("undo of the accept");
    EXPECT_TRUE(Tracking().Items().Holds(editA.Get()));
    m_project->UndoRedoCommand(1);
    ExpectIndexOfListedDoings("redo of the accept");
    EXPECT_FALSE(Tracking().Items().Holds(editA.Get()));

    Edit([&] { Tracking().RejectItem(editB.Get()); });
    ExpectIndexOfListedDoings("reject");
    EXPECT_FALSE(Tracking().Items().Holds(deletion.Get()));
    m_project->UndoRedoCommand(-1);
    ExpectIndexOfListedDoings("undo of the reject");
    EXPECT_TRUE(Tracking().Items().Holds(deletion.Get()));

    Edit([&] { Tracking().ProcessAll(nullptr); });
    ExpectIndexOfListedDoings("accept all");
    EXPECT_TRUE(Tracking().ObjectIndex().Empty());

    XPtr<CTrackItem> again(LifeEdit(m_a, 9));
    ASSERT_FALSE(Tracking().ObjectIndex().Empty());
    Edit([&] { Tracking().DiscardAll(); });
    ExpectIndexOfListedDoings("discard");
    EXPECT_TRUE(Tracking().ObjectIndex().Empty());
}

// A doing that leaves while a copy is read in (no doing is indexed then) still takes its
// entries: once the undo steps let it go, a search over the box must not meet it.
TEST_F(TrackIndexLifetimeTest, ADoingRemovedWhileReadingLeavesNoEntryBehind)
{
    XPtr<CTrackItem> edit(LifeEdit(m_b, 7));
    XPtr<CTrackItem> deletion(LifeDelete(m_b));
    ASSERT_FALSE(Tracking().CanRejectItem(edit.Get()));
    Tracking().SetReadFileMode(true);
    Edit([&] { Tracking().RejectItem(deletion.Get()); });
    ASSERT_FALSE(m_b->IsDetached());
    m_project->ClearUndoSteps();
    deletion = {};
    ExpectIndexOfListedDoings("reject while reading");
    EXPECT_TRUE(Tracking().CanRejectItem(edit.Get()));
    Tracking().SetReadFileMode(false);
    ExpectIndexOfListedDoings("read ended");
    EXPECT_TRUE(Tracking().CanRejectItem(edit.Get()));
}

}  // namespace
}  // namespace qvtest
