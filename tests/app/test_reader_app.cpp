/*
 * Starts the reader with different command lines, settings and files, and checks what opens, what
 * the user is told and what is stored. The fixture points home, settings file and program folder
 * into a temporary folder, so the tests share none of these with each other or with the user.
 * Tests about start-up decisions use a subclass that only records paths, while those that need a
 * real chart run the application class itself, with or without windows. Messages land in one
 * static list, which a test clears before the step whose messages it counts. Modal dialogs block
 * the call that opens them, so their answers are queued on a timer before that call is made.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <functional>

#include "FirstLightSupport.h"
#include "TestFiles.h"
#include "app/AppProfile.h"
#include "app/CQuorvinReaderApp.h"
#include "app/SampleCharts.h"
#include "boxes/CQVBox.h"
#include "core/XPtr.h"
#include "platform/settings/RegistryStore.h"
#include "print/filedlg/CQVFileDialog.h"
#include "ui/CQVRMainFrame.h"
#include "ui/dialogs/CScaleDialog.h"
#include "ui/panels/CPaletteManager.h"
#include "util/AppDataSettings.h"
#include "view/CQVView.h"

using namespace ywx;
using qvtest::WriteFile;

namespace {

// The reader with the document hooks recorded.
class CTestReaderApp final : public CQuorvinReaderApp {
public:
    using CQuorvinReaderApp::CQuorvinReaderApp;
    // Reports success without looking at the file, so a start in these tests depends only on which
    // path was chosen. The files may therefore hold any bytes.
    bool OpenDocumentFile(const QString& path) override
    {
        opened.append(path);
        return true;
    }
    bool OnFileNew() override
    {
        ++newCount;
        return true;
    }
    QStringList opened;
    int newCount = 0;
};

// A private home, settings file and program folder per test.
class ReaderAppTest : public ::testing::Test {
protected:
    // The old values are read in the initialiser list, before the body replaces the variables.
    // m_dir is declared ahead of them, so the temporary folder already exists when its paths are
    // built.
    ReaderAppTest() : m_savedHome(qgetenv("HOME")), m_savedConfig(qgetenv("XDG_CONFIG_HOME"))
    {
        qputenv("HOME", m_dir.filePath("home").toUtf8());
        qputenv("XDG_CONFIG_HOME", m_dir.filePath("home/config").toUtf8());
        QDir().mkpath(m_dir.filePath("home"));
        QDir().mkpath(Program());
        // Only the path is set; no file is created. A test below relies on this when it checks
        // that a refused start leaves no settings file behind.
        qvplatform::SetSettingsFilePath(SettingsPath());
        SetAppDataBaseFolder(Program());
    }
    ~ReaderAppTest() override
    {
        // The base folder and the environment belong to the process and not to the fixture, so
        // they would carry over into the next test if they were left.
        SetAppDataBaseFolder(QString());
        qputenv("HOME", m_savedHome);
        qputenv("XDG_CONFIG_HOME", m_savedConfig);
    }

    QString Program() const { return m_dir.filePath("program"); }
    QString SettingsPath() const { return m_dir.filePath("settings.ini"); }

    XPtr<CTestReaderApp> MakeApp()
    {
        XPtr<CTestReaderApp> app(new CTestReaderApp(QLocale::c(), Program()));
        app->SetCreatesWindows(false);
        app->SetMessageFunction(&Record);
        return app;
    }
    // Static because its plain address is handed to the application, with no fixture object to go
    // with it. For the same reason the list it fills is shared by all tests and outlives each of
    // them.
    static void Record(const QString& text) { Messages().append(text); }
    static QStringList& Messages()
    {
        static QStringList messages;
        return messages;
    }
    // Lies below the replaced HOME, so the samples copied by a first run end up in the temporary
    // folder.
    QString ChartFolder() const { return m_dir.filePath("home/Documents/My Charts/V11/"); }

    QTemporaryDir m_dir;
    QByteArray m_savedHome;
    QByteArray m_savedConfig;
};

// The boxes of the view's chart that show, at least in part, in its window.
QSet<const CQVBox*> VisibleBoxes(CQVView& view)
{
    QSet<const CQVBox*> shown;
    CQVBoxList boxes;
    view.GetChart()->CollectBoxes(boxes, false);
    const QRectF window(view.viewport()->rect());
    for (const CQVBox* box : boxes) {
        // The zoom test counts the chart's boxes with this same filter. The two must stay alike,
        // or the fitted chart could never show as many boxes as were counted.
        if (box->IsCoBox() || box->IsHidden()) {
            continue;
        }
        CDRect r;
        box->GetRect(r);
        // Converts r in place, so from here on it is in the same device units as the window's
        // rectangle.
        view.ChartRectToDevice(r);
        // Corners can come out swapped after the conversion, and normalized() puts them in order.
        // QRectF::intersects needs a shared area, so a box that only touches the window's edge
        // does not count.
        if (QRectF(QPointF(r.left, r.top), QPointF(r.right, r.bottom))
                .normalized()
                .intersects(window)) {
            shown.insert(box);
        }
    }
    return shown;
}

// One notch of the wheel with Ctrl held, over the middle of the view's window.
void ZoomInWithTheWheel(CQVView& view)
{
    QWidget* window = view.viewport();
    const QPointF centre(window->rect().center());
    QWheelEvent wheel(centre, QPointF(window->mapToGlobal(centre.toPoint())), QPoint(),
                      QPoint(0, QWheelEvent::DefaultDeltasPerStep), Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
    // sendEvent delivers the event before it returns and does not take ownership, which is why the
    // event can live on the stack.
    QApplication::sendEvent(window, &wheel);
}

}  // namespace

TEST_F(ReaderAppTest, StoredOptionsReadBackWithinTheirRanges)
{
    // A count is held to 0 through 9, so 12 becomes 9 and -4 becomes 0, while text that is no
    // number gives the default 4. Only 1 turns restoring on; 2 does not. A style out of range, 7
    // or -1, falls back to 0 and is not moved to the nearest valid one. Each case sets one key, so
    // its other two columns show the defaults.
    const struct {
        const char* key;
        const char* stored;
        int recent;
        bool restore;
        int style;
    } cases[] = {
        {"RecentListCount", "12", 9, false, 0},  {"RecentListCount", "-4", 0, false, 0},
        {"RecentListCount", "abc", 4, false, 0}, {"RestoreLastDoc", "2", 4, false, 0},
        {"RestoreLastDoc", "1", 4, true, 0},     {"QVUIStyle", "7", 4, false, 0},
        {"QVUIStyle", "3", 4, false, 3},         {"QVUIStyle", "-1", 4, false, 0},
    };
    for (const auto& c : cases) {
        // Without this the key written by the previous case would still be stored and would spoil
        // the defaults expected in this one.
        QFile::remove(SettingsPath());
        AppProfile::WriteString(QStringLiteral("Options"), QString::fromLatin1(c.key),
                                QString::fromLatin1(c.stored));
        CReaderOptions options;
        options.Load();
        EXPECT_EQ(options.m_recentListCount, c.recent) << c.key << "=" << c.stored;
        EXPECT_EQ(options.m_restoreLastDoc, c.restore) << c.key << "=" << c.stored;
        EXPECT_EQ(options.m_uiStyle, c.style) << c.key << "=" << c.stored;
    }
}

TEST_F(ReaderAppTest, RecentFilesKeepTenAndShowTheCount)
{
    CReaderOptions options;
    for (int i = 0; i < 12; ++i) {
        options.AddToRecentFileList(QStringLiteral("/charts/%1.qvx").arg(i));
    }
    // Twelve adds and this repeat must leave ten entries. The repeated 5 goes to the front, ahead
    // of 11, which was the newest until now.
    options.AddToRecentFileList(QStringLiteral("/charts/5.qvx"));
    ASSERT_EQ(options.GetRecentFiles().size(), 10);
    EXPECT_EQ(options.GetRecentFile(0), QStringLiteral("/charts/5.qvx"));
    EXPECT_EQ(options.GetRecentFile(1), QStringLiteral("/charts/11.qvx"));
    // The count limits what GetRecentFile hands out: with 2, indexes 0 and 1 are valid, and index
    // 2 is answered with an empty string, as is a negative one.
    options.SetRecentListCount(2);
    EXPECT_TRUE(options.GetRecentFile(2).isEmpty());
    EXPECT_TRUE(options.GetRecentFile(-1).isEmpty());
    options.SaveRecentFileList();
    CReaderOptions reread;
    // The count differs from the 2 of the object that saved, yet both must end up with the same
    // list, so the count in force must not affect what is stored or loaded.
    reread.SetRecentListCount(9);
    reread.LoadRecentFileList();
    EXPECT_EQ(reread.GetRecentFiles(), options.GetRecentFiles());
}

TEST_F(ReaderAppTest, StartsThatCannotBeServedEndBeforeSettingsAreTouched)
{
    const QString program = QStringLiteral("/opt/qv/quorvin-reader");
    const QString directory = m_dir.filePath("home");
    // The error must name the argument that stopped the start: a missing file, a folder in place
    // of a file, or a switch that is not served. In the last two cases a.qvx does not exist
    // either, but it is the switch that has to be named.
    const struct {
        QStringList arguments;
        const char* named;
    } cases[] = {
        {{program, m_dir.filePath("missing.qvx")}, "missing.qvx"},
        {{program, directory}, "home"},
        {{program, QStringLiteral("-nosuchswitch")}, "-nosuchswitch"},
        {{program, QStringLiteral("-Embedding")}, "-Embedding"},
        {{program, QStringLiteral("-Regserver")}, "-Regserver"},
        {{program, QStringLiteral("-pw"), m_dir.filePath("a.qvx")}, "-pw"},
        {{program, QStringLiteral("-ppdf"), m_dir.filePath("a.qvx")}, "-ppdf"},
    };
    for (const auto& c : cases) {
        Messages().clear();
        XPtr<CTestReaderApp> app = MakeApp();
        EXPECT_FALSE(app->InitInstance(c.arguments)) << c.named;
        EXPECT_TRUE(app->GetStartError().contains(QString::fromLatin1(c.named)))
            << app->GetStartError().toStdString();
        EXPECT_EQ(Messages().size(), 1);
        app->ExitInstance();
        EXPECT_TRUE(app->opened.isEmpty());
        // Checked after ExitInstance, so neither the failed start nor the shutdown may write
        // settings. The file is not removed between cases, so a write in one of them would fail
        // the later ones too.
        EXPECT_FALSE(QFileInfo::exists(SettingsPath())) << c.named;
    }
}

TEST_F(ReaderAppTest, AFileArgumentNeverReopensTheLastDocument)
{
    const QString last = m_dir.filePath("last.qvx");
    const QString given = m_dir.filePath("given.qvx");
    // Both files must exist, because a path that names no file is refused at the start. Their
    // content does not matter to the recording subclass.
    WriteFile(last, "x");
    WriteFile(given, "y");
    AppProfile::WriteInt(QStringLiteral("Options"), QStringLiteral("RestoreLastDoc"), 1);
    AppProfile::WriteString(QStringLiteral("Options"), QStringLiteral("LastOpened"), last);

    XPtr<CTestReaderApp> app = MakeApp();
    ASSERT_TRUE(app->InitInstance({QStringLiteral("reader"), given}));
    EXPECT_EQ(app->opened, QStringList{given});
    app->ExitInstance();

    // The same settings with no file argument: now the stored path is used. This also shows that
    // the start with given.qvx left LastOpened naming last.qvx.
    XPtr<CTestReaderApp> plain = MakeApp();
    ASSERT_TRUE(plain->InitInstance({QStringLiteral("reader")}));
    EXPECT_EQ(plain->opened, QStringList{last});
    plain->ExitInstance();

    // A stored path that names no regular file is not opened.
    AppProfile::WriteString(QStringLiteral("Options"), QStringLiteral("LastOpened"),
                            m_dir.filePath("home"));
    XPtr<CTestReaderApp> third = MakeApp();
    ASSERT_TRUE(third->InitInstance({QStringLiteral("reader")}));
    EXPECT_TRUE(third->opened.isEmpty());
    third->ExitInstance();

    // The Welcome page opens a document by its path; other requests open nothing.
    third->OnMiscEvent(3, given);
    third->OnMiscEvent(1, given);
    EXPECT_EQ(third->opened, QStringList{given});
}

TEST_F(ReaderAppTest, TheFirstRunCopiesTheSamplesOnce)
{
    // Only two of the four entries bring files: *.qvx matches a.qvx and b.qvx, and notes.txt is
    // named outright. The entries with a folder in them, ../secret.qvx and sub/b.qvx, must yield
    // nothing, although both files exist.
    WriteFile(Program() + "/Data/filter.xml",
              "<Samples><File>*.qvx</File><File>../secret.qvx</File><File>sub/b.qvx</File>"
              "<File>notes.txt</File></Samples>");
    WriteFile(Program() + "/Charts/a.qvx", "a");
    WriteFile(Program() + "/Charts/b.qvx", "b");
    WriteFile(Program() + "/Charts/notes.txt", "n");
    WriteFile(Program() + "/Charts/sub/b.qvx", "s");
    WriteFile(Program() + "/secret.qvx", "secret");
    // The link's name matches *.qvx but its target lies outside Charts. It must be missing from
    // the copied files.
    QFile::link(Program() + "/secret.qvx", Program() + "/Charts/link.qvx");
    // A read-only sample must still give the user a writable copy, as checked below, so the
    // permissions may not simply be carried over.
    QFile(Program() + "/Charts/a.qvx").setPermissions(QFileDevice::ReadOwner);

    XPtr<CTestReaderApp> app = MakeApp();
    ASSERT_TRUE(app->InitInstance({QStringLiteral("reader")}));
    app->ExitInstance();
    const QDir charts(ChartFolder());
    EXPECT_EQ(charts.entryList(QDir::Files, QDir::Name),
              (QStringList{"a.qvx", "b.qvx", "notes.txt"}));
    EXPECT_TRUE(QFileInfo(charts.filePath("a.qvx")).isWritable());
    // The start also leaves an entry under UsrProfiles, keyed by the user's name, so the name has
    // to be asked for before the entry can be looked up.
    QString user;
    app->GetUserName(user);
    EXPECT_EQ(AppProfile::GetString(QStringLiteral("UsrProfiles"), user), QStringLiteral("2204"));

    // A second start copies nothing: a removed sample stays removed.
    QFile::remove(charts.filePath("b.qvx"));
    XPtr<CTestReaderApp> again = MakeApp();
    ASSERT_TRUE(again->InitInstance({QStringLiteral("reader")}));
    again->ExitInstance();
    EXPECT_FALSE(QFileInfo::exists(charts.filePath("b.qvx")));
}

TEST_F(ReaderAppTest, SampleListsOnlyNamePlainEntries)
{
    // Spaces around a name are trimmed and a pattern is returned as written, not expanded. A wrong
    // root element, a document type with an entity, or a document that breaks off gives an empty
    // list, even when a complete entry came before the break. In the last case the document is
    // well formed, but "..", a drive path and an empty name are each dropped.
    const struct {
        const char* xml;
        QStringList entries;
    } cases[] = {
        {"<Samples><File> a.qvx </File><File>*.qvt</File></Samples>", {"a.qvx", "*.qvt"}},
        {"<Other><File>a.qvx</File></Other>", {}},
        {"<!DOCTYPE Samples [<!ENTITY e \"a.qvx\">]><Samples><File>&e;</File></Samples>", {}},
        {"<Samples><File>a.qvx</File>", {}},
        {"<Samples><File>..</File><File>C:\\x</File><File/></Samples>", {}},
    };
    const QString path = m_dir.filePath("filter.xml");
    for (const auto& c : cases) {
        QFile::remove(path);
        WriteFile(path, c.xml);
        EXPECT_EQ(ReadSampleList(path), c.entries) << c.xml;
    }
    EXPECT_TRUE(ReadSampleList(m_dir.filePath("none.xml")).isEmpty());
}

TEST_F(ReaderAppTest, HandOverTimeoutComesFromTheSettings)
{
    // Zero is a valid timeout and is kept. A negative number, text that is no number and an empty
    // value all give 500. The function is static and reads the value anew on each call, so no
    // application is needed here.
    const struct {
        const char* value;
        int timeout;
    } cases[] = {{"0", 0}, {"250", 250}, {"-5", 500}, {"abc", 500}, {"", 500}};
    for (const auto& c : cases) {
        SetAppDataValue(kAppDataNewInstanceTimeout, QString::fromLatin1(c.value));
        EXPECT_EQ(CQuorvinReaderApp::GetHandOverTimeout(), c.timeout) << c.value;
    }
}

TEST_F(ReaderAppTest, ACommandLineChartOpensAndABrokenOneEndsTheStartWithOneMessage)
{
    const QString broken = m_dir.filePath("broken.qvml");
    // The root element is opened but never closed, so the read fails only at the end of the file.
    WriteFile(broken, "<?xml version=\"1.0\"?>\n<qvml:chart xmlns:qvml=\"urn:yarrowmede:qvml\">");
    // The path is compared as text with GetOpenPath below, so its "/../" steps are folded away
    // first.
    const QString sample =
        QDir::cleanPath(QStringLiteral(QV_TEST_DATA "/../../samples/sample.qvml"));

    XPtr<CQuorvinReaderApp> good(new CQuorvinReaderApp(QLocale::c(), Program()));
    good->SetCreatesWindows(false);
    good->SetMessageFunction(&Record);
    Messages().clear();
    ASSERT_TRUE(good->InitInstance({QStringLiteral("reader"), sample}))
        << good->GetStartError().toStdString();
    EXPECT_EQ(good->GetOpenPath(), sample);
    EXPECT_NE(good->GetOpenChart(), nullptr);
    EXPECT_TRUE(Messages().isEmpty());
    good->ExitInstance();
    // Leaving the instance lets go of the project, so chart pointers taken from the application
    // must not be used after ExitInstance.
    EXPECT_EQ(good->GetOpenProject(), nullptr);

    XPtr<CQuorvinReaderApp> bad(new CQuorvinReaderApp(QLocale::c(), Program()));
    bad->SetCreatesWindows(false);
    bad->SetMessageFunction(&Record);
    Messages().clear();
    EXPECT_FALSE(bad->InitInstance({QStringLiteral("reader"), broken}));
    EXPECT_TRUE(bad->GetStartError().contains(broken)) << bad->GetStartError().toStdString();
    // The message shown and the stored start error must be the same text, told once, and no
    // half-read project may stay open.
    EXPECT_EQ(Messages(), QStringList{bad->GetStartError()});
    EXPECT_EQ(bad->GetOpenProject(), nullptr);
    bad->ExitInstance();
}

TEST_F(ReaderAppTest, ObjectStreamsAndProjectFilesOpenFromTheCommandLine)
{
    // Files the program's own writers made: a .zdx stream and a .qvx project, plain and keyed.
    for (const char* name : {"zdx_read/project_31.zdx", "qvx_container/project_29.qvx",
                             "qvx_container/project_9.qvx"}) {
        const QString path = QDir::cleanPath(QStringLiteral(QV_TEST_DATA "/../../fuzz/corpus/") +
                                             QString::fromLatin1(name));
        // Each file gets a fresh application, so a chart left from the file before cannot satisfy
        // the checks.
        XPtr<CQuorvinReaderApp> app(new CQuorvinReaderApp(QLocale::c(), Program()));
        app->SetCreatesWindows(false);
        app->SetMessageFunction(&Record);
        Messages().clear();
        ASSERT_TRUE(app->InitInstance({QStringLiteral("reader"), path}))
            << name << ": " << app->GetStartError().toStdString();
        EXPECT_NE(app->GetOpenChart(), nullptr) << name;
        EXPECT_TRUE(Messages().isEmpty()) << name;
        app->ExitInstance();
    }
}

TEST_F(ReaderAppTest, TheMainWindowShowsTheOpenedChartAndKeepsItThroughABadFile)
{
    qvtest::EnsureReaderStarted();
    const QString sample = qvtest::SampleChartPath();
    const QString copy = m_dir.filePath("copy.qvml");
    // The same content under a second path: the two documents can be told apart only by path and
    // by object, which is what the checks below compare.
    QFile::copy(sample, copy);
    const QString broken = m_dir.filePath("broken.qvml");
    WriteFile(broken, "not a chart");

    XPtr<CQuorvinReaderApp> app(new CQuorvinReaderApp(QLocale::c(), Program()));
    // Windows are not switched off here, unlike in the tests above, so InitInstance builds the
    // main frame and a view.
    app->SetMessageFunction(&Record);
    Messages().clear();
    ASSERT_TRUE(app->InitInstance({QStringLiteral("reader"), sample}))
        << app->GetStartError().toStdString();
    ASSERT_NE(app->GetMainFrame(), nullptr);
    CQVView* view = app->GetActiveChartView();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->GetChart(), nullptr);
    EXPECT_EQ(view->GetChartObject(), app->GetOpenChart());
    EXPECT_EQ(app->GetMainFrame()->GetActiveDocumentPath(), sample);

    // A failed open must leave the application and the view on the same chart as before, with one
    // message as its only trace.
    EXPECT_FALSE(app->OpenDocumentFile(broken));
    EXPECT_EQ(view->GetChartObject(), app->GetOpenChart());
    EXPECT_EQ(app->GetOpenPath(), sample);
    EXPECT_EQ(Messages().size(), 1);

    // Another chart opens in a window of its own; the first one stays as it was.
    XChart* const first = app->GetOpenChart();
    ASSERT_TRUE(app->OpenDocumentFile(copy));
    EXPECT_EQ(view->GetChartObject(), first);
    ASSERT_NE(app->GetActiveChartView(), nullptr);
    EXPECT_EQ(app->GetActiveChartView()->GetChartObject(), app->GetOpenChart());
    EXPECT_NE(app->GetOpenChart(), first);
    EXPECT_EQ(app->GetMainFrame()->GetActiveDocumentPath(), copy);
    app->ExitInstance();
}

TEST_F(ReaderAppTest, TheOpenedChartZoomsAndPansInTheWindow)
{
    qvtest::EnsureReaderStarted();
    XPtr<CQuorvinReaderApp> app(new CQuorvinReaderApp(QLocale::c(), Program()));
    app->SetMessageFunction(&Record);
    ASSERT_TRUE(app->InitInstance({QStringLiteral("reader"), qvtest::SampleChartPath()}))
        << app->GetStartError().toStdString();
    CQVRMainFrame* frame = app->GetMainFrame();
    ASSERT_NE(frame, nullptr);
    // The size is fixed and the pending events are run so that the viewport has its final size
    // before ZoomToFit measures it.
    frame->resize(1000, 700);
    frame->show();
    QApplication::processEvents();
    CQVView* view = app->GetActiveChartView();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->GetChart(), nullptr);

    // Fitted, the whole chart shows.
    view->ZoomToFit();
    QApplication::processEvents();
    CQVBoxList all;
    view->GetChart()->CollectBoxes(all, false);
    qsizetype boxes = 0;
    for (const CQVBox* box : all) {
        // Leaves out the same boxes as VisibleBoxes does, so that the two counts can be equal.
        boxes += box->IsCoBox() || box->IsHidden() ? 0 : 1;
    }
    const QSet<const CQVBox*> fitted = VisibleBoxes(*view);
    EXPECT_EQ(fitted.size(), boxes);

    // Two notches in: larger boxes, fewer of them in the window.
    const double fitZoom = view->GetZoomFactor();
    ZoomInWithTheWheel(*view);
    ZoomInWithTheWheel(*view);
    QApplication::processEvents();
    EXPECT_GT(view->GetZoomFactor(), fitZoom);
    const QSet<const CQVBox*> zoomed = VisibleBoxes(*view);
    EXPECT_FALSE(zoomed.isEmpty());
    EXPECT_LT(zoomed.size(), fitted.size());

    // A page along the horizontal bar, towards the side with room: boxes not shown come in.
    QScrollBar* bar = view->horizontalScrollBar();
    // Zooming in must have given the bar some range; without it the page key below could not move
    // anything.
    ASSERT_GT(bar->maximum(), bar->minimum());
    const int before = bar->value();
    // Goes up only if the bar already stands at its end, so the value changes wherever the zoom
    // left it.
    QKeyEvent page(QEvent::KeyPress, before < bar->maximum() ? Qt::Key_PageDown : Qt::Key_PageUp,
                   Qt::NoModifier);
    QApplication::sendEvent(bar, &page);
    QApplication::processEvents();
    EXPECT_NE(bar->value(), before);
    const QSet<const CQVBox*> panned = VisibleBoxes(*view);
    // Looks for boxes that are new to the window, since the bare number could stay the same after
    // a pan. subtract() changes its set, hence the copy of the const one.
    EXPECT_FALSE(QSet<const CQVBox*>(panned).subtract(zoomed).isEmpty());
    app->ExitInstance();
}

TEST_F(ReaderAppTest, TheViewsZoomToFindAndFindByPhotoCommandsOpenTheirWindows)
{
    qvtest::EnsureReaderStarted();
    XPtr<CQuorvinReaderApp> app(new CQuorvinReaderApp(QLocale::c(), Program()));
    app->SetMessageFunction(&Record);
    ASSERT_TRUE(app->InitInstance({QStringLiteral("reader"), qvtest::SampleChartPath()}))
        << app->GetStartError().toStdString();
    CQVRMainFrame* frame = app->GetMainFrame();
    ASSERT_NE(frame, nullptr);
    frame->resize(1000, 700);
    frame->show();
    QApplication::processEvents();
    CQVView* view = app->GetActiveChartView();
    ASSERT_NE(view, nullptr);
    // Finds an action by its object name, for example "command32782". The check in here is an
    // EXPECT because an ASSERT cannot be used in a function that returns a value; the callers
    // assert on the result before they use it.
    auto command = [view](int id) {
        auto* action = view->findChild<QAction*>(QStringLiteral("command%1").arg(id));
        EXPECT_NE(action, nullptr) << id;
        return action;
    };

    // Zoom To: the dialog's 200 % preset, then OK, zooms the chart to twice its size.
    QAction* zoomTo = command(32782);
    ASSERT_NE(zoomTo, nullptr);
    EXPECT_TRUE(zoomTo->isEnabled());
    // Queued before the command is triggered, because trigger() does not return until the modal
    // dialog is closed. The timer fires in the dialog's own event loop.
    QTimer::singleShot(0, [] {
        auto* dialog = dynamic_cast<CScaleDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        for (int i = 0; i < CScaleDialog::kPresetCount; ++i) {
            // The preset is found by its value and not by its position, and a position without a
            // button is skipped.
            if (CScaleRadio* preset = dialog->Preset(i); preset && preset->m_value == 200) {
                preset->click();
            }
        }
        dialog->accept();
    });
    zoomTo->trigger();
    QApplication::processEvents();
    EXPECT_NEAR(view->GetZoomFactor(), 2.0, 1e-6);

    // Find opens the Find window.
    QAction* find = command(32787);
    ASSERT_NE(find, nullptr);
    EXPECT_TRUE(find->isEnabled());
    // No answer is queued for this window, so the command has to return while the window stays
    // open. It is then recognised by its title among the visible top-level windows.
    find->trigger();
    QApplication::processEvents();
    bool findShown = false;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        findShown = findShown || (window->isVisible() && window->windowTitle() == "Find");
    }
    EXPECT_TRUE(findShown);

    // Find By Photo shows its side panel.
    QAction* byPhoto = command(32891);
    ASSERT_NE(byPhoto, nullptr);
    EXPECT_TRUE(byPhoto->isEnabled());
    byPhoto->trigger();
    QApplication::processEvents();
    ASSERT_NE(frame->GetPaletteManager(), nullptr);
    EXPECT_TRUE(frame->GetPaletteManager()->IsPaletteVisible(CQVPalette::kFindByPhoto, false));
    app->ExitInstance();
}

namespace {

// The sample with a definition read after another of its id (left out) and one without a name,
// each on a line of its own; the lines of the two.
struct SRemarkChart {
    // Empty when the sample cannot be read or lacks the place to insert at. The tests assert on
    // this first, because the line numbers mean nothing then.
    QByteArray bytes;
    int takenIdLine = 0;
    int namelessLine = 0;
};

SRemarkChart ChartWithRemarks()
{
    QFile file(qvtest::SampleChartPath());
    SRemarkChart chart;
    if (!file.open(QIODevice::ReadOnly)) {
        return chart;
    }
    chart.bytes = file.readAll();
    // The closing quote is part of the search, so an id that merely begins with FieldDef_3, such
    // as FieldDef_30, is not matched.
    const qsizetype at = chart.bytes.indexOf("<qvml:fieldDef id=\"FieldDef_3\"");
    if (at < 0) {
        chart.bytes.clear();
        return chart;
    }
    const int line = static_cast<int>(chart.bytes.left(at).count('\n')) + 1;
    chart.bytes.insert(at,
                       "<qvml:fieldDef id=\"FieldDef_3a\" uid=\"3\" valueInfoRef=\"TextInfo_3\">"
                       "Copy</qvml:fieldDef>\n  "
                       "<qvml:fieldDef id=\"FieldDef_9\" uid=\"9\" valueInfoRef=\"TextInfo_3\">"
                       "</qvml:fieldDef>\n  ");
    chart.takenIdLine = line;
    chart.namelessLine = line + 1;
    return chart;
}

QString LineOf(const QString& path, int line, const char* text)
{
    // All three values go into one arg() call, which fills the places in a single pass, so a
    // percent sign in the path or the text is not taken for another place.
    return QStringLiteral("%1:%2: %3").arg(path, QString::number(line), QLatin1String(text));
}

// Compared as part of a whole line, so it must match the reader's wording to the letter. The other
// remark is checked only by its beginning.
constexpr char kNameless[] = "Your data contains a field without a name. All fields must be named.";

// A user's click on a button of the modal dialog that shows while a read runs.
void ClickWhenShown(const std::function<void(QWidget*)>& click)
{
    // The function is captured by copy: the caller's temporary is gone by the time the timer
    // fires. It fires once, and if no modal dialog is up at that moment nothing is called, which
    // the callers notice because their variable was not set.
    QTimer::singleShot(0, [click] {
        if (QWidget* dialog = QApplication::activeModalWidget()) {
            click(dialog);
        }
    });
}

}  // namespace

TEST_F(ReaderAppTest, TheCommandLinesFileTellsItsRemarksOnStderrWithItsNameAndLine)
{
    const SRemarkChart chart = ChartWithRemarks();
    ASSERT_FALSE(chart.bytes.isEmpty());
    const QString path = m_dir.filePath("remarks.qvml");
    WriteFile(path, chart.bytes);

    XPtr<CQuorvinReaderApp> app(new CQuorvinReaderApp(QLocale::c(), Program()));
    app->SetCreatesWindows(false);
    app->SetMessageFunction(&Record);
    Messages().clear();
    testing::internal::CaptureStderr();
    const bool opened = app->InitInstance({QStringLiteral("reader"), path});
    // Ends the capture before the assertion below can leave the test, as a capture left running
    // would swallow the output of later tests.
    const QString told = QString::fromStdString(testing::internal::GetCapturedStderr());
    ASSERT_TRUE(opened) << app->GetStartError().toStdString();
    // The chart opens whole but for the definition that was left out.
    EXPECT_EQ(app->GetOpenPath(), path);
    EXPECT_TRUE(Messages().isEmpty());
    // Only the remarks about the file count: Qt may say something of its own on stderr when
    // this test runs first.
    const QStringList lines =
        told.split(QLatin1Char('\n'), Qt::SkipEmptyParts)
            .filter(QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(path) +
                                       QStringLiteral(":")));
    // Exactly two, so neither remark may be repeated and nothing else may be said about the file.
    ASSERT_EQ(lines.size(), 2) << told.toStdString();
    EXPECT_TRUE(lines.contains(LineOf(path, chart.namelessLine, kNameless))) << told.toStdString();
    EXPECT_TRUE(
        lines.filter(LineOf(path, chart.takenIdLine, "The field definition \"Copy\"")).size() == 1)
        << told.toStdString();
    app->ExitInstance();

    // A file the reader cannot take for a chart says so, with its name, in its one message.
    const QString cut = m_dir.filePath("cut.qvml");
    // Breaks off inside a tag, so there is no complete document to take remarks from, and the
    // start has to fail.
    WriteFile(cut,
              "<?xml version=\"1.0\"?>\n<qvml:chart xmlns:qvml=\"urn:yarrowmede:qvml\">\n"
              "<qvml:people><qvml:person id=\"p1\"");
    XPtr<CQuorvinReaderApp> bad(new CQuorvinReaderApp(QLocale::c(), Program()));
    bad->SetCreatesWindows(false);
    bad->SetMessageFunction(&Record);
    Messages().clear();
    EXPECT_FALSE(bad->InitInstance({QStringLiteral("reader"), cut}));
    ASSERT_EQ(Messages().size(), 1);
    EXPECT_TRUE(Messages()[0].contains(QStringLiteral("This file is not Quorvin file")))
        << Messages()[0].toStdString();
    EXPECT_TRUE(Messages()[0].contains(cut)) << Messages()[0].toStdString();
    bad->ExitInstance();
}

TEST_F(ReaderAppTest, InTheWindowARunningReadShowsItsProgressAndItsRemarksInOneDialog)
{
    qvtest::EnsureReaderStarted();
    const SRemarkChart chart = ChartWithRemarks();
    ASSERT_FALSE(chart.bytes.isEmpty());
    const QString path = m_dir.filePath("remarks.qvml");
    WriteFile(path, chart.bytes);
    XPtr<CQuorvinReaderApp> app(new CQuorvinReaderApp(QLocale::c(), Program()));
    app->SetMessageFunction(&Record);
    // Started without a file, so the window is there but empty, and the read below is the first
    // one.
    ASSERT_TRUE(app->InitInstance({QStringLiteral("reader")}));
    CQVRMainFrame* frame = app->GetMainFrame();
    ASSERT_NE(frame, nullptr);

    // A read that takes longer than the delay (none here) shows its progress while it runs.
    app->SetReadProgressDelay(0);
    QString progressLabel;
    // Only reads the label and leaves the dialog alone, so the read goes on to its end.
    // progressLabel is captured by reference and is filled while OpenDocumentFile is still
    // running.
    ClickWhenShown([&progressLabel](QWidget* dialog) {
        if (auto* progress = qobject_cast<QProgressDialog*>(dialog)) {
            progressLabel = progress->labelText();
        }
    });
    Messages().clear();
    ASSERT_TRUE(app->OpenDocumentFile(path)) << app->GetStartError().toStdString();
    EXPECT_TRUE(progressLabel.contains(QStringLiteral("remarks.qvml")))
        << progressLabel.toStdString();
    // Gone once the read has ended.
    EXPECT_TRUE(frame->findChildren<QProgressDialog*>().isEmpty());

    // The remarks come in one dialog over the window, once the chart is open.
    QApplication::processEvents();
    const QList<QMessageBox*> boxes = frame->findChildren<QMessageBox*>();
    ASSERT_EQ(boxes.size(), 1);
    QMessageBox* box = boxes.front();
    EXPECT_TRUE(box->isVisible());
    EXPECT_TRUE(box->text().contains(QStringLiteral("remarks.qvml")));
    const QStringList listed = box->informativeText().split(QLatin1Char('\n'));
    // One remark to a line, two in all. They belong in this box alone, so the message list must
    // stay empty.
    EXPECT_EQ(listed.size(), 2) << box->informativeText().toStdString();
    EXPECT_TRUE(listed.contains(LineOf(path, chart.namelessLine, kNameless)));
    EXPECT_TRUE(Messages().isEmpty());
    // The box may delete itself when it is closed. The guarded pointer turns null then, while box
    // must not be used after the click.
    const QPointer<QMessageBox> shown(box);
    QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(shown.isNull() || !shown->isVisible());
    app->ExitInstance();
}

TEST_F(ReaderAppTest, CancellingARunningReadKeepsTheOpenChartAndOpensNothing)
{
    qvtest::EnsureReaderStarted();
    const QString sample = qvtest::SampleChartPath();
    const QString copy = m_dir.filePath("copy.qvml");
    ASSERT_TRUE(QFile::copy(sample, copy));
    XPtr<CQuorvinReaderApp> app(new CQuorvinReaderApp(QLocale::c(), Program()));
    app->SetMessageFunction(&Record);
    ASSERT_TRUE(app->InitInstance({QStringLiteral("reader"), sample}))
        << app->GetStartError().toStdString();
    // Kept to compare by identity: after the cancel the very same objects must be open, not a
    // fresh read of the same file.
    CProject* const open = app->GetOpenProject();
    XChart* const chart = app->GetOpenChart();
    CQVView* view = app->GetActiveChartView();
    ASSERT_NE(view, nullptr);

    app->SetReadProgressDelay(0);
    bool clicked = false;
    ClickWhenShown([&clicked](QWidget* dialog) {
        auto* progress = qobject_cast<QProgressDialog*>(dialog);
        // A standard progress dialog has one push button, its cancel button, so the first one
        // found is the right one.
        auto* cancel = progress ? progress->findChild<QPushButton*>() : nullptr;
        if (cancel) {
            QTest::mouseClick(cancel, Qt::LeftButton);
            clicked = true;
        }
    });
    Messages().clear();
    EXPECT_FALSE(app->OpenDocumentFile(copy));
    // Shows that the progress dialog really came up; otherwise the false result could have had
    // another cause.
    EXPECT_TRUE(clicked);
    // The user asked for it: no message, and what was open stays open and shown.
    EXPECT_TRUE(Messages().isEmpty());
    EXPECT_EQ(app->GetOpenProject(), open);
    EXPECT_EQ(app->GetOpenChart(), chart);
    EXPECT_EQ(app->GetOpenPath(), sample);
    EXPECT_EQ(view->GetChartObject(), chart);
    EXPECT_EQ(app->GetMainFrame()->GetActiveDocumentPath(), sample);
    EXPECT_TRUE(app->GetMainFrame()->findChildren<QProgressDialog*>().isEmpty());
    EXPECT_TRUE(app->GetMainFrame()->findChildren<QMessageBox*>().isEmpty());
    app->ExitInstance();
}

TEST_F(ReaderAppTest, TheOpenCommandAsksForAChartAndOpensIt)
{
    qvtest::EnsureReaderStarted();
    const QString copy = m_dir.filePath("picked.qvml");
    ASSERT_TRUE(QFile::copy(qvtest::SampleChartPath(), copy));

    XPtr<CQuorvinReaderApp> app(new CQuorvinReaderApp(QLocale::c(), Program()));
    app->SetMessageFunction(&Record);
    ASSERT_TRUE(app->InitInstance({QStringLiteral("reader")}));
    CQVRMainFrame* frame = app->GetMainFrame();
    ASSERT_NE(frame, nullptr);

    // Cancel opens nothing; choosing a chart opens it in a window. The dialog is answered once
    // it shows: the command lets waiting events run first.
    for (const bool choose : {false, true}) {
        int tries = 0;
        // Asks again every 10 ms, up to 500 times or about five seconds, until the dialog is up.
        // The function re-queues itself through a reference to the local variable, and tries is a
        // local too, so no timer may still be waiting when this pass of the loop ends. RunCommand
        // keeps the pass alive while the dialog is open.
        std::function<void()> answer = [&answer, &tries, choose, copy] {
            auto* dialog = dynamic_cast<CQVFileDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr) {
                if (++tries < 500) {
                    QTimer::singleShot(10, answer);
                }
                return;
            }
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Open"));
            if (choose) {
                dialog->selectFile(copy);
                dialog->accept();
            } else {
                dialog->reject();
            }
        };
        QTimer::singleShot(0, answer);
        // True for a cancelled dialog as well: the result tells that the command was handled, not
        // that a chart was opened.
        EXPECT_TRUE(frame->RunCommand(57601));
        EXPECT_EQ(frame->GetActiveDocumentPath(), choose ? copy : QString());
    }
    app->ExitInstance();
}
