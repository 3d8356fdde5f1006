// The Welcome panel in the main frame, its "Sample Charts" dialog and the start-up splash.
#include <QApplication>
#include <QFileInfo>
#include <QScreen>
#include <QSplashScreen>
#include <QTest>
#include <QTimer>

#include "WelcomeFixture.h"
#include "panels/common/CQVPalette.h"
#include "ui/CQVRMainFrame.h"
#include "ui/PaletteCreators.h"
#include "ui/dialogs/CHelpWindow.h"
#include "ui/dialogs/ProgramHelp.h"
#include "ui/panels/CPaletteManager.h"
#include "ui/welcome/CSplash.h"
#include "ui/welcome/CWelcomeExamplesDlg.h"
#include "ui/welcome/CWelcomeHtmlView.h"
#include "ui/welcome/CWelcomePanel.h"
#include "ui/welcome/WelcomeCallBack.h"

namespace {

using ywx::CWelcomePanel;
using ywx::IAppMiscCallback;

// Adds a small help tree and two page templates to the base fixture. The templates open with
// different words, Hello and Samples, so the text a view shows tells which of them it was built
// from.
class WelcomePanelTest : public qvtest::WelcomeTestBase {
protected:
    WelcomePanelTest()
    {
        QDir root(m_dir.path());
        root.mkpath(QStringLiteral("help/en"));
        // Each line ties a help number to a page. 410 is the number the sample dialog must report,
        // and welcome.html is the page F1 in the panel must reach.
        qvtest::WriteFile(root.filePath(QStringLiteral("help/en/topics.map")),
                          "255=welcome.html\n410=samples.html\n");
        qvtest::WriteFile(root.filePath(QStringLiteral("help/en/index.html")), "<p>Index</p>");
        qvtest::WriteFile(root.filePath(QStringLiteral("help/en/welcome.html")), "<p>W</p>");
        qvtest::WriteFile(root.filePath(QStringLiteral("help/en/samples.html")), "<p>S</p>");
        ywx::SetProgramHelpRoot(root.filePath(QStringLiteral("help")));
        WriteTemplate(QStringLiteral("Welcome.html"),
                      "<p>Hello</p><ul><RECENT_LIST><li>%FileTitleName%</li></RECENT_LIST></ul>"
                      "<EXAMPLE>[%FileTitle%]</EXAMPLE>");
        WriteTemplate(QStringLiteral("WelcomeExamples.html"),
                      "<p>Samples</p><EXAMPLE>[%FileTitle%]</EXAMPLE>");
    }
    ~WelcomePanelTest() override
    {
        // The help window shows a page from this test's own folder, so it is closed before the
        // help root is reset.
        ywx::CloseProgramHelp();
        ywx::SetProgramHelpRoot(QString());
        // One test registers the panel's creator through a free function; clearing the creators
        // keeps that from reaching later tests.
        ywx::ClearPaletteCreators();
    }

    // Returns the bare file name, so the result does not depend on the temporary folder. With no
    // help window open it is an empty string, which makes the comparison fail instead of crashing.
    static QString ShownHelpPage()
    {
        ywx::CHelpWindow* window = ywx::ProgramHelpWindow();
        return window ? QFileInfo(window->source().toLocalFile()).fileName() : QString();
    }
};

TEST_F(WelcomePanelTest, ThePanelShowsItsPageOnceRefreshedAndNamesItsUser)
{
    CWelcomePanel panel(nullptr);
    ASSERT_TRUE(panel.Create(m_app.Get(), nullptr));
    ASSERT_NE(panel.GetView(), nullptr);
    EXPECT_EQ(panel.GetPaletteId(), 107);
    EXPECT_TRUE(panel.IsSelfDeleting());
    EXPECT_EQ(panel.GetDefaultSize(), QSize(400, 280));
    QString caption;
    panel.GetCaption(caption);
    EXPECT_EQ(caption, QStringLiteral("Welcome, Ada"));
    // The name is read again on each call. An empty one leaves the comma and the space standing,
    // while GetCaptionString gives the title with no name at all.
    m_app->userName.clear();
    panel.GetCaption(caption);
    EXPECT_EQ(caption, QStringLiteral("Welcome, "));
    panel.GetCaptionString(caption);
    EXPECT_EQ(caption, QStringLiteral("Welcome"));

    // Blank until the first refresh.
    EXPECT_TRUE(panel.GetView()->toPlainText().isEmpty());
    m_app->window.recent = {QStringLiteral("/c/Plan.qvx")};
    panel.RefreshPage();
    // The list holds the recent chart, set after the panel was created, so it is read at refresh
    // time. The closing [] is the one empty row that the sample block gives when there are no
    // samples.
    EXPECT_EQ(panel.GetView()->toPlainText(), QStringLiteral("Hello\nPlan.qvx\n[]"));

    // F1 in the panel opens its help topic.
    panel.resize(400, 300);
    panel.show();
    panel.activateWindow();
    // Keyboard focus is meaningful only in an active window, so the key is not sent until the
    // panel is one.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));
    panel.GetView()->setFocus();
    // The key goes to the view inside the panel, and the panel's topic must open all the same.
    QTest::keyClick(panel.GetView(), Qt::Key_F1);
    EXPECT_EQ(ShownHelpPage(), QStringLiteral("welcome.html"));
}

TEST_F(WelcomePanelTest, CommandsGoToTheApplicationAndSampleChartsOpensTheDialog)
{
    const QString sample = AddChart(qvtest::WelcomeChartFiles().sample, QStringLiteral("Demo.qvx"));
    CWelcomePanel panel(nullptr);
    ASSERT_TRUE(panel.Create(m_app.Get(), nullptr));
    panel.RefreshPage();

    emit panel.GetView()->anchorClicked(QUrl(QStringLiteral("app:cmdopen")));
    ASSERT_EQ(m_app->events.size(), 1u);
    EXPECT_EQ(m_app->events.front().first, int{IAppMiscCallback::kCmdOpen});

    // "Sample Charts" opens the dialog over the panel; its page lists the same samples and its
    // own commands go straight to the application.
    m_app->events.clear();
    QString dialogPage;
    QString dialogTitle;
    int dialogHelp = 0;
    // Queued before the link is followed, because the emit below does not return until the modal
    // dialog closes. The dialog's own event loop runs this function; the captured locals are still
    // alive then, since the test is waiting inside the emit.
    QTimer::singleShot(0, [&] {
        auto* dialog = dynamic_cast<ywx::CWelcomeExamplesDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialogTitle = dialog->windowTitle();
        dialogHelp = dialog->GetHelpContextId();
        dialogPage = dialog->GetView()->toPlainText();
        // The dialog's view is tied to the application itself and not to the panel's callback, so
        // its commands do not pass through the panel.
        EXPECT_EQ(dialog->GetView()->GetCallback(), m_app.Get());
        emit dialog->GetView()->anchorClicked(
            QUrl(QStringLiteral("app:open?") + QString::fromUtf8(QUrl::toPercentEncoding(sample))));
        // Opening a sample leaves the dialog up. The reject that follows ends the modal loop and
        // lets the emit return.
        EXPECT_TRUE(dialog->isVisible());
        dialog->reject();
    });
    emit panel.GetView()->anchorClicked(QUrl(QStringLiteral("app:cmdsamples")));
    EXPECT_EQ(dialogTitle, QStringLiteral("Sample Charts"));
    EXPECT_EQ(dialogHelp, 410);
    EXPECT_EQ(dialogPage, QStringLiteral("Samples\n[Demo]"));
    // One event, the opening of the sample: the cmdsamples command was handled on the way and did
    // not reach the application.
    ASSERT_EQ(m_app->events.size(), 1u);
    EXPECT_EQ(m_app->events.front(), std::make_pair(int{IAppMiscCallback::kCmdOpenFile}, sample));

    // Without an application callback the commands go nowhere.
    ywx::Utils::WelcomeCallBack lost(&panel, nullptr);
    lost.OnMiscEvent(IAppMiscCallback::kCmdSamples, QString());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(WelcomePanelTest, TheMainFrameMakesThePanelThroughItsFactoryAndShowsIt)
{
    ywx::XPtr<ywx::CQuorvinReaderApp> app(new ywx::CQuorvinReaderApp(QLocale::c(), m_dir.path()));
    app->SetCreatesWindows(false);
    // Declared after app, so it is destroyed first and does not outlive the application object it
    // points to.
    ywx::CQVRMainFrame frame(app.Get());
    frame.resize(900, 700);
    // The creator has to be registered before CreatePanels, which makes the panel this test then
    // looks up.
    ywx::RegisterWelcomePanel();
    frame.CreatePanels();
    nmQVUI::CPaletteManager& palettes = *frame.GetPaletteManager();
    auto* panel = dynamic_cast<CWelcomePanel*>(palettes.GetPalette(ywx::CQVPalette::kWelcome));
    ASSERT_NE(panel, nullptr);
    frame.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(palettes.IsPaletteVisible(ywx::CQVPalette::kWelcome, false));
    panel->RefreshPage();
    EXPECT_TRUE(panel->GetView()->toPlainText().startsWith(QStringLiteral("Hello")));
}

TEST_F(WelcomePanelTest, TheSplashIsCentredShownOnceAndClosesOnItsTimer)
{
    // The position is half the space left over: (1280 - 400) / 2 is 440 and (1024 - 300) / 2 is
    // 362.
    EXPECT_EQ(ywx::CSplash::CentredPosition(QRect(0, 0, 1280, 1024), QSize(400, 300)),
              QPoint(440, 362));

    const QString picture = m_dir.filePath(QStringLiteral("splash.png"));
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(picture));
    ywx::CSplash splash;
    ASSERT_TRUE(splash.LoadPicture(picture));
    EXPECT_EQ(splash.GetSize(), QSize(40, 30));

    QSplashScreen* first = splash.Show();
    ASSERT_NE(first, nullptr);
    QSplashScreen* second = splash.Show();
    ASSERT_NE(second, nullptr);
    QCoreApplication::processEvents();
    int shown = 0;
    // The windows are counted, and the first pointer is not used again, because the second Show
    // may have deleted what it points to. Each comparison adds 0 or 1.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        shown += qobject_cast<QSplashScreen*>(window) != nullptr && window->isVisible();
    }
    EXPECT_EQ(shown, 1);
    // The available geometry leaves out areas such as a task bar, so the splash is centred in what
    // remains and not on the full screen.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(second->pos(), ywx::CSplash::CentredPosition(area, QSize(40, 30)));
    EXPECT_EQ(second->size(), QSize(40, 30));
    EXPECT_TRUE(second->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(second->cursor().shape(), Qt::WaitCursor);

    splash.StartTimer(ywx::CSplash::kStartUpMilliseconds);
    ASSERT_NE(splash.GetTimer(), nullptr);
    EXPECT_EQ(splash.GetTimer()->interval(), 1500);
    EXPECT_TRUE(splash.GetTimer()->isSingleShot());
    // Run the period out at once.
    splash.GetTimer()->start(0);
    QTRY_VERIFY(splash.GetWindow() == nullptr);
    // The timer has already closed the window, so there is nothing left to close and the result is
    // false.
    EXPECT_FALSE(splash.Close());

    // No picture: a 0 x 0 splash that still closes.
    EXPECT_TRUE(splash.LoadPicture(m_dir.filePath(QStringLiteral("none.png"))));
    // The load above returned true although the file is missing, so its result does not tell
    // whether there is a picture; HasPicture does.
    EXPECT_FALSE(splash.HasPicture());
    ASSERT_NE(splash.Show(), nullptr);
    EXPECT_EQ(splash.GetWindow()->size(), QSize(0, 0));
    splash.StartTimer(0);
    QTRY_VERIFY(splash.GetWindow() == nullptr);
}

TEST_F(WelcomePanelTest, TheSplashPictureIsAPlainNameInTheDataFolder)
{
    // Only a bare file name is accepted. A step upwards, a subfolder, an absolute path and an
    // empty entry each give an empty path.
    const struct {
        const char* entry;
        bool taken;
    } cases[] = {
        {"splash.png", true},
        {"../splash.png", false},
        {"sub/splash.png", false},
        {"/etc/splash.png", false},
        {"", false},
    };
    for (const auto& c : cases) {
        ywx::SetAppDataValue(ywx::kAppDataSplashScreen, QString::fromLatin1(c.entry));
        const QString path = ywx::GetSplashPicturePath();
        EXPECT_EQ(!path.isEmpty(), c.taken) << c.entry;
        // A refused entry has no path, so the name is compared just for the accepted one.
        if (c.taken) {
            EXPECT_EQ(QFileInfo(path).fileName(), QString::fromLatin1(c.entry));
        }
    }
}

}  // namespace
