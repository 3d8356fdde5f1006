// The item inspector: box and record additions or deletions fold into one item, repeated edits
// settle, and structural items of another hierarchy go; the ordered listing leaves out the
// pairs that cancel each other.

#include <gtest/gtest.h>

#include "TrackStructureFixture.h"
#include "entities/CFieldVal.h"
#include "model/CPerson.h"
#include "undo/CUndoActionScope.h"
#include "undo/ItemInspector.h"
#include "undo/TrackInfo.h"
#include "undo/XDoingGroups.h"

namespace qvtest {
namespace {

constexpr int32_t kInspAddBox = kChangeOnBoxes | kChangeAdd;        // 258
constexpr int32_t kInspAddRecord = kChangeOnRecords | kChangeAdd;   // 1026
constexpr int32_t kInspAddData = kChangeOnData | kChangeAdd;        // 514
constexpr int32_t kInspDeleteBox = kChangeOnBoxes | kChangeDelete;  // 260
// Comes to 1028: 1024 for records plus 4 for a deletion.
constexpr int32_t kInspDeleteRecord = kChangeOnRecords | kChangeDelete;
// Comes to 513: 512 for data plus 1 for an edit.
constexpr int32_t kInspEditData = kChangeOnData | kChangeEdit;

class ItemInspectorTest : public TrackStructureTest {
protected:
    ItemInspectorTest()
    {
        {
            // The scope ends before tracking is switched on below, so R and A exist without items
            // of their own and each test starts from an empty list.
            CSetUpScope setUp(*m_project);
            m_r = Add(Root(), "R");
            m_a = Add(m_r, "A");
        }
        Edit([&] { Tracking().SetTracking(m_hierarchy->GetId()); });
    }
    // One tracked action of one group.
    void Tracked(int32_t code, const std::function<void()>& change)
    {
        // The scopes close in reverse order, the group before the action and both before Edit
        // returns, so a test can read the finished item as soon as Tracked comes back.
        Edit([&] {
            CUndoActionScope action(&Tracking(), code);
            CDoingGroupScope group(m_project.Get(), code);
            change();
        });
    }
    // Gives the flags of the listed items as text, in the order the listing yields them. A null
    // iterator counts as an empty listing.
    std::vector<std::string> Listed()
    {
        std::vector<std::string> out;
        XPtr<XIterator> items;
        m_project->GetTrackingObject()->EnumerateItemsOrdered(items);
        XPtr<XObj> next;
        while (items && items->Next(next)) {
            out.push_back(std::to_string(XPtr<XChTrackItem>::Cast(next.Get())->GetFlags()));
        }
        return out;
    }

    CPosition* m_r = nullptr;
    CPosition* m_a = nullptr;
    // Raised before each use, so the two steps of a merge case set 21 and then 22 and the second
    // is a real change too.
    int32_t m_combine = 20;
};

struct SMergeCase {
    int32_t first;
    int32_t second;
    // Each text is the item's flags, a colon, then the codes of the steps folded into it, oldest
    // first.
    std::vector<std::string> items;  // newest first
};

class ItemMergeTest : public ItemInspectorTest, public ::testing::WithParamInterface<SMergeCase> {};

TEST_P(ItemMergeTest, ABoxAndItsRecordFoldIntoOneItem)
{
    const SMergeCase& test = GetParam();
    for (int32_t code : {test.first, test.second}) {
        // Both steps make the same kind of change to the same box; only the action code tells an
        // addition from a deletion, or a box from a record.
        Tracked(code, [&] { SetCombine(m_a, ++m_combine); });
    }
    EXPECT_EQ(Describe(), test.items);
}

// A box and a record fold in either order if both are added or both deleted, and the item takes
// the box's flags: 1026 then 258 gives "258: 1026 258". Two box additions, an addition with a
// deletion, or a step on data stay separate items.
INSTANTIATE_TEST_SUITE_P(
    Cases, ItemMergeTest,
    ::testing::Values(SMergeCase{kInspAddBox, kInspAddRecord, {"258: 258 1026"}},
                      SMergeCase{kInspAddRecord, kInspAddBox, {"258: 1026 258"}},
                      SMergeCase{kInspDeleteBox, kInspDeleteRecord, {"260: 260 1028"}},
                      SMergeCase{kInspAddBox, kInspAddBox, {"258: 258", "258: 258"}},
                      SMergeCase{kInspAddBox, kInspDeleteRecord, {"1028: 1028", "258: 258"}},
                      SMergeCase{kInspDeleteBox, kInspAddData, {"514: 514", "260: 260"}},
                      SMergeCase{kInspAddData, kInspAddRecord, {"1026: 1026", "514: 514"}}));

TEST_F(ItemInspectorTest, AMergeWaitsNoLongerForAnItemThatWasAccepted)
{
    Tracked(kInspAddBox, [&] { SetCombine(m_a, 1); });
    CTrackItem* first = Tracking().Items().Front();
    EXPECT_EQ(Tracking().Inspector().PendingMergeTarget(), first);
    // Accepting the item must also end its wait for a record. Otherwise the record addition below
    // would fold into an item that is already settled, instead of standing alone as 1026.
    Edit([&] { Tracking().AcceptItem(first); });
    Tracked(kInspAddRecord, [&] { SetCombine(m_a, 2); });
    EXPECT_EQ(Describe(), std::vector<std::string>{"1026: 1026"});
}

TEST_F(ItemInspectorTest, StructuralChangesOfAnotherHierarchyGoAtOnceEditsNever)
{
    // One more than the chart's own id, so the changes below belong to a hierarchy that is not the
    // tracked one.
    Edit([&] { Tracking().SetTracking(m_hierarchy->GetId() + 1); });
    Tracked(kInspAddBox, [&] { Add(m_r, "X"); });
    Tracked(kInspEditData, [&] { SetCombine(m_a, 3); });
    EXPECT_EQ(Describe(), std::vector<std::string>{"513: 513"});
    // The dropped box addition must not stay behind as a merge target for a later record.
    EXPECT_EQ(Tracking().Inspector().PendingMergeTarget(), nullptr);
}

// A field value of a person of the chart's scenario, set to text A.
class EditSettlingTest : public ItemInspectorTest {
protected:
    EditSettlingTest()
    {
        // Tracking is already on from the base constructor, so the set-up scope is what keeps the
        // first text A from becoming an item.
        CSetUpScope setUp(*m_project);
        auto* scenario = dynamic_cast<CScenario*>(m_hierarchy->GetOwner());
        CPerson* person = AddPerson(*scenario);
        AddFieldDef(600, kBaseTypeText);
        m_value = m_project->CreateObject(person, kTypeFieldVal, 600, nullptr);
        m_value->SetName(XVariant::InitString(QStringLiteral("A")));
    }
    void SetText(const char* text)
    {
        Tracked(kInspEditData,
                [&] { m_value->SetName(XVariant::InitString(QString::fromLatin1(text))); });
    }
    // A value that is not text reads as an empty string.
    QString Text()
    {
        XVariant value;
        m_value->GetName(value);
        return value.Kind() == kVarText ? value.Text() : QString();
    }

    // Bound before the constructor body runs, which needs the creator to make the field value.
    CCreatorBindings m_fieldValues{{kTypeFieldVal, &CFieldVal::Creator}};
    CDataUnknown* m_value = nullptr;
};

TEST_F(EditSettlingTest, ALaterEditIsAcceptedAndTheFirstStillRestoresTheOriginal)
{
    SetText("B");
    XPtr<CTrackItem> first(Tracking().Items().Front());
    XPtr<XObj> info;
    ASSERT_TRUE(first->GetEditInfo(&info));
    auto edit = XPtr<nmTrack::IEditInfo>::Cast(info.Get());
    ASSERT_TRUE(edit);
    XVariant before;
    ASSERT_TRUE(edit->GetOldValue(before));
    EXPECT_EQ(before.Text(), QStringLiteral("A"));
    SetText("C");
    // The edit from B to C is accepted at once: its text stays, but the list keeps just the first
    // item, whose old value is still A. Rejecting that item therefore goes back to A and not to B.
    ASSERT_EQ(Tracking().Items().Size(), 1u);
    EXPECT_EQ(Tracking().Items().Front(), first.Get());
    EXPECT_EQ(Text(), QStringLiteral("C"));
    Edit([&] { Tracking().RejectItem(first.Get()); });
    EXPECT_EQ(Text(), QStringLiteral("A"));
    EXPECT_TRUE(Tracking().Items().Empty());
}

TEST_F(EditSettlingTest, AnEditBackToTheOriginalSettlesBothItems)
{
    SetText("B");
    // The new text equals the old value kept by the first item, so nothing is left to accept or
    // reject and both items go.
    SetText("A");
    EXPECT_TRUE(Tracking().Items().Empty());
    EXPECT_EQ(Text(), QStringLiteral("A"));
}

TEST_F(ItemInspectorTest, TheListingHidesADeletionUndoneByAnAdditionOfTheSameBox)
{
    CPosition* x = nullptr;
    {
        CSetUpScope setUp(*m_project);
        x = Add(m_r, "X");
    }
    // Keeps the box alive after RemoveObject, so that the same object can come back later.
    XPtr<CPosition> holdX(x);
    // Add X then delete X: both listed.
    CPosition* y = nullptr;
    Tracked(kInspAddBox, [&] { y = Add(m_r, "Y"); });
    XPtr<CPosition> holdY(y);
    Tracked(kInspDeleteBox, [&] { m_project->RemoveObject(y); });
    EXPECT_EQ(Listed(), (std::vector<std::string>{"260", "258"}));
    // Delete X then add X back: both hidden.
    Edit([&] { Tracking().DiscardAll(); });
    // The reverse order, starting from a cleared list, so the count of two below covers X alone.
    Tracked(kInspDeleteBox, [&] { m_project->RemoveObject(x); });
    XPtr<CTrackItem> deletion(Tracking().Items().Front());
    Tracked(kInspAddBox, [&] {
        CUndoLocker quiet(nullptr);
        // Brings X back by undoing the recorded deletion, not by creating a new box; the pair
        // cancels because both items concern the same one.
        deletion->Doings().front()->ReplayUndo();
    });
    // Hiding affects the listing only: both items are still held.
    EXPECT_EQ(Tracking().Items().Size(), 2u);
    EXPECT_TRUE(Listed().empty());
}

}  // namespace
}  // namespace qvtest
