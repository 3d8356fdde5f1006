// Accepting and rejecting Track Changes items: the object index of the doings and the items
// each accept or reject takes with it.

#include <gtest/gtest.h>

#include "TrackStructureFixture.h"
#include "undo/CUndoActionScope.h"
#include "undo/TrackAcceptReject.h"
#include "undo/XDoingGroups.h"

namespace qvtest {
namespace {

constexpr int32_t kArEditBox = kChangeOnBoxes | kChangeEdit;
constexpr int32_t kArAddBox = kChangeOnBoxes | kChangeAdd;
constexpr int32_t kArDeleteBox = kChangeOnBoxes | kChangeDelete;

class AcceptRejectTest : public TrackStructureTest {
protected:
    // R with A and B; Track Changes on.
    AcceptRejectTest()
    {
        {
            CSetUpScope setUp(*m_project);
            m_r = Add(Root(), "R");
            m_a = Add(m_r, "A");
            m_b = Add(m_r, "B");
        }
        Edit([&] { Tracking().SetTracking(m_hierarchy->GetId()); });
    }
    // One tracked action of one group; answers the item it made.
    CTrackItem* Tracked(int32_t code, const std::function<void()>& change)
    {
        Edit([&] {
            CUndoActionScope action(&Tracking(), code);
            CDoingGroupScope group(m_project.Get(), code);
            change();
        });
        return Tracking().Items().Front();
    }
    CTrackItem* EditCombine(CPosition* box, int32_t value)
    {
        return Tracked(kArEditBox, [&] { SetCombine(box, value); });
    }
    CTrackItem* DeleteBox(CPosition* box)
    {
        return Tracked(kArDeleteBox, [&] { m_project->RemoveObject(box); });
    }
    bool Listed(CTrackItem* item) { return Tracking().Items().Holds(item); }
    // The codes of the index entries the doing made for the object.
    std::vector<int32_t> CodesOf(CDataUnknown* object, CTrackDoing* doing)
    {
        std::vector<int32_t> codes;
        if (const auto* entries = Tracking().ObjectIndex().EntriesOf(object)) {
            for (const auto& entry : *entries) {
                if (entry.doing == doing) {
                    codes.push_back(entry.code);
                }
            }
        }
        return codes;
    }

    CPosition* m_r = nullptr;
    CPosition* m_a = nullptr;
    CPosition* m_b = nullptr;
};

TEST_F(AcceptRejectTest, RejectingAnEditOfALaterDeletedBoxRejectsTheDeletionFirst)
{
    const std::string before = Shape();
    XPtr<CTrackItem> edit(EditCombine(m_b, 7));
    XPtr<CTrackItem> deletion(DeleteBox(m_b));
    ASSERT_TRUE(m_b->IsDetached());
    EXPECT_FALSE(Tracking().CanRejectItem(edit.Get()));
    EXPECT_TRUE(Tracking().CanRejectItem(deletion.Get()));
    Edit([&] { Tracking().RejectItem(edit.Get()); });
    EXPECT_TRUE(Tracking().Items().Empty());
    EXPECT_TRUE(Tracking().Doings().Empty());
    EXPECT_TRUE(Tracking().ObjectIndex().Empty());
    EXPECT_FALSE(m_b->IsDetached());
    EXPECT_EQ(Shape(), before);
    EXPECT_NE(m_b->StoredCombineNumber(), 7);
}

TEST_F(AcceptRejectTest, AcceptingADeletionFirstAcceptsTheOtherChangesOfTheBox)
{
    XPtr<CTrackItem> editA(EditCombine(m_a, 5));
    XPtr<CTrackItem> editB(EditCombine(m_b, 7));
    XPtr<CTrackItem> deletion(DeleteBox(m_b));
    Edit([&] { Tracking().AcceptItem(deletion.Get()); });
    EXPECT_FALSE(Listed(deletion.Get()));
    EXPECT_FALSE(Listed(editB.Get()));
    EXPECT_TRUE(Listed(editA.Get()));
    EXPECT_TRUE(m_b->IsDetached());
    EXPECT_EQ(m_a->StoredCombineNumber(), 5);
}

TEST_F(AcceptRejectTest, RejectingAnAdditionAcceptsAfterwardsWhatOnlyChangedTheNewBox)
{
    const std::string before = Shape();
    CPosition* x = nullptr;
    XPtr<CTrackItem> addition(Tracked(kArAddBox, [&] { x = Add(m_r, "X"); }));
    ASSERT_NE(x, nullptr);
    XPtr<CPosition> holdX(x);
    XPtr<CTrackItem> edit(EditCombine(x, 9));
    XPtr<CTrackItem> other(EditCombine(m_a, 4));
    Edit([&] { Tracking().RejectItem(addition.Get()); });
    EXPECT_EQ(Shape(), before);
    EXPECT_FALSE(Listed(addition.Get()));
    EXPECT_FALSE(Listed(edit.Get()));
    EXPECT_TRUE(Listed(other.Get()));
    EXPECT_EQ(m_a->StoredCombineNumber(), 4);
}

TEST_F(AcceptRejectTest, RejectReplaysTheDoingsNewestFirst)
{
    const int32_t original = m_a->StoredCombineNumber();
    Edit([&] {
        CUndoActionScope action(&Tracking(), kArEditBox);
        for (int32_t value : {11, 12}) {
            CDoingGroupScope group(m_project.Get(), kArEditBox);
            SetCombine(m_a, value);
        }
    });
    XPtr<CTrackItem> item(Tracking().Items().Front());
    ASSERT_EQ(item->Doings().size(), 2u);
    Edit([&] { Tracking().RejectItem(item.Get()); });
    EXPECT_EQ(m_a->StoredCombineNumber(), original);
    EXPECT_TRUE(Tracking().Doings().Empty());
}

TEST_F(AcceptRejectTest, DeletionDoingsIndexTheOwnerBoxOfEachRemovedBox)
{
    CTrackItem* edit = EditCombine(m_a, 3);
    CTrackDoing* editDoing = edit->Doings().front();
    EXPECT_EQ(CodesOf(m_a, editDoing), std::vector<int32_t>{kPosPropCombineNumber});
    EXPECT_TRUE(CodesOf(m_r, editDoing).empty());

    CTrackItem* deletion = DeleteBox(m_b);
    bool ownerEntry = false;
    for (CTrackDoing* doing : deletion->Doings()) {
        const std::vector<int32_t> codes = CodesOf(m_r, doing);
        ownerEntry = ownerEntry || std::count(codes.begin(), codes.end(), 12) > 0;
        // The chart's root holds R but is no box of the chart's owner: R's own removal would
        // add nothing for it.
        EXPECT_TRUE(CodesOf(Root(), doing).empty());
    }
    EXPECT_TRUE(ownerEntry);
    // Objects of untracked types never enter: the chart is one.
    EXPECT_EQ(Tracking().ObjectIndex().EntriesOf(m_chart), nullptr);
    // An accepted item leaves nothing behind in the index.
    Edit([&] { Tracking().AcceptItem(edit); });
    EXPECT_TRUE(CodesOf(m_a, editDoing).empty());
}

// A box deleted out of its manager's group comes back into the group, which keeps its members;
// the others wait at the parking position meanwhile and come back with it.
TEST_F(AcceptRejectTest, RejectingTheDeletionOfAGroupMemberKeepsTheGroup)
{
    CPosition* c = nullptr;
    {
        CSetUpScope setUp(*m_project);
        c = Add(m_r, "C");
        m_hierarchy->SetGroup(AsX(m_r), true, 256, kNextFreeId, 0);
    }
    const std::string before = Shape();
    ASSERT_EQ(Shape(m_r), "R4[g6[A4 B4 C4]]");
    XPtr<CTrackItem> deletion(DeleteBox(c));
    Edit([&] { Tracking().RejectItem(deletion.Get()); });
    EXPECT_EQ(Shape(), before);
}

TEST_F(AcceptRejectTest, SelectingWithoutDoingsFindsNothing)
{
    CTracking::CRejectSearch search(Tracking().ObjectIndex());
    std::vector<CTrackDoing*> found{nullptr};
    EXPECT_FALSE(m_project->GetTrackingObject()->SelectItems({}, found, search));
    EXPECT_EQ(found.size(), 1u);
}

}  // namespace
}  // namespace qvtest
