/*
 * Checks how a project carries out commands: which ones run, which are refused, what error code
 * stays behind and whether the edit is committed. The fixture installs a running access filter and
 * a fake serializer registry, then builds the project, so reader, writer and load calls end in
 * small fakes with preset answers. Two pieces of state link the steps: the project's last error,
 * which makes later commands be skipped until it is cleared, and the shared commit counter of the
 * keeper. Tests that swap a process-wide hook put the old one back at their end.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/ProjectEditFixture.h"
#include "core/XCommand.h"
#include "model/XChartUpdate.h"
#include "storage/FileResult.h"
#include "storage/XReadBytes.h"
#include "storage/XSaveBytes.h"
#include "storage/XSerializerRegistry.h"
#include "styles/CShadowStyle.h"
#include "styles/EXProperty.h"
#include "styles/XPropT.h"
#include "undo/XTrackItemProcessor.h"
#include "util/IQvImgMgr.h"
#include "util/XPictureOptions.h"

using namespace ywx;
using namespace qvtest;

namespace {

// A filter that runs the operations it is handed, the way a factory's access filter does.
class CRunningFilter final : public CObj, public XAccessFilter {
public:
    explicit CRunningFilter(CDataFactory* factory) : m_factory(factory) {}
    // Runs the first two steps of an operation. MiddleStep runs only if FirstStep answered 0, and
    // it is handed the factory; any other code is returned at once and ends the access.
    int32_t RunPrimaryAccess(XAccessOperation& operation) override
    {
        const int32_t first = operation.FirstStep(*this);
        return first != 0 ? first : operation.MiddleStep(static_cast<XObj*>(m_factory));
    }
    // Runs the last two steps. MiddleStep gets the filter itself here, not the factory as in the
    // primary access, and LastStep is skipped when MiddleStep answers anything but 0.
    int32_t RunSecondaryAccess(XAccessOperation& operation) override
    {
        const int32_t middle = operation.MiddleStep(this);
        return middle != 0 ? middle : operation.LastStep(*m_factory);
    }
    void RequestLoad(CDataUnknown*, uint32_t) override {}
    void GetSelector(XPtr<XObj>& out) override { out.ResetObjectPtr(); }

private:
    // Plain pointer without a reference, so the factory has to outlive the filter.
    CDataFactory* m_factory;
};

// Has the signature the fixture passes to SetAccessFilterMaker. The integer argument is ignored,
// and the answer is 0 because the filter is created in every case.
int32_t MakeRunningFilter(XPtr<XAccessFilter>& out, int32_t, CDataFactory* factory)
{
    out = XPtr<XAccessFilter>(new CRunningFilter(factory));
    return 0;
}

// A reader that answers a fixed result.
class CFixedReader final : public CObj, public XDataReader {
public:
    explicit CFixedReader(int32_t result) : m_result(result) {}
    int32_t Read(CProject&) override
    {
        // Counted before answering, so a test can tell a reader that ran and failed from one that
        // was never reached.
        ++m_runs;
        return m_result;
    }

    int32_t m_result;
    int m_runs = 0;
};

// A writer that answers a fixed result.
class CFixedWriter final : public CObj, public XDataWriter {
public:
    explicit CFixedWriter(int32_t result) : m_result(result) {}
    // Answers 0 whatever it is given, which leaves the result of Write as the one code a test
    // varies.
    int32_t Start(int32_t) override { return 0; }
    int32_t Write(CProject&) override
    {
        ++m_runs;
        return m_result;
    }
    int32_t GetTargetVersion() override { return 0; }

    int32_t m_result;
    int m_runs = 0;
};

// A registry whose one reader answers a fixed result, run as the registry runs readers.
class CFakeRegistry final : public XSerializerRegistry {
public:
    // Opens an edit, runs the reader as a command inside it and closes the edit with the same
    // code. The answer is the project's last error and not m_readResult, so a caller sees what the
    // project stored after its own mapping of reader results.
    int32_t SerializerRead(CProject& project, XReadBytes&, int32_t, const QString*) override
    {
        project.BeginDoing(0, 0, true);
        XPtr<CFixedReader> reader(new CFixedReader(m_readResult));
        project.ExecuteCommand(XCommand::XCommandWithObject(kCmdRunReader, reader.Get(), nullptr));
        project.EndDoing(m_readResult, false);
        return project.GetLastError();
    }
    int32_t SerializerSave(CProject&, XSaveBytes&, int32_t, int32_t, const QString*) override
    {
        return kFileOk;
    }
    int32_t SaveProjectToFile(CProject&, const QString&, int32_t, bool) override
    {
        // Lets a test prove that a save was turned down before it got as far as the registry.
        ++m_fileSaves;
        return kFileOk;
    }

    bool SaveObjectStream(CProject&, XObj*) override { return true; }
    bool MakeObjectSerializer(bool, XPtr<XObj>& out) override
    {
        out.ResetObjectPtr();
        return false;
    }

    // Read at the time of each load, so a test can change it between two loads of the same
    // project.
    int32_t m_readResult = kFileOk;
    int m_fileSaves = 0;
};

// A source without data: each read delivers 0 bytes, while closing and rewinding succeed. The fake
// registry ignores its source, so a load's outcome depends on m_readResult alone.
class CEmptySource final : public XReadBytes {
public:
    int Read(int, void*) override { return 0; }
    bool Close(int) override { return true; }
    bool Rewind() override { return true; }
};

// An object of the project that counts the styles and values it is given.
class CPostCountingObject final : public CDataHolded {
public:
    CPostCountingObject(CDataUnknown* owner, int32_t id) : CDataHolded(owner, id) {}
    int32_t GetTypeCode() override { return kTypeProfileItem; }
    bool HasName() override { return false; }
    void GetDisplayName(QString& out) override { out.clear(); }
    void SetStyle(XProperty&) override { ++m_styles; }
    // Counts each call, but keeps the value only if it is text. Any other kind leaves m_lastName
    // empty, so a wrongly converted value shows up as a missing name.
    void SetName(const XVariant& value) override
    {
        ++m_names;
        m_lastName = value.Kind() == kVarText ? value.Text() : QString();
    }

    int m_styles = 0;
    int m_names = 0;
    QString m_lastName;
};

class ProjectCommandTest : public CProjectEditTest {
protected:
    // The hooks are set in the initializer list, before the body calls MakeProject, so the project
    // is built while the fakes are in place. Swapping these steps would build it with the previous
    // hooks.
    ProjectCommandTest()
        : m_oldFilter(SetAccessFilterMaker(&MakeRunningFilter)),
          m_oldRegistry(SetSerializerRegistry(&m_registry))
    {
        m_project = MakeProject();
        m_object = XPtr<CValueObject>(new CValueObject(m_project.Get(), 1));
        // Reset last, so that whatever building the project added to the shared counter does not
        // reach the tests.
        CCountingKeeper::Count() = 0;
    }
    // The global registry pointer refers to a member of this object, so it must be replaced here,
    // before the members are destroyed.
    ~ProjectCommandTest() override
    {
        SetSerializerRegistry(m_oldRegistry);
        SetAccessFilterMaker(m_oldFilter);
    }

    // Builds a command whose target is an iteration over the given objects, in the given order.
    // The local list pointer ends with this function, so the command has to hold the list itself.
    // An empty vector gives a target with no items, which differs from a command with no target.
    static XCommand WithTargets(int32_t kind, const std::vector<CDataUnknown*>& targets)
    {
        XPtr<CStdListIterator> list(new CStdListIterator);
        for (CDataUnknown* target : targets) {
            list->Add(target);
        }
        list->Reset();
        XCommand command(kind);
        command.SetTarget(list.Get());
        return command;
    }

    // Declared before the two saved hooks because members are initialized in this order: the
    // registry must exist before its address is handed out.
    CFakeRegistry m_registry;
    AccessFilterMaker m_oldFilter;
    XSerializerRegistry* m_oldRegistry;
};

TEST_F(ProjectCommandTest, EmptyAndUnknownKindsRunAnEmptyTransaction)
{
    for (int32_t kind : {static_cast<int32_t>(kCmdEmpty), 18, 99}) {
        // The counter keeps growing through the loop, so each kind is measured against its own
        // start: 0 to 1, 1 to 2, then 2 to 3. An unknown kind thus commits once, just as the empty
        // one does.
        const int before = CCountingKeeper::Count();
        m_project->ExecuteCommand(XCommand(kind));
        EXPECT_EQ(CCountingKeeper::Count(), before + 1) << kind;
        EXPECT_EQ(m_project->GetDoingDepth(), 0);
        EXPECT_FALSE(m_project->IsCollectorClosed());
    }
}

TEST_F(ProjectCommandTest, ChartKindsWithoutTheirHandlerAreRefused)
{
    const ChartCommandHandler old = SetChartCommandHandler(nullptr);
    for (int32_t kind : {kCmdReparent, kCmdChartOperation, kCmdSubtreeMove}) {
        // Cleared for each kind, so that the refusal checked below comes from this command and is
        // not left over from the one before.
        m_project->SetLastError(kResultOk, true);
        m_project->ExecuteCommand(XCommand::XCommandWithObject(kind, m_object.Get(), nullptr));
        EXPECT_EQ(m_project->GetLastError(), kErrRefused) << kind;
    }
    m_project->SetLastError(kResultOk, true);
    // The handler is process-wide. The loop uses EXPECT and not ASSERT, because a failed ASSERT
    // would return early and leave the handler unset for later tests.
    SetChartCommandHandler(old);
}

TEST_F(ProjectCommandTest, ReaderAndWriterResultsAreStored)
{
    struct SCase {
        int32_t kind;
        int32_t result;
        int32_t stored;
    };
    // Success codes are mapped by kind while failures pass through unchanged. A reader answering 7
    // leaves kResultOk, a writer answering 9 leaves 1, and kFileWriteFailed is stored as it is.
    const SCase cases[] = {
        {kCmdRunReader, 7, kResultOk},
        {kCmdRunReader, kFileOk, kResultOk},
        {kCmdRunWriter, kFileOk, 1},
        {kCmdRunWriter, 9, 1},
        {kCmdRunReader, kFileNoReaderOrWriter, kFileNoReaderOrWriter},
        {kCmdRunWriter, kFileWriteFailed, kFileWriteFailed},
    };
    for (const SCase& c : cases) {
        m_project->SetLastError(kResultOk, true);
        // Keeps the reader or writer alive until the command has run, under the one base type the
        // command takes.
        XPtr<XObj> access;
        if (c.kind == kCmdRunReader) {
            access = XPtr<XObj>(new CFixedReader(c.result));
        } else {
            access = XPtr<XObj>(new CFixedWriter(c.result));
        }
        m_project->ExecuteCommand(XCommand::XCommandWithObject(c.kind, access.Get(), nullptr));
        EXPECT_EQ(m_project->GetLastError(), c.stored) << c.kind << " " << c.result;
    }
    // Without a reader or writer in the parameter there is no access.
    for (int32_t kind : {kCmdRunReader, kCmdRunWriter}) {
        m_project->SetLastError(kResultOk, true);
        // The parameter is a real object, not null, so the code comes from its being neither a
        // reader nor a writer.
        m_project->ExecuteCommand(XCommand::XCommandWithObject(kind, m_object.Get(), nullptr));
        EXPECT_EQ(m_project->GetLastError(), kFileProtected);
    }
}

TEST_F(ProjectCommandTest, AFailedReadBlocksLaterCommands)
{
    XPtr<CFixedReader> reader(new CFixedReader(kFileNoReaderOrWriter));
    m_project->ExecuteCommand(XCommand::XCommandWithObject(kCmdRunReader, reader.Get(), nullptr));
    ASSERT_EQ(m_project->GetLastError(), kFileNoReaderOrWriter);
    XPtr<CFixedReader> second(new CFixedReader(kFileOk));
    m_project->ExecuteCommand(XCommand::XCommandWithObject(kCmdRunReader, second.Get(), nullptr));
    m_project->ExecuteCommand(XCommand(kCmdEmpty));
    // Zero runs show that the second reader was skipped and did not merely have its result
    // dropped. The zero count below covers all three commands: the failed read did not commit, nor
    // did the two that were blocked.
    EXPECT_EQ(second->m_runs, 0);
    EXPECT_EQ(CCountingKeeper::Count(), 0);
    EXPECT_EQ(m_project->GetLastError(), kFileNoReaderOrWriter);
}

TEST_F(ProjectCommandTest, AClosedCollectorRefusesCommands)
{
    m_project->BeginDoing(0, 0, true);
    // Committing hands back the collector in a closed state that lasts until its Reset. The count
    // of 1 checked below is this commit, as the refused command adds none.
    CUpdateInfo* collector = m_project->CommitDoing();
    ASSERT_NE(collector, nullptr);
    m_project->ExecuteCommand(XCommand(kCmdEmpty));
    EXPECT_EQ(m_project->GetLastError(), kErrRefused);
    EXPECT_EQ(CCountingKeeper::Count(), 1);
    // Reset also clears the refusal: no SetLastError call stands between the two error checks.
    collector->Reset();
    EXPECT_EQ(m_project->GetLastError(), kResultOk);
}

// A reader hands its styles and values to the project directly, without a command, and where it
// holds what it posts, without a reference taken per post: each must be taken, refused or left
// as the command would be, with the same error left behind, inside a reader's open edit too.
TEST_F(ProjectCommandTest, DirectStylesAndValuesActAsTheirCommands)
{
    // The states in which a post can arrive: nothing special, an error already stored, a collector
    // closed by a commit, an object owned by a different project, and an edit still open.
    enum ECase { kPlain, kAfterFailure, kCollectorClosed, kOtherProject, kInsideEdit };
    enum EWay { kCommand, kDirect, kHeld };
    XPtr<CProject> other = MakeProject();
    XPropAuto<CPropT<CShadowStyle, kPropLineShadow>> style(0);
    const XVariant value = XVariant::InitString(QStringLiteral("Ann"));
    struct SOutcome {
        int styles = 0;
        int names = 0;
        QString name;
        int32_t error = kResultOk;
        int commits = 0;
    };
    // Plays one state in one way on a fresh object: prepare the project, zero the counter, post a
    // style and then a name, record the outcome, clean up. The project is shared by all runs, so
    // each must leave it with no error, no open edit and no closed collector.
    auto run = [&](ECase which, EWay way) {
        CDataUnknown* owner = which == kOtherProject ? static_cast<CDataUnknown*>(other.Get())
                                                     : static_cast<CDataUnknown*>(m_project.Get());
        XPtr<CPostCountingObject> object(new CPostCountingObject(owner, 7));
        m_project->SetLastError(kResultOk, true);
        CUpdateInfo* collector = nullptr;
        if (which == kAfterFailure) {
            m_project->SetLastError(kFileNoReaderOrWriter, true);
        } else if (which == kCollectorClosed) {
            m_project->BeginDoing(0, 0, true);
            collector = m_project->CommitDoing();
        } else if (which == kInsideEdit) {
            m_project->BeginDoing(0, 0, true);
        }
        // Zeroed after the preparation, because the commit that closes the collector would
        // otherwise be counted as an effect of the posts.
        CCountingKeeper::Count() = 0;
        XObj* target = static_cast<XDataUnknown*>(object.Get());
        switch (way) {
            case kCommand:
                m_project->ExecuteCommand(XCommand::InitKind6WithObject(&style, target));
                m_project->ExecuteCommand(XCommand::InitKind5WithValue(value, target));
                break;
            case kDirect:
                m_project->ApplyStyleTo(target, &style);
                m_project->SetNameOf(target, value);
                break;
            case kHeld:
                m_project->ApplyHeldStyle(target, &style);
                m_project->SetHeldName(target, value);
                break;
        }
        // The surrounding edit is ended before the outcome is read, so that the commit count
        // includes what ending it brings.
        if (which == kInsideEdit) {
            m_project->EndDoing(kResultOk, false);
        }
        // Taken before the cleanup below, since both the collector's Reset and SetLastError would
        // wipe the error being compared.
        SOutcome outcome{object->m_styles, object->m_names, object->m_lastName,
                         m_project->GetLastError(), CCountingKeeper::Count()};
        if (collector) {
            collector->Reset();
        }
        m_project->SetLastError(kResultOk, true);
        return outcome;
    };
    for (ECase which : {kPlain, kAfterFailure, kCollectorClosed, kOtherProject, kInsideEdit}) {
        // The command's outcome is the yardstick: no expected code is spelled out per state, the
        // other two ways must just match it in every field.
        const SOutcome command = run(which, kCommand);
        for (EWay way : {kDirect, kHeld}) {
            const SOutcome direct = run(which, way);
            EXPECT_EQ(direct.styles, command.styles) << which << " " << way;
            EXPECT_EQ(direct.names, command.names) << which << " " << way;
            EXPECT_EQ(direct.name, command.name) << which << " " << way;
            EXPECT_EQ(direct.error, command.error) << which << " " << way;
            EXPECT_EQ(direct.commits, command.commits) << which << " " << way;
            // Matching alone would also hold if all three ways did nothing, so the states that
            // must accept the post are checked against fixed values too.
            if (which == kPlain || which == kInsideEdit) {
                EXPECT_EQ(direct.styles, 1) << which << " " << way;
                EXPECT_EQ(direct.name, QStringLiteral("Ann")) << which << " " << way;
            }
        }
    }
}

TEST_F(ProjectCommandTest, TargetsMoveInTheirOrderBeforeTheAnchor)
{
    XPtr<CValueObject> owner(new CValueObject(m_project.Get(), 10));
    std::vector<XPtr<CValueObject>> items;
    for (int32_t id = 1; id <= 4; ++id) {
        items.emplace_back(new CValueObject(owner.Get(), id));
    }
    CDataUnknown* t1 = items[0].Get();
    CDataUnknown* t2 = items[1].Get();
    CDataUnknown* t3 = items[2].Get();
    CDataUnknown* anchor = items[3].Get();
    // The children start out in a mixed order, so the expected result can only come from the order
    // of the targets. The anchor is itself the last target and has to end up behind the three
    // others.
    owner->m_children = {anchor, t2, t3, t1};
    XCommand command = WithTargets(kCmdMoveBeforeBack, {t1, t2, t3, anchor});
    command.SetValue(XVariant::InitObject(anchor));
    m_project->ExecuteCommand(command);
    EXPECT_EQ(owner->m_children, (std::vector<CDataUnknown*>{t1, t2, t3, anchor}));
    EXPECT_EQ(owner->m_lastExtra, kTypeProfileItem);
    EXPECT_EQ(m_project->GetLastError(), kResultOk);

    // An anchor under another owner is refused.
    XPtr<CValueObject> stranger(new CValueObject(m_project.Get(), 11));
    CProject::MoveBefore(t1, stranger.Get(), kStructureBefore);
    EXPECT_EQ(m_project->GetLastError(), kErrValueRejected);
    // Cleared because the next check expects the same code and would otherwise pass on the old
    // one.
    m_project->SetLastError(kResultOk, true);
    // So is a type that has no order.
    XPtr<CValueObject> fixed(new CValueObject(owner.Get(), 5, kTypeConstant));
    CProject::MoveBefore(fixed.Get(), nullptr, kStructureBefore);
    EXPECT_EQ(m_project->GetLastError(), kErrValueRejected);
}

TEST_F(ProjectCommandTest, ObjectsOfAnotherProjectAreNotMovedOrLinked)
{
    XPtr<CProject> other = MakeProject();
    XPtr<CValueObject> owner(new CValueObject(other.Get(), 10));
    XPtr<CValueObject> foreign(new CValueObject(owner.Get(), 1));
    XPtr<CValueObject> anchor(new CValueObject(owner.Get(), 2));
    owner->m_children = {anchor.Get(), foreign.Get()};
    for (int32_t kind : {kCmdMoveBeforeBack, kCmdLinkObjects, kCmdSetLinkedObject}) {
        // An outer edit is kept open around each command so that its error can still be read. A
        // failed edit that ends at the outermost level may have its code cleared on rollback, as
        // the creation test shows.
        m_project->BeginDoing(0, 0, true);
        XCommand command = WithTargets(kind, {foreign.Get()});
        command.SetValue(
            XVariant::InitObject(kind == kCmdSetLinkedObject ? m_object.Get() : anchor.Get()));
        m_project->ExecuteCommand(command);
        // For kCmdSetLinkedObject the value belongs to this project and only the target is
        // foreign. No code is expected for it; the state checks after the loop cover it.
        if (kind != kCmdSetLinkedObject) {
            EXPECT_EQ(m_project->GetLastError(), kErrNotHere) << kind;
        }
        m_project->EndDoing(kResultOk, false);
    }
    // The foreign object began behind the anchor, so a move that had gone through would have
    // swapped the two. The other project must not have received an error either.
    EXPECT_EQ(owner->m_children, (std::vector<CDataUnknown*>{anchor.Get(), foreign.Get()}));
    EXPECT_EQ(other->GetLastError(), kResultOk);
}

TEST_F(ProjectCommandTest, DeletingConstantsSparesTheBuiltInOne)
{
    CDataUnknown* constant = Create(*m_project, kTypeConstant, 5);
    ASSERT_NE(constant, nullptr);
    XPtr<XChConstant> found;
    XPtr<CDataUnknown> today;
    ASSERT_TRUE(m_project->FindObject(kTypeConstant, kConstantIdToday, today));

    // Deleting the built-in constant is passed over quietly: it can still be found, it is still
    // attached, and the last check of the test expects kResultOk after both deletions.
    m_project->ExecuteCommand(XCommand::InitKind4ForObject(today.Get()));
    XPtr<CDataUnknown> check;
    EXPECT_TRUE(m_project->FindObject(kTypeConstant, kConstantIdToday, check));
    EXPECT_FALSE(today->IsDetached());

    m_project->ExecuteCommand(XCommand::InitKind4ForObject(constant));
    // Still holds the built-in constant from the lookup above, so it is emptied before the lookup
    // that should find nothing.
    check.ResetObjectPtr();
    EXPECT_FALSE(m_project->FindObject(kTypeConstant, 5, check));
    EXPECT_EQ(m_project->GetLastError(), kResultOk);
}

TEST_F(ProjectCommandTest, CreationNeedsATargetAndAStorageKey)
{
    // The accepted form: the target is the project's owner interface, and the type and id of the
    // new object come with the command.
    m_project->ExecuteCommand(
        XCommand::InitKind3ForKey(m_project->GetOwnerInterface(), kTypeConstant, 7));
    XPtr<CDataUnknown> made;
    EXPECT_TRUE(m_project->FindObject(kTypeConstant, 7, made));
    EXPECT_EQ(m_project->GetLastError(), kResultOk);

    // With no target at all, the code 1 stays stored after the command. It has to be cleared by
    // hand, or the next command would be blocked by it.
    m_project->ExecuteCommand(XCommand(kCmdCreateObjects));
    EXPECT_EQ(m_project->GetLastError(), 1);
    m_project->SetLastError(kResultOk, true);

    // The project is a valid object but not a storage key. Unlike the missing target above, this
    // fails inside the edit, so what remains to check is a cleared code and a depth back at 0.
    XCommand wrong = WithTargets(kCmdCreateObjects, {m_project.Get()});
    wrong.SetValue(XVariant::InitInt(7));
    m_project->ExecuteCommand(wrong);
    // The edit failed and was rolled back; its code is answered and then cleared.
    EXPECT_EQ(m_project->GetLastError(), kResultOk);
    EXPECT_EQ(m_project->GetDoingDepth(), 0);
}

TEST_F(ProjectCommandTest, LinkedObjectParametersAreChecked)
{
    struct SCase {
        XVariant value;
        int32_t stored;
    };
    // An integer is accepted and a boolean is refused for its kind. An object value holding null
    // has an accepted kind but no object, and gets the separate code -5.
    const SCase cases[] = {
        {XVariant::InitInt(3), kResultOk},
        {XVariant::InitBool(true), kErrValueRejected},
        {XVariant::InitObject(nullptr), -5},
    };
    for (const SCase& c : cases) {
        m_project->SetLastError(kResultOk, true);
        XCommand command = WithTargets(kCmdSetLinkedObject, {m_object.Get()});
        command.SetValue(c.value);
        m_project->ExecuteCommand(command);
        EXPECT_EQ(m_project->GetLastError(), c.stored);
    }
}

TEST_F(ProjectCommandTest, ALoadIsOneUnrecordedEdit)
{
    // Gives the history one step, so that the 0 after the load shows two things: the load recorded
    // no step of its own, and the earlier step is gone.
    Edit(1);
    ASSERT_EQ(UndoCount(), 1u);
    CEmptySource source;
    EXPECT_EQ(m_project->Load(source, -1, nullptr), kFileOk);
    EXPECT_EQ(UndoCount(), 0u);
    EXPECT_EQ(m_project->GetDoingDepth(), 0);
    EXPECT_EQ(m_project->GetLastError(), kResultOk);

    m_registry.m_readResult = kFileNoReaderOrWriter;
    EXPECT_EQ(m_project->Load(source, -1, nullptr), kFileNoReaderOrWriter);
    EXPECT_EQ(m_project->GetLastError(), kFileNoReaderOrWriter);
    // Taken after the failed load, whose own effect on the counter does not matter here. The
    // stored failure must then keep the empty command from committing.
    const int commits = CCountingKeeper::Count();
    m_project->ExecuteCommand(XCommand(kCmdEmpty));
    EXPECT_EQ(CCountingKeeper::Count(), commits);
}

TEST_F(ProjectCommandTest, AFileThatCannotBeReadIsNoSuccess)
{
    const QString missing = QStringLiteral("/nonexistent-dir/missing.qvx");
    // The failure is both returned and stored, and the path is not kept: GetFilePath still answers
    // false afterwards.
    EXPECT_EQ(m_project->LoadFromFile(&missing, -1), kFileNoData);
    QString path;
    EXPECT_FALSE(m_project->GetFilePath(path));
    EXPECT_EQ(m_project->GetLastError(), kFileNoData);
}

TEST_F(ProjectCommandTest, EmptyPathsAreRefusedBeforeAnythingIsTouched)
{
    const QString empty;
    // A null pointer and an empty string are treated alike. The zero counters below show that the
    // calls returned before any commit and before the registry was asked to save.
    EXPECT_EQ(m_project->LoadFromFile(nullptr, -1), kFileEmptyPath);
    EXPECT_EQ(m_project->LoadFromFile(&empty, -1), kFileEmptyPath);
    EXPECT_EQ(m_project->SaveToFile(&empty, -1), kFileEmptyPath);
    EXPECT_EQ(m_registry.m_fileSaves, 0);
    EXPECT_EQ(CCountingKeeper::Count(), 0);
    QString path;
    EXPECT_FALSE(m_project->GetFilePath(path));
}

// A position with a sort value whose subordinates are its ordered children.
class CSortPosition final : public CDataHolded, public XPositionUpdate {
public:
    CSortPosition(CDataUnknown* owner, int32_t id, int32_t value)
        : CDataHolded(owner, id), m_value(value)
    {
    }
    int32_t GetTypeCode() override { return kTypePosition; }
    bool HasName() override { return false; }
    void GetDisplayName(QString& out) override { out.clear(); }
    // Acts only on kStructureBefore with a value, which it reads as an object pair; anything else
    // is ignored and still answers 0. The object is taken out and put back in front of the
    // reference: with children a, b, c, moving c before a gives a, b and then c, a, b.
    int32_t SetPropertyById(int32_t id, const void* value, int32_t) override
    {
        if (id == kStructureBefore && value) {
            const auto* pair = static_cast<const SObjectPair*>(value);
            std::erase(m_children, pair->object);
            // Searched after the erase, since erasing invalidates earlier positions. If the
            // reference is not among the children, find returns the end and the object is
            // appended.
            m_children.insert(std::find(m_children.begin(), m_children.end(), pair->reference),
                              pair->object);
        }
        return 0;
    }

    void NormalizeGroupedArrangement() override {}
    void SortGroupChildren() override {}
    CDataUnknown* FindOwningSubChart() override { return nullptr; }
    bool IsDeletable() override { return false; }
    void DeleteWithBranch() override {}
    CDataUnknown* GetParentPosition() override { return GetOwner(); }
    // Replaces what the caller's vector held and follows the current child order, so a stable sort
    // of it keeps equal items as they stood.
    void GetSubordinates(std::vector<XPtr<CDataUnknown>>& out) override
    {
        out.assign(m_children.begin(), m_children.end());
    }
    CDataUnknown* GetSpecialSubordinate(int32_t which) override
    {
        return which == 0 ? m_special : nullptr;
    }
    bool HasSubPosition() override { return false; }

    int32_t m_value;
    CDataUnknown* m_special = nullptr;
    // Plain pointers without references. The test's own vector keeps the children alive while the
    // parent lists them.
    std::vector<CDataUnknown*> m_children;
};

class CValueCompare final : public CObj, public XCompare {
public:
    int32_t GetComparedType() override { return kTypePosition; }
    // Negative when the first belongs earlier: values 1 and 3 give -2, equal values give 0. Both
    // objects must be CSortPosition, as the casts are not checked, and the subtraction relies on
    // small values.
    int32_t Compare(XObj* first, XObj* second) override
    {
        return dynamic_cast<CSortPosition*>(first)->m_value -
               dynamic_cast<CSortPosition*>(second)->m_value;
    }
};

TEST_F(ProjectCommandTest, SortingKeepsSpecialLinksFirstAndEqualItemsInOrder)
{
    XPtr<CSortPosition> parent(new CSortPosition(m_project.Get(), 1, 0));
    std::vector<XPtr<CSortPosition>> children;
    for (int32_t value : {0, 3, 2, 1, 2}) {
        // The size is read before the child is added, so the ids run from 2 to 6 and stay clear of
        // the parent's 1.
        const auto id = static_cast<int32_t>(children.size()) + 2;
        children.emplace_back(new CSortPosition(parent.Get(), id, value));
        parent->m_children.push_back(children.back().Get());
    }
    parent->m_special = children[0].Get();
    XCommand command(kCmdSortObjects);
    command.SetTarget(parent.Get());
    XPtr<CValueCompare> compare(new CValueCompare);
    command.SetValue(XVariant::InitObject(compare.Get()));
    m_project->ExecuteCommand(command);
    // The values 0, 3, 2, 1, 2 become 0, 1, 2, 2, 3. The two children with value 2, at indexes 2
    // and 4, keep their order, and the special one stays in front.
    EXPECT_EQ(parent->m_children,
              (std::vector<CDataUnknown*>{children[0].Get(), children[3].Get(), children[2].Get(),
                                          children[4].Get(), children[1].Get()}));

    // Sorting some siblings through an iteration leaves the others in their places.
    parent->m_children.clear();
    for (const XPtr<CSortPosition>& child : children) {
        parent->m_children.push_back(child.Get());
    }
    XCommand some = WithTargets(kCmdSortObjects, {children[1].Get(), children[3].Get()});
    some.SetValue(XVariant::InitObject(compare.Get()));
    m_project->ExecuteCommand(some);
    // Only the children with values 3 and 1 were named, so they trade the second and fourth
    // places. The row now reads 0, 1, 2, 3, 2: the last 2 stays behind the 3 because it was not
    // part of the sort.
    EXPECT_EQ(parent->m_children,
              (std::vector<CDataUnknown*>{children[0].Get(), children[3].Get(), children[2].Get(),
                                          children[1].Get(), children[4].Get()}));
    EXPECT_EQ(m_project->GetLastError(), kResultOk);
}

// A Track Changes object that notes the codes it processes.
class CProcessingTracking final : public CFakeEntity<XChTracking>, public XTrackItemProcessor {
public:
    using CFakeEntity::CFakeEntity;
    bool IsSuspended() override { return false; }
    void Suspend(bool) override {}
    void ProcessItems(int32_t code, XIterator& items) override
    {
        // Packs the code and the item count into one number, which is readable as long as there
        // are fewer than 100 items.
        Seen().push_back(code * 100 + items.GetCount());
    }
    // Static because the project creates the tracking object and the test has no pointer to it.
    // The list outlives the project, so a test has to clear it first.
    static std::vector<int32_t>& Seen()
    {
        static std::vector<int32_t> seen;
        return seen;
    }
};

TEST_F(ProjectCommandTest, TrackItemsAreProcessedWithTheIntegerCode)
{
    // Bound before this test makes its own project, because the fixture's project was built with
    // the earlier function. The inner block releases the new project before the old function is
    // bound again.
    const CreateFunction old = BindCreateFunction(
        kTypeTracking, &MakeFake<CProcessingTracking, kTypeTracking>, kCreateDefault);
    {
        XPtr<CProject> project = MakeProject();
        CProcessingTracking::Seen().clear();
        XCommand command = WithTargets(kCmdProcessTrackItems, {m_object.Get(), m_object.Get()});
        command.SetValue(XVariant::InitInt(3));
        project->ExecuteCommand(command);
        command.SetValue(XVariant::InitBool(true));
        project->ExecuteCommand(command);
        XCommand empty = WithTargets(kCmdProcessTrackItems, {});
        empty.SetValue(XVariant::InitInt(4));
        project->ExecuteCommand(empty);
        // One entry only: code 3 with two items gives 3 * 100 + 2. The same object listed twice
        // counts twice, the boolean code was not processed, and the empty list did not arrive as
        // 400.
        EXPECT_EQ(CProcessingTracking::Seen(), (std::vector<int32_t>{302}));
    }
    BindCreateFunction(kTypeTracking, old, kCreateDefault);
}

// A picture manager that keeps the cosmetic settings it is given.
class CSettingsManager final : public IQvImgMgr, public XPictureOptions {
public:
    IQvStreamMgr* GetStreamManager() override { return nullptr; }
    IDwnldNotify* GetNotifySink() override { return nullptr; }
    void SetNotifySink(IDwnldNotify*) override {}
    // Works only for an object made with new, as MakeSettingsManager does.
    void Delete() override { delete this; }
    void SetDefaultPictures(const QByteArray& bytes) override { Last().pictures = bytes; }
    void SetDisplaySetting(int32_t value) override { Last().setting = value; }
    void SetDisplayLines(const QStringList& lines) override { Last().lines = lines; }

    struct SSettings {
        QByteArray pictures;
        int32_t setting = 0;
        QStringList lines;
    };
    // Shared by all managers, so the settings can be read without a pointer to the one the project
    // uses. Assigning an empty value resets it between checks.
    static SSettings& Last()
    {
        static SSettings settings;
        return settings;
    }
};

IQvImgMgr* MakeSettingsManager(IQvStreamMgr*, int32_t, bool)
{
    return new CSettingsManager;
}

TEST_F(ProjectCommandTest, PictureOptionsReachThePictureManager)
{
    // Installed before the test makes its own project, and put back once the inner block has
    // released that project.
    const ImgMgrMaker old = SetImgMgrMaker(&MakeSettingsManager);
    {
        CSettingsManager::Last() = {};
        XPtr<CProject> project = MakeProject();
        // The length is given explicitly, so exactly these four bytes are compared, without the
        // literal's closing zero.
        const QByteArray bytes("\x89PNG", 4);
        project->SetOption(1265, 0, XVariant::InitBytes(4, bytes.constData()));
        project->SetOption(1266, 0, XVariant::InitInt(12));
        // Text is handed on as lines split at the line break, so this value arrives as the two
        // entries a and b.
        project->SetOption(1267, 0, XVariant::InitString(QStringLiteral("a\nb")));
        project->ApplyPictureOptions();
        EXPECT_EQ(CSettingsManager::Last().pictures, bytes);
        EXPECT_EQ(CSettingsManager::Last().setting, 12);
        EXPECT_EQ(CSettingsManager::Last().lines, (QStringList{"a", "b"}));

        // Options of another kind are not read as settings.
        CSettingsManager::Last() = {};
        // The text 12 must not be converted to the number 12, so the setting stays 0. The other
        // two options are removed, and the pictures must then come out empty.
        project->SetOption(1266, 0, XVariant::InitString(QStringLiteral("12")));
        project->RemoveOption(1265, 0);
        project->RemoveOption(1267, 0);
        project->ApplyPictureOptions();
        EXPECT_TRUE(CSettingsManager::Last().pictures.isEmpty());
        EXPECT_EQ(CSettingsManager::Last().setting, 0);
    }
    SetImgMgrMaker(old);
}

}  // namespace
