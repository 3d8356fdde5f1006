/*
 * Exercises a cache that reads the report files of a folder and hands out their XML by the name
 * written inside each file. The tests put real files into a temporary folder, build the cache over
 * it and then look names up or walk them with a callback. The cache doesn't follow the folder by
 * itself: files added later appear only after a refresh.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "util/PredefinedReportCache.h"

using namespace Report;

namespace {

// The assertion returns from this helper alone, so a failed open is recorded but the calling test
// goes on. The file closes at the end of the function, which puts the bytes on disk before a cache
// reads them.
void Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Both arguments go in unescaped, so they must already be valid XML content. The extra text lands
// after the name element, where it can tell two files of the same name apart.
QByteArray ReportFile(const char* name, const char* extra = "")
{
    return QByteArray("<?xml version=\"1.0\"?>\n<report><name>") + name + "</name>" + extra +
           "</report>\n";
}

}  // namespace

TEST(PredefinedReportCache, ReadsNamedReportsAndSkipsTheRest)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Write(dir.filePath("a.qvxr"), ReportFile("Staff", "<columns n=\"1\"/>"));
    Write(dir.filePath("b.qvxr"), ReportFile("Staff", "<columns n=\"2\"/>"));  // later file
    Write(dir.filePath("c.qvxr"), ReportFile(" Budget \n"));
    Write(dir.filePath("d.QVXR"), ReportFile("Upper Case Extension"));
    Write(dir.filePath("e.qvxr"), "<report><name>Broken</name>");  // malformed
    Write(dir.filePath("f.qvxr"), "<other><name>Wrong root</name></other>");
    Write(dir.filePath("g.qvxr"), "<report><title>No name</title></report>");
    Write(dir.filePath("h.qvxr"), ReportFile(""));
    Write(dir.filePath("i.txt"), ReportFile("Not a report file"));
    Write(dir.filePath("j.qvxr"), "<!-- first --><report><name><![CDATA[A<B]]></name></report>");
    QDir(dir.path()).mkdir("k.qvxr");  // a folder of that name is no file
    {
        // The file starts as a proper report and is then stretched to one byte above the limit.
        // The inner scope closes it before the cache reads the folder.
        QFile big(dir.filePath("l.qvxr"));
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        big.write(ReportFile("Too big"));
        ASSERT_TRUE(big.resize(PredefinedReportCache::kMaxFileBytes + 1));
    }

    const PredefinedReportCache cache(dir.path());
    std::vector<QString> names;
    cache.ForEach([&](const QString& name, const QString&) {
        names.push_back(name);
        return true;
    });
    // The names come out sorted, not in file order, which would begin with Staff. Blanks around a
    // name are trimmed, so " Budget \n" becomes "Budget", and the CDATA section yields its plain
    // text.
    EXPECT_EQ(names, (std::vector<QString>{"A<B", "Budget", "Staff", "Upper Case Extension"}));
    // Two files carry the name Staff; b.qvxr comes after a.qvxr and its XML wins.
    EXPECT_TRUE(cache.GetReportXml("Staff").contains("n=\"2\""));
    EXPECT_TRUE(cache.GetReportXml("Staff").contains("<report>"));
    EXPECT_TRUE(cache.Contains("Staff"));
    EXPECT_FALSE(cache.Contains("staff"));
    EXPECT_EQ(cache.GetReportXml("staff"), "");
    EXPECT_EQ(cache.GetReportXml("Broken"), "");

    int calls = 0;
    // Returning false from the callback ends the walk, so one of the four names is seen.
    cache.ForEach([&](const QString&, const QString&) {
        ++calls;
        return false;
    });
    EXPECT_EQ(calls, 1);
}

TEST(PredefinedReportCache, RefreshSeesNewFilesAndEntitiesStayUnexpanded)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    PredefinedReportCache cache(dir.path());
    EXPECT_FALSE(cache.Contains("Later"));
    Write(dir.filePath("later.qvxr"), ReportFile("Later"));
    // The file exists by now, but a lookup doesn't read the folder again.
    EXPECT_FALSE(cache.Contains("Later"));
    cache.Refresh();
    EXPECT_TRUE(cache.Contains("Later"));

    // Nested entities would grow into gigabytes if they were expanded; they are left as
    // references, and a file naming an outside file reads nothing from it.
    QByteArray laughs = "<?xml version=\"1.0\"?>\n<!DOCTYPE report [\n<!ENTITY a0 \"lol\">\n";
    // Each level refers ten times to the level below, so a9 stands for 10^9 copies of "lol", about
    // 3 GB of text, from a file of a few hundred bytes.
    for (int i = 1; i < 10; ++i) {
        laughs += QByteArray("<!ENTITY a") + QByteArray::number(i) + " \"";
        for (int k = 0; k < 10; ++k) {
            laughs += QByteArray("&a") + QByteArray::number(i - 1) + ";";
        }
        laughs += "\">\n";
    }
    laughs += "]>\n<report><name>Laughs &a9;</name></report>\n";
    Write(dir.filePath("laughs.qvxr"), laughs);
    Write(dir.filePath("outside.qvxr"),
          "<!DOCTYPE report [<!ENTITY outside SYSTEM \"file:///etc/passwd\">]>\n"
          "<report><name>Outside &outside;</name></report>\n");
    cache.Refresh();
    // The allowance of 200 leaves room for small differences in how the XML is written back, far
    // below any expanded size.
    EXPECT_LT(cache.GetReportXml("Laughs").size(), laughs.size() + 200);
    // The unexpanded reference adds nothing to the name, and the blank before it is trimmed, so
    // the key is just "Outside".
    EXPECT_TRUE(cache.Contains("Outside"));
    EXPECT_FALSE(cache.GetReportXml("Outside").contains("root:"));
    EXPECT_TRUE(cache.Contains("Later"));

    // A missing folder gives an empty cache.
    PredefinedReportCache missing(dir.filePath("nowhere"));
    int calls = 0;
    missing.ForEach([&](const QString&, const QString&) { return ++calls > 0; });
    EXPECT_EQ(calls, 0);
}

TEST(PredefinedReportCache, DefaultFolderIsInTheChartFolder)
{
    QTemporaryDir home;
    const QByteArray saved = qgetenv("HOME");
    const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
    // On Linux, Qt can take the Documents folder from a file under XDG_CONFIG_HOME, so both
    // variables point into the temporary folder to keep the user's own setup out of the result.
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", home.filePath("config").toUtf8());
    const QString folder = GetPredefinedReportsFolder();
    EXPECT_EQ(folder, home.path() + "/Documents/My Charts/V11/Reports");
    QDir().mkpath(folder);
    Write(folder + "/one.qvxr", ReportFile("One"));
    // Built without a folder argument, the cache uses the default one, so the variables and the
    // file must be in place first.
    const PredefinedReportCache cache;
    EXPECT_EQ(cache.Folder(), folder);
    EXPECT_TRUE(cache.Contains("One"));
    qputenv("HOME", saved);
    qputenv("XDG_CONFIG_HOME", savedConfig);
}
