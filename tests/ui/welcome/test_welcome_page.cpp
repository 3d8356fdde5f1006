// The Welcome page: its template, the sample and recent charts, the escaping of what it shows and
// its "app:" links, clicked as a user clicks them.
#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>

#include "WelcomeFixture.h"
#include "ui/welcome/CBufferReader.h"
#include "ui/welcome/CWelcomeHtmlView.h"
#include "ui/welcome/WelcomePage.h"
#include "util/UserFolders.h"

namespace {

using qvtest::WelcomeMessages;
using ywx::CWelcomeHtmlView;
using ywx::IAppMiscCallback;

// The recorder below is a free function with no object to hold its log, so the addresses land
// here. The list outlives each test, which is why the fixture constructor empties it and the link
// test does so again for each case.
QStringList g_welcomeOpened;
// Takes the place of the desktop's opener and launches nothing. The address is kept fully encoded,
// so %20 in a link stays %20 and can be compared letter by letter.
bool RecordWelcomeOpen(const QUrl& url)
{
    g_welcomeOpened.append(url.toString(QUrl::FullyEncoded));
    return true;
}

class WelcomePageTest : public qvtest::WelcomeTestBase {
protected:
    WelcomePageTest()
    {
        // The page file, the callback and the chart source are set before any test builds a page.
        // The view is a member of this class, so it is destroyed before the base class part that
        // supplies m_app.
        m_view.SetPageFile(QStringLiteral("Welcome.html"));
        m_view.SetCallback(m_app.Get());
        m_view.SetChartApp(m_app.Get());
        m_view.resize(500, 400);
        g_welcomeOpened.clear();
        ywx::SetDesktopOpener(&RecordWelcomeOpen);
    }
    // The opener is set through a free function and so outlasts the fixture. Without this reset,
    // later tests in the same process would still send their links to the recorder.
    ~WelcomePageTest() override { ywx::SetDesktopOpener(nullptr); }

    // Returns the expanded text, not what the view displays; a test that looks at the view calls
    // Refresh as well. The file name must match the one given to SetPageFile, or BuildPage reads
    // another template than the one just written.
    QString Page(const QByteArray& text)
    {
        WriteTemplate(QStringLiteral("Welcome.html"), text);
        return m_view.BuildPage();
    }
    // The page shown once the queued rebuild after a command has run.
    void Settle() { QCoreApplication::processEvents(); }

    CWelcomeHtmlView m_view;
};

// Variable names match in any case, while an unknown name keeps its percent signs. "a<exam" ends
// in the middle of what could be an EXAMPLE tag, so the characters already read must still come
// out. Relative src and href values gain the welcome folder: images/logo.png becomes the folder
// plus /images/logo.png.
TEST_F(WelcomePageTest, TheTemplateExpandsItsVariablesAndKeepsWhatIsNoVariableOrTag)
{
    const QString folder = WelcomeFolder();
    const struct {
        const char* text;
        QString page;
    } cases[] = {
        {"<p>%welcomedir%</p>", QStringLiteral("<p>") + folder + QStringLiteral("</p>")},
        {"<p>%WelcomeDir%/x</p>", QStringLiteral("<p>") + folder + QStringLiteral("/x</p>")},
        {"50%nosuch% and 5%", QStringLiteral("50%nosuch% and 5%")},
        {"if a < b or a<exam", QStringLiteral("if a < b or a<exam")},
        {"<img src=\"images/logo.png\"><a href=\"videos/v.ogv\">",
         QStringLiteral("<img src=\"") + folder + QStringLiteral("/images/logo.png\"><a href=\"") +
             folder + QStringLiteral("/videos/v.ogv\">")},
        // UTF-8, with its byte-order mark dropped.
        {"\xEF\xBB\xBF<p>Caf\xC3\xA9 \xE2\x80\x94 ok</p>", QStringLiteral("<p>Café — ok</p>")},
        // No web address is configured: the link variables expand to nothing.
        {"[%Support%][%tour%]", QStringLiteral("[][]")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Page(c.text), c.page) << c.text;
    }
    // Checked after the loop so that it covers all the cases: neither an unknown variable nor an
    // unfinished tag may raise a message.
    EXPECT_TRUE(WelcomeMessages().isEmpty());
}

TEST_F(WelcomePageTest, BlockTagsAreFoundInAnyCaseAndAcrossTheReadersLookAhead)
{
    // Three recent charts make the recent block's item appear three times; the tags themselves
    // never reach the page.
    m_app->window.recent = {QStringLiteral("/c/a.qvx"), QStringLiteral("/c/b.qvx"),
                            QStringLiteral("/c/c.qvx")};
    // The opening tag is all lower case and the closing one mixed, yet they pair up. In this block
    // %FileTitle% keeps the extension, a.qvx, whereas the sample block shows One for One.qvx.
    EXPECT_EQ(Page("<ul><recent_list><li>%FileTitle%</li></Recent_List></ul>"),
              QStringLiteral("<ul><li>a.qvx</li><li>b.qvx</li><li>c.qvx</li></ul>"));
    // A tag that straddles the reader's 256-byte look-ahead is still one tag.
    for (const int pad : {250, 253, 255, 256, 300}) {
        // The filler's length is the offset of the tag's first character. <RECENT_LIST> is 13
        // characters long, so a pad of 250 puts it at offsets 250 to 262, across 256. With 253
        // three characters fall before the boundary, with 255 just the bracket, and with 256 the
        // tag starts right on it.
        const QByteArray filler(pad, 'x');
        // The variable after the closing tag shows that ordinary expansion resumes once the block
        // is done.
        EXPECT_EQ(
            Page(filler + "<RECENT_LIST>[%FileTitle%]</RECENT_LIST>%welcomedir%"),
            QString::fromLatin1(filler) + QStringLiteral("[a.qvx][b.qvx][c.qvx]") + WelcomeFolder())
            << pad;
    }
}

TEST_F(WelcomePageTest, EmptyMissingAndOversizedTemplates)
{
    // A template that exists but is empty gives this built-in page and no message, unlike the
    // missing file below, which gives an empty view and a message.
    EXPECT_EQ(Page(""), QStringLiteral("<html><head><title>Welcome Panel</title></head><body><pre>"
                                       "This should not happen!</pre></body></html>"));
    EXPECT_TRUE(WelcomeMessages().isEmpty());

    m_view.SetPageFile(QStringLiteral("Gone.html"));
    // Old text is put in the view first, so that an empty view afterwards proves Refresh cleared
    // it and not merely that nothing was ever shown.
    m_view.setHtml(QStringLiteral("<p>old</p>"));
    m_view.Refresh();
    EXPECT_TRUE(m_view.toPlainText().isEmpty());
    // An ASSERT, because the next line takes the front of the list, which must not be empty.
    ASSERT_EQ(WelcomeMessages().size(), 1);
    EXPECT_TRUE(WelcomeMessages().front().contains(QStringLiteral("Gone.html was not found.")));

    // The log is emptied so that the last count covers the oversized template alone, and the page
    // file goes back to the name that Page writes.
    WelcomeMessages().clear();
    m_view.SetPageFile(QStringLiteral("Welcome.html"));
    // One byte over the limit is the smallest size refused. The page comes out empty rather than
    // cut off at the limit, and one message is raised.
    EXPECT_TRUE(Page(QByteArray(ywx::Utils::CBufferReader::kMaxTemplateBytes + 1, 'a')).isEmpty());
    EXPECT_EQ(WelcomeMessages().size(), 1);
}

// One EXAMPLE block draws a pair of charts. The number of rows is half the number of samples,
// rounded down, plus one: none gives 1 row, two give 2 with the last one empty, and three give 2
// with the last one half full.
TEST_F(WelcomePageTest, SampleChartsFillTwoItemsARowAndOnlyMarkedQvxFilesCount)
{
    const qvtest::SWelcomeCharts& charts = qvtest::WelcomeChartFiles();
    ASSERT_FALSE(charts.sample.isEmpty());
    // The plain names stand for the first chart of a row and those ending in 1 for the second. The
    // bars keep empty values visible, so a row without charts reads [|||].
    const QByteArray itemTemplate =
        "<EXAMPLE>[%FileTitle%|%Filepath%|%FileTitle1%|%Filepath1%]</EXAMPLE>";
    const QString one = AddChart(charts.sample, QStringLiteral("One.qvx"));
    const QString two = AddChart(charts.sample, QStringLiteral("Two.qvx"));
    // Not counted: a capital extension, another extension, a chart without the mark.
    AddChart(charts.sample, QStringLiteral("Loud.QVX"));
    AddChart(charts.sample, QStringLiteral("Other.qvxt"));
    AddChart(charts.plain, QStringLiteral("Mine.qvx"));

    // Two samples: a second row of empty items.
    EXPECT_EQ(Page(itemTemplate), QStringLiteral("[One|%1|Two|%2][|||]").arg(one, two));
    // Three: the third sample with empty second-item values.
    const QString three = AddChart(charts.sample, QStringLiteral("Zed.qvx"));
    // This form of arg fills all the places in one pass, so a percent sign inside one path cannot
    // be taken for the place of the next.
    EXPECT_EQ(Page(itemTemplate), QStringLiteral("[One|%1|Two|%2][Zed|%3||]").arg(one, two, three));
    // Without the second item's names only the first sample of each pair shows.
    EXPECT_EQ(Page("<example>(%FileTitle%)</example>"), QStringLiteral("(One)(Zed)"));
    // None: one row of empty items.
    for (const QString& name :
         {QStringLiteral("One.qvx"), QStringLiteral("Two.qvx"), QStringLiteral("Zed.qvx")}) {
        QFile::remove(ChartsFolder() + QLatin1Char('/') + name);
    }
    // Loud.QVX, Other.qvxt and Mine.qvx are still in the folder, so the single empty row shows
    // once more that they are not counted.
    EXPECT_EQ(Page(itemTemplate), QStringLiteral("[|||]"));
}

TEST_F(WelcomePageTest, RecentChartsAreEscapedForScriptAndPageAndAddNoMarkUp)
{
    // The same chart is shown in three forms: %FileTitle% and %Filepath% are escaped for a script
    // string, %FileTitleName% for display in the page.
    const QByteArray itemTemplate =
        "<ul><RECENT_LIST><li>%FileTitle%|%FileTitleName%|%Filepath%</li></RECENT_LIST></ul>";
    // With no recent charts the template's item is replaced as a whole, which is why LI is in
    // capitals here and li in the template.
    EXPECT_EQ(Page(itemTemplate), QStringLiteral("<ul><LI>No recent charts.</LI></ul>"));

    // The empty first entry makes the list non-empty, so the "No recent charts." line must not
    // appear. In the third path the doubled backslash is one character, and the page must show
    // two.
    m_app->window.recent = {QString(), QStringLiteral("/c/Bob's chart-1.qvx"),
                            QStringLiteral("/c/back\\slash.qvx")};
    // The checks look for single items and not for the whole page, so they leave open what the
    // empty entry produces. Bob's chart-1.qvx becomes Bob\'s chart-1.qvx for script, and for
    // display its apostrophe, space and hyphen become &#39;, &nbsp; and &minus;.
    const QString page = Page(itemTemplate);
    EXPECT_FALSE(page.contains(QStringLiteral("No recent charts.")));
    EXPECT_TRUE(page.contains(QStringLiteral(
        "<li>Bob\\'s chart-1.qvx|Bob&#39;s&nbsp;chart&minus;1.qvx|/c/Bob\\'s chart-1.qvx</li>")))
        << page.toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral("|/c/back\\\\slash.qvx</li>")));

    // A name that holds mark-up is shown as text, and cannot close the link it stands in.
    m_app->window.recent = {QStringLiteral("/c/<b>bold<i> \"x\" & co.qvx")};
    // The path stands inside a double-quoted attribute and itself holds a double quote, which
    // would end the attribute early if it were not escaped.
    WriteTemplate(QStringLiteral("Welcome.html"),
                  "<RECENT_LIST><a href=\"app:open?%Filepath%\">%FileTitle%</a></RECENT_LIST>");
    m_view.Refresh();
    // Here the view's own HTML parser decides: the tags in the name must come back as plain
    // characters, and the document must hold a single link.
    EXPECT_EQ(m_view.toPlainText(), QStringLiteral("<b>bold<i> \"x\" & co.qvx"));
    EXPECT_EQ(m_view.document()->toHtml().count(QStringLiteral("href=")), 1);
}

TEST_F(WelcomePageTest, AppLinksBecomeCommandsAndOtherLinksGoOnlyToTheUsersPrograms)
{
    // In the table, cmdopenx shows that extra letters after cmdopen make it no command. An open
    // link's path is percent-decoded: Big%25.qvx arrives as Big%.qvx. A cmdlink to a file address
    // still counts as a command and rebuilds the page, but opens nothing.
    const struct {
        const char* address;
        int code;  // 0: no command
        const char* argument;
        const char* opened;  // what went to the user's programs, if anything
    } cases[] = {
        {"app:cmdopen", IAppMiscCallback::kCmdOpen, "", nullptr},
        {"APP:CMDOPEN", IAppMiscCallback::kCmdOpen, "", nullptr},
        {"app:cmdHelpImportFile", IAppMiscCallback::kCmdHelp, "", nullptr},
        {"app:cmdsamples", IAppMiscCallback::kCmdSamples, "", nullptr},
        {"app:cmdsplashpage", IAppMiscCallback::kCmdSplashPage, "", nullptr},
        {"app:open?/Home/My%20Charts/Big%25.qvx", IAppMiscCallback::kCmdOpenFile,
         "/Home/My Charts/Big%.qvx", nullptr},
        {"app:cmdlink:https://example.com/Some%20Page", IAppMiscCallback::kCmdLink, "",
         "https://example.com/Some%20Page"},
        {"app:cmdlink:file:///etc/passwd", IAppMiscCallback::kCmdLink, "", nullptr},
        {"app:cmdopenx", 0, "", nullptr},
        {"app:format", 0, "", nullptr},
        {"https://example.com/tour", 0, "", "https://example.com/tour"},
        {"mailto:help@example.com", 0, "", "mailto:help@example.com"},
        {"file:///etc/passwd", 0, "", nullptr},
        {"javascript:alert(1)", 0, "", nullptr},
        {"other.html", 0, "", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        // The cases share one fixture, so both logs start empty for each; otherwise the size
        // checks below would add up the earlier ones.
        m_app->events.clear();
        g_welcomeOpened.clear();
        Page("<p>before</p>");
        m_view.Refresh();
        // The view shows "before" while the file already says "after". Whichever text is seen at
        // the end tells whether the page was rebuilt.
        WriteTemplate(QStringLiteral("Welcome.html"), "<p>after</p>");
        emit m_view.anchorClicked(QUrl(QString::fromLatin1(c.address)));
        // The rebuild is queued and not done inside the signal, so it must be pending here for a
        // command and absent for any other link. Settle then lets it run.
        EXPECT_EQ(m_view.IsReloadPending(), c.code != 0);
        Settle();
        if (c.code == 0) {
            EXPECT_TRUE(m_app->events.empty());
            EXPECT_EQ(m_view.toPlainText(), QStringLiteral("before"));
        } else {
            ASSERT_EQ(m_app->events.size(), 1u);
            EXPECT_EQ(m_app->events.front().first, c.code);
            EXPECT_EQ(m_app->events.front().second, QString::fromUtf8(c.argument));
            // The page was built again from the template once the command had run.
            EXPECT_EQ(m_view.toPlainText(), QStringLiteral("after"));
            EXPECT_FALSE(m_view.IsReloadPending());
        }
        // Whole lists are compared, so a link opened twice fails as surely as one not opened or
        // one opened wrongly.
        EXPECT_EQ(g_welcomeOpened,
                  c.opened ? QStringList{QString::fromLatin1(c.opened)} : QStringList{});
    }
}

TEST_F(WelcomePageTest, ClickingARecentChartOpensItsOwnPath)
{
    // The apostrophe, backslash, space, # and & each mean something in script, mark-up or web
    // addresses. The path must come back unchanged after being escaped into the page and decoded
    // from the clicked link.
    const QString path = QStringLiteral("/home/Ann/My Charts/Bob's \\ #1 & co.qvx");
    m_app->window.recent = {path};
    WriteTemplate(QStringLiteral("Welcome.html"),
                  "<p><RECENT_LIST><a href=\"app:open?%Filepath%\">%FileTitleName%</a>"
                  "</RECENT_LIST></p>");
    m_view.show();
    m_view.Refresh();
    // The click needs a window that is on screen and laid out, since its position is computed from
    // the view's geometry.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_view));

    // The middle of the link's first character, in the viewport.
    QTextCursor cursor(m_view.document());
    // Position 1 lies between the first and second characters, so two pixels to the left of that
    // caret is still on the first one. cursorRect uses viewport coordinates, hence the click goes
    // to the viewport and not to the view.
    cursor.setPosition(1);
    const QRect caret = m_view.cursorRect(cursor);
    QTest::mouseClick(m_view.viewport(), Qt::LeftButton, {}, caret.center() - QPoint(2, 0));
    ASSERT_EQ(m_app->events.size(), 1u);
    EXPECT_EQ(m_app->events.front(), std::make_pair(int{IAppMiscCallback::kCmdOpenFile}, path));
}

TEST_F(WelcomePageTest, PicturesComeOnlyFromTheWelcomeFolder)
{
    // The same valid picture is saved inside and outside the folder, so a refusal can be due to
    // the place alone. Its uneven size, 4 by 3, lets the loaded image be recognised.
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(WelcomeFolder() + QStringLiteral("/images/logo.png")));
    ASSERT_TRUE(picture.save(m_dir.filePath(QStringLiteral("outside.png"))));
    Page("");
    const QString inside = WelcomeFolder() + QStringLiteral("/images/logo.png");
    const QVariant shown = m_view.loadResource(QTextDocument::ImageResource, QUrl(inside));
    ASSERT_EQ(shown.typeId(), QMetaType::QImage);
    EXPECT_EQ(shown.value<QImage>().size(), QSize(4, 3));
    // The second path starts with the welcome folder but climbs out of it, so comparing the
    // beginning of the text would not be enough. The bare relative name is refused too; building
    // the page has already made such names absolute.
    for (const QString& refused :
         {m_dir.filePath(QStringLiteral("outside.png")),
          WelcomeFolder() + QStringLiteral("/images/../../../outside.png"),
          QStringLiteral("images/logo.png"), QStringLiteral("http://example.com/logo.png")}) {
        EXPECT_FALSE(m_view.loadResource(QTextDocument::ImageResource, QUrl(refused)).isValid())
            << refused.toStdString();
    }
    // The path accepted above as an image is refused as a style sheet, so the kind of resource
    // counts as well as the place.
    EXPECT_FALSE(m_view.loadResource(QTextDocument::StyleSheetResource, QUrl(inside)).isValid());
}

TEST(WelcomeEscapesTest, ScriptAndHtmlEscapes)
{
    EXPECT_EQ(ywx::EscapeForScript(QStringLiteral("a'b\\c d")), QStringLiteral("a\\'b\\\\c d"));
    // The text ends in a backslash, the spot where undoing the escapes pair by pair could lose a
    // character.
    EXPECT_EQ(ywx::UnescapeScript(ywx::EscapeForScript(QStringLiteral("a'b\\c\\"))),
              QStringLiteral("a'b\\c\\"));
    // EscapeForHtml leaves < as it is; HtmlValue below is the one that also replaces the mark-up
    // characters.
    EXPECT_EQ(ywx::EscapeForHtml(QStringLiteral("a'b\\c d-e<")),
              QStringLiteral("a&#39;b&#92;c&nbsp;d&minus;e<"));
    EXPECT_EQ(ywx::HtmlValue(QStringLiteral("<a&b> \"")),
              QStringLiteral("&lt;a&amp;b&gt;&nbsp;&quot;"));
    // For a script string inside a page the apostrophe becomes \' and not &#39;, while < and the
    // double quote become entities.
    EXPECT_EQ(ywx::ScriptValue(QStringLiteral("<'\"")), QStringLiteral("&lt;\\'&quot;"));
}

}  // namespace
