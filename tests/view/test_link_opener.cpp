/*
 * Checks how a link text is sorted into a kind and what opening it leads to. The opener sends web,
 * mail and local document links to the desktop, chart files to a callback given at construction,
 * and other kinds to an optional helper. The desktop is replaced by a recorder for the length of
 * each fixture test, so nothing is really launched and the tests can count what was handed over.
 * Local links are tried against real files in a temporary folder.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>
#include <vector>

#include "core/XObj.h"
#include "util/UserFolders.h"
#include "view/CLinkOpener.h"
#include "view/ILinkOpenerHelper.h"

using namespace ywx;

namespace {

// The recorder is a free function and has nowhere else to keep its state; SetUp resets both
// variables so that no test sees the urls or the answer of another.
std::vector<QUrl> g_linkOpenerDesktop;
bool g_linkOpenerDesktopAnswer = true;

bool RecordLinkOpenerDesktop(const QUrl& url)
{
    g_linkOpenerDesktop.push_back(url);
    return g_linkOpenerDesktopAnswer;
}

// Notes each link passed to it and returns the answer the test has set. The texts and kinds grow
// together, so one index fits both.
class CRecordingLinkHelper final : public CObj, public ILinkOpenerHelper {
public:
    bool OpenLink(const QString& text, XObj*, int kind) override
    {
        texts.push_back(text);
        kinds.push_back(kind);
        return answer;
    }
    int OnOpenFailed() override { return 0; }

    bool answer = true;
    std::vector<QString> texts;
    std::vector<int> kinds;
};

class LinkOpenerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        g_linkOpenerDesktop.clear();
        g_linkOpenerDesktopAnswer = true;
        // Must be paired with the nullptr in TearDown, which takes the recorder out again.
        SetDesktopOpener(&RecordLinkOpenerDesktop);
    }
    void TearDown() override { SetDesktopOpener(nullptr); }

    // Creates a file in the temporary folder and returns its full path; extra permissions are
    // added to the ones the file already has.
    QString Write(const QString& name, const QByteArray& bytes,
                  QFile::Permissions extra = QFile::Permissions())
    {
        const QString path = m_dir.filePath(name);
        // Makes parent folders such as docs, which opening a file for writing does not do.
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        if (extra) {
            file.setPermissions(file.permissions() | extra);
        }
        // Resolves symbolic links in the path of the temporary folder, so the result can be
        // compared with the path the opener hands out. This works only once the file exists.
        return QFileInfo(path).canonicalFilePath();
    }

    QTemporaryDir m_dir;
};

}  // namespace

// Covers prefixes, endings and then the at-sign. A mail address has exactly one at-sign with text
// on both sides, so "a@b@c", "@ab" and "ab@" are all other links. An ending counts even when it is
// the whole text, as in ".zd", and spaces around the text are ignored.
TEST(LinkKinds, ByPrefixOrEndingWhateverTheCase)
{
    const struct {
        const char* text;
        int kind;
    } cases[] = {
        {"http://example.com", kLinkWeb},
        {"WWW.example.com", kLinkWeb},
        {"HTTPS://example.com", kLinkSecureWeb},
        {"ftp://example.com", kLinkFtp},
        {"MailTo:someone", kLinkMailTo},
        {"a.HTML", kLinkHtmlFile},
        {"b.htm", kLinkHtmlFile},
        {"c.QVML", kLinkQvmlChart},
        {"d.zd", kLinkZdChart},
        {"e.zdx", kLinkZdxChart},
        {".zd", kLinkZdChart},
        {".ZDX", kLinkZdxChart},
        {"a@b.zd", kLinkZdChart},  // an ending decides before an at-sign
        {"a@b", kLinkMailAddress},
        {"  a@b.com  ", kLinkMailAddress},
        {"a@b@c", kLinkOther},
        {"@ab", kLinkOther},
        {"ab@", kLinkOther},
        {"report.pdf", kLinkOther},
        {"quorvin:chart=5", kLinkProgram},
        {"", kLinkOther},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ClassifyLink(QString::fromUtf8(c.text)), c.kind) << c.text;
    }
}

TEST_F(LinkOpenerTest, WebAndMailGoToTheDesktop)
{
    CLinkOpener opener(QStringLiteral("Drovannic Quorvin"));
    // Blank text is refused before anything reaches the desktop.
    EXPECT_EQ(opener.OpenLinkText(QStringLiteral("   "), true, false, nullptr), 0);
    EXPECT_TRUE(g_linkOpenerDesktop.empty());

    EXPECT_EQ(opener.OpenLinkText(QStringLiteral(" www.example.com/a "), true, false, nullptr), 1);
    EXPECT_EQ(opener.OpenLinkText(QStringLiteral("https://example.com"), true, false, nullptr), 1);
    EXPECT_EQ(opener.OpenLinkText(QStringLiteral("a@b.com"), true, false, nullptr), 1);
    // Unencrypted transfers are not started from a chart.
    EXPECT_EQ(opener.OpenLinkText(QStringLiteral("ftp://example.com/x"), true, false, nullptr), 0);
    // Three urls, as the ftp link added none. The check is fatal because the lines below index
    // into the list.
    ASSERT_EQ(g_linkOpenerDesktop.size(), 3u);
    EXPECT_EQ(g_linkOpenerDesktop[0], QUrl(QStringLiteral("http://www.example.com/a")));
    EXPECT_EQ(g_linkOpenerDesktop[1], QUrl(QStringLiteral("https://example.com")));
    EXPECT_EQ(g_linkOpenerDesktop[2], QUrl(QStringLiteral("mailto:a@b.com")));

    // A mail link counts as handed over even when no mail program answers.
    g_linkOpenerDesktopAnswer = false;
    EXPECT_EQ(opener.OpenLinkText(QStringLiteral("mailto:x@y"), true, false, nullptr), 1);
    // For a web link the desktop's refusal is passed on as 0, unlike the mail link above.
    EXPECT_EQ(opener.OpenLinkText(QStringLiteral("http://example.com"), true, false, nullptr), 0);
}

TEST_F(LinkOpenerTest, LocalDocumentsOpenOnlyAsExistingNonProgramFiles)
{
    const QString pdf = Write(QStringLiteral("docs/plan.pdf"), "%PDF-1.4\n%%EOF\n");
    const QString page = Write(QStringLiteral("page.html"), "<html></html>");
    Write(QStringLiteral("run.sh"), "#!/bin/sh\necho hi\n", QFile::ExeOwner | QFile::ExeUser);
    Write(QStringLiteral("tool.pdf"), "%PDF-1.4\n", QFile::ExeOwner | QFile::ExeUser);
    // This and the script have no execute permission, so their names have to be what rules them
    // out, while tool.pdf is ruled out by its permission.
    Write(QStringLiteral("launch.desktop"), "[Desktop Entry]\nType=Application\nExec=sh\n");
    Write(QStringLiteral("script.py"), "print(1)\n");

    CLinkOpener opener(QStringLiteral("Drovannic Quorvin"));
    // Relative links such as "page.html" are looked up from here.
    opener.SetWorkingFolder(m_dir.path());
    // The refused links cover programs, a folder, a missing file, network shares in four
    // spellings, a script url and a path with a drive letter.
    const struct {
        QString link;
        bool opened;
    } cases[] = {
        {QStringLiteral("docs/plan.pdf"), true},
        {QStringLiteral("docs\\plan.pdf"), true},  // written on another system
        {QUrl::fromLocalFile(pdf).toString(), true},
        {QStringLiteral("page.html"), true},
        {QStringLiteral("run.sh"), false},
        {QStringLiteral("tool.pdf"), false},  // executable, whatever its name says
        {QStringLiteral("launch.desktop"), false},
        {QStringLiteral("script.py"), false},
        {QStringLiteral("docs"), false},
        {QStringLiteral("missing.pdf"), false},
        {QStringLiteral("//server/share/plan.pdf"), false},
        {QStringLiteral("\\\\server\\share\\plan.pdf"), false},
        {QStringLiteral("file://server/share/plan.pdf"), false},
        {QStringLiteral("smb://server/share/plan.pdf"), false},
        {QStringLiteral("javascript:alert(1)"), false},
        {QStringLiteral("C:\\docs\\plan.pdf"), false},
    };
    for (const auto& c : cases) {
        // Emptied for each row, so the count below belongs to this link alone.
        g_linkOpenerDesktop.clear();
        EXPECT_EQ(opener.OpenLinkText(c.link, true, false, nullptr) == 1, c.opened)
            << c.link.toStdString();
        // A refusal must also leave the desktop untouched; the return value alone would not show
        // that.
        EXPECT_EQ(g_linkOpenerDesktop.size(), c.opened ? 1u : 0u) << c.link.toStdString();
    }
    g_linkOpenerDesktop.clear();
    opener.OpenLinkText(QStringLiteral("page.html"), true, false, nullptr);
    ASSERT_EQ(g_linkOpenerDesktop.size(), 1u);
    // The relative name has become a full file url by the time the desktop gets it.
    EXPECT_EQ(g_linkOpenerDesktop[0], QUrl::fromLocalFile(page));

    // Without a folder a relative link names nothing.
    CLinkOpener noFolder(QStringLiteral("Drovannic Quorvin"));
    EXPECT_EQ(noFolder.OpenLinkText(QStringLiteral("docs/plan.pdf"), true, false, nullptr), 0);
}

TEST_F(LinkOpenerTest, ChartFilesOpenInTheReaderAndProgramLinksGoToTheHelper)
{
    const QString chart = Write(QStringLiteral("other.qvml"), "<?xml version=\"1.0\"?><x/>");
    std::vector<QString> charts;
    // The callback holds a reference to charts, which is declared first and so outlives the
    // opener.
    CLinkOpener opener(QStringLiteral("Drovannic Quorvin"), [&charts](const QString& path) {
        charts.push_back(path);
        return true;
    });
    // The folder is given with the call, as this opener has no working folder set.
    EXPECT_TRUE(
        opener.OpenLink(QStringLiteral("other.qvml"), true, false, m_dir.path(), false, nullptr));
    EXPECT_FALSE(
        opener.OpenLink(QStringLiteral("gone.zdx"), true, false, m_dir.path(), false, nullptr));
    // Just one path: the missing gone.zdx fails before the callback is asked.
    ASSERT_EQ(charts.size(), 1u);
    EXPECT_EQ(charts[0], chart);
    EXPECT_TRUE(g_linkOpenerDesktop.empty());
    // The folder was the call's own.
    EXPECT_EQ(opener.OpenLinkText(QStringLiteral("other.qvml"), true, false, nullptr), 0);

    // With no helper a program link cannot be opened.
    EXPECT_EQ(opener.OpenLinkText(QStringLiteral("quorvin:chart=5"), true, false, nullptr), 0);
    auto* helper = new CRecordingLinkHelper;
    // The test holds its own reference, so the helper is still there to be read after the opener
    // has used it.
    helper->AddRef();
    EXPECT_EQ(opener.OpenLinkText(QStringLiteral(" quorvin:chart=5 "), true, false, helper), 1);
    helper->answer = false;
    // An ftp link goes to the helper too when there is one, and the helper's refusal becomes the
    // result.
    EXPECT_EQ(opener.OpenLinkText(QStringLiteral("ftp://x"), true, false, helper), 0);
    ASSERT_EQ(helper->kinds.size(), 2u);
    // The helper gets the text without the spaces around it.
    EXPECT_EQ(helper->texts[0], QStringLiteral("quorvin:chart=5"));
    EXPECT_EQ(helper->kinds[0], kLinkProgram);
    EXPECT_EQ(helper->kinds[1], kLinkFtp);
    // Gives up the test's reference, after the last look at the recorded calls.
    helper->Release();
}
