/*
 * Records edits to the boxes of a small chart and checks the items and doings that tracking makes
 * of them. Changes run inside Edit, where a CUndoActionScope names the action and a
 * CDoingGroupScope may tag part of it, so the braces of a test are the order in which actions and
 * groups open and close. An action that recorded something leaves one item, whose doings split at
 * group borders. The first test also carries the stored bytes of the doings into a second project
 * and replays them there.
 */
#include <gtest/gtest.h>

#include "TrackingFixture.h"
#include "styles/CTrackingStyle.h"
#include "undo/CUndoActionScope.h"
#include "undo/XDoingGroups.h"

namespace qvtest {
namespace {

// Describe() prints these codes in decimal, so the expected strings below show 0x102 as 258, 0x201
// as 513, 0x103 as 259 and 0x104 as 260.
constexpr int32_t kAddBox = kChangeOnBoxes | kChangeAdd;        // 0x102
constexpr int32_t kEditData = kChangeOnData | kChangeEdit;      // 0x201
constexpr int32_t kMoveBox = kChangeOnBoxes | kChangeMove;      // 0x103
constexpr int32_t kDeleteBox = kChangeOnBoxes | kChangeDelete;  // 0x104

class TrackingRecorderTest : public TrackingTest {
protected:
    TrackingRecorderTest()
    {
        // The chart is built before tracking is switched on, so making the boxes stays outside
        // what the tests record.
        m_boxes = BuildChart(*m_project, 3);
        Edit([&] { Tracking().SetTracking(5); });
    }
};

// Nested actions and groups on real boxes give one item with author, time and one doing per
// group, and the doings' stored steps replay on a project that never saw the edits.
TEST_F(TrackingRecorderTest, NestedActionsAndGroupsBecomeOneItemThatReplaysElsewhere)
{
    // The clock counts in days: 0.25 is a quarter of a day and 0.4 / 86400 adds 0.4 of a second.
    // The item is expected at 46000.25, so the part of a second is dropped.
    m_clock->m_now = 46000.25 + 0.4 / 86400;
    Edit([&] {
        CUndoActionScope outer(&Tracking(), kAddBox);
        SetCombine(m_boxes[0], 7);
        {
            // The inner action makes no item of its own; its code 513 does not appear in the
            // description, which carries the outer code 258.
            CUndoActionScope inner(&Tracking(), kEditData);
            CDoingGroupScope group(m_project.Get(), kMoveBox);
            SetCombine(m_boxes[1], 8);
            {
                // A group inside a tagged group is no group of its own.
                CDoingGroupScope nested(m_project.Get(), kDeleteBox);
                // Still recorded under the outer tag 259, together with the change of box 1,
                // because the nested group adds neither a doing nor a tag.
                SetCombine(m_boxes[2], 9);
            }
            EXPECT_EQ(Tracking().GetGroupTag(), kMoveBox);
        }
        // The group has closed, so this change starts a third doing without a tag. That gives the
        // states 0, 259 and 0.
        SetCombine(m_boxes[0], 10);
    });
    ASSERT_EQ(Describe(), (std::vector<std::string>{"258: 0 259 0"}));
    CTrackItem* item = Tracking().Items().Front();
    QString author;
    EXPECT_EQ(item->GetText(nullptr, author), QStringLiteral("Ada"));
    EXPECT_DOUBLE_EQ(item->GetTime(), 46000.25);
    for (CTrackDoing* doing : item->Doings()) {
        EXPECT_EQ(doing->GetItem(), item);
        EXPECT_EQ(doing->GetStamp(), 0);
    }
    std::vector<std::vector<uint8_t>> stored;
    for (CTrackDoing* doing : item->Doings()) {
        // Plain copies of the bytes are taken so that nothing but the stored form reaches the
        // other project.
        const auto& bytes = doing->Keeper().GetStoredData();
        ASSERT_TRUE(bytes);
        stored.emplace_back(bytes->GetBytes(), bytes->GetBytes() + bytes->GetSize());
    }
    // Leaving the outermost action brings the depth back to zero and empties the list of doings
    // collected for it.
    EXPECT_EQ(Tracking().GetActionDepth(), 0);
    EXPECT_TRUE(Tracking().ActionDoings().empty());

    // A fresh project with the same chart reads the stored steps as a file would bring them.
    XPtr<CProject> fresh = MakeProject();
    std::vector<CPosition*> freshBoxes = BuildChart(*fresh, 3);
    const int32_t initial = freshBoxes[0]->StoredCombineNumber();
    CTracking* freshTracking = TrackingOf(*fresh);
    ASSERT_NE(freshTracking, nullptr);
    std::vector<XPtr<CTrackDoing>> read;
    // Read file mode surrounds only the loading and is off again before the replay.
    EXPECT_TRUE(freshTracking->SetReadFileMode(true));
    Edit(*fresh, [&] {
        for (const auto& bytes : stored) {
            XPtr<CTrackDoing> doing;
            freshTracking->CreateObjectTyped(kTypeTrackDoing, doing, kNextFreeId);
            ASSERT_TRUE(doing);
            doing->SetProperty(kDoingPropStoredData, bytes.data(),
                               static_cast<int32_t>(bytes.size()));
            read.push_back(doing);
        }
    });
    EXPECT_TRUE(freshTracking->SetReadFileMode(false));
    Edit(*fresh, [&] {
        // The order matters for box 0, which the first doing sets to 7 and the last one to 10.
        // Replayed in list order it ends at 10.
        for (const XPtr<CTrackDoing>& doing : read) {
            doing->ReplayRedo();
        }
    });
    EXPECT_EQ(freshBoxes[0]->StoredCombineNumber(), 10);
    EXPECT_EQ(freshBoxes[1]->StoredCombineNumber(), 8);
    EXPECT_EQ(freshBoxes[2]->StoredCombineNumber(), 9);
    Edit(*fresh, [&] {
        // Undo has to run from the last doing to the first: box 0 goes from 10 to 7 and then to
        // its initial number. In list order it would end at 7.
        for (auto it = read.rbegin(); it != read.rend(); ++it) {
            (*it)->ReplayUndo();
        }
    });
    for (CPosition* box : freshBoxes) {
        EXPECT_EQ(box->StoredCombineNumber(), initial);
    }
    read.clear();
}

TEST_F(TrackingRecorderTest, UndoOfTheEditTakesTheItemAwayAndRedoBringsItBack)
{
    const int32_t initial = m_boxes[0]->StoredCombineNumber();
    Edit([&] {
        CUndoActionScope action(&Tracking(), kEditData);
        SetCombine(m_boxes[0], 3);
    });
    ASSERT_EQ(Describe(), (std::vector<std::string>{"513: 0"}));
    // The item was made in the same edit as the box change, so one undo step removes both and one
    // redo step restores both.
    m_project->UndoRedoCommand(-1);
    EXPECT_TRUE(Tracking().Items().Empty());
    EXPECT_TRUE(Tracking().Doings().Empty());
    EXPECT_EQ(m_boxes[0]->StoredCombineNumber(), initial);
    m_project->UndoRedoCommand(1);
    EXPECT_EQ(Describe(), (std::vector<std::string>{"513: 0"}));
    EXPECT_EQ(m_boxes[0]->StoredCombineNumber(), 3);
}

TEST_F(TrackingRecorderTest, ActionsThatRecordNothingOrDoNotCountLeaveNoItem)
{
    Edit([&] { CUndoActionScope empty(&Tracking(), kEditData); });
    EXPECT_TRUE(Tracking().Items().Empty());
    EXPECT_TRUE(Tracking().Doings().Empty());

    // Opened while suspended: neither the open nor its end counts, and an action opened by
    // someone else stays open across it.
    Edit([&] {
        CUndoActionScope outer(&Tracking(), kEditData);
        {
            // Locals are destroyed in reverse order, so the ignored action ends while the locker
            // still holds. If its end counted, the outer action would be closed too early and the
            // change below would not be recorded.
            CUndoLocker locker(&Tracking());
            CUndoActionScope ignored(&Tracking(), kAddBox);
            EXPECT_EQ(Tracking().GetActionDepth(), 1);
        }
        EXPECT_EQ(Tracking().GetActionDepth(), 1);
        SetCombine(m_boxes[0], 4);
    });
    EXPECT_EQ(Describe(), (std::vector<std::string>{"513: 0"}));

    // Outside an action nothing is recorded and a group opens nothing.
    Edit([&] {
        CDoingGroupScope group(m_project.Get(), kMoveBox);
        EXPECT_EQ(Tracking().GetGroupDepth(), 0);
        SetCombine(m_boxes[1], 5);
    });
    // The one item is still that of the outer action above; the change of box 1 added none.
    EXPECT_EQ(Tracking().Items().Size(), 1u);
}

TEST_F(TrackingRecorderTest, ItemsAreNewestFirstAndStampsMarkBoxMovesAndDeletions)
{
    // The same code serves as action, group tag and combine number, so each described item reads
    // as its code twice, such as 260: 260.
    for (int32_t code : {kEditData, kMoveBox, kDeleteBox}) {
        Edit([&] {
            CUndoActionScope action(&Tracking(), code);
            CDoingGroupScope group(m_project.Get(), code);
            SetCombine(m_boxes[0], code);
        });
    }
    EXPECT_EQ(Describe(), (std::vector<std::string>{"260: 260", "259: 259", "513: 513"}));
    const auto& items = Tracking().Items().Items();
    // Ids grow with each new item, so the newest one at the front has the larger id.
    EXPECT_GT(items[0]->GetId(), items[1]->GetId());
    const auto& doings = Tracking().Doings().Items();
    ASSERT_EQ(doings.size(), 3u);
    // The project-wide list of doings is newest first as well, and the state of a doing is the tag
    // of its group.
    EXPECT_EQ(doings[0]->GetState(), kDeleteBox);
    XPtr<XChTrackItem> found;
    EXPECT_TRUE(Tracking().FindItem(items[0]->GetId(), found));
    EXPECT_FALSE(Tracking().FindItem(doings[0]->GetId() + 1000, found));
    // Every item and doing goes; the boxes keep what was done.
    Edit([&] { EXPECT_TRUE(Tracking().ProcessAll(nullptr)); });
    EXPECT_TRUE(Tracking().Items().Empty());
    EXPECT_TRUE(Tracking().Doings().Empty());
    EXPECT_EQ(m_boxes[0]->StoredCombineNumber(), kDeleteBox);
    // With nothing left to process the answer is false.
    EXPECT_FALSE(Tracking().ProcessAll(nullptr));
}

TEST_F(TrackingRecorderTest, SwitchingOffDiscardsTheItems)
{
    Edit([&] {
        CUndoActionScope action(&Tracking(), kEditData);
        SetCombine(m_boxes[0], 1);
    });
    ASSERT_FALSE(Tracking().Items().Empty());
    Edit([&] { Tracking().SetTracking(CTrackingStyle::kTrackingSwitchedOff); });
    EXPECT_TRUE(Tracking().Items().Empty());
    EXPECT_FALSE(Tracking().IsTrackingOn());
    Edit([&] {
        CUndoActionScope action(&Tracking(), kEditData);
        // With tracking off, opening an action does not raise the depth, so the change below finds
        // no open action to be recorded in.
        EXPECT_EQ(Tracking().GetActionDepth(), 0);
        SetCombine(m_boxes[0], 2);
    });
    EXPECT_TRUE(Tracking().Items().Empty());
}

}  // namespace
}  // namespace qvtest
