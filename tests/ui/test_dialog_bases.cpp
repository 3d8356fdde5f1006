/*
 * Checks the help system and the dialog bases that use it: F1 and What's This in dialogs, the
 * choice of a page for a context, the limits of the help window and the stored place of a dialog.
 * The fixture writes a small help folder and a settings file into a temporary directory, points
 * the program at them and puts a recorder in place of the desktop's opener. Most help tests then
 * trigger a request and compare the file name given by ShownHelpPage. Help root, opener and help
 * window are program-wide, so the fixture resets them after each test.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QUrl>
#include <QWhatsThis>

#include "app/AppProfile.h"
#include "app/ChartAppImpl.h"
#include "core/XPtr.h"
#include "platform/settings/RegistryStore.h"
#include "ui/CAboutDlg.h"
#include "ui/dialogs/CExtHelpPropertySheet.h"
#include "ui/dialogs/CHelpDlg.h"
#include "ui/dialogs/CHelpWindow.h"
#include "ui/dialogs/CQVDialog.h"
#include "ui/dialogs/ProgramHelp.h"
#include "ui/dialogs/WindowPlacement.h"
#include "util/UserFolders.h"

namespace {

void EnsureDialogBasesApp()
{
    // A second QApplication in one process is not allowed, so one that already exists is used.
    if (QApplication::instance()) {
        return;
    }
    // QApplication keeps references to argc and argv, which must live as long as it does; hence
    // the statics. The application itself is never deleted.
    static int argc = 1;
    static char name[] = "qv-dialog-base-tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
}

QStringList g_openedAddresses;
bool RecordDesktopOpen(const QUrl& url)
{
    // Takes the place of the desktop's opener, so no browser or mail program starts. Returning
    // true reports the address as opened.
    g_openedAddresses.append(url.toString());
    return true;
}

void WriteHelpFile(const QDir& dir, const QString& name, const QByteArray& text)
{
    QFile file(dir.filePath(name));
    // The fatal check is possible here because the function returns void; the fixture's
    // constructor can't use one itself. The file is flushed and closed when it goes out of scope.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

QByteArray HelpPage(const char* title, const char* body = "")
{
    // The title is repeated in the body so that a test can find it in the window's plain text.
    return QByteArray("<html><head><title>") + title + "</title></head><body><h1>" + title +
           "</h1>" + body + "</body></html>";
}

// The help folder of a test: contexts 2 and 91 have pages; 7 names a page outside the folder and
// 8 a page that is not there.
class DialogBasesTest : public ::testing::Test {
protected:
    DialogBasesTest()
    {
        EnsureDialogBasesApp();
        // Set before a dialog is made, so placements are read from and written to the temporary
        // file.
        qvplatform::SetSettingsFilePath(m_dir.filePath("settings.ini"));
        QDir root(m_dir.path());
        root.mkpath("help/en/pages");
        const QDir en(root.filePath("help/en"));
        // From help/en, "../../secret.html" leads to the secret.html written below in the root.
        // That file exists, so a refusal comes from its location and not from its absence.
        WriteHelpFile(en, "topics.map",
                      "# test map\ndefault=start.html\n2=two.html\n91=about.html\n"
                      "7=../../secret.html\n8=missing.html\nnonsense line\n");
        WriteHelpFile(en, "index.html", HelpPage("Index"));
        WriteHelpFile(en, "start.html", HelpPage("Start"));
        WriteHelpFile(en, "two.html",
                      HelpPage("Two",
                               "<a href=\"pages/inner.html\">inner</a>"
                               "<a href=\"../../secret.html\">secret</a>"));
        WriteHelpFile(en, "about.html", HelpPage("About"));
        WriteHelpFile(QDir(en.filePath("pages")), "inner.html", HelpPage("Inner"));
        WriteHelpFile(root, "secret.html", HelpPage("Secret"));
        ywx::SetProgramHelpRoot(root.filePath("help"));
        ywx::SetDesktopOpener(&RecordDesktopOpen);
        g_openedAddresses.clear();
    }
    ~DialogBasesTest() override
    {
        // Runs while m_dir still exists: the help window closes before the directory with its
        // pages is removed.
        ywx::CloseProgramHelp();
        ywx::SetProgramHelpRoot(QString());
        ywx::SetDesktopOpener(nullptr);
    }

    // The file name the help window shows, or empty when no help window is open.
    static QString ShownHelpPage()
    {
        ywx::CHelpWindow* window = ywx::ProgramHelpWindow();
        return window ? QFileInfo(window->source().toLocalFile()).fileName() : QString();
    }

    static void Activate(QWidget& window)
    {
        window.show();
        window.activateWindow();
        // A failure here ends Activate but not the calling test, which goes on with its own
        // checks.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    QTemporaryDir m_dir;
};

class CContextDlg final : public ywx::CHelpDlg {
public:
    explicit CContextDlg(int context) : m_context(context) {}
    int GetHelpContextId() const override { return m_context; }
    int initCalls = 0;

protected:
    void OnInitControls() override
    {
        // Counted so that the F1 test can tell that the controls were set up exactly once. The
        // line edit belongs to the dialog, which deletes it.
        ++initCalls;
        new QLineEdit(this);
    }

private:
    int m_context;
};

}  // namespace

TEST_F(DialogBasesTest, F1OpensTheTopicOfTheDialogsContext)
{
    const struct {
        int context;
        const char* page;
    } cases[] = {
        {-1, "two.html"},                          // no context: context 2
        {91, "about.html"}, {4711, "index.html"},  // no page for the context
        {7, "index.html"},                         // a page outside the help folder is no page
        {8, "index.html"},                         // a page that is not there
    };
    for (const auto& c : cases) {
        // Closing the window in each round keeps a page from the round before from passing for the
        // new answer.
        ywx::CloseProgramHelp();
        CContextDlg dialog(c.context);
        Activate(dialog);
        QTest::keyClick(&dialog, Qt::Key_F1);
        EXPECT_EQ(ShownHelpPage(), QString::fromLatin1(c.page)) << c.context;
        ASSERT_NE(ywx::ProgramHelpWindow(), nullptr);
        EXPECT_TRUE(ywx::ProgramHelpWindow()->isMaximized());
        EXPECT_EQ(dialog.initCalls, 1);
    }

    // A help property sheet answers F1 the same way.
    ywx::CloseProgramHelp();
    // The last argument, 91, is the context that the sheet asks help for.
    ywx::CExtHelpPropertySheet sheet(QStringLiteral("Help"), nullptr, 0, true, QString(), 91);
    Activate(sheet);
    QTest::keyClick(&sheet, Qt::Key_F1);
    EXPECT_EQ(ShownHelpPage(), QStringLiteral("about.html"));

    // The caption's "?" asks for What's This; the topic opens in its place.
    ywx::CloseProgramHelp();
    CContextDlg dialog(91);
    Activate(dialog);
    QWhatsThis::enterWhatsThisMode();
    // The dialog answers the request by opening its topic and leaves What's This mode at once, so
    // the user is not left with the question mark pointer.
    EXPECT_FALSE(QWhatsThis::inWhatsThisMode());
    EXPECT_EQ(ShownHelpPage(), QStringLiteral("about.html"));
}

TEST_F(DialogBasesTest, TheAboutBoxOpensItsTopicAndAsksForTheCaptionHelpButton)
{
    ywx::CAboutDlg about(QStringLiteral("en"), m_dir.path());
    EXPECT_EQ(about.GetHelpContextId(), 91);
    // Qt shows the "?" button in the caption on request of this flag, where the platform supports
    // it.
    EXPECT_TRUE(about.windowFlags().testFlag(Qt::WindowContextHelpButtonHint));
    EXPECT_TRUE(about.PlacementKey().isEmpty());
    Activate(about);
    QTest::keyClick(&about, Qt::Key_F1);
    EXPECT_EQ(ShownHelpPage(), QStringLiteral("about.html"));
}

TEST_F(DialogBasesTest, HelpModesAndMissingHelpShowNothingOrTheRightPage)
{
    // The index mode ignores the context: 91 has its own page, yet index.html opens. The default
    // topic mode likewise takes start.html, from the map's "default" line.
    EXPECT_TRUE(ywx::ShowProgramHelp(91, ywx::kHelpShowIndex));
    EXPECT_EQ(ShownHelpPage(), QStringLiteral("index.html"));
    EXPECT_TRUE(ywx::ShowProgramHelp(91, ywx::kHelpShowDefaultTopic));
    EXPECT_EQ(ShownHelpPage(), QStringLiteral("start.html"));

    ywx::CloseProgramHelp();
    // An unknown mode is refused before a window is made, which the null check below confirms.
    EXPECT_FALSE(ywx::ShowProgramHelp(91, 3));
    EXPECT_FALSE(ywx::ShowProgramHelp(91, -1));
    EXPECT_EQ(ywx::ProgramHelpWindow(), nullptr);

    // No help folder: nothing shows, nothing is said.
    ywx::SetProgramHelpRoot(m_dir.filePath("nowhere"));
    EXPECT_FALSE(ywx::ShowProgramHelp(91, ywx::kHelpShowContext));
    EXPECT_EQ(ywx::ProgramHelpWindow(), nullptr);

    // A language without its own folder reads the English one.
    ywx::CHelpFiles files;
    // There is no help/de folder, so Locate falls back to help/en and still reports success. It
    // fails when the root itself is not there.
    ASSERT_TRUE(ywx::CHelpFiles::Locate(m_dir.filePath("help"), QStringLiteral("de"), files));
    EXPECT_TRUE(files.Folder().endsWith(QStringLiteral("/help/en")));
    EXPECT_FALSE(ywx::CHelpFiles::Locate(m_dir.filePath("nowhere"), QStringLiteral("en"), files));
}

TEST_F(DialogBasesTest, TheHelpWindowLoadsOnlyItsFolderAndSendsWebLinksOut)
{
    ASSERT_TRUE(ywx::ShowProgramHelp(2, ywx::kHelpShowContext));
    ywx::CHelpWindow* window = ywx::ProgramHelpWindow();
    ASSERT_NE(window, nullptr);

    // The signal is emitted as a click would do it. The link resolves against the page in help/en
    // and so leaves the folder; the window stays on two.html.
    emit window->anchorClicked(QUrl(QStringLiteral("../../secret.html")));
    EXPECT_EQ(ShownHelpPage(), QStringLiteral("two.html"));
    emit window->anchorClicked(QUrl::fromLocalFile(m_dir.filePath("secret.html")));
    EXPECT_EQ(ShownHelpPage(), QStringLiteral("two.html"));
    // ftp is neither shown nor passed to the desktop. The exact list compared below holds the
    // https and mailto addresses alone.
    emit window->anchorClicked(QUrl(QStringLiteral("ftp://example.com/x")));
    EXPECT_EQ(ShownHelpPage(), QStringLiteral("two.html"));
    // Asks the window for the page directly, since a document can load resources without a click.
    // An invalid QVariant means that nothing was loaded.
    EXPECT_FALSE(window
                     ->loadResource(QTextDocument::HtmlResource,
                                    QUrl::fromLocalFile(m_dir.filePath("secret.html")))
                     .isValid());

    emit window->anchorClicked(QUrl(QStringLiteral("https://example.com/help")));
    emit window->anchorClicked(QUrl(QStringLiteral("mailto:help@example.com")));
    EXPECT_EQ(g_openedAddresses, (QStringList{QStringLiteral("https://example.com/help"),
                                              QStringLiteral("mailto:help@example.com")}));

    // A subfolder of the help folder is still inside it, so this relative link loads.
    emit window->anchorClicked(QUrl(QStringLiteral("pages/inner.html")));
    EXPECT_EQ(ShownHelpPage(), QStringLiteral("inner.html"));
    EXPECT_TRUE(window->toPlainText().contains(QStringLiteral("Inner")));
}

TEST_F(DialogBasesTest, TheMapSkipsWhatIsNoEntry)
{
    QHash<int, QString> pages;
    QString defaultPage;
    // One numbered entry survives: spaces and the carriage return around "5 = five.html" are
    // trimmed. A comment, a missing key, a missing page, the key "x" and the key "12a", which is
    // not wholly a number, give no entry. "default" goes to its own variable.
    ywx::CHelpFiles::ParseMap("# c\n 5 = five.html \r\n=x\n6=\nx=y\ndefault=d.html\n12a=z\n", pages,
                              defaultPage);
    EXPECT_EQ(pages.size(), 1);
    EXPECT_EQ(pages.value(5), QStringLiteral("five.html"));
    EXPECT_EQ(defaultPage, QStringLiteral("d.html"));
}

TEST_F(DialogBasesTest, AKeyedDialogReopensWhereItWasClosed)
{
    const QString section = QString::fromLatin1(ywx::kResizableDialogs);
    const QRect place(120, 90, 330, 210);
    {
        ywx::CQVDialog dialog(nullptr, QStringLiteral("PrintLinksDlg"));
        EXPECT_TRUE(dialog.ShowsContextHelp());
        dialog.setGeometry(40, 40, 200, 100);
        Activate(dialog);
        dialog.setGeometry(place);
        // Escape closes the dialog, and closing stores the geometry set just before, not the one
        // it opened with.
        QTest::keyClick(&dialog, Qt::Key_Escape);
        EXPECT_FALSE(dialog.isVisible());
    }
    const QString kept = ywx::AppProfile::GetString(section, QStringLiteral("PrintLinksDlg"));
    // The first four numbers are left, top, right and bottom: 120 + 330 = 450 and 90 + 210 = 300.
    // Right and bottom lie one past the last pixel, unlike QRect::right(), which would give 449.
    EXPECT_EQ(kept, QStringLiteral("120,90,450,300,1,0"));

    ywx::CQVDialog again(nullptr, QStringLiteral("PrintLinksDlg"));
    again.setGeometry(10, 10, 100, 80);
    // Showing the dialog applies the stored place over the geometry set a line earlier.
    again.show();
    EXPECT_EQ(again.geometry(), place);
    again.reject();

    // Without a key nothing is kept.
    const auto settingsText = [this] {
        QFile file(m_dir.filePath("settings.ini"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray before = settingsText();
    ywx::CQVDialog plain;
    EXPECT_FALSE(plain.ShowsContextHelp());
    plain.show();
    // Moved by 5 pixels from the stored place, so that a write by mistake would change the file's
    // text.
    plain.setGeometry(place.translated(5, 5));
    plain.reject();
    EXPECT_EQ(settingsText(), before);
}

TEST_F(DialogBasesTest, AMalformedPlacementLeavesTheDialogsOwnPlace)
{
    const QString section = QString::fromLatin1(ywx::kResizableDialogs);
    // In order: five fields, letters instead of numbers, a right and bottom smaller than left and
    // top, a place far off the screen, seven fields, and an empty text. The fourth is well formed,
    // 300 by 200 in size, and is refused for its position.
    const char* texts[] = {"1,2,3,4,1",           "a,b,c,d,e,f",
                           "100,100,50,50,1,0",   "90000,90000,90300,90200,1,0",
                           "10,10,300,200,1,0,7", ""};
    for (const char* text : texts) {
        // Written anew in each round, so whatever the dialog before may have stored under this key
        // is replaced.
        ywx::AppProfile::WriteString(section, QStringLiteral("Odd"), QString::fromLatin1(text));
        ywx::CQVDialog dialog(nullptr, QStringLiteral("Odd"));
        dialog.setGeometry(30, 40, 210, 120);
        dialog.show();
        EXPECT_EQ(dialog.geometry(), QRect(30, 40, 210, 120)) << text;
        dialog.hide();
    }
}

TEST_F(DialogBasesTest, TheApplicationsHelpServiceOpensTheContextsTopic)
{
    ywx::XPtr<ywx::CChartAppImpl> app(new ywx::CChartAppImpl(QLocale::c(), m_dir.path()));
    app->ShowHelpTopic(91);
    EXPECT_EQ(ShownHelpPage(), QStringLiteral("about.html"));
    // The open window moves on from about.html; a context without a page gives the index, as it
    // does for a dialog.
    app->ShowHelpTopic(4711);
    EXPECT_EQ(ShownHelpPage(), QStringLiteral("index.html"));
}

TEST_F(DialogBasesTest, TheHelpBesideTheProgramHasEveryPageItsMapNames)
{
    // An empty root gives up the fixture's folder and returns to the help that lies beside the
    // program, so the checks below read the real pages.
    ywx::SetProgramHelpRoot(QString());
    const QString root = ywx::GetProgramHelpRoot();
    ASSERT_TRUE(root.endsWith(QStringLiteral("/help")));
    ywx::CHelpFiles files;
    ASSERT_TRUE(ywx::CHelpFiles::Locate(root, QStringLiteral("en"), files));
    EXPECT_TRUE(files.FileForMode(0, ywx::kHelpShowIndex).endsWith(QStringLiteral("/index.html")));
    // A missing page falls back to the index, so an answer other than index.html shows that the
    // default topic, and below it context 91, has a page of its own.
    EXPECT_FALSE(
        files.FileForMode(0, ywx::kHelpShowDefaultTopic).endsWith(QStringLiteral("/index.html")));
    EXPECT_FALSE(
        files.FileForMode(91, ywx::kHelpShowContext).endsWith(QStringLiteral("/index.html")));

    QFile map(QDir(files.Folder()).filePath(QString::fromLatin1(ywx::CHelpFiles::kMapFileName)));
    ASSERT_TRUE(map.open(QIODevice::ReadOnly));
    QHash<int, QString> pages;
    QString defaultPage;
    ywx::CHelpFiles::ParseMap(map.readAll(), pages, defaultPage);
    // Dialogs without a context rely on this entry.
    EXPECT_TRUE(pages.contains(ywx::kDefaultHelpContext));
    for (auto it = pages.cbegin(); it != pages.cend(); ++it) {
        // PageFile answers with an empty path for a page it can't use, and the message then names
        // the context whose entry is at fault.
        EXPECT_FALSE(files.PageFile(it.value()).isEmpty()) << it.key();
    }
}
