/*
 * Checks how folder paths are joined, named and created, and which addresses and files are handed
 * to the desktop. The fixture points the home and data variables into a temporary directory and
 * installs Record as the opener, so an accepted address ends up in g_opened and no program starts.
 * Cases that create folders or open something have to use the fixture; the plain cases only look
 * at names, the program folder and icons.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QTemporaryDir>
#include <QUrl>

#include "util/UserFolders.h"

using namespace ywx;

namespace {

std::vector<QUrl> g_opened;

// Returns true as if the desktop had opened the address, so a false result in the tests comes from
// the function's own checks.
bool Record(const QUrl& url)
{
    g_opened.push_back(url);
    return true;
}

// A home and data folders of the test's own, never the user's.
class UserFoldersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"}) {
            // The old values have to be read before the qputenv calls below replace them, since
            // TearDown restores from this list.
            m_saved.emplace_back(name, qgetenv(name));
        }
        qputenv("HOME", Home().toUtf8());
        qputenv("XDG_DATA_HOME", m_dir.filePath("data").toUtf8());
        qputenv("XDG_CONFIG_HOME", m_dir.filePath("config").toUtf8());
        // The list is global and would otherwise still hold the addresses of an earlier test.
        g_opened.clear();
        SetDesktopOpener(&Record);
    }
    void TearDown() override
    {
        SetDesktopOpener(nullptr);
        for (const auto& [name, value] : m_saved) {
            qputenv(name, value);
        }
    }

    QString Home() const { return m_dir.filePath("home"); }
    QString Charts() const { return Home() + "/Documents/My Charts/V11/"; }

    QTemporaryDir m_dir;
    std::vector<std::pair<const char*, QByteArray>> m_saved;
};

}  // namespace

TEST(UserFolders, JoinFolderAndVersionNames)
{
    // Separators are trimmed where the parts meet and one slash is put between and after them.
    // Backslashes at the end of the first part are trimmed too, but the one inside C:\Data stays.
    // Two empty parts leave just the two slashes.
    EXPECT_EQ(JoinFolder("/data//", "/Sub/"), "/data/Sub/");
    EXPECT_EQ(JoinFolder("C:\\Data\\\\", "/Sub/"), "C:\\Data/Sub/");
    EXPECT_EQ(JoinFolder("/", "a"), "/a/");
    EXPECT_EQ(JoinFolder("", ""), "//");

    // A name does not identify a version: 3 and -1 share one, and so do 11 and 12.
    const struct {
        int version;
        const char* name;
    } names[] = {{3, "QuorvinV11"},
                 {4, "Quorvin"},
                 {5, "Quorvin5"},
                 {9, "Quorvin9"},
                 {10, "Drovannic Quorvin 2012"},
                 {11, "Drovannic Quorvin V11"},
                 {12, "Drovannic Quorvin V11"},
                 {-1, "QuorvinV11"}};
    for (const auto& n : names) {
        EXPECT_EQ(VersionDataFolderName(n.version), n.name) << n.version;
    }
    EXPECT_FALSE(GetProgramFolder().isEmpty());
    EXPECT_FALSE(GetProgramFolder().endsWith('/'));
}

TEST_F(UserFoldersTest, ChartFoldersAreMadeOnlyWhenAsked)
{
    EXPECT_EQ(GetChartFolder(), Charts());
    EXPECT_FALSE(QFileInfo::exists(Charts()));  // only the documents folder is made
    EXPECT_TRUE(QFileInfo(Home() + "/Documents").isDir());
    // The symbols and reports folders come back without a closing slash, while the chart and
    // templates folders have one.
    EXPECT_EQ(GetSymbolsFolder(), Charts() + "Symbols");
    EXPECT_EQ(GetReportsFolder(), Charts() + "Reports");

    QString path;
    EXPECT_FALSE(QFileInfo::exists(Charts() + "Templates"));
    // With false a missing folder is reported but not made; the path is filled in all the same.
    EXPECT_FALSE(GetTemplatesFolder(path, false));
    EXPECT_EQ(path, Charts() + "Templates/");
    EXPECT_TRUE(QFileInfo(Charts()).isDir());  // the chart folder was ensured on the way
    EXPECT_TRUE(GetTemplatesFolder(path, true));
    EXPECT_TRUE(QFileInfo(path).isDir());
    // The same call now succeeds because the folder exists.
    EXPECT_TRUE(GetTemplatesFolder(path, false));

    QString ensured;
    EXPECT_TRUE(EnsureChartFolder(ensured));
    EXPECT_EQ(ensured, Charts());
}

TEST_F(UserFoldersTest, ChartFolderBlockedByAFile)
{
    // The parent has to exist, or the blocking file could not be created.
    QDir().mkpath(Home() + "/Documents");
    // A regular file takes the name of a folder on the chart path, so nothing below it can be
    // made.
    QFile blocker(Home() + "/Documents/My Charts");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QString path = "left over";
    EXPECT_FALSE(EnsureChartFolder(path));
    EXPECT_FALSE(GetTemplatesFolder(path, true));
    EXPECT_TRUE(path.isEmpty());
}

TEST_F(UserFoldersTest, VersionDataFolders)
{
    QString path;
    // Unlike GetTemplatesFolder, this returns true with false passed although the folder does not
    // exist yet.
    EXPECT_TRUE(GetVersionDataFolder(path, 10, false));
    EXPECT_EQ(path, m_dir.filePath("data") + "/Drovannic Quorvin 2012/");
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_TRUE(GetVersionDataFolder(path, 10, true));
    EXPECT_TRUE(QFileInfo(path).isDir());
    EXPECT_TRUE(GetVersionDataFolder(path, 3, true));
    EXPECT_TRUE(path.endsWith("/QuorvinV11/"));

    EXPECT_TRUE(GetPicturesFolder(path));
    EXPECT_FALSE(path.isEmpty());
}

TEST_F(UserFoldersTest, OpensOnlyWebAddressesAndRegularFiles)
{
    const struct {
        const char* address;
        bool opened;
    } addresses[] = {
        {"https://example.com/a?b=1", true},
        {"HTTP://example.com", true},
        {"mailto:someone@example.com", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.com", false},
        {"https://", false},
        {"mailto:", false},
        {"not an address", false},
        {"", false},
    };
    for (const auto& a : addresses) {
        EXPECT_EQ(OpenWebAddressOnce(a.address), a.opened) << a.address;
    }
    // The three accepted rows reach the opener once each, and the refused ones do not reach it.
    EXPECT_EQ(g_opened.size(), 3u);

    g_opened.clear();
    const QString file = m_dir.filePath("chart file.qvx");
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.close();
    QFile::link(file, m_dir.filePath("link.qvx"));
    EXPECT_TRUE(OpenFileWithShellOnce(file));
    EXPECT_TRUE(OpenFileWithShellOnce(m_dir.filePath("link.qvx")));  // through to the file
    EXPECT_FALSE(OpenFileWithShellOnce(m_dir.filePath("missing.qvx")));
    // A directory exists but is not a regular file, so it is refused.
    EXPECT_FALSE(OpenFileWithShellOnce(m_dir.path()));
    EXPECT_FALSE(OpenFileWithShellOnce(""));
    ASSERT_EQ(g_opened.size(), 2u);
    // The canonical path has its links resolved, so the file and the link to it are recorded as
    // the same address. It also keeps the comparison right when the temporary directory itself
    // lies behind a link.
    EXPECT_EQ(g_opened[0], QUrl::fromLocalFile(QFileInfo(file).canonicalFilePath()));
    EXPECT_EQ(g_opened[1], g_opened[0]);
}

TEST(UserFolders, IconsOfUnknownTypes)
{
    QIcon icon;
    EXPECT_FALSE(GetDefaultIconOfType("", icon));
    EXPECT_FALSE(GetDefaultIconOfType(".no-such-extension-here", icon));
    // Neither failed lookup may leave an icon behind.
    EXPECT_TRUE(icon.isNull());
}
