/*
 * Checks the application object and the services around it: change broadcasts to sinks, the cancel
 * signal, the active editor, stored user name, default language, template lock, commit scopes and
 * startup. Small fakes take the part of sinks, editors and update records, and log or count the
 * calls that reach them. The broadcast tests change the sink list from inside a callback, so the
 * order of the log is the main evidence. The fixture gives each test its own directory and
 * settings file. Startup state is shared by the process, so its test puts the zoom limits and
 * message sink back at the end.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/AppStartup.h"
#include "app/ChartAppImpl.h"
#include "core/CCommitScope.h"
#include "core/ProjectEditFixture.h"
#include "platform/TemplateLock.h"
#include "platform/settings/RegistryStore.h"
#include "view/ViewHelpers.h"

using namespace ywx;

namespace {

// A sink that logs what it hears and runs an action from inside OnChange.
class CLogSink final : public INotifyElement {
public:
    // The log is held by reference and shared by several sinks, so its entries show the order of
    // calls across all of them. It must outlive each sink.
    CLogSink(std::vector<std::string>& log, std::string name) : m_log(log), m_name(std::move(name))
    {
    }
    void OnChange(XUpdator&) override
    {
        // Logged before the action runs, so a sink that detaches itself in onChange still leaves
        // its own entry.
        m_log.push_back(m_name);
        if (onChange) {
            onChange();
        }
    }
    void OnNotify(int32_t, int32_t) override { m_log.push_back(m_name + ":notify"); }
    void OnProjectOpened(XObj*) override { m_log.push_back(m_name + ":opened"); }
    void OnProjectClosing(XObj*) override { m_log.push_back(m_name + ":closing"); }

    std::function<void()> onChange;

private:
    std::vector<std::string>& m_log;
    std::string m_name;
};

// An editor whose willingness to end is fixed at construction; begun counts how often an edit was
// really started on it.
class CEditor final : public IQVEditor {
public:
    explicit CEditor(bool ends) : m_ends(ends) {}
    bool BeginEdit(XChartApp*) override
    {
        ++begun;
        return true;
    }
    bool EndEdit(XChartApp*) override { return m_ends; }
    bool IsEditing() override { return true; }
    int begun = 0;

private:
    bool m_ends;
};

// A private settings file per test.
class AppServicesTest : public ::testing::Test {
protected:
    AppServicesTest() : m_app(new CChartAppImpl(QLocale::c(), m_dir.path()))
    {
        // The settings path is set for the whole process, so each test points it at its own
        // directory and finds no values left by another.
        qvplatform::SetSettingsFilePath(m_dir.filePath("settings.ini"));
    }

    // Declared before m_app because the app is constructed with this path; members are built in
    // declaration order and destroyed in reverse, so the directory also outlives the app.
    QTemporaryDir m_dir;
    XPtr<CChartAppImpl> m_app;
    std::vector<std::string> m_log;
};

// An update record no project made: enough for the walks.
class CRecord final : public CObj, public XUpdator {
public:
    uint32_t GetFlags(XObj*) override { return 0; }
    bool Enumerate(int32_t, int32_t, XPtr<XIterator>*) override { return false; }
    XObj* GetProject() override { return nullptr; }
    bool HasUpdates() override { return true; }
    bool GetTypeChanges(TypeChangeMap&) override { return false; }
    int32_t GetScope() override { return 0; }
    CDataFactory* GetDataFactory() override { return nullptr; }
    int32_t GetHint() override { return 0; }
    void GetUpdateRect(SUpdateRect& out) override { out = {}; }
    void Reset() override {}
};

}  // namespace

TEST_F(AppServicesTest, SinksRemovedDuringABroadcastAreSkippedAndPurgedAfterwards)
{
    CLogSink a(m_log, "a");
    CLogSink b(m_log, "b");
    CLogSink c(m_log, "c");
    auto d = std::make_unique<CLogSink>(m_log, "d");
    // Passing true puts a sink at the head, so the list ends up as a, b, c, d although b was
    // attached first.
    b.Attach(m_app.Get(), false);
    c.Attach(m_app.Get(), false);
    a.Attach(m_app.Get(), true);  // at the head
    d->Attach(m_app.Get(), false);
    a.Attach(m_app.Get(), false);  // already there: one entry
    ASSERT_EQ(m_app->GetSinks().size(), 4u);

    CLogSink late(m_log, "late");
    // b leaves and takes c with it; a new sink joining now is refused.
    b.onChange = [&] {
        b.Detach(nullptr);
        c.Detach(nullptr);
        late.Attach(m_app.Get(), false);
    };
    CRecord record;
    m_app->BroadcastChange(record);
    // c has no entry because it was detached before its turn, while d, further down the list, is
    // still reached. The sinks left are a and d.
    EXPECT_EQ(m_log, (std::vector<std::string>{"a", "b", "d"}));
    EXPECT_EQ(m_app->GetSinks().size(), 2u);
    EXPECT_FALSE(m_app->HasNotifySink(&late));
    EXPECT_FALSE(m_app->HasNotifySink(&c));

    // A nested broadcast leaves the outer walk whole: the purge waits for the outermost end.
    m_log.clear();
    b.onChange = nullptr;
    // Lets the inner part run once; without it a would broadcast to itself without end.
    bool nested = false;
    a.onChange = [&] {
        if (!std::exchange(nested, true)) {
            d.reset();  // its destructor detaches it
            m_app->BroadcastChange(record);
        }
    };
    m_app->BroadcastChange(record);
    // The outer walk logs a, whose action destroys d and starts the inner walk, which logs a
    // again. Back in the outer walk, d's place must be skipped, since that object no longer
    // exists.
    EXPECT_EQ(m_log, (std::vector<std::string>{"a", "a"}));
    EXPECT_EQ(m_app->GetSinks().size(), 1u);

    // Locked, the closing notice and Notify reach nobody; changes and openings still do.
    m_log.clear();
    m_app->LockBroadcast();
    m_app->BroadcastProjectClosing(nullptr);
    m_app->Notify(1, 2);
    m_app->BroadcastProjectOpened(nullptr);
    m_app->BroadcastChange(record);
    EXPECT_EQ(m_log, (std::vector<std::string>{"a:opened", "a"}));
    m_app->UnlockBroadcast();
    // Repeats the call that was swallowed under the lock, so the new entry is due to the unlocking
    // alone.
    m_app->Notify(1, 2);
    EXPECT_EQ(m_log.back(), "a:notify");
}

TEST_F(AppServicesTest, CancelSignalIsSeenOnceAndOnlyWhileArmed)
{
    m_app->SignalCancel();
    EXPECT_FALSE(m_app->IsCancelSignalled());
    m_app->ArmCancel(true);
    // No new signal was sent since the unarmed query returned false, so that query must leave the
    // signal pending. The armed query then reports it and uses it up, which is why the next one is
    // false.
    EXPECT_TRUE(m_app->IsCancelSignalled());
    EXPECT_FALSE(m_app->IsCancelSignalled());
    m_app->SignalCancel();
    // Still armed at this point, so the false that follows comes from the clearing.
    m_app->ClearCancel();
    EXPECT_FALSE(m_app->IsCancelSignalled());
}

TEST_F(AppServicesTest, AnEditorThatRefusesToEndKeepsTheEdit)
{
    CEditor stubborn(false);
    CEditor second(true);
    EXPECT_EQ(m_app->SetActiveEditor(&stubborn), &stubborn);
    // SetActiveEditor returns whichever editor is active after the call. The old editor refuses to
    // end, so it is returned again and BeginEdit is never called on the new one.
    EXPECT_EQ(m_app->SetActiveEditor(&second), &stubborn);
    EXPECT_EQ(second.begun, 0);
    // The running edit must end before the sink is granted, so a refusal gives false. Below, a
    // willing editor is ended and cleared on the way, and a null application has no edit to end.
    EXPECT_FALSE(GetAppChartSink(m_app.Get()));

    CEditor willing(true);
    // A second application is needed, as the stubborn editor cannot be removed from the first.
    XPtr<CChartAppImpl> other(new CChartAppImpl(QLocale::c(), m_dir.path()));
    EXPECT_EQ(other->SetActiveEditor(&willing), &willing);
    EXPECT_TRUE(GetAppChartSink(other.Get()));
    EXPECT_EQ(other->GetActiveEditor(), nullptr);
    EXPECT_TRUE(GetAppChartSink(nullptr));
}

TEST_F(AppServicesTest, UserNamePrefersTheStoredAlternative)
{
    QString name;
    m_app->GetUserName(name);
    EXPECT_FALSE(name.isEmpty());  // the logged-on user

    XPtr<CChartAppImpl> fresh(new CChartAppImpl(QLocale::c(), m_dir.path()));
    fresh->SetUserName(QString(300, QLatin1Char('x')));
    // Another object reads the name back, so it must have travelled through the stored settings
    // and not through a member. On the way 300 characters are cut to 256.
    XPtr<CChartAppImpl> next(new CChartAppImpl(QLocale::c(), m_dir.path()));
    next->GetUserName(name);
    EXPECT_EQ(name, QString(256, QLatin1Char('x')));
}

// The value nul and the value that is a path both end in the same "en" as a missing file; de is
// taken over as it stands.
TEST_F(AppServicesTest, DefaultLanguageComesFromTheProgramsLanguageFile)
{
    const struct {
        const char* file;  // null: no file
        const char* language;
    } cases[] = {
        {nullptr, "en"},
        {"[Program]\nDefLang=nul\n", "en"},
        {"[Program]\nDefLang=de\n", "de"},
        {"[Program]\nDefLang=../../etc\n", "en"},
    };
    for (const auto& c : cases) {
        // Clears the file of the previous row, so the row without a file really has none.
        QFile::remove(m_dir.filePath("LocMan.ini"));
        if (c.file) {
            // The inner block closes the file, which flushes it to disk before GetDefaultLanguage
            // reads it.
            QFile file(m_dir.filePath("LocMan.ini"));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.file);
        }
        EXPECT_EQ(GetDefaultLanguage(m_dir.path()), QString::fromLatin1(c.language))
            << (c.file ? c.file : "no file");
    }
}

TEST_F(AppServicesTest, TheTemplateLockIsHeldByOneReaderAtATime)
{
    const QString path = m_dir.filePath("template.lock");
    // Two lock objects on one path stand for two readers; they exclude each other through the file
    // and share no object.
    qvplatform::CTemplateLock first(path);
    qvplatform::CTemplateLock second(path);
    {
        qvplatform::CTemplateLockScope held(&first, 0);
        ASSERT_TRUE(held.Locked());
        // Waits briefly and must give up, because the scope above still holds the lock. Once that
        // scope ends, the same lock is obtained with no wait at all.
        EXPECT_FALSE(second.Lock(50));
    }
    EXPECT_TRUE(second.Lock(0));
    second.Unlock();
    EXPECT_NE(m_app->GetTemplateMutex(), nullptr);
}

TEST_F(AppServicesTest, TheHolderAnswersItsServices)
{
    EXPECT_EQ(m_app->GetChartApp(), static_cast<XChartApp*>(m_app.Get()));
    EXPECT_NE(m_app->GetLocaleInfoIf(), nullptr);
    EXPECT_NE(m_app->GetRichTextIf(), nullptr);
    EXPECT_NE(m_app->GetBackingIf(), nullptr);
    EXPECT_EQ(m_app->GetNotifyIf()->GetActiveChartView(), nullptr);
    // Starts non-empty so that the check shows the call clearing it.
    QString extra = QStringLiteral("x");
    m_app->GetExtraText(extra);
    EXPECT_TRUE(extra.isEmpty());
    EXPECT_FALSE(m_app->NavigateTo(nullptr, nullptr));
    EXPECT_FALSE(m_app->PrintObjects({}));
}

class CommitScopeTest : public qvtest::CProjectEditTest {};

TEST_F(CommitScopeTest, ACommittedChangeReachesTheApplicationsSinks)
{
    XPtr<CChartAppImpl> app(new CChartAppImpl(QLocale::c()));
    XPtr<CProject> project(new CProject(app.Get()));
    ASSERT_TRUE(project->Attach());
    XPtr<qvtest::CValueObject> object(new qvtest::CValueObject(project.Get(), 1));
    std::vector<std::string> log;
    CLogSink sink(log, "sink");
    sink.Attach(app.Get(), false);

    {
        // The change is announced when the scope closes, so the log is examined after the block
        // and not inside it.
        CCommitScope scope(project.Get());
        object->Change(5);
    }
    EXPECT_EQ(log.size(), 1u);
    {
        CCommitScope scope(project.Get());
        object->Change(6);
        // With this hint the commit stays silent, and the count remains at the 1 from the first
        // block.
        project->GetUpdateInfo().SetHint(12);  // not announced
    }
    EXPECT_EQ(log.size(), 1u);
    {
        // A scope over no project must open and close without effect.
        CCommitScope none(nullptr);
    }
    sink.Detach(nullptr);
    // Released in order: the object before the project it was created in, and both before the
    // application.
    object.ResetObjectPtr();
    project.ResetObjectPtr();
}

namespace {
// The sink is a plain function with no state of its own, so what it hears is kept in a static that
// lives as long as the process.
QStringList& Shown()
{
    static QStringList shown;
    return shown;
}
void RecordShown(const QString& text)
{
    Shown().append(text);
}
}  // namespace

TEST(AppStartupTest, OneCallSetsTheSharedStateAndLaterCallsOnlyTheSink)
{
    StartApplication(&RecordShown);
    ShowMessageText(QStringLiteral("shown"));
    EXPECT_EQ(Shown(), QStringList{QStringLiteral("shown")});
    EXPECT_FLOAT_EQ(GetDefaultZoomLimits().GetMinimum(), 0.0002f);
    EXPECT_FLOAT_EQ(GetDefaultZoomLimits().GetMaximum(), 20.0f);
    // Moves the limits away from the defaults, so that a second start which set them again would
    // show up as a maximum of 20 instead of 2.
    SetDefaultZoomLimits(ZoomLimitPair(1.0f, 2.0f));
    StartApplication(nullptr);  // keeps the sink and what was set since
    ShowMessageText(QStringLiteral("again"));
    EXPECT_EQ(Shown().size(), 2);
    EXPECT_FLOAT_EQ(GetDefaultZoomLimits().GetMaximum(), 2.0f);
    // These values and the sink are shared by the whole process; left changed, they would leak
    // into tests that run later.
    SetDefaultZoomLimits(ZoomLimitPair(kDefaultMinimumZoom, kDefaultMaximumZoom));
    SetMessageSink(nullptr);
}
