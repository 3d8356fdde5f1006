/*
 * Drives a project through edits and checks which undo and redo steps remain, what value the
 * edited object ends up with and which error is left. An edit opens with BeginDoing and closes
 * with CommitDoing, which hands back the update collector, or with EndDoing, which takes a result
 * code and a rollback flag. Edits nest, so begins and ends must pair up: a depth left over would
 * turn the next edit into an inner one. The fixture supplies the project, the object and the Edit
 * shortcut, and the last test watches recorded changes from a Track Changes object instead.
 */
#include <gtest/gtest.h>

#include "core/ProjectEditFixture.h"
#include "undo/CDoing.h"

using namespace ywx;
using namespace qvtest;

namespace {

using ProjectDoingTest = CProjectEditTest;

TEST_F(ProjectDoingTest, NestedEditsAnswerTheirDepthAndOnlyTheOutermostCommits)
{
    EXPECT_TRUE(m_project->IsRecordingUndo());
    // BeginDoing answers the depth before the call, so 0 marks the outermost edit. Three begins
    // need three commits: the first two only lower the depth and answer null.
    EXPECT_EQ(m_project->BeginDoing(0, 0, true), 0);
    EXPECT_EQ(m_project->BeginDoing(0, 0, true), 1);
    EXPECT_EQ(m_project->BeginDoing(0, 0, true), 2);
    EXPECT_EQ(m_project->CommitDoing(), nullptr);
    EXPECT_EQ(m_project->CommitDoing(), nullptr);
    EXPECT_EQ(CCountingKeeper::Count(), 0);
    // The third commit closes the outermost edit. It hands out the project's own collector, not a
    // copy, and the collector stays closed until the caller resets it.
    CUpdateInfo* collector = m_project->CommitDoing();
    ASSERT_EQ(collector, &m_project->GetUpdateInfo());
    EXPECT_EQ(CCountingKeeper::Count(), 1);
    EXPECT_TRUE(m_project->IsCollectorClosed());
    collector->Reset();
    EXPECT_FALSE(m_project->IsCollectorClosed());
    EXPECT_EQ(m_project->GetDoingDepth(), 0);
    // An end without a beginning commits nothing.
    EXPECT_EQ(m_project->CommitDoing(), nullptr);
    EXPECT_EQ(m_project->GetDoingDepth(), 0);
}

TEST_F(ProjectDoingTest, TheFirstHintAndTheSmallestScopeWin)
{
    struct SCase {
        std::vector<int32_t> hints;
        std::vector<int32_t> scopes;
        int32_t hint;
        int32_t scope;
    };
    // Zero means "not given" for both values. Hints 0, 5, 7 give 5, the first that is not zero;
    // scopes 0, 5, 3 give 3, the smallest that is not zero. In the second case the later zeros
    // displace neither 2 nor 4.
    const SCase cases[] = {
        {{0, 5, 7}, {0, 5, 3}, 5, 3},
        {{2, 0}, {4, 0}, 2, 4},
        {{0}, {0}, 0, 0},
    };
    for (const SCase& c : cases) {
        for (size_t i = 0; i < c.hints.size(); ++i) {
            m_project->BeginDoing(c.hints[i], c.scopes[i], true);
        }
        // Read while the edits are still open. The third case expects 0 and 0 after a case that
        // left 2 and 4, so nothing may carry over from one outermost edit to the next.
        EXPECT_EQ(m_project->GetUpdateInfo().GetHint(), c.hint);
        EXPECT_EQ(m_project->GetUpdateInfo().GetScope(), c.scope);
        for (size_t i = 0; i < c.hints.size(); ++i) {
            m_project->EndDoing(kResultOk, false);
        }
        EXPECT_EQ(m_project->GetDoingDepth(), 0);
    }
}

TEST_F(ProjectDoingTest, ACommittedStepGoesToTheFrontAndEmptiesTheRedoList)
{
    const QString first = QStringLiteral("first");
    const QString second = QStringLiteral("second");
    m_project->BeginDoing(0, 0, true);
    EXPECT_TRUE(m_project->SetDoingNames(&first, nullptr, false));
    m_object->Change(1);
    m_project->EndDoing(kResultOk, false);
    m_project->BeginDoing(0, 0, true);
    m_project->SetDoingNames(&second, nullptr, false);
    // A name is kept unless the caller insists.
    m_project->SetDoingNames(&first, nullptr, false);
    m_object->Change(2);
    m_project->EndDoing(kResultOk, false);

    // The iterator runs from the newest step to the oldest, hence "second" before "first".
    XPtr<XIterator> steps;
    ASSERT_TRUE(m_project->GetUndoSteps(&steps));
    XPtr<XObj> next;
    ASSERT_TRUE(steps->Next(next));
    EXPECT_EQ(dynamic_cast<XChDoing*>(next.Get())->GetName(), second);
    next.ResetObjectPtr();
    ASSERT_TRUE(steps->Next(next));
    EXPECT_EQ(dynamic_cast<XChDoing*>(next.Get())->GetName(), first);
    next.ResetObjectPtr();
    steps.ResetObjectPtr();

    // A negative count undoes and a positive one redoes. One step back takes the value from 2 to 1
    // and leaves one step in each list.
    m_project->UndoRedoCommand(-1);
    EXPECT_EQ(m_object->m_value, 1);
    EXPECT_EQ(UndoCount(), 1u);
    EXPECT_EQ(RedoCount(), 1u);
    m_project->UndoRedoCommand(1);
    EXPECT_EQ(m_object->m_value, 2);
    // Asking for more steps than exist stops at the end of the list: with two steps, -5 undoes
    // both and the value returns to 0.
    m_project->UndoRedoCommand(-5);
    EXPECT_EQ(m_object->m_value, 0);
    EXPECT_EQ(RedoCount(), 2u);
    // With a null target the call only tells whether there are steps; the undo list is empty now.
    EXPECT_FALSE(m_project->GetUndoSteps(nullptr));

    // A new edit makes the two undone steps unreachable, so the redo list is emptied and the new
    // step stands alone.
    Edit(7);
    EXPECT_EQ(UndoCount(), 1u);
    EXPECT_FALSE(m_project->GetRedoSteps(nullptr));
}

TEST_F(ProjectDoingTest, ARolledBackEditUndoesEverythingAndLeavesTheListsAlone)
{
    Edit(1);
    Edit(2);
    // Undoing one of the two edits puts a step in each list, so the counts below can show that the
    // rollback touched neither.
    m_project->UndoRedoCommand(-1);
    m_project->BeginDoing(0, 0, true);
    m_object->Change(5);
    m_project->BeginDoing(0, 0, true);
    m_object->Change(6);
    // Ending the inner edit with success settles nothing by itself. The outer rollback takes back
    // its change too, from 6 over 5 to 1, and EndDoing answers the code it was given, here 3.
    EXPECT_EQ(m_project->EndDoing(kResultOk, false), kResultOk);
    EXPECT_EQ(m_project->EndDoing(3, true), 3);
    EXPECT_EQ(m_object->m_value, 1);
    EXPECT_EQ(UndoCount(), 1u);
    EXPECT_EQ(RedoCount(), 1u);
    // The next edit starts clean.
    EXPECT_EQ(m_project->GetLastError(), kResultOk);

    // A failure code rolls back as well and is answered.
    EXPECT_EQ(Edit(9, true, kErrRefused), kErrRefused);
    EXPECT_EQ(m_object->m_value, 1);
}

TEST_F(ProjectDoingTest, WithoutUndoTheHistoryIsDropped)
{
    Edit(1);
    ASSERT_EQ(UndoCount(), 1u);
    // The second argument makes the edit not undoable. Its change has no step, so the older step,
    // which leads back from a state that no longer holds, goes as well.
    Edit(2, false);
    EXPECT_EQ(UndoCount(), 0u);

    Edit(3);
    // Switching undo off has the same effect at the next edit: the step of Edit(3) is gone after
    // Edit(4).
    m_project->SetUndoEnabled(false);
    Edit(4);
    EXPECT_EQ(UndoCount(), 0u);
    m_project->SetUndoEnabled(true);

    // An empty edit keeps the lists, unless it is not undoable.
    Edit(5);
    Edit(6);
    m_project->UndoRedoCommand(-1);
    m_project->BeginDoing(0, 0, true);
    m_project->EndDoing(kResultOk, false);
    EXPECT_EQ(UndoCount(), 1u);
    EXPECT_EQ(RedoCount(), 1u);
    m_project->BeginDoing(0, 0, false);
    m_project->EndDoing(kResultOk, false);
    EXPECT_EQ(UndoCount(), 0u);
    EXPECT_EQ(RedoCount(), 0u);
}

TEST_F(ProjectDoingTest, NothingIsRecordedWhileRecordingIsOffOrSuspended)
{
    m_project->SetRecordingOff(true);
    Edit(1);
    EXPECT_TRUE(m_project->SetRecordingOff(false));
    EXPECT_EQ(UndoCount(), 0u);

    // An edit begun while recording is suspended keeps no step; it reports everything.
    {
        // Recording stays suspended until this block ends, so the edit is begun and committed
        // inside it. There is no step to name, hence SetDoingNames answers false, but the commit
        // still hands out a collector with updates.
        CDataFactory::CQuietScope quiet(*m_project);
        m_project->BeginDoing(0, 0, true);
        EXPECT_FALSE(m_project->IsRecordingUndo());
        EXPECT_FALSE(m_project->SetDoingNames(nullptr, nullptr, true));
        m_object->Change(2);
        CUpdateInfo* collector = m_project->CommitDoing();
        ASSERT_NE(collector, nullptr);
        EXPECT_TRUE(collector->HasUpdates());
        EXPECT_NE(collector->GetTypeWord(kTypeProject) & 0x8000u, 0u);
        collector->Reset();
    }
    EXPECT_EQ(UndoCount(), 0u);

    // A change outside any edit would be lost to undo: it is reported, never dropped quietly.
    // Debug builds stop at the assertion; others leave the error and go on.
    EXPECT_DEBUG_DEATH(m_object->Change(3), "outside any undo step");
#ifdef NDEBUG
    // With NDEBUG the death test runs Change(3) in this very process, while debug builds run it in
    // a child process. The object's value therefore differs by build, and the check below compares
    // with a saved value rather than a fixed number.
    EXPECT_EQ(m_project->GetLastError(), kErrNoCurrentDoing);
    EXPECT_EQ(UndoCount(), 0u);
#endif
    // The same change inside an edit is kept and undone.
    const int32_t before = m_object->m_value;
    m_project->BeginDoing(0, 0, true);
    m_object->Change(4);
    m_project->EndDoing(kResultOk, false);
    EXPECT_EQ(m_project->GetLastError(), kResultOk);
    m_project->UndoRedoCommand(-1);
    EXPECT_EQ(m_object->m_value, before);
}

TEST_F(ProjectDoingTest, AStartValueGoesIntoTheNewestStepOnce)
{
    // There is no step yet, so the 4 has nowhere to go; the call answers true all the same.
    EXPECT_TRUE(m_project->RememberValueInLastStep(m_object.Get(), kStartProperty, 0, 0, 4));
    Edit(1);
    // The 8 goes into the step of Edit(1). The 9 for the same object and property is accepted but
    // not stored, so undoing that step writes 8.
    EXPECT_TRUE(m_project->RememberValueInLastStep(m_object.Get(), kStartProperty, 0, 0, 8));
    EXPECT_TRUE(m_project->RememberValueInLastStep(m_object.Get(), kStartProperty, 0, 0, 9));
    m_project->UndoRedoCommand(-1);
    EXPECT_EQ(m_object->m_startValue, 8);
}

TEST_F(ProjectDoingTest, ABulkEditClearsTheHistoryAndRecordsNothing)
{
    Edit(1);
    // BeginEdit drops the history at once, before anything changes. Change(2) then needs no
    // BeginDoing around it, and its value stays without a step.
    m_project->BeginEdit();
    EXPECT_EQ(UndoCount(), 0u);
    m_object->Change(2);
    EXPECT_EQ(m_project->EndEdit(), kResultOk);
    EXPECT_EQ(UndoCount(), 0u);
    EXPECT_EQ(m_object->m_value, 2);
}

// A Track Changes object that counts what it is handed.
class CCountingTracking final : public CFakeEntity<XChTracking>, public XChangeRecorder {
public:
    using CFakeEntity::CFakeEntity;
    bool IsSuspended() override { return false; }
    void Suspend(bool) override {}
    void RecordValueChange(CDataUnknown*, int32_t, const void*, const void*, int32_t,
                           int32_t) override
    {
        ++Count();
    }
    void RecordValueBefore(CDataUnknown*, int32_t, const void*, int32_t) override { ++Count(); }
    void RecordValueAfter(CDataUnknown*, int32_t, const void*, int32_t) override { ++Count(); }
    void RecordReferenceChange(CDataUnknown*, int32_t, CDataUnknown*, CDataUnknown*) override
    {
        ++Count();
    }
    void RecordReferenceBefore(CDataUnknown*, int32_t, CDataUnknown*) override { ++Count(); }
    void RecordReferenceAfter(CDataUnknown*, int32_t, CDataUnknown*) override { ++Count(); }
    void RecordReferenceChangeNewFirst(CDataUnknown*, int32_t, CDataUnknown*,
                                       CDataUnknown*) override
    {
        ++Count();
    }
    void RecordStructure(CDataUnknown*, int32_t, CDataUnknown*, int32_t) override { ++Count(); }
    int32_t RecordCallbackChange(CDataUnknown*, int32_t, int32_t, int64_t) override
    {
        ++Count();
        return 1;
    }
    // The count is shared by all instances because the project creates the tracking object itself
    // and the test holds no pointer to it. It must be zeroed before use.
    static int& Count()
    {
        static int count = 0;
        return count;
    }
};

TEST_F(ProjectDoingTest, TrackChangesHearsEveryRecordedChange)
{
    // The create function is bound before the project is made, so that the project gets the
    // counting object. The inner block releases the project before the old function is bound
    // again.
    const ECreateVariant variant = kCreateDefault;
    const CreateFunction old =
        BindCreateFunction(kTypeTracking, &MakeFake<CCountingTracking, kTypeTracking>, variant);
    {
        XPtr<CProject> project = MakeProject();
        XPtr<CValueObject> object(new CValueObject(project.Get(), 1));
        CCountingTracking::Count() = 0;
        project->BeginDoing(0, 0, true);
        object->Change(1);
        project->EndDoing(kResultOk, false);
        EXPECT_EQ(CCountingTracking::Count(), 1);
        // With recording off the change does not reach the tracking object either, so the count
        // stays at 1.
        project->SetRecordingOff(true);
        project->BeginDoing(0, 0, true);
        object->Change(2);
        project->EndDoing(kResultOk, false);
        EXPECT_EQ(CCountingTracking::Count(), 1);
    }
    BindCreateFunction(kTypeTracking, old, variant);
}

}  // namespace
