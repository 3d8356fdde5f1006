// Tracked deletions: the capture of deleted boxes' bodies when the action ends, and their
// return when the project is read again.

#include <gtest/gtest.h>

#include <algorithm>

#include "TrackStructureFixture.h"
#include "undo/CUndoActionScope.h"
#include "undo/TrackDeletion.h"

namespace qvtest {
namespace {

constexpr int32_t kTrackedDeleteBox = kChangeOnBoxes | kChangeDelete;

// Deletes a branch while changes are tracked, copies the project through its object stream, and
// looks at what the copy does with the recorded deletion. Build the case first, since the box
// pointers are null until then, and read ids before deleting so that removed boxes need not be
// touched later.
class TrackedDeletionTest : public TrackStructureTest {
protected:
    // R with A (A1, A2 below it) and B; Track Changes on.
    void BuildBranchCase()
    {
        {
            // The scope closes before tracking is switched on, so building the boxes leaves no
            // item of its own; the tests count on the deletion being the only one.
            CSetUpScope setUp(*m_project);
            m_r = Add(Root(), "R");
            m_a = Add(m_r, "A");
            Add(m_a, "A1");
            Add(m_a, "A2");
            m_b = Add(m_r, "B");
        }
        Edit([&] { Tracking().SetTracking(m_hierarchy->GetId()); });
    }
    void DeleteBranch(CPosition* top)
    {
        Edit([&] {
            // The action ends inside the edit, and its end is the moment when the deleted boxes'
            // bodies are captured.
            CUndoActionScope action(&Tracking(), kTrackedDeleteBox);
            m_project->RemoveObject(top);
        });
    }
    // The project copied into a fresh one through the object stream, as a read does.
    XPtr<CProject> CopyOfProject()
    {
        XPtr<CProject> fresh = MakeProject();
        // The project travels as a plain void pointer because the callback is handed nothing else
        // besides the storage. A failed copy is only reported by the check below; the new project
        // is returned either way.
        const bool copied = fresh->LoadFrom(
            [](XObj* storage, void* from) { return static_cast<CProject*>(from)->SaveTo(storage); },
            m_project.Get());
        EXPECT_TRUE(copied);
        return fresh;
    }
    // Walks the scenarios and their hierarchies until one has chart 700, and gives null when none
    // does. The result is a raw pointer, to be used only while the caller holds the fresh project.
    static CPosition* FreshRoot(CProject& fresh)
    {
        XPtr<XIterator> scenarios;
        fresh.GetObjects(kTypeScenario, &scenarios);
        XPtr<XObj> next;
        while (scenarios && scenarios->Next(next)) {
            XPtr<XIterator> hierarchies;
            next->AsDataObject()->GetObjects(kTypeHierarchy, &hierarchies);
            XPtr<XObj> hierarchy;
            while (hierarchies && hierarchies->Next(hierarchy)) {
                XPtr<CDataUnknown> found;
                if (hierarchy->AsDataObject()->FindObject(kTypeChart, 700, &found)) {
                    return dynamic_cast<CPosition*>(
                        dynamic_cast<CChart*>(found.Get())->GetRootPosition());
                }
            }
        }
        return nullptr;
    }
    static CPosition* FindBox(CPosition* root, int32_t id)
    {
        // Uses an explicit stack instead of recursion; the visiting order does not matter because
        // the search is for one id. Null means the box is not in the tree, which the tests take as
        // the sign of its deletion.
        std::vector<CPosition*> pending{root};
        while (!pending.empty()) {
            CPosition* at = pending.back();
            pending.pop_back();
            if (at->GetId() == id) {
                return at;
            }
            pending.insert(pending.end(), at->Children().begin(), at->Children().end());
        }
        return nullptr;
    }

    CPosition* m_r = nullptr;
    CPosition* m_a = nullptr;
    CPosition* m_b = nullptr;
};

TEST_F(TrackedDeletionTest, ADeletedBranchIsReservedAndDeletedAgainInACopy)
{
    BuildBranchCase();
    const int32_t aId = m_a->GetId();
    std::vector<int32_t> branchIds;
    for (CPosition* box : {m_a, m_a->Children()[0], m_a->Children()[1]}) {
        branchIds.push_back(box->GetId());
    }
    DeleteBranch(m_a);
    EXPECT_EQ(Shape(), "?5[R4[B4]]");
    ASSERT_EQ(Tracking().Items().Size(), 1u);
    CTrackItem* item = Tracking().Items().Front();
    EXPECT_EQ(item->GetFlags(), kTrackedDeleteBox);
    // A box deletion needs more than one doing to be captured at all, so the checks on the bodies
    // below depend on this.
    ASSERT_GE(item->Doings().size(), 2u);
    // Every deletion doing keeps its block; the one that removed A keeps A's body.
    size_t withSouls = 0;
    for (CTrackDoing* doing : item->Doings()) {
        if (ChangeKindOf(doing->GetState()) != kChangeDelete) {
            continue;
        }
        ASSERT_FALSE(doing->Souls().empty());
        EXPECT_EQ(doing->Souls()[0], CSoulManager::kBlockMarker);
        std::vector<CSoulManager::SSoul> souls;
        ASSERT_TRUE(CSoulManager::ParseSouls(doing->Souls().data(),
                                             static_cast<int32_t>(doing->Souls().size()), souls));
        // A soul's key carries both type and id, and both are compared, as an id alone could
        // belong to an object of another type. The sum over all deletion doings must be exactly 1:
        // A's body is kept once.
        withSouls += std::count_if(souls.begin(), souls.end(), [&](const auto& soul) {
            return KeyType(soul.key) == kTypePosition && KeyId(soul.key) == aId;
        });
    }
    EXPECT_EQ(withSouls, 1u);

    XPtr<CProject> fresh = CopyOfProject();
    CTracking* freshTracking = TrackingOf(*fresh);
    ASSERT_NE(freshTracking, nullptr);
    EXPECT_TRUE(freshTracking->IsNotReadingFile());
    EXPECT_FALSE(freshTracking->IsBusy());
    ASSERT_EQ(freshTracking->Items().Size(), 1u);
    // The deletion is in place: the boxes came back to life and were deleted again.
    CDataUnknown* freshChart = nullptr;
    {
        XPtr<CDataUnknown> found;
        XPtr<XIterator> scenarios;
        fresh->GetObjects(kTypeScenario, &scenarios);
        XPtr<XObj> next;
        while (scenarios && scenarios->Next(next) && !freshChart) {
            XPtr<XIterator> hierarchies;
            next->AsDataObject()->GetObjects(kTypeHierarchy, &hierarchies);
            XPtr<XObj> hierarchy;
            while (hierarchies && hierarchies->Next(hierarchy)) {
                if (hierarchy->AsDataObject()->FindObject(kTypeChart, 700, &found)) {
                    freshChart = found.Get();
                }
            }
        }
    }
    ASSERT_NE(freshChart, nullptr);
    auto* freshRoot =
        dynamic_cast<CPosition*>(dynamic_cast<CChart*>(freshChart)->GetRootPosition());
    ASSERT_NE(freshRoot, nullptr);
    for (int32_t id : branchIds) {
        EXPECT_EQ(FindBox(freshRoot, id), nullptr) << id;
        // The deleted boxes' ids stay used up: with a branch id of 12 the next free id must be 13
        // or more, otherwise a new box could take the id under which a deleted one is to come
        // back.
        EXPECT_GT(fresh->PeekNextId(kTypePosition), id);
    }
    // The reopened deletion names the box that came back and left again, and keeps it.
    const auto& kept = freshTracking->KeptObjects();
    const auto keptBox = std::find_if(kept.begin(), kept.end(), [&](const auto& object) {
        return object->GetTypeCode() == kTypePosition && object->GetId() == aId;
    });
    ASSERT_NE(keptBox, kept.end()) << kept.size();
    EXPECT_TRUE((*keptBox)->IsDetached());
    // A second end of the read brings nothing back again.
    EXPECT_FALSE(freshTracking->SetReadFileMode(false));
    for (int32_t id : branchIds) {
        EXPECT_EQ(FindBox(freshRoot, id), nullptr) << id;
    }
    fresh = {};
}

TEST_F(TrackedDeletionTest, UndoingAReopenedBranchDeletionBringsTheWholeBranchBack)
{
    BuildBranchCase();
    const std::vector<int32_t> branchIds{m_a->GetId(), m_a->Children()[0]->GetId(),
                                         m_a->Children()[1]->GetId()};
    {
        // Tracking is already on here, yet changes made in this scope leave no item: the copy
        // below still has just one, the deletion.
        CSetUpScope setUp(*m_project);
        auto* scenario = dynamic_cast<CScenario*>(m_hierarchy->GetOwner());
        for (int32_t id : branchIds) {
            const int32_t personId = AddPerson(*scenario)->GetId();
            XPtr<XChRecord> record;
            Box(id)->GetRecord(&record);
            dynamic_cast<CRecord*>(record.Get())->SetProperty(kRecordPerson, &personId, 0);
        }
    }
    std::vector<int32_t> personIds;
    for (int32_t id : branchIds) {
        XPtr<XChRecord> record;
        XPtr<XChPerson> person;
        ASSERT_TRUE(Box(id)->GetRecord(&record) && record->GetPerson(person) && person);
        personIds.push_back(XPtr<CDataUnknown>::Cast(person.Get())->GetId());
    }
    DeleteBranch(m_a);
    XPtr<CProject> fresh = CopyOfProject();
    CTracking* freshTracking = TrackingOf(*fresh);
    ASSERT_NE(freshTracking, nullptr);
    ASSERT_EQ(freshTracking->Items().Size(), 1u);
    CPosition* freshRoot = FreshRoot(*fresh);
    ASSERT_NE(freshRoot, nullptr);
    CTrackItem* item = freshTracking->Items().Front();
    // The loop walks its own copy, so it does not depend on the item's list while the replay
    // changes the project.
    const std::vector<CTrackDoing*> doings = item->Doings();
    Edit(*fresh, [&] {
        CUndoLocker locker(freshTracking);
        // Stays on for the whole replay and is turned off again before the edit ends.
        fresh->SetTrackedReplay(true);
        // The last doing is undone first, so each undo finds the project as that doing left it.
        for (auto it = doings.rbegin(); it != doings.rend(); ++it) {
            (*it)->ReplayUndo();
        }
        fresh->SetTrackedReplay(false);
    });
    // Each box with its record and the record's person.
    for (size_t i = 0; i < branchIds.size(); ++i) {
        CPosition* box = FindBox(freshRoot, branchIds[i]);
        ASSERT_NE(box, nullptr) << branchIds[i];
        XPtr<XChRecord> record;
        XPtr<XChPerson> person;
        ASSERT_TRUE(box->GetRecord(&record) && record) << branchIds[i];
        ASSERT_TRUE(record->GetPerson(person) && person) << branchIds[i];
        EXPECT_EQ(XPtr<CDataUnknown>::Cast(person.Get())->GetId(), personIds[i]);
    }
    // Having the boxes back is not enough: A1 must hang below A again.
    EXPECT_EQ(FindBox(freshRoot, branchIds[1])->GetOwnerPosition()->GetId(), branchIds[0]);
    fresh = {};
}

TEST_F(TrackedDeletionTest, OnlyADeletionOfSeveralDoingsOrOfOtherObjectsIsCaptured)
{
    BuildBranchCase();
    // One doing of a box deletion: not captured.
    Edit([&] {
        CUndoActionScope action(&Tracking(), kTrackedDeleteBox);
        // The group scope gathers the change into one doing, so this action has a single doing and
        // nothing is captured, although its code says deletion.
        CDoingGroupScope group(m_project.Get(), kTrackedDeleteBox);
        SetCombine(m_b, 3);
    });
    ASSERT_EQ(Tracking().Items().Size(), 1u);
    ASSERT_EQ(Tracking().Items().Front()->Doings().size(), 1u);
    EXPECT_TRUE(Tracking().Items().Front()->Doings()[0]->Souls().empty());
    // Two doings: captured, each deletion doing keeps at least the marker.
    Edit([&] {
        CUndoActionScope action(&Tracking(), kTrackedDeleteBox);
        {
            // The inner block ends the first group before the second one opens, which gives the
            // action two doings.
            CDoingGroupScope group(m_project.Get(), kTrackedDeleteBox);
            SetCombine(m_b, 4);
        }
        CDoingGroupScope group(m_project.Get(), kTrackedDeleteBox);
        SetCombine(m_b, 5);
    });
    ASSERT_EQ(Tracking().Items().Size(), 2u);
    for (CTrackDoing* doing : Tracking().Items().Front()->Doings()) {
        // These doings remove no box, so there is no body to keep and the block is the marker byte
        // alone.
        EXPECT_EQ(doing->Souls(), std::vector<uint8_t>{CSoulManager::kBlockMarker});
    }
    // Capturing replays back and forth: the box ends as the action left it.
    EXPECT_EQ(m_b->StoredCombineNumber(), 5);
}

TEST_F(TrackedDeletionTest, ReadModeTurnsOnOnceAndReplaysOnlyAfterARead)
{
    // The return value tells whether the mode changed: on, on again, off, off again give true,
    // false, true, false.
    EXPECT_TRUE(Tracking().SetReadFileMode(true));
    EXPECT_FALSE(Tracking().SetReadFileMode(true));
    EXPECT_FALSE(Tracking().IsNotReadingFile());
    EXPECT_TRUE(Tracking().SetReadFileMode(false));
    EXPECT_FALSE(Tracking().SetReadFileMode(false));
    EXPECT_TRUE(Tracking().IsNotReadingFile());
}

}  // namespace
}  // namespace qvtest
