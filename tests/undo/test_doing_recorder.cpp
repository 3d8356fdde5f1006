/*
 * Checks how changes reported to a project become records in a doing, and what those records give
 * back. The fixture attaches a recorder to a test project, and a Record hook on the project writes
 * into the doing last passed to SetCurrentDoing, so a recording test names that doing first. The
 * stream is then detached, and the buffer is measured and replayed into the shared event log. The
 * walk test writes its records straight into a doing and lists the objects they refer to. The
 * pause test stands apart and covers a flag cleared and put back by scope.
 */
#include <gtest/gtest.h>

#include "core/XTrackedReplay.h"
#include "undo/CDoing.h"
#include "undo/CDoingRecorder.h"
#include "undo/CTrackReplayPause.h"
#include "undo/UndoFixture.h"

using namespace ywx;
using namespace qvtest;

namespace {

constexpr int32_t kIntProperty = 0x14;

class DoingRecorderTest : public ::testing::Test {
protected:
    DoingRecorderTest()
    {
        m_project->SetChangeRecorder(&m_recorder);
        m_project->SetLastError(kResultOk, true);
    }
    // The recorder is declared after the project and so is destroyed before it; detaching it here
    // keeps the project from pointing at a dead recorder while the other members go.
    ~DoingRecorderTest() override { m_project->SetChangeRecorder(nullptr); }

    EventLog m_log;
    XPtr<CTestProject> m_project{new CTestProject(nullptr, &m_log)};
    CDoingRecorder m_recorder{m_project.Get()};
    XPtr<CLoggedObject> m_owner = MakeLogged(m_project.Get(), 1, kTypeChart, &m_log);
    XPtr<CLoggedObject> m_object = MakeLogged(m_owner.Get(), 2, kTypePosition, &m_log);
    XPtr<CLoggedObject> m_other = MakeLogged(m_owner.Get(), 3, kTypePosition, &m_log);
};

TEST_F(DoingRecorderTest, TheFactoryHooksWriteIntoTheCurrentDoing)
{
    CDoing doing{QString(), QString()};
    m_recorder.SetCurrentDoing(&doing);
    const int32_t before = 1;
    const int32_t after = 2;
    m_project->RecordValueChange(m_object.Get(), kIntProperty, &before, &after, 1, 1);
    m_project->RecordValueBefore(m_object.Get(), kIntProperty, &after, 1);
    m_project->RecordReferenceChangeNewFirst(m_object.Get(), kStructureBefore, m_other.Get(),
                                             nullptr);
    m_project->RecordLinkSet(m_object.Get(), m_other.Get());
    m_project->RecordLinkCleared(m_object.Get(), m_other.Get());
    {
        CDataFactory::CQuietScope quiet(*m_project);
        m_project->RecordValueAfter(m_object.Get(), kIntProperty, &after, 1);
    }
    ASSERT_TRUE(doing.DetachStream());
    // Five records, 116 bytes: the call in the quiet scope adds nothing. The first record holds an
    // old and a new int; the second holds one value and is 4 bytes shorter.
    EXPECT_EQ(doing.GetBufferLength(), 24 + 20 + 24 + 24 + 24);
    m_log.clear();
    doing.Replay(CDoing::kReplayUndo);
    // Undo runs from the newest record to the oldest, so the cleared link comes back first (1) and
    // the set link goes next (0). The two value records then restore 2 and last 1, the value
    // before the first change.
    EXPECT_EQ(m_log,
              (EventLog{"-39:2 set -52 -39:3 1", "-39:2 set -52 -39:3 0",
                        "-42:1 set -36 (-39:2,null) -39", "-39:2 set 20 2 1", "-39:2 set 20 1 1"}));
    EXPECT_EQ(m_project->GetLastError(), kResultOk);
}

TEST_F(DoingRecorderTest, ARecordThatCannotBeWrittenLeavesAnError)
{
    CDoing doing{QString(), QString()};
    // Detached before any hook runs, so the recorder has a current doing but no stream to write
    // to.
    doing.DetachStream();
    m_recorder.SetCurrentDoing(&doing);
    m_project->RecordStructureAfter(m_object.Get());
    EXPECT_EQ(m_project->GetLastError(), kErrRecordNotWritten);
    EXPECT_EQ(m_project->RecordCallbackChange(m_object.Get(), 0, -1, 0), 0);
}

TEST_F(DoingRecorderTest, AChangeOutsideAnyDoingIsAnErrorNotAnExit)
{
    // Debug builds stop at the assertion; others note the error and go on.
    EXPECT_DEBUG_DEATH(m_project->RecordStructureBefore(m_object.Get()), "outside any undo step");
#ifdef NDEBUG
    // With NDEBUG the statement above runs in this process, so its error shows on this project; a
    // debug death test runs it in a child process.
    EXPECT_EQ(m_project->GetLastError(), kErrNoCurrentDoing);
#endif
}

// A project with the tracked-replay flag.
class CReplayProject final : public CDataFactory, public XTrackedReplay {
public:
    CReplayProject() : CDataFactory(nullptr) {}
    ~CReplayProject() override { CDataCacher::unComplete(); }
    int32_t GetTypeCode() override { return kTypeProject; }
    bool HasName() override { return false; }
    void GetDisplayName(QString& out) override { out.clear(); }
    void AcceptAction(XAction&) override {}
    bool IsTrackedReplay() override { return m_trackedReplay; }
    void SetTrackedReplay(bool on) override { m_trackedReplay = on; }

    bool m_trackedReplay = true;
};

TEST(TrackReplayPauseTest, ClearsTheFlagForItsLifetime)
{
    EventLog log;
    XPtr<CReplayProject> project(new CReplayProject);
    XPtr<CLoggedObject> object = MakeLogged(project.Get(), 1, kTypePosition, &log);
    {
        CTrackReplayPause pause(object.Get());
        EXPECT_FALSE(project->m_trackedReplay);
        {
            CTrackReplayPause inner(object.Get());
            // Set by hand so that the inner pause has something to put back: it found false and
            // must restore false, not the true written here.
            project->m_trackedReplay = true;
        }
        EXPECT_FALSE(project->m_trackedReplay);
    }
    EXPECT_TRUE(project->m_trackedReplay);

    // Objects without such a project, and no object, are left alone.
    XPtr<CTestProject> plain(new CTestProject);
    XPtr<CLoggedObject> other = MakeLogged(plain.Get(), 1, kTypePosition, &log);
    CTrackReplayPause nothing(other.Get());
    CTrackReplayPause none(nullptr);
}

class CLogEnumer final : public Utils::IBufObjEnumer {
public:
    explicit CLogEnumer(int32_t mask) : m_mask(mask) {}
    int32_t GetRecordMask() override { return m_mask; }
    bool Visit(CDataUnknown* object, int32_t propertyId, int32_t kind, int32_t role) override
    {
        m_log.push_back(Describe(object) + " " + std::to_string(propertyId) + " " +
                        std::to_string(kind) + " " + std::to_string(role));
        return true;
    }
    EventLog m_log;

private:
    int32_t m_mask;
};

TEST_F(DoingRecorderTest, TheObjectWalkNamesEveryReferenceWithItsRole)
{
    CDoing doing{QString(), QString()};
    doing.WriteReferenceRecord(kSidesBoth, m_object.Get(), 0x1A, m_other.Get(), m_owner.Get());
    doing.WriteStructureRecord(m_object.Get(), kStructureLink, m_other.Get(), 1);
    const int32_t value = 1;
    doing.WritePropertyRecord(kSideOld, m_other.Get(), kIntProperty, &value, 1, nullptr, 0);
    doing.DetachStream();
    for (int32_t mask : {3, 2}) {
        CLogEnumer enumer(mask);
        Utils::CObjUndoEnumer walker(enumer);
        EXPECT_TRUE(
            CDoing::WalkRecordsBackward(doing.GetBuffer(), doing.GetBufferLength(), walker));
        // Newest record first, and in each record the objects referred to come before the changed
        // one, which has role 1. Mask 2 drops just the value record of kind 256, the first entry;
        // the link (768) and the reference (512) stay.
        EventLog expected = {"-39:3 20 256 1", "-39:3 -52 768 4", "-39:2 -52 768 1",
                             "-39:3 26 512 4", "-42:1 26 512 2",  "-39:2 26 512 1"};
        if (mask == 2) {
            expected.erase(expected.begin());
        }
        EXPECT_EQ(enumer.m_log, expected) << mask;
    }
}

}  // namespace
